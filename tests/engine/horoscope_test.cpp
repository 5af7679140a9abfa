// The overlays of a date on a natal chart, held against hand-worked cases.
//
// The chart: a man born 1990-01-27 10:00, lunar 1990 (庚午) month 1 day 1,
// 巳 hour. 庚 is yang, so a man is counted forward. 命宫 at 酉 (寅 + month 1
// - 1, back by the hour 6 - 1), 水二局: decades 酉 2-11, 戌 12-21, 亥 22-31,
// 子 32-41, ... Palace stems by 五虎遁 from 庚 (乙庚之岁戊为头): 寅戊 卯己
// 辰庚 巳辛 午壬 未癸 申甲 酉乙 戌丙 亥丁 子戊 丑己.
//
// The date 2020-06-15: lunar 2020 (庚子) leap 4th month, day 24 (the leap
// month begins 2020-05-23); day pillar 己丑 (counted from 2000-01-01 戊午).
//  - nominal age 2020 - 1990 + 1 = 31: the decade of 亥, stem 丁;
//  - 小限: a 午 year starts at 辰 at age 1, forward for a man: 辰 + 30 = 戌;
//  - 流年 命宫 at 子, stem 庚;
//  - 斗君 of 子: back 0 (month 1), forward 5 (巳 hour): 巳 = month 1; the leap
//    4th month counts as 4: 申; its stem 辛 (戊寅 己卯 庚辰 辛巳), branch 巳;
//  - 流日: 申 forward 23 = 未, stem 己.
// Transformations (the natal table): 丁 太阴 天同 天机 巨门; 庚 太阳 武曲 天同
// 太阴; 辛 巨门 太阳 文曲 文昌; 己 武曲 贪狼 天梁 文曲.
// Moving stars of 丁亥: 禄 午 (禄存 of 丁), 羊 未, 陀 巳, 魁 亥, 钺 酉, 昌 酉,
// 曲 巳, 马 巳 (亥卯未), 鸾 辰 (卯 back 11), 喜 戌. Of 庚子: 禄 申, 羊 酉, 陀 未,
// 魁 丑, 钺 未, 昌 亥, 曲 卯, 马 寅 (申子辰), 鸾 卯, 喜 酉.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "CivilDate.h"
#include "ItemCodes.h"
#include "star.h"

