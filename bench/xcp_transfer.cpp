// Calibration upload and download of 4 MiB from the XCP test slave on
// loopback, over TCP and over UDP, at MAX_CTO 248 without block mode, beside
// the round trip of GET_STATUS on the same link in the same run. Each
// command waits for its reply, so the bound of a transfer is one UPLOAD of
// MAX_CTO - 1 bytes (one DOWNLOAD of MAX_CTO - 2) per GET_STATUS round
// trip; "ratio" is the throughput over that bound (aim: 0.9 or more).
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpRequestRawPacket.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"

#include "bench/XcpStatusPinger.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace vellora;

namespace {

constexpr std::uint8_t kMaxCto = 248;
constexpr std::uint32_t kSize = 4 * 1024 * 1024;
constexpr std::uint32_t kAddress = 0x100000;
constexpr int kPings = 500;

using Clock = std::chrono::steady_clock;

class LastCompletion : public XcpEventSink
{
public:
    void postEvent(XcpEvent event) override
    {
        if (const auto* done = event.get<xcpevent::Completion>())
            code = done->code;
    }
    EcuError code = 1;
};

class Link
{
public:
    explicit Link(test::XcpSlaveMedium medium) : slave_(options(medium))
    {
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = slave_.port();
        std::unique_ptr<XcpTransport> transport;
        if (medium == test::XcpSlaveMedium::Tcp)
            transport = std::make_unique<XcpTransportTcp>(settings);
        else
            transport = std::make_unique<XcpTransportUdp>(settings);
        core_ = std::make_unique<XcpMasterCore>(std::move(transport), &events_);
        ok_ = slave_.isRunning() && run(std::make_unique<XcpRequestRawPacket>(
                                        *core_, 1, std::vector<std::uint8_t>{0xFF, 0x00})) == 0;
        XcpConnectionParameters p;
        p.maxCto = kMaxCto;
        p.maxDto = kMaxCto;
        core_->applyConnectionParameters(p);
        core_->setLinkState(XcpLinkState::Connected);
        slave_.setMemory(kAddress, std::vector<std::uint8_t>(kSize, 0x5A));
    }

    bool ok() const { return ok_; }
    XcpMasterCore& core() { return *core_; }

    EcuError run(std::unique_ptr<XcpRequest> request)
    {
        events_.code = 1;
        core_->addRequest(std::move(request));
        while (core_->requestCount() > 0)
            core_->step();
        return events_.code;
    }

    // Seconds per GET_STATUS round trip.
    double roundTrip()
    {
        const auto start = Clock::now();
        if (const EcuError code = run(std::make_unique<XcpStatusPinger>(*core_, kPings)); code != 0) {
            std::fprintf(stderr, "GET_STATUS failed with 0x%x\n", unsigned(code));
            return 0;
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / kPings;
    }

private:
    static test::XcpTestSlaveOptions options(test::XcpSlaveMedium medium)
    {
        test::XcpTestSlaveOptions o;
        o.medium = medium;
        o.maxCto = kMaxCto;
        o.maxDto = kMaxCto;
        return o;
    }

    test::XcpTestSlave slave_;
    LastCompletion events_;
    std::unique_ptr<XcpMasterCore> core_;
    bool ok_ = false;
};

std::shared_ptr<CalibrationTransfer> oneRegion(bool filled)
{
    auto transfer =
        std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
    transfer->setRegions({{kAddress, kSize, 0, 0}});
    if (filled) {
        const std::vector<std::uint8_t> bytes(kSize, 0xA5);
        transfer->stream().write(bytes.data(), kSize);
    }
    return transfer;
}

void BM_XcpGetStatusRoundTrip(benchmark::State& state)
{
    Link link(test::XcpSlaveMedium(state.range(0)));
    if (!link.ok()) {
        state.SkipWithError("no link to the test slave");
        return;
    }
    for (auto _ : state) {
        const double rtt = link.roundTrip();
        if (rtt <= 0) {
            state.SkipWithError("GET_STATUS failed");
            return;
        }
        state.SetIterationTime(rtt);
    }
}

// range(0): the medium; range(1): 0 upload, 1 download.
void BM_XcpCalibrationTransfer(benchmark::State& state)
{
    Link link(test::XcpSlaveMedium(state.range(0)));
    const bool download = state.range(1) != 0;
    if (!link.ok()) {
        state.SkipWithError("no link to the test slave");
        return;
    }
    double rttSum = 0, seconds = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double rtt = link.roundTrip();
        auto transfer = oneRegion(download);
        std::unique_ptr<XcpRequest> request;
        if (download)
            request = std::make_unique<XcpRequestWriteCal>(link.core(), 2, transfer, nullptr);
        else
            request = std::make_unique<XcpRequestReadCal>(link.core(), 2, transfer, nullptr);
        state.ResumeTiming();
        const auto start = Clock::now();
        const EcuError code = link.run(std::move(request));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (code != 0 || rtt <= 0) {
            state.SkipWithError("transfer failed");
            return;
        }
        state.SetIterationTime(elapsed);
        rttSum += rtt;
        seconds += elapsed;
        ++runs;
    }
    const double rtt = rttSum / double(runs);
    const double perCommand = download ? kMaxCto - 2 : kMaxCto - 1;
    const double throughput = double(kSize) * double(runs) / seconds;
    state.SetBytesProcessed(std::int64_t(kSize) * runs);
    state.counters["rtt_us"] = rtt * 1e6;
    state.counters["bound_MBps"] = perCommand / rtt / 1e6;
    state.counters["MBps"] = throughput / 1e6;
    state.counters["ratio"] = throughput / (perCommand / rtt);
}

constexpr int kTcp = int(test::XcpSlaveMedium::Tcp);
constexpr int kUdp = int(test::XcpSlaveMedium::Udp);

} // namespace

BENCHMARK(BM_XcpGetStatusRoundTrip)
    ->ArgNames({"medium"})
    ->Arg(kTcp)
    ->Arg(kUdp)
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_XcpCalibrationTransfer)
    ->ArgNames({"medium", "download"})
    ->Args({kTcp, 0})
    ->Args({kUdp, 0})
    ->Args({kTcp, 1})
    ->Args({kUdp, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
