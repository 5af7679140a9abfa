// How starchart casts a birth: the conventions, the birthplace's longitude
// and the zone its clock kept; the clock time read in that zone (its
// historical rules from the system's time-zone database) gives the birth's
// instant, and the chart is cast at the clock time or at the local apparent
// solar time. Whenever that is not China's clock, the solar terms are
// compared with the instant.
#pragma once

#include <string>

#include "star.h"

namespace starchart {

// The zone of a clock time given without one: Beijing time, with China's
// summer times of 1919, 1940-1949 and 1986-1991.
inline constexpr char kChinaZone[] = "Asia/Shanghai";

struct CastRequest {
    StarOptions options{STAR_OPTIONS_VERSION,
                        STAR_ZI_HOUR_NEXT_DAY,
                        STAR_LEAP_MONTH_NEXT,
                        STAR_TERMS_BY_CAST_TIME,
                        0,
                        STAR_TRANSFORMATIONS_SYSTEM,
                        {}};
    bool conventionsGiven = false;
    bool trueSolarTime = false;
    double longitude = 0;                    // degrees east
    std::string place;                       // the place named by --place
    std::string zone = kChinaZone;           // the zone the clock time is read in
    bool zoneGiven = false;                  // by --zone
    std::string at;                          // --at: the date of the overlays, "YYYY-MM-DD"
    std::string transformations = "system";  // the preset's name, or "custom" for a table
};

// A clock time read in its zone.
struct ClockReading {
    double utc = 0;            // the birth's instant, day count of UTC
    double offsetMinutes = 0;  // the clock's offset from UTC
};

struct CastTime {
    double cast = 0;        // what the chart is cast for
    double clockTime = 0;   // what the clock showed
    bool zoned = false;     // the clock time was read in its zone
    ClockReading clock;     // when zoned
    StarSolarTime parts{};  // under true solar time
    bool termsByInstant = false;
    double beijingInstant = 0;  // the instant in Beijing standard time, UTC+8

    // The options of the cast: the request's, the terms by the instant when
    // the cast time is not China's clock.
    StarOptions Options(const CastRequest &request) const;
    // Cast time less clock time.
    double TotalMinutes() const { return (cast - clockTime) * 1440.0; }
};

// The cast time of a birth whose clock showed `civil`: the clock time itself,
// or under true solar time the local apparent solar time of the instant
// (UTC + longitude / 15 h + the equation of time). The clock time is read in
// the request's zone when true solar time is on or a zone was given: a time
// the clock showed twice (summer time ending) as the first, still summer
// time. An unknown zone and a time the clock never showed (summer time
// beginning) are refused.
CastTime ComputeCastTime(double civil, const CastRequest &request);

// The cast time of a chart cast at `cast`, standing for its hour (a birth of
// unknown hour): under true solar time `cast` is apparent solar time and the
// instant and the clock time are worked back from it; otherwise it is the
// clock time, read as ComputeCastTime reads it but for a time the clock
// never showed, read by the offset the clock kept before.
CastTime CastTimeAt(double cast, const CastRequest &request);

}  // namespace starchart
