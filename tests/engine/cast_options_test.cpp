// Dll_PanEx: the 子-hour and leap-month conventions, the system's own rules as
// the defaults, and options the engine does not know.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Calendar.h"
#include "pan_support.h"

namespace star {
namespace {

using pan_test::Birth;
using pan_test::Blocks;

StarOptions Options(int32_t ziHour, int32_t leapMonth)
{
    return StarOptions{STAR_OPTIONS_VERSION,        ziHour, leapMonth, STAR_TERMS_BY_CAST_TIME, 0,
                       STAR_TRANSFORMATIONS_SYSTEM, {}};
}

void PanEx(Blocks &b, double birth, bool male, const StarOptions *options)
{
    ASSERT_EQ(Dll_PanEx(birth, male ? 1 : 0, options, b.bytes + Blocks::kPalaces, b.bytes + Blocks::kHeader,
                        b.bytes + Blocks::kPillars, b.bytes + Blocks::kLuck),
              1);
}

std::string PillarOf(const Blocks &b, int column) { return b.Pillar(1, column) + b.Pillar(2, column); }

// Record (branch 子 = 0) of the palace holding a star's name, -1 if none.
int RecordOf(const Blocks &b, const std::string &name)
{
    for (int r = 0; r < STAR_PALACE_COUNT; ++r)
        for (int s = 0; s < STAR_STARS_SHOWN; ++s)
            if (b.Slot(r, s) == name)
                return r;
    return -1;
}

// With every option at its default, and with no options at all, the blocks
// are byte for byte those of Dll_Pan, for every day of the span at hours that
// include the late 子 hour.
TEST(CastOptions, DefaultsWriteExactlyWhatDllPanWrites)
{
    const char *stepText = std::getenv("STAR_PAN_DAY_STEP");
    const int step = stepText && std::atoi(stepText) > 0 ? std::atoi(stepText) : 1;
    const std::string name = pan_test::Gbk("张三");
    const StarOptions defaults = Options(STAR_ZI_HOUR_NEXT_DAY, STAR_LEAP_MONTH_NEXT);
    const int minutes[] = {0, 7 * 60 + 45, 23 * 60 + 30};
    Blocks plain, withDefaults, withNone;
    int failures = 0;
    for (int day = DayCount(1902, 1, 1); day <= DayCount(2051, 12, 31) && failures < 5; day += step) {
        for (int m : minutes) {
            const double birth = day + m / 1440.0;
            const bool male = (day + m) % 2 == 0;
            for (Blocks *b : {&plain, &withDefaults, &withNone})
                b->SetName(name);
            plain.Pan(birth, male);
            PanEx(withDefaults, birth, male, &defaults);
            PanEx(withNone, birth, male, nullptr);
            if (std::memcmp(plain.bytes, withDefaults.bytes, sizeof plain.bytes) != 0
                || std::memcmp(plain.bytes, withNone.bytes, sizeof plain.bytes) != 0) {
                ++failures;
                ADD_FAILURE() << "day " << day << " minute " << m;
            }
        }
    }
}

// 1984-02-01 23:30 is lunar 1983, month 12, day 30 by its civil date; the
// next day, 1984-02-02, is lunar new year's day of 1984. Day pillars counted
// from 2000-01-01 (戊午): 1984-02-01 乙丑, 1984-02-02 丙寅; the 子 hour of a
// 丙 day is 戊子 (丙辛从戊起).
TEST(CastOptions, LateZiHourStaysOnItsCivilDateUnderTheSameDayRule)
{
    const double birth = Birth(1984, 2, 1, 23, 30);
    const TKvrBase nextDay(birth);
    EXPECT_EQ(nextDay.lunarYear, 1984);
    EXPECT_EQ(nextDay.placementMonth, 1);
    EXPECT_EQ(nextDay.lunarDay, 1);

    const TKvrBase sameDay(birth, CastRules{STAR_ZI_HOUR_SAME_DAY, STAR_LEAP_MONTH_NEXT});
    EXPECT_EQ(sameDay.lunarYear, 1983);
    EXPECT_EQ(sameDay.yearStem, 10);    // 癸
    EXPECT_EQ(sameDay.yearBranch, 12);  // 亥
    EXPECT_EQ(sameDay.placementMonth, 12);
    EXPECT_EQ(sameDay.lunarDay, 30);
    EXPECT_EQ(sameDay.hour, 1);  // 子

    Blocks next, same;
    const StarOptions sameDayOptions = Options(STAR_ZI_HOUR_SAME_DAY, STAR_LEAP_MONTH_NEXT);
    PanEx(next, birth, true, nullptr);
    PanEx(same, birth, true, &sameDayOptions);
    EXPECT_EQ(PillarOf(next, 2), "丙寅");
    EXPECT_EQ(PillarOf(next, 3), "戊子");
    EXPECT_EQ(PillarOf(same, 2), "乙丑");
    EXPECT_EQ(PillarOf(same, 3), "戊子");
    // The year and month pillars go by the solar terms either way (立春 1984
    // falls on 02-04 23:19): 癸亥 year, 乙丑 month.
    EXPECT_EQ(PillarOf(same, 0), "癸亥");
    EXPECT_EQ(PillarOf(same, 1), "乙丑");
    EXPECT_EQ(PillarOf(next, 0), "癸亥");

    // Before 23:00 the rule changes nothing.
    Blocks early, earlySame;
    PanEx(early, Birth(1984, 2, 1, 22, 59), true, nullptr);
    PanEx(earlySame, Birth(1984, 2, 1, 22, 59), true, &sameDayOptions);
    EXPECT_EQ(std::memcmp(early.bytes, earlySame.bytes, sizeof early.bytes), 0);
}

// Lunar 2020 has a leap 4th month from 2020-05-23: 2020-06-01 is its 10th day
// and 2020-06-11 its 20th. 左辅 stands at 辰 counted forward by the month less
// one: 未 for the 4th month, 申 for the 5th.
TEST(CastOptions, LeapMonthRules)
{
    struct Case {
        const char *rule;
        int32_t leapMonth;
        int day10Month, day20Month;
        int day10ZuoFu, day20ZuoFu;
    } const cases[] = {
        {"next", STAR_LEAP_MONTH_NEXT, 5, 5, pan_test::Shen, pan_test::Shen},
        {"split", STAR_LEAP_MONTH_SPLIT, 4, 5, pan_test::Wei, pan_test::Shen},
        {"own", STAR_LEAP_MONTH_OWN, 4, 4, pan_test::Wei, pan_test::Wei},
    };
    for (const Case &c : cases) {
        const CastRules rules{STAR_ZI_HOUR_NEXT_DAY, c.leapMonth};
        const TKvrBase day10(Birth(2020, 6, 1, 12, 0), rules), day20(Birth(2020, 6, 11, 12, 0), rules);
        EXPECT_EQ(day10.lunarDate.month, -4) << c.rule;
        EXPECT_EQ(day10.lunarDate.day, 10) << c.rule;
        EXPECT_EQ(day20.lunarDate.day, 20) << c.rule;
        EXPECT_EQ(day10.placementMonth, c.day10Month) << c.rule;
        EXPECT_EQ(day20.placementMonth, c.day20Month) << c.rule;

        const StarOptions options = Options(STAR_ZI_HOUR_NEXT_DAY, c.leapMonth);
        Blocks b10, b20;
        PanEx(b10, Birth(2020, 6, 1, 12, 0), false, &options);
        PanEx(b20, Birth(2020, 6, 11, 12, 0), false, &options);
        EXPECT_EQ(RecordOf(b10, "左辅"), c.day10ZuoFu) << c.rule;
        EXPECT_EQ(RecordOf(b20, "左辅"), c.day20ZuoFu) << c.rule;
    }
    // Days 15 and 16 of the leap month are the split rule's edge.
    const CastRules split{STAR_ZI_HOUR_NEXT_DAY, STAR_LEAP_MONTH_SPLIT};
    EXPECT_EQ(TKvrBase(Birth(2020, 6, 6, 12, 0), split).placementMonth, 4);  // day 15
    EXPECT_EQ(TKvrBase(Birth(2020, 6, 7, 12, 0), split).placementMonth, 5);  // day 16
    // An ordinary month is its own number under every rule.
    for (int32_t rule : {STAR_LEAP_MONTH_NEXT, STAR_LEAP_MONTH_SPLIT, STAR_LEAP_MONTH_OWN})
        EXPECT_EQ(TKvrBase(Birth(2020, 5, 20, 12, 0), CastRules{STAR_ZI_HOUR_NEXT_DAY, rule}).placementMonth,
                  4);
}

// Options the engine does not know are refused, and the blocks stay as the
// caller left them; so do missing blocks.
TEST(CastOptions, UnknownOptionsAreRefusedAndWriteNothing)
{
    const StarOptions refused[] = {
        {0, 0, 0, STAR_TERMS_BY_CAST_TIME, 0, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION + 1, 0, 0, STAR_TERMS_BY_CAST_TIME, 0, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 2, 0, STAR_TERMS_BY_CAST_TIME, 0, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, -1, 0, STAR_TERMS_BY_CAST_TIME, 0, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, 3, STAR_TERMS_BY_CAST_TIME, 0, STAR_TRANSFORMATIONS_SYSTEM, {}},
        {STAR_OPTIONS_VERSION, 0, -1, STAR_TERMS_BY_CAST_TIME, 0, STAR_TRANSFORMATIONS_SYSTEM, {}},
    };
    for (const StarOptions &o : refused) {
        Blocks b;
        b.Fill(0x5A);
        const Blocks before = b;
        EXPECT_EQ(Dll_PanEx(Birth(1990, 1, 27, 12, 0), 1, &o, b.bytes + Blocks::kPalaces,
                            b.bytes + Blocks::kHeader, b.bytes + Blocks::kPillars, b.bytes + Blocks::kLuck),
                  0)
            << o.version << " " << o.ziHour << " " << o.leapMonth;
        EXPECT_EQ(std::memcmp(before.bytes, b.bytes, sizeof b.bytes), 0);
    }
    Blocks b;
    EXPECT_EQ(Dll_PanEx(Birth(1990, 1, 27, 12, 0), 1, nullptr, b.bytes + Blocks::kPalaces, nullptr,
                        b.bytes + Blocks::kPillars, b.bytes + Blocks::kLuck),
              0);
}

}  // namespace
}  // namespace star
