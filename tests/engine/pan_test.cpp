// Dll_Pan end to end: the four output blocks decoded to UTF-8 and compared
// with charts worked out by hand from the casting rules, and the header
// lines with the name line.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaZi.h"
#include "Render.h"
#include "pan_support.h"
#include "star.h"

namespace {

using namespace star::pan_test;

// A shown star: name, display class, brightness text, transformation text.
struct Shown {
    std::string name;
    int displayClass;
    std::string brightness, transformation;
};

// Slots 0.. of a palace as shown stars, up to the first star of class 0.
std::vector<Shown> ClassedStars(const Blocks &b, int r)
{
    std::vector<Shown> out;
    for (int k = 0; k < STAR_STARS_SHOWN; ++k) {
        const int cls = b.SlotCode(r, k);
        if (cls == 0)
            break;
        out.push_back({b.Slot(r, k), cls, b.Slot(r, 10 + k), b.Slot(r, 20 + k)});
    }
    return out;
}

void ExpectStars(const Blocks &b, int r, const std::vector<Shown> &expected)
{
    const auto got = ClassedStars(b, r);
    ASSERT_EQ(got.size(), expected.size()) << "record " << r;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << "record " << r << " slot " << i;
        EXPECT_EQ(got[i].displayClass, expected[i].displayClass) << got[i].name;
        EXPECT_EQ(got[i].brightness, expected[i].brightness) << got[i].name;
        EXPECT_EQ(got[i].transformation, expected[i].transformation) << got[i].name;
    }
}

// ---- Whole charts, worked out by hand ----------------------------------------

