// A live refresh of 2,000 ECU object monitors through the ECU mediator,
// beside the comms engine's own round trips for the same ranges, on the
// simulated ECU in-process.
//
// The mediator is the engine's client (as on a connection); the monitors
// watch 2,000 two-byte parameters, 8 bytes apart so that no two reads
// merge, on the mediator's ECU. The live data loop runs unpaced (a base
// period of 0 ms: every value is due at once), so a refresh is the loop's
// own cost and not its schedule: after new values are written into the
// simulator, the time from the first watch that reports its new value to
// the last one is one pass over all of them ("reads_per_pass" counts the
// reads the engine dispatched meanwhile). Each side runs ten refreshes per
// iteration; "ratio" compares the best refresh of each side, which the
// load of a shared machine disturbs least, "mean_ratio" their means.
//
// Baselines, on the same engine with the monitors unbound: the engine's
// round trips for the same 2,000 ranges as bare data listeners (a callback
// that compares two bytes), measured the same way ("ratio", its aim
// "aim_ratio"); and the same ranges as 2,000 memory requests, all queued at
// once and waited for ("ratio_to_requests"). The sides take turns.
#include "app/live_data/EcuObjectMonitor.h"
#include "app/mediator/AppServices.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorDialogs.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/simulator/EcuSimulation.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/PortProxy.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

#include "bench/WxBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vellora;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMonitors = 2000;
constexpr std::uint32_t kStart = 0x8000;
constexpr std::uint32_t kSpacing = 8;
constexpr std::uint32_t kRegionSize = 0x4000;
// Measured refreshes of each side per iteration.
constexpr int kPasses = 10;

void pump()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

// The application, the main frame and the windows as far as a connection
// without a transaction needs them: settings in memory, posts through the
// toolkit's queue, the file policy's defaults, no windows.
class BenchHost : public IMediatorFrameHost, public ICalibrationFilePolicy
{
public:
    AppServices services() { return AppServices(settings_, settings_); }
    void postToMainThread(std::function<void()> call) override
    {
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(std::move(call)));
    }

private:
    korr::MemorySettings settings_;
};

class NoWindows : public IMediatorDialogs
{
public:
    IEcuProgressView* createProgressDialog(const korr::String&, EcuTransaction*,
                                           const TransactionSignals&) override
    {
        return nullptr;
    }
    void destroyProgressDialog(IEcuProgressView*) override {}
};

class SimFactory : public KorrCommsFactory
{
public:
    explicit SimFactory(EcuSimulation& sim)
        : KorrCommsFactory(korr::String("Simulator"), PortKind::Simulator, 38400), sim_(sim)
    {}
    std::unique_ptr<comms::Port> createPort() override
    {
        return std::make_unique<comms::PortProxy>(&sim_);
    }

private:
    EcuSimulation& sim_;
};

std::shared_ptr<Vdf> makeDefinition()
{
    auto vdf = std::make_shared<Vdf>();
    vdf->setName(korr::String("MONBENCH"));
    vdf->setEndianMode(EndianMode::LittleEndian);
    vdf->setProtocolForPort(korr::String("COM"), protocolSpecForKind(ProtocolKind::KorrExtended));
    vdf->setDefaultProtocol(protocolSpecForKind(ProtocolKind::KorrExtended));
    Region* region = vdf->createRegion();
    region->setName(korr::String("DATA"));
    region->setRange(kStart, kRegionSize);
    region->setPresent(true);
    for (int i = 0; i < kMonitors; ++i) {
        Parameter* p = vdf->createParameter();
        p->setName(korr::String::fromUtf8("value " + std::to_string(i)));
        p->setAddress(kStart + kSpacing * std::uint32_t(i), 2);
        p->setDataType(7);
    }
    return vdf;
}

// The simulator's memory holds `round` + i in value i.
void writeValues(EcuSimulation& sim, std::uint16_t round)
{
    std::vector<std::uint8_t> bytes(kSpacing * kMonitors);
    for (int i = 0; i < kMonitors; ++i) {
        const std::uint16_t v = std::uint16_t(round + i);
        bytes[kSpacing * std::size_t(i)] = std::uint8_t(v);
        bytes[kSpacing * std::size_t(i) + 1] = std::uint8_t(v >> 8);
    }
    sim.writeMemory(kStart, 0, bytes.data(), bytes.size());
}

