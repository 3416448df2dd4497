// Whole-calibration reads and writes, the store request and the status
// monitor, on a master core over a scripted transport.
#include "XcpMemoryTestSupport.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/xcp/CalibrationTransfer.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpRequestStoreCal.h"
#include "ecu/xcp/XcpStatusMonitor.h"

#include <gtest/gtest.h>

#include <map>

namespace xcp_calibration_test {

using namespace xcp_memory_test;
using vellora::CalibrationTransfer;
using vellora::EcuError;
using vellora::XcpRequestReadCal;
using vellora::XcpRequestStoreCal;
using vellora::XcpRequestWriteCal;
using vellora::XcpStatusMonitor;
namespace xcpevent = vellora::xcpevent;

struct Outcome
{
    int calls = 0;
    EcuError code = 1;
    Bytes stream;
};

std::shared_ptr<CalibrationTransfer> transferOver(std::vector<CalibrationTransfer::Region> regions)
{
    auto transfer =
        std::make_shared<CalibrationTransfer>(std::make_unique<korr::TDynamicMemStream>());
    transfer->setRegions(std::move(regions));
    return transfer;
}

vellora::CalibrationCompletion recordInto(Outcome& outcome)
{
    return [&outcome](EcuError code, CalibrationTransfer& transfer) {
        ++outcome.calls;
        outcome.code = code;
        korr::TStream& s = transfer.stream();
        outcome.stream.resize(s.size());
        s.seek(0, 0);
        if (!outcome.stream.empty())
            s.read(outcome.stream.data(), std::uint32_t(outcome.stream.size()));
    };
}

// The GUI side's part: run the completion function of the finished request.
void complete(const Recorder& events, vellora::XcpTransactionId id)
{
    for (const auto& done : events.all<xcpevent::Completion>())
        if (done.id == id && done.function)
            done.function(done.code);
}

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed + i * 13);
    return b;
}

// At MAX_CTO 248 a chunk is 33 whole UPLOADs of 247 bytes; the first chunk
// of a region goes behind a SET_MTA, the next one goes on from where the MTA
// stands; a region of exactly two chunks ends without an empty upload and
// the next region starts with its own SET_MTA.
TEST(XcpRequestReadCal, ReadsEveryRegionInWholeUploads)
{
    SlaveModel model;
    model.maxCto = 248;
    Bench bench(model);
    const std::uint32_t chunk = 247 * 33;
    const Bytes first = pattern(2 * chunk, 1);
    const Bytes second = pattern(300, 7);
    for (std::size_t i = 0; i < first.size(); ++i)
        bench.slave.memory[0x10000 + std::uint32_t(i)] = first[i];
    for (std::size_t i = 0; i < second.size(); ++i)
        bench.slave.memory[0x80000 + std::uint32_t(i)] = second[i];
    auto transfer = transferOver({{0x10000, 2 * chunk, 0, 0}, {0x80000, 300, 0, 0}});
    Outcome outcome;
    bench.core->addRequest(
        std::make_unique<XcpRequestReadCal>(*bench.core, 11, transfer, recordInto(outcome)));
    bench.run();
    EXPECT_EQ(bench.sentCount(0xF6), 2u);
    EXPECT_EQ(bench.sentCount(0xF5), 2 * 33u + 2u);
    for (const Bytes& command : bench.transport->sent) {
        if (command[0] == 0xF5) {
            EXPECT_TRUE(command[1] == 247 || command[1] == 53) << int(command[1]);
        }
    }
    const auto progress = bench.events.all<xcpevent::Progress>();
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_DOUBLE_EQ(progress.back().fraction, 1.0);

    complete(bench.events, 11);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.code, 0u);
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(outcome.stream, expected);
    // The request gave its share back with the completion.
    EXPECT_EQ(transfer.use_count(), 2);
}

TEST(XcpRequestReadCal, AChunkIsTriedFiveTimes)
{
    Bench bench;
    bench.transport->responder = [](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        if (command[0] == 0xF6)
            return std::vector<Bytes>{{0xFE, 0x22}};
        return std::nullopt;
    };
    Outcome outcome;
    bench.core->addRequest(std::make_unique<XcpRequestReadCal>(
        *bench.core, 12, transferOver({{0x100, 64, 0, 0}}), recordInto(outcome)));
    bench.run();
    EXPECT_EQ(bench.sentCount(0xF6), XcpRequestReadCal::kChunkAttempts);
    complete(bench.events, 12);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.code, 36u);
}

