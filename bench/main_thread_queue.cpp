// The main-thread signal queue against the GUI library's own call queue: four
// producer threads post 1,000,000 calls each while the main thread runs them
// (BM_PostSignal against BM_CallAfter), and the once-only post with 10,000
// entries waiting against a plain post.
#include "RatioReporter.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>

namespace {

constexpr int kProducers = 4;
constexpr int kPostsEach = 1000000;
constexpr long kTotal = long(kProducers) * kPostsEach;

// Runs the producers and has the main thread process pending events until
// every call has run.
template <class Post>
void runProducers(const std::atomic<long>& done, Post post)
{
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&] {
            for (int i = 0; i < kPostsEach; ++i)
                post();
        });
    while (done.load(std::memory_order_relaxed) < kTotal)
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    for (auto& t : producers)
        t.join();
}

void BM_PostSignal(benchmark::State& state)
{
    korr::Signal0 signal;
    std::atomic<long> done{0};
    signal.connect([&done] { done.fetch_add(1, std::memory_order_relaxed); });
    for (auto _ : state) {
        done = 0;
        runProducers(done, [&signal] { korr::postSignalToMainThread(signal); });
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}

void BM_CallAfter(benchmark::State& state)
{
    std::atomic<long> done{0};
    wxAppConsole* app = wxAppConsole::GetInstance();
    for (auto _ : state) {
        done = 0;
        runProducers(done, [&done, app] {
            app->CallAfter([&done] { done.fetch_add(1, std::memory_order_relaxed); });
        });
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}

// A queue with `waiting` distinct signals waiting; each iteration is a
// once-only post of the last of them (a full scan that finds it) or a plain
// post that is then taken back out by a dispatch of an empty run.
struct Waiting
{
    explicit Waiting(int count)
    {
        queue.open();
        for (int i = 0; i < count; ++i) {
            signals.push_back(std::make_unique<korr::Signal0>());
            queue.post(signals.back()->impl());
        }
    }
    korr::MainThreadQueue queue;
    std::vector<std::unique_ptr<korr::Signal0>> signals;
};

void BM_PostOnceWaiting(benchmark::State& state)
{
    Waiting w(int(state.range(0)));
    const std::weak_ptr<korr::SignalImpl<>> last = w.signals.back()->impl();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.queue.postOnce(last));
    state.SetItemsProcessed(state.iterations());
}

void BM_PostPlain(benchmark::State& state)
{
    Waiting w(0);
    korr::Signal0 signal;
    const std::weak_ptr<korr::SignalImpl<>> ref = signal.impl();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.queue.post(ref));
        if (++n == 1000) {
            state.PauseTiming();
            w.queue.emitQueuedSignals();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PostSignal)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallAfter)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostOnceWaiting)->Arg(1)->Arg(10000);
BENCHMARK(BM_PostPlain);

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    auto has = [&s](const char* name) { return s.count(name) != 0; };
    std::printf("\nRatios and aims:\n");
    const char* ours = "BM_PostSignal/iterations:3/real_time";
    const char* callAfter = "BM_CallAfter/iterations:3/real_time";
    if (has(ours) && has(callAfter))
        std::printf("  4 x 1,000,000 posts / CallAfter            %6.2f   aim <= 1     %s\n",
                    s[ours] / s[callAfter], s[ours] <= s[callAfter] ? "met" : "missed");
    const char* scan = "BM_PostOnceWaiting/10000";
    const char* plain = "BM_PostPlain";
    if (has(scan) && has(plain))
        std::printf("  once-only with 10,000 waiting / plain post %6.0f\n", s[scan] / s[plain]);
    return 0;
}
