// Small arithmetic shared by every calendar and chart rule: counting round
// the twelve palaces, the months counted from 寅, yin and yang and the
// direction a chart runs in, and the sixty-pair cycle of stems and branches.
//
// Stems and branches are taken here by their ordinals: stems 1..10 from 甲,
// branches 1..12 from 子 (ItemCodes.h turns them into item codes).
#pragma once

#include <cstdint>

namespace star {

// Remainder of x by m moved into 1..m: 0 and negative remainders gain m.
// Exact for every int: Wrap(0, 12) == 12, Wrap(-13, 12) == 11. m > 0.
constexpr int Wrap(int x, int m)
{
    const int r = x % m;
    return r <= 0 ? r + m : r;
}

inline constexpr bool kForward = true;    // counting with rising palace number
inline constexpr bool kBackward = false;  // counting with falling palace number

// The palace reached when counting n palaces from `start`, `start` itself
// counted as 1, forward (rising palace number) or backward.
constexpr int CountFrom(int start, int n, bool forward)
{
    return forward ? Wrap(start + (n - 1), 12) : Wrap(start - (n - 1), 12);
}

// The twelve palaces in counting order from each start, made at compile time
// from CountFrom: in[forward][start][n - 1] == CountFrom(start, n, forward)
// for start 1..12 (start 0 unused). A rule that lays out a run of stars one
// palace apart reads the run's palaces here instead of counting each one.
struct CountingOrder {
    int8_t in[2][13][12] = {};
};

constexpr CountingOrder MakeCountingOrder()
{
    CountingOrder order;
    for (int forward = 0; forward < 2; ++forward)
        for (int start = 1; start <= 12; ++start)
            for (int n = 1; n <= 12; ++n)
                order.in[forward][start][n - 1] = static_cast<int8_t>(CountFrom(start, n, forward != 0));
    return order;
}

inline constexpr CountingOrder kCountingOrder = MakeCountingOrder();

// ---- Months ------------------------------------------------------------------

// The months of a year count from the 寅 month: month 1 is 寅, month 11 子,
// month 12 丑. The branch of a month, and the month of a branch:
constexpr int BranchOfMonth(int month) { return Wrap(month + 2, 12); }
constexpr int MonthOfBranch(int branch) { return Wrap(branch - 2, 12); }

// Stem of the 寅 month of a year of stem `yearStem` (五虎遁): 甲 and 己 years
// open with 丙寅, 乙 and 庚 with 戊寅, 丙 and 辛 with 庚寅, 丁 and 壬 with 壬寅,
// 戊 and 癸 with 甲寅. The natal chart's 寅 palace takes the same stem.
constexpr int YinMonthStem(int yearStem) { return Wrap(2 * yearStem + 1, 10); }

static_assert(BranchOfMonth(1) == 3 && BranchOfMonth(11) == 1 && MonthOfBranch(2) == 12);
static_assert(YinMonthStem(1) == 3 && YinMonthStem(6) == 3 && YinMonthStem(5) == 1);

// ---- Yin and yang ------------------------------------------------------------

// Yang are the stems 甲 丙 戊 庚 壬 and the branches 子 寅 辰 午 申 戌: the odd
// ordinals.
constexpr bool IsYangStem(int stem) { return (stem & 1) != 0; }
constexpr bool IsYangBranch(int branch) { return (branch & 1) != 0; }

// A chart runs forward (its decades, its luck pillars) for a man born in a
// yang-stem year or a woman born in a yin-stem year, backward otherwise.
constexpr bool RunsForward(bool male, bool yangYear) { return male == yangYear; }

// ---- The sixty-pair cycle ---------------------------------------------------

// The cycle pairs stem and branch moving on together: 甲子 is place 1, 乙丑 2,
// ..., 癸亥 60. Stem and branch at a place (any int, taken round the cycle):
constexpr int StemAtPlace(int place) { return Wrap(place, 10); }
constexpr int BranchAtPlace(int place) { return Wrap(place, 12); }

// Place 1..60 of a stem and a branch (ordinals in range). Only a stem and a
// branch alike in yin and yang make a pair of the cycle; any other two still
// give a place, which callers that can meet them check for.
constexpr int CyclePlace(int stem, int branch) { return Wrap((stem - branch) * 6 + branch, 60); }
constexpr bool FormsCyclePair(int stem, int branch) { return IsYangStem(stem) == IsYangBranch(branch); }

// Place of the year that begins in Gregorian year `year` (1984 is 甲子).
constexpr int YearPlace(int year) { return Wrap(year - 3, 60); }

// The two void branches (空亡, 旬空) of the decade (旬) of the cycle that holds
// `place` (1..60): the two branches its ten stems do not reach. The 甲子
// decade leaves 戌 and 亥 void, each later decade the two branches before.
struct VoidBranches {
    int yang;  // 戌 申 午 辰 寅 子 for the decades of 甲子 .. 甲寅
    int yin;   // the branch after it
};
constexpr VoidBranches VoidBranchesOf(int place)
{
    const int decade = (place - 1) / 10;
    const int yang = Wrap(11 - 2 * decade, 12);
    return {yang, Wrap(yang + 1, 12)};
}

static_assert(CyclePlace(1, 1) == 1 && CyclePlace(1, 11) == 11 && CyclePlace(10, 12) == 60);
static_assert(StemAtPlace(55) == 5 && BranchAtPlace(55) == 7);  // 戊午
static_assert(YearPlace(1984) == 1 && YearPlace(2000) == 17);   // 甲子, 庚辰
static_assert(VoidBranchesOf(1).yang == 11 && VoidBranchesOf(10).yin == 12);
static_assert(VoidBranchesOf(51).yang == 1 && VoidBranchesOf(60).yin == 2);  // 甲寅 decade: 子 丑

}  // namespace star
