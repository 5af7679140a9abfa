// The 节 as an instant: a birth cast at a time other than Beijing clock time
// (local apparent solar time, a clock abroad) compares its own instant with
// the solar terms for the year pillar, the month pillar and the luck start,
// while the day and hour pillars, the lunar date and the Zi Wei Dou Shu chart
// keep the cast time.
//
// The terms are the engine's table, checked against published ones in the
// calendar tests. To the minute (Beijing time):
//   1984 小寒 01-06 11:41  立春 02-04 23:19  惊蛰 03-05 17:25
//   1990 小寒 01-05 22:33  立春 02-04 10:14  惊蛰 03-06 04:19
// as a second ephemeris puts them too: the ERFA library (the Earth by
// eraEpv00, precession-nutation IAU 2006/2000A, annual aberration) gives
// 11:40:43, 23:18:38, 17:24:35 and 22:33:06, 10:13:53, 04:19:13.
// Zone offsets are tzdata's (Python zoneinfo): Asia/Shanghai UTC+8 in
// February 1984, America/New_York UTC-5 and Pacific/Honolulu UTC-10 in
// January and February 1990.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Calendar.h"
#include "pan_support.h"

namespace star {
namespace {

using pan_test::Birth;
using pan_test::Blocks;

constexpr double kHour = 1.0 / 24;

StarOptions ByInstant(double instant)
{
    return StarOptions{STAR_OPTIONS_VERSION,
                       STAR_ZI_HOUR_NEXT_DAY,
                       STAR_LEAP_MONTH_NEXT,
                       STAR_TERMS_BY_INSTANT,
                       instant,
                       STAR_TRANSFORMATIONS_SYSTEM,
                       {}};
}

int PanEx(Blocks &b, double birth, bool male, const StarOptions *options)
{
    return Dll_PanEx(birth, male ? 1 : 0, options, b.bytes + Blocks::kPalaces, b.bytes + Blocks::kHeader,
                     b.bytes + Blocks::kPillars, b.bytes + Blocks::kLuck);
}

std::string PillarOf(const Blocks &b, int column) { return b.Pillar(1, column) + b.Pillar(2, column); }

// Urumqi (87.62°E) keeps Beijing time: a birth there at 23:29 on 1984-02-04,
// ten minutes after 立春, has the apparent solar time of about 21:05, before
// 立春's Beijing time.
double UrumqiApparentTime()
{
    StarSolarTime parts{};
    EXPECT_EQ(Dll_TrueSolarTime(Birth(1984, 2, 4, 23, 29), 87.62, &parts), 1);
    EXPECT_LT(parts.apparent, SolarTerm(1984, 2));
    return parts.apparent;
}

struct PillarCase {
    const char *what;
    double cast, instant;
    const char *yearByInstant, *monthByInstant;
    const char *yearByCastTime, *monthByCastTime;
};

// The 寅 month and the new year's stem from the 节's instant on; the cast
// time read as Beijing time is still in the 丑 month of the old year.
TEST(TermsByInstant, TheYearAndMonthTurnAtTheInstantOfTheTerm)
{
    const PillarCase cases[] = {
        {"Urumqi 10 minutes after 1984 立春, cast at its apparent solar time", UrumqiApparentTime(),
         Birth(1984, 2, 4, 23, 29), "甲子", "丙寅", "癸亥", "乙丑"},
        {"New York 10 minutes after 1990 立春, its clock the evening before", Birth(1990, 2, 3, 21, 24),
         Birth(1990, 2, 3, 21, 24) + 13 * kHour, "庚午", "戊寅", "己巳", "丁丑"},
    };
    for (const PillarCase &c : cases) {
        const StarOptions options = ByInstant(c.instant);
        Blocks byInstant, byCastTime;
        ASSERT_EQ(PanEx(byInstant, c.cast, true, &options), 1) << c.what;
        ASSERT_EQ(PanEx(byCastTime, c.cast, true, nullptr), 1) << c.what;
        EXPECT_EQ(PillarOf(byInstant, 0), c.yearByInstant) << c.what;
        EXPECT_EQ(PillarOf(byInstant, 1), c.monthByInstant) << c.what;
        EXPECT_EQ(PillarOf(byCastTime, 0), c.yearByCastTime) << c.what;
        EXPECT_EQ(PillarOf(byCastTime, 1), c.monthByCastTime) << c.what;

        // The day and hour pillars, the Zi Wei Dou Shu chart and its header
        // lines (bureau, lunar and Gregorian date) go by the cast time.
        EXPECT_EQ(PillarOf(byInstant, 2), PillarOf(byCastTime, 2)) << c.what;
        EXPECT_EQ(PillarOf(byInstant, 3), PillarOf(byCastTime, 3)) << c.what;
        EXPECT_EQ(std::memcmp(byInstant.bytes + Blocks::kPalaces, byCastTime.bytes + Blocks::kPalaces,
                              STAR_PALACE_BLOCK_SIZE),
                  0)
            << c.what;
        for (int line = STAR_HEADER_NAME; line <= STAR_HEADER_SOLAR; ++line)
            EXPECT_EQ(byInstant.Line(line), byCastTime.Line(line)) << c.what << " line " << line;
        EXPECT_TRUE(byInstant.GuardsIntact()) << c.what;
    }
}

// The luck start is the distance from the instant to the next 节 (forward)
// or from the previous one (backward), a day of it 120 days of life, printed
// as K = whole days: K div 360 years, (K mod 360) div 30 months, K mod 30
// days. Worked by hand at the table's minutes:
//  - Urumqi man, 甲子 year (forward): 1984-02-04 23:29 to 惊蛰 03-05 17:25 is
//    29 d 17 h 56 min = 42836 min, 42836 / 12 = 3569.7 days: 9 years 10
//    months 29 days.
//  - New York man, 庚午 year (forward): 1990-02-04 10:24 to 惊蛰 03-06 04:19
//    is 29 d 17 h 55 min = 42835 min, 3569.6 days: 9 years 10 months 29 days.
//    By the cast time, 己巳 year (backward): 小寒 01-05 22:33 to 02-03 21:24
//    is 28 d 22 h 51 min = 41691 min, 3474.3 days: 9 years 7 months 24 days.
//  - New York woman, 庚午 (backward): 10 minutes from 立春, 0.8 days. By the
//    cast time, 己巳 (forward): 12 h 50 min to 立春, 64.2 days: 2 months 4 days.
//  - Honolulu, 1990-01-31 20:00 by the clock, 1990-02-01 14:00 Beijing time:
//    a month later than the clock, before 立春 either way (己巳). A man runs
//    backward from 小寒: 26 d 15 h 27 min = 38367 min, 3197.3 days: 8 years
//    10 months 17 days (by the cast time 25 d 21 h 27 min, 3107.3 days: 8
//    years 7 months 17 days). A woman runs forward to 立春: 2 d 20 h 14 min =
//    4094 min, 341.2 days: 11 months 11 days (by the cast time 3 d 14 h 14
//    min, 431.2 days: 1 year 2 months 11 days).
TEST(TermsByInstant, TheLuckStartIsMeasuredFromTheInstant)
{
    const double newYork = Birth(1990, 2, 3, 21, 24), honolulu = Birth(1990, 1, 31, 20, 0);
    struct Case {
        const char *what;
        double cast, instant;
        bool male;
        const char *byInstant, *startAge;
        const char *byCastTime;  // nullptr: not worked out
    } const cases[] = {
        {"Urumqi man", UrumqiApparentTime(), Birth(1984, 2, 4, 23, 29), true, "起运¨九岁十月二十九天", "9",
         nullptr},
        {"New York man", newYork, newYork + 13 * kHour, true, "起运¨九岁十月二十九天", "9",
         "起运¨九岁七月二十四天"},
        {"New York woman", newYork, newYork + 13 * kHour, false, "起运¨零岁零月零天", "0",
         "起运¨零岁二月四天"},
        {"Honolulu man", honolulu, honolulu + 18 * kHour, true, "起运¨八岁十月十七天", "8",
         "起运¨八岁七月十七天"},
        {"Honolulu woman", honolulu, honolulu + 18 * kHour, false, "起运¨零岁十一月十一天", "0",
         "起运¨一岁二月十一天"},
    };
    for (const Case &c : cases) {
        const StarOptions options = ByInstant(c.instant);
        Blocks byInstant, byCastTime;
        ASSERT_EQ(PanEx(byInstant, c.cast, c.male, &options), 1) << c.what;
        ASSERT_EQ(PanEx(byCastTime, c.cast, c.male, nullptr), 1) << c.what;
        EXPECT_EQ(byInstant.Line(STAR_HEADER_LUCK_START), c.byInstant) << c.what;
        EXPECT_EQ(byInstant.Luck(STAR_LUCK_START_AGE), c.startAge) << c.what;
        if (c.byCastTime) {
            EXPECT_EQ(byCastTime.Line(STAR_HEADER_LUCK_START), c.byCastTime) << c.what;
        }
    }
}

// The instant is the cast time itself for a birth cast at Beijing clock
// time: the option then writes exactly what the default writes, across the
// span and at the 节 of 1984 立春 to the minute.
TEST(TermsByInstant, TheCastTimeAsItsOwnInstantChangesNothing)
{
    std::vector<double> births;
    for (int day = DayCount(1902, 1, 1); day <= DayCount(2051, 12, 31); day += 7)
        for (int minute : {0, 11 * 60 + 19, 23 * 60 + 30})
            births.push_back(day + minute / 1440.0);
    for (int minute = 18; minute <= 20; ++minute)
        births.push_back(Birth(1984, 2, 4, 23, minute));
    int failures = 0;
    for (double birth : births) {
        const StarOptions options = ByInstant(birth);
        for (bool male : {true, false}) {
            Blocks plain, byInstant;
            ASSERT_EQ(PanEx(plain, birth, male, nullptr), 1);
            ASSERT_EQ(PanEx(byInstant, birth, male, &options), 1);
            if (std::memcmp(plain.bytes, byInstant.bytes, sizeof plain.bytes) != 0 && ++failures <= 5)
                ADD_FAILURE() << "birth " << birth << " male " << male;
        }
    }
}

// A version 1 caller passes the first three fields only: the engine reads
// nothing past them (the page after them is unreadable here) and casts as
// before.
TEST(TermsByInstant, VersionOneCallersPassTwelveBytes)
{
    const int32_t versionOne[3] = {1, STAR_ZI_HOUR_SAME_DAY, STAR_LEAP_MONTH_OWN};
    const pan_test::OptionsAtPageEnd guarded(versionOne, sizeof versionOne);
    const StarOptions *options = guarded.Get();
    ASSERT_NE(options, nullptr);

    const StarOptions sameRules{STAR_OPTIONS_VERSION,
                                STAR_ZI_HOUR_SAME_DAY,
                                STAR_LEAP_MONTH_OWN,
                                STAR_TERMS_BY_CAST_TIME,
                                0,
                                STAR_TRANSFORMATIONS_SYSTEM,
                                {}};
    const double birth = Birth(2020, 6, 1, 23, 30);
    Blocks v1, v2;
    EXPECT_EQ(PanEx(v1, birth, false, options), 1);
    EXPECT_EQ(PanEx(v2, birth, false, &sameRules), 1);
    EXPECT_EQ(std::memcmp(v1.bytes, v2.bytes, sizeof v1.bytes), 0);

    StarHoroscope h1{}, h2{};
    h1.version = h2.version = STAR_HOROSCOPE_VERSION;
    EXPECT_EQ(Dll_Horoscope(birth, 0, options, Birth(2030, 1, 1, 12, 0), &h1), 1);
    EXPECT_EQ(Dll_Horoscope(birth, 0, &sameRules, Birth(2030, 1, 1, 12, 0), &h2), 1);
    EXPECT_EQ(std::memcmp(&h1, &h2, sizeof h1), 0);

    StarPalaceRow rows1[12] = {}, rows2[12] = {};
    EXPECT_EQ(Dll_PalaceRows(birth, 0, options, rows1), 1);
    EXPECT_EQ(Dll_PalaceRows(birth, 0, &sameRules, rows2), 1);
    EXPECT_EQ(std::memcmp(rows1, rows2, sizeof rows1), 0);
}

// The overlays and the palace rows belong to the Zi Wei Dou Shu chart, cast
// at the cast time: version 2 options are taken and the instant changes
// nothing in them.
TEST(TermsByInstant, OverlaysAndPalaceRowsTakeVersionTwo)
{
    const double cast = UrumqiApparentTime();
    const StarOptions options = ByInstant(Birth(1984, 2, 4, 23, 29));
    StarHoroscope byInstant{}, byCastTime{};
    byInstant.version = byCastTime.version = STAR_HOROSCOPE_VERSION;
    ASSERT_EQ(Dll_Horoscope(cast, 1, &options, Birth(2020, 6, 15, 12, 0), &byInstant), 1);
    ASSERT_EQ(Dll_Horoscope(cast, 1, nullptr, Birth(2020, 6, 15, 12, 0), &byCastTime), 1);
    EXPECT_EQ(std::memcmp(&byInstant, &byCastTime, sizeof byInstant), 0);

    StarPalaceRow rowsByInstant[12] = {}, rowsByCastTime[12] = {};
    ASSERT_EQ(Dll_PalaceRows(cast, 1, &options, rowsByInstant), 1);
    ASSERT_EQ(Dll_PalaceRows(cast, 1, nullptr, rowsByCastTime), 1);
    EXPECT_EQ(std::memcmp(rowsByInstant, rowsByCastTime, sizeof rowsByInstant), 0);
}

// An unknown comparison, a NaN instant and one more than a day from the cast
// time (no clock on Earth is that far from Beijing time) are refused by every
// entry, which then writes nothing.
TEST(TermsByInstant, ImpossibleInstantsAreRefused)
{
    const double birth = Birth(1990, 2, 3, 21, 24);
    const StarOptions refused[] = {
        {STAR_OPTIONS_VERSION, 0, 0, 2, birth, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, 0, -1, birth, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, 0, STAR_TERMS_BY_INSTANT, std::nan(""), STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, 0, STAR_TERMS_BY_INSTANT, birth + 1.01, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, 0, STAR_TERMS_BY_INSTANT, birth - 1.01, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, 0, STAR_TERMS_BY_INSTANT, INFINITY, STAR_TRANSFORMATIONS_SYSTEM, {}},
    };
    for (const StarOptions &o : refused) {
        Blocks b;
        b.Fill(0x5A);
        const Blocks before = b;
        EXPECT_EQ(PanEx(b, birth, true, &o), 0) << o.termsBy << " " << o.birthInstant;
        EXPECT_EQ(std::memcmp(before.bytes, b.bytes, sizeof b.bytes), 0);
        StarHoroscope h{};
        h.version = STAR_HOROSCOPE_VERSION;
        EXPECT_EQ(Dll_Horoscope(birth, 1, &o, Birth(2000, 1, 1, 0, 0), &h), 0);
        EXPECT_EQ(h.nominalAge, 0);
        StarPalaceRow rows[12] = {};
        EXPECT_EQ(Dll_PalaceRows(birth, 1, &o, rows), 0);
        EXPECT_EQ(rows[0].count, 0);
    }
    // Within a day either way the instant is taken.
    Blocks b;
    const StarOptions farWest = ByInstant(birth + 0.99), farEast = ByInstant(birth - 0.99);
    EXPECT_EQ(PanEx(b, birth, true, &farWest), 1);
    EXPECT_EQ(PanEx(b, birth, true, &farEast), 1);
}

}  // namespace
}  // namespace star
