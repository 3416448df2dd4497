#include "core/ports/SerialPortAsync.h"

#include "core/ports/testsupport/PortTestSupport.h"
#include "core/runtime/threads/Thread.h"
#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

using korr::SerialPortAsync;
using korr::SerialReceiveQueue;
using korr::testing::pumpUntil;
using korr::testing::waitUntil;

namespace {

korr::SerialPortBase::Settings asyncLine(std::uint32_t baud = 19200)
{
    korr::SerialPortBase::Settings s;
    s.baudRate = baud;
    return s;
}

class SerialPortAsyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.open());
        port.dataReady.connect([this] {
            EXPECT_TRUE(korr::isMainThread());
            ++ready;
        });
        port.written.connect([this](unsigned count, korr::SerialPortError error) {
            EXPECT_TRUE(korr::isMainThread());
            writes.emplace_back(count, error.bits());
        });
    }

    // Everything received until `n` bytes arrived (or a bounded wait ended).
    std::string receive(std::size_t n)
    {
        std::string all;
        pumpUntil([&] {
            for (auto e = port.takeReceived(); !e.bytes.empty() || e.error.any();
                 e = port.takeReceived())
                all.append(e.bytes.begin(), e.bytes.end());
            return all.size() >= n;
        });
        return all;
    }

    korr::platform::serial::PseudoTerminal pty;
    SerialPortAsync port;
    int ready = 0;
    std::vector<std::pair<unsigned, unsigned>> writes;
};

} // namespace

TEST_F(SerialPortAsyncTest, ReadsAndWritesReportOnTheMainThread)
{
    ASSERT_EQ(port.open(pty.slavePath(), asyncLine()).bits(), 0u);
    EXPECT_TRUE(port.isOpen());

    ASSERT_TRUE(pty.write("hello", 5));
    EXPECT_EQ(receive(5), "hello");
    EXPECT_TRUE(pumpUntil([&] { return ready >= 1; }));
    const auto none = port.takeReceived();
    EXPECT_TRUE(none.bytes.empty());
    EXPECT_FALSE(none.error.any());

    port.write({'a', 'b', 'c'});
    ASSERT_TRUE(pumpUntil([&] { return !writes.empty(); }));
    EXPECT_EQ(writes.front(), std::make_pair(3u, 0u));
    char out[3];
    ASSERT_EQ(pty.read(out, 3, 1000), 3);
    EXPECT_EQ(std::string(out, 3), "abc");

    // New settings are applied by the worker while the port stays open.
    port.setSettings(asyncLine(57600));
    ASSERT_TRUE(pty.write("x", 1));
    EXPECT_EQ(receive(1), "x");

    port.close();
    EXPECT_FALSE(port.isOpen());
    port.close(); // closing twice is harmless
}

TEST_F(SerialPortAsyncTest, OpenFailures)
{
    EXPECT_EQ(port.open("/dev/no-such-tty", asyncLine()).bits(), korr::ErrorInvalidPort);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.open(pty.slavePath(), asyncLine(0)).bits(), korr::ErrorInvalidSettings);
    EXPECT_FALSE(port.isOpen());
    // A second open of a port held by another user fails like a missing one.
    SerialPortAsync other;
    ASSERT_EQ(other.open(pty.slavePath(), asyncLine()).bits(), 0u);
    EXPECT_EQ(port.open(pty.slavePath(), asyncLine()).bits(), korr::ErrorInvalidPort);
}

TEST_F(SerialPortAsyncTest, CancelDropsQueuedAndRunningWritesWithoutReports)
{
    ASSERT_EQ(port.open(pty.slavePath(), asyncLine()).bits(), 0u);
    // Nobody reads the other end, so this write stalls once the line is full.
    port.write(std::vector<std::uint8_t>(1 << 20, 'x'));
    port.write({'q', 'u', 'e', 'u', 'e', 'd'});
    port.cancelPending();
    port.write({'!'});
    // The line is full of the given-up write: drain it until the last one is through.
    std::string line;
    char buffer[4096];
    auto drain = [&] {
        for (long n; (n = pty.read(buffer, sizeof buffer, 0)) > 0;)
            line.append(buffer, static_cast<std::size_t>(n));
    };
    ASSERT_TRUE(pumpUntil([&] {
        drain();
        return !writes.empty();
    }));
    // The terminal passes the written bytes on asynchronously: wait for the
    // last one.
    ASSERT_TRUE(waitUntil([&] {
        drain();
        return !line.empty() && line.back() == '!';
    }));
    korr::testing::pumpEvents();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.front(), std::make_pair(1u, 0u));
    EXPECT_EQ(line.find('q'), std::string::npos);
}

TEST(SerialReceiveQueue, HoldsAtMostItsLimitAndOneOverflowEntry)
{
    SerialReceiveQueue q;
    for (std::size_t i = 0; i < SerialReceiveQueue::kLimit; ++i)
        ASSERT_TRUE(q.push({static_cast<std::uint8_t>(i)}, korr::ErrorNone));
    EXPECT_TRUE(q.push({0xAA}, korr::ErrorNone)); // becomes the overflow entry
    EXPECT_FALSE(q.push({0xBB}, korr::ErrorNone));
    EXPECT_EQ(q.size(), SerialReceiveQueue::kLimit + 1);

    EXPECT_EQ(q.take().bytes, std::vector<std::uint8_t>{0});
    for (std::size_t i = 1; i < SerialReceiveQueue::kLimit; ++i)
        q.take();
    const auto overflow = q.take();
    EXPECT_TRUE(overflow.bytes.empty());
    EXPECT_EQ(overflow.error.bits(), korr::ErrorOverrun);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_TRUE(q.push({1}, korr::ErrorNone));
}
