// The calendar: solar terms, the Chinese lunar calendar and the calendar
// record TKvrBase from which both chart records derive.
#pragma once

#include <cmath>
#include <cstdint>

#include "CivilDate.h"
#include "Transformations.h"
#include "star.h"

namespace star {

// ---- Instants in whole units ---------------------------------------------------

// An instant is a day count: days since 1899-12-30 00:00, the fraction being
// the time of day. Every instant a chart can hold lies far inside
// ±kDayCountLimit days; NaN and anything not strictly inside it is never
// converted to an integer, so that no conversion can overflow.
inline constexpr double kDayCountLimit = 1e7;
inline constexpr std::int64_t kSecondsPerDay = 86400;

// The instant in whole seconds since 1899-12-30 00:00, rounded to the nearest
// second (halves away from zero), into *seconds. False, *seconds untouched,
// for NaN and instants not strictly inside ±kDayCountLimit.
inline bool WholeSeconds(double instant, std::int64_t *seconds)
{
    if (!(instant > -kDayCountLimit && instant < kDayCountLimit))
        return false;
    *seconds = std::llround(instant * kSecondsPerDay);
    return true;
}

// Whole days of a count of days, truncated toward zero; 0 for NaN and counts
// not strictly inside ±kDayCountLimit.
inline std::int64_t WholeDays(double days)
{
    if (!(days > -kDayCountLimit && days < kDayCountLimit))
        return 0;
    return static_cast<std::int64_t>(days);
}

// The day (day count) in which an instant in whole seconds falls.
constexpr std::int64_t DayOfSecond(std::int64_t seconds)
{
    return seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
}

// ---- The supported span ---------------------------------------------------------

// Births and the lunar conversions cover the Gregorian years 1902..2051.
inline constexpr int kFirstSpanYear = 1902, kLastSpanYear = 2051;
inline constexpr int kFirstSpanDay = DayCount(kFirstSpanYear, 1, 1);
inline constexpr int kLastSpanDay = DayCount(kLastSpanYear, 12, 31);

// Supported span of birth instants, in seconds: 1902-01-01 00:00 to
// 2051-12-31 22:59:59, so that the birth plus one hour stays in 2051.
inline constexpr std::int64_t kFirstBirthSecond = kFirstSpanDay * kSecondsPerDay;
inline constexpr std::int64_t kLastBirthSecond = kLastSpanDay * kSecondsPerDay + 82799;

// ---- Calendar -------------------------------------------------------------------

// Gregorian date to lunar date. Fails (returns false, *out untouched) outside
// 1902-01-01..2051-12-31 and for dates that do not exist.
bool ToLunar(int year, int month, int day, LunarDate *out);

// Lunar date (month negated for a leap month) to the Gregorian day count at
// 00:00. Gives exactly the answers of the 365-day search that starts 90 days
// before the Gregorian date (year, |month|, 1): found flag and date.
bool ToSolar(int year, int month, int day, double *out);

// Instant (Beijing time, day count) of solar term t (0 = 小寒 .. 23 = 冬至) of
// Gregorian year `year`, 1900..2099. Precision: minute for 1900-1999, second
// for 2000-2099. 0 outside the table.
double SolarTerm(int year, int t);

// The same instant in whole seconds since 1899-12-30 00:00; 0 outside the
// table. Compare births with terms in whole seconds (WholeSeconds), never as
// raw doubles, so that a birth at the minute of a term is exactly at it.
std::int64_t SolarTermSeconds(int year, int t);

// A 节 turns the year (立春) and the month, and counts from where the luck
// start is measured, at its instant: a birth at or after it (both in whole
// seconds) is after it. The pillars and the luck start ask this one question.
constexpr bool AtOrAfterTerm(std::int64_t instantSeconds, std::int64_t termSeconds)
{
    return instantSeconds >= termSeconds;
}

// The minor term (节) of Gregorian month m is term 2 (m - 1), 小寒 for
// January; its major term (气) is the next.
constexpr int MinorTermOfMonth(int month) { return 2 * (month - 1); }
constexpr int MajorTermOfMonth(int month) { return 2 * month - 1; }

// Conventions a cast may follow in place of the system's own (the defaults).
struct CastRules {
    // The hour from 23:00 to 23:59: by default it opens the next day (day
    // pillar, lunar date); "same day" keeps the civil date for both, the hour
    // being 子 either way.
    std::int32_t ziHour = STAR_ZI_HOUR_NEXT_DAY;
    // A leap month: by default placed as the month after it; "split" places
    // days 1-15 as the month itself and days 16 on as the next; "own" places
    // the whole leap month as its own number.
    std::int32_t leapMonth = STAR_LEAP_MONTH_NEXT;
    // The solar terms are instants: by default the cast time is compared with
    // them as Beijing time; with termsByInstant the year and month pillars
    // and the luck start compare termInstant, the birth's instant in Beijing
    // standard time, for a birth cast at another time (apparent solar time,
    // a clock abroad).
    bool termsByInstant = false;
    double termInstant = 0;
    // The four transformations of the natal chart and of every layer over
    // time: by default the system's own table.
    TransformationTable transformations = kSystemTransformations;
};

// The placement month of a lunar month (negative for a leap month) and day
// under a leap-month rule. No leap 12th month occurs in the span, so the
// result stays within 1..12.
constexpr int PlacementMonth(int month, int day, int leapRule)
{
    if (month > 0)
        return month;
    if (leapRule == STAR_LEAP_MONTH_OWN || (leapRule == STAR_LEAP_MONTH_SPLIT && day <= 15))
        return -month;
    return -month + 1;
}

// The calendar record: from one birth instant the four pillars (year and
// month by the solar terms), the lunar date and the lunar placement values.
class TKvrBase {
public:
    // Sets the birth to the current local date and time and computes once.
    TKvrBase();
    // Sets the birth to `instant` and computes once under `rules`; reads no
    // clock.
    explicit TKvrBase(double instant, CastRules rules = {});

