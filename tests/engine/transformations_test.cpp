// The four transformations by school: the presets as the books give them, a
// whole table carried in the cast options for the natal chart and every
// layer over time, the system's own table as the default, and tables the
// engine refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pan_support.h"
#include "transformations_support.h"

namespace star {
namespace {

using namespace transformations_test;
using pan_test::Birth;
using pan_test::Blocks;

constexpr const char *kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};

int PanEx(Blocks &b, double birth, bool male, const StarOptions *options)
{
    return Dll_PanEx(birth, male ? 1 : 0, options, b.bytes + Blocks::kPalaces, b.bytes + Blocks::kHeader,
                     b.bytes + Blocks::kPillars, b.bytes + Blocks::kLuck);
}

StarOptions WithPreset(int32_t preset)
{
    StarTransformationPreset p{};
    EXPECT_EQ(Dll_TransformationPreset(preset, &p), 1);
    StarOptions options{STAR_OPTIONS_VERSION,       0, 0, STAR_TERMS_BY_CAST_TIME, 0,
                        STAR_TRANSFORMATIONS_TABLE, {}};
    std::memcpy(options.transformationTable, p.table, sizeof p.table);
    return options;
}

// Each preset for the ten stems, 禄 权 科 忌, as the table of the
// schools writes them: 甲 廉破武阳, 乙 机梁紫阴, 丙 同机昌廉, 丁 阴同机巨,
// 己 武贪梁曲, 辛 巨阳曲昌 in all; 戊 庚 壬 癸 by school.
TEST(TransformationPresets, AsTheBooksAndSchoolsGiveThem)
{
    struct Preset {
        int32_t preset;
        const char *key, *name, *source;
        const char *wu, *geng, *ren, *gui;
    };
    const Preset presets[] = {
        {STAR_PRESET_SYSTEM, "system", "系统默认", "本程序历来所用的四化表", "贪阴弼机", "阳武同阴",
         "梁紫左武", "破巨阴贪"},
        {STAR_PRESET_QUANSHU, "quanshu", "全书", "《紫微斗数全书》卷二", "贪阴弼机", "阳武同阴", "梁紫府武",
         "破巨阴贪"},
        {STAR_PRESET_QUANJI, "quanji", "全集", "《紫微斗数全集》（陆斌兆中州、钦天门所用）", "贪阴弼机",
         "阳武阴同", "梁紫左武", "破巨阴贪"},
        {STAR_PRESET_ZHONGZHOU, "zhongzhou", "中州派", "王亭之（中州派所传）", "贪阴阳机", "阳武府同",
         "梁紫府武", "破巨阴贪"},
        {STAR_PRESET_BEIPAI, "beipai", "北派", "《十八飞星策天紫微斗数全集》（北派）", "贪阴弼机", "阳武同相",
         "梁紫左武", "破巨阴贪"},
        {STAR_PRESET_ZIYUN, "ziyun", "紫云派", "紫云派所传", "贪阴弼机", "阳武阴同", "梁紫左武", "破巨阳贪"},
    };
    static_assert(sizeof presets / sizeof presets[0] == STAR_PRESET_COUNT);
    for (const Preset &p : presets) {
        const char *rows[10] = {"廉破武阳", "机梁紫阴", "同机昌廉", "阴同机巨", p.wu,
                                "武贪梁曲", p.geng,     "巨阳曲昌", p.ren,      p.gui};
        StarTransformationPreset got{};
        ASSERT_EQ(Dll_TransformationPreset(p.preset, &got), 1) << p.key;
        EXPECT_STREQ(got.key, p.key);
        EXPECT_EQ(pan_test::Utf8(got.name, sizeof got.name), p.name) << p.key;
        EXPECT_EQ(pan_test::Utf8(got.source, sizeof got.source), p.source) << p.key;
        for (int s = 0; s < 10; ++s) {
            const std::vector<std::string> stars = Characters(rows[s]);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(Name(got.table[s][k]), FullName(stars[k])) << p.key << " " << kStems[s] << " " << k;
        }
        EXPECT_EQ(Dll_TransformationTableFault(got.table), 0) << p.key;
    }
    StarTransformationPreset untouched{};
    untouched.key[0] = 'x';
    EXPECT_EQ(Dll_TransformationPreset(STAR_PRESET_COUNT, &untouched), 0);
    EXPECT_EQ(Dll_TransformationPreset(-1, &untouched), 0);
    EXPECT_EQ(untouched.key[0], 'x');
    EXPECT_EQ(Dll_TransformationPreset(STAR_PRESET_SYSTEM, nullptr), 0);
}

// The system's preset carried as a whole table casts what the default casts,
// byte for byte, and so does the system flag whatever the table holds (it is
// not read): births every thirteenth day of the span, both sexes.
TEST(TransformationPresets, TheSystemTableIsTheDefault)
{
    const StarOptions asTable = WithPreset(STAR_PRESET_SYSTEM);
    StarOptions systemFlag = asTable;
    systemFlag.transformations = STAR_TRANSFORMATIONS_SYSTEM;
    std::memset(systemFlag.transformationTable, 0x7F, sizeof systemFlag.transformationTable);
    int failures = 0;
    for (int day = DayCount(1902, 1, 1); day <= DayCount(2050, 12, 31) && failures < 5; day += 13) {
        const double birth = day + (day % 24) / 24.0;
        const bool male = day % 2 == 0;
        Blocks plain, table, flag;
        plain.Pan(birth, male);
        ASSERT_EQ(PanEx(table, birth, male, &asTable), 1);
        ASSERT_EQ(PanEx(flag, birth, male, &systemFlag), 1);
        StarHoroscope h0{}, h1{};
        h0.version = h1.version = STAR_HOROSCOPE_VERSION;
        const double date = std::min(birth + 9000.5, DayCount(2051, 12, 31) + 0.5);
        ASSERT_EQ(Dll_Horoscope(birth, male, nullptr, date, &h0), 1);
        ASSERT_EQ(Dll_Horoscope(birth, male, &asTable, date, &h1), 1);
        if (std::memcmp(plain.bytes, table.bytes, sizeof plain.bytes) != 0
            || std::memcmp(plain.bytes, flag.bytes, sizeof plain.bytes) != 0
            || std::memcmp(&h0, &h1, sizeof h0) != 0) {
            ++failures;
            ADD_FAILURE() << "day " << day;
        }
    }
}

// The record of the palace holding `star` (a name) and the slot it takes.
struct Found {
    int record = -1, slot = -1;
};
Found FindStar(const Blocks &b, const std::string &star)
{
    for (int r = 0; r < STAR_PALACE_COUNT; ++r)
        for (int s = 0; s < STAR_STARS_SHOWN; ++s)
            if (b.Slot(r, STAR_SLOT_STAR + s) == star)
                return {r, s};
    return {};
}

// A table of one's own, every row unlike the system's, cast for the man born
// 1990-01-27 10:00 (a 庚 year; 紫微 in 丑, 天机 in 子, 天府 in 卯, 文昌 in 巳 on
// the board). The year's row 庚 紫机府昌 marks those four stars; 太阳,
// which the system's 庚 gives 禄, takes nothing. On 2020-06-15 at noon the
// decade (亥, 丁), the year (庚子), the month (辛巳), the day (己丑) and the
// hour (庚午) take the rows of their stems from the same table.
TEST(TransformationTables, ACustomTableMarksTheNatalChartAndEveryLayer)
{
    const char *const rows[10] = {"紫机府相", "阳武同廉", "贪巨梁破", "左右昌曲", "廉破武阳",
                                  "机梁紫阴", "紫机府昌", "同机昌廉", "阴同机巨", "武贪梁曲"};
    const StarOptions options = WithTable(rows);
    const double birth = Birth(1990, 1, 27, 10, 0);
    Blocks b;
    ASSERT_EQ(PanEx(b, birth, true, &options), 1);
    struct Mark {
        const char *star;
        int record;
        const char *mark;
    };
    using namespace pan_test;
    for (const Mark &m : {Mark{"紫微", Chou, "禄"}, Mark{"天机", Zi, "权"}, Mark{"天府", Mao, "科"},
                          Mark{"文昌", Si, "忌"}, Mark{"太阳", Xu, ""}, Mark{"武曲", You, ""}}) {
        const Found at = FindStar(b, m.star);
        ASSERT_EQ(at.record, m.record) << m.star;
        EXPECT_EQ(b.Slot(at.record, STAR_SLOT_TRANSFORM + at.slot), m.mark) << m.star;
        EXPECT_EQ(b.SlotCode(at.record, STAR_SLOT_TRANSFORM + at.slot), *m.mark ? STAR_CODE_TRANSFORM : 0);
    }
    StarPalaceRow palaceRows[12];
    ASSERT_EQ(Dll_PalaceRows(birth, 1, &options, palaceRows), 1);
    const StarPalaceRow &chou = palaceRows[Chou];
    EXPECT_EQ(Name(chou.star[0]), "紫微");
    EXPECT_EQ(Name(chou.transformation[0]), "禄");

    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    ASSERT_EQ(Dll_Horoscope(birth, 1, &options, Birth(2020, 6, 15, 12, 0), &h), 1);
    const struct {
        const char *layer;
        const StarHoroscopeLayer &got;
        const char *stem, *row;
    } layers[] = {{"decade", h.decade, "丁", "左右昌曲"},
                  {"year", h.year, "庚", "紫机府昌"},
                  {"month", h.month, "辛", "同机昌廉"},
                  {"day", h.day, "己", "机梁紫阴"},
                  {"hour", h.hour, "庚", "紫机府昌"}};
    for (const auto &l : layers) {
        EXPECT_EQ(Name(l.got.stem), l.stem) << l.layer;
        const std::vector<std::string> stars = Characters(l.row);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Name(l.got.transformed[k]), FullName(stars[k])) << l.layer << " " << k;
    }
}

