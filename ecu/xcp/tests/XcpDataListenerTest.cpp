// Live data by polling: the data listener on a connected master core over
// the scripted slave (periods, cyclic order, schedule kept across a new
// range list, the clock's wrap, refused ranges), and the registry helpers
// that build its range list and deliver its results.
#include "ecu/xcp/XcpDataListener.h"
#include "XcpMemoryTestSupport.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <gtest/gtest.h>

namespace xcp_data_listener_test {

using namespace xcp_memory_test;
using vellora::XcpAddressRange;
using vellora::XcpDataListener;
using vellora::XcpPolledRange;
namespace xcpevent = vellora::xcpevent;

struct ListenerRig
{
    ListenerRig()
    {
        auto l = std::make_unique<XcpDataListener>(*bench.core, 55);
        listener = l.get();
        bench.core->setDataListener(std::move(l));
    }

    // SHORT_UPLOADs sent since the last call, by extension (bits 32-39)
    // and address.
    std::map<std::uint64_t, int> takeReads()
    {
        std::map<std::uint64_t, int> reads;
        for (const Bytes& c : bench.transport->sent)
            if (c.size() == 8 && c[0] == 0xF4)
                ++reads[(std::uint64_t(c[3]) << 32) | bench.slave.value32(&c[4])];
        bench.transport->sent.clear();
        return reads;
    }

    // Steps until the fake clock has moved `ms` on.
    void runFor(std::uint32_t ms)
    {
        const std::uint32_t end = bench.clock.ms + ms;
        while (std::int32_t(bench.clock.ms - end) < 0)
            bench.core->step();
    }

    Bench bench;
    XcpDataListener* listener = nullptr;
};

struct ListenerTest : ::testing::Test, ListenerRig
{};

TEST_F(ListenerTest, EachRangeIsReadAtItsOwnPeriod)
{
    EXPECT_EQ(listener->basePeriod(), 10.0); // the core's measurement rate
    bench.core->apply(vellora::XcpCommand(
        vellora::xcpcommand::DataRanges{{{{0x100, 4, 0}, 0}, {{0x200, 4, 0}, 3}}}));
    runFor(800);
    const auto reads = takeReads();
    // Every 10 ms and every 80 ms (both read at once at the start).
    EXPECT_NEAR(reads.at(0x100), 80, 2);
    EXPECT_NEAR(reads.at(0x200), 10, 1);
}

TEST_F(ListenerTest, ResultsArePostedAsLiveData)
{
    for (std::uint32_t i = 0; i < 4; ++i)
        bench.slave.memory[0x100 + i] = std::uint8_t(0x10 + i);
    bench.core->apply(vellora::XcpCommand(vellora::xcpcommand::DataRanges{{{{0x100, 4, 0}, 0}}}));
    bench.core->step();
    bench.core->step();
    const auto live = bench.events.all<xcpevent::LiveData>();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live[0].id, 55u);
    EXPECT_EQ(live[0].range, (XcpAddressRange{0x100, 4, 0}));
    EXPECT_EQ(live[0].bytes, (Bytes{0x10, 0x11, 0x12, 0x13}));
    // The reply's time, in microseconds of the core's clock.
    EXPECT_GE(live[0].replyTimeUs, 100000000u);
    EXPECT_LE(live[0].replyTimeUs, bench.clock.microseconds());
}

TEST_F(ListenerTest, ANewRangeListKeepsTheScheduleOfRangesThatStay)
{
    const XcpPolledRange a{{0x100, 4, 0}, 5}; // every 320 ms
    const XcpPolledRange b{{0x200, 4, 0}, 5};
    const XcpPolledRange c{{0x300, 4, 0}, 5};
    listener->setRanges({a, b});
    runFor(50);
    EXPECT_EQ(takeReads(), (std::map<std::uint64_t, int>{{0x100, 1}, {0x200, 1}}));
    EXPECT_EQ(listener->dueTimeCount(), 2u);

    listener->setRanges({a, c});
    EXPECT_EQ(listener->dueTimeCount(), 1u); // b's is forgotten
    EXPECT_FALSE(listener->isDue(a.range, bench.clock.ms));
    EXPECT_TRUE(listener->isDue(c.range, bench.clock.ms));
    runFor(50);
    // c is read at once, a waits for its period.
    EXPECT_EQ(takeReads(), (std::map<std::uint64_t, int>{{0x300, 1}}));

    // b comes back as new: due at once.
    listener->setRanges({a, b, c});
    EXPECT_TRUE(listener->isDue(b.range, bench.clock.ms));
}

