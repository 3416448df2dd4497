// Releasing log data requests while others are outstanding: the release of
// a record searches the pool's in-use list from its front, so its cost
// grows with the requests still held. BM_RequestCycle/10000 beside
// BM_RequestCycle/100 is one request handed out, worked, drained and
// released; BM_PooledRelease/N the pool's own acquire and release of a
// record beside N held ones.
#include "WxBenchmarkMain.h"
#include "analysis/logdata/LogDataRequest.h"
#include "analysis/logs/PooledList.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <vector>
#include <wx/app.h>

namespace {

class BenchLogFile : public lumo::LogDataFutureOwner
{
public:
    void futureReleased(lumo::LogDataFuture& future) override { pool.futureReleased(future); }
    bool futureResult(const lumo::LogDataFuture& future, lumo::LogDataRanges& ranges) override
    {
        return pool.futureResult(future, ranges);
    }
    // One request through the loader's side and the main thread's drain.
    lumo::LogDataFutureHandle served()
    {
        lumo::LogDataFutureHandle handle = pool.request(1, 2, nullptr);
        pool.finish(pool.takeWaiting());
        pool.drainFinished();
        return handle;
    }

    korr::CriticalSection lock;
    std::condition_variable_any wake;
    lumo::LogDataRequestPool pool{*this, lock, wake};
};

void pump()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

void BM_RequestCycle(benchmark::State& state)
{
    BenchLogFile log;
    std::vector<lumo::LogDataFutureHandle> held;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        held.push_back(log.served());
    pump();
    std::int64_t n = 0;
    for (auto _ : state) {
        lumo::LogDataFutureHandle handle = log.served();
        handle.reset();
        if ((++n & 1023) == 0)
            pump();
    }
    pump();
    state.SetItemsProcessed(state.iterations());
}

void BM_PooledRelease(benchmark::State& state)
{
    korr::CriticalSection lock;
    lumo::PooledList<lumo::LogDataRequest> pool(lock, 64, 64);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        pool.acquire();
    for (auto _ : state) {
        lumo::LogDataRequest* request = pool.acquire();
        benchmark::DoNotOptimize(pool.release(request));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_RequestCycle)->Arg(100)->Arg(10000);
BENCHMARK(BM_PooledRelease)->Arg(100)->Arg(10000);

int main(int argc, char** argv)
{
    return runBenchmarksWithWx(argc, argv);
}
