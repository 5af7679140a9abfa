// Dll_PalaceRows: every star of every palace, where the palace block of
// Dll_Pan shows at most ten lines a palace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ItemCodes.h"
#include "pan_support.h"

namespace {

using star::pan_test::Blocks;
using star::pan_test::Name;

// Every chart holds each of the fourteen main stars and the fourteen
// auxiliary stars exactly once and 身 in one palace; where Dll_Pan shows a
// palace's stars, they are the first of its row, in order, with their
// transformations. Births every fifth day of the span at changing hours.
TEST(PalaceRows, EveryStarOnceAndTheBlockAsItsBeginning)
{
    const int first = star::DayCount(1902, 1, 1), last = star::DayCount(2050, 12, 31);
    int charts = 0, bodyLost = 0, failures = 0;
    for (int day = first; day <= last && failures < 5; day += 5) {
        const double birth = day + (day % 24) / 24.0 + 0.3 / 24;
        const bool male = day % 2 == 0;
        StarPalaceRow rows[12];
        ASSERT_EQ(Dll_PalaceRows(birth, male ? 1 : 0, nullptr, rows), 1);
        Blocks b;
        b.Pan(birth, male);
        ++charts;

        int seen[200] = {};
        int bodies = 0;
        bool blockHasBody = false;
        for (int r = 0; r < 12; ++r) {
            const StarPalaceRow &row = rows[r];
            bodies += row.body;
            blockHasBody = blockHasBody || b.Slot(r, STAR_SLOT_BODY) == "身";
            for (int i = 0; i < row.count; ++i)
                ++seen[row.star[i]];
            int shown = 0;
            for (int s = 0; s < STAR_STARS_SHOWN; ++s) {
                const std::string text = b.Slot(r, STAR_SLOT_STAR + s);
                if (text.empty() || text == "　")
                    continue;
                if (shown >= row.count || Name(row.star[shown]) != text
                    || b.Slot(r, STAR_SLOT_TRANSFORM + s) != Name(row.transformation[shown])) {
                    ++failures;
                    ADD_FAILURE() << "day " << day << " palace " << r + 1 << " slot " << s;
                    break;
                }
                ++shown;
            }
        }
        for (int code = star::code::ZiWei; code <= star::code::TianYue; ++code)
            if (seen[code] != 1) {
                ++failures;
                ADD_FAILURE() << "day " << day << ": " << Name(code) << " " << seen[code] << " times";
            }
        EXPECT_EQ(bodies, 1) << day;
        bodyLost += blockHasBody ? 0 : 1;
    }
    // A crowded body palace gets no 身 in the block; the rows keep it.
    std::printf("%d charts, %d without 身 in the palace block\n", charts, bodyLost);
    EXPECT_GT(bodyLost, 0);
}

TEST(PalaceRows, RefusedArguments)
{
    const double birth = star::DayCount(1990, 1, 27) + 10.0 / 24;
    EXPECT_EQ(Dll_PalaceRows(birth, 1, nullptr, nullptr), 0);
    StarPalaceRow rows[12];
    std::memset(rows, 0x5A, sizeof rows);
    const StarOptions bad{STAR_OPTIONS_VERSION,        0, 9, STAR_TERMS_BY_CAST_TIME, 0,
                          STAR_TRANSFORMATIONS_SYSTEM, {}};
    EXPECT_EQ(Dll_PalaceRows(birth, 1, &bad, rows), 0);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(rows)[0], 0x5A);
    char text[8] = "x";
    EXPECT_EQ(Dll_BrightnessName(1, text), 1);
    EXPECT_STREQ(text, "\xC3\xED");  // 庙
    EXPECT_EQ(Dll_BrightnessName(0, text), 0);
    EXPECT_EQ(Dll_BrightnessName(8, text), 0);
}

}  // namespace