// 中州派 gives 戊's 科 to 太阳, where the system gives it to 右弼: a man born
// 1988-05-01 12:00 (a 戊辰 year) has 太阳 科 and 右弼 plain under it.
TEST(TransformationTables, ZhongZhouGivesWusKeToTheSun)
{
    const double birth = Birth(1988, 5, 1, 12, 0);
    const StarOptions zhongZhou = WithPreset(STAR_PRESET_ZHONGZHOU);
    struct Case {
        const StarOptions *options;
        const char *sun, *youBi;
    };
    for (const Case &c : {Case{nullptr, "", "科"}, Case{&zhongZhou, "科", ""}}) {
        StarPalaceRow rows[12];
        ASSERT_EQ(Dll_PalaceRows(birth, 1, c.options, rows), 1);
        std::string sun = "?", youBi = "?";
        for (const StarPalaceRow &row : rows)
            for (int i = 0; i < row.count; ++i) {
                if (Name(row.star[i]) == "太阳")
                    sun = Name(row.transformation[i]);
                if (Name(row.star[i]) == "右弼")
                    youBi = Name(row.transformation[i]);
            }
        EXPECT_EQ(sun, c.sun);
        EXPECT_EQ(youBi, c.youBi);
    }
}

// A table the engine cannot cast is refused by every entry, which then
// writes nothing: a star that takes no transformation (天魁, 火星, 禄存), a
// cell left empty, a star twice in a stem's row, an unknown flag.
TEST(TransformationTables, TablesThatCannotBeCastAreRefused)
{
    const char *const good[10] = {"廉破武阳", "机梁紫阴", "同机昌廉", "阴同机巨", "贪阴弼机",
                                  "武贪梁曲", "阳武同阴", "巨阳曲昌", "梁紫左武", "破巨阴贪"};
    struct Case {
        const char *what;
        int stem;  // 1..10 whose row is spoiled, 0 for the flag
        const char *row;
        int32_t flag;
    };
    const Case cases[] = {
        {"天魁 takes no transformation", 1, "廉破武魁", STAR_TRANSFORMATIONS_TABLE},
        {"火星 takes no transformation", 5, "贪火弼机", STAR_TRANSFORMATIONS_TABLE},
        {"禄存 takes no transformation", 10, "破巨阴存", STAR_TRANSFORMATIONS_TABLE},
        {"an empty cell", 7, "阳武同", STAR_TRANSFORMATIONS_TABLE},
        {"a star twice in a row", 3, "同机昌同", STAR_TRANSFORMATIONS_TABLE},
        {"an unknown flag", 0, "", 2},
        {"a negative flag", 0, "", -1},
    };
    const double birth = Birth(1990, 1, 27, 10, 0);
    for (const Case &c : cases) {
        StarOptions options = WithTable(good);
        options.transformations = c.flag;
        if (c.stem)
            ReadRow(c.row, options.transformationTable[c.stem - 1]);
        EXPECT_EQ(Dll_TransformationTableFault(options.transformationTable), c.stem) << c.what;
        Blocks b;
        b.Fill(0x5A);
        const Blocks before = b;
        EXPECT_EQ(PanEx(b, birth, true, &options), 0) << c.what;
        EXPECT_EQ(std::memcmp(before.bytes, b.bytes, sizeof b.bytes), 0) << c.what;
        StarHoroscope h{};
        h.version = STAR_HOROSCOPE_VERSION;
        EXPECT_EQ(Dll_Horoscope(birth, 1, &options, Birth(2020, 1, 1, 0, 0), &h), 0) << c.what;
        EXPECT_EQ(h.nominalAge, 0);
        StarPalaceRow rows[12] = {};
        EXPECT_EQ(Dll_PalaceRows(birth, 1, &options, rows), 0) << c.what;
        EXPECT_EQ(rows[0].count, 0);
        StarFlights flights{};
        flights.version = STAR_FLIGHTS_VERSION;
        EXPECT_EQ(Dll_Flights(birth, 1, &options, &flights), 0) << c.what;
        EXPECT_EQ(flights.palace[0].stem, 0);
    }
    EXPECT_EQ(Dll_TransformationTableFault(nullptr), -1);
}

