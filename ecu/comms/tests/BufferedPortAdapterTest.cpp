#include "core/ports/PortCanRunChecker.h"
#include "core/ports/tests/PortTestSupport.h"
#include "ecu/comms/PortAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vellora;
using namespace vellora::comms;

namespace bufferedporttest {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

Bytes filled(std::size_t n, std::uint8_t first = 0)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(first + i);
    return b;
}

// The smallest concrete adapter: counts the hooks.
class TestAdapter : public PortAdapter
{
public:
    std::atomic<int> writes{0};
    std::atomic<int> reads{0};

    EcuError reopen() override { return 0; }
    bool isPresent() override { return true; }
    void setTimeout(unsigned) override {}
    unsigned timeout() override { return 0; }
    std::uint32_t baudRate() override { return 0; }
    void setBaudRate(std::uint32_t) override {}
    PortTraits traits() const override { return {.typeName = "TEST", .kind = PortKind::None}; }
    void setMonitorChannel(std::uint16_t channel) override { setMonitorChannelNumber(channel); }

protected:
    void afterWrite() override { ++writes; }
    void beforeRead() override { ++reads; }
};

class BufferedPortAdapter : public ::testing::Test
{
protected:
    TestAdapter port;
    korr::PortCanRunCheckerAlways always;
};

TEST_F(BufferedPortAdapter, ReadStatusFollowsWhatArrivedWithinCountTimes25Ms)
{
    struct Case
    {
        std::size_t delivered;
        std::size_t wanted;
        std::size_t got;
        EcuError status;
        long long minMs, maxMs;
    } cases[] = {
        {2, 4, 2, PortAdapter::kTimedOutPartial, 90, 2000},
        {0, 4, 0, PortAdapter::kTimedOutEmpty, 90, 2000},
        // Enough there: no wait (a wait would last 1 s).
        {60, 40, 40, 0, 0, 500},
        {0, 0, 0, 0, 0, 500},
        // Over the capacity: 0x1000 whatever was delivered.
        {5000, 5000, 5000, PortAdapter::kCapacityExceeded, 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delivered << " delivered, " << c.wanted << " wanted");
        port.purge();
        if (c.delivered)
            port.deliverIncoming(filled(c.delivered));
        Bytes buffer(std::max<std::size_t>(c.wanted, 1), 0xEE);
        std::size_t got = 99;
        const auto start = Clock::now();
        EXPECT_EQ(port.read(buffer.data(), c.wanted, got, always), c.status);
        const long long ms = msSince(start);
        EXPECT_EQ(got, c.got);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + std::ptrdiff_t(c.got)), filled(c.got));
    }
    EXPECT_EQ(port.reads, 5);
}

TEST_F(BufferedPortAdapter, ReadAppendKeepsWhatArrivedAndZeroAnswersAtOnce)
{
    Bytes bytes{0xAA};
    port.deliverIncoming({1, 2});
    EXPECT_EQ(port.readAppend(bytes, 0, always), 0u);
    EXPECT_EQ(port.reads, 0);
    EXPECT_EQ(port.readAppend(bytes, 3, always), PortAdapter::kTimedOutPartial);
    EXPECT_EQ(bytes, (Bytes{0xAA, 1, 2}));
}

TEST_F(BufferedPortAdapter, WritesQueueWhatFitsInTheCapacity)
{
    std::size_t written = 0;
    const Bytes big = filled(4000);
    EXPECT_EQ(port.writeBlock(big.data(), big.size(), written), 0u);
    EXPECT_EQ(written, 4000u);
    const Bytes more = filled(100, 0x40);
    EXPECT_EQ(port.writeBlock(more.data(), more.size(), written), PortAdapter::kCapacityExceeded);
    EXPECT_EQ(written, 96u);
    EXPECT_EQ(port.writeBlock(more.data(), more.size(), written), PortAdapter::kCapacityExceeded);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(port.writes, 2); // only writes that queued something

    Bytes taken;
    EXPECT_TRUE(port.takeOutgoing(taken, 4096));
    EXPECT_EQ(Bytes(taken.begin() + 4000, taken.end()), Bytes(more.begin(), more.begin() + 96));

    EXPECT_EQ(port.write({}), 0u);
    EXPECT_EQ(port.writes, 2);
    EXPECT_EQ(port.write({7, 8}), 0u);
    port.clearOutgoing();
    taken.clear();
    const auto start = Clock::now();
    EXPECT_FALSE(port.takeOutgoing(taken, 1)); // nothing queued: one wait of 100 ms
    EXPECT_GE(msSince(start), 90);
    EXPECT_TRUE(taken.empty());
}

