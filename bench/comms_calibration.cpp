// Calibration read and write of 256 KiB through the comms engine, against
// the fake ECU at the far end of a pseudo-terminal pair paced like a line at
// 115200 baud (11 bits a byte: start, 8 data, parity, stop), with the
// classic extended frames of 64 bytes and with 256-byte blocks. Beside each
// the analytic bound of the line: 115200 / 11 bytes/s times the payload
// share of the bytes on the wire per exchange (a 64-byte read: 3 request +
// 68 reply bytes; a 64-byte write: 68 request + 4 reply bytes; a block:
// 1 command byte + 256 data bytes + 1 checksum byte). Reported as bytes/s
// and as the ratio to that bound.
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/testsupport/FakeEcuBlocks.h"
#include "ecu/comms/testsupport/FakeEcuLine.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include "bench/BenchOnce.h"
#include "bench/WxBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace {

constexpr std::uint32_t kBaud = 115200;
constexpr std::uint32_t kSize = 256 * 1024;

// The calibration's size: run once (scripts/bench-once), 16 KiB instead of
// 256, since the paced line moves about 10 KB/s and the four benchmarks
// took two minutes.
std::uint32_t calibrationSize()
{
    static const std::uint32_t size = korr::bench::runsOnce() ? 16 * 1024 : kSize;
    return size;
}
constexpr std::uint32_t kPayload = 64;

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

void pump()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

struct Rig
{
    FakeEcuLine line{kBaud};
    QuietClient client;
    Vdf vdf;
    test::MemoryCalibration calibration{0, calibrationSize(), &vdf};
    std::unique_ptr<KorrComms> engine;
    std::shared_ptr<FakeEcuBlocks> blocks;

    Rig()
    {
        ProtocolSpec protocol = protocolSpecForKind(ProtocolKind::KorrExtended);
        protocol.readLength = protocol.writeLength = kPayload;
        vdf.setDefaultProtocol(protocol);
        // Four regions of 64 KiB (a quarter of the calibration each); the
        // extended frames carry 16 address bits, and the fake ECU's image
        // wraps at 64 KiB.
        const std::uint32_t quarter = calibrationSize() / 4;
        for (std::uint32_t i = 0; i < 4; ++i) {
            Region* r = vdf.createRegion();
            r->setRange(i * quarter, quarter);
        }
        auto factory = std::make_shared<PtyPortFactory>(line.slavePath(), 10.0, kBaud);
        std::unique_ptr<Comms> comms = factory->createComms(CommsOwner{&client, nullptr});
        engine.reset(dynamic_cast<KorrComms*>(comms.release()));
        engine->connect();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!engine->isPortOpen() && std::chrono::steady_clock::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine->onEcuDefinitionLoaded(&vdf);
        blocks = std::make_shared<FakeEcuBlocks>();
        blocks->image.resize(calibrationSize(), 0x5A);
        std::lock_guard g(line.lock);
        line.ecu.keepFrames = false;
        line.ecu.addExtension(blocks);
    }

    // Capability byte 20: valid, with calibration blocks or without.
    void offerBlocks(bool on)
    {
        std::vector<std::uint8_t> identity(21, ' ');
        identity[20] = on ? 0x91 : 0x00;
        engine->setIdentity(identity, EcuIdentity(), EcuIdentity());
    }
    ~Rig() { engine->disconnect(DisconnectMode::StopAndWait); }

    // Runs a request to its end; its code.
    EcuError run(RequestId id)
    {
        client.waiting = id;
        client.finished = false;
        while (!client.finished) {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return client.result;
    }
};

Rig& rig()
{
    static Rig r;
    return r;
}

void report(benchmark::State& state, double seconds, std::uint32_t wireBytes,
            std::uint32_t payload = kPayload)
{
    const double rate = double(calibrationSize()) * double(state.iterations()) / seconds;
    const double bound = double(kBaud) / 11.0 * double(payload) / double(wireBytes);
    state.counters["bytes_per_s"] = rate;
    state.counters["bound_bytes_per_s"] = bound;
    state.counters["ratio_to_bound"] = rate / bound;
    state.counters["failures"] = double(rig().client.failures.size());
}

void BM_CalibrationRead(benchmark::State& state)
{
    Rig& r = rig();
    r.offerBlocks(false);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (r.run(r.engine->readCalibration(&r.calibration)) != 0)
            state.SkipWithError("read failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, seconds, 3 + kPayload + 4);
}
BENCHMARK(BM_CalibrationRead)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_CalibrationWrite(benchmark::State& state)
{
    Rig& r = rig();
    r.offerBlocks(false);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (r.run(r.engine->writeCalibration(&r.calibration, false)) != 0)
            state.SkipWithError("write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, seconds, kPayload + 4 + 4);
}
BENCHMARK(BM_CalibrationWrite)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

constexpr std::uint32_t kBlock = 256;

void BM_CalibrationReadBlocks(benchmark::State& state)
{
    Rig& r = rig();
    r.offerBlocks(true);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (r.run(r.engine->readCalibration(&r.calibration)) != 0)
            state.SkipWithError("block read failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, seconds, 1 + kBlock + 1, kBlock);
}
BENCHMARK(BM_CalibrationReadBlocks)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_CalibrationWriteBlocks(benchmark::State& state)
{
    Rig& r = rig();
    r.offerBlocks(true);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (r.run(r.engine->writeCalibration(&r.calibration, false)) != 0)
            state.SkipWithError("block write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, seconds, kBlock + 1 + 1, kBlock);
}
BENCHMARK(BM_CalibrationWriteBlocks)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWx(argc, argv);
}
