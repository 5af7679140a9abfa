// The natal chart TKvrDouShu, worked by hand: palaces, bureau, main stars,
// every other star, the transformations, the cycles, brightness, the masters
// and the operations on a palace row.
//
// The tests set the lunar values of the calendar record directly and run
// CastFromCalendar; the expected palaces are worked out by hand from the
// school's rules (counting from the named palaces, the tables by stem, month
// and branch).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common.h"
#include "DouShu.h"
#include "ItemCodes.h"
#include "doushu_support.h"

namespace star {
namespace {

using namespace doushu_test;

// Entries of slots 2..22 of a palace, in row order.
std::vector<int> StarsOf(const TKvrDouShu &chart, int palace)
{
    std::vector<int> out;
    for (int s = TKvrDouShu::kFirstStarSlot; s <= TKvrDouShu::kLastStarSlot; ++s)
        if (chart.palaces[palace][s] != None)
            out.push_back(chart.palaces[palace][s]);
    return out;
}

std::vector<int> Prefix(std::vector<int> v, size_t n)
{
    if (v.size() > n)
        v.resize(n);
    return v;
}

// ---- Palaces, stems, bureau --------------------------------------------------

struct LifeBodyCase {
    int month, hour, life, body;
};

TEST(DouShuPalaces, LifeAndBodyPalaceFromMonthAndHour)
{
    const LifeBodyCase cases[] = {
        {1, Zi, Yin, Yin},  // both in 寅
        {1, Chou, Chou, Mao}, {3, Chen, Zi, Shen},
        {6, Wu, Chou, Chou},  // 午 hour: life and body together again
        {12, Hai, Yin, Zi},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE("month " + std::to_string(t.month) + " hour " + std::to_string(t.hour));
        const auto c = CastLunar({Jia, Zi, t.month, 1, t.hour, true});
        EXPECT_EQ(c->lifePalace, t.life);
        EXPECT_EQ(c->palaces[t.life][0], PalaceMing);
        EXPECT_EQ(PalaceOf(*c, Body), t.body);
    }
}

TEST(DouShuPalaces, NamesRunBackwardFromTheLifePalace)
{
    const auto c = CastLunar({Jia, Zi, 1, 1, Zi, true});  // life palace 寅
    const int expected[13] = {0,          PalaceFuQi,     PalaceXiongDi, PalaceMing, PalaceFuMu,
                              PalaceFuDe, PalaceTianZhai, PalaceGuanLu,  PalaceNuPu, PalaceQianYi,
                              PalaceJiE,  PalaceCaiBo,    PalaceZiNu};
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(c->palaces[p][0], expected[p]) << "palace " << p;
}

struct StemCase {
    int yearStem, yin, zi, chou, hai;  // stems of the 寅, 子, 丑, 亥 palaces
};

TEST(DouShuPalaces, StemsFollowTheFiveTigerRule)
{
    // clang-format off
    const StemCase cases[] = {
        {Jia, Bing, Bing, Ding, Yi},      {Ji, Bing, Bing, Ding, Yi},
        {Yi, WuStem, WuStem, Ji, Ding},   {Geng, WuStem, WuStem, Ji, Ding},
        {Bing, Geng, Geng, Xin, Ji},      {Xin, Geng, Geng, Xin, Ji},
        {Ding, Ren, Ren, Gui, Xin},       {Ren, Ren, Ren, Gui, Xin},
        {WuStem, Jia, Jia, Yi, Gui},      {Gui, Jia, Jia, Yi, Gui},
    };
    // clang-format on
    for (const auto &t : cases) {
        SCOPED_TRACE("year stem " + std::to_string(t.yearStem));
        const auto c = CastLunar({t.yearStem, t.yearStem, 1, 1, Zi, true});
        EXPECT_EQ(c->palaces[Yin][1], t.yin);
        EXPECT_EQ(c->palaces[Zi][1], t.zi);
        EXPECT_EQ(c->palaces[Chou][1], t.chou);
        EXPECT_EQ(c->palaces[Hai][1], t.hai);
        for (int p = Mao; p <= Hai; ++p)
            EXPECT_EQ(c->palaces[p][1], Wrap(t.yin + p - Yin, 10));
    }
}

TEST(DouShuBureau, JiaZiYiChouIsMetalFour)
{
    // A 戊 year puts 甲 on the 子 palace; month 11, hour 子 makes 子 the life
    // palace: 甲子 with 乙丑, 9 + 9 + 8 + 8 = 34, metal, 金四局.
    const auto c = CastLunar({WuStem, Zi, 11, 1, Zi, true});
    ASSERT_EQ(c->lifePalace, Zi);
    ASSERT_EQ(c->palaces[Zi][1], Jia);
    EXPECT_EQ(c->bureau, 4);
}

TEST(DouShuBureau, FollowsTheNayinOfTheLifePalaceForEveryPillar)
{
    for (int stem = 1; stem <= 10; ++stem) {
        for (int life = 1; life <= 12; ++life) {
            const int month = Wrap(life - 2, 12);  // with hour 子 the life palace is month + 2
            const auto c = CastLunar({stem, Wrap(stem, 12), month, 1, Zi, true});
            ASSERT_EQ(c->lifePalace, life);
            // 寅 takes the five-tiger stem, each palace after it the next stem.
            const int stepsFromYin = Wrap(life - Yin + 1, 12) - 1;
            const int palaceStem = Wrap(Wrap(2 * stem + 1, 10) + stepsFromYin, 10);
            EXPECT_EQ(c->bureau, NayinBureau(palaceStem, life)) << "stem " << stem << " life " << life;
        }
    }
}

// ---- 紫微 and 天府 -----------------------------------------------------------

// Charts of a 甲子 year at hour 子 whose month puts the life palace on a pillar
// of the wanted element: 寅 丙寅 火, 辰 戊辰 木, 午 庚午 土, 申 壬申 金, 子 丙子 水.
LunarBirth WithBureau(int bureau, int day, int stem = Jia, bool male = true)
{
    const int month = bureau == 6 ? 1 : bureau == 3 ? 3 : bureau == 5 ? 5 : bureau == 4 ? 7 : 11;
    return {stem, Zi, month, day, Zi, male};
}

struct ZiWeiCase {
    int bureau, day, palace;
};

TEST(DouShuMainStars, ZiWeiByDayAndBureau)
{
    // clang-format off
    const ZiWeiCase cases[] = {
        {6, 1, You}, {6, 2, Wu}, {6, 3, Hai}, {6, 4, Chen}, {6, 5, Chou}, {6, 6, Yin},
        {2, 1, Chou}, {2, 2, Yin}, {2, 3, Yin}, {2, 4, Mao}, {2, 14, Shen}, {2, 30, Chen},
        {3, 1, Chen}, {3, 2, Chou}, {3, 3, Yin},
        {4, 1, Hai}, {4, 2, Chen}, {4, 4, Yin},
        {5, 1, Wu}, {5, 5, Yin},
    };
    // clang-format on
    for (const auto &t : cases) {
        SCOPED_TRACE("bureau " + std::to_string(t.bureau) + " day " + std::to_string(t.day));
        const auto c = CastLunar(WithBureau(t.bureau, t.day));
        ASSERT_EQ(c->bureau, t.bureau);
        EXPECT_EQ(PalaceOf(*c, ZiWei), t.palace);
    }
}

TEST(DouShuMainStars, ZiWeiInYinLaysOutBothGroups)
{
    const auto c = CastLunar(WithBureau(6, 6));
    const struct {
        int star, palace;
    } expected[] = {
        {ZiWei, Yin},    {TianJi, Chou},   {TaiYang, Hai}, {WuQu, Xu},      {TianTong, You},
        {LianZhen, Wu},  {TianFu, Yin},    {TaiYin, Mao},  {TanLang, Chen}, {JuMen, Si},
        {TianXiang, Wu}, {TianLiang, Wei}, {QiSha, Shen},  {PoJun, Zi},
    };
    for (const auto &e : expected)
        EXPECT_EQ(PalaceOf(*c, e.star), e.palace) << "star " << e.star;
}

TEST(DouShuMainStars, ZiWeiAndTianFuShareYinOrShen)
{
    for (const auto &b : {WithBureau(6, 6), WithBureau(2, 14)}) {
        const auto c = CastLunar(b);
        const int p = PalaceOf(*c, ZiWei);
        ASSERT_TRUE(p == Yin || p == Shen);
        EXPECT_EQ(PalaceOf(*c, TianFu), p);
        const auto stars = StarsOf(*c, p);
        ASSERT_GE(stars.size(), 2u);
        EXPECT_EQ(stars[0], ZiWei);
        EXPECT_EQ(stars[1], TianFu);
    }
}

TEST(DouShuMainStars, TianFuMirrorsZiWei)
{
    const struct {
        int bureau, day, ziWei, tianFu;
    } cases[] = {
        {6, 5, Chou, Mao}, {2, 4, Mao, Chou}, {6, 3, Hai, Si},
        {6, 2, Wu, Xu},    {6, 1, You, Wei},  {6, 4, Chen, Zi},
    };
    for (const auto &t : cases) {
        const auto c = CastLunar(WithBureau(t.bureau, t.day));
        ASSERT_EQ(PalaceOf(*c, ZiWei), t.ziWei);
        EXPECT_EQ(PalaceOf(*c, TianFu), t.tianFu);
    }
}

// ---- Direction and decades -----------------------------------------------------

TEST(DouShuDecades, DirectionBySexAndYearStem)
{
    const struct {
        int stem;
        bool male;
        bool forward;
    } cases[] = {
        {Jia, true, true}, {Yi, false, true}, {Jia, false, false},
        {Yi, true, false}, {Ren, true, true}, {Gui, false, true},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE("stem " + std::to_string(t.stem) + (t.male ? " male" : " female"));
        const auto c = CastLunar(WithBureau(6, 1, t.stem, t.male));
        EXPECT_EQ(c->direction, t.forward ? 1 : 0);
        const int life = c->lifePalace;
        const int ahead = Wrap(life + (t.forward ? 1 : -1), 12);
        const int behind = Wrap(life - (t.forward ? 1 : -1), 12);
        EXPECT_EQ(c->DecadeStartAge(life), c->bureau);
        EXPECT_EQ(c->DecadeStartAge(ahead), c->bureau + 10);
        EXPECT_EQ(c->DecadeStartAge(behind), c->bureau + 110);
    }
}

TEST(DouShuDecades, SetSexRecomputesTheDirection)
{
    TKvrDouShu c;
    SetLunar(c, {Jia, Zi, 1, 1, Zi, true});
    EXPECT_EQ(c.direction, 1);
    c.SetSex(0);
    EXPECT_EQ(c.sex, 0);
    EXPECT_EQ(c.direction, 0);
    c.SetSex(2);  // any nonzero byte is a man
    EXPECT_EQ(c.direction, 1);
}

// ---- Dou Jun and masters ---------------------------------------------------------

TEST(DouShuChart, DouJunCountsBackToTheMonthThenOnToTheHour)
{
    const struct {
        int month, hour, branch;
    } cases[] = {
        {1, Zi, Zi}, {3, Yin, Zi}, {2, Mao, Yin}, {12, Zi, Chou}, {7, Hai, Si},
    };
    for (const auto &t : cases) {
        const auto c = CastLunar({Jia, Zi, t.month, 1, t.hour, true});
        EXPECT_EQ(c->douJun, t.branch + 10) << "month " << t.month << " hour " << t.hour;
    }
}

TEST(DouShuChart, LifeMasterByLifePalaceBodyMasterByYearBranch)
{
    const struct {
        LunarBirth b;
        int life, lifeMaster, bodyMaster;
    } cases[] = {
        {{Jia, Zi, 1, 1, Zi, true}, Yin, LuCun, LingXing},
        {{Yi, Chou, 11, 1, Zi, true}, Zi, TanLang, TianXiang},
        {{Bing, Wu, 4, 1, Zi, true}, Si, WuQu, HuoXing},
        {{Xin, Hai, 8, 1, Zi, true}, You, WenQu, TianJi},
    };
    for (const auto &t : cases) {
        const auto c = CastLunar(t.b);
        ASSERT_EQ(c->lifePalace, t.life);
        EXPECT_EQ(c->lifeMaster, t.lifeMaster);
        EXPECT_EQ(c->bodyMaster, t.bodyMaster);
    }
}

// ---- Transformations -----------------------------------------------------------

// 甲子 year, month 1, day 6, hour 子: 紫微 in 寅, life palace 寅 (火六局).
TEST(DouShuTransformations, JiaYearStarsCarryTheirMarksInCrowdedPalaces)
{
    const auto c = CastLunar(WithBureau(6, 6));
    // 戌 already holds 文昌, 右弼 and 铃星 behind 武曲 when 科 comes.
    EXPECT_EQ(Prefix(StarsOf(*c, Xu), 5), (std::vector<int>{WuQu, HuaKe, WenChang, YouBi, LingXing}));
    EXPECT_EQ(Prefix(StarsOf(*c, Hai), 4), (std::vector<int>{TaiYang, HuaJi, DiJie, DiKong}));
    EXPECT_EQ(Prefix(StarsOf(*c, Wu), 3), (std::vector<int>{LianZhen, HuaLu, TianXiang}));
    EXPECT_EQ(Prefix(StarsOf(*c, Zi), 2), (std::vector<int>{PoJun, HuaQuan}));
}

TEST(DouShuTransformations, KeStandsBehindZiWeiBeforeTianFuInAYiYear)
{
    // 乙丑 year, month 1, hour 子: life 寅 on 戊寅, 土五局; day 5 puts 紫微 in
    // 寅, where 陀罗 joins it.
    const auto yin = CastLunar({Yi, Chou, 1, 5, Zi, true});
    ASSERT_EQ(yin->bureau, 5);
    EXPECT_EQ(Prefix(StarsOf(*yin, Yin), 4), (std::vector<int>{ZiWei, HuaKe, TianFu, TuoLuo}));
    EXPECT_EQ(Prefix(StarsOf(*yin, Mao), 4), (std::vector<int>{TaiYin, HuaJi, LuCun, HuoXing}));
    // Month 3: life 辰 on 庚辰, 金四局; day 28 puts 紫微 in 申 with 右弼 and 天钺.
    const auto shen = CastLunar({Yi, Chou, 3, 28, Zi, true});
    ASSERT_EQ(shen->bureau, 4);
    EXPECT_EQ(Prefix(StarsOf(*shen, Shen), 5), (std::vector<int>{ZiWei, HuaKe, TianFu, YouBi, TianYue}));
}

// ---- Auxiliary and minor stars ---------------------------------------------------

TEST(DouShuStars, HourStars)
{
    const struct {
        int hour, wenChang, wenQu, diJie, diKong;
    } cases[] = {
        {Zi, Xu, Chen, Hai, Hai},
        {Chou, You, Si, Zi, Xu},
        {Wu, Chen, Xu, Si, Si},
        {Hai, Hai, Mao, Xu, Zi},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE("hour " + std::to_string(t.hour));
        const auto c = CastLunar({Jia, Zi, 1, 1, t.hour, true});
        EXPECT_EQ(PalaceOf(*c, WenChang), t.wenChang);
        EXPECT_EQ(PalaceOf(*c, WenQu), t.wenQu);
        EXPECT_EQ(PalaceOf(*c, DiJie), t.diJie);
        EXPECT_EQ(PalaceOf(*c, DiKong), t.diKong);
    }
}

TEST(DouShuStars, MonthStars)
{
    const struct {
        int month, tianMa, tianWu, zuoFu, youBi;
    } cases[] = {
        {1, Shen, Si, Chen, Xu},
        {11, Yin, Yin, Yin, Zi},
        {12, Hai, Hai, Mao, Hai},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE("month " + std::to_string(t.month));
        const auto c = CastLunar({Jia, Zi, t.month, 1, Zi, true});
        EXPECT_EQ(PalaceOf(*c, TianMa), t.tianMa);
        EXPECT_EQ(PalaceOf(*c, TianWu), t.tianWu);
        EXPECT_EQ(PalaceOf(*c, ZuoFu), t.zuoFu);
        EXPECT_EQ(PalaceOf(*c, YouBi), t.youBi);
    }
}

TEST(DouShuStars, HuoXingAndLingXingByYearBranchGroupAndHour)
{
    const struct {
        int branch, hour, huo, ling;
    } cases[] = {
        {Chou, Yin, Si, Zi},   // 巳酉丑: from 卯 and 戌
        {Zi, Zi, Yin, Xu},     // 申子辰: from 寅 and 戌
        {Wu, Zi, Chou, Mao},   // 寅午戌: from 丑 and 卯
        {Mao, Chou, Xu, Hai},  // 亥卯未: from 酉 and 戌
    };
    for (const auto &t : cases) {
        for (bool male : {true, false}) {
            const auto c = CastLunar({Wrap(t.branch, 10), t.branch, 1, 1, t.hour, male});
            EXPECT_EQ(PalaceOf(*c, HuoXing), t.huo) << "branch " << t.branch;
            EXPECT_EQ(PalaceOf(*c, LingXing), t.ling) << "branch " << t.branch;
        }
    }
}

TEST(DouShuStars, EveryMinorStarOfAJiaZiChart)
{
    // 甲子 year, month 1, day 6, hour 子, man: life and body in 寅, 文昌 戌,
    // 文曲 辰, 左辅 辰, 右弼 戌.
    const auto c = CastLunar(WithBureau(6, 6));
    const struct {
        int star, palace;
    } expected[] = {
        {TianKui, Chou}, {TianYue, Wei},   {LuCun, Yin},      {QingYang, Mao}, {TuoLuo, Chou},
        {HuoXing, Yin},  {LingXing, Xu},   {TianMa, Shen},    {TianXing, You}, {TianYao, Chou},
        {JieShen, Shen}, {TianWu, Si},     {TianYueMoon, Xu}, {YinSha, Yin},   {SanTai, You},
        {BaZuo, Si},     {EnGuang, Yin},   {TianGui, Shen},   {TianGuan, Wei}, {TianFuBlessing, You},
        {TianKu, Wu},    {TianXu, Wu},     {LongChi, Chen},   {FengGe, Xu},    {HongLuan, Mao},
        {TianXi, You},   {GuChen, Yin},    {GuaSu, Xu},       {FeiLian, Shen}, {PoSui, Si},
        {TianCai, Yin},  {TianShou, Yin},  {JieZheng, Shen},  {JiePang, You},  {XunZheng, Xu},
        {XunPang, Hai},  {TianShang, Wei}, {TianShi, You},    {TianChu, Si},   {TianKong, Chou},
        {TaiFu, Wu},     {FengGao, Yin},   {TianDe, You},     {NianJie, Xu},   {YueDe, Si},
    };
    for (const auto &e : expected)
        EXPECT_EQ(PalaceOf(*c, e.star), e.palace) << "star " << e.star;
}

TEST(DouShuStars, RowOrderFollowsTheCastSteps)
{
    // The 寅 palace of the 甲子 chart collects stars of many rules, and shows
    // them in the order the cast places them: the main stars, 禄存, 火星, 阴煞,
    // 恩光, 孤辰, the body marker, 天才 and 天寿, 封诰.
    const auto c = CastLunar(WithBureau(6, 6));
    EXPECT_EQ(StarsOf(*c, Yin), (std::vector<int>{ZiWei, TianFu, LuCun, HuoXing, YinSha, EnGuang, GuChen,
                                                  Body, TianCai, TianShou, FengGao}));
}

TEST(DouShuStars, YearBranchStarsOfAYinYear)
{
    const auto c = CastLunar({Bing, Yin, 1, 1, Zi, true});
    EXPECT_EQ(PalaceOf(*c, GuChen), Si);
    EXPECT_EQ(PalaceOf(*c, GuaSu), Chou);
    EXPECT_EQ(PalaceOf(*c, PoSui), You);
    EXPECT_EQ(PalaceOf(*c, FeiLian), Xu);
}

TEST(DouShuStars, VoidBranchesOfTheDecade)
{
    const struct {
        int stem, branch, xunZheng, xunPang;
    } cases[] = {
        {Jia, Zi, Xu, Hai},    // 甲子 decade, yang stem
        {Yi, Chou, Hai, Xu},   // same decade, yin stem
        {Jia, Xu, Shen, You},  // 甲戌 decade
        {Gui, Hai, Chou, Zi},  // 甲寅 decade, 子丑 void
    };
    for (const auto &t : cases) {
        const auto c = CastLunar({t.stem, t.branch, 1, 1, Zi, true});
        EXPECT_EQ(PalaceOf(*c, XunZheng), t.xunZheng) << t.stem << "/" << t.branch;
        EXPECT_EQ(PalaceOf(*c, XunPang), t.xunPang) << t.stem << "/" << t.branch;
    }
}

// ---- Cycles ------------------------------------------------------------------------

TEST(DouShuCycles, BackwardChartTurnsBoShiAndStagesOnly)
{
    const auto fwd = CastLunar(WithBureau(6, 6, Jia, true));
    const auto bwd = CastLunar(WithBureau(6, 6, Jia, false));
    ASSERT_EQ(fwd->direction, 1);
    ASSERT_EQ(bwd->direction, 0);
    // 禄存 in 寅 (甲 year); 长生 of 火六局 in 寅.
    EXPECT_EQ(fwd->palaces[Yin][23], BoShi);
    EXPECT_EQ(fwd->palaces[Mao][23], LiShi);
    EXPECT_EQ(bwd->palaces[Yin][23], BoShi);
    EXPECT_EQ(bwd->palaces[Chou][23], LiShi);
    EXPECT_EQ(bwd->palaces[Mao][23], GuanFu);
    EXPECT_EQ(fwd->palaces[Yin][26], StageChangSheng);
    EXPECT_EQ(fwd->palaces[Mao][26], StageMuYu);
    EXPECT_EQ(bwd->palaces[Yin][26], StageChangSheng);
    EXPECT_EQ(bwd->palaces[Chou][26], StageMuYu);
    EXPECT_EQ(bwd->palaces[Mao][26], StageYang);
    for (const auto *c : {fwd.get(), bwd.get()}) {
        // A 子 year: 将星 in 子 and 岁建 in 子, both forward.
        EXPECT_EQ(c->palaces[Zi][24], JiangXing);
        EXPECT_EQ(c->palaces[Chou][24], PanAn);
        EXPECT_EQ(c->palaces[Hai][24], WangShen);
        EXPECT_EQ(c->palaces[Zi][25], SuiJian);
        EXPECT_EQ(c->palaces[Chou][25], HuiQi);
        EXPECT_EQ(c->palaces[Hai][25], SuiQianBingFu);
    }
    // Life palace 寅: 疾厄 in 酉, 奴仆 in 未.
    EXPECT_EQ(PalaceOf(*fwd, TianShang), Wei);
    EXPECT_EQ(PalaceOf(*fwd, TianShi), You);
    EXPECT_EQ(PalaceOf(*bwd, TianShang), You);
    EXPECT_EQ(PalaceOf(*bwd, TianShi), Wei);
}

TEST(DouShuCycles, StagesStartByBureauAndJiangQianByYearGroup)
{
    const struct {
        int bureau, start;
    } stages[] = {{2, Shen}, {3, Hai}, {4, Si}, {5, Shen}, {6, Yin}};
    for (const auto &t : stages) {
        const auto c = CastLunar(WithBureau(t.bureau, 1));
        ASSERT_EQ(c->bureau, t.bureau);
        EXPECT_EQ(c->palaces[t.start][26], StageChangSheng) << "bureau " << t.bureau;
    }
    const struct {
        int branch, start;
    } jiang[] = {{Hai, Mao}, {Shen, Zi}, {You, You}, {Wu, Wu}};
    for (const auto &t : jiang) {
        const auto c = CastLunar({Wrap(t.branch, 10), t.branch, 1, 1, Zi, true});
        EXPECT_EQ(c->palaces[t.start][24], JiangXing) << "branch " << t.branch;
    }
}

// ---- Brightness ----------------------------------------------------------------------

TEST(DouShuBrightness, CellsBesideTheirStars)
{
    const auto c = CastLunar(WithBureau(6, 6));
    const struct {
        int star, value;
    } expected[] = {
        {ZiWei, brightness::Miao},      // 寅 庙
        {TianFu, brightness::Miao},     // 寅 庙
        {TianJi, brightness::Xian4},    // 丑 陷
        {TaiYang, brightness::Xian4},   // 亥 陷
        {WuQu, brightness::Miao},       // 戌 庙
        {LianZhen, brightness::Ping},   // 午 平
        {TianXiang, brightness::Wang},  // 午 旺
        {LuCun, brightness::Miao},      // 寅 庙
        {TianMa, brightness::Wang},     // 申 旺
        {TianYue, brightness::Wang},    // 未 旺
        {DiKong, brightness::Xian4},    // 亥 陷
    };
    for (const auto &e : expected) {
        const ItemPlace at = c->FindItem(e.star);
        EXPECT_EQ(c->attributes[at.palace][at.slot], e.value) << "star " << e.star;
    }
    // Transformations, minor stars, cycles, names and stems have none.
    for (int item : {HuaKe, HuaJi, YinSha, Body, BoShi, StageChangSheng, PalaceMing}) {
        const ItemPlace at = c->FindItem(item);
        EXPECT_EQ(c->attributes[at.palace][at.slot], 0) << "item " << item;
    }
}

// ---- Row operations -------------------------------------------------------------------

TEST(DouShuRow, PutStarFillsTheFirstFreeSlotAndDropsWhenFull)
{
    TKvrDouShu c;
    c.PutStar(ZiWei, Yin, 0);
    c.PutStar(TianJi, Yin);
    EXPECT_EQ(c.palaces[Yin][1], TianJi);
    c.PutStar(None, Yin);  // placing nothing changes nothing
    EXPECT_EQ(c.palaces[Yin][2], None);
    for (int s = 2; s < TKvrDouShu::kSlots; ++s)
        c.PutStar(100 + s, Yin);
    EXPECT_EQ(c.palaces[Yin][26], 126);
    c.PutStar(TaiYang, Yin);  // full row: dropped
    EXPECT_EQ(c.FindItem(TaiYang).palace, 0);
    EXPECT_EQ(c.palaces[Mao][0], None);
}

TEST(DouShuRow, OutOfTableArgumentsTouchNothing)
{
    TKvrDouShu c;
    int before[TKvrDouShu::kRows][TKvrDouShu::kSlots];
    std::memcpy(before, c.palaces, sizeof before);
    const uint8_t sexBefore = c.sex;
    for (int palace : {INT_MIN, -1, 0, 13, 100, INT_MAX}) {
        c.PutStar(ZiWei, palace);
        c.PutStar(ZiWei, palace, 2);
    }
    for (int slot : {INT_MIN, -1, 27, INT_MAX})
        c.PutStar(ZiWei, Yin, slot);
    EXPECT_EQ(std::memcmp(before, c.palaces, sizeof before), 0);
    EXPECT_EQ(c.sex, sexBefore);
    EXPECT_EQ(c.FindItem(ZiWei).palace, 0);
    for (int palace : {INT_MIN, -25, 0, 13, INT_MAX}) {
        const int age = c.DecadeStartAge(palace);
        EXPECT_EQ((age - c.bureau) % 10, 0);
        EXPECT_GE(age - c.bureau, 0);
        EXPECT_LE(age - c.bureau, 110);
    }
}

TEST(DouShuRow, FindItemScansPalacesThenSlotsInOrder)
{
    TKvrDouShu c;
    c.PutStar(WenQu, Mao, 5);
    c.PutStar(WenQu, Chou, 20);
    c.PutStar(WenQu, Chou, 3);
    const ItemPlace at = c.FindItem(WenQu);
    EXPECT_EQ(at.palace, Chou);
    EXPECT_EQ(at.slot, 3);
}

// ---- Display classes ---------------------------------------------------------------------

// The lucky and malefic stars as one list, the first seven lucky, the last
// six malefic.
constexpr int kLuckyAndMaleficStars[13] = {
    WenChang, WenQu,  ZuoFu,   YouBi,    TianKui, TianYue, LuCun,
    QingYang, TuoLuo, HuoXing, LingXing, DiJie,   DiKong,
};

TEST(DouShuDisplay, ClassOfEveryItemCode)
{
    for (int item = -1; item <= code::Count; ++item) {
        int expected = display::Other;
        if (item >= ZiWei && item <= PoJun)
            expected = display::Main;
        for (int k = 0; k < 13; ++k)
            if (kLuckyAndMaleficStars[k] == item)
                expected = k < 7 ? display::Lucky : display::Malefic;
        if (item == TianMa)
            expected = display::Horse;
        EXPECT_EQ(DisplayClass(item), expected) << "item " << item;
    }
    EXPECT_EQ(DisplayClass(WenChang), display::Lucky);
    EXPECT_EQ(DisplayClass(LuCun), display::Lucky);
    EXPECT_EQ(DisplayClass(QingYang), display::Malefic);
    EXPECT_EQ(DisplayClass(DiKong), display::Malefic);
    EXPECT_EQ(DisplayClass(HuaLu), display::Other);
    EXPECT_EQ(DisplayClass(TaiFu), display::Other);
}

}  // namespace
}  // namespace star