// 1990-01-27 10:00, male. Lunar 1990 (庚午) 1st month day 1, hour 巳: forward,
// life palace 酉 (乙酉, paired with 甲申: 9+7+8+6 = 30, water, 水二局), body 未.
// 紫微 in 丑 (day 1, bureau 2: x = 1, odd), 天府 mirrored in 卯. 庚: 太阳禄
// 武曲权 天同科 太阴忌. Four pillars 己巳 丁丑 壬辰 乙巳 (before 立春).
TEST(PanWholeChart, Male1990)
{
    Blocks b;
    b.SetName(Gbk("张三"));
    b.Pan(Birth(1990, 1, 27, 10, 0), true);
    ASSERT_TRUE(b.GuardsIntact());

    EXPECT_EQ(b.Line(0), "姓名¨张三　男");
    EXPECT_EQ(b.Line(1), "命局¨水二局");
    EXPECT_EQ(b.Line(2), "农历¨一九九零年正月初一");
    EXPECT_EQ(b.Line(3), "公历¨一九九零年一月二七日");

    // Palace names backward from 酉, stems from 戊寅 (庚 year), decades forward from 2.
    struct Fact {
        int record;
        const char *name, *stemBranch;
        int age;
    };
    const Fact facts[] = {
        {You, "命宫", "乙酉", 2},  {Shen, "兄弟", "甲申", 112}, {Wei, "夫妻", "癸未", 102},
        {Wu, "子女", "壬午", 92},  {Si, "财帛", "辛巳", 82},    {Chen, "疾厄", "庚辰", 72},
        {Mao, "迁移", "己卯", 62}, {Yin, "奴仆", "戊寅", 52},   {Chou, "官禄", "己丑", 42},
        {Zi, "田宅", "戊子", 32},  {Hai, "福德", "丁亥", 22},   {Xu, "父母", "丙戌", 12},
    };
    for (const auto &f : facts) {
        EXPECT_EQ(b.Slot(f.record, STAR_SLOT_PALACE_NAME), f.name);
        EXPECT_EQ(b.SlotCode(f.record, STAR_SLOT_PALACE_NAME), f.age) << f.name;
        EXPECT_EQ(b.Slot(f.record, STAR_SLOT_STEM_BRANCH), f.stemBranch) << f.name;
    }

    // Main, lucky, malefic stars and 天马 lead each palace in casting order.
    // clang-format off
    ExpectStars(b, Zi, {{"天机", 1, "庙", ""}});
    ExpectStars(b, Chou, {{"紫微", 1, "庙", ""}, {"破军", 1, "旺", ""}, {"天魁", 2, "旺", ""}});
    ExpectStars(b, Yin, {});
    ExpectStars(b, Mao, {{"天府", 1, "平", ""}});
    ExpectStars(b, Chen, {{"太阴", 1, "闲", "忌"}, {"左辅", 2, "庙", ""}, {"地劫", 3, "陷", ""}});
    ExpectStars(b, Si, {{"廉贞", 1, "陷", ""}, {"贪狼", 1, "陷", ""}, {"文昌", 2, "庙", ""}});
    ExpectStars(b, Wu, {{"巨门", 1, "旺", ""}, {"火星", 3, "庙", ""}, {"地空", 3, "庙", ""}});
    ExpectStars(b, Wei, {{"天相", 1, "闲", ""}, {"天钺", 2, "旺", ""}, {"陀罗", 3, "庙", ""}});
    ExpectStars(b, Shen, {{"天同", 1, "旺", "科"}, {"天梁", 1, "陷", ""}, {"禄存", 2, "庙", ""},
                          {"铃星", 3, "旺", ""}, {"天马", 4, "旺", ""}});
    ExpectStars(b, You, {{"武曲", 1, "旺", "权"}, {"七杀", 1, "闲", ""}, {"文曲", 2, "庙", ""},
                         {"擎羊", 3, "陷", ""}});
    ExpectStars(b, Xu, {{"太阳", 1, "陷", "禄"}, {"右弼", 2, "庙", ""}});
    ExpectStars(b, Hai, {});
    // clang-format on

    // Body palace 未: 天相 天钺 陀罗 before the marker; 截傍, 天空 and 封诰,
    // placed after it, each shown one slot lower than its entry.
    EXPECT_EQ(b.Slot(Wei, 3), "截傍");
    EXPECT_EQ(b.Slot(Wei, 4), "天空");
    EXPECT_EQ(b.Slot(Wei, 5), "封诰");
    EXPECT_EQ(b.SlotCode(Wei, 13), STAR_CODE_BRIGHTNESS);
    EXPECT_EQ(b.Slot(Wei, 13), "");
    EXPECT_EQ(b.Slot(Wei, 9), "　");
    EXPECT_EQ(b.Slot(Wei, 19), "　");
    EXPECT_EQ(b.Slot(Wei, STAR_SLOT_BODY), "身");
    EXPECT_EQ(b.SlotCode(Wei, STAR_SLOT_BODY), STAR_CODE_BODY);
    for (int r = 0; r < 12; ++r) {
        if (r != Wei) {
            EXPECT_EQ(b.Slot(r, STAR_SLOT_BODY), "") << r;
        }
    }

    // Pillars against the day stem 壬.
    const char *rows[6][4] = {
        {"官", "才", "日", "伤"},
        {"己", "丁", "壬", "乙"},
        {"巳", "丑", "辰", "巳"},
        {"大林木", "涧下水", "常流水", "佛灯火"},
        {"财枭杀", "官劫印", "杀伤劫", "财枭杀"},
        {"丙庚戊", "己癸辛", "戊乙癸", "丙庚戊"},
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(b.Pillar(i, j), rows[i][j]) << i << "," << j;

    // 己 year stem, male: backward from 丁丑. 小寒 1990 falls on 5 January, so
    // the 21-22 days since it give 2570 to 2690 days of life: 7 years.
    const char *luck[8] = {"丙子", "乙亥", "甲戌", "癸酉", "壬申", "辛未", "庚午", "己巳"};
    EXPECT_EQ(b.Luck(0), "7");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.Luck(1 + i), luck[i]);
    EXPECT_EQ(b.Luck(9), "文曲");   // 命主 of a 酉 life palace
    EXPECT_EQ(b.Luck(10), "火星");  // 身主 of a 午 year
    EXPECT_EQ(b.Luck(11), "巳");    // 斗君: from 子 back to month 1, on to hour 巳
}

