// One Dll_Pan call: both charts cast and rendered into the four blocks.
#include <benchmark/benchmark.h>

#include <cstring>

#include "CivilDate.h"
#include "star.h"

namespace {

struct Blocks {
    char palaces[STAR_PALACE_BLOCK_SIZE];
    char header[STAR_HEADER_BLOCK_SIZE];
    char pillars[STAR_PILLAR_BLOCK_SIZE];
    char luck[STAR_LUCK_BLOCK_SIZE];
};

// A fixed birth, as the chart page draws it over and over.
void BM_PanOneBirth(benchmark::State &state)
{
    Blocks b{};
    const double birth = star::DayCount(1990, 1, 27) + 10.0 / 24;
    for (auto _ : state) {
        std::memcpy(b.header, "\xD5\xC5\xC8\xFD", 5);  // 张三 and its NUL
        Dll_Pan(birth, 1, 1, b.palaces, b.header, b.pillars, b.luck);
        benchmark::DoNotOptimize(b.palaces[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PanOneBirth);

// Births spread over the supported years, so no call repeats the last.
void BM_PanSpreadBirths(benchmark::State &state)
{
    Blocks b{};
    const int first = star::DayCount(1902, 1, 1), span = star::DayCount(2050, 12, 31) - first;
    int i = 0;
    for (auto _ : state) {
        i = (i + 7919) % span;
        std::memcpy(b.header, "\xD5\xC5\xC8\xFD", 5);
        Dll_Pan(first + i + (i % 1440) / 1440.0, static_cast<uint8_t>(i & 1), 1, b.palaces, b.header,
                b.pillars, b.luck);
        benchmark::DoNotOptimize(b.palaces[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PanSpreadBirths);

// Dll_PanEx under conventions other than the defaults, and the turn into
// true solar time, as a chart cast by a member's choices takes them.
void BM_PanExSameDayOwnLeap(benchmark::State &state)
{
    Blocks b{};
    const StarOptions options{STAR_OPTIONS_VERSION,
                              STAR_ZI_HOUR_SAME_DAY,
                              STAR_LEAP_MONTH_OWN,
                              STAR_TERMS_BY_CAST_TIME,
                              0,
                              STAR_TRANSFORMATIONS_SYSTEM,
                              {}};
    const double birth = star::DayCount(2020, 6, 1) + 23.5 / 24;
    for (auto _ : state) {
        std::memcpy(b.header, "\xD5\xC5\xC8\xFD", 5);
        Dll_PanEx(birth, 0, &options, b.palaces, b.header, b.pillars, b.luck);
        benchmark::DoNotOptimize(b.palaces[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PanExSameDayOwnLeap);

// The overlays of a date: the natal chart, the date's calendar and six layers.
void BM_HoroscopeOfADate(benchmark::State &state)
{
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    const double birth = star::DayCount(1990, 1, 27) + 10.0 / 24;
    const int first = star::DayCount(1990, 1, 27);
    int day = 0;
    for (auto _ : state) {
        day = day > 20000 ? 0 : day + 1;
        Dll_Horoscope(birth, 1, nullptr, first + day, &h);
        benchmark::DoNotOptimize(h.day.lifePalace);
    }
}
BENCHMARK(BM_HoroscopeOfADate);

void BM_TrueSolarTime(benchmark::State &state)
{
    StarSolarTime t{};
    const double first = star::DayCount(1902, 1, 1);
    double offset = 0;
    for (auto _ : state) {
        offset = offset > 50000 ? 0 : offset + 0.37;  // within the span of births
        Dll_TrueSolarTime(first + offset, 116.3, &t);
        benchmark::DoNotOptimize(t.apparent);
    }
}
BENCHMARK(BM_TrueSolarTime);

}  // namespace
