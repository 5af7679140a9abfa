// The overlays of a date on a natal chart. Every layer names the twelve
// palaces from its own 命宫 in the natal order (命宫, then 兄弟 one palace
// backward, and so on) and takes its four transformations from its stem by
// the natal chart's table; the decade and the year also place their moving
// stars.
#include "Horoscope.h"

#include <cmath>
#include <cstring>

#include "Common.h"
#include "DouShu.h"
#include "ItemCodes.h"
#include "StemTables.h"

namespace star {

namespace {

using namespace branch;
using namespace stem_tables;

// 文昌 and 文曲 of a layer, by its stem:
// "甲巳乙午丙戊申，丁己酉位庚亥辛子，壬寅癸卯" for 昌 and the mirror for 曲.
// clang-format off
constexpr int kChangByStem[10] = {Si,  Wu,  Shen, You, Shen, You, Hai, Zi,  Yin, Mao};
constexpr int kQuByStem[10]    = {You, Shen, Wu,  Si,  Wu,   Si,  Mao, Yin, Zi,  Hai};
// clang-format on

// The three-branch groups (三合) by which several rules go: the palace for
// 寅午戌, for 申子辰, for 巳酉丑 and for 亥卯未 (branches 4 apart share b % 4).
struct ByTrine {
    int yinWuXu, shenZiChen, siYouChou, haiMaoWei;
    constexpr int operator()(int b) const
    {
        switch (b % 4) {
        case Yin % 4: return yinWuXu;
        case Shen % 4: return shenZiChen;
        case Si % 4: return siYouChou;
        default: return haiMaoWei;
        }
    }
};

// 天马 of a layer, by its branch: "寅午戌马在申，申子辰马在寅，巳酉丑马在亥，亥卯未马在巳".
constexpr ByTrine MaOfBranch{Shen, Yin, Hai, Si};
static_assert(MaOfBranch(Wu) == Shen && MaOfBranch(Zi) == Yin && MaOfBranch(You) == Hai
              && MaOfBranch(Mao) == Si);

// 红鸾 counts backward from 卯 by the branch; 天喜 stands opposite it.
constexpr int LuanOfBranch(int b) { return CountFrom(Mao, b, kBackward); }
static_assert(LuanOfBranch(Zi) == Mao && LuanOfBranch(Chou) == Yin && LuanOfBranch(Hai) == Chen);

// Where 小限 stands at nominal age 1, by the birth year's branch:
// "寅午戌生人辰宫起，申子辰生人戌宫起，巳酉丑生人未宫起，亥卯未生人丑宫起".
constexpr ByTrine MinorStartOfBranch{Chen, Xu, Wei, Chou};

// The names a layer gives the palaces from its 命宫: 命宫 there, each next
// name one palace backward.
void NamePalaces(int lifePalace, StarHoroscopeLayer &layer)
{
    layer.lifePalace = lifePalace;
    for (int k = 0; k < 12; ++k)
        layer.palaceNames[CountFrom(lifePalace, k + 1, kBackward) - 1] = code::PalaceMing + k;
}

// A layer of stem and branch (ordinals) with its 命宫 at lifePalace, its
// four transformations from the table by its stem.
StarHoroscopeLayer Layer(const TransformationTable &table, int stem, int branch, int lifePalace)
{
    StarHoroscopeLayer layer{};
    layer.present = 1;
    layer.stem = stem;
    layer.branch = code::OfBranch(branch);
    NamePalaces(lifePalace, layer);
    for (int k = 0; k < 4; ++k)
        layer.transformed[k] = table.star[stem - 1][k];
    return layer;
}

void PlaceMovingStars(int stem, int branch, StarHoroscopeLayer &layer)
{
    int *at = layer.movingStars;
    const int lu = kByStem[LuCunRow][stem - 1];
    at[STAR_MOVING_LU] = lu;
    at[STAR_MOVING_YANG] = Wrap(lu + 1, 12);
    at[STAR_MOVING_TUO] = Wrap(lu - 1, 12);
    at[STAR_MOVING_KUI] = kByStem[KuiRow][stem - 1];
    at[STAR_MOVING_YUE] = kByStem[YueRow][stem - 1];
    at[STAR_MOVING_CHANG] = kChangByStem[stem - 1];
    at[STAR_MOVING_QU] = kQuByStem[stem - 1];
    at[STAR_MOVING_MA] = MaOfBranch(branch);
    at[STAR_MOVING_LUAN] = LuanOfBranch(branch);
    at[STAR_MOVING_XI] = Wrap(at[STAR_MOVING_LUAN] + 6, 12);
}

// The names of the moving stars in GBK: 运 or 流 followed by the star.
// clang-format off
constexpr const char *kMovingNames[2][STAR_MOVING_STARS] = {
    {"\xD4\xCB\xC2\xBB", "\xD4\xCB\xD1\xF2", "\xD4\xCB\xCD\xD3", "\xD4\xCB\xBF\xFD", "\xD4\xCB\xEE\xE1",
     "\xD4\xCB\xB2\xFD", "\xD4\xCB\xC7\xFA", "\xD4\xCB\xC2\xED", "\xD4\xCB\xF0\xBD", "\xD4\xCB\xCF\xB2"},
    {"\xC1\xF7\xC2\xBB", "\xC1\xF7\xD1\xF2", "\xC1\xF7\xCD\xD3", "\xC1\xF7\xBF\xFD", "\xC1\xF7\xEE\xE1",
     "\xC1\xF7\xB2\xFD", "\xC1\xF7\xC7\xFA", "\xC1\xF7\xC2\xED", "\xC1\xF7\xF0\xBD", "\xC1\xF7\xCF\xB2"},
};
// clang-format on

}  // namespace

const char *MovingStarName(bool year, int star)
{
    if (star < 0 || star >= STAR_MOVING_STARS)
        return nullptr;
    return kMovingNames[year ? 1 : 0][star];
}

bool CastHoroscope(double birth, bool male, CastRules rules, double date, StarHoroscope *out)
{
    // The date runs from the birth's day to the last day of the calendar.
    std::int64_t birthSecond = 0, dateSecond = 0;
    if (!WholeSeconds(date, &dateSecond) || !WholeSeconds(birth, &birthSecond))
        return false;
    if (DayOfSecond(dateSecond) < DayOfSecond(birthSecond) || DayOfSecond(dateSecond) > kLastSpanDay
        || DayOfSecond(dateSecond) < kFirstSpanDay)
        return false;

    TKvrDouShu natal(birth, male ? 1 : 0, rules);
    natal.CastFromCalendar();
    const TransformationTable &table = rules.transformations;
    // The date's own calendar: its lunar date (of the civil day), its day
    // and hour pillars and the branch of its hour; the birth's instant is no
    // instant of the date.
    CastRules dateRules = rules;
    dateRules.termsByInstant = false;
    const TKvrBase when(date, dateRules);
    const LunarDate lunar = when.lunarDate;

    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    h.lunarDate = lunar;
    const int age = lunar.year - natal.lunarYear + 1;
    h.nominalAge = age;

    // 大限: the palace whose ten years hold the nominal age, by its own stem.
    for (int p = 1; p <= 12; ++p) {
        const int first = natal.DecadeStartAge(p);
        if (age >= first && age <= first + 9) {
            const int stem = natal.palaces[p][TKvrDouShu::kStemSlot];
            h.decade = Layer(table, stem, p, p);
            PlaceMovingStars(stem, p, h.decade);
        }
    }

    // 小限: one palace a year from its start, forward for a man, backward for
    // a woman.
    if (age >= 1) {
        const int start = MinorStartOfBranch(natal.yearBranch);
        const int palace = CountFrom(start, age, male ? kForward : kBackward);
        h.minor.present = 1;
        h.minor.branch = code::OfBranch(palace);
        NamePalaces(palace, h.minor);
    }

    // 流年: 命宫 on the branch of the date's lunar year.
    const int yearPlace = YearPlace(lunar.year);
    const int yearStem = StemAtPlace(yearPlace), yearBranch = BranchAtPlace(yearPlace);
    h.year = Layer(table, yearStem, yearBranch, yearBranch);
    PlaceMovingStars(yearStem, yearBranch, h.year);

    // 流月: the year's 斗君 (from the year's branch back by the birth's
    // placement month less one, forward by its hour less one) is the 命宫 of
    // month 1; a leap month counts as its own number.
    const int month = lunar.month < 0 ? -lunar.month : lunar.month;
    const int douJun =
        CountFrom(CountFrom(yearBranch, natal.placementMonth, kBackward), natal.hour, kForward);
    const int monthPalace = CountFrom(douJun, month, kForward);
    h.month = Layer(table, Wrap(YinMonthStem(yearStem) + month - 1, 10), BranchOfMonth(month), monthPalace);

    // 流日 from the month's 命宫 by the lunar day, 流时 from the day's by the
    // hour; their stems are those of the date's day and hour pillars.
    const int dayPalace = CountFrom(monthPalace, lunar.day, kForward);
    // The day's stem is that of its civil day, as its lunar day is: a time
    // from 23:00 does not move the day layer.
    const TKvrBase noon(std::floor(date) + 0.5, dateRules);
    h.day = Layer(table, noon.dayPillar[0], noon.dayPillar[1] - code::OfBranch(0), dayPalace);
    h.hour = Layer(table, when.hourPillar[0], when.hour, CountFrom(dayPalace, when.hour, kForward));

    *out = h;
    return true;
}

}  // namespace star
