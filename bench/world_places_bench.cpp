// The world place list: one look-up of a birthplace as the details page
// makes it while the user types (by name and by pinyin initials), and the
// exact look-up of command-line tools.
#include <benchmark/benchmark.h>

#include <QString>

#include "WorldPlaces.h"

namespace {

const char *const kTyped[] = {
    "纽约",      // a Chinese name
    "New York",  // an English name
    "vanc",      // the beginning of an English name
    "ny",        // pinyin initials: the whole name, then longer names
    "s",         // one letter: names and initials of hundreds of places
    "美国/ny",   // country and city
};

void BM_Search(benchmark::State &state)
{
    const QString typed = QString::fromUtf8(kTyped[state.range(0)]);
    WorldPlaces::Search(typed);  // the names are prepared on the first search
    qsizetype found = 0;
    for (auto _ : state) {
        found = WorldPlaces::Search(typed).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kTyped[state.range(0)]);
    state.counters["found"] = double(found);
}
BENCHMARK(BM_Search)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_FindPlaces(benchmark::State &state)
{
    const char *name = state.range(0) == 0 ? "纽约" : "United States/New York";
    for (auto _ : state)
        benchmark::DoNotOptimize(WorldPlaces::FindPlaces(name));
    state.SetLabel(name);
}
BENCHMARK(BM_FindPlaces)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
