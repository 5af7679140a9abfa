// Whole natal charts: every lunar combination, out-of-range calendar values
// and births over the supported years checked for a sound chart, and charts
// cast from real birth instants through the calendar.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "CivilDate.h"
#include "Common.h"
#include "DouShu.h"
#include "ItemCodes.h"
#include "calendar_fields.h"
#include "doushu_support.h"

namespace star {
namespace {

using namespace doushu_test;

// ---- Structural checks shared by the sweeps ----------------------------------

// Empty when the chart is sound, else what is wrong.
std::string StructureFault(const TKvrDouShu &c)
{
    constexpr int kSlots = TKvrDouShu::kSlots;
    for (int s = 0; s < kSlots; ++s)
        if (c.palaces[0][s] != 0 || c.attributes[0][s] != 0)
            return "row 0 used";

    int count[code::Count] = {};
    for (int p = 1; p <= 12; ++p)
        for (int s = 0; s < kSlots; ++s) {
            const int v = c.palaces[p][s];
            if (v < 0 || v >= code::Count)
                return "code out of range";
            ++count[v];
        }

    // One name and one stem per palace, the stem of the palace's own yin or yang.
    bool nameSeen[12] = {};
    for (int p = 1; p <= 12; ++p) {
        const int name = c.palaces[p][TKvrDouShu::kNameSlot];
        const int stem = c.palaces[p][TKvrDouShu::kStemSlot];
        if (name < PalaceMing || name > PalaceFuMu || nameSeen[name - PalaceMing])
            return "palace names";
        nameSeen[name - PalaceMing] = true;
        if (stem < 1 || stem > 10 || (stem & 1) != (p & 1))
            return "palace stem";
    }
    for (int n = PalaceMing; n <= PalaceFuMu; ++n)
        if (count[n] != 1)
            return "palace name twice";
    if (c.palaces[c.lifePalace][TKvrDouShu::kNameSlot] != PalaceMing)
        return "命宫 not in the life palace";

    // Every star, the body marker and each transformation exactly once.
    for (int v = ZiWei; v <= YueDe; ++v)
        if (count[v] != 1)
            return "star " + std::to_string(v) + " stands " + std::to_string(count[v]) + " times";
    if (count[Body] != 1)
        return "body marker";

    // Nothing but stars in slots 2..22, and nothing dropped: slot 22 stays free.
    int entries = 0;
    for (int p = 1; p <= 12; ++p) {
        if (c.palaces[p][TKvrDouShu::kLastStarSlot] != None)
            return "row reaches slot 22";
        bool bodySeen = false;
        for (int s = TKvrDouShu::kFirstStarSlot; s <= TKvrDouShu::kLastStarSlot; ++s) {
            const int v = c.palaces[p][s];
            if (v == None)
                continue;
            ++entries;
            if (v < Body || v > YueDe)
                return "non-star in a star slot";
            if (v == Body)
                bodySeen = true;
            if (IsTransformation(v)) {
                const int before = c.palaces[p][s - 1];
                if (before < ZiWei || before > YouBi)
                    return "transformation not behind a star";
                if (bodySeen)
                    return "transformation after the body marker";
            }
        }
    }
    if (entries != 14 + 14 + 4 + 37 + 1)
        return "entry count " + std::to_string(entries);

    // The four cycles fill all twelve palaces once each.
    const int firsts[4] = {FirstBoShiCycle, FirstJiangQianCycle, FirstSuiQianCycle, FirstStage};
    for (int k = 0; k < 4; ++k) {
        bool seen[12] = {};
        for (int p = 1; p <= 12; ++p) {
            const int v = c.palaces[p][TKvrDouShu::kBoShiSlot + k] - firsts[k];
            if (v < 0 || v >= 12 || seen[v])
                return "cycle " + std::to_string(k);
            seen[v] = true;
        }
    }

    // 天府 mirrors 紫微 across the 寅-申 axis; 擎羊 and 陀罗 flank 禄存.
    const int ziWei = PalaceOf(c, ZiWei);
    if (PalaceOf(c, TianFu) != Wrap(6 - ziWei, 12))
        return "天府 not mirrored";
    const int luCun = PalaceOf(c, LuCun);
    if (PalaceOf(c, QingYang) != Wrap(luCun + 1, 12) || PalaceOf(c, TuoLuo) != Wrap(luCun - 1, 12))
        return "擎羊/陀罗 not beside 禄存";

    // Brightness exactly on stars 36..63, and never the 'cannot stand here'
    // blank of the table, since each star sits only where the rules allow.
    for (int p = 1; p <= 12; ++p)
        for (int s = 0; s < kSlots; ++s) {
            const int v = c.palaces[p][s];
            const bool bright = s >= 2 && v >= FirstBrightStar && v <= LastBrightStar;
            const int a = c.attributes[p][s];
            if (bright ? (a < 1 || a > 7) : a != 0)
                return "brightness at palace " + std::to_string(p);
        }

    if (c.bureau != NayinBureau(c.palaces[c.lifePalace][TKvrDouShu::kStemSlot], c.lifePalace))
        return "bureau differs from the nayin of the life palace";
    if (c.DecadeStartAge(c.lifePalace) != c.bureau)
        return "life decade";
    bool ageSeen[12] = {};
    for (int p = 1; p <= 12; ++p) {
        const int k = (c.DecadeStartAge(p) - c.bureau) / 10;
        if ((c.DecadeStartAge(p) - c.bureau) % 10 != 0 || k < 0 || k > 11 || ageSeen[k])
            return "decades";
        ageSeen[k] = true;
    }
    if (c.douJun < BranchZi || c.douJun > BranchHai)
        return "Dou Jun";
    if (DisplayClass(c.lifeMaster) == display::Other || DisplayClass(c.bodyMaster) == display::Other)
        return "masters";
    return "";
}

// ---- Sweeps ----------------------------------------------------------------------------

TEST(DouShuSweep, EveryLunarCombinationIsSound)
{
    TKvrDouShu c;
    int failures = 0;
    for (int cycle = 1; cycle <= 60; ++cycle)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 30; ++day)
                for (int hour = 1; hour <= 12; ++hour)
                    for (int male = 0; male <= 1; ++male) {
                        SetLunar(c, {Wrap(cycle, 10), Wrap(cycle, 12), month, day, hour, male == 1});
                        c.CastFromCalendar();
                        const std::string fault = StructureFault(c);
                        if (!fault.empty()) {
                            ADD_FAILURE() << fault << " (cycle " << cycle << " month " << month << " day "
                                          << day << " hour " << hour << " male " << male << ")";
                            if (++failures > 10)
                                return;
                        }
                    }
}

TEST(DouShuSweep, OutOfRangeCalendarValuesStillGiveASoundChart)
{
    const int wild[] = {INT_MIN, -13, -1, 0, 13, 31, 61, INT_MAX};
    TKvrDouShu c;
    for (int v : wild) {
        c.yearStem = v;
        c.yearBranch = v;
        c.placementMonth = v;
        c.lunarDay = v;
        c.hour = v;
        c.SetSex(static_cast<uint8_t>(v));
        c.CastFromCalendar();
        EXPECT_EQ(StructureFault(c), "") << "value " << v;
    }
    // A 13th month is placed as the 1st.
    const auto thirteenth = CastLunar({Jia, Zi, 13, 6, Zi, true});
    const auto first = CastLunar({Jia, Zi, 1, 6, Zi, true});
    EXPECT_EQ(std::memcmp(thirteenth->palaces, first->palaces, sizeof first->palaces), 0);
}

double Instant(int y, int m, int d, int hh, int mm) { return DayCount(y, m, d) + (hh * 60 + mm) / 1440.0; }

TEST(DouShuSweep, RealBirthsFrom1902To2050AreSound)
{
    TKvrDouShu c;
    const int first = DayCount(1902, 1, 1), last = DayCount(2050, 12, 31);
    constexpr int kBirths = 6000;
    unsigned minute = 12345;
    int failures = 0;
    for (int i = 0; i < kBirths; ++i) {
        minute = minute * 1103515245u + 12345u;
        const int day = first + static_cast<int>(static_cast<long long>(last - first) * i / (kBirths - 1));
        c.SetBirth(day + (minute >> 8) % 1440 / 1440.0);
        c.SetSex(static_cast<uint8_t>(i & 1));
        c.Cast();
        const std::string fault = StructureFault(c);
        if (!fault.empty()) {
            ADD_FAILURE() << fault << " (birth " << c.birth << ")";
            if (++failures > 10)
                return;
        }
        // Casting from the same instant again gives the same chart.
        if (i % 500 == 0) {
            TKvrDouShu again;
            again.SetBirth(c.birth);
            again.SetSex(c.sex);
            again.Cast();
            EXPECT_EQ(std::memcmp(again.palaces, c.palaces, sizeof c.palaces), 0);
            EXPECT_EQ(std::memcmp(again.attributes, c.attributes, sizeof c.attributes), 0);
        }
    }
}

// ---- Births through the calendar -------------------------------------------------------

bool SameChart(const TKvrDouShu &a, const TKvrDouShu &b)
{
    return std::memcmp(a.palaces, b.palaces, sizeof a.palaces) == 0
           && std::memcmp(a.attributes, b.attributes, sizeof a.attributes) == 0
           && a.lifePalace == b.lifePalace && a.direction == b.direction && a.bureau == b.bureau
           && a.lifeMaster == b.lifeMaster && a.bodyMaster == b.bodyMaster && a.douJun == b.douJun;
}

std::unique_ptr<TKvrDouShu> CastBirth(double instant, bool male)
{
    auto c = std::make_unique<TKvrDouShu>();
    c->SetBirth(instant);
    c->SetSex(male ? 1 : 0);
    c->Cast();
    return c;
}

TEST(DouShuBirths, At2330TheChartBelongsToTheNextDaysZiHour)
{
    // 1984-02-01 23:30 is lunar 1983-12-30 by its civil date, but the chart
    // follows 1984-02-02, lunar 甲子 year, 1st month, day 1, hour 子.
    const auto late = CastBirth(Instant(1984, 2, 1, 23, 30), true);
    EXPECT_EQ(late->hour, Zi);
    EXPECT_EQ(late->placementMonth, 1);
    EXPECT_EQ(late->lunarDay, 1);
    EXPECT_EQ(late->lifePalace, Yin);
    EXPECT_EQ(late->bureau, 6);              // 丙寅, 火六局
    EXPECT_EQ(PalaceOf(*late, ZiWei), You);  // day 1 of 火六局
    EXPECT_EQ(late->direction, 1);           // a man of a 甲 year
    EXPECT_TRUE(SameChart(*late, *CastLunar({Jia, Zi, 1, 1, Zi, true})));
    EXPECT_TRUE(SameChart(*late, *CastBirth(Instant(1984, 2, 2, 0, 30), true)));
    // Half an hour earlier is the 亥 hour of the last day of the 癸亥 year.
    const auto before = CastBirth(Instant(1984, 2, 1, 22, 30), true);
    EXPECT_EQ(before->hour, Hai);
    EXPECT_EQ(before->yearStem, Gui);
    EXPECT_FALSE(SameChart(*late, *before));
}

TEST(DouShuBirths, ALeapMonthIsPlacedAsTheFollowingMonth)
{
    // 2020-06-01 is leap 4th month day 10, 2020-06-30 the 5th month day 10.
    const auto leap = CastBirth(Instant(2020, 6, 1, 12, 0), false);
    const auto fifth = CastBirth(Instant(2020, 6, 30, 12, 0), false);
    ASSERT_EQ(leap->lunarDate.month, -4);
    EXPECT_EQ(leap->placementMonth, 5);
    EXPECT_EQ(leap->lunarDay, 10);
    EXPECT_TRUE(SameChart(*leap, *fifth));
    EXPECT_EQ(PalaceOf(*leap, TianMa), Shen);  // month 5
    // 2034-01-05, leap 11th month of 2033: placed as month 12 of a 癸丑 year.
    const auto late = CastBirth(Instant(2034, 1, 5, 8, 0), true);
    EXPECT_EQ(late->placementMonth, 12);
    EXPECT_EQ(late->yearStem, Gui);
    EXPECT_EQ(late->yearBranch, Chou);
    EXPECT_EQ(PalaceOf(*late, TianMa), Hai);
    EXPECT_EQ(PalaceOf(*late, ZuoFu), Mao);
    EXPECT_TRUE(SameChart(*late, *CastLunar({Gui, Chou, 12, 15, Chen, true})));
}

TEST(DouShuBirths, RepeatedCastStartsFromClearedTables)
{
    TKvrDouShu c;
    c.SetBirth(Instant(1984, 2, 1, 23, 30));
    c.SetSex(1);
    c.Cast();
    c.SetBirth(Instant(1999, 9, 9, 9, 9));
    c.SetSex(0);
    c.Cast();
    EXPECT_TRUE(SameChart(c, *CastBirth(Instant(1999, 9, 9, 9, 9), false)));
}

// Name of the first public field in which the two charts differ, empty when
// every field (calendar and chart) agrees.
std::string FirstDifference(const TKvrDouShu &a, const TKvrDouShu &b)
{
    if (const std::string base = FirstCalendarDifference(a, b); !base.empty())
        return base;
    if (a.lifePalace != b.lifePalace)
        return "lifePalace";
    if (a.direction != b.direction)
        return "direction";
    if (a.sex != b.sex)
        return "sex";
    if (a.bureau != b.bureau)
        return "bureau";
    if (std::memcmp(a.palaces, b.palaces, sizeof a.palaces) != 0)
        return "palaces";
    if (std::memcmp(a.attributes, b.attributes, sizeof a.attributes) != 0)
        return "attributes";
    if (a.lifeMaster != b.lifeMaster)
        return "lifeMaster";
    if (a.bodyMaster != b.bodyMaster)
        return "bodyMaster";
    if (a.douJun != b.douJun)
        return "douJun";
    return "";
}

// The constructor from a birth and a sex, followed by the chart steps, gives
// the record of the default constructor followed by SetBirth, SetSex and Cast.
TEST(DouShuBirths, ConstructedFromABirthAsSetAndCast)
{
    struct Case {
        const char *what;
        double birth;
        uint8_t male;
    };
    const Case cases[] = {
        {"23:30, the next day's 子 hour", Instant(1984, 2, 1, 23, 30), 1},
        {"a leap 4th month", Instant(2020, 6, 1, 12, 0), 0},
        {"seconds after 立春", Instant(2000, 2, 4, 20, 40) + 25 / 86400.0, 0},
        {"after 立春, before the lunar new year", Instant(1994, 2, 6, 12, 0), 1},
        {"first day of the span", Instant(1902, 1, 1, 0, 0), 0},
        {"last minute of the span", Instant(2050, 12, 31, 23, 59), 1},
        {"any nonzero sex is male", Instant(1975, 8, 17, 5, 45), 7},
    };
    for (const Case &c : cases) {
        TKvrDouShu stepwise;
        stepwise.SetBirth(c.birth);
        stepwise.SetSex(c.male);
        stepwise.Cast();

        TKvrDouShu fromCalendar(c.birth, c.male);
        fromCalendar.CastFromCalendar();
        EXPECT_EQ(FirstDifference(fromCalendar, stepwise), "") << c.what << ", CastFromCalendar";

        TKvrDouShu cast(c.birth, c.male);
        cast.Cast();
        EXPECT_EQ(FirstDifference(cast, stepwise), "") << c.what << ", Cast";
    }
}

}  // namespace
}  // namespace star
