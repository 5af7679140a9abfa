// The luck start (起运) of a birth in the very minute of a 节, as the table
// holds the terms of 1900-1999 (to the minute): the birth is after the 节
// for the month pillar, and so for the luck start. A chart running forward
// counts to the next 节, about thirty days, some ten years of life; one
// running backward counts back to this 节: nothing.
//
// Expected starts are worked out from the 节's instants below, Beijing time
// (UTC+8), as a second ephemeris puts them: PyEphem 4.1 (libastro, VSOP87),
// the Sun's geometric longitude + 180° corrected for nutation (Meeus ch. 22)
// and annual aberration (-20.5"), apparent longitude 345° for 惊蛰 and so
// on. A birth at the minute of the 节 (the instant rounded to the minute) is
// at the 节 of the table; the distance to the next 节 is taken at that
// minute precision, three days of distance to a year of life (a minute is
// a twelfth of a day), and agrees with the engine's within two minutes of
// distance, each of the two instants being kept to the minute.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "Calendar.h"
#include "bazi_support.h"
#include "pan_support.h"

namespace star {
namespace {

using bazi_test::NameOf;

struct TermInstant {
    int year, month, day, hour, minute, second;
    // Minutes since 1899-12-30 00:00, rounded to the nearest minute.
    int64_t Minute() const
    {
        return (int64_t{DayCount(year, month, day)} * 86400 + hour * 3600 + minute * 60 + second + 30) / 60;
    }
};

struct Case {
    const char *term;
    int minorTerm;  // index 0 (小寒) .. 22 (大雪) of the table
    TermInstant at, next;
    bool yangYear;            // the year of the pillars (by 立春) has a yang stem
    const char *monthPillar;  // opened by the 节
};

// clang-format off
const Case kCases[] = {
    // 乙卯 year; 清明 1975-04-05 18:01:34 next.
    {"惊蛰 1975", 4,  {1975, 3, 6, 13, 5, 50},  {1975, 4, 5, 18, 1, 34},  false, "己卯"},
    // 己丑 year; 立夏 1949-05-06 04:36:44 next.
    {"清明 1949", 6,  {1949, 4, 5, 10, 51, 57}, {1949, 5, 6, 4, 36, 44},  false, "戊辰"},
    // 癸卯 year; 寒露 1963-10-09 08:36:14 next.
    {"白露 1963", 16, {1963, 9, 8, 17, 11, 54}, {1963, 10, 9, 8, 36, 14}, false, "辛酉"},
    // 庚午 year; 白露 1990-09-08 05:37:29 next.
    {"立秋 1990", 14, {1990, 8, 8, 2, 45, 38},  {1990, 9, 8, 5, 37, 29},  true,  "甲申"},
    // 乙亥 year; 小寒 1996-01-06 09:31:16 next.
    {"大雪 1995", 22, {1995, 12, 7, 22, 22, 4}, {1996, 1, 6, 9, 31, 16},  false, "戊子"},
    // 丁酉 year still (立春 1958 comes on 02-04); 立春 1958-02-04 15:49:09 next.
    {"小寒 1958", 0,  {1958, 1, 6, 4, 4, 15},   {1958, 2, 4, 15, 49, 9},  false, "癸丑"},
};
// clang-format on

// Both sexes born in the minute of each 节: forward (a man of a yang year, a
// woman of a yin one) to the next 节, backward to this one, a distance of 0.
// Before the mend the two came out swapped: the woman born 1975-03-06 13:06
// started at 0, the man at 9 years 11 months.
TEST(LuckStartAtTerm, ABirthInTheMinuteOfAJieIsAfterIt)
{
    for (const Case &c : kCases) {
        const int64_t birthMinute = c.at.Minute();
        // The table holds this 节 in the same minute.
        ASSERT_EQ((SolarTermSeconds(c.at.year, c.minorTerm) + 30) / 60, birthMinute) << c.term;
        const double birth = static_cast<double>(birthMinute) / 1440.0;
        for (const bool male : {true, false}) {
            const bool forward = male == c.yangYear;
            const double minutes = forward ? static_cast<double>(c.next.Minute() - birthMinute) : 0.0;
            const double offset = minutes / 12.0;  // days of life
            const std::string what = std::string(c.term) + (male ? " man" : " woman");

            const TKvrBaZi chart = bazi_test::Cast(birth, male ? 1 : 0);
            EXPECT_EQ(NameOf({chart.monthPillar[0], chart.monthPillar[1]}), c.monthPillar) << what;
            EXPECT_EQ(chart.direction, forward ? 1 : 0) << what;
            EXPECT_NEAR(chart.luckOffset, offset, 2.0 / 12) << what;  // two minutes of distance
            EXPECT_EQ(chart.startAge, static_cast<int>(offset / 360)) << what;

            pan_test::Blocks b;
            b.Pan(birth, male);
            EXPECT_EQ(b.Luck(STAR_LUCK_START_AGE), std::to_string(static_cast<int>(offset / 360))) << what;
        }
    }
}

// The woman born 1975-03-06 13:06 runs forward from 惊蛰 (13:06) to 清明
// (18:01 to the minute): 30 days 4 h 55 min = 43 495 minutes, 3624.6 days of
// life, 10 years 0 months 24 days. The man runs back to 惊蛰 itself.
TEST(LuckStartAtTerm, TheLineOfTheWomanAndTheManBornAtJingZhe1975)
{
    const double birth = pan_test::Birth(1975, 3, 6, 13, 6);
    struct Line {
        bool male;
        const char *line, *startAge, *firstPillar;
    };
    // The month pillar 己卯: forward the next pillar 庚辰, backward 戊寅.
    for (const Line &l :
         {Line{false, "起运¨十岁零月二十四天", "10", "庚辰"}, Line{true, "起运¨零岁零月零天", "0", "戊寅"}}) {
        pan_test::Blocks b;
        b.Pan(birth, l.male);
        EXPECT_EQ(b.Line(STAR_HEADER_LUCK_START), l.line);
        EXPECT_EQ(b.Luck(STAR_LUCK_START_AGE), l.startAge);
        EXPECT_EQ(b.Luck(STAR_LUCK_PILLARS), l.firstPillar);
    }
}

}  // namespace
}  // namespace star
