// The calendar: solar terms, lunar data, the two conversions and TKvrBase.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "Calendar.h"
#include "CalendarData.h"
#include "CivilDate.h"
#include "star.h"

namespace star {
namespace {

// Stems 甲..癸 are codes 1..10, branches 子..亥 codes 11..22.
enum Stem { Jia = 1, Yi, Bing, Ding, Wu, Ji, Geng, Xin, Ren, Gui };
enum Branch { Zi = 11, Chou, Yin, Mao, Chen, Si, Wu_, Wei, Shen, You, Xu, Hai };

constexpr int kFirstDay = DayCount(1902, 1, 1);
constexpr int kLastDay = DayCount(2051, 12, 31);

double At(int y, int m, int d, int hh = 0, int mm = 0) { return DayCount(y, m, d) + (hh * 60 + mm) / 1440.0; }

std::int64_t SecondsAt(int y, int m, int d, int hh, int mm, int ss)
{
    return std::int64_t{DayCount(y, m, d)} * 86400 + hh * 3600 + mm * 60 + ss;
}

// ---- Instants in whole units -------------------------------------------------------

// 1/256 of a day is 337.5 seconds exactly: halves round away from zero.
TEST(Instants, WholeSecondsRoundsToTheNearestSecond)
{
    const struct {
        double instant;
        std::int64_t seconds;
    } cases[] = {
        {0.0, 0},
        {1.0 / 256, 338},
        {-1.0 / 256, -338},
        {1.0 / 128, 675},
        {At(1984, 2, 4, 23, 19), SecondsAt(1984, 2, 4, 23, 19, 0)},
        {At(2000, 2, 4, 20, 40) + 23.4 / 86400, SecondsAt(2000, 2, 4, 20, 40, 23)},
        {At(2000, 2, 4, 20, 40) + 23.6 / 86400, SecondsAt(2000, 2, 4, 20, 40, 24)},
        {-1.0, -86400},
        {9999999.0, std::int64_t{9999999} * 86400},
        {std::nextafter(kDayCountLimit, 0.0), std::int64_t{10000000} * 86400},  // just inside the limit
    };
    for (const auto &c : cases) {
        std::int64_t seconds = -7;
        EXPECT_TRUE(WholeSeconds(c.instant, &seconds)) << c.instant;
        EXPECT_EQ(seconds, c.seconds) << c.instant;
    }
}

TEST(Instants, WholeSecondsRefusesNaNAndTheLimitAndBeyond)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double instant : {std::nan(""), inf, -inf, 1e7, -1e7, 1e300, -1e300}) {
        std::int64_t seconds = -7;
        EXPECT_FALSE(WholeSeconds(instant, &seconds)) << instant;
        EXPECT_EQ(seconds, -7) << instant;
        EXPECT_EQ(WholeDays(instant), 0) << instant;
    }
}