namespace {

enum B { Zi = 1, Chou, Yin, Mao, Chen, Si, Wu, Wei, Shen, You, Xu, Hai };
enum S { Jia = 1, Yi, Bing, Ding, WuS, Ji, Geng, Xin, Ren, Gui };

double At(int y, int m, int d, int hh = 0, int mm = 0)
{
    return star::DayCount(y, m, d) + (hh * 60 + mm) / 1440.0;
}

StarHoroscope Cast(double birth, bool male, double date, int *result = nullptr)
{
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    const int r = Dll_Horoscope(birth, male ? 1 : 0, nullptr, date, &h);
    if (result)
        *result = r;
    else
        EXPECT_EQ(r, 1);
    return h;
}

// The palace a layer names with `name` (命宫 = 0 .. 父母 = 11).
int PalaceNamed(const StarHoroscopeLayer &layer, int name)
{
    for (int p = 1; p <= 12; ++p)
        if (layer.palaceNames[p - 1] == star::code::PalaceMing + name)
            return p;
    return 0;
}

void ExpectLayer(const StarHoroscopeLayer &layer, int stem, int branch, int life,
                 std::vector<int> transformed)
{
    EXPECT_EQ(layer.present, 1);
    EXPECT_EQ(layer.stem, stem);
    EXPECT_EQ(layer.branch, branch + 10);
    EXPECT_EQ(layer.lifePalace, life);
    EXPECT_EQ(PalaceNamed(layer, 0), life);
    // 兄弟 one palace backward of 命宫, 父母 one forward.
    EXPECT_EQ(PalaceNamed(layer, 1), life == 1 ? 12 : life - 1);
    EXPECT_EQ(PalaceNamed(layer, 11), life == 12 ? 1 : life + 1);
    EXPECT_EQ(std::vector<int>(layer.transformed, layer.transformed + 4), transformed);
}

using namespace star::code;

const double kBirth = At(1990, 1, 27, 10, 0);

TEST(Horoscope, HandWorkedDate)
{
    const StarHoroscope h = Cast(kBirth, true, At(2020, 6, 15));
    EXPECT_EQ(h.nominalAge, 31);
    EXPECT_EQ(h.lunarDate.year, 2020);
    EXPECT_EQ(h.lunarDate.month, -4);
    EXPECT_EQ(h.lunarDate.day, 24);
    ExpectLayer(h.decade, Ding, Hai, Hai, {TaiYin, TianTong, TianJi, JuMen});
    ExpectLayer(h.year, Geng, Zi, Zi, {TaiYang, WuQu, TianTong, TaiYin});
    ExpectLayer(h.month, Xin, Si, Shen, {JuMen, TaiYang, WenQu, WenChang});
    ExpectLayer(h.day, Ji, Chou, Wei, {WuQu, TanLang, TianLiang, WenQu});
    EXPECT_EQ(h.minor.present, 1);
    EXPECT_EQ(h.minor.lifePalace, Xu);
    EXPECT_EQ(h.minor.branch, Xu + 10);
    EXPECT_EQ(PalaceNamed(h.minor, 0), Xu);

    const std::vector<int> decadeStars{Wu, Wei, Si, Hai, You, You, Si, Si, Chen, Xu};
    const std::vector<int> yearStars{Shen, You, Wei, Chou, Wei, Hai, Mao, Yin, Mao, You};
    EXPECT_EQ(std::vector<int>(h.decade.movingStars, h.decade.movingStars + 10), decadeStars);
    EXPECT_EQ(std::vector<int>(h.year.movingStars, h.year.movingStars + 10), yearStars);
    for (int p : h.month.movingStars)
        EXPECT_EQ(p, 0);
}

// The first decade starts at the bureau (水二局: age 2); the years before it
// (童限) have no decade, while the minor period and the year run from age 1.
TEST(Horoscope, NoDecadeBeforeTheFirst)
{
    const StarHoroscope first = Cast(kBirth, true, At(1990, 6, 1));  // lunar 1990: age 1
    EXPECT_EQ(first.nominalAge, 1);
    EXPECT_EQ(first.decade.present, 0);
    EXPECT_EQ(first.minor.present, 1);
    EXPECT_EQ(first.minor.lifePalace, Chen);  // a 午 year starts at 辰
    EXPECT_EQ(first.year.lifePalace, Wu);
    const StarHoroscope second = Cast(kBirth, true, At(1991, 3, 1));  // lunar 1991: age 2
    EXPECT_EQ(second.nominalAge, 2);
    ExpectLayer(second.decade, Yi, You, You, {TianJi, TianLiang, ZiWei, TaiYin});
    EXPECT_EQ(second.minor.lifePalace, Si);
    // A woman of the same birth is counted backward: 辰 then 卯.
    EXPECT_EQ(Cast(kBirth, false, At(1991, 3, 1)).minor.lifePalace, Mao);
}

// The nominal age and the year turn at the lunar new year, not on 1 January:
// 2020-01-24 is lunar 2019-12-30, 2020-01-25 lunar 2020-1-1.
TEST(Horoscope, LunarNewYearBoundary)
{
    const StarHoroscope eve = Cast(kBirth, true, At(2020, 1, 24));
    const StarHoroscope day = Cast(kBirth, true, At(2020, 1, 25));
    EXPECT_EQ(eve.nominalAge, 30);
    EXPECT_EQ(day.nominalAge, 31);
    EXPECT_EQ(eve.year.lifePalace, Hai);  // 己亥
    EXPECT_EQ(eve.year.stem, Ji);
    EXPECT_EQ(day.year.lifePalace, Zi);  // 庚子
    // Age 30 still in the decade of 亥 (22-31): the decade does not move.
    EXPECT_EQ(eve.decade.lifePalace, Hai);
    EXPECT_EQ(day.decade.lifePalace, Hai);
    // 流月 of lunar 2019-12 from 斗君 of 亥 (巳 less one: 辰) forward 11: 卯;
    // its stem by 五虎遁 from 己: 丙寅 ... 丁丑.
    EXPECT_EQ(eve.month.lifePalace, Mao);
    EXPECT_EQ(eve.month.stem, Ding);
    EXPECT_EQ(eve.month.branch, Chou + 10);
}

// A 23:30 birth belongs to the next day's lunar date: 1984-02-01 23:30 is
// cast as lunar 1984-1-1 (甲子), so on the birth's own day, still lunar
// 1983, the nominal age is 0: no decade, no minor period yet.
TEST(Horoscope, LateZiHourBirth)
{
    const double birth = At(1984, 2, 1, 23, 30);
    const StarHoroscope h = Cast(birth, true, At(1984, 2, 1));
    EXPECT_EQ(h.nominalAge, 0);
    EXPECT_EQ(h.decade.present, 0);
    EXPECT_EQ(h.minor.present, 0);
    EXPECT_EQ(h.year.lifePalace, Hai);  // 癸亥
    EXPECT_EQ(Cast(birth, true, At(1984, 2, 2)).nominalAge, 1);
}

// A time from 23:00 does not move the day layer: its stem is that of its
// civil day, as its lunar day is; the hour layer is the next day's 子 hour.
TEST(Horoscope, LateHourOfTheDate)
{
    const StarHoroscope noon = Cast(kBirth, true, At(2020, 6, 15, 12, 0));
    const StarHoroscope late = Cast(kBirth, true, At(2020, 6, 15, 23, 30));
    EXPECT_EQ(late.day.stem, Ji);  // 己丑, not 庚寅
    EXPECT_EQ(late.day.branch, Chou + 10);
    EXPECT_EQ(late.day.lifePalace, noon.day.lifePalace);
    EXPECT_EQ(late.hour.branch, Zi + 10);
    EXPECT_EQ(late.hour.stem, Bing);  // 子 hour of a 庚 day: 丙子
}

// The dates a horoscope is cast for, and the names of the moving stars.
TEST(Horoscope, RefusedArguments)
{
    int r = -1;
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double date : {At(1990, 1, 26), At(2052, 1, 1), nan}) {
        Cast(kBirth, true, date, &r);
        EXPECT_EQ(r, 0) << date;
    }
    Cast(kBirth, true, At(1990, 1, 27), &r);  // the birth's own day
    EXPECT_EQ(r, 1);
    Cast(kBirth, true, At(2051, 12, 31, 12, 0), &r);
    EXPECT_EQ(r, 1);
    h.version = 0;
    const StarHoroscope before = h;
    EXPECT_EQ(Dll_Horoscope(kBirth, 1, nullptr, At(2020, 1, 1), &h), 0);
    EXPECT_EQ(std::memcmp(&before, &h, sizeof h), 0);
    EXPECT_EQ(Dll_Horoscope(kBirth, 1, nullptr, At(2020, 1, 1), nullptr), 0);
    const StarOptions bad{STAR_OPTIONS_VERSION, 5, 0, STAR_TERMS_BY_CAST_TIME, 0};
    h.version = STAR_HOROSCOPE_VERSION;
    EXPECT_EQ(Dll_Horoscope(kBirth, 1, &bad, At(2020, 1, 1), &h), 0);

