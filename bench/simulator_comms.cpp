// The simulated ECU in-process, through the program's comms engine:
//
// - Short-read round trips per second (one-byte reads in the 13-bit short
//   form, one request at a time) against the simulator, beside the same
//   engine over a bare port adapter whose device thread echoes a canned
//   reply. Reported as round trips/s and as the ratio to the echo.
// - A 64 KiB calibration download (host to ECU) and upload (ECU to host) in
//   256-byte blocks. In-process there is no wire: the only thing that keeps
//   the transfer from running as fast as the two threads go is the
//   simulator's pacing, a 10 ms pause per 100 ms of host reads. The bound is
//   therefore 90% of the unpaced rate (the same transfer with the pacing
//   clock frozen), and the aim is 90% of that bound. Reported as bytes/s,
//   the unpaced rate, the bound and the ratio to the bound.
#include "app/simulator/EcuSimulation.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/PortProxy.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include "bench/WxBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace vellora;
using namespace vellora::comms;

namespace {

constexpr std::uint32_t kCalStart = 0x8000;
constexpr std::uint32_t kCalSize = 64 * 1024;
constexpr int kRoundTrips = 2000;

// Tells when the request it waits for finished (the statuses of the
// others are not kept).
class QuietClient : public test::NullCommsClient
{
public:
    void onCommsStatus(RequestId id, EcuError code) override
    {
        if (id == waiting) {
            finished = true;
            result = code;
        }
    }

    RequestId waiting = 0;
    bool finished = false;
    EcuError result = 0;
};

// The host's copy of the calibration region.
class RegionCalibration : public test::MemoryCalibration
{
public:
    explicit RegionCalibration(Vdf* vdf) : MemoryCalibration(kCalStart, kCalSize, vdf)
    {
        std::vector<std::uint8_t> bytes(kCalSize);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 3);
        poke(kCalStart, bytes);
    }
};

// A bare port adapter: its device thread answers every two request bytes
// with the short read reply [b0, b1, 0, 0] at once.
class EchoAdapter : public PortAdapter
{
public:
    EchoAdapter()
    {
        thread_ = std::thread([this] {
            std::vector<std::uint8_t> request;
            while (!stop_.load()) {
                takeOutgoing(request, 2 - request.size());
                if (request.size() == 2) {
                    deliverIncoming({request[0], request[1], 0, 0});
                    request.clear();
                }
            }
        });
    }
    ~EchoAdapter() override
    {
        stop_ = true;
        thread_.join();
    }
    EcuError reopen() override { return 0; }
    bool isPresent() override { return true; }
    void setTimeout(unsigned) override {}
    unsigned timeout() override { return 150; }
    std::uint32_t baudRate() override { return 38400; }
    void setBaudRate(std::uint32_t) override {}
    PortTraits traits() const override
    {
        return {.typeName = "COM", .kind = PortKind::Simulator, .batching = true};
    }
    void setMonitorChannel(std::uint16_t) override {}

protected:
    void afterWrite() override {}
    void beforeRead() override {}

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ProxyFactory : public KorrCommsFactory
{
public:
    explicit ProxyFactory(Port& target)
        : KorrCommsFactory(korr::String("Simulator"), PortKind::Simulator, 38400), target_(target)
    {}
    std::unique_ptr<Port> createPort() override { return std::make_unique<PortProxy>(&target_); }

private:
    Port& target_;
};

void pump()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

std::unique_ptr<Vdf> makeDefinition(ProtocolKind protocolKind)
{
    auto vdf = std::make_unique<Vdf>();
    vdf->setName(korr::String("SIMBENCH"));
    vdf->setProtocolForPort(korr::String("COM"), protocolSpecForKind(protocolKind));
    vdf->setDefaultProtocol(protocolSpecForKind(protocolKind));
    Region* cal = vdf->createRegion();
    cal->setName(korr::String("CAL"));
    cal->setRange(kCalStart, kCalSize);
    cal->setPresent(true);
    return vdf;
}

// The host's engine over a port, with the definition loaded.
struct Host
{
    QuietClient client;
    std::unique_ptr<KorrComms> engine;

    Host(Port& port, Vdf& vdf)
    {
        auto factory = std::make_shared<ProxyFactory>(port);
        std::unique_ptr<Comms> comms = factory->createComms(CommsOwner{&client, nullptr});
        engine.reset(dynamic_cast<KorrComms*>(comms.release()));
        engine->connect();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!engine->isPortOpen() && std::chrono::steady_clock::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine->onEcuDefinitionLoaded(&vdf);
    }
    ~Host() { engine->disconnect(DisconnectMode::StopAndWait); }