TEST(Instants, WholeDaysTruncateAndSecondsFallInTheirDay)
{
    EXPECT_EQ(WholeDays(1234.99), 1234);
    EXPECT_EQ(WholeDays(-0.5), 0);
    EXPECT_EQ(WholeDays(-1.5), -1);
    EXPECT_EQ(WholeDays(9999999.9), 9999999);
    const struct {
        std::int64_t seconds, day;
    } cases[] = {{0, 0}, {86399, 0}, {86400, 1}, {-1, -1}, {-86400, -1}, {-86401, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(DayOfSecond(c.seconds), c.day) << c.seconds;
}

// ---- Solar terms -----------------------------------------------------------------

TEST(SolarTerms, StoredValuesOfKnownTerms)
{
    // 1984 立春 falls at 23:18:44 and is kept to the nearest minute.
    EXPECT_EQ(SolarTermSeconds(1984, 2), SecondsAt(1984, 2, 4, 23, 19, 0));
    EXPECT_NEAR(SolarTerm(1984, 2), 30716.9715277778, 1e-9);
    // 2000..2029 to the second; ephemerides agree to a second or two there.
    struct Case {
        int t;
        std::int64_t published;
    } const cases2000[] = {
        {0, SecondsAt(2000, 1, 6, 9, 0, 42)},    // 小寒
        {2, SecondsAt(2000, 2, 4, 20, 40, 24)},  // 立春
    };
    for (const Case &c : cases2000) {
        EXPECT_LE(std::llabs(SolarTermSeconds(2000, c.t) - c.published), 2) << "term " << c.t;
    }
}

// From 2030 on the terms are kept to the second as well. The almanacs give
// 立春 2040 as 2040-02-04 13:39 Beijing time.
TEST(SolarTerms, FromTwentyThirtyToTheSecond)
{
    const std::int64_t liChun2040 = SolarTermSeconds(2040, 2);
    EXPECT_GE(liChun2040, SecondsAt(2040, 2, 4, 13, 39, 0));
    EXPECT_LT(liChun2040, SecondsAt(2040, 2, 4, 13, 40, 0));
    EXPECT_EQ(SolarTerm(2040, 2), liChun2040 / 86400.0);

    // A second ephemeris: PyEphem 4.1.4 (libastro, VSOP87), the instant the
    // Sun's apparent longitude of date reaches the term, in TT, taken to
    // Beijing time with the Delta T the table assumes past the last leap
    // second (69.184 s + 0.005589 s (year - 2017)^2). Over all 1680 terms of
    // 2030-2099 the table is 9 s earlier to 18 s later (median 6 s apart): an
    // annual swing of +-9 s, widest in January, and a drift of 8 s a century.
    // PyEphem puts the published 小寒 2000 (09:00:42) 10 s early as well.
    struct Case {
        int year, t;
        std::int64_t pyEphem;
    } const cases[] = {
        {2030, 2, SecondsAt(2030, 2, 4, 3, 8, 18)},      // 立春
        {2034, 4, SecondsAt(2034, 3, 5, 20, 32, 16)},    // 惊蛰
        {2040, 2, SecondsAt(2040, 2, 4, 13, 39, 43)},    // 立春
        {2045, 6, SecondsAt(2045, 4, 4, 16, 57, 15)},    // 清明
        {2051, 0, SecondsAt(2051, 1, 5, 18, 2, 4)},      // 小寒
        {2051, 5, SecondsAt(2051, 3, 20, 23, 59, 11)},   // 春分, a minute before midnight
        {2058, 8, SecondsAt(2058, 5, 5, 13, 36, 16)},    // 立夏
        {2063, 12, SecondsAt(2063, 7, 7, 8, 25, 55)},    // 小暑
        {2070, 14, SecondsAt(2070, 8, 7, 10, 47, 10)},   // 立秋
        {2077, 16, SecondsAt(2077, 9, 7, 7, 3, 51)},     // 白露
        {2083, 2, SecondsAt(2083, 2, 3, 23, 59, 1)},     // 立春, a minute before midnight
        {2090, 18, SecondsAt(2090, 10, 8, 2, 34, 42)},   // 寒露
        {2094, 0, SecondsAt(2094, 1, 5, 4, 45, 51)},     // 小寒, the widest gap
        {2099, 23, SecondsAt(2099, 12, 21, 22, 5, 24)},  // 冬至
    };
    for (const Case &c : cases)
        EXPECT_LE(std::llabs(SolarTermSeconds(c.year, c.t) - c.pyEphem), 20) << c.year << " term " << c.t;
}

// Minutes before 2000; from 2000 on every year keeps the seconds of its terms
// (24 terms all on a whole minute by chance would be a 1 in 60^24 event).
TEST(SolarTerms, PrecisionOfEachSpan)
{
    for (int y = kFirstTermYear; y <= kLastTermYear; ++y) {
        int offTheMinute = 0;
        for (int t = 0; t < 24; ++t) {
            const std::int64_t s = SolarTermSeconds(y, t);
            if (y < 2000) {
                EXPECT_EQ(s % 60, 0) << y << " " << t;
            }
            if (s % 60 != 0)
                ++offTheMinute;
        }
        if (y >= 2000) {
            EXPECT_GT(offTheMinute, 0) << y;
        }
    }
}

TEST(SolarTerms, TwentyFourTermsRiseThroughEveryYear)
{
    for (int y = kFirstTermYear; y <= kLastTermYear; ++y) {
        // 小寒 falls on 5..7 January.
        const CivilDate first = CivilFromDayCount(static_cast<int>(SolarTermSeconds(y, 0) / 86400));
        EXPECT_EQ(first.year, y);
        EXPECT_EQ(first.month, 1);
        EXPECT_GE(first.day, 4);
        EXPECT_LE(first.day, 7);
        for (int t = 1; t < 24; ++t) {
            const std::int64_t gap = SolarTermSeconds(y, t) - SolarTermSeconds(y, t - 1);
            // The Sun takes 14 to 16 days for 15 degrees.
            EXPECT_GE(gap, 14 * 86400) << y << " " << t;
            EXPECT_LE(gap, 16 * 86400) << y << " " << t;
        }
        // Term t lies in Gregorian month t / 2 + 1.
        for (int t = 0; t < 24; ++t) {
            const CivilDate c = CivilFromDayCount(static_cast<int>(SolarTermSeconds(y, t) / 86400));
            EXPECT_EQ(c.month, t / 2 + 1) << y << " " << t;
        }
        if (y > kFirstTermYear) {
            EXPECT_LT(SolarTermSeconds(y - 1, 23), SolarTermSeconds(y, 0));
        }
    }
}

TEST(SolarTerms, OutsideTheTableGivesZero)
{
    const int cases[][2] = {{1899, 0},    {2100, 0},     {1984, -1},     {1984, 24},
                            {INT_MIN, 0}, {INT_MAX, 23}, {2000, INT_MAX}};
    for (const auto &c : cases) {
        EXPECT_EQ(SolarTermSeconds(c[0], c[1]), 0);
        EXPECT_EQ(SolarTerm(c[0], c[1]), 0.0);
    }
}

// ---- Lunar data -----------------------------------------------------------------------

TEST(LunarData, PublishedYears)
{
    struct Row {
        int year, offset, leap;
        std::vector<int> lengths;  // month by month, leap month in place
    } const rows[] = {
        {1901, 49, 0, {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29}},
        {1984, 32, 10, {30, 29, 30, 30, 29, 29, 30, 29, 29, 30, 29, 30, 30}},
        {2033, 30, 11, {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30}},
        {2050, 22, 3, {29, 30, 29, 30, 29, 30, 29, 30, 30, 29, 30, 30, 29}},
    };
    for (const Row &r : rows) {
        const LunarYearData &e = kLunarYears[r.year - kFirstLunarYear];
        EXPECT_EQ(e.newYearOffset, r.offset) << r.year;
        EXPECT_EQ(e.leapMonth, r.leap) << r.year;
        for (size_t i = 0; i < 13; ++i) {
            const int expected = i < r.lengths.size() ? r.lengths[i] - 29 : 0;
            EXPECT_EQ(e.monthLong[i], expected) << r.year << " month " << i;
        }
    }
}

TEST(LunarData, MonthsAndYearsHaveLawfulLengthsAndJoin)
{
    for (int y = kFirstLunarYear; y <= kLastLunarYear; ++y) {
        const LunarYearData &e = kLunarYears[y - kFirstLunarYear];
        ASSERT_GE(e.leapMonth, 0);
        ASSERT_LE(e.leapMonth, 11) << "no leap 12th month in this span";
        const int months = e.leapMonth ? 13 : 12;
        int days = 0;
        for (int i = 0; i < 13; ++i) {
            ASSERT_TRUE(e.monthLong[i] == 0 || e.monthLong[i] == 1) << y;
            if (i < months)
                days += 29 + e.monthLong[i];
        }
        if (months == 12) {
            EXPECT_EQ(e.monthLong[12], 0) << y;
            EXPECT_GE(days, 353) << y;
            EXPECT_LE(days, 355) << y;
        } else {
            EXPECT_GE(days, 383) << y;
            EXPECT_LE(days, 385) << y;
        }
        // New year's day falls between 21 January and 20 February.
        const int newYear = DayCount(y, 1, 1) + e.newYearOffset;
        EXPECT_GE(newYear, DayCount(y, 1, 21)) << y;
        EXPECT_LE(newYear, DayCount(y, 2, 20)) << y;
        if (y < kLastLunarYear) {
            const int next = DayCount(y + 1, 1, 1) + kLunarYears[y + 1 - kFirstLunarYear].newYearOffset;
            EXPECT_EQ(newYear + days, next) << y;
        }
    }
}

// The rules the data was built by, checked against the term table: 冬至 lies
// in the 11th month, and a leap month holds no middle term.
TEST(LunarData, WinterSolsticeInEleventhMonthAndLeapMonthsWithoutMiddleTerm)
{
    for (int y = 1902; y <= 2051; ++y) {
        const CivilDate ws = CivilFromDayCount(static_cast<int>(SolarTermSeconds(y, 23) / 86400));
        LunarDate l{};
        ASSERT_TRUE(ToLunar(ws.year, ws.month, ws.day, &l));
        EXPECT_EQ(l.month, 11) << y;
    }
    std::vector<int> middleDays;
    for (int y = 1901; y <= 2052; ++y)
        for (int t = 1; t < 24; t += 2)
            middleDays.push_back(static_cast<int>(SolarTermSeconds(y, t) / 86400));
    for (int n = kFirstDay; n <= kLastDay; ++n) {
        const CivilDate c = CivilFromDayCount(n);
        LunarDate l{};
        ASSERT_TRUE(ToLunar(c.year, c.month, c.day, &l));
        if (l.month >= 0)
            continue;
        for (int m : middleDays)
            EXPECT_NE(m, n) << c.year << "-" << c.month << "-" << c.day;
    }
}

// The calendars of 1912..1928 reckoned the day of the new moon in Beijing
// mean time; three months began a day earlier than UTC+8 would give.
TEST(LunarData, MonthsOpenedByBeijingMeanTime)
{
    struct Case {
        int y, m, d;
        LunarDate first;
    } const cases[] = {
        {1914, 11, 17, {1914, 10, 1}},
        {1916, 2, 3, {1916, 1, 1}},
        {1920, 11, 10, {1920, 10, 1}},
    };
    for (const Case &c : cases) {
        LunarDate l{};
        ASSERT_TRUE(ToLunar(c.y, c.m, c.d, &l));
        EXPECT_EQ(l.year, c.first.year) << c.y;
        EXPECT_EQ(l.month, c.first.month) << c.y;
        EXPECT_EQ(l.day, 1) << c.y;
    }
}

// ---- Conversions ------------------------------------------------------------------------

TEST(ToLunar, Examples)
{
    struct Case {
        int y, m, d;
        LunarDate expected;
    } const cases[] = {
        {1984, 2, 1, {1983, 12, 30}},   {1984, 2, 2, {1984, 1, 1}},   {2000, 1, 1, {1999, 11, 25}},
        {2020, 5, 22, {2020, 4, 30}},   {2020, 5, 23, {2020, -4, 1}}, {2033, 12, 22, {2033, -11, 1}},
        {2034, 1, 5, {2033, -11, 15}},  {1902, 1, 1, {1901, 11, 22}}, {1902, 2, 8, {1902, 1, 1}},
        {2051, 12, 31, {2051, 11, 29}},
    };
    for (const Case &c : cases) {
        LunarDate l{};
        ASSERT_TRUE(ToLunar(c.y, c.m, c.d, &l)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.year, c.expected.year) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.month, c.expected.month) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(l.day, c.expected.day) << c.y << "-" << c.m << "-" << c.d;

        LunarDate r{};
        Dll_SolarToLunar(At(c.y, c.m, c.d, 17, 45), &r);  // the time of day plays no part
        EXPECT_EQ(r.year, c.expected.year);
        EXPECT_EQ(r.month, c.expected.month);
        EXPECT_EQ(r.day, c.expected.day);
    }
}

TEST(ToLunar, FailsOutsideTheSpanAndForImpossibleDates)
{
    const int cases[][3] = {{1901, 12, 31}, {2052, 1, 1},  {2000, 0, 1},  {2000, 13, 1},   {2000, 1, 0},
                            {2000, 1, 32},  {2001, 2, 29}, {1900, 2, 29}, {INT_MIN, 1, 1}, {INT_MAX, 1, 1}};
    for (const auto &c : cases) {
        LunarDate l{7, 7, 7};
        EXPECT_FALSE(ToLunar(c[0], c[1], c[2], &l)) << c[0] << "-" << c[1] << "-" << c[2];
        EXPECT_EQ(l.year, 7);
    }
    LunarDate l{};
    EXPECT_TRUE(ToLunar(2000, 2, 29, &l));
}

struct SolarCase {
    int year, month, day;
    bool found;
    CivilDate date;
};

TEST(ToSolar, Examples)
{
    const SolarCase cases[] = {
        // clang-format off
        {1984, -10, 1, true, {1984, 11, 23}}, {2033, -11, 15, true, {2034, 1, 5}},
        {2020, 4, 30, true, {2020, 5, 22}},   {2020, -4, 30, false, {}},
        {2050, 12, 30, false, {}},            {2020, -4, 29, true, {2020, 6, 20}},
        {2020, -5, 1, false, {}},             {1902, 1, 1, true, {1902, 2, 8}},
        {2050, 12, 29, true, {2051, 2, 10}},  {1984, 10, 1, true, {1984, 10, 24}},
        {1984, 11, 1, true, {1984, 12, 22}},  {1901, 11, 22, true, {1902, 1, 1}},
        {1901, 11, 21, false, {}},            {2051, 11, 29, true, {2051, 12, 31}},
        {2051, 11, 30, false, {}},
        // clang-format on
    };
    for (const SolarCase &c : cases) {
        double out = -1;
        EXPECT_EQ(ToSolar(c.year, c.month, c.day, &out), c.found) << c.year << " " << c.month << " " << c.day;
        EXPECT_EQ(Dll_LunarToSolar(c.year, c.month, c.day, &out), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(out, DayCount(c.date.year, c.date.month, c.date.day)) << c.year << " " << c.month;
        }
    }
}

TEST(ToSolar, BadInputAnswersZero)
{
    const int cases[][3] = {
        // clang-format off
        {2020, 0, 1},       {2020, 13, 1},      {2020, -13, 1},    {2020, INT_MIN, 1}, {2020, INT_MAX, 1},
        {2020, 1, 0},       {2020, 1, 31},      {2020, 1, -1},     {2020, 1, INT_MIN}, {2020, 1, INT_MAX},
        {1900, 1, 1},       {2052, 1, 1},       {0, 1, 1},         {-5000, 3, 3},      {INT_MIN, 1, 1},
        {INT_MAX, 12, 30},  {INT_MIN, INT_MIN, INT_MIN},           {2020, -6, 1},      {1984, -9, 1},
        // clang-format on
    };
    for (const auto &c : cases) {
        double out = 0;
        EXPECT_EQ(Dll_LunarToSolar(c[0], c[1], c[2], &out), 0) << c[0] << " " << c[1] << " " << c[2];
    }
    EXPECT_EQ(Dll_LunarToSolar(2020, 4, 1, nullptr), 1);  // nothing written, no crash
}

// The lunar-to-Gregorian search as the calendar defines it, written out.
bool SearchToSolar(int year, int month, int day, int *out)
{
    const int start = DayCount(year, month < 0 ? -month : month, 1) - 90;
    for (int i = 0; i < 365; ++i) {
        const CivilDate c = CivilFromDayCount(start + i);
        LunarDate l{};
        if (ToLunar(c.year, c.month, c.day, &l) && l.year == year && l.month == month && l.day == day) {
            *out = start + i;
            return true;
        }
    }
    *out = start + 365;
    return false;
}

TEST(ToSolar, AgreesWithTheSearchEverywhere)
{
    for (int year = 1899; year <= 2053; ++year)
        for (int month = -12; month <= 12; ++month) {
            if (month == 0)
                continue;
            for (int day = 0; day <= 31; ++day) {
                int expected = 0;
                const bool found = SearchToSolar(year, month, day, &expected);
                double out = 0;
                ASSERT_EQ(ToSolar(year, month, day, &out), found) << year << " " << month << " " << day;
                EXPECT_EQ(out, expected) << year << " " << month << " " << day;
            }
        }
}

TEST(Conversions, EveryDayOfTheSpanRoundTrips)
{
    for (int n = kFirstDay; n <= kLastDay; ++n) {
        const CivilDate c = CivilFromDayCount(n);
        LunarDate l{};
        ASSERT_TRUE(ToLunar(c.year, c.month, c.day, &l)) << n;
        ASSERT_GE(l.day, 1);
        ASSERT_LE(l.day, 30);
        double back = 0;
        ASSERT_TRUE(ToSolar(l.year, l.month, l.day, &back)) << c.year << "-" << c.month << "-" << c.day;
        ASSERT_EQ(back, n) << c.year << "-" << c.month << "-" << c.day;
        LunarDate r{};
        ASSERT_EQ(Dll_SolarToLunar(n + 0.5, &r), &r);
        ASSERT_EQ(r.year, l.year);
        ASSERT_EQ(r.month, l.month);
        ASSERT_EQ(r.day, l.day);
    }
}

TEST(SolarToLunar, OutsideTheSpanFillsZeros)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {std::nan(""),
                            inf,
                            -inf,
                            1e300,
                            -1e300,
                            3e9,
                            -3e9,
                            0,
                            -1,
                            kFirstDay - 1e-9,
                            kLastDay + 1.0,
                            std::numeric_limits<double>::max()};
    for (double d : cases) {
        LunarDate r{5, 5, 5};
        EXPECT_EQ(Dll_SolarToLunar(d, &r), &r) << d;
        EXPECT_EQ(r.year, 0) << d;
        EXPECT_EQ(r.month, 0) << d;
        EXPECT_EQ(r.day, 0) << d;
    }
    LunarDate r{};
    Dll_SolarToLunar(kLastDay + 0.999, &r);
    EXPECT_EQ(r.year, 2051);
    EXPECT_EQ(Dll_SolarToLunar(36526, nullptr), nullptr);
}

