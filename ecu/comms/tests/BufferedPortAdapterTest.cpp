#include "core/ports/PortCanRunChecker.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "ecu/comms/PortAdapter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

using namespace vellora;
using namespace vellora::comms;

namespace bufferedporttest {

using Bytes = std::vector<std::uint8_t>;

Bytes filled(std::size_t n, std::uint8_t first = 0)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(first + i);
    return b;
}

// The smallest concrete adapter: counts the hooks and runs its waits on a
// clock of its own. Each wait is noted; it ends at once, as after its time,
// unless the adapter is patient: then it lasts until its condition holds
// (within the bounded wait of the tests).
class TestAdapter : public PortAdapter
{
public:
    std::atomic<int> writes{0};
    std::atomic<int> reads{0};
    std::atomic<bool> patient{false};
    // How many patient waits are in progress.
    std::atomic<int> waiting{0};

    // The waits asked for since the last call, in milliseconds.
    std::vector<std::uint64_t> takeWaits()
    {
        std::lock_guard guard(waitsLock_);
        return std::exchange(waits_, {});
    }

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
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 std::uint64_t ms, const std::function<bool()>& ready) override
    {
        {
            std::lock_guard guard(waitsLock_);
            waits_.push_back(ms);
        }
        if (patient) {
            ++waiting;
            const bool done = condition.wait_for(lock, korr::testing::kEventWait, ready);
            --waiting;
            return done;
        }
        return ready();
    }

private:
    std::mutex waitsLock_;
    std::vector<std::uint64_t> waits_;
};

using Waits = std::vector<std::uint64_t>;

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
        Waits waits;
    } cases[] = {
        {2, 4, 2, PortAdapter::kTimedOutPartial, {100}},
        {0, 4, 0, PortAdapter::kTimedOutEmpty, {100}},
        // Enough there: no wait.
        {60, 40, 40, 0, {}},
        {0, 0, 0, 0, {}},
        // Over the capacity: 0x1000 whatever was delivered.
        {5000, 5000, 5000, PortAdapter::kCapacityExceeded, {}},
        {0, 5000, 0, PortAdapter::kCapacityExceeded, {125000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delivered << " delivered, " << c.wanted << " wanted");
        port.purge();
        if (c.delivered)
            port.deliverIncoming(filled(c.delivered));
        Bytes buffer(std::max<std::size_t>(c.wanted, 1), 0xEE);
        std::size_t got = 99;
        EXPECT_EQ(port.read(buffer.data(), c.wanted, got, always), c.status);
        EXPECT_EQ(port.takeWaits(), c.waits);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + std::ptrdiff_t(c.got)), filled(c.got));
    }
    EXPECT_EQ(port.reads, 6);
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
    port.takeWaits();
    EXPECT_FALSE(port.takeOutgoing(taken, 1)); // nothing queued: one wait of 100 ms
    EXPECT_EQ(port.takeWaits(), Waits{100});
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
        port.wait(300, noSleep, always);
        EXPECT_EQ(port.takeWaits(), noSleep ? Waits{} : Waits{300});
        std::size_t got = 9;
        std::uint8_t b = 0;
        EXPECT_EQ(port.read(&b, 1, got, always), PortAdapter::kTimedOutEmpty);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(port.takeWaits(), Waits{25}); // the read's own wait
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
// its complement, in two deliveries, each once the engine waits in its read;
// the reads wait until the reply is whole, however late.
TEST_F(BufferedPortAdapter, DeviceThreadAnswersWhileTheEngineWaits)
{
    port.patient = true;
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            Bytes request;
            if (!port.takeOutgoing(request, 4))
                continue;
            Bytes reply;
            for (std::uint8_t b : request)
                reply.push_back(std::uint8_t(~b));
            const auto engineWaits = [&] { return port.waiting > 0; };
            korr::testing::waitUntil(engineWaits);
            port.deliverIncoming(Bytes(reply.begin(), reply.begin() + 1));
            korr::testing::waitUntil(engineWaits);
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
    EXPECT_EQ(port.writes, 20);
    stop = true;
    port.write({0}); // ends the device thread's wait for a request
    device.join();
}

} // namespace bufferedporttest
