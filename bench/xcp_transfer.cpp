// The XCP master against the XCP test slave on loopback, over TCP and over
// UDP, at MAX_CTO 248 without block mode, beside a raw socket client to the
// same slave in the same run: a blocking socket that sends CONNECT, then
// GET_STATUS frames, and SET_MTA and UPLOAD frames, each followed by a
// blocking read of the reply.
//
// Each iteration measures, in this order: the raw client's GET_STATUS round
// trip and its UPLOAD round trip (the fastest of some blocks each), the
// master's GET_STATUS round trip (likewise), and the throughput of XcpRequestRead,
// XcpRequestReadCal and XcpRequestWriteCal over 4 MiB, then the raw client's
// round trips again (the mean of both counts). Each command waits for its reply, so the
// bound of a read is one UPLOAD of MAX_CTO - 1 bytes (of a write one DOWNLOAD of MAX_CTO - 2) per
// raw round trip. Counters:
//   rtt_ratio      the master's round trip over the raw client's (aim: 1.1
//                  or less);
//   read_ratio, readcal_ratio, writecal_ratio
//                  throughput over the bound (aim for the reads: 0.9 or
//                  more);
//   aim_rtt_ratio, aim_read_ratio
//                  the aims, printed beside the ratios;
//   raw_upload_us, raw_read_ratio
//                  the raw client's UPLOAD of MAX_CTO - 1 bytes (the fastest
//                  block, after one SET_MTA), and its throughput over the
//                  bound: what a read of a master without any cost of its
//                  own reaches, the ceiling of read_ratio on this machine
//                  (a longer reply costs the slave and the kernel more than
//                  a GET_STATUS's);
//   raw_timed_rtt_us, raw_timed_ratio, rtt_ratio_timed
//                  the raw client's round trip with the master's receive
//                  time-out on its socket (SO_RCVTIMEO), that over the plain
//                  raw client's, and the master's over it: what waiting with
//                  a time-out costs on the link, and what the master costs
//                  beyond that;
//   upload_us, upload_x_rtt
//                  XcpRequestRead's time per command (its UPLOADs and the
//                  SET_MTA before them), and that over the master's own
//                  GET_STATUS round trip: what an UPLOAD of MAX_CTO - 1 bytes
//                  costs beyond a GET_STATUS, on both sides of the link.
// A request's time runs from its posting to its completion event.
// KORR_XCP_SLAVE_CPU=n runs the slave's serving thread on processor n; run
// the program pinned to another (taskset -c m), so that the slave keeps a
// processor of its own.
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestRawPacket.h"
#include "ecu/xcp/XcpTransportEthernet.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"

#include "bench/XcpStatusPinger.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vellora;