// 2000-01-01 12:00, female. Lunar 1999 (己卯) 11th month day 25, hour 午:
// yin stem and female, forward. Life and body palace both 午 (庚午, paired
// with 辛未: 8+9+7+8 = 32, earth, 土五局); 紫微 in 午 (25 = 5 x 5).
TEST(PanWholeChart, Female2000)
{
    Blocks b;
    b.SetName("");
    b.Pan(Birth(2000, 1, 1, 12, 0), false);
    ASSERT_TRUE(b.GuardsIntact());

    EXPECT_EQ(b.Line(0), "姓名¨　女");
    EXPECT_EQ(b.Line(1), "命局¨土五局");
    EXPECT_EQ(b.Line(2), "农历¨一九九九年冬月廿五");
    EXPECT_EQ(b.Line(3), "公历¨二零零零年一月一日");
    // 小寒 2000 at 01-06 09:00:41: 4 d 21 h 0 min 41 s ahead, x 120 = 585.06 days.
    EXPECT_EQ(b.Line(4), "起运¨一岁七月十五天");

    // The whole 午 palace: 紫微 and 禄存, then 解神 (month 11), 阴煞 (month 11)
    // and 天喜 (opposite 红鸾 in 子) before the body marker; nothing after it.
    const struct {
        int slot;
        const char *text;
        int code;
    } wu[] = {
        // clang-format off
        {0, "紫微", 1}, {1, "禄存", 2}, {2, "解神", 0}, {3, "阴煞", 0}, {4, "天喜", 0},
        {5, "", 0},     {8, "", 0},     {9, "　", 0},
        {10, "庙", 5},  {11, "旺", 5},  {12, "", 5},    {13, "", 5},    {14, "", 5},
        {15, "", 0},    {19, "　", 0},  {20, "", 0},    {21, "", 0},
        {50, "博士", 0},  // 博士 cycle starts at 禄存
        {51, "息神", 0},  // 将前 cycle from 卯 for a 卯 year
        {52, "贯索", 0},  // 岁前 cycle from the year branch 卯
        {53, "胎", 0},    // 长生 from 申 for bureau 5, forward
        {54, "庚午", 0},  {55, "命宫", 5}, {56, "身", 13},
        // clang-format on
    };
    for (const auto &s : wu) {
        EXPECT_EQ(b.Slot(Wu, s.slot), s.text) << "slot " << s.slot;
        EXPECT_EQ(b.SlotCode(Wu, s.slot), s.code) << "slot " << s.slot;
    }

    // clang-format off
    ExpectStars(b, Yin, {{"武曲", 1, "闲", "禄"}, {"天相", 1, "庙", ""}, {"左辅", 2, "庙", ""},
                         {"天马", 4, "旺", ""}});
    ExpectStars(b, Chen, {{"七杀", 1, "旺", ""}, {"文昌", 2, "旺", ""}, {"铃星", 3, "旺", ""}});
    ExpectStars(b, Xu, {{"廉贞", 1, "旺", ""}, {"天府", 1, "庙", ""}, {"文曲", 2, "陷", "忌"}});
    ExpectStars(b, Zi, {{"贪狼", 1, "旺", "权"}, {"右弼", 2, "庙", ""}, {"天魁", 2, "旺", ""}});
    ExpectStars(b, Mao, {{"太阳", 1, "庙", ""}, {"天梁", 1, "庙", "科"}, {"火星", 3, "平", ""}});
    ExpectStars(b, Si, {{"天机", 1, "平", ""}, {"陀罗", 3, "陷", ""}, {"地劫", 3, "闲", ""},
                        {"地空", 3, "庙", ""}});
    // clang-format on

    // Pillars 己卯 丙子 戊午 戊午 against the day stem 戊; 卯 and 子 hold one
    // hidden stem each.
    const char *rows[6][4] = {
        {"劫", "枭", "日", "比"},     {"己", "丙", "戊", "戊"},
        {"卯", "子", "午", "午"},     {"城头土", "涧下水", "天上火", "天上火"},
        {"官", "才", "印劫", "印劫"}, {"乙", "癸", "丁己", "丁己"},
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(b.Pillar(i, j), rows[i][j]) << i << "," << j;
    const char *luck[8] = {"丁丑", "戊寅", "己卯", "庚辰", "辛巳", "壬午", "癸未", "甲申"};
    EXPECT_EQ(b.Luck(0), "1");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.Luck(1 + i), luck[i]);
    EXPECT_EQ(b.Luck(9), "破军");   // 命主 of a 午 life palace
    EXPECT_EQ(b.Luck(10), "天同");  // 身主 of a 卯 year
    EXPECT_EQ(b.Luck(11), "申");
}

