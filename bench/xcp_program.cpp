// Flash programming of 1 MiB from a PGM package into the XCP test slave on
// loopback, at MAX_CTO_PGM 248, beside the round trip of GET_STATUS on the
// same link in the same run: over UDP and over TCP without master block
// mode, and over TCP in master block mode (MAX_BS_PGM 16). Without a master
// block each PROGRAM_MAX waits for its reply, so the bound is MAX_CTO_PGM - 1
// bytes per round trip; "ratio" is the throughput of the programming step
// (from "Program app..." to "Program Succeeded") over that bound (aim: 0.9
// or more). A master block sends its commands one after another without
// replies, where a link that holds a small frame until the one before is
// acknowledged waits for each acknowledgement.
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestPGM.h"
#include "ecu/xcp/XcpRequestRawPacket.h"
#include "ecu/xcp/XcpTransportEthernet.h"
#include "ecu/xcp/testsupport/XcpPgmTestPackage.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"

#include "bench/XcpStatusPinger.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>

using namespace vellora;

namespace xcp_program_bench {

constexpr std::uint8_t kMaxCto = 248;
constexpr std::uint32_t kSize = 1024 * 1024;
constexpr std::uint32_t kAddress = 0x100000;
constexpr int kPings = 500;

using Clock = std::chrono::steady_clock;

// The completion code, and when the programming step began and ended.
class ProgramTimer : public XcpEventSink
{
public:
    void postEvent(XcpEvent event) override
    {
        if (const auto* done = event.get<xcpevent::Completion>()) {
            code = done->code;
        } else if (const auto* message = event.get<xcpevent::Message>()) {
            const std::string text = message->text.toUtf8();
            if (text == "Program app...")
                start = Clock::now();
            else if (text == "Program Succeeded")
                end = Clock::now();
        }
    }
    EcuError code = 1;
    Clock::time_point start, end;
};

class ProgramLink
{
public:
    ProgramLink(test::XcpSlaveMedium medium, bool masterBlock)
        : slave_(options(medium, masterBlock))
    {
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = slave_.port();
        core_ =
            std::make_unique<XcpMasterCore>(test::ethernetTransport(medium, settings), &events_);
        folder_ = std::filesystem::temp_directory_path() /
                  ("xcp_program_bench_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
        package_ = folder_ / "app.pgm";
        std::vector<std::uint8_t> app(kSize);
        std::iota(app.begin(), app.end(), std::uint8_t(1));
        char json[160];
        std::snprintf(json, sizeof json,
                      R"({"firmware":[{"name":"app","file":"app.bin","address":%u}]})", kAddress);
        test::writePgmTestPackage(package_, json, {{"app.bin", app}});
    }
    ~ProgramLink()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool connect()
    {
        if (!slave_.isRunning() || run(std::make_unique<XcpRequestRawPacket>(
                                       *core_, 1, std::vector<std::uint8_t>{0xFF, 0x00})) != 0)
            return false;
        XcpConnectionParameters p;
        p.maxCto = kMaxCto;
        p.maxDto = kMaxCto;
        core_->applyConnectionParameters(p);
        core_->setLinkState(XcpLinkState::Connected);
        return true;
    }

    EcuError run(std::unique_ptr<XcpRequest> request)
    {
        events_.code = 1;
        core_->addRequest(std::move(request));
        while (core_->requestCount() > 0)
            core_->step();
        return events_.code;
    }

    // Seconds per GET_STATUS round trip; 0 on failure.
    double roundTrip()
    {
        const auto start = Clock::now();
        if (run(std::make_unique<XcpStatusPinger>(*core_, kPings)) != 0)
            return 0;
        return std::chrono::duration<double>(Clock::now() - start).count() / kPings;
    }

    // Seconds of the programming step; 0 on failure.
    double program()
    {
        const EcuError code = run(
            std::make_unique<XcpRequestPGM>(*core_, 2, korr::String::fromUtf8(package_.string())));
        if (code != 0 ||
            slave_.memory(kAddress + kSize - 16, 16).front() != std::uint8_t(kSize - 15)) {
            std::fprintf(stderr, "programming failed with 0x%x\n", unsigned(code));
            return 0;
        }
        return std::chrono::duration<double>(events_.end - events_.start).count();
    }

private:
    static test::XcpTestSlaveOptions options(test::XcpSlaveMedium medium, bool masterBlock)
    {
        test::XcpTestSlaveOptions o;
        o.medium = medium;
        o.pgmMasterBlockMode = masterBlock;
        o.maxBsPgm = masterBlock ? 16 : 0;
        o.maxCto = kMaxCto;
        o.maxDto = kMaxCto;
        o.maxCtoPgm = kMaxCto;
        o.sectors = {{kAddress, kSize, 0, 1, 0}};
        return o;
    }

    test::XcpTestSlave slave_;
    ProgramTimer events_;
    std::unique_ptr<XcpMasterCore> core_;
    std::filesystem::path folder_;
    std::filesystem::path package_;
};

// range(0): the medium; range(1): master block mode.
void BM_XcpProgramFlash(benchmark::State& state)
{
    ProgramLink link(test::XcpSlaveMedium(state.range(0)), state.range(1) != 0);
    double rttSum = 0, seconds = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool connected = link.connect();
        const double rtt = connected ? link.roundTrip() : 0;
        state.ResumeTiming();
        const double elapsed = rtt > 0 ? link.program() : 0;
        if (elapsed <= 0) {
            state.SkipWithError("no programming run on the test slave");
            return;
        }
        state.SetIterationTime(elapsed);
        rttSum += rtt;
        seconds += elapsed;
        ++runs;
    }
    const double rtt = rttSum / double(runs);
    const double perCommand = kMaxCto - 1;
    const double throughput = double(kSize) * double(runs) / seconds;
    state.SetBytesProcessed(std::int64_t(kSize) * runs);
    state.counters["rtt_us"] = rtt * 1e6;
    state.counters["bound_MBps"] = perCommand / rtt / 1e6;
    state.counters["MBps"] = throughput / 1e6;
    state.counters["ratio"] = throughput / (perCommand / rtt);
}

} // namespace xcp_program_bench

BENCHMARK(xcp_program_bench::BM_XcpProgramFlash)
    ->ArgNames({"medium", "block"})
    ->Args({int(vellora::test::XcpSlaveMedium::Udp), 0})
    ->Args({int(vellora::test::XcpSlaveMedium::Tcp), 0})
    ->Args({int(vellora::test::XcpSlaveMedium::Tcp), 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
