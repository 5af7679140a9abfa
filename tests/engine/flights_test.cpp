// 宫干四化: each palace's stem transforms four stars, which fly to the
// palaces where those stars stand; 自化 where a stem transforms a star of its
// own palace, 向心 where the opposite palace's stem transforms a star here.
// Two charts worked by hand from the palace stems and the board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pan_support.h"
#include "transformations_support.h"

namespace star {
namespace {

using namespace transformations_test;
using pan_test::Birth;

constexpr const char *kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                       "午", "未", "申", "酉", "戌", "亥"};

// The branch of a palace 1..12 ("" for 0).
std::string BranchOf(int palace) { return palace >= 1 && palace <= 12 ? kBranches[palace - 1] : ""; }

// A palace's flights as worked by hand: its stem, the four stars it
// transforms (禄 权 科 忌, short names), the branches they stand in, which of
// them are 自化 ("1" marks one) and the stars of this palace that the
// opposite palace's stem transforms (向心, "〇" for none).
struct HandFlights {
    const char *branch, *stem, *stars, *to, *self, *fromOpposite;
};

// Where the transformable stars stand, read off the text board.
struct StarAt {
    const char *star, *branch;
};

void ExpectStarsAt(double birth, bool male, const StarAt (&board)[18])
{
    StarPalaceRow rows[12];
    ASSERT_EQ(Dll_PalaceRows(birth, male ? 1 : 0, nullptr, rows), 1);
    for (const StarAt &s : board) {
        std::string found;
        for (int p = 0; p < 12; ++p)
            for (int i = 0; i < rows[p].count; ++i)
                if (Name(rows[p].star[i]) == s.star)
                    found = kBranches[p];
        EXPECT_EQ(found, s.branch) << s.star;
    }
}

void ExpectFlights(const StarFlights &f, const HandFlights (&hand)[12])
{
    for (int p = 0; p < 12; ++p) {
        const HandFlights &h = hand[p];
        const StarPalaceFlights &got = f.palace[p];
        ASSERT_EQ(std::string(h.branch), kBranches[p]);
        EXPECT_EQ(Name(got.stem), h.stem) << h.branch;
        const std::vector<std::string> stars = Characters(h.stars), to = Characters(h.to);
        const std::vector<std::string> in = Characters(h.fromOpposite);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Name(got.star[k]), FullName(stars[k])) << h.branch << " " << k;
            EXPECT_EQ(BranchOf(got.toPalace[k]), to[k]) << h.branch << " " << k;
            EXPECT_EQ(got.self[k], h.self[k] == '1' ? 1 : 0) << h.branch << " 自化 " << k;
            EXPECT_EQ(Name(got.fromOpposite[k]), FullName(in[k])) << h.branch << " 向心 " << k;
        }
    }
}

