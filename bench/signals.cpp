// Signal emission against the plain loop of virtual calls it replaces, for the
// same number of receivers: compare BM_SignalEmit/N with BM_VirtualCallLoop/N.
#include "core/foundation/signals/Signal.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

struct Listener
{
    virtual ~Listener() = default;
    virtual void onValue(int value) = 0;
};

struct Receiver : korr::GuardedObject, Listener
{
    void onValue(int value) override { total += value; }
    long total = 0;
};

std::vector<std::unique_ptr<Receiver>> makeReceivers(std::int64_t count)
{
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (std::int64_t i = 0; i < count; ++i)
        receivers.push_back(std::make_unique<Receiver>());
    return receivers;
}

void BM_SignalEmit(benchmark::State& state)
{
    auto receivers = makeReceivers(state.range(0));
    korr::Signal1<int> signal;
    for (auto& r : receivers)
        signal.connect(r.get(), &Receiver::onValue);
    int value = 0;
    for (auto _ : state)
        signal(++value);
    benchmark::DoNotOptimize(receivers.front()->total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VirtualCallLoop(benchmark::State& state)
{
    auto receivers = makeReceivers(state.range(0));
    std::vector<Listener*> listeners;
    for (auto& r : receivers)
        listeners.push_back(r.get());
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (Listener* listener : listeners)
            listener->onValue(value);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(receivers.front()->total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each size's pair side by side in the report.
BENCHMARK(BM_SignalEmit)->Arg(1);
BENCHMARK(BM_VirtualCallLoop)->Arg(1);
BENCHMARK(BM_SignalEmit)->Arg(10);
BENCHMARK(BM_VirtualCallLoop)->Arg(10);
BENCHMARK(BM_SignalEmit)->Arg(1000);
BENCHMARK(BM_VirtualCallLoop)->Arg(1000);

BENCHMARK_MAIN();
