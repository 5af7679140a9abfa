// The chart over time: the decade (大限), minor period (小限), year (流年),
// month (流月), day (流日) and hour (流时) overlays of a date on a natal chart,
// each with its palace names, its four transformations and, for the decade
// and the year, its moving stars.
#pragma once

#include "Calendar.h"
#include "star.h"

namespace star {

// The overlays at `date` on the chart of `birth`, `male` under `rules`.
// False, *out untouched, for a date before the birth's day or after
// 2051-12-31 (and NaN).
bool CastHoroscope(double birth, bool male, CastRules rules, double date, StarHoroscope *out);

// "运禄" .. "流喜" as GBK text (NUL-terminated, at most 5 bytes); nullptr for
// another layer or star.
const char *MovingStarName(bool year, int star);

}  // namespace star