// One refresh as the watches of one side see it.
struct Pass
{
    std::vector<double> expected;
    std::vector<bool> seen;
    int pending = 0;
    int reads = 0;
    Clock::time_point first, last;

    void start(std::uint16_t round)
    {
        expected.resize(kMonitors);
        seen.assign(kMonitors, false);
        for (int i = 0; i < kMonitors; ++i)
            expected[std::size_t(i)] = double(std::uint16_t(round + i));
        pending = kMonitors;
        reads = 0;
    }
    // Every block the engine dispatched; those of the pass are counted.
    void onAnyData(const DataListenerRecord&, std::uint32_t, std::uint32_t)
    {
        if (pending > 0 && pending < kMonitors)
            ++reads;
    }
    void report(int i, double value)
    {
        if (seen[std::size_t(i)] || value != expected[std::size_t(i)])
            return;
        seen[std::size_t(i)] = true;
        const auto now = Clock::now();
        if (pending == kMonitors)
            first = now;
        last = now;
        --pending;
    }
};

// The bare data listeners of the baseline: each decodes its two bytes.
struct BareListeners
{
    Pass* pass = nullptr;
    std::vector<DataListener> listeners;

    void onData(const DataListenerRecord& record, std::uint32_t, std::uint32_t)
    {
        if (record.size == 2)
            pass->report(int(record.serial), double(record.data[0] | (record.data[1] << 8)));
    }
    void bind(CommsApi& api)
    {
        listeners.resize(kMonitors);
        for (int i = 0; i < kMonitors; ++i) {
            DataListener& l = listeners[std::size_t(i)];
            l.callback = DataListenerCallback::of<BareListeners, &BareListeners::onData>(this);
            l.address = kStart + kSpacing * std::uint32_t(i);
            l.size = 2;
            l.serial = std::uint32_t(i);
            l.requestClass = txcore::EcuObjectMonitor::kRequestClass;
            api.addDataListener(l);
        }
    }
    void unbind(CommsApi& api)
    {
        for (const DataListener& l : listeners)
            api.removeDataListener(l);
        listeners.clear();
    }
};

struct Bench
{
    BenchHost host;
    NoWindows dialogs;
    std::unique_ptr<EcuMediator> mediator;
    std::shared_ptr<Vdf> vdf = makeDefinition();
    std::vector<Parameter*> objects;
    std::vector<std::unique_ptr<txcore::EcuObjectMonitor>> monitors;
    BareListeners bare;
    Pass pass;

    bool open(EcuSimulation& sim)
    {
        mediator = std::make_unique<EcuMediator>(host.services(), host, host, dialogs);
        CommsApi& api = mediator->ecu()->commsApi();
        if (api.open(mediator.get(), std::make_shared<SimFactory>(sim)) != 0)
            return false;
        auto* engine = dynamic_cast<comms::KorrComms*>(api.protocol());
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (engine && !engine->isPortOpen() && Clock::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!engine || !engine->isPortOpen())
            return false;
        api.onDefinitionLoaded(vdf.get());
        api.dataListeners().addGlobal(DataListenerCallback::of<Pass, &Pass::onAnyData>(&pass), 0);
        // Unpaced: every value is due as soon as it was read.
        engine->setMeasurementRate(0.001);
        for (int i = 0; i < vdf->parameterCount(); ++i)
            objects.push_back(vdf->parameterAt(i));
        return int(objects.size()) == kMonitors;
    }

    void close()
    {
        monitors.clear();
        mediator->ecu()->commsApi().destroyProtocol();
        mediator.reset();
    }

    CommsApi& api() { return mediator->ecu()->commsApi(); }

    void bindMonitors()
    {
        monitors.resize(kMonitors);
        for (int i = 0; i < kMonitors; ++i) {
            monitors[std::size_t(i)] = std::make_unique<txcore::EcuObjectMonitor>();
            monitors[std::size_t(i)]->bind(&api(), objects[std::size_t(i)],
                                           [this, i](double value) { pass.report(i, value); });
        }
    }