// A version 2 caller passes the first five fields only (24 bytes): the
// engine reads nothing past them (the page after them is unreadable here)
// and casts with the system's table.
TEST(TransformationTables, VersionTwoCallersPassTwentyFourBytes)
{
    const StarOptions full{2,
                           STAR_ZI_HOUR_SAME_DAY,
                           STAR_LEAP_MONTH_OWN,
                           STAR_TERMS_BY_CAST_TIME,
                           0,
                           STAR_TRANSFORMATIONS_SYSTEM,
                           {}};
    const pan_test::OptionsAtPageEnd guarded(&full, 24);
    const StarOptions *versionTwo = guarded.Get();
    ASSERT_NE(versionTwo, nullptr);
    StarOptions versionThree = full;
    versionThree.version = STAR_OPTIONS_VERSION;

    const double birth = Birth(2020, 6, 1, 23, 30);
    Blocks v2, v3;
    EXPECT_EQ(PanEx(v2, birth, false, versionTwo), 1);
    EXPECT_EQ(PanEx(v3, birth, false, &versionThree), 1);
    EXPECT_EQ(std::memcmp(v2.bytes, v3.bytes, sizeof v2.bytes), 0);
    StarFlights f2{}, f3{};
    f2.version = f3.version = STAR_FLIGHTS_VERSION;
    EXPECT_EQ(Dll_Flights(birth, 0, versionTwo, &f2), 1);
    EXPECT_EQ(Dll_Flights(birth, 0, &versionThree, &f3), 1);
    EXPECT_EQ(std::memcmp(&f2, &f3, sizeof f2), 0);
}

}  // namespace
}  // namespace star
