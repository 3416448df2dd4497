// Read locks of the log data lock against std::shared_mutex, at 1, 2, 4 and 8
// threads taking and giving back a read lock around one read of shared data:
// compare BM_RwMutexRead/threads:N with BM_SharedMutexRead/threads:N.
#include "core/runtime/threads/RwMutex.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <shared_mutex>

namespace {

korr::RwMutex gRwMutex;
std::shared_mutex gSharedMutex;
std::int64_t gShared = 42;

void BM_RwMutexRead(benchmark::State& state)
{
    std::int64_t sum = 0;
    for (auto _ : state) {
        korr::RwMutex::ReadLock lock(gRwMutex);
        sum += gShared;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_SharedMutexRead(benchmark::State& state)
{
    std::int64_t sum = 0;
    for (auto _ : state) {
        std::shared_lock lock(gSharedMutex);
        sum += gShared;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Each thread count's pair side by side in the report.
BENCHMARK(BM_RwMutexRead)->Threads(1)->UseRealTime();
BENCHMARK(BM_SharedMutexRead)->Threads(1)->UseRealTime();
BENCHMARK(BM_RwMutexRead)->Threads(2)->UseRealTime();
BENCHMARK(BM_SharedMutexRead)->Threads(2)->UseRealTime();
BENCHMARK(BM_RwMutexRead)->Threads(4)->UseRealTime();
BENCHMARK(BM_SharedMutexRead)->Threads(4)->UseRealTime();
BENCHMARK(BM_RwMutexRead)->Threads(8)->UseRealTime();
BENCHMARK(BM_SharedMutexRead)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
