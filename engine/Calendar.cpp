// The calendar: the lunar conversions over the data, the solar-term look-up
// and the reckoning of the calendar record from a birth instant.
#include "Calendar.h"

#include <ctime>

#include "CalendarData.h"
#include "Common.h"
#include "ItemCodes.h"

namespace star {

namespace {

constexpr int YearLength(int y) { return IsLeapYear(y) ? 366 : 365; }

const LunarYearData &LunarYear(int y) { return kLunarYears[y - kFirstLunarYear]; }

// Place in the sixty-pair cycle of the day of day count n.
constexpr int DayPlace(int n) { return Wrap(n + 9, 60); }
static_assert(DayPlace(DayCount(2000, 1, 1)) == 55);  // 戊午

void Store(int32_t (&pillar)[2], Pillar p)
{
    pillar[0] = p.stem;
    pillar[1] = p.branch;
}

// Day count of the new year's day of lunar year y (in the data).
int NewYearDay(int y) { return DayCount(y, 1, 1) + LunarYear(y).newYearOffset; }

// An instant reckoned to the nearest second inside the supported span of
// births: one outside it (or NaN) is reckoned as the nearest end, so every
// ordinal and code stays in its range.
std::int64_t ReckonedSecond(double instant)
{
    std::int64_t s = 0;
    if (!WholeSeconds(instant, &s))
        s = instant > 0 ? kLastBirthSecond : kFirstBirthSecond;  // NaN too: the first
    if (s < kFirstBirthSecond)
        s = kFirstBirthSecond;
    if (s > kLastBirthSecond)
        s = kLastBirthSecond;
    return s;
}

}  // namespace

bool ToLunar(int year, int month, int day, LunarDate *out)
{
    if (year < kFirstSpanYear || year > kLastSpanYear || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month))
        return false;
    int d = DayCount(year, month, day) - DayCount(year, 1, 1) + 1;  // day of year
    int lunarYear = year;
    if (d <= LunarYear(year).newYearOffset) {
        lunarYear = year - 1;
        d += YearLength(year - 1);
    }
    const LunarYearData &entry = LunarYear(lunarYear);
    int s = entry.newYearOffset;
    int lunarMonth = 0;
    for (int i = 0; i < 13; ++i) {
        const int e = s + 29 + entry.monthLong[i];
        if (e >= d) {
            lunarMonth = i + 1;
            break;
        }
        s = e;
    }
    if (lunarMonth == 0)
        return false;  // beyond the year's months: data fault
    const int leap = entry.leapMonth;
    if (leap != 0 && leap < lunarMonth) {
        --lunarMonth;
        if (lunarMonth == leap)
            lunarMonth = -leap;
    }
    if (out)
        *out = LunarDate{lunarYear, lunarMonth, d - s};
    return true;
}

// The search runs ToLunar over S .. S + 364, S = (year, |month|, 1) less 90
// days. A lunar date names at most one day, so the search finds it exactly
// when that day exists in the data, lies in the span ToLunar converts, and
// falls inside the window; that day is computed here directly.
bool ToSolar(int year, int month, int day, double *out)
{
    if (month == 0 || month < -12 || month > 12)
        return false;
    const int absMonth = month < 0 ? -month : month;
    // Years far outside the data can never match; keep DayCount in range.
    if (year < 1 || year > 9999)
        return false;
    const int windowStart = DayCount(year, absMonth, 1) - 90;
    if (out)
        *out = windowStart + 365;  // the search's answer when nothing matches
    if (year < kFirstLunarYear || year > kLastLunarYear || day < 1 || day > 30)
        return false;

    const LunarYearData &entry = LunarYear(year);
    const int leap = entry.leapMonth;
    int index;  // position of the month in the year's month order
    if (month < 0) {
        if (leap != absMonth)
            return false;
        index = leap;
    } else {
        index = month - 1 + (leap != 0 && month > leap);
    }
    if (day > 29 + entry.monthLong[index])
        return false;
    int date = NewYearDay(year) + day - 1;
    for (int i = 0; i < index; ++i)
        date += 29 + entry.monthLong[i];

    if (date < kFirstSpanDay || date > kLastSpanDay)
        return false;
    if (date < windowStart || date > windowStart + 364)
        return false;
    if (out)
        *out = date;
    return true;
}

std::int64_t SolarTermSeconds(int year, int t)
{
    if (year < kFirstTermYear || year > kLastTermYear || t < 0 || t > 23)
        return 0;
    return kSolarTermSeconds[24 * (year - kFirstTermYear) + t];
}