// The man born 1990-01-27 10:00: lunar 1990 (庚午) month 1 day 1, 巳 hour;
// 命宫 酉. Palace stems by 五虎遁 from the year stem 庚 (乙庚之岁戊为头): 寅
// 戊, 卯 己, 辰 庚, 巳 辛, 午 壬, 未 癸, 申 甲, 酉 乙, 戌 丙, 亥 丁, 子 戊, 丑 己.
// The system's table. Worked by hand, for instance:
//  - 子 (戊): 贪狼 禄 to 巳, 太阴 权 to 辰, 右弼 科 to 戌, 天机 忌 to 子, its
//    own palace: 天机 忌 is 自化.
//  - 辰 (庚): 太阳 戌, 武曲 酉, 天同 申, 太阴 辰: 太阴 忌 自化. 巳 (辛): 巨门
//    午, 太阳 戌, 文曲 酉, 文昌 巳: 文昌 忌 自化.
//  - 丑's opposite is 未 (癸): 破军 禄 flies to 丑, 向心 禄 on 破军 there;
//    酉's opposite 卯 (己) sends 武曲 禄 and 文曲 忌 into 酉; 戌's opposite 辰
//    (庚) sends 太阳 禄 into 戌.
TEST(Flights, TheManBorn1990_01_27At10UnderTheSystemTable)
{
    const double birth = Birth(1990, 1, 27, 10, 0);
    const StarAt board[18] = {
        {"紫微", "丑"}, {"天机", "子"}, {"太阳", "戌"}, {"武曲", "酉"}, {"天同", "申"}, {"廉贞", "巳"},
        {"天府", "卯"}, {"太阴", "辰"}, {"贪狼", "巳"}, {"巨门", "午"}, {"天相", "未"}, {"天梁", "申"},
        {"七杀", "酉"}, {"破军", "丑"}, {"文昌", "巳"}, {"文曲", "酉"}, {"左辅", "辰"}, {"右弼", "戌"},
    };
    ExpectStarsAt(birth, true, board);
    const HandFlights hand[12] = {
        {"子", "戊", "贪阴弼机", "巳辰戌子", "0001", "〇〇〇〇"},
        {"丑", "己", "武贪梁曲", "酉巳申酉", "0000", "破〇〇〇"},
        {"寅", "戊", "贪阴弼机", "巳辰戌子", "0000", "〇〇〇〇"},
        {"卯", "己", "武贪梁曲", "酉巳申酉", "0000", "〇〇〇〇"},
        {"辰", "庚", "阳武同阴", "戌酉申辰", "0001", "〇〇〇〇"},
        {"巳", "辛", "巨阳曲昌", "午戌酉巳", "0001", "〇〇〇〇"},
        {"午", "壬", "梁紫左武", "申丑辰酉", "0000", "〇〇〇〇"},
        {"未", "癸", "破巨阴贪", "丑午辰巳", "0000", "〇〇〇〇"},
        {"申", "甲", "廉破武阳", "巳丑酉戌", "0000", "〇〇〇〇"},
        {"酉", "乙", "机梁紫阴", "子申丑辰", "0000", "武〇〇曲"},
        {"戌", "丙", "同机昌廉", "申子巳巳", "0000", "阳〇〇〇"},
        {"亥", "丁", "阴同机巨", "辰申子午", "0000", "〇〇〇〇"},
    };
    StarFlights f{};
    f.version = STAR_FLIGHTS_VERSION;
    ASSERT_EQ(Dll_Flights(birth, 1, nullptr, &f), 1);
    EXPECT_EQ(f.version, STAR_FLIGHTS_VERSION);
    ExpectFlights(f, hand);
}