TEST(XcpRequestWriteCal, WritesTheStreamRegionByRegion)
{
    SlaveModel model;
    model.maxCto = 248;
    Bench bench(model);
    const Bytes first = pattern(20000, 3);
    const Bytes second = pattern(10, 5);
    auto transfer = transferOver({{0x2000, 20000, 0, 0}, {0x90000, 10, 0, 0}});
    transfer->stream().write(first.data(), std::uint32_t(first.size()));
    transfer->stream().write(second.data(), std::uint32_t(second.size()));
    // One soft refusal: the same chunk goes again.
    bool refused = false;
    bench.transport->responder = [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        if (command[0] == 0xF0 && !refused) {
            refused = true;
            return std::vector<Bytes>{{0xFE, 0x10}};
        }
        return std::nullopt;
    };
    Outcome outcome;
    bench.core->addRequest(
        std::make_unique<XcpRequestWriteCal>(*bench.core, 13, transfer, recordInto(outcome)));
    bench.run();
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(bench.slave.at(0x2000 + std::uint32_t(i)), first[i]) << i;
    for (std::size_t i = 0; i < second.size(); ++i)
        ASSERT_EQ(bench.slave.at(0x90000 + std::uint32_t(i)), second[i]) << i;
    // DOWNLOADs of 246 bytes (MAX_CTO - 2) except at the regions' ends.
    for (const Bytes& command : bench.transport->sent) {
        if (command[0] == 0xF0) {
            EXPECT_EQ(command.size(), 2u + command[1]);
        }
    }
    complete(bench.events, 13);
    EXPECT_EQ(outcome.code, 0u);
    EXPECT_DOUBLE_EQ(transfer->fraction(), 1.0);
}

TEST(XcpRequestWriteCal, AHardFailureEndsTheWrite)
{
    Bench bench;
    bench.transport->responder = [](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        if (command[0] == 0xF0)
            return std::vector<Bytes>{{0xFE, 0x23}};
        return std::nullopt;
    };
    auto transfer = transferOver({{0x100, 40, 0, 0}});
    const Bytes data = pattern(40, 1);
    transfer->stream().write(data.data(), 40);
    Outcome outcome;
    bench.core->addRequest(
        std::make_unique<XcpRequestWriteCal>(*bench.core, 14, transfer, recordInto(outcome)));
    bench.run();
    EXPECT_EQ(bench.sentCount(0xF0), 1u);
    complete(bench.events, 14);
    EXPECT_EQ(outcome.code, 37u); // ERR_WRITE_PROTECTED
}

// The fake time at which each request's completion is posted.
class CompletionClock : public vellora::XcpTraceSink
{
public:
    explicit CompletionClock(const FakeClock& clock) : clock_(clock) {}
    void onEvent(const vellora::XcpEvent& event) override
    {
        if (const auto* done = event.get<xcpevent::Completion>())
            at[done->id] = clock_.ms;
    }
    std::map<vellora::XcpTransactionId, std::uint32_t> at;

private:
    const FakeClock& clock_;
};

// The reply that finishes the last chunk completes the request: the core
// posts the completion at the start of its next step, before the idle wait
// of a step with nothing to send (which lets the fake time run on).
TEST(XcpCalibrationRequests, CompleteWithTheLastReply)
{
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        SlaveModel model;
        model.maxCto = 248;
        Bench bench(model);
        auto completions = std::make_shared<CompletionClock>(bench.clock);
        bench.core->setTraceSink(completions);
        const Bytes data = pattern(300, 4);
        for (std::size_t i = 0; i < data.size(); ++i)
            bench.slave.memory[0x5000 + std::uint32_t(i)] = data[i];
        auto transfer = transferOver({{0x5000, 300, 0, 0}});
        if (write)
            transfer->stream().write(data.data(), std::uint32_t(data.size()));
        Outcome outcome;
        if (write)
            bench.core->addRequest(std::make_unique<XcpRequestWriteCal>(*bench.core, 15, transfer,
                                                                        recordInto(outcome)));
        else
            bench.core->addRequest(std::make_unique<XcpRequestReadCal>(*bench.core, 15, transfer,
                                                                       recordInto(outcome)));
        // SET_MTA and two UPLOADs (247 + 53 bytes), or two DOWNLOADs (246 +
        // 54): one command and its reply a step.
        const std::uint8_t dataCommand = write ? 0xF0 : 0xF5;
        int steps = 0;
        while (steps < 10 &&
               (bench.sentCount(dataCommand) < 2 || bench.core->awaitingCount() > 0)) {
            bench.core->step();
            ++steps;
        }
        ASSERT_EQ(steps, 3);
        const std::uint32_t lastReply = bench.clock.ms;
        bench.core->step();
        ASSERT_EQ(completions->at.count(15), 1u);
        EXPECT_EQ(completions->at[15], lastReply);
        EXPECT_EQ(bench.core->requestCount(), 0u);
        complete(bench.events, 15);
        EXPECT_EQ(outcome.code, 0u);
        if (write) {
            for (std::size_t i = 0; i < data.size(); ++i)
                ASSERT_EQ(bench.slave.at(0x5000 + std::uint32_t(i)), data[i]) << i;
        } else {
            EXPECT_EQ(outcome.stream, data);
        }
    }
}