namespace {

constexpr std::uint8_t kMaxCto = 248;
constexpr std::uint32_t kSize = 4 * 1024 * 1024;
constexpr std::uint32_t kAddress = 0x100000;
// Round trips are timed in blocks of kPings; the fastest block of kBlocks
// counts, so that a busy machine disturbs the raw client and the master
// alike.
constexpr int kPings = 200;
constexpr int kBlocks = 10;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The raw client: a blocking socket, one frame out, one frame back.
class RawClient
{
public:
    // With `receiveTimeoutMs` the socket's reads wait at most that long
    // (SO_RCVTIMEO, set once), as the master's transports wait for a reply.
    RawClient(test::XcpSlaveMedium medium, std::uint16_t port, int receiveTimeoutMs = 0)
        : stream_(medium == test::XcpSlaveMedium::Tcp)
    {
        fd_ = ::socket(AF_INET, stream_ ? SOCK_STREAM : SOCK_DGRAM, 0);
        if (fd_ >= 0 && receiveTimeoutMs > 0) {
            const timeval limit{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
              exchange({std::uint8_t(xcp::kConnect), 0x00});
    }
    ~RawClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool ok() const { return ok_; }

    // Seconds per GET_STATUS round trip; 0 on a failure.
    double roundTrip(int count)
    {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            if (!exchange({xcp::kGetStatus}))
                return 0;
        return secondsSince(start) / count;
    }

    // Seconds per UPLOAD of MAX_CTO - 1 bytes, after one SET_MTA to
    // `address`: the fastest a read can go on this link with one command
    // awaited at a time; 0 on a failure.
    double uploadRoundTrip(int count, std::uint32_t address)
    {
        const auto mta = buildSetMta(0, address, 0);
        if (!exchange({mta.begin(), mta.end()}))
            return 0;
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            if (!exchange({std::uint8_t(xcp::kUpload), std::uint8_t(kMaxCto - 1)}))
                return 0;
        return secondsSince(start) / count;
    }

private:
    // One command and its positive reply.
    bool exchange(const std::vector<std::uint8_t>& command)
    {
        frame_.assign(
            {std::uint8_t(command.size()), 0, std::uint8_t(counter_), std::uint8_t(counter_ >> 8)});
        frame_.insert(frame_.end(), command.begin(), command.end());
        ++counter_;
        if (::send(fd_, frame_.data(), frame_.size(), 0) != ssize_t(frame_.size()))
            return false;
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = ::recv(fd_, reply_ + have, sizeof reply_ - have, 0);
            if (n <= 0)
                return false;
            have += std::size_t(n);
            if (!stream_)
                break;
            // A stream delivers the frame whole or in pieces.
            if (have >= 4 && have >= 4 + std::size_t(reply_[0] | (reply_[1] << 8)))
                break;
        }
        return have > 4 && reply_[4] == xcp::kPidRes;
    }

    bool stream_;
    int fd_ = -1;
    bool ok_ = false;
    std::uint16_t counter_ = 0;
    std::vector<std::uint8_t> frame_;
    std::uint8_t reply_[1024] = {};
};

class LastCompletion : public XcpEventSink
{
public:
    void postEvent(XcpEvent event) override
    {
        if (const auto* done = event.get<xcpevent::Completion>()) {
            code = done->code;
            at = Clock::now();
        }
    }
    EcuError code = 1;
    Clock::time_point at;
};

// The master, connected to the slave.
class Master
{
public:
    Master(test::XcpSlaveMedium medium, std::uint16_t port)
    {
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = port;
        core_ =
            std::make_unique<XcpMasterCore>(test::ethernetTransport(medium, settings), &events_);
        ok_ = run(std::make_unique<XcpRequestRawPacket>(
                  *core_, 1, std::vector<std::uint8_t>{0xFF, 0x00})) >= 0;
        XcpConnectionParameters p;
        p.maxCto = kMaxCto;
        p.maxDto = kMaxCto;
        core_->applyConnectionParameters(p);
        core_->setLinkState(XcpLinkState::Connected);
    }
    ~Master() { core_->shutdown(); }
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    bool ok() const { return ok_; }
    XcpMasterCore& core() { return *core_; }