// The man born 1966-08-15 06:30: a 丙午 year, 命宫 辰. Palace stems from 丙
// (丙辛必定寻庚起): 寅 庚, 卯 辛, 辰 壬, 巳 癸, 午 甲, 未 乙, 申 丙, 酉 丁, 戌
// 戊, 亥 己, 子 庚, 丑 辛. Under 中州派's table (戊 贪阴阳机, 庚 阳武府同, 壬
// 梁紫府武), worked by hand, for instance:
//  - 子 (庚): 太阳 子 (自化 禄), 武曲 亥, 天府 丑, 天同 戌; 亥 (己): 武曲 亥
//    (自化 禄), 贪狼 卯, 天梁 午, 文曲 未.
//  - 寅 (庚): 天同 忌 flies to 戌; under the system's 庚 (阳武同阴) it would be
//    太阴 忌, 自化 in 寅 itself.
//  - 戌 (戊): 贪狼 卯, 太阴 寅, 太阳 科 子 (the system's 右弼 would fly to 巳),
//    天机 寅.
//  - 向心: 午 (甲) sends 太阳 忌 into 子; 丑 (辛) 文曲 科 and 文昌 忌 into 未;
//    申 (丙) 天机 权 into 寅; 巳 (癸) 破军 禄 into 亥.
TEST(Flights, TheManBorn1966_08_15At0630UnderZhongZhou)
{
    const double birth = Birth(1966, 8, 15, 6, 30);
    const StarAt board[18] = {
        {"紫微", "卯"}, {"天机", "寅"}, {"太阳", "子"}, {"武曲", "亥"}, {"天同", "戌"}, {"廉贞", "未"},
        {"天府", "丑"}, {"太阴", "寅"}, {"贪狼", "卯"}, {"巨门", "辰"}, {"天相", "巳"}, {"天梁", "午"},
        {"七杀", "未"}, {"破军", "亥"}, {"文昌", "未"}, {"文曲", "未"}, {"左辅", "酉"}, {"右弼", "巳"},
    };
    ExpectStarsAt(birth, true, board);
    const HandFlights hand[12] = {
        {"子", "庚", "阳武府同", "子亥丑戌", "1000", "〇〇〇阳"},
        {"丑", "辛", "巨阳曲昌", "辰子未未", "0000", "〇〇〇〇"},
        {"寅", "庚", "阳武府同", "子亥丑戌", "0000", "〇机〇〇"},
        {"卯", "辛", "巨阳曲昌", "辰子未未", "0000", "〇〇〇〇"},
        {"辰", "壬", "梁紫府武", "午卯丑亥", "0000", "〇〇〇〇"},
        {"巳", "癸", "破巨阴贪", "亥辰寅卯", "0000", "〇〇〇〇"},
        {"午", "甲", "廉破武阳", "未亥亥子", "0000", "〇〇〇〇"},
        {"未", "乙", "机梁紫阴", "寅午卯寅", "0000", "〇〇曲昌"},
        {"申", "丙", "同机昌廉", "戌寅未未", "0000", "〇〇〇〇"},
        {"酉", "丁", "阴同机巨", "寅戌寅辰", "0000", "〇〇〇〇"},
        {"戌", "戊", "贪阴阳机", "卯寅子寅", "0000", "〇〇〇〇"},
        {"亥", "己", "武贪梁曲", "亥卯午未", "1000", "破〇〇〇"},
    };
    StarTransformationPreset zhongZhou{};
    ASSERT_EQ(Dll_TransformationPreset(STAR_PRESET_ZHONGZHOU, &zhongZhou), 1);
    StarOptions options{STAR_OPTIONS_VERSION,       0, 0, STAR_TERMS_BY_CAST_TIME, 0,
                        STAR_TRANSFORMATIONS_TABLE, {}};
    std::memcpy(options.transformationTable, zhongZhou.table, sizeof zhongZhou.table);
    StarFlights f{};
    f.version = STAR_FLIGHTS_VERSION;
    ASSERT_EQ(Dll_Flights(birth, 1, &options, &f), 1);
    ExpectFlights(f, hand);

    // The system's table: 寅's 庚 gives 太阴 忌, 自化 there.
    ASSERT_EQ(Dll_Flights(birth, 1, nullptr, &f), 1);
    EXPECT_EQ(Name(f.palace[2].star[3]), "太阴");
    EXPECT_EQ(BranchOf(f.palace[2].toPalace[3]), "寅");
    EXPECT_EQ(f.palace[2].self[3], 1);
}

TEST(Flights, RefusedArguments)
{
    const double birth = Birth(1990, 1, 27, 10, 0);
    EXPECT_EQ(Dll_Flights(birth, 1, nullptr, nullptr), 0);
    StarFlights f{};
    f.version = STAR_FLIGHTS_VERSION + 1;
    EXPECT_EQ(Dll_Flights(birth, 1, nullptr, &f), 0);
    EXPECT_EQ(f.palace[0].stem, 0);
    f.version = STAR_FLIGHTS_VERSION;
    const StarOptions unknown{STAR_OPTIONS_VERSION + 1,    0, 0, STAR_TERMS_BY_CAST_TIME, 0,
                              STAR_TRANSFORMATIONS_SYSTEM, {}};
    EXPECT_EQ(Dll_Flights(birth, 1, &unknown, &f), 0);
    EXPECT_EQ(f.palace[0].stem, 0);
}

}  // namespace
}  // namespace star
