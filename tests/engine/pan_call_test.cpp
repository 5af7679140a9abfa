// Dll_Pan call by call: the star walk of one palace, and the safety of every
// call over the whole range: no allocation, nothing written outside the
// blocks, the same blocks whatever they held before.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CivilDate.h"
#include "Render.h"
#include "pan_support.h"
#include "star.h"

// ---- Counting allocator: every operator new of the process is counted while
// `g_counting` is set.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void *operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
// Kept out of line: inlined, the compiler would see the memory of operator new
// given to free and warn of a mismatch that is none here.
[[gnu::noinline]] void operator delete(void *p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void *p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void *p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace star::pan_test;

// ---- The star walk of one palace ---------------------------------------------

struct WalkCase {
    const char *what;
    std::vector<int32_t> stars;                      // row slots 2.. (item codes)
    std::vector<int32_t> bright;                     // attribute cells beside them
    std::vector<std::pair<int, std::string>> texts;  // palace slot, expected text
    std::vector<std::pair<int, int32_t>> codes;      // palace slot, expected code
};

TEST(PanStarWalk, BodyMarkerLinesAndShift)
{
    const WalkCase cases[] = {
        // clang-format off
        {"a star after the marker is shown one slot lower",
         {36, 64, 50, 35, 70}, {1, 0, 2, 0, 0},
         {{0, "紫微"}, {10, "庙"}, {20, "禄"}, {1, "文昌"}, {11, "旺"}, {2, "天刑"}, {12, ""},
          {3, ""}, {9, "　"}, {19, "　"}, {56, "身"}},
         {{0, 1}, {10, 5}, {20, 10}, {1, 2}, {11, 5}, {21, 0}, {2, 0}, {12, 5}, {3, 0}, {13, 0},
          {9, 0}, {56, 13}}},
        {"nine stars before the marker: no mark",
         {68, 69, 70, 71, 72, 73, 74, 75, 76, 35, 77}, {},
         {{0, "台辅"}, {8, "三台"}, {9, ""}, {19, ""}, {56, ""}},
         {{8, 0}, {18, 5}, {9, 0}, {19, 0}, {56, 0}}},
        {"eight lines before the marker: the mark is taken, nothing after it",
         {36, 64, 37, 65, 68, 69, 70, 71, 35, 72}, {1, 0, 2, 0, 0, 0, 0, 0, 0, 0},
         {{0, "紫微"}, {20, "禄"}, {1, "天机"}, {21, "权"}, {5, "天姚"}, {6, ""}, {9, "　"},
          {56, "身"}},
         {{6, 0}, {16, 0}, {56, 13}}},
        {"nine lines of stars and transformations before the marker: no mark",
         {36, 64, 37, 65, 38, 66, 39, 67, 40, 35}, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0},
         {{3, "武曲"}, {23, "忌"}, {4, "天同"}, {14, "庙"}, {5, ""}, {9, ""}, {56, ""}},
         {{3, 1}, {23, 10}, {4, 1}, {5, 0}, {56, 0}}},
        {"ten stars: the tenth is never shown",
         {68, 69, 70, 71, 72, 73, 74, 75, 76, 77}, {},
         {{8, "三台"}, {9, ""}, {19, ""}},
         {{8, 0}, {18, 5}, {9, 0}, {19, 0}}},
        {"a short row leaves the other slots empty",
         {42, 58}, {2, 1},
         {{0, "天府"}, {10, "旺"}, {1, "禄存"}, {11, "庙"}, {2, ""}, {12, ""}},
         {{0, 1}, {1, 2}, {2, 0}, {12, 0}}},
        // clang-format on
    };
    for (const auto &c : cases) {
        int32_t row[27] = {}, attributes[27] = {};
        row[0] = 23;
        row[1] = 1;
        for (size_t i = 0; i < c.stars.size(); ++i)
            row[2 + i] = c.stars[i];
        for (size_t i = 0; i < c.bright.size(); ++i)
            attributes[2 + i] = c.bright[i];
        char record[STAR_PALACE_RECORD_SIZE] = {};
        star::RenderPalaceStars(row, attributes, record);
        for (const auto &[slot, text] : c.texts)
            EXPECT_EQ(Utf8(record + STAR_SLOT_SIZE * slot, STAR_SLOT_TEXT_SIZE), text)
                << c.what << ", slot " << slot;
        for (const auto &[slot, code] : c.codes)
            EXPECT_EQ(Code(record + STAR_SLOT_SIZE * slot), code) << c.what << ", slot " << slot;
    }
}

// ---- Every call ---------------------------------------------------------------

