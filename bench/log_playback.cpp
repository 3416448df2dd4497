// Log playback against its baseline, in one run.
//
// A memory log of 500 channels, channel c sampled every 1 + (c % 10) ms
// (1 kHz down to 100 Hz), plays at rate 1.0 for its whole length into the
// registry of a comms API that has a listener on each of the 500 mapped
// parameters; the benchmark's main thread is the program's main thread (it
// runs what the playback thread posts). Reported:
//   - cpu_per_log_s: process CPU seconds (both threads) per second of log;
//   - base_cpu_per_log_s: the same channels read start to end with the
//     sample cursor alone, per second of log;
//   - x_base: their ratio (aim: at most 2);
//   - floor_cpu_per_log_s: the work no playback can leave out, in a plain
//     loop on one thread: the cursors read in playback's order, and the
//     newest 8 due samples of each channel and cycle turned into the
//     parameter's bytes and dispatched to the same listeners;
//   - x_floor: playback against that floor;
//   - paced_floor_cpu_per_log_s, x_paced_floor: the floor's loop paced as
//     playback is, each cycle at its time in real time with the thread
//     asleep in between (a sleeping core's caches go cold), and playback
//     against it;
//   - sliced_cpu_per_log_s: for comparison, the same reading in playback's
//     order (every channel up to each cycle's time in turn);
//   - latency_p50_ms, latency_p99_ms: for every delivered sample, the wall
//     time from when it was due (its log time after the start) to its
//     arrival at the listener (aim: p99 under the 40 ms wake). The arrival
//     is the time the main thread took up the posted call that delivered
//     it (a pass takes well under a millisecond), so that the listener
//     itself stays as cheap as a real one and the clock is not read for
//     every sample.
#include "app/logging/LogPlaybackHandler.h"

#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "app/calmodel/ISession.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumo::TimeValue;
using Clock = std::chrono::steady_clock;

constexpr int kChannels = 500;
constexpr TimeValue kMs = 1'000'000;
constexpr TimeValue kLogLength = 3'000 * kMs;
constexpr std::uint32_t kBase = 0x10000;