    void SetBirth(double instant) { birth = instant; }
    double GetBirth() const { return birth; }
    // The instant compared with the solar terms: the birth's own instant
    // under termsByInstant, else the birth (the cast time).
    double TermInstant() const { return rules.termsByInstant ? rules.termInstant : birth; }
    // Recomputes every field below from the birth instant, reckoned to the
    // nearest second. A birth outside the supported span (or NaN) is reckoned
    // as the nearest end of the span, so every ordinal and code stays in its
    // range; the stored birth is left as it is.
    void ComputeCalendar();

    // Fields in declaration order.
    int32_t yearStem = 0;        // stem ordinal 1..10 of the lunar year
    int32_t yearBranch = 0;      // branch ordinal 1..12 of the lunar year
    LunarDate lunarDate{};       // lunar date of the civil date of the birth
    double birth = 0;            // the birth instant
    int32_t yearCycle = 0;       // place 1..60 of the lunar year in the cycle
    int32_t placementMonth = 0;  // 1..12, a leap month counts as the next
    int32_t lunarDay = 0;        // 1..30
    int32_t hour = 0;            // branch ordinal 1..12 of the birth hour
    int32_t lunarYear = 0;       // Gregorian year in which the lunar year begins
    int32_t yearStemCode = 0;    // 1..10
    int32_t yearBranchCode = 0;  // 11..22
    double openingTerm = 0;      // 节 of the Gregorian month of TermInstant()
    double middleTerm = 0;       // 气 of the Gregorian month of TermInstant()
    int32_t yearPillar[2] = {};  // stem code, branch code (by 立春)
    int32_t monthPillar[2] = {};
    int32_t dayPillar[2] = {};
    int32_t hourPillar[2] = {};

    // The conventions ComputeCalendar follows.
    CastRules rules{};
};

}  // namespace star