TEST_F(BufferedPortAdapter, DeliveriesAreRefusedWhileMoreThanTheCapacityWaits)
{
    EXPECT_TRUE(port.deliverIncoming(filled(4000)));
    EXPECT_FALSE(port.deliverIncoming(filled(200))); // taken, but now over 4096
    EXPECT_FALSE(port.deliverIncoming({1}));         // refused
    Bytes buffer(4096);
    std::size_t got = 0;
    EXPECT_EQ(port.read(buffer.data(), 200, got, always), 0u);
    EXPECT_TRUE(port.deliverIncoming({1}));
    EXPECT_EQ(port.read(buffer.data(), 4001, got, always), 0u);
    EXPECT_EQ(got, 4001u);
    EXPECT_EQ(buffer[4000], 1);
}

TEST_F(BufferedPortAdapter, WaitSleepsUnlessToldNotToAndDiscardsUnreadBytes)
{
    for (bool noSleep : {false, true}) {
        port.deliverIncoming({1, 2, 3});
        const auto start = Clock::now();
        port.wait(300, noSleep, always);
        const long long ms = msSince(start);
        if (noSleep)
            EXPECT_LT(ms, 200);
        else
            EXPECT_GE(ms, 299);
        std::size_t got = 9;
        std::uint8_t b = 0;
        EXPECT_EQ(port.read(&b, 1, got, always), PortAdapter::kTimedOutEmpty);
        EXPECT_EQ(got, 0u);
    }
}

TEST_F(BufferedPortAdapter, TrafficIsRecordedOnChannel10)
{
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    port.setMonitor(sink);
    EXPECT_EQ(port.write({0x41, 0x42}), 0u);
    port.deliverIncoming({0x43});
    std::uint8_t b = 0;
    std::size_t got = 0;
    port.read(&b, 1, got, always);
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].payload, "AB");
    EXPECT_EQ(records[1].payload, "C");
    EXPECT_EQ(records[0].info.type, korr::PortMonitor::kRecordTx);
    EXPECT_EQ(records[1].info.type, korr::PortMonitor::kRecordRx);
    EXPECT_EQ(records[0].info.dataKind, 10);
}

// The engine sends requests while a device thread answers each byte with
// its complement, in two deliveries and a little late.
TEST_F(BufferedPortAdapter, DeviceThreadAnswersWhileTheEngineWaits)
{
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            Bytes request;
            if (!port.takeOutgoing(request, 4))
                continue;
            Bytes reply;
            for (std::uint8_t b : request)
                reply.push_back(std::uint8_t(~b));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            port.deliverIncoming(Bytes(reply.begin(), reply.begin() + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            port.deliverIncoming(Bytes(reply.begin() + 1, reply.end()));
        }
    });
    for (std::uint8_t round = 0; round < 20; ++round) {
        const Bytes request = filled(4, std::uint8_t(round * 4));
        ASSERT_EQ(port.write(request), 0u);
        Bytes reply(4);
        std::size_t got = 0;
        ASSERT_EQ(port.read(reply.data(), 4, got, always), 0u) << int(round);
        ASSERT_EQ(got, 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(reply[i], std::uint8_t(~request[i]));
    }
    stop = true;
    device.join();
    EXPECT_EQ(port.writes, 20);
}

} // namespace bufferedporttest
