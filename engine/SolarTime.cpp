// True solar time by the equation of time of Meeus, Astronomical Algorithms.
#include "SolarTime.h"

#include <cmath>

#include "CivilDate.h"

namespace star {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = 1.0 / 3600.0;  // in degrees
constexpr double kJ2000 = 2451545.0;

double Sin(double degrees) { return std::sin(degrees * kDegree); }
double Cos(double degrees) { return std::cos(degrees * kDegree); }

// An angle in degrees moved into -180..180.
double Signed(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a > 180.0)
        a -= 360.0;
    if (a < -180.0)
        a += 360.0;
    return a;
}

}  // namespace

double EquationOfTimeMinutes(double julianDay)
{
    const double t = (julianDay - kJ2000) / 36525.0;  // Julian centuries from J2000
    const double tau = t / 10.0;                      // Julian millennia

    // The Sun's mean longitude (eq. 28.2).
    const double l0 = 280.4664567 + 360007.6982779 * tau + 0.03032028 * tau * tau + tau * tau * tau / 49931.0
                      - tau * tau * tau * tau / 15300.0 - tau * tau * tau * tau * tau / 2000000.0;

    // The Sun's apparent longitude and right ascension (ch. 25, low accuracy).
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;  // mean anomaly
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * Sin(m)
                          + (0.019993 - 0.000101 * t) * Sin(2 * m) + 0.000289 * Sin(3 * m);
    const double omega = 125.04 - 1934.136 * t;  // the Moon's ascending node
    const double lambda = meanLongitude + centre - 0.00569 - 0.00478 * Sin(omega);
    const double meanObliquity = 23.0 + 26.0 / 60.0 + 21.448 * kArcSecond
                                 - (46.8150 * t + 0.00059 * t * t - 0.001813 * t * t * t) * kArcSecond;
    const double obliquity = meanObliquity + 0.00256 * Cos(omega);
    const double alpha = std::atan2(Cos(obliquity) * Sin(lambda), Cos(lambda)) / kDegree;

    // Nutation in longitude (ch. 22, to half an arc second).
    const double moonLongitude = 218.3165 + 481267.8813 * t;
    const double sunLongitude = 280.4665 + 36000.7698 * t;
    const double nutation = (-17.20 * Sin(omega) - 1.32 * Sin(2 * sunLongitude)
                             - 0.23 * Sin(2 * moonLongitude) + 0.21 * Sin(2 * omega))
                            * kArcSecond;

    // Eq. 28.3: four minutes of time a degree.
    const double e = Signed(l0 - 0.0057183 - alpha + nutation * Cos(obliquity));
    return 4.0 * e;
}

bool TrueSolarTime(double standardTime, double longitude, SolarTimeParts *out)
{
    constexpr double kFirst = DayCount(1900, 1, 1);
    constexpr double kEnd = DayCount(2101, 1, 1);
    if (!out || !(longitude >= -180.0 && longitude <= 180.0)
        || !(standardTime >= kFirst && standardTime < kEnd))
        return false;
    constexpr double kMinutesPerDay = 1440.0;
    const double ut = standardTime - kStandardHoursAheadOfUt / 24.0;
    SolarTimeParts parts;
    parts.longitudeMinutes = 4.0 * (longitude - kStandardMeridian);
    parts.equationMinutes = EquationOfTimeMinutes(ut + kJulianDayOfDayCountZero);
    parts.apparent = standardTime + (parts.longitudeMinutes + parts.equationMinutes) / kMinutesPerDay;
    *out = parts;
    return true;
}

}  // namespace star
