// The rules every chart shares: the sixty-pair cycle and the void branches of
// its decades, the months counted from 寅 and the stem that opens a year, yin
// and yang and the direction of a chart. Expected values come from the
// published tables and mnemonics, or from walking the cycle step by step.
#include <gtest/gtest.h>

#include "Common.h"
#include "ItemCodes.h"

namespace star {
namespace {

// Stem and branch ordinals by name.
enum Stem { Jia = 1, Yi, Bing, Ding, Wu, Ji, Geng, Xin, Ren, Gui };
enum Branch { Zi = 1, Chou, Yin, Mao, Chen, Si, Wu_, Wei, Shen, You, Xu, Hai };

TEST(SixtyCycle, PlacesFollowStemAndBranchMovingOnTogether)
{
    int stem = Jia, branch = Zi;
    for (int place = 1; place <= 60; ++place) {
        EXPECT_EQ(CyclePlace(stem, branch), place) << stem << "/" << branch;
        EXPECT_EQ(StemAtPlace(place), stem) << place;
        EXPECT_EQ(BranchAtPlace(place), branch) << place;
        EXPECT_EQ(StemAtPlace(place + 60), stem) << place;
        EXPECT_EQ(BranchAtPlace(place - 60), branch) << place;
        EXPECT_TRUE(FormsCyclePair(stem, branch));
        const Pillar pillar = PillarAtPlace(place);
        EXPECT_EQ(pillar.stem, stem);
        EXPECT_EQ(pillar.branch, code::OfBranch(branch));
        EXPECT_EQ(PillarPlace(pillar.stem, pillar.branch), place);
        stem = stem % 10 + 1;
        branch = branch % 12 + 1;
    }
    EXPECT_FALSE(FormsCyclePair(Jia, Chou));
    EXPECT_FALSE(FormsCyclePair(Yi, Zi));
    EXPECT_EQ(PillarPlace(code::None, code::BranchZi), 0);
    EXPECT_EQ(PillarPlace(code::StemJia, code::BranchHai + 1), 0);
}

TEST(SixtyCycle, PlacesOfKnownYears)
{
    const struct {
        int year, stem, branch;
    } cases[] = {
        {1900, Geng, Zi}, {1949, Ji, Chou}, {1984, Jia, Zi}, {2000, Geng, Chen}, {2024, Jia, Chen},
    };
    for (const auto &c : cases) {
        const int place = YearPlace(c.year);
        EXPECT_EQ(StemAtPlace(place), c.stem) << c.year;
        EXPECT_EQ(BranchAtPlace(place), c.branch) << c.year;
    }
}

// 甲子旬 戌亥空, 甲戌旬 申酉空, 甲申旬 午未空, 甲午旬 辰巳空, 甲辰旬 寅卯空,
// 甲寅旬 子丑空: each for all ten pairs of its decade.
TEST(SixtyCycle, VoidBranchesOfEachDecade)
{
    const int voids[6][2] = {{Xu, Hai}, {Shen, You}, {Wu_, Wei}, {Chen, Si}, {Yin, Mao}, {Zi, Chou}};
    for (int place = 1; place <= 60; ++place) {
        const VoidBranches v = VoidBranchesOf(place);
        EXPECT_EQ(v.yang, voids[(place - 1) / 10][0]) << place;
        EXPECT_EQ(v.yin, voids[(place - 1) / 10][1]) << place;
    }
}

TEST(Months, EachMonthOnItsBranchFromYin)
{
    const int branches[12] = {Yin, Mao, Chen, Si, Wu_, Wei, Shen, You, Xu, Hai, Zi, Chou};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(BranchOfMonth(month), branches[month - 1]) << month;
        EXPECT_EQ(MonthOfBranch(branches[month - 1]), month) << month;
    }
}

// 甲己之年丙作首, 乙庚之岁戊为头, 丙辛必定寻庚起, 丁壬壬位顺行流, 戊癸甲寅好追求.
TEST(Months, FiveTigerRuleOpensEachYear)
{
    const int opening[10] = {Bing, Wu, Geng, Ren, Jia, Bing, Wu, Geng, Ren, Jia};
    for (int stem = Jia; stem <= Gui; ++stem)
        EXPECT_EQ(YinMonthStem(stem), opening[stem - 1]) << stem;
}

TEST(Direction, ManOfAYangYearAndWomanOfAYinYearRunForward)
{
    for (int stem = Jia; stem <= Gui; ++stem) {
        const bool yang = stem == Jia || stem == Bing || stem == Wu || stem == Geng || stem == Ren;
        EXPECT_EQ(IsYangStem(stem), yang) << stem;
        EXPECT_EQ(RunsForward(true, IsYangStem(stem)), yang) << stem;
        EXPECT_EQ(RunsForward(false, IsYangStem(stem)), !yang) << stem;
    }
    for (int branch = Zi; branch <= Hai; ++branch) {
        const bool yang = branch == Zi || branch == Yin || branch == Chen || branch == Wu_ || branch == Shen
                          || branch == Xu;
        EXPECT_EQ(IsYangBranch(branch), yang) << branch;
    }
}

}  // namespace
}  // namespace star