// ---- TKvrBase -------------------------------------------------------------------------

TKvrBase Cast(double birth)
{
    TKvrBase k;
    k.SetBirth(birth);
    k.ComputeCalendar();
    return k;
}

struct PillarCase {
    const char *what;
    double birth;
    int year[2], month[2], day[2], hour[2];
};

TEST(TKvrBase, PillarsByTheSolarTerms)
{
    const PillarCase cases[] = {
        // 立春 1984 at 23:19: before it still 癸亥 and 乙丑; the day turns at 23:00.
        {"1984-02-04 23:18", At(1984, 2, 4, 23, 18), {Gui, Hai}, {Yi, Chou}, {Ji, Si}, {Jia, Zi}},
        {"1984-02-04 23:19", At(1984, 2, 4, 23, 19), {Jia, Zi}, {Bing, Yin}, {Ji, Si}, {Jia, Zi}},
        {"1984-02-04 22:59", At(1984, 2, 4, 22, 59), {Gui, Hai}, {Yi, Chou}, {Wu, Chen}, {Gui, Hai}},
        // 2000-01-01 is 戊午; 23:30 takes the next day, 己未, and its 子 hour, 甲子.
        {"2000-01-01 12:00", At(2000, 1, 1, 12, 0), {Ji, Mao}, {Bing, Zi}, {Wu, Wu_}, {Wu, Wu_}},
        {"2000-01-01 23:30", At(2000, 1, 1, 23, 30), {Ji, Mao}, {Bing, Zi}, {Ji, Wei}, {Jia, Zi}},
        {"2000-01-02 00:30", At(2000, 1, 2, 0, 30), {Ji, Mao}, {Bing, Zi}, {Ji, Wei}, {Jia, Zi}},
        {"2000-01-02 01:00", At(2000, 1, 2, 1, 0), {Ji, Mao}, {Bing, Zi}, {Ji, Wei}, {Yi, Chou}},
        // 2000 小寒 at 09:00:41 (to the second): 09:00 is still the 子 month.
        {"2000-01-06 09:00", At(2000, 1, 6, 9, 0), {Ji, Mao}, {Bing, Zi}, {Gui, Hai}, {Ding, Si}},
        {"2000-01-06 09:01", At(2000, 1, 6, 9, 1), {Ji, Mao}, {Ding, Chou}, {Gui, Hai}, {Ding, Si}},
        // 立春 2040 falls at 13:39 (almanacs; PyEphem 13:39:43): the morning of
        // its day is still 己未 and 丁丑. 2040-02-04 is 壬戌 (day count 51170),
        // its 子 hour 庚子, 巳 hour 乙巳, 未 hour 丁未.
        {"2040-02-03 23:59", At(2040, 2, 3, 23, 59), {Ji, Wei}, {Ding, Chou}, {Ren, Xu}, {Geng, Zi}},
        {"2040-02-04 00:00", At(2040, 2, 4, 0, 0), {Ji, Wei}, {Ding, Chou}, {Ren, Xu}, {Geng, Zi}},
        {"2040-02-04 10:00", At(2040, 2, 4, 10, 0), {Ji, Wei}, {Ding, Chou}, {Ren, Xu}, {Yi, Si}},
        {"2040-02-04 13:39", At(2040, 2, 4, 13, 39), {Ji, Wei}, {Ding, Chou}, {Ren, Xu}, {Ding, Wei}},
        {"2040-02-04 13:40", At(2040, 2, 4, 13, 40), {Geng, Shen}, {Wu, Yin}, {Ren, Xu}, {Ding, Wei}},
        {"2040-02-04 14:00", At(2040, 2, 4, 14, 0), {Geng, Shen}, {Wu, Yin}, {Ren, Xu}, {Ding, Wei}},
        {"2040-02-04 18:00", At(2040, 2, 4, 18, 0), {Geng, Shen}, {Wu, Yin}, {Ren, Xu}, {Ji, You}},
    };
    for (const PillarCase &c : cases) {
        const TKvrBase k = Cast(c.birth);
        EXPECT_EQ(k.yearPillar[0], c.year[0]) << c.what;
        EXPECT_EQ(k.yearPillar[1], c.year[1]) << c.what;
        EXPECT_EQ(k.monthPillar[0], c.month[0]) << c.what;
        EXPECT_EQ(k.monthPillar[1], c.month[1]) << c.what;
        EXPECT_EQ(k.dayPillar[0], c.day[0]) << c.what;
        EXPECT_EQ(k.dayPillar[1], c.day[1]) << c.what;
        EXPECT_EQ(k.hourPillar[0], c.hour[0]) << c.what;
        EXPECT_EQ(k.hourPillar[1], c.hour[1]) << c.what;
    }
}