    // Writes the round's values and waits until every watch reported its
    // own; seconds from the first report to the last, or -1 when the
    // refresh did not end.
    double refresh(EcuSimulation& sim, std::uint16_t round)
    {
        pass.start(round);
        writeValues(sim, round);
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (pass.pending > 0 && Clock::now() < end)
            pump();
        if (pass.pending > 0)
            return -1;
        return std::chrono::duration<double>(pass.last - pass.first).count();
    }

    // The engine's own reads of the monitors' ranges, all queued, then
    // waited for; seconds, or -1 on a failure.
    double roundTrips()
    {
        CommsApi& api = this->api();
        std::vector<TransactionSignals> signals(kMonitors);
        int done = 0;
        bool failed = false;
        const auto t0 = Clock::now();
        for (int i = 0; i < kMonitors; ++i) {
            CommsCommand read;
            read.address = kStart + kSpacing * std::uint32_t(i);
            read.size = 2;
            read.code = commscode::kRead;
            const RequestId id = api.memoryRequest(read);
            TransactionSignals* attached =
                id ? api.attachSignals(id, signals[std::size_t(i)]) : nullptr;
            if (!attached)
                return -1;
            attached->completed->connect([&done, &failed](EcuError code) {
                ++done;
                failed = failed || code != 0;
            });
        }
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (done < kMonitors && Clock::now() < end)
            pump();
        if (done < kMonitors || failed)
            return -1;
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
};

// The measured refreshes of one side: their sum, their best and the reads
// the engine dispatched during them.
struct Side
{
    double seconds = 0;
    double best = 1e9;
    double reads = 0;
    int passes = 0;
};

void BM_MonitorRefreshVsRoundTrips(benchmark::State& state)
{
    auto simVdf = makeDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup(korr::String("COM"), simVdf.get());
    sim.start();
    Side monitored, bare;
    double requestSeconds = 0;
    {
        Bench bench;
        if (!bench.open(sim)) {
            state.SkipWithError("no connection to the simulator");
        } else {
            std::uint16_t round = 1;
            // Measured refreshes after a first one that reports whatever the
            // memory held.
            auto refreshes = [&](Side& side) {
                if (bench.refresh(sim, round++) < 0)
                    return false;
                for (int k = 0; k < kPasses; ++k) {
                    const double took = bench.refresh(sim, round++);
                    if (took < 0)
                        return false;
                    side.seconds += took;
                    side.best = std::min(side.best, took);
                    side.reads += bench.pass.reads;
                    ++side.passes;
                }
                return true;
            };
            for (auto _ : state) {
                bench.bindMonitors();
                const bool monitorsDone = refreshes(monitored);
                bench.monitors.clear();
                bench.bare.pass = &bench.pass;
                bench.bare.bind(bench.api());
                const bool bareDone = refreshes(bare);
                bench.bare.unbind(bench.api());
                const double requests = bench.roundTrips();
                if (!monitorsDone || !bareDone || requests < 0) {
                    state.SkipWithError(requests < 0 ? "a read failed" : "a refresh did not end");
                    break;
                }
                requestSeconds += requests;
            }
            bench.close();
        }
    }
    sim.stop();
    if (monitored.passes == 0 || bare.passes == 0 || requestSeconds <= 0)
        return;
    const double n = double(state.iterations());
    state.counters["refresh_ms"] = 1e3 * monitored.seconds / monitored.passes;
    state.counters["best_refresh_ms"] = 1e3 * monitored.best;
    state.counters["bare_ms"] = 1e3 * bare.seconds / bare.passes;
    state.counters["best_bare_ms"] = 1e3 * bare.best;
    state.counters["requests_ms"] = 1e3 * requestSeconds / n;
    state.counters["reads_per_pass"] = monitored.reads / monitored.passes;
    state.counters["ratio"] = monitored.best / bare.best;
    state.counters["mean_ratio"] =
        monitored.seconds / monitored.passes / (bare.seconds / bare.passes);
    state.counters["ratio_to_requests"] =
        (monitored.seconds / monitored.passes) / (requestSeconds / n);
    state.counters["aim_ratio"] = 1.25;
}
BENCHMARK(BM_MonitorRefreshVsRoundTrips)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWx(argc, argv);
}