// 1984-11-23 23:30, male: the civil date is leap 10th month day 1, but the
// hour after it is day 2 of the leap month, 子 hour, placed as month 11. 甲子
// year, forward; life and body palace 子 (丙子 with 丁丑: 30, 水二局); 紫微
// and 天府 share 寅 (day 2, bureau 2).
TEST(PanWholeChart, LeapMonthBirthAtHalfPastEleven)
{
    Blocks b;
    b.SetName(Gbk("李四"));
    b.Pan(Birth(1984, 11, 23, 23, 30), true);
    ASSERT_TRUE(b.GuardsIntact());

    EXPECT_EQ(b.Line(0), "姓名¨李四　男");
    EXPECT_EQ(b.Line(1), "命局¨水二局");
    EXPECT_EQ(b.Line(2), "农历¨一九八四年闰十月初一");
    EXPECT_EQ(b.Line(3), "公历¨一九八四年十一月二三日");

    // 子: 破军 with 权, 右弼, the marker, then 天才 (from 命宫 forward by 子)
    // and 天寿 (from 身 forward by 子) one slot lower.
    const struct {
        int slot;
        const char *text;
        int code;
    } zi[] = {
        // clang-format off
        {0, "破军", 1}, {1, "右弼", 2}, {2, "天才", 0}, {3, "天寿", 0}, {4, "", 0}, {9, "　", 0},
        {10, "庙", 5},  {11, "庙", 5},  {12, "", 5},    {13, "", 5},    {14, "", 0}, {19, "　", 0},
        {20, "权", 10}, {21, "", 0},
        {50, "伏兵", 0}, {51, "将星", 0}, {52, "岁建", 0}, {53, "帝旺", 0},
        {54, "丙子", 0}, {55, "命宫", 2}, {56, "身", 13},
        // clang-format on
    };
    for (const auto &s : zi) {
        EXPECT_EQ(b.Slot(Zi, s.slot), s.text) << "slot " << s.slot;
        EXPECT_EQ(b.SlotCode(Zi, s.slot), s.code) << "slot " << s.slot;
    }
    // clang-format off
    ExpectStars(b, Yin, {{"紫微", 1, "庙", ""}, {"天府", 1, "庙", ""}, {"左辅", 2, "庙", ""},
                         {"禄存", 2, "庙", ""}, {"火星", 3, "庙", ""}, {"天马", 4, "旺", ""}});
    ExpectStars(b, Wu, {{"廉贞", 1, "平", "禄"}, {"天相", 1, "旺", ""}});
    ExpectStars(b, Xu, {{"武曲", 1, "庙", "科"}, {"文昌", 2, "陷", ""}, {"铃星", 3, "庙", ""}});
    ExpectStars(b, Hai, {{"太阳", 1, "陷", "忌"}, {"地劫", 3, "旺", ""}, {"地空", 3, "陷", ""}});
    // clang-format on
    EXPECT_EQ(b.Slot(Hai, STAR_SLOT_PALACE_NAME), "兄弟");
    EXPECT_EQ(b.SlotCode(Hai, STAR_SLOT_PALACE_NAME), 112);

    // Pillars 甲子 乙亥 壬戌 (the next day) 庚子 against 壬.
    const char *rows[3][4] = {{"食", "伤", "日", "枭"}, {"甲", "乙", "壬", "庚"}, {"子", "亥", "戌", "子"}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(b.Pillar(i, j), rows[i][j]) << i << "," << j;
    // Forward from 乙亥; 大雪 on 7 December is 13-14 days ahead: 4 years.
    const char *luck[8] = {"丙子", "丁丑", "戊寅", "己卯", "庚辰", "辛巳", "壬午", "癸未"};
    EXPECT_EQ(b.Luck(0), "4");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.Luck(1 + i), luck[i]);
    EXPECT_EQ(b.Luck(9), "贪狼");
    EXPECT_EQ(b.Luck(10), "铃星");
    EXPECT_EQ(b.Luck(11), "寅");
}

// ---- Header lines ------------------------------------------------------------

