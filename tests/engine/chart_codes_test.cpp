// Dll_ChartCodes: the chart as codes, read against the same chart's text in
// the blocks of Dll_Pan (palace names, cycle slots, the lunar header line,
// the pillar block) and the rows of Dll_PalaceRows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pan_support.h"

namespace {

using star::pan_test::Blocks;
using star::pan_test::Name;

// The code of a stem or branch named by text, 0 for none.
int CodeNamed(const std::string &text, int first, int count)
{
    for (int code = first; code < first + count; ++code)
        if (Name(code) == text)
            return code;
    return 0;
}

// The year the lunar line names in its four numerals ("农历一九九零年…").
int LunarYearOf(const std::string &line)
{
    static const char *const digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "〇"};
    int year = 0, numerals = 0;
    for (size_t at = 0; at < line.size() && numerals < 4;) {
        bool found = false;
        for (int d = 0; d < 11; ++d)
            if (line.compare(at, std::strlen(digits[d]), digits[d]) == 0) {
                year = year * 10 + d % 10;
                ++numerals;
                at += std::strlen(digits[d]);
                found = true;
                break;
            }
        if (!found) {
            if (numerals > 0)
                return -1;
            ++at;
        }
    }
    return numerals == 4 ? year : -1;
}

// Births every third day of the span at changing hours, both sexes.
TEST(ChartCodes, TheBlocksAndRowsAsCodes)
{
    const int first = star::DayCount(1902, 2, 10), last = star::DayCount(2050, 12, 31);
    int failures = 0, charts = 0;
    for (int day = first; day <= last && failures < 5; day += 3) {
        const double birth = day + (day % 24) / 24.0 + 0.41 / 24;
        const bool male = day % 2 == 1;
        StarChartCodes codes{};
        codes.version = STAR_CHART_CODES_VERSION;
        ASSERT_EQ(Dll_ChartCodes(birth, male ? 1 : 0, nullptr, &codes), 1);
        StarPalaceRow rows[12];
        ASSERT_EQ(Dll_PalaceRows(birth, male ? 1 : 0, nullptr, rows), 1);
        Blocks b;
        b.Pan(birth, male);
        ++charts;
        const int before = ::testing::Test::HasFailure() ? 1 : 0;

        EXPECT_EQ(std::memcmp(codes.rows, rows, sizeof rows), 0) << day;
        int life = 0, body = 0;
        for (int r = 0; r < 12; ++r) {
            if (b.Slot(r, STAR_SLOT_PALACE_NAME) == "命宫") {
                life = r + 1;
                EXPECT_EQ(codes.bureau, b.SlotCode(r, STAR_SLOT_PALACE_NAME)) << day;
            }
            if (rows[r].body)
                body = r + 1;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Name(codes.cycles[r][c]), b.Slot(r, STAR_SLOT_BOSHI + c))
                    << day << " " << r << " " << c;
        }
        EXPECT_EQ(codes.lifePalace, life) << day;
        EXPECT_EQ(codes.bodyPalace, body) << day;
        const int year = LunarYearOf(b.Line(STAR_HEADER_LUNAR));
        ASSERT_GT(year, 1900) << b.Line(STAR_HEADER_LUNAR);
        // 1984 was a 甲子 year.
        EXPECT_EQ(Name(codes.yearStem), Name(1 + ((year - 1984) % 10 + 10) % 10)) << day;
        EXPECT_EQ(Name(codes.yearBranch), Name(11 + ((year - 1984) % 12 + 12) % 12)) << day;
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(codes.pillarStem[j], CodeNamed(b.Pillar(STAR_PILLAR_STEM, j), 1, 10)) << day;
            EXPECT_EQ(codes.pillarBranch[j], CodeNamed(b.Pillar(STAR_PILLAR_BRANCH, j), 11, 12)) << day;
        }
        if (!before && ::testing::Test::HasFailure())
            ++failures;
    }
    EXPECT_GT(charts, 17000);
}

// The options reach the codes as they reach the rows: each school's table of
// the four transformations, over births of a 戊 year.
TEST(ChartCodes, OptionsAsForTheRows)
{
    StarOptions options{};
    options.version = STAR_OPTIONS_VERSION;
    for (int preset = 0; preset < STAR_PRESET_COUNT; ++preset) {
        StarTransformationPreset p{};
        ASSERT_EQ(Dll_TransformationPreset(preset, &p), 1);
        options.transformations = STAR_TRANSFORMATIONS_TABLE;
        std::memcpy(options.transformationTable, p.table, sizeof p.table);
        for (int day = star::DayCount(1988, 3, 1); day < star::DayCount(1988, 3, 1) + 40; day += 7) {
            StarChartCodes codes{};
            codes.version = STAR_CHART_CODES_VERSION;
            StarPalaceRow rows[12];
            ASSERT_EQ(Dll_ChartCodes(day + 0.5, 1, &options, &codes), 1);
            ASSERT_EQ(Dll_PalaceRows(day + 0.5, 1, &options, rows), 1);
            EXPECT_EQ(std::memcmp(codes.rows, rows, sizeof rows), 0) << preset << " " << day;
        }
    }
}

TEST(ChartCodes, RefusedArguments)
{
    const double birth = star::DayCount(1990, 1, 27) + 10.0 / 24;
    StarChartCodes codes{};
    EXPECT_EQ(Dll_ChartCodes(birth, 1, nullptr, nullptr), 0);
    codes.version = STAR_CHART_CODES_VERSION + 1;
    codes.lifePalace = 99;
    EXPECT_EQ(Dll_ChartCodes(birth, 1, nullptr, &codes), 0);
    EXPECT_EQ(codes.lifePalace, 99);
}

}  // namespace
