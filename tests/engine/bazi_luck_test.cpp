// The luck start of the Four Pillars chart (起运): the minor terms around a
// birth, the distance to the next or from the previous one in whole seconds,
// three days of distance to a year of life. Expected values are worked out by
// hand from the stored terms, not taken from the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "BaZi.h"
#include "Calendar.h"
#include "CivilDate.h"
#include "bazi_support.h"

namespace {

using namespace star;
using namespace star::bazi;
using namespace star::bazi_test;

int64_t SecondsOfMinute(double instant) { return std::llround(instant * 1440.0) * 60; }

// ---- Luck start --------------------------------------------------------------

TEST(BaZiLuckStart, DistanceTimesOneHundredTwenty)
{
    const double birth = Instant(2000, 3, 1, 10, 0);
    struct Case {
        const char *what;
        double previous, next;
        bool forward;
        double offset;
        int age;
    };
    const Case cases[] = {
        {"3 days forward is one year", birth - 20, birth + 3, true, 360, 1},
        {"6 days forward is 720 days, two years", birth - 20, birth + 6, true, 720, 2},
        {"backward counts from the previous term", birth - 6, birth + 20, false, 720, 2},
        {"two hours are ten days", birth - 20, birth + 2.0 / 24, true, 10, 0},
        {"one minute is a twelfth of a day", birth - 20, birth + 1.0 / 1440, true, 1.0 / 12, 0},
        {"just short of three years", birth - 20, birth + 9 - 1.0 / 1440, true, 1080 - 1.0 / 12, 2},
        {"1234 days: 3 years 5 months 4 days", birth - 20, birth + 1234.0 / 120, true, 1234, 3},
        {"birth at the term", birth - 20, birth, true, 0, 0},
        {"terms that do not enclose the birth give 0", birth + 1, birth + 20, false, 0, 0},
    };
    for (const Case &c : cases) {
        const LuckStart start = LuckStartBetween(birth, c.previous, c.next, c.forward);
        EXPECT_NEAR(start.offset, c.offset, 1e-9) << c.what;
        EXPECT_EQ(start.startAge, c.age) << c.what;
    }
}

// A term to the second: 2000 立春 is 20:40:24; a birth at 20:40 is 24 s short
// of it, 24 / 720 of a day of life.
TEST(BaZiLuckStart, TermsToTheSecond)
{
    const double term = Instant(2000, 2, 4, 20, 40) + 24 / 86400.0;
    const LuckStart start = LuckStartBetween(Instant(2000, 2, 4, 20, 40), term - 30, term, true);
    EXPECT_DOUBLE_EQ(start.offset, 24.0 / 720);
}

// A birth with seconds is taken to the second, as the pillars take it. The
// stored 2000 立春 is 2000-02-04 20:40:23 and 惊蛰 2000-03-05 14:42:39; a birth
// at 20:40:25 has the 庚辰 year and the 戊寅 month. A man (庚 is yang) runs
// forward to 惊蛰: 29 days 18:02:14 = 2 570 534 s, 2 570 534 / 720 days of life,
// 9 whole years of 360 days. A woman runs backward to 立春: 2 s, 2 / 720 days.
TEST(BaZiLuckStart, ABirthSecondsAfterLiChunStartsFromLiChun)
{
    constexpr int64_t kDay = 86400;
    ASSERT_EQ(SolarTermSeconds(2000, 2), DayCount(2000, 2, 4) * kDay + 20 * 3600 + 40 * 60 + 23);
    ASSERT_EQ(SolarTermSeconds(2000, 4), DayCount(2000, 3, 5) * kDay + 14 * 3600 + 42 * 60 + 39);
    const double birth = Instant(2000, 2, 4, 20, 40) + 25.0 / kDay;

    double previous = 0, next = 0;
    ASSERT_TRUE(MinorTermsAround(birth, SolarTerm, &previous, &next));
    EXPECT_EQ(previous, SolarTerm(2000, 2));
    EXPECT_EQ(next, SolarTerm(2000, 4));

    struct Case {
        uint8_t male;
        uint8_t direction;
        double offset;
        int age;
    };
    for (const Case &c : {Case{1, 1, 2570534.0 / 720, 9}, Case{0, 0, 2.0 / 720, 0}}) {
        const TKvrBaZi chart = Cast(birth, c.male);
        EXPECT_EQ(NameOf({chart.yearPillar[0], chart.yearPillar[1]}), "庚辰");
        EXPECT_EQ(NameOf({chart.monthPillar[0], chart.monthPillar[1]}), "戊寅");
        EXPECT_EQ(chart.direction, c.direction) << "male " << int(c.male);
        EXPECT_DOUBLE_EQ(chart.luckOffset, c.offset) << "male " << int(c.male);
        EXPECT_EQ(chart.startAge, c.age) << "male " << int(c.male);
    }
}

// At and around 1984 立春 (1984-02-04 23:19), where the year turns from 癸亥 to
// 甲子. A birth in the minute the table holds for the 节 is after it, for the
// year pillar and the luck start alike: the 甲子 man runs forward to 惊蛰
// (1984-03-05 17:25), the 甲子 woman back to 立春 itself.
TEST(BaZiLuckStart, AtAndAroundAMinorTerm)
{
    const double liChun = SolarTerm(1984, 2);
    ASSERT_EQ(SecondsOfMinute(liChun), SecondsOfMinute(Instant(1984, 2, 4, 23, 19)));
    ASSERT_EQ(SecondsOfMinute(SolarTerm(1984, 4)), SecondsOfMinute(Instant(1984, 3, 5, 17, 25)));
    constexpr int kNoTerm = -1;
    struct Case {
        const char *what;
        int minute;
        uint8_t sex;
        const char *year;
        int direction;
        double offset;  // days, when measured from no stored term
        int term;       // else the term (of 1984) the distance runs to or from
    };
    const Case cases[] = {
        {"a minute before, 癸亥 woman runs forward to 立春", 18, 0, "癸亥", 1, 1.0 / 12, kNoTerm},
        {"at the term, 甲子 man runs forward to 惊蛰", 19, 1, "甲子", 1, 0, 4},
        {"at the term, 甲子 woman runs back to 立春: nothing", 19, 0, "甲子", 0, 0, kNoTerm},
        {"a minute after, 甲子 woman runs back to 立春", 20, 0, "甲子", 0, 1.0 / 12, kNoTerm},
        {"a minute after, 甲子 man runs forward to 惊蛰", 20, 1, "甲子", 1, 0, 4},
    };
    for (const Case &c : cases) {
        const double birth = Instant(1984, 2, 4, 23, c.minute);
        const TKvrBaZi chart = Cast(birth, c.sex);
        EXPECT_EQ(NameOf({chart.yearPillar[0], chart.yearPillar[1]}), c.year) << c.what;
        EXPECT_EQ(chart.direction, c.direction) << c.what;
        double expected = c.offset;
        if (c.term != kNoTerm)
            expected = (SolarTermSeconds(1984, c.term) - SecondsOfMinute(birth)) / 720.0;
        EXPECT_NEAR(chart.luckOffset, expected, 1e-9) << c.what;
        EXPECT_EQ(chart.startAge, static_cast<int>(expected / 360)) << c.what;
    }
    double previous = 0, next = 0;
    ASSERT_TRUE(MinorTermsAround(Instant(1984, 2, 4, 23, 18), SolarTerm, &previous, &next));
    EXPECT_EQ(previous, SolarTerm(1984, 0));  // 小寒
    EXPECT_EQ(next, liChun);
    ASSERT_TRUE(MinorTermsAround(Instant(1984, 2, 4, 23, 19), SolarTerm, &previous, &next));
    EXPECT_EQ(previous, liChun);
    EXPECT_EQ(next, SolarTerm(1984, 4));  // 惊蛰
}

// 2040 立春 falls in the minute 13:39 (almanacs; PyEphem 13:39:43), whatever
// its second. A 己未-year woman (forward) born on 2040-01-29:
//  - at 13:39, six days and the term's seconds before it: 720 days and a
//    fraction, two years, printed 2 years 0 months 0 days;
//  - at 00:00, 6 days 13:39 before it: 788 days, 2 years 2 months 8 days (a
//    term taken as 00:00 of its day gave 720, 2 years 0 months 0 days);
//  - at 13:40, a few seconds short of six days: 719 days, 1 year 11 months
//    29 days, start age 1.
TEST(BaZiLuckStart, SixDaysBeforeTheNextTermIsTwoYears)
{
    const int64_t liChun = SolarTermSeconds(2040, 2);
    const int64_t minute = (int64_t{DayCount(2040, 2, 4)} * 1440 + 13 * 60 + 39) * 60;
    ASSERT_GE(liChun, minute);
    ASSERT_LT(liChun, minute + 60);
    struct Case {
        int hour, minute;
        int days, age;  // whole days of life, start age
        int years, months, daysLeft;
    };
    const Case cases[] = {
        {13, 39, 720, 2, 2, 0, 0},
        {0, 0, 788, 2, 2, 2, 8},
        {13, 40, 719, 1, 1, 11, 29},
    };
    for (const Case &c : cases) {
        const double birth = Instant(2040, 1, 29, c.hour, c.minute);
        const TKvrBaZi chart = Cast(birth, 0);
        EXPECT_EQ(NameOf({chart.yearPillar[0], chart.yearPillar[1]}), "己未");
        EXPECT_EQ(chart.direction, 1);
        EXPECT_DOUBLE_EQ(chart.luckOffset, (liChun - SecondsOfMinute(birth)) / 720.0)
            << c.hour << ":" << c.minute;
        EXPECT_EQ(chart.startAge, c.age) << c.hour << ":" << c.minute;
        const int k = static_cast<int>(chart.luckOffset);
        EXPECT_EQ(k, c.days) << c.hour << ":" << c.minute;
        EXPECT_EQ(k / 360, c.years);
        EXPECT_EQ(k % 360 / 30, c.months);
        EXPECT_EQ(k % 30, c.daysLeft);
    }
}

// 1922 芒种 falls at 1922-06-06 20:30. Three and six days before it the
// distance is a whole number of days; reckoned as raw day-count doubles it
// comes out a hair short (359.9999...), which would print one day less and
// take a year off the start age. 1922 is a 壬戌 year: a man runs forward.
TEST(BaZiLuckStart, WholeDaysOffsetIsNotTruncatedLow)
{
    ASSERT_EQ(SecondsOfMinute(SolarTerm(1922, 10)), SecondsOfMinute(Instant(1922, 6, 6, 20, 30)));
    struct Case {
        int month, day;
        double offset;
        int age;
    };
    const Case cases[] = {{6, 3, 360, 1}, {5, 31, 720, 2}};
    for (const Case &c : cases) {
        const double birth = Instant(1922, c.month, c.day, 20, 30);
        const TKvrBaZi chart = Cast(birth, 1);
        ASSERT_EQ(chart.direction, 1);
        EXPECT_EQ(chart.luckOffset, c.offset) << c.month << "-" << c.day;
        EXPECT_EQ(static_cast<int>(chart.luckOffset), static_cast<int>(c.offset)) << c.month << "-" << c.day;
        EXPECT_EQ(chart.startAge, c.age) << c.month << "-" << c.day;
    }
}

// Three days before any minor term kept to the minute is exactly one year,
// for every such term of the supported years.
TEST(BaZiLuckStart, ThreeDaysBeforeEveryMinuteTermIsOneYear)
{
    int checked = 0;
    for (int y = 1902; y <= 2050; ++y) {
        for (int t = 0; t < 24; t += 2) {
            const int64_t termSeconds = SolarTermSeconds(y, t);
            if (termSeconds % 60 != 0)
                continue;  // from 2000 the terms keep their seconds
            const int64_t birthMinute = termSeconds / 60 - 3 * 1440;
            const double birth = static_cast<double>(birthMinute / 1440) + (birthMinute % 1440) / 1440.0;
            TKvrBaZi chart = Cast(birth, 1);
            if (chart.direction == 0)
                chart = Cast(birth, 0);  // yin year: a woman runs forward
            ASSERT_EQ(chart.direction, 1);
            EXPECT_EQ(chart.luckOffset, 360.0) << y << " term " << t;
            EXPECT_EQ(chart.startAge, 1) << y << " term " << t;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

// 3 January lies before 小寒: the previous minor term is 大雪 of December.
// 1990-01-03 is in the 己巳 year of the pillars; a man runs backward.
TEST(BaZiLuckStart, ThirdOfJanuaryBackwardToDecember)
{
    const double birth = Instant(1990, 1, 3, 12, 0);
    const TKvrBaZi chart = Cast(birth, 1);
    EXPECT_EQ(NameOf({chart.yearPillar[0], chart.yearPillar[1]}), "己巳");
    ASSERT_EQ(chart.direction, 0);
    const int64_t daXue = SolarTermSeconds(1989, 22);
    EXPECT_EQ(chart.luckOffset, (SecondsOfMinute(birth) - daXue) / 720.0);
    double previous = 0, next = 0;
    ASSERT_TRUE(MinorTermsAround(birth, SolarTerm, &previous, &next));
    EXPECT_EQ(previous, SolarTerm(1989, 22));
    EXPECT_EQ(next, SolarTerm(1990, 0));
    // And at the other end of the year: after 大雪 the next term is 小寒 of the next year.
    ASSERT_TRUE(MinorTermsAround(Instant(1989, 12, 30, 8, 0), SolarTerm, &previous, &next));
    EXPECT_EQ(previous, SolarTerm(1989, 22));
    EXPECT_EQ(next, SolarTerm(1990, 0));
}

TEST(BaZiLuckStart, TermsOutsideTheTableAreNotRead)
{
    double previous = -1, next = -1;
    const double births[] = {Instant(1900, 1, 3, 0, 0),
                             Instant(2099, 12, 30, 0, 0),
                             Instant(1850, 5, 1, 0, 0),
                             Instant(2200, 5, 1, 0, 0),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -1e300};
    for (const double birth : births) {
        EXPECT_FALSE(MinorTermsAround(birth, SolarTerm, &previous, &next)) << birth;
        EXPECT_EQ(previous, 0);
        EXPECT_EQ(next, 0);
    }
    const TKvrBaZi chart = Cast(std::numeric_limits<double>::quiet_NaN(), 1);
    EXPECT_EQ(chart.luckOffset, 0);
    EXPECT_EQ(chart.startAge, 0);
}

}  // namespace
