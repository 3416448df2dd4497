// The worker side of cached writes: the write queue on a connected master
// core over the scripted slave: one download at a time in arrival order,
// each result posted as a completion with transaction id 0, failures with
// the failing command's status, and writes dropped by clear completed with
// 0x1000000.
#include "ecu/xcp/XcpWriteQueue.h"
#include "XcpMemoryTestSupport.h"

#include <gtest/gtest.h>

namespace xcp_write_queue_test {

using namespace xcp_memory_test;
using vellora::EcuError;
using vellora::XcpWrite;
using vellora::XcpWriteQueue;
namespace xcpevent = vellora::xcpevent;

// A connected bench with a write queue installed. The completions made by `write` capture `this`,
// so a rig has to stay alive and in place until `deliver` has run them.
struct QueueRig
{
    QueueRig()
    {
        // The raw pointer is taken before the move, because `q` is null afterwards. The core owns
        // the queue, so `queue` is valid only as long as `bench.core` keeps it.
        auto q = std::make_unique<XcpWriteQueue>(*bench.core, 77);
        queue = q.get();
        bench.core->setWriteQueue(std::move(q));
    }

    XcpWrite write(std::uint32_t address, Bytes data, int tag)
    {
        XcpWrite w;
        // The size is read before the next line moves `data` away; in the other order the range
        // would no longer match the bytes.
        w.range = {address, std::uint32_t(data.size()), 0};
        w.data = std::move(data);
        w.completion = [this, tag](EcuError code) { results.emplace_back(tag, code); };
        return w;
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            bench.core->step();
    }

    // Runs the completion functions of the posted completions, in order.
    void deliver()
    {
        for (vellora::XcpEvent& e : bench.events.events)
            if (auto* c = std::get_if<xcpevent::Completion>(&e.value)) {
                EXPECT_EQ(c->id, 0u);
                if (c->function)
                    c->function(c->code);
            }
        // Clearing keeps a second `deliver` from running the same completions again. Events of
        // other kinds are discarded here too.
        bench.events.events.clear();
    }

    Bench bench;
    XcpWriteQueue* queue = nullptr;
    std::vector<std::pair<int, EcuError>> results;
};

// The rig is a separate struct so that a test can also build fresh ones, as the failure table does
// for each case.
struct QueueTest : ::testing::Test, QueueRig
{};

TEST_F(QueueTest, DownloadsOneAfterTheOtherInArrivalOrder)
{
    bench.core->apply(vellora::XcpCommand(write(0x1000, {1, 2}, 1)));
    bench.core->apply(vellora::XcpCommand(write(0x2000, Bytes(12, 0xAB), 2)));
    // Overlaps the second byte of the first write, so address 0x1001 ends as 9 only if arrival
    // order is kept; reversed, it would end as 2.
    bench.core->apply(vellora::XcpCommand(write(0x1001, {9}, 3)));
    EXPECT_EQ(queue->pendingCount(), 3u);

    steps(1);
    EXPECT_EQ(queue->inFlightCount(), 1u);
    EXPECT_EQ(queue->pendingCount(), 2u);
    steps(40);
    deliver();

    EXPECT_EQ(results, (std::vector<std::pair<int, EcuError>>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(bench.slave.at(0x1000), 1);
    EXPECT_EQ(bench.slave.at(0x1001), 9); // the later write to it came last
    EXPECT_EQ(bench.slave.at(0x200B), 0xAB);
    EXPECT_EQ(queue->inFlightCount(), 0u);
    EXPECT_EQ(queue->pendingCount(), 0u);
    EXPECT_TRUE(queue->transfer().idle());
    EXPECT_EQ(bench.core->mtaOwner(), nullptr);
}

TEST_F(QueueTest, AFailedDownloadCompletesWithTheSlotsStatus)
{
    struct Case
    {
        const char* name;
        Bytes reply; // to every download
        EcuError code;
    };
    // The expected code is the slave's error byte plus 2: 0x22 is 34 and gives 36, 0x24 is 36 and
    // gives 38. An empty reply stands for silence.
    const Case cases[] = {
        {"out of range", {0xFE, 0x22}, 36},
        {"access denied", {0xFE, 0x24}, 38},
        {"no reply", {}, vellora::XcpMasterCore::kTimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig t;
        t.bench.transport->responder =
            [&](const Bytes& command) -> std::optional<std::vector<Bytes>> {
            if (command[0] == 0xED || command[0] == 0xF0) {
                // Silence is an empty list of frames; returning the empty reply itself would hand
                // over one frame of zero length.
                if (c.reply.empty())
                    return std::vector<Bytes>{};
                return std::vector<Bytes>{c.reply};
            }
            return std::nullopt;
        };
        t.bench.core->apply(vellora::XcpCommand(t.write(0x1000, {1, 2}, 1)));
        t.steps(200);
        t.deliver();
        // Exactly one result: the queue reports a failure once and leaves sending again to the
        // write cache.
        ASSERT_EQ(t.results.size(), 1u);
        EXPECT_EQ(t.results[0].second, c.code);
        EXPECT_EQ(t.queue->inFlightCount(), 0u);
    }
}

TEST_F(QueueTest, ClearCompletesEveryHeldWriteAsDropped)
{
    bench.core->apply(vellora::XcpCommand(write(0x1000, Bytes(20, 1), 1)));
    bench.core->apply(vellora::XcpCommand(write(0x2000, {2}, 2)));
    steps(1); // the first is on its way
    ASSERT_EQ(queue->inFlightCount(), 1u);
    // Together with the count above, this makes sure `clear` meets one write under way, holding
    // the MTA, and one still waiting.
    ASSERT_NE(bench.core->mtaOwner(), nullptr);

    queue->clear();
    deliver();
    // No step runs between `clear` and `deliver`, so the completions must already be posted, the
    // write in flight first.
    EXPECT_EQ(results, (std::vector<std::pair<int, EcuError>>{{1, 0x1000000}, {2, 0x1000000}}));
    EXPECT_EQ(queue->inFlightCount(), 0u);
    EXPECT_EQ(queue->pendingCount(), 0u);
    EXPECT_TRUE(queue->transfer().idle());
    EXPECT_EQ(bench.core->mtaOwner(), nullptr);

    // The queue goes on with later writes.
    steps(20);
    bench.core->apply(vellora::XcpCommand(write(0x3000, {3}, 3)));
    steps(20);
    deliver();
    // A count of three also shows that the later steps did not complete the dropped writes a
    // second time.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2], (std::pair<int, EcuError>{3, 0}));
    EXPECT_EQ(bench.slave.at(0x3000), 3);
}

TEST_F(QueueTest, NothingGoesWhileDisconnected)
{
    bench.core->setLinkState(vellora::XcpLinkState::Disconnected);
    bench.core->apply(vellora::XcpCommand(write(0x1000, {1}, 1)));
    steps(10);
    EXPECT_TRUE(bench.transport->sent.empty());
    // The write is kept waiting, neither refused nor dropped.
    EXPECT_EQ(queue->pendingCount(), 1u);
}

} // namespace xcp_write_queue_test
