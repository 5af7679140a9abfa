// True solar time: the local apparent solar time of a clock time in China's
// standard time at a longitude, for births cast by the Sun's own hour.
#pragma once

namespace star {

// Julian Day of day count 0, 1899-12-30 00:00.
inline constexpr double kJulianDayOfDayCountZero = 2415018.5;

// China's standard time runs 8 hours ahead of UT on the meridian 120°E.
inline constexpr double kStandardMeridian = 120.0;
inline constexpr double kStandardHoursAheadOfUt = 8.0;

// The equation of time (apparent minus mean solar time), in minutes, at a
// Julian Day. Meeus, Astronomical Algorithms (2nd ed., 1998): eq. 28.3 with
// the Sun's mean longitude of eq. 28.2, the apparent right ascension of the
// Sun by the low-accuracy method of ch. 25 and the nutation in longitude of
// ch. 22. The day is taken as UT; the hour or so of Delta T moves the value by
// less than a tenth of a second.
double EquationOfTimeMinutes(double julianDay);

struct SolarTimeParts {
    double apparent = 0;          // local apparent solar time, day count
    double longitudeMinutes = 0;  // 4 minutes a degree east of 120°E
    double equationMinutes = 0;   // equation of time
};

// Local apparent solar time of a standard-time instant (UTC+8, day count) at
// a longitude (degrees east, -180..180). False, *out untouched, for NaN or an
// out-of-range longitude and for instants outside 1900-01-01..2100-12-31.
bool TrueSolarTime(double standardTime, double longitude, SolarTimeParts *out);

}  // namespace star