TEST_F(ListenerTest, TheDueTestSurvivesTheClocksWrap)
{
    const XcpPolledRange r{{0x100, 4, 0}, 1}; // 20 ms
    bench.clock.ms = 0xFFFFFFFFu - 15;
    listener->setRanges({r});
    listener->setBasePeriod(10.0); // due at 0xFFFFFFF0 + 20, past the wrap
    struct Case
    {
        std::uint32_t now;
        bool due;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, false}, {0xFFFFFFFFu, false}, {3, false}, {4, true}, {100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(listener->isDue(r.range, c.now), c.due);
    }
    // And the engine reads it across the wrap.
    runFor(100);
    EXPECT_GE(takeReads()[0x100], 4);
}

TEST_F(ListenerTest, RefusedRangesAndTheirOverlapsAreNeverReadAgain)
{
    struct Case
    {
        const char* name;
        std::uint8_t errorCode;
        bool excluded;
    };
    const Case cases[] = {
        {"out of range", 0x22, true},     {"access denied", 0x24, true},
        {"page not valid", 0x26, true},   {"busy", 0x10, false},
        {"write protected", 0x23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListenerRig t;
        t.bench.transport->responder =
            [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            if (command[0] == 0xF4 && command[3] == 0 &&
                t.bench.slave.value32(&command[4]) == 0x100)
                return std::vector<Bytes>{{0xFE, c.errorCode}};
            return std::nullopt;
        };
        // 0x102 overlaps the refused range; 0x200 does not; 0x100 on
        // extension 1 is another range.
        t.listener->setRanges(
            {{{0x100, 4, 0}, 0}, {{0x102, 4, 0}, 0}, {{0x200, 4, 0}, 0}, {{0x100, 4, 1}, 0}});
        t.runFor(20);
        t.takeReads();
        t.runFor(200);
        const auto reads = t.takeReads();
        EXPECT_EQ(reads.count(0x100) != 0, !c.excluded);
        EXPECT_GT(reads.count(0x100000100ull), 0u); // extension 1 is another range
        EXPECT_EQ(t.listener->isExcluded({0x100, 4, 0}), c.excluded);
        EXPECT_EQ(t.listener->isExcluded({0x103, 2, 0}), c.excluded);
        EXPECT_FALSE(t.listener->isExcluded({0x104, 4, 0}));
        EXPECT_FALSE(t.listener->isExcluded({0x100, 4, 1}));
        EXPECT_EQ(reads.count(0x102) != 0, !c.excluded);
        EXPECT_GT(reads.count(0x200), 0u);
    }
}

TEST(XcpPolledRanges, TheRegistryMergesWithinTheLimitAndGivesRates)
{
    vellora::DataListenerRegistry registry;
    auto add = [&](std::uint32_t address, std::uint32_t size, std::uint16_t page,
                   std::uint32_t rate) {
        vellora::DataListener l;
        l.callback = {&registry, [](void*, const vellora::DataListenerRecord&, std::uint32_t,
                                    std::uint32_t) {}};
        l.address = address;
        l.size = size;
        l.page = page;
        l.requestClass = rate;
        l.serial = address;
        registry.add(l);
    };
    add(0x100, 2, 0, 3);
    add(0x102, 2, 0, 3);
    add(0x104, 2, 0, 3); // would make 6 > limit 4
    add(0x200, 1, 1, 5);
    const auto ranges = vellora::xcpPolledRanges(registry, 4);
    EXPECT_EQ(ranges, (std::vector<XcpPolledRange>{
                          {{0x104, 2, 0}, 3}, {{0x100, 4, 0}, 3}, {{0x200, 1, 1}, 5}}));
    EXPECT_TRUE(vellora::xcpPolledRanges(registry, 0).empty());
}

TEST(XcpPolledRanges, LiveDataReachesTheListenersWithTheReplyTime)
{
    vellora::DataListenerRegistry registry;
    struct Seen
    {
        std::uint32_t address = 0, size = 0, low = 0, high = 0;
        Bytes bytes;
    } seen;
    vellora::DataListener l;
    l.callback = {&seen, [](void* o, const vellora::DataListenerRecord& r, std::uint32_t low,
                            std::uint32_t high) {
                      auto* s = static_cast<Seen*>(o);
                      *s = Seen{r.address, r.size, low, high, Bytes(r.data, r.data + r.size)};
                  }};
    l.address = 0x100;
    l.size = 2;
    l.page = 1;
    registry.add(l);
    vellora::xcpDeliverLiveData(registry, {0x100, 4, 1}, {1, 2, 3, 4}, 0x0000000500000007ull);
    EXPECT_EQ(seen.address, 0x100u);
    EXPECT_EQ(seen.bytes, (Bytes{1, 2}));
    EXPECT_EQ(seen.low, 7u);
    EXPECT_EQ(seen.high, 5u);
}

} // namespace xcp_data_listener_test