TEST(TKvrBase, TermsOfTheBirthMonth)
{
    const TKvrBase k = Cast(At(1984, 2, 10, 8, 0));
    EXPECT_EQ(k.openingTerm, SolarTerm(1984, 2));
    EXPECT_EQ(k.middleTerm, SolarTerm(1984, 3));
    const TKvrBase d = Cast(At(2000, 12, 31, 8, 0));
    EXPECT_EQ(d.openingTerm, SolarTerm(2000, 22));
    EXPECT_EQ(d.middleTerm, SolarTerm(2000, 23));
}

struct LunarValuesCase {
    const char *what;
    double birth;
    LunarDate lunarDate;
    int lunarYear, yearCycle, stem, branch, placementMonth, lunarDay, hour;
};

TEST(TKvrBase, LunarValues)
{
    const LunarValuesCase cases[] = {
        // A leap month that runs into January stays in the year it began; it
        // places as the month after it.
        {"2034-01-05 10:00", At(2034, 1, 5, 10, 0), {2033, -11, 15}, 2033, 50, 10, 2, 12, 15, 6},
        // 23:30 on the last day of 1983's 12th month: the date is still that
        // day, the lunar values are already those of the new year's day.
        {"1984-02-01 23:30", At(1984, 2, 1, 23, 30), {1983, 12, 30}, 1984, 1, 1, 1, 1, 1, 1},
        {"1984-02-01 22:59", At(1984, 2, 1, 22, 59), {1983, 12, 30}, 1983, 60, 10, 12, 12, 30, 12},
        {"2020-05-23 12:00", At(2020, 5, 23, 12, 0), {2020, -4, 1}, 2020, 37, 7, 1, 5, 1, 7},
        {"2020-05-22 12:00", At(2020, 5, 22, 12, 0), {2020, 4, 30}, 2020, 37, 7, 1, 4, 30, 7},
    };
    for (const LunarValuesCase &c : cases) {
        const TKvrBase k = Cast(c.birth);
        EXPECT_EQ(k.lunarDate.year, c.lunarDate.year) << c.what;
        EXPECT_EQ(k.lunarDate.month, c.lunarDate.month) << c.what;
        EXPECT_EQ(k.lunarDate.day, c.lunarDate.day) << c.what;
        EXPECT_EQ(k.lunarYear, c.lunarYear) << c.what;
        EXPECT_EQ(k.yearCycle, c.yearCycle) << c.what;
        EXPECT_EQ(k.yearStem, c.stem) << c.what;
        EXPECT_EQ(k.yearStemCode, c.stem) << c.what;
        EXPECT_EQ(k.yearBranch, c.branch) << c.what;
        EXPECT_EQ(k.yearBranchCode, c.branch + 10) << c.what;
        EXPECT_EQ(k.placementMonth, c.placementMonth) << c.what;
        EXPECT_EQ(k.lunarDay, c.lunarDay) << c.what;
        EXPECT_EQ(k.hour, c.hour) << c.what;
    }
    // 2033 is 癸丑 in the sixty-year cycle.
    const TKvrBase k = Cast(At(2034, 1, 5, 10, 0));
    EXPECT_EQ(k.yearStemCode, Gui);
    EXPECT_EQ(k.yearBranchCode, Chou);
}

