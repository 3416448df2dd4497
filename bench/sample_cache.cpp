// A sample cache of 10 million values filled and read back in runs of 256
// items, in memory and in its temporary file, beside a std::vector of the
// same items: compare BM_SampleCacheMemory and BM_SampleCacheFile with
// BM_Vector (items per second).
#include "analysis/logs/SampleCache.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using lumo::CachedValue;

constexpr std::uint32_t kItems = 10'000'000;
constexpr std::uint32_t kRun = 256;

std::vector<CachedValue> run()
{
    std::vector<CachedValue> items(kRun);
    for (std::uint32_t i = 0; i < kRun; ++i)
        items[i] = CachedValue{float(i), i};
    return items;
}

void BM_Vector(benchmark::State& state)
{
    const std::vector<CachedValue> items = run();
    CachedValue out[kRun];
    std::uint64_t sum = 0;
    for (auto _ : state) {
        std::vector<CachedValue> store(kItems);
        for (std::uint32_t at = 0; at < kItems; at += kRun)
            std::copy(items.begin(), items.begin() + std::min(kRun, kItems - at),
                      store.begin() + at);
        for (std::uint32_t at = 0; at < kItems; at += kRun) {
            const std::uint32_t n = std::min(kRun, kItems - at);
            std::copy(store.begin() + at, store.begin() + at + n, out);
            sum += out[n - 1].word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void fillAndRead(benchmark::State& state, bool inFile)
{
    const std::vector<CachedValue> items = run();
    CachedValue out[kRun];
    std::uint64_t sum = 0;
    for (auto _ : state) {
        lumo::ValueSampleCache cache;
        // Without a resize the memory store grows block by block as it is
        // written; with one, 80 MB go to a temporary file.
        if (inFile)
            cache.resize(kItems);
        for (std::uint32_t at = 0; at < kItems; at += kRun)
            cache.write(at, items.data(), std::min(kRun, kItems - at));
        for (std::uint32_t at = 0; at < kItems; at += kRun) {
            const std::uint32_t n = cache.read(at, out, kRun);
            sum += out[n - 1].word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_SampleCacheMemory(benchmark::State& state)
{
    fillAndRead(state, false);
}

void BM_SampleCacheFile(benchmark::State& state)
{
    fillAndRead(state, true);
}

} // namespace

BENCHMARK(BM_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleCacheMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleCacheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