    EcuError run(RequestId id)
    {
        client.waiting = id;
        client.finished = false;
        while (!client.finished)
            pump();
        return client.result;
    }

    // One-byte reads of the identity header, one at a time; seconds taken.
    double roundTrips(int count, benchmark::State& state)
    {
        CommsCommand read;
        read.address = 0x1F05;
        read.size = 1;
        read.code = commscode::kRead;
        read.flags = CommsCommand::kForceShort;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            if (run(engine->readMemory(read)) != 0) {
                state.SkipWithError("read failed");
                break;
            }
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// The identity header both sides use: valid flags, fast calibration
// (blocks), 256-byte blocks with sum check bytes.
std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize> benchHeader()
{
    std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize> h{};
    std::memcpy(h.data(), "SIMBENCH", 8);
    h[20] = 0x91;
    return h;
}

void BM_ShortReadRoundTrips(benchmark::State& state)
{
    auto simVdf = makeDefinition(ProtocolKind::Korr13Bit);
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup(korr::String("COM"), simVdf.get());
    sim.start();
    double simSeconds = 0, echoSeconds = 0;
    {
        EchoAdapter echo;
        Host echoHost(echo, *simVdf);
        Host simHost(sim, *simVdf);
        // Alternating, so that both see the same load of the machine.
        for (auto _ : state) {
            echoSeconds += echoHost.roundTrips(kRoundTrips, state);
            simSeconds += simHost.roundTrips(kRoundTrips, state);
        }
    }
    sim.stop();
    const double trips = double(kRoundTrips) * double(state.iterations());
    state.counters["sim_trips_per_s"] = trips / simSeconds;
    state.counters["echo_trips_per_s"] = trips / echoSeconds;
    state.counters["ratio_to_echo"] = echoSeconds / simSeconds;
}
BENCHMARK(BM_ShortReadRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Seconds for one download (host to ECU) or upload (ECU to host) of the
// region; `paced` false freezes the simulator's pacing clock.
double transfer(bool download, bool paced, benchmark::State& state)
{
    auto vdf = makeDefinition(ProtocolKind::KorrExtended);
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup(korr::String("COM"), vdf.get());
    sim.setHeader(benchHeader());
    if (!paced)
        sim.setClock([] { return std::uint64_t(1000); });
    sim.start();
    double seconds = 0;
    {
        Host host(sim, *vdf);
        const auto h = benchHeader();
        host.engine->setIdentity(std::vector<std::uint8_t>(h.begin(), h.end()), EcuIdentity(),
                                 EcuIdentity());
        RegionCalibration calibration(vdf.get());
        const auto t0 = std::chrono::steady_clock::now();
        const RequestId id = download ? host.engine->writeCalibration(&calibration, false)
                                      : host.engine->readCalibration(&calibration);
        if (host.run(id) != 0)
            state.SkipWithError(download ? "download failed" : "upload failed");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    sim.stop();
    return seconds;
}

void reportTransfer(benchmark::State& state, double paced, double unpaced)
{
    const double n = double(state.iterations());
    const double rate = double(kCalSize) * n / paced;
    const double unpacedRate = double(kCalSize) * n / unpaced;
    const double bound = 0.9 * unpacedRate;
    state.counters["bytes_per_s"] = rate;
    state.counters["unpaced_bytes_per_s"] = unpacedRate;
    state.counters["bound_bytes_per_s"] = bound;
    state.counters["ratio_to_bound"] = rate / bound;
}

void BM_CalibrationDownload(benchmark::State& state)
{
    double paced = 0, unpaced = 0;
    for (auto _ : state) {
        paced += transfer(true, true, state);
        unpaced += transfer(true, false, state);
    }
    reportTransfer(state, paced, unpaced);
}
BENCHMARK(BM_CalibrationDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CalibrationUpload(benchmark::State& state)
{
    double paced = 0, unpaced = 0;
    for (auto _ : state) {
        paced += transfer(false, true, state);
        unpaced += transfer(false, false, state);
    }
    reportTransfer(state, paced, unpaced);
}
BENCHMARK(BM_CalibrationUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return runBenchmarksWithWx(argc, argv); }