TEST(TKvrBase, SetBirthStoresWithoutRecomputing)
{
    TKvrBase k = Cast(At(1984, 2, 4, 23, 19));
    k.SetBirth(At(2000, 1, 1, 12, 0));
    EXPECT_EQ(k.GetBirth(), At(2000, 1, 1, 12, 0));
    EXPECT_EQ(k.yearPillar[0], Jia);
    k.ComputeCalendar();
    EXPECT_EQ(k.yearPillar[0], Ji);
}

TEST(TKvrBase, ConstructedAtTheCurrentTime)
{
    const double now = std::time(nullptr) / 86400.0 + 25569;  // UTC as a day count
    const TKvrBase k;
    EXPECT_LT(std::fabs(k.GetBirth() - now), 1.0);  // within any time zone's offset
    EXPECT_GE(k.lunarDay, 1);
}

// Instants outside the span are reckoned as its nearest end: every field
// keeps its range, nothing is read outside the tables.
TEST(TKvrBase, BirthsOutsideTheSpanKeepFieldsInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double births[] = {std::nan(""),
                             inf,
                             -inf,
                             1e300,
                             -1e300,
                             0,
                             -700000,
                             1e7,
                             At(1901, 6, 1),
                             At(2051, 12, 31, 23, 30),
                             At(2099, 12, 31, 23, 59)};
    for (double b : births) {
        const TKvrBase k = Cast(b);
        EXPECT_TRUE(k.GetBirth() == b || (std::isnan(b) && std::isnan(k.GetBirth())));
        for (const int *p : {k.yearPillar, k.monthPillar, k.dayPillar, k.hourPillar}) {
            EXPECT_GE(p[0], 1);
            EXPECT_LE(p[0], 10);
            EXPECT_GE(p[1], 11);
            EXPECT_LE(p[1], 22);
        }
        EXPECT_GE(k.lunarYear, 1901);
        EXPECT_LE(k.lunarYear, 2051);
        EXPECT_GE(k.placementMonth, 1);
        EXPECT_LE(k.placementMonth, 12);
        EXPECT_GE(k.lunarDay, 1);
        EXPECT_LE(k.lunarDay, 30);
        EXPECT_GE(k.hour, 1);
        EXPECT_LE(k.hour, 12);
        EXPECT_NE(k.lunarDate.month, 0);
    }
}

}  // namespace
}  // namespace star
