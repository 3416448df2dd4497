// Message formatting through the format chain beside snprintf of the same text
// into a buffer. Both build "Value of Channel is 42 at 3.25 ms" from a string,
// an int and a double; the format text exists before the loop in both.
#include "core/foundation/base/String.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const char* const kName = "Channel";
const int kCount = 42;
const double kValue = 3.25;

void BM_FormatChain(benchmark::State& state)
{
    const korr::String format(L"Value of %1 is %2 at %3 ms");
    const korr::String name(kName);
    for (auto _ : state) {
        korr::String text = format.arg(name).arg(kCount).arg(kValue);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatChain);

void BM_Snprintf(benchmark::State& state)
{
    char buffer[128];
    for (auto _ : state) {
        int length = std::snprintf(buffer, sizeof buffer, "Value of %s is %d at %g ms", kName,
                                   kCount, kValue);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Snprintf);

} // namespace

BENCHMARK_MAIN();
