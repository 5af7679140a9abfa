// The Four Pillars chart record: the hidden stems, the elements and the ten
// gods, the luck start from the minor terms around the birth and the luck
// pillars. The spirit stars are in BaZiSpirits.cpp.
#include "BaZi.h"

#include <cstdint>

#include "CalendarData.h"
#include "CivilDate.h"
#include "Common.h"
#include "ItemCodes.h"

namespace star {

namespace {

using namespace bazi;
using namespace hanzi;
using code::IsBranch;
using code::IsStem;

// Hidden stems of each branch: first, second, third (0 none).
// clang-format off
constexpr int32_t kHiddenStems[12][3] = {
    {0, 癸, 0},     // 子
    {己, 癸, 辛},   // 丑
    {甲, 丙, 戊},   // 寅
    {0, 乙, 0},     // 卯
    {戊, 乙, 癸},   // 辰
    {丙, 庚, 戊},   // 巳
    {丁, 己, 0},    // 午
    {己, 丁, 乙},   // 未
    {庚, 壬, 戊},   // 申
    {0, 辛, 0},     // 酉
    {戊, 辛, 丁},   // 戌
    {壬, 甲, 0},    // 亥
};

// Element of each branch: 1 wood, 2 fire, 3 earth, 4 metal, 5 water.
constexpr int kBranchElement[12] = {
    5, 3, 1, 1, 3, 2,  // 子 丑 寅 卯 辰 巳
    2, 3, 4, 4, 3, 5,  // 午 未 申 酉 戌 亥
};
// clang-format on

// Element of each stem, two by two: 甲乙 wood, 丙丁 fire, 戊己 earth, 庚辛
// metal, 壬癸 water.
constexpr int StemElement(int stem) { return (stem + 1) / 2; }

// Ten god of stem x against the day stem d (both stem codes), by the cycle
// of elements wood, fire, earth, metal, water: r = e(d) - e(x) mod 5.
constexpr int32_t TenGodByElements(int d, int x)
{
    const int r = ((StemElement(d) - StemElement(x)) % 5 + 5) % 5;
    const bool same = IsYangStem(d) == IsYangStem(x);
    switch (r) {
    case 0: return same ? tengod::kBiJian : tengod::kJieCai;       // same element
    case 1: return same ? tengod::kPianYin : tengod::kZhengYin;    // x generates the day
    case 2: return same ? tengod::kQiSha : tengod::kZhengGuan;     // x controls the day
    case 3: return same ? tengod::kPianCai : tengod::kZhengCai;    // the day controls x
    default: return same ? tengod::kShiShen : tengod::kShangGuan;  // the day generates x
    }
}

struct TenGodTable {
    int32_t byDay[10][10];
    constexpr const int32_t *operator[](int day) const { return byDay[day]; }
};
constexpr TenGodTable MakeTenGods()
{
    TenGodTable table{};
    for (int d = 甲; d <= 癸; ++d)
        for (int x = 甲; x <= 癸; ++x)
            table.byDay[d - 1][x - 1] = TenGodByElements(d, x);
    return table;
}
// [day stem - 1][stem - 1].
constexpr TenGodTable kTenGods = MakeTenGods();

}  // namespace

namespace bazi {

int ElementOf(int code)
{
    if (IsStem(code))
        return StemElement(code);
    if (IsBranch(code))
        return kBranchElement[code::BranchOrdinal(code) - 1];
    return 0;
}

int TenGodOf(int dayStem, int stem)
{
    if (!IsStem(dayStem) || !IsStem(stem))
        return tengod::kNone;
    return kTenGods[dayStem - 1][stem - 1];
}

bool MinorTermsAround(double birth, TermSource terms, double *previous, double *next)
{
    *previous = 0;
    *next = 0;
    int64_t birthSeconds = 0;
    if (terms == nullptr || !WholeSeconds(birth, &birthSeconds))
        return false;
    const CivilDate date = CivilFromDayCount(static_cast<int>(DayOfSecond(birthSeconds)));
    const int y = date.year, m = date.month;
    if (y < kFirstTermYear || y > kLastTermYear)
        return false;

    const double opening = terms(y, MinorTermOfMonth(m));
    int64_t openingSeconds = 0;
    if (!WholeSeconds(opening, &openingSeconds))
        return false;
    if (AtOrAfterTerm(birthSeconds, openingSeconds)) {
        const int nextYear = m == 12 ? y + 1 : y;
        if (nextYear > kLastTermYear)
            return false;
        *previous = opening;
        *next = terms(nextYear, MinorTermOfMonth(m == 12 ? 1 : m + 1));
    } else {
        const int previousYear = m == 1 ? y - 1 : y;
        if (previousYear < kFirstTermYear)
            return false;
        *previous = terms(previousYear, MinorTermOfMonth(m == 1 ? 12 : m - 1));
        *next = opening;
    }
    return true;
}

LuckStart LuckStartBetween(double birth, double previousTerm, double nextTerm, bool forward)
{
    int64_t birthSeconds = 0, termSeconds = 0;
    if (!WholeSeconds(birth, &birthSeconds) || !WholeSeconds(forward ? nextTerm : previousTerm, &termSeconds))
        return {};
    int64_t distance = forward ? termSeconds - birthSeconds : birthSeconds - termSeconds;
    if (distance < 0)
        distance = 0;  // terms that do not enclose the birth
    // One day of distance is 120 days of life: offset = distance / 720 s.
    constexpr int64_t kSecondsPerLifeDay = kSecondsPerDay / 120;
    LuckStart start;
    start.offset = static_cast<double>(distance) / kSecondsPerLifeDay;
    start.startAge = static_cast<int32_t>(distance / (kSecondsPerLifeDay * 360));
    return start;
}

}  // namespace bazi

// The base constructor has just computed the calendar of its birth.
TKvrBaZi::TKvrBaZi() { ComputeFromPillars(SolarTerm); }

TKvrBaZi::TKvrBaZi(const TKvrBase &calendar, uint8_t male) : TKvrBase(calendar), sex(male)
{
    ComputeFromPillars(SolarTerm);
}

void TKvrBaZi::Compute()
{
    ComputeCalendar();
    ComputeFromPillars(SolarTerm);
}

void TKvrBaZi::ComputeFromPillars(TermSource terms)
{
    const int32_t *pillars[kPillars] = {yearPillar, monthPillar, dayPillar, hourPillar};
    for (int p = 0; p < kPillars; ++p) {
        stems[p] = pillars[p][0];
        branches[p] = pillars[p][1];
    }

    // Hidden stems and the ten gods against the day stem.
    const int dayStem = stems[kDay];
    for (int p = 0; p < kPillars; ++p) {
        const int branch = branches[p];
        for (int rank = 0; rank < 3; ++rank) {
            hiddenStems[rank][p] = IsBranch(branch) ? kHiddenStems[code::BranchOrdinal(branch) - 1][rank] : 0;
            tenGods[1 + rank][p] = TenGodOf(dayStem, hiddenStems[rank][p]);
        }
        tenGods[0][p] = p == kDay ? tengod::kNone : TenGodOf(dayStem, stems[p]);
    }

    // By the stem of the year of the pillars, which changes at 立春, not with
    // the lunar year; a year stem out of range counts as yin.
    const bool yangYear = IsStem(stems[kYear]) && IsYangStem(stems[kYear]);
    direction = RunsForward(sex != 0, yangYear) ? 1 : 0;

    // From the instant compared with the terms (the birth's own, when given).
    const double instant = TermInstant();
    double previous = 0, next = 0;
    const LuckStart start = MinorTermsAround(instant, terms, &previous, &next)
                                ? LuckStartBetween(instant, previous, next, direction != 0)
                                : LuckStart{};
    luckOffset = start.offset;
    startAge = start.startAge;

    for (auto &row : spiritStars)
        for (auto &cell : row)
            cell = 0;
    MarkSpiritStars(*this);
}

Pillar TKvrBaZi::LuckPillar(int i) const
{
    const int n = PillarPlace(stems[kMonth], branches[kMonth]);
    if (n == 0)
        return {};
    const int step = i % 60;
    return PillarAtPlace(direction != 0 ? n + 1 + step : n - 1 - step);
}

}  // namespace star