TimeValue periodOf(int channel)
{
    return (1 + channel % 10) * kMs;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

lumo::ChannelProcessingQueue& quietQueue()
{
    static lumo::ChannelProcessingQueue queue(
        1, [](const lumo::LimitThreadTask&, const std::atomic<bool>&) {});
    return queue;
}

class BenchSession : public korr::GuardedObject, public korr::ISession
{
public:
    vellora::Ecu* ecu() const override { return nullptr; }
    vellora::Vdf* vdf() const override { return definition; }
    korr::ModelManager* modelManager() const override { return nullptr; }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override {}
    korr::RangeMode rangeModePreference() const override { return korr::RangeMode{}; }
    vellora::Vdf* definition = nullptr;
};

struct Fixture
{
    Fixture()
    {
        lumo::test::MemoryLog log;
        for (int c = 0; c < kChannels; ++c) {
            const TimeValue period = periodOf(c);
            std::vector<double> values;
            for (TimeValue t = 0; t < kLogLength; t += period)
                values.push_back(double(values.size() % 60000));
            const std::string name = "Channel " + std::to_string(c);
            log.addEvenly(name.c_str(), "", period, values).autoRange = false;
            vellora::Parameter* p = definition.createParameter();
            p->setName(korr::String(name.c_str()));
            p->setAddress(kBase + 2 * std::uint32_t(c), 2);
            p->setDataType(7);
            mappings.emplace_back(korr::String(name.c_str()), korr::String(name.c_str()));
            mappings.back().resolve(&definition);
            samples += values.size();
        }
        log.updateDuration();
        source = new lumo::test::MemoryLogSource(nullptr, log);
        source->setProcessingQueue(&quietQueue());
        if (!source->openFile(korr::String("bench.mem"), nullptr)) {
            std::fprintf(stderr, "log_playback: the log did not open\n");
            std::exit(1);
        }
        session.definition = &definition;
    }

    vellora::Vdf definition;
    BenchSession session;
    korr::RCPtr<lumo::test::MemoryLogSource> source;
    txcore::LogChannelMappingList mappings;
    std::size_t samples = 0;
};

Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

// The main thread's queue of posted calls.
struct MainQueue
{
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> calls;

    void post(std::function<void()> call)
    {
        {
            std::lock_guard g(lock);
            calls.push_back(std::move(call));
        }
        wake.notify_one();
    }
    // Runs what arrives until the deadline; `taken` is the time each call
    // was taken up.
    void runUntil(Clock::time_point end, const std::function<bool()>& done,
                  Clock::time_point& taken)
    {
        while (Clock::now() < end && !done()) {
            std::deque<std::function<void()>> now;
            {
                std::unique_lock g(lock);
                wake.wait_until(g, std::min(end, Clock::now() + std::chrono::milliseconds(50)),
                                [&] { return !calls.empty(); });
                now.swap(calls);
            }
            for (auto& call : now) {
                taken = Clock::now();
                call();
            }
        }
    }
};

struct Latencies
{
    Clock::time_point start;
    Clock::time_point now;
    std::vector<double> ms;
};

// The benchmark's listener: the delay of each sample from its due time.
void onSample(void* o, const vellora::DataListenerRecord& r, std::uint32_t, std::uint32_t)
{
    auto* lat = static_cast<Latencies*>(o);
    const unsigned index = unsigned(r.data[0]) | unsigned(r.data[1]) << 8;
    const TimeValue due = TimeValue(index) * periodOf(int(r.serial));
    const double late = std::chrono::duration<double, std::milli>(lat->now - lat->start).count() -
                        double(due) / 1e6;
    lat->ms.push_back(late);
}

vellora::DataListener listenerOf(int channel, Latencies& latencies)
{
    vellora::DataListener l;
    l.address = kBase + 2 * std::uint32_t(channel);
    l.size = 2;
    l.serial = std::uint32_t(channel);
    l.callback = {&latencies, &onSample};
    return l;
}

// The floor: what every playback does for the same log and listeners, as a
// plain loop. Returns the samples dispatched.
std::size_t floorPass(Fixture& f, Latencies& latencies, bool paced)
{
    vellora::DataListenerRegistry registry;
    for (int c = 0; c < kChannels; ++c)
        registry.add(listenerOf(c, latencies));
    const auto channels = f.source->channelsState()->data;
    struct Lane
    {
        lumo::LogSampleCursor cursor;
        vellora::EcuObject* target = nullptr;
        const txcore::LogChannelMapping* mapping = nullptr;
    };
    std::vector<Lane> lanes(channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        lanes[c].cursor.attach(channels[c]);
        lanes[c].cursor.seekIndex(0);
        lanes[c].mapping = &f.mappings[c];
        lanes[c].target = f.mappings[c].target.get();
    }
    constexpr std::size_t keep = txcore::LogPlaybackHandler::kDeliveredPerChannel;
    korr::TypedNumber due[keep];
    std::size_t dispatched = 0;
    const TimeValue cycle = txcore::LogPlaybackHandler::kCycleMs * kMs;
    for (TimeValue until = cycle; until < kLogLength + cycle; until += cycle) {
        latencies.now = latencies.start + std::chrono::nanoseconds(until);
        if (paced)
            std::this_thread::sleep_until(latencies.now);
        for (Lane& lane : lanes) {
            std::size_t n = 0;
            while (!lane.cursor.isExhausted() && lane.cursor.time() < until) {
                due[n++ % keep] = lane.cursor.value();
                lane.cursor.next();
            }
            const vellora::EcuDataRef reference = lane.target->address();
            for (std::size_t i = n > keep ? n - keep : 0; i < n; ++i) {
                const vellora::Var physical =
                    lane.mapping->scaling.apply(vellora::Var::fromTypedNumber(due[i % keep]));
                const vellora::Var raw = lane.target->scaledToRaw(physical, vellora::SiteIndex{});
                const vellora::EcuRaw bytes = lane.target->encodeRaw(raw, lane.target->rawType());
                registry.dispatch(reference, bytes.data.data(), std::uint32_t(until / 1000), 0);
                ++dispatched;
            }
        }
    }
    return dispatched;
}

void BM_Playback(benchmark::State& state)
{
    Fixture& f = fixture();
    double cpu = 0;
    double logSeconds = 0;
    std::vector<double> all;
    for (auto _ : state) {
        MainQueue queue;
        vellora::CommsApi api(nullptr);
        Latencies latencies;
        // Room for every sample, so that the listener's own bookkeeping
        // does not grow a vector inside the measured time.
        latencies.ms.reserve(f.samples);
        std::vector<vellora::DataListener> listeners;
        for (int c = 0; c < kChannels; ++c)
            api.addDataListener(listenerOf(c, latencies));
        txcore::LogPlaybackHandler handler(
            [&queue](std::function<void()> call) { queue.post(std::move(call)); });
        bool ended = false;
        handler.finished.connect([&](const korr::String&) { ended = true; });
        handler.setMappings(f.mappings);
        api.addCommsHandler(&handler);
        const double cpu0 = processCpuSeconds();
        latencies.start = Clock::now();
        handler.start(f.source.get(),
                      {&f.session, korr::GuardedPtr<korr::GuardedObject>(&f.session)});
        queue.runUntil(
            Clock::now() + std::chrono::milliseconds(kLogLength / kMs + 2000),
            [&] { return ended; }, latencies.now);
        cpu += processCpuSeconds() - cpu0;
        logSeconds += double(kLogLength) / 1e9;
        api.removeCommsHandler(&handler);
        all.insert(all.end(), latencies.ms.begin(), latencies.ms.end());
    }
    // The baseline: the same channels read with the cursor alone.
    const double base0 = processCpuSeconds();
    std::size_t read = 0;
    const auto channels = f.source->channelsState()->data;
    for (const lumo::LogChannelPtr& channel : channels) {
        lumo::LogSampleCursor cursor(channel);
        cursor.seekIndex(0);
        while (!cursor.isExhausted()) {
            benchmark::DoNotOptimize(cursor.value());
            ++read;
            cursor.next();
        }
    }
    const double base = (processCpuSeconds() - base0) / (double(kLogLength) / 1e9);
    // For comparison only: the same reading in playback's order, every
    // channel up to each cycle's time in turn (all cursors open at once).
    const double sliced0 = processCpuSeconds();
    std::size_t slicedRead = 0;
    {
        std::vector<lumo::LogSampleCursor> cursors;
        for (const lumo::LogChannelPtr& channel : channels) {
            cursors.emplace_back();
            cursors.back().attach(channel);
            cursors.back().seekIndex(0);
        }
        const TimeValue cycle = txcore::LogPlaybackHandler::kCycleMs * kMs;
        for (TimeValue until = cycle; until < kLogLength + cycle; until += cycle)
            for (lumo::LogSampleCursor& cursor : cursors)
                while (!cursor.isExhausted() && cursor.time() < until) {
                    benchmark::DoNotOptimize(cursor.value());
                    ++slicedRead;
                    cursor.next();
                }
    }
    const double sliced = (processCpuSeconds() - sliced0) / (double(kLogLength) / 1e9);
    // The floor, with a listener that keeps the delays as the playback's.
    double floor = 0;
    double pacedFloor = 0;
    std::size_t floorSamples = 0;
    for (int pass = 0; pass < 3; ++pass) {
        Latencies latencies;
        latencies.start = Clock::now();
        latencies.ms.reserve(f.samples);
        const double floor0 = processCpuSeconds();
        floorSamples = floorPass(f, latencies, pass == 2);
        const double spent = (processCpuSeconds() - floor0) / (double(kLogLength) / 1e9);
        if (pass == 2)
            pacedFloor = spent;
        else
            floor = pass == 0 ? spent : std::min(floor, spent);
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, std::size_t(p * double(all.size())))];
    };
    const double perLogSecond = cpu / logSeconds;
    state.counters["cpu_per_log_s"] = perLogSecond;
    state.counters["base_cpu_per_log_s"] = base;
    state.counters["x_base"] = base > 0 ? perLogSecond / base : 0;
    state.counters["floor_cpu_per_log_s"] = floor;
    state.counters["floor_samples"] = double(floorSamples);
    state.counters["x_floor"] = floor > 0 ? perLogSecond / floor : 0;
    state.counters["paced_floor_cpu_per_log_s"] = pacedFloor;
    state.counters["x_paced_floor"] = pacedFloor > 0 ? perLogSecond / pacedFloor : 0;
    state.counters["latency_p50_ms"] = pct(0.50);
    state.counters["latency_p99_ms"] = pct(0.99);
    state.counters["delivered"] = double(all.size());
    state.counters["base_samples"] = double(read);
    state.counters["sliced_cpu_per_log_s"] = sliced;
    state.counters["sliced_samples"] = double(slicedRead);
}
BENCHMARK(BM_Playback)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