double SolarTerm(int year, int t) { return static_cast<double>(SolarTermSeconds(year, t)) / kSecondsPerDay; }

TKvrBase::TKvrBase()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    birth = DayCount(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
            + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / static_cast<double>(kSecondsPerDay);
    ComputeCalendar();
}

TKvrBase::TKvrBase(double instant, CastRules castRules) : birth(instant), rules(castRules) { ComputeCalendar(); }

void TKvrBase::ComputeCalendar()
{
    const std::int64_t b = ReckonedSecond(birth);
    const int birthDay = static_cast<int>(DayOfSecond(b));
    const CivilDate civil = CivilFromDayCount(birthDay);

    // The minor and major terms of the Gregorian month of the instant the
    // terms are compared with (the birth itself by default). The span's ends
    // lie inside the 子 month, so reckoning an instant a day beyond them as
    // the end changes no pillar.
    const std::int64_t t = ReckonedSecond(TermInstant());
    const CivilDate termCivil = CivilFromDayCount(static_cast<int>(DayOfSecond(t)));
    const std::int64_t opening = SolarTermSeconds(termCivil.year, MinorTermOfMonth(termCivil.month));
    const std::int64_t middle = SolarTermSeconds(termCivil.year, MajorTermOfMonth(termCivil.month));
    openingTerm = static_cast<double>(opening) / kSecondsPerDay;
    middleTerm = static_cast<double>(middle) / kSecondsPerDay;

    // The solar month (1 = 寅 .. 12 = 丑) turns at the minor term, the solar
    // year at 立春; the year and month pillars follow them.
    int solarMonth = termCivil.month - (AtOrAfterTerm(t, opening) ? 0 : 1);
    int solarYear = termCivil.year;
    if (solarMonth <= 1) {
        solarMonth += 11;
        solarYear = termCivil.year - 1;
    } else {
        solarMonth -= 1;
    }

    Store(yearPillar, PillarAtPlace(YearPlace(solarYear)));

    monthPillar[0] = Wrap(YinMonthStem(yearPillar[0]) + solarMonth - 1, 10);
    monthPillar[1] = code::OfBranch(BranchOfMonth(solarMonth));

    // The day turns at 23:00: the day and hour pillars are reckoned from the
    // birth plus an hour.
    const std::int64_t x = b + 3600;
    const int xDay = static_cast<int>(DayOfSecond(x));
    Store(dayPillar, PillarAtPlace(DayPlace(xDay)));

    // 子 hour from 23:00 to 00:59, 丑 from 01:00, ..., 亥 from 21:00; the 子 hour
    // of a 甲 or 己 day is 甲子, and so on (五鼠遁).
    const int xHour = static_cast<int>((x - std::int64_t{xDay} * kSecondsPerDay) / 3600);
    const int h = xHour / 2 + 1;
    hourPillar[0] = Wrap(h + 2 * dayPillar[0] - 2, 10);
    hourPillar[1] = code::OfBranch(h);

    // Under the same-day rule the late 子 hour (夜子时) stays on its civil
    // date: the day pillar and the lunar values are the civil date's, while
    // the hour pillar keeps the stem the 子 hour takes from the day it opens.
    const int placementDay = rules.ziHour == STAR_ZI_HOUR_SAME_DAY ? birthDay : xDay;
    if (placementDay != xDay)
        Store(dayPillar, PillarAtPlace(DayPlace(placementDay)));

    // The lunar date of the birth's own civil date.
    lunarDate = LunarDate{0, 0, 0};
    const bool converted = ToLunar(civil.year, civil.month, civil.day, &lunarDate);

    // The lunar placement values turn with the day at 23:00; before 23:00 the
    // hour after the birth falls on the same civil date.
    LunarDate l{0, 1, 1};
    if (placementDay == birthDay) {
        if (converted)
            l = lunarDate;
    } else {
        const CivilDate xCivil = CivilFromDayCount(placementDay);
        ToLunar(xCivil.year, xCivil.month, xCivil.day, &l);
    }
    lunarYear = l.year;
    yearCycle = YearPlace(lunarYear);
    yearStem = StemAtPlace(yearCycle);
    yearStemCode = yearStem;  // a stem's code is its ordinal
    yearBranch = BranchAtPlace(yearCycle);
    yearBranchCode = code::OfBranch(yearBranch);
    placementMonth = PlacementMonth(l.month, l.day, rules.leapMonth);
    lunarDay = l.day;
    hour = h;
}

}  // namespace star