    char text[8] = "x";
    EXPECT_EQ(Dll_MovingStarName(0, STAR_MOVING_LU, text), 1);
    EXPECT_STREQ(text, "\xD4\xCB\xC2\xBB");  // 运禄
    EXPECT_EQ(Dll_MovingStarName(1, STAR_MOVING_XI, text), 1);
    EXPECT_STREQ(text, "\xC1\xF7\xCF\xB2");  // 流喜
    EXPECT_EQ(Dll_MovingStarName(2, 0, text), 0);
    EXPECT_EQ(Dll_MovingStarName(0, 10, text), 0);
    EXPECT_EQ(Dll_MovingStarName(0, -1, text), 0);
    EXPECT_EQ(Dll_MovingStarName(0, 0, nullptr), 0);
}

// Over every day of a life the layers stay well formed: each names twelve
// different palaces with 命宫 where it says, and the year follows the lunar
// year's branch.
TEST(Horoscope, EveryDayOfALife)
{
    const int first = star::DayCount(1990, 1, 27), last = star::DayCount(2051, 12, 31);
    for (int day = first; day <= last; day += 3) {
        const StarHoroscope h = Cast(kBirth, day % 2 == 0, day + 0.5);
        for (const StarHoroscopeLayer *layer : {&h.decade, &h.minor, &h.year, &h.month, &h.day, &h.hour}) {
            if (!layer->present)
                continue;
            int seen = 0;
            for (int name : layer->palaceNames)
                seen |= 1 << (name - PalaceMing);
            ASSERT_EQ(seen, 0xFFF) << day;
            ASSERT_EQ(PalaceNamed(*layer, 0), layer->lifePalace) << day;
        }
        ASSERT_EQ(h.year.lifePalace, star::Wrap(h.lunarDate.year - 3, 12)) << day;  // 1984 甲子: 子
        ASSERT_EQ(h.decade.present, h.nominalAge >= 2 ? 1 : 0) << day;
    }
}

}  // namespace
