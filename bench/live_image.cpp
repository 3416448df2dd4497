// Live blocks kept in the ECU's image, against the registry alone, in one run.
//
// 500 two-byte channels outside the calibration memory (the unit's RAM),
// each with a listener. One round delivers a new sample to every channel,
// as the live-data engine does on the main thread:
//   - BM_EcuRegistry: the ECU's own registry, whose global listener writes
//     each block into the image (compare, store, volatileChanged, changed)
//     before the channel's listener runs;
//   - BM_BareRegistry: a comms API's registry with the same listeners and
//     no image (the baseline).
// Reported per round; x_base is the ECU's time over the bare one.
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/transactions/Ecu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace vellora;

constexpr int kChannels = 500;
constexpr std::uint32_t kCal = 0x4000;
constexpr std::uint32_t kLive = 0x8000;

struct Sink
{
    std::uint64_t sum = 0;
    void onData(const DataListenerRecord& record, std::uint32_t, std::uint32_t)
    {
        sum += record.data[0];
    }
};

std::shared_ptr<Vdf> makeDefinition()
{
    auto definition = std::make_shared<Vdf>();
    Region* cal = definition->createRegion();
    cal->setName(korr::String("CAL"));
    cal->setRange(kCal, 0x100);
    cal->setPresent(true);
    return definition;
}

void listenAll(DataListenerRegistry& registry, Sink& sink)
{
    for (int c = 0; c < kChannels; ++c) {
        DataListener listener;
        listener.callback = DataListenerCallback::of<Sink, &Sink::onData>(&sink);
        listener.address = kLive + 2 * std::uint32_t(c);
        listener.size = 2;
        registry.add(listener);
    }
}

// Nanoseconds per round.
double deliverRounds(benchmark::State& state, DataListenerRegistry& registry, Sink& sink)
{
    std::uint16_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++value;
        const std::uint8_t bytes[] = {std::uint8_t(value), std::uint8_t(value >> 8)};
        for (int c = 0; c < kChannels; ++c)
            registry.dispatch(EcuDataRef{kLive + 2 * std::uint32_t(c), 2, 0}, bytes, 0, 0);
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sink.sum);
    return std::chrono::duration<double, std::nano>(end - start).count() /
           double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

double g_bareNs = 0;

void BM_BareRegistry(benchmark::State& state)
{
    CommsApi api(nullptr);
    Sink sink;
    listenAll(api.dataListeners(), sink);
    g_bareNs = deliverRounds(state, api.dataListeners(), sink);
}

void BM_EcuRegistry(benchmark::State& state)
{
    std::shared_ptr<Vdf> definition = makeDefinition();
    auto image = std::make_shared<Calibration>(definition);
    Ecu ecu(nullptr);
    ecu.setDefinition(definition.get());
    ecu.attachCalibration(image);
    int volatileSignals = 0;
    ecu.volatileChanged.connect([&](const std::vector<ChangeDetail>&) { ++volatileSignals; });
    Sink sink;
    listenAll(ecu.commsApi().dataListeners(), sink);
    const double ns = deliverRounds(state, ecu.commsApi().dataListeners(), sink);
    if (g_bareNs > 0)
        state.counters["x_base"] = ns / g_bareNs;
    if (volatileSignals == 0)
        state.SkipWithError("the image kept no live block");
    ecu.attachCalibration(nullptr);
}

} // namespace

BENCHMARK(BM_BareRegistry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcuRegistry)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
