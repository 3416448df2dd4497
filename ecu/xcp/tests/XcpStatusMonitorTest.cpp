// The status monitor on a connected master core over the scripted slave:
// its poll periods (4 s, 100 ms when asked), one event 11 per change, short
// and failed replies, and GET_STATUS replies to other requests.
#include "ecu/xcp/XcpStatusMonitor.h"
#include "XcpMemoryTestSupport.h"
#include "ecu/xcp/XcpRequestRawPacket.h"

#include <gtest/gtest.h>

namespace xcp_status_monitor_test {

using namespace xcp_memory_test;
using vellora::XcpStatusMonitor;
namespace xcpevent = vellora::xcpevent;

struct MonitorTest : ::testing::Test
{
    MonitorTest()
    {
        auto m = std::make_unique<XcpStatusMonitor>(*bench.core);
        monitor = m.get();
        bench.core->setStatusMonitor(std::move(m));
    }

    // The times (fake ms) of the GET_STATUS commands sent while the clock
    // moves `ms` on.
    std::vector<std::uint32_t> pollsDuring(std::uint32_t ms)
    {
        std::vector<std::uint32_t> times;
        const std::uint32_t end = bench.clock.ms + ms;
        while (std::int32_t(bench.clock.ms - end) < 0) {
            const std::size_t before = bench.transport->sent.size();
            const std::uint32_t now = bench.clock.ms;
            bench.core->step();
            for (std::size_t i = before; i < bench.transport->sent.size(); ++i)
                if (bench.transport->sent[i] == Bytes{0xFD})
                    times.push_back(now);
        }
        return times;
    }

    std::vector<xcpevent::SlaveStatus> statuses() const
    {
        return bench.events.all<xcpevent::SlaveStatus>();
    }

    Bench bench;
    XcpStatusMonitor* monitor = nullptr;
};

TEST_F(MonitorTest, PollsEveryFourSecondsAndFastWhenAsked)
{
    const auto polls = pollsDuring(10000);
    ASSERT_EQ(polls.size(), 3u);
    EXPECT_NEAR(double(polls[1] - polls[0]), 4000.0, 2.0);
    EXPECT_NEAR(double(polls[2] - polls[1]), 4000.0, 2.0);

    monitor->requestPoll(); // the last poll was 2 s ago: at once
    const auto first = pollsDuring(50);
    ASSERT_EQ(first.size(), 1u);
    monitor->requestPoll();
    const auto fast = pollsDuring(300);
    ASSERT_EQ(fast.size(), 1u); // once, then the slow period again
    EXPECT_NEAR(double(fast[0] - first[0]), 100.0, 2.0);
    EXPECT_EQ(bench.core->mtaOwner(), nullptr); // given back after the reply
}

TEST_F(MonitorTest, OneEventPerChange)
{
    bench.slave.sessionStatus = 5;
    pollsDuring(4100);
    bench.slave.sessionStatus = 5; // unchanged
    pollsDuring(4000);
    bench.slave.configurationId = 0x1234; // only the configuration id changes
    pollsDuring(4000);
    ASSERT_EQ(statuses().size(), 2u);
    EXPECT_EQ(statuses()[0].status, 5);
    EXPECT_EQ(statuses()[0].configurationId, 0);
    EXPECT_EQ(statuses()[1].configurationId, 0x1234);
    EXPECT_EQ(monitor->replyCount(), 4u); // at 0, 4, 8 and 12 s
}

TEST(XcpStatusMonitor, TheConfigurationIdIsInTheSlavesByteOrder)
{
    SlaveModel model;
    model.motorola = true;
    Bench motorola(model);
    motorola.slave.configurationId = 0x1234;
    motorola.core->setStatusMonitor(std::make_unique<XcpStatusMonitor>(*motorola.core));
    for (int i = 0; i < 4100 && motorola.events.all<xcpevent::SlaveStatus>().empty(); ++i)
        motorola.core->step();
    ASSERT_EQ(motorola.events.all<xcpevent::SlaveStatus>().size(), 1u);
    EXPECT_EQ(motorola.events.all<xcpevent::SlaveStatus>()[0].configurationId, 0x1234);
}

TEST_F(MonitorTest, ShortAndFailedReplies)
{
    int call = 0;
    bench.transport->responder = [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
        if (command[0] != 0xFD)
            return std::nullopt;
        switch (call++) {
        case 0:
            return std::vector<Bytes>{{0xFF, 7, 1, 2, 0x34, 0x12}};
        case 1:
            return std::vector<Bytes>{{0xFE, 0x10}}; // refused: poll again at once
        default:
            return std::vector<Bytes>{{0xFF, 7, 1, 2}}; // 4 bytes: all four 0
        }
    };
    pollsDuring(3000);
    ASSERT_EQ(statuses().size(), 1u);
    EXPECT_EQ(statuses()[0].status, 7);
    EXPECT_EQ(statuses()[0].resourceProtection, 1);
    EXPECT_EQ(statuses()[0].state, 2);
    EXPECT_EQ(statuses()[0].configurationId, 0x1234);
    // The refusal at 4 s, and the next poll at once after it.
    const auto polls = pollsDuring(1100);
    ASSERT_EQ(polls.size(), 2u);
    EXPECT_LT(polls[1] - polls[0], 10u);
    ASSERT_EQ(statuses().size(), 2u);
    EXPECT_EQ(statuses()[1].status, 0);
    EXPECT_EQ(statuses()[1].resourceProtection, 0);
    EXPECT_EQ(statuses()[1].state, 0);
    EXPECT_EQ(statuses()[1].configurationId, 0);
    pollsDuring(8100);
    EXPECT_EQ(statuses().size(), 2u); // zeros again: no new event
}

TEST_F(MonitorTest, AGetStatusOfAnotherRequestUpdatesTheStatus)
{
    bench.slave.sessionStatus = 9;
    bench.core->addRequest(std::make_unique<vellora::XcpRequestRawPacket>(
        *bench.core, 3, std::vector<std::uint8_t>{0xFD}));
    bench.run(50);
    ASSERT_EQ(statuses().size(), 1u);
    EXPECT_EQ(statuses()[0].status, 9);
}

} // namespace xcp_status_monitor_test