struct StoreBench : Bench
{
    StoreBench()
    {
        auto m = std::make_unique<XcpStatusMonitor>(*core);
        monitor = m.get();
        core->setStatusMonitor(std::move(m));
        slave.configurationId = 0x1234;
        // Idle steps: the monitor's first poll.
        for (int i = 0; i < 5; ++i)
            core->step();
    }
    XcpStatusMonitor* monitor = nullptr;
};

TEST(XcpRequestStoreCal, WaitsUntilTheSlaveClearsTheBit)
{
    StoreBench bench;
    ASSERT_EQ(bench.monitor->lastStatus().configurationId, 0x1234);
    int polls = 0;
    bench.transport->responder = [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        if (command[0] == 0xFD && ++polls == 3)
            bench.slave.sessionStatus &= ~0x01;
        return std::nullopt;
    };
    bench.transport->sent.clear();
    bench.core->addRequest(std::make_unique<XcpRequestStoreCal>(*bench.core, 15));
    bench.run();
    ASSERT_FALSE(bench.transport->sent.empty());
    EXPECT_EQ(bench.transport->sent[0], (Bytes{0xF9, 0x01, 0x34, 0x12}));
    EXPECT_EQ(polls, 3);
    const auto done = bench.events.all<xcpevent::Completion>();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].code, 0u);
    std::vector<std::string> lines;
    for (const auto& m : bench.events.all<xcpevent::Message>())
        lines.push_back(m.text.toUtf8());
    EXPECT_EQ(lines, (std::vector<std::string>{"Waiting for STORE_CAL_REQ...",
                                               "STORE_CAL_REQ completed"}));
}

TEST(XcpRequestStoreCal, GivesUpOnASlaveThatNeverFinishes)
{
    StoreBench bench;
    const std::uint32_t start = bench.clock.ms;
    bench.core->addRequest(std::make_unique<XcpRequestStoreCal>(*bench.core, 16));
    bench.run();
    const auto done = bench.events.all<xcpevent::Completion>();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].code, XcpRequestStoreCal::kWaitTimedOut);
    EXPECT_GE(bench.clock.ms - start, XcpRequestStoreCal::kWaitLimitMs);
    // Polled at the fast rate meanwhile.
    EXPECT_GT(bench.sentCount(0xFD), 100u);
}

TEST(XcpRequestStoreCal, ARefusedRequestIsSentFiveTimes)
{
    StoreBench bench;
    bench.transport->responder = [](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        if (command[0] == 0xF9)
            return std::vector<Bytes>{{0xFE, 0x10}};
        return std::nullopt;
    };
    bench.core->addRequest(std::make_unique<XcpRequestStoreCal>(*bench.core, 17));
    bench.run();
    EXPECT_EQ(bench.sentCount(0xF9), XcpRequestStoreCal::kMaxSends);
    const auto done = bench.events.all<xcpevent::Completion>();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].code, 28u); // ERR_CMD_BUSY
}

TEST(XcpStatusMonitor, ReportsTheFirstStatusAndEveryChange)
{
    StoreBench bench;
    auto statuses = [&] { return bench.events.all<xcpevent::SlaveStatus>(); };
    ASSERT_EQ(statuses().size(), 1u);
    EXPECT_EQ(statuses()[0].configurationId, 0x1234);
    // The same status again: nothing new.
    bench.clock.ms += XcpStatusMonitor::kSlowPeriodMs;
    for (int i = 0; i < 5; ++i)
        bench.core->step();
    EXPECT_EQ(bench.sentCount(0xFD), 2u);
    EXPECT_EQ(statuses().size(), 1u);
    bench.slave.sessionStatus = 0x04;
    bench.clock.ms += XcpStatusMonitor::kSlowPeriodMs;
    for (int i = 0; i < 5; ++i)
        bench.core->step();
    ASSERT_EQ(statuses().size(), 2u);
    EXPECT_EQ(statuses()[1].status, 0x04);
    EXPECT_EQ(bench.core->mtaOwner(), nullptr);
}

} // namespace xcp_calibration_test