TEST(Pan, ReservedArgumentHasNoEffect)
{
    for (double birth : {Birth(1990, 1, 27, 10, 0), Birth(2034, 1, 5, 23, 30)}) {
        Blocks first;
        first.SetName(Gbk("王五"));
        first.Pan(birth, false, 1);
        for (int32_t reserved :
             {0, -1, 2, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
            Blocks other;
            other.SetName(Gbk("王五"));
            other.Pan(birth, false, reserved);
            EXPECT_EQ(std::memcmp(first.bytes, other.bytes, sizeof first.bytes), 0) << reserved;
        }
    }
}

TEST(Pan, SameBlocksWhateverTheyHeldBefore)
{
    Blocks a, b;
    a.Fill(0x00);
    b.Fill(0xFF);
    a.SetName("x");
    b.SetName("x");
    a.Pan(Birth(1999, 9, 9, 9, 9), true);
    b.Pan(Birth(1999, 9, 9, 9, 9), true);
    // Only the bytes up to each NUL count; compare the decoded texts and codes.
    for (int r = 0; r < 12; ++r)
        for (int s = 0; s < STAR_SLOTS_PER_PALACE; ++s) {
            EXPECT_EQ(a.Slot(r, s), b.Slot(r, s));
            EXPECT_EQ(a.SlotCode(r, s), b.SlotCode(r, s));
        }
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(a.Line(l), b.Line(l));
}

TEST(Pan, AllocatesNothing)
{
    Blocks b;
    b.Pan(Birth(2000, 1, 1, 0, 0), true);  // warm-up
    g_allocations = 0;
    g_counting = true;
    b.Pan(Birth(1990, 1, 27, 10, 0), true);
    b.Pan(Birth(2034, 1, 5, 23, 30), false);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

// Outside the supported span the output means nothing, but every write stays
// inside the blocks and every text inside its cell.
TEST(Pan, BadInstantsStayInsideTheBlocks)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double births[] = {std::nan(""),
                             inf,
                             -inf,
                             1e300,
                             -1e300,
                             0.0,
                             -1.0,
                             Birth(1900, 1, 1, 0, 0),
                             Birth(2099, 12, 31, 23, 59),
                             3.0e9,
                             std::numeric_limits<double>::denorm_min()};
    for (double birth : births) {
        Blocks b;
        b.SetName("name");
        b.Pan(birth, true);
        EXPECT_TRUE(b.GuardsIntact()) << birth;
        for (int l = 0; l < STAR_HEADER_LINES; ++l)
            EXPECT_LT(strnlen(b.At(Blocks::kHeader + 31 * l), 31), 31u) << birth;
    }
}

// One call's invariants: guards intact, the never-written slots and lines
// empty, exactly one 命宫, fourteen main stars, a decimal start age.
::testing::AssertionResult CheckCall(const Blocks &b)
{
    if (!b.GuardsIntact())
        return ::testing::AssertionFailure() << "guard bytes changed";
    int lifePalaces = 0, mainStars = 0;
    for (int r = 0; r < 12; ++r) {
        for (int s = 0; s < STAR_SLOTS_PER_PALACE; ++s) {
            const char *slot = b.SlotAt(r, s);
            if (strnlen(slot, STAR_SLOT_TEXT_SIZE) == STAR_SLOT_TEXT_SIZE)
                return ::testing::AssertionFailure() << "slot " << s << " without NUL";
            const bool neverWritten = (s >= 30 && s < 50) || s >= 57;
            if (neverWritten && (slot[0] != 0 || Code(slot) != 0))
                return ::testing::AssertionFailure() << "slot " << s << " of record " << r << " written";
            if (s < STAR_STARS_SHOWN && Code(slot) == STAR_CODE_MAIN)
                ++mainStars;
        }
        // 命宫 is GBK C3FC B9AC.
        if (std::strcmp(b.SlotAt(r, STAR_SLOT_PALACE_NAME), "\xC3\xFC\xB9\xAC") == 0)
            ++lifePalaces;
    }
    for (int l = 5; l < 8; ++l)
        if (b.At(Blocks::kHeader + 31 * l)[0] != 0)
            return ::testing::AssertionFailure() << "line " << l;
    if (lifePalaces != 1)
        return ::testing::AssertionFailure() << lifePalaces << " life palaces";
    if (mainStars != 14)
        return ::testing::AssertionFailure() << mainStars << " main stars";
    const char *age = b.At(Blocks::kLuck);
    const size_t digits = strnlen(age, STAR_LUCK_CELL_SIZE);
    if (digits == 0 || digits >= STAR_LUCK_CELL_SIZE)
        return ::testing::AssertionFailure() << "start age";
    for (size_t i = 0; i < digits; ++i)
        if (age[i] < '0' || age[i] > '9')
            return ::testing::AssertionFailure() << "start age not decimal";
    return ::testing::AssertionSuccess();
}

// Every day of 1902-2050 at 00:30, 11:00 and 23:30, with a 30-byte name:
// about half a minute under the sanitizers. STAR_PAN_DAY_STEP=N samples every
// Nth day instead.
TEST(Pan, EveryDayOfTheSupportedYears)
{
    const char *stepText = std::getenv("STAR_PAN_DAY_STEP");
    const int step = stepText && std::atoi(stepText) > 0 ? std::atoi(stepText) : 1;
    const std::string name = Gbk("一二三四五六七八九十甲乙丙丁戊");
    const int first = star::DayCount(1902, 1, 1), last = star::DayCount(2050, 12, 31);
    const int minutes[] = {30, 11 * 60, 23 * 60 + 30};
    Blocks b;
    int failures = 0;
    for (int day = first; day <= last && failures < 5; day += step) {
        for (int m : minutes) {
            b.Fill(static_cast<unsigned char>(day));
            b.SetName(name);
            b.Pan(day + m / 1440.0, (day + m) % 2 == 0);
            const auto result = CheckCall(b);
            if (!result) {
                ++failures;
                ADD_FAILURE() << "day " << day << " minute " << m << ": " << result.message();
            }
        }
    }
}

}  // namespace