    // Seconds from posting to the completion event; negative on a failure.
    double run(std::unique_ptr<XcpRequest> request)
    {
        events_.code = 1;
        const auto start = Clock::now();
        core_->addRequest(std::move(request));
        while (core_->requestCount() > 0)
            core_->step();
        if (events_.code != 0) {
            std::fprintf(stderr, "request failed with 0x%x\n", unsigned(events_.code));
            return -1;
        }
        return std::chrono::duration<double>(events_.at - start).count();
    }

private:
    LastCompletion events_;
    std::unique_ptr<XcpMasterCore> core_;
    bool ok_ = false;
};

test::XcpTestSlaveOptions slaveOptions(test::XcpSlaveMedium medium)
{
    test::XcpTestSlaveOptions o;
    o.medium = medium;
    // KORR_XCP_SLAVE_CPU=n runs the slave's thread on processor n, off the
    // master's (run the program pinned to another one).
    if (const char* cpu = std::getenv("KORR_XCP_SLAVE_CPU"); cpu && *cpu)
        o.processor = std::atoi(cpu);
    o.maxCto = kMaxCto;
    o.maxDto = kMaxCto;
    return o;
}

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

struct Sums
{
    double raw = 0, rawUpload = 0, rawTimed = 0, master = 0, read = 0, readCal = 0, writeCal = 0;
};

// How long the master's transports wait in one read for an awaited reply.
constexpr int kMasterReceiveWaitMs = int(XcpTransportEthernet::kReplyWaitMs);

// range(0): the medium.
void BM_XcpAgainstRawClient(benchmark::State& state)
{
    const auto medium = test::XcpSlaveMedium(state.range(0));
    test::XcpTestSlave slave(slaveOptions(medium));
    if (!slave.isRunning()) {
        state.SkipWithError("no test slave");
        return;
    }
    slave.setMemory(kAddress, std::vector<std::uint8_t>(kSize, 0x5A));
    Sums sums;
    std::int64_t runs = 0;
    // The raw client's fastest blocks of GET_STATUS and, when `rawUpload`
    // is given, of UPLOAD; with `receiveTimeoutMs` the client waits for its
    // replies as the master does. False when the link failed. Over TCP the
    // slave serves one connection at a time: the raw client closes before
    // the master connects.
    const auto measureRaw = [&](double& raw, double* rawUpload, int receiveTimeoutMs = 0) {
        RawClient client(medium, slave.port(), receiveTimeoutMs);
        for (int i = 0; client.ok() && i < kBlocks; ++i) {
            const double block = client.roundTrip(kPings);
            raw = i == 0 || block < raw ? block : raw;
            if (!rawUpload)
                continue;
            const double uploads = client.uploadRoundTrip(kPings, kAddress);
            *rawUpload = i == 0 || uploads < *rawUpload ? uploads : *rawUpload;
        }
        return client.ok() && raw > 0 && (!rawUpload || *rawUpload > 0);
    };
    for (auto _ : state) {
        // The raw client runs before and after the master, and the mean of
        // the two counts: a machine whose pace drifts while the master reads
        // moves the bound with it.
        double rawBefore = 0, rawUploadBefore = 0, rawAfter = 0, rawUploadAfter = 0;
        double rawTimedBefore = 0, rawTimedAfter = 0;
        if (!measureRaw(rawBefore, &rawUploadBefore) ||
            !measureRaw(rawTimedBefore, nullptr, kMasterReceiveWaitMs)) {
            state.SkipWithError("no link to the test slave");
            return;
        }
        double rtt = 0, read = 0, readCal = 0, writeCal = 0;
        {
            Master master(medium, slave.port());
            if (!master.ok()) {
                state.SkipWithError("no link to the test slave");
                return;
            }
            for (int i = 0; i < kBlocks; ++i) {
                const double block =
                    master.run(std::make_unique<XcpStatusPinger>(master.core(), kPings));
                rtt = i == 0 || block < rtt ? block : rtt;
            }
            read = master.run(std::make_unique<XcpRequestRead>(
                master.core(), 2, XcpAddressRange{kAddress, kSize, 0}, 0));
            readCal = master.run(
                std::make_unique<XcpRequestReadCal>(master.core(), 3, oneRegion(false), nullptr));
            writeCal = master.run(
                std::make_unique<XcpRequestWriteCal>(master.core(), 4, oneRegion(true), nullptr));
        }
        if (!measureRaw(rawAfter, &rawUploadAfter) ||
            !measureRaw(rawTimedAfter, nullptr, kMasterReceiveWaitMs)) {
            state.SkipWithError("no link to the test slave");
            return;
        }
        const double raw = (rawBefore + rawAfter) / 2;
        const double rawUpload = (rawUploadBefore + rawUploadAfter) / 2;
        if (rtt <= 0 || read <= 0 || readCal <= 0 || writeCal <= 0) {
            state.SkipWithError("a request failed");
            return;
        }
        state.SetIterationTime(read + readCal);
        sums.raw += raw;
        sums.rawUpload += rawUpload;
        sums.rawTimed += (rawTimedBefore + rawTimedAfter) / 2;
        sums.master += rtt / kPings;
        sums.read += read;
        sums.readCal += readCal;
        sums.writeCal += writeCal;
        slave.clearCommands();
        ++runs;
    }
    const double n = double(runs);
    const double raw = sums.raw / n;
    const double uploadBound = (kMaxCto - 1) / raw;
    const double downloadBound = (kMaxCto - 2) / raw;
    const double bytes = double(kSize);
    state.SetBytesProcessed(std::int64_t(kSize) * 2 * runs);
    state.counters["raw_rtt_us"] = raw * 1e6;
    state.counters["rtt_us"] = sums.master / n * 1e6;
    state.counters["rtt_ratio"] = sums.master / sums.raw;
    state.counters["raw_timed_rtt_us"] = sums.rawTimed / n * 1e6;
    state.counters["rtt_ratio_timed"] = sums.master / sums.rawTimed;
    state.counters["raw_timed_ratio"] = sums.rawTimed / sums.raw;
    state.counters["bound_MBps"] = uploadBound / 1e6;
    state.counters["read_ratio"] = bytes * n / sums.read / uploadBound;
    state.counters["readcal_ratio"] = bytes * n / sums.readCal / uploadBound;
    state.counters["writecal_ratio"] = bytes * n / sums.writeCal / downloadBound;
    const double readCommands = std::ceil(bytes / (kMaxCto - 1)) + 1;
    state.counters["upload_us"] = sums.read / n / readCommands * 1e6;
    state.counters["upload_x_rtt"] = sums.read / readCommands / sums.master;
    state.counters["raw_upload_us"] = sums.rawUpload / n * 1e6;
    state.counters["raw_read_ratio"] = sums.raw / sums.rawUpload;
    state.counters["aim_rtt_ratio"] = 1.1;
    state.counters["aim_read_ratio"] = 0.9;
}

constexpr int kTcp = int(test::XcpSlaveMedium::Tcp);
constexpr int kUdp = int(test::XcpSlaveMedium::Udp);

} // namespace

BENCHMARK(BM_XcpAgainstRawClient)
    ->ArgNames({"medium"})
    ->Arg(kTcp)
    ->Arg(kUdp)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