TEST(PanHeader, DateLines)
{
    struct Case {
        int y, m, d, hour, minute;
        int line;
        const char *text;
    };
    const Case cases[] = {
        {1990, 1, 27, 10, 0, 2, "农历¨一九九零年正月初一"},
        {1990, 1, 27, 10, 0, 3, "公历¨一九九零年一月二七日"},
        {2005, 12, 20, 8, 0, 3, "公历¨二零零五年十二月二十日"},
        {2005, 12, 21, 8, 0, 3, "公历¨二零零五年十二月二一日"},
        {2005, 3, 30, 8, 0, 3, "公历¨二零零五年三月三零日"},
        {2005, 12, 31, 8, 0, 3, "公历¨二零零五年十二月三一日"},
        {2033, 12, 22, 8, 0, 2, "农历¨二零三三年闰冬月初一"},
        {2034, 1, 5, 8, 0, 2, "农历¨二零三三年闰冬月十五"},
        // Year of the following hour, month and day of the civil date.
        {1984, 2, 1, 23, 30, 2, "农历¨一九八四年腊月三十"},
        {1984, 2, 1, 23, 30, 3, "公历¨一九八四年二月一日"},
        {2020, 5, 23, 6, 0, 2, "农历¨二零二零年闰四月初一"},
    };
    for (const auto &c : cases) {
        Blocks b;
        b.SetName("");
        b.Pan(Birth(c.y, c.m, c.d, c.hour, c.minute), true);
        EXPECT_EQ(b.Line(c.line), c.text) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(PanHeader, LuckStartLineFromTheWholeDaysOfTheOffset)
{
    struct Case {
        double offset;
        const char *text;
    };
    const Case cases[] = {
        {1234.0, "起运¨三岁五月四天"},   {1234.99, "起运¨三岁五月四天"}, {720.0, "起运¨二岁零月零天"},
        {29.5, "起运¨零岁零月二十九天"}, {0.0, "起运¨零岁零月零天"},
    };
    for (const auto &c : cases) {
        star::TKvrBaZi chart;
        chart.luckOffset = c.offset;
        char header[STAR_HEADER_BLOCK_SIZE] = {};
        star::RenderLuckStartLine(chart, header);
        EXPECT_EQ(Utf8(header + 4 * STAR_HEADER_LINE_SIZE, STAR_HEADER_LINE_SIZE), c.text) << c.offset;
    }
}

std::string Repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(PanHeader, LongNamesAreCutAtAWholeCharacterInsideLineZero)
{
    const std::string ten = "一二三四五六七八九十";  // 20 bytes of GBK
    struct Case {
        std::string gbk;
        const char *line;
    };
    const Case cases[] = {
        {Gbk(ten), "姓名¨一二三四五六七八九十　男"},                   // 20 bytes: fits exactly
        {Gbk("a" + ten), "姓名¨a一二三四五六七八九　男"},              // 21: the cut falls inside 十
        {Gbk(ten + "甲"), "姓名¨一二三四五六七八九十　男"},            // 22
        {Gbk(ten + "甲乙丙丁戊己"), "姓名¨一二三四五六七八九十　男"},  // 32, as the name field holds
        {Repeat("ab", 11), "姓名¨abababababababababab　男"},           // 22 ASCII bytes: cut to 20
        {Gbk("a一二三四五六七八九十甲乙丙丁戊"), "姓名¨a一二三四五六七八九　男"},  // 31, no NUL
    };
    for (const auto &c : cases) {
        Blocks b;
        // The caller may write up to 32 bytes from line 0 on (and its NUL).
        std::memcpy(b.bytes + Blocks::kHeader, c.gbk.data(), c.gbk.size());
        if (c.gbk.size() < 31)
            b.bytes[Blocks::kHeader + c.gbk.size()] = 0;
        b.Pan(Birth(1990, 1, 27, 10, 0), true);
        EXPECT_EQ(b.Line(0), c.line) << c.gbk.size() << " bytes";
        EXPECT_LE(std::strlen(b.At(Blocks::kHeader)), 30u);
        EXPECT_EQ(b.Line(1), "命局¨水二局");
        EXPECT_TRUE(b.GuardsIntact());
    }
}

}  // namespace
