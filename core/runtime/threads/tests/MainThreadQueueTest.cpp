/*
 * Checks that signals posted from any thread are emitted later, on the main thread and in posting
 * order. Some tests post through postSignalToMainThread and pump the event loop; the OwnQueue
 * tests call emitQueuedSignals on a queue of their own, so they can tell exactly which run emits
 * what. Slots record each emission in a log or a counter, and the assertions compare that record
 * with the posts. Worker threads only post; the records are written by the slots, so they need no
 * lock as long as emission stays on one thread.
 */
#include "core/runtime/threads/MainThreadQueue.h"

#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <wx/thread.h>

using namespace korr;

namespace {

// A signal whose slot appends its name to the log. The slot keeps the raw log pointer, so the log
// must outlive every emission; the name is copied into the slot.
struct Named
{
    Named(std::vector<std::string>* log, std::string name)
    {
        signal.connect([log, name] { log->push_back(name); });
    }
    Signal0 signal;
};

} // namespace

TEST(MainThreadQueue, EmitsOnTheNextTurnInOrderOncePerPost)
{
    std::vector<std::string> log;
    Named a(&log, "a"), b(&log, "b");
    auto dead = std::make_unique<Named>(&log, "dead");
    EXPECT_TRUE(postSignalToMainThread(a.signal));
    EXPECT_TRUE(postSignalToMainThread(dead->signal));
    EXPECT_TRUE(postSignalToMainThread(b.signal));
    EXPECT_TRUE(postSignalToMainThread(a.signal));
    // Destroyed while its post still waits. The post was accepted, but its emission must be
    // skipped without disturbing a and b around it.
    dead.reset();
    EXPECT_TRUE(log.empty());

    korr::testing::pumpEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    log.clear();
    // A second turn emits nothing, since each post is used up by one emission.
    korr::testing::pumpEvents();
    EXPECT_TRUE(log.empty());
}

TEST(MainThreadQueue, WorkersReachTheMainThread)
{
    Signal0 tick;
    int ticks = 0;
    bool onMain = true;
    tick.connect([&] {
        ++ticks;
        // Once false it stays false, so a single emission on another thread fails the test.
        onMain = onMain && wxThread::IsMain();
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                postSignalToMainThread(tick);
        });
    for (auto& w : workers)
        w.join();
    korr::testing::pumpEvents();
    // 3 workers times 20 posts: plain posts of one signal are not merged.
    EXPECT_EQ(ticks, 60);
    EXPECT_TRUE(onMain);
}

TEST(MainThreadQueue, FailingEmissionKeepsTheRestQueued)
{
    std::vector<std::string> log;
    Signal0 failing;
    failing.connect([] { throw std::runtime_error("slot failed"); });
    Named after(&log, "after");
    postSignalToMainThread(failing);
    postSignalToMainThread(after.signal);

    // The slot's exception leaves the pump. The next pump must not throw, which shows that the
    // failed entry is gone while the one behind it still waits.
    EXPECT_THROW(korr::testing::pumpEvents(), std::runtime_error);
    korr::testing::pumpEvents();
    EXPECT_EQ(log, std::vector<std::string>{"after"});
}

namespace {

// A queue of the test's own, run by calling its dispatch directly.
struct OwnQueue : ::testing::Test
{
    // A closed queue refuses posts, so each test starts with an open one.
    OwnQueue() { queue.open(); }
    MainThreadQueue queue;
    std::vector<std::string> log;
};

} // namespace

TEST_F(OwnQueue, PlainPostsQueueEveryTimeOnceOnlyPostsWhileWaitingQueueOnce)
{
    struct Case
    {
        const char* name;
        bool once;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"plain", false, {"a", "a", "a"}},
        {"once-only", true, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Named a(&log, "a");
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(c.once ? queue.postOnce(a.signal.impl()) : queue.post(a.signal.impl()));
        queue.emitQueuedSignals();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(OwnQueue, OnceOnlyLooksAtTheWaitingListOnly)
{
    Named b(&log, "b");
    Signal0 a;
    // While a is being emitted its entry has left the waiting list, so a
    // once-only post from its slot queues it again (for the next run).
    int runs = 0;
    a.connect([&] {
        log.push_back("a");
        // Only the first emission posts again; otherwise every run would leave another entry
        // behind.
        if (++runs == 1)
            queue.postOnce(a.impl());
    });
    queue.postOnce(a.impl());
    queue.postOnce(b.signal.impl());
    // The first entry for a is still waiting, so this post adds nothing and a keeps its place
    // ahead of b.
    queue.postOnce(a.impl());
    queue.emitQueuedSignals();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.waitingCount(), 1u);
    queue.emitQueuedSignals();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    // A dead signal has nothing to emit and is not queued.
    auto gone = std::make_unique<Signal0>();
    const std::weak_ptr<SignalImpl<>> late = gone->impl();
    gone.reset();
    // True does not mean that an entry was queued: a dead signal is accepted and ignored, while a
    // closed queue answers false.
    EXPECT_TRUE(queue.postOnce(late));
    EXPECT_TRUE(queue.post(late));
    EXPECT_EQ(queue.waitingCount(), 0u);
}

TEST_F(OwnQueue, OnceOnlyFindsEntriesOfALongWaitingList)
{
    constexpr int kWaiting = 200;
    std::vector<std::unique_ptr<Named>> named;
    for (int i = 0; i < kWaiting; ++i) {
        named.push_back(std::make_unique<Named>(&log, std::to_string(i)));
        queue.post(named.back()->signal.impl());
    }
    // 400 once-only posts, each finding its entry among the 200 waiting, leave the count
    // unchanged.
    for (int round = 0; round < 2; ++round)
        for (auto& n : named)
            queue.postOnce(n->signal.impl());
    EXPECT_EQ(queue.waitingCount(), std::size_t(kWaiting));

    // A signal that takes the place (and perhaps the address) of a dead
    // waiting one is a signal of its own.
    named[7] = std::make_unique<Named>(&log, "new");
    queue.postOnce(named[7]->signal.impl());
    queue.postOnce(named[7]->signal.impl());
    // The dead signal's entry still counts until the next run, so there are 201: the 200 old
    // entries and one for the new signal, whose second post was merged.
    EXPECT_EQ(queue.waitingCount(), std::size_t(kWaiting) + 1);

    queue.emitQueuedSignals();
    // 201 entries give 200 emissions, because the dead one is skipped. The new signal was posted
    // last and so comes last.
    EXPECT_EQ(log.size(), std::size_t(kWaiting));
    EXPECT_EQ(log.back(), "new");
    // The waiting list was taken: the same signals queue again.
    for (auto& n : named)
        queue.postOnce(n->signal.impl());
    EXPECT_EQ(queue.waitingCount(), std::size_t(kWaiting));
}

TEST_F(OwnQueue, SlotsPostOutsideTheLockForTheFollowingRun)
{
    Named b(&log, "b");
    Signal0 a;
    a.connect([&] {
        log.push_back("a");
        // Would deadlock if the emission held the queue's lock; so would a
        // worker that posts while the slot waits for it.
        queue.post(b.signal.impl());
        std::thread worker([&] { queue.post(b.signal.impl()); });
        worker.join();
    });
    queue.post(a.impl());
    queue.emitQueuedSignals();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // Emits the two posts made during the first run, one by the slot and one by its worker.
    queue.emitQueuedSignals();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
    // A drained queue returns at once.
    queue.emitQueuedSignals();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(OwnQueue, NodesComeFromAPoolThatGrowsByBatches)
{
    Named a(&log, "a");
    EXPECT_EQ(queue.nodeCount(), MainThreadQueue::kNodeBatch);
    // Each round uses a whole batch and gives it back when it is emitted, so three rounds need no
    // second batch.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < MainThreadQueue::kNodeBatch; ++i)
            queue.post(a.signal.impl());
        queue.emitQueuedSignals();
    }
    EXPECT_EQ(queue.nodeCount(), MainThreadQueue::kNodeBatch);

    // The bound is inclusive: one post more than a batch holds, which forces the pool to grow to
    // two.
    for (std::size_t i = 0; i <= MainThreadQueue::kNodeBatch; ++i)
        queue.post(a.signal.impl());
    EXPECT_EQ(queue.nodeCount(), 2 * MainThreadQueue::kNodeBatch);
    queue.emitQueuedSignals();
    for (std::size_t i = 0; i < 2 * MainThreadQueue::kNodeBatch; ++i)
        queue.post(a.signal.impl());
    queue.emitQueuedSignals();
    EXPECT_EQ(queue.nodeCount(), 2 * MainThreadQueue::kNodeBatch);
    // 192 + 65 + 128 = 385 emissions. The literals assume a batch of 64 and must change together
    // with kNodeBatch.
    EXPECT_EQ(log.size(), 3 * 64 + 65 + 128u);
    // With nothing waiting, the refill brings the grown pool back to a single batch.
    queue.refillNodes();
    EXPECT_EQ(queue.nodeCount(), MainThreadQueue::kNodeBatch);
}

TEST_F(OwnQueue, AClosedQueueRefusesPostsAndDropsWhatWaited)
{
    Named a(&log, "a");
    queue.post(a.signal.impl());
    queue.close();
    EXPECT_FALSE(queue.isOpen());
    EXPECT_FALSE(queue.post(a.signal.impl()));
    EXPECT_FALSE(queue.postOnce(a.signal.impl()));
    queue.emitQueuedSignals();
    EXPECT_TRUE(log.empty());
    // Opening again does not bring back the post dropped by close: the log ends with one entry,
    // from the post made after this.
    queue.open();
    EXPECT_TRUE(queue.post(a.signal.impl()));
    queue.emitQueuedSignals();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST(MainThreadQueue, TheProcessQueueIsOpenWhileTheGuiLibraryRuns)
{
    EXPECT_TRUE(MainThreadQueue::instance().isOpen());
}

TEST(MainThreadQueue, ManyProducersEachSignalOnceInTheirOrder)
{
    constexpr int kProducers = 8;
    constexpr int kPosts = 2000;
    std::vector<std::vector<int>> seen(kProducers);
    // Every signal is built and connected before the producers start, and must live until it is
    // emitted: a dead one would be skipped and the total never reached.
    std::vector<std::vector<std::unique_ptr<Signal0>>> signals(kProducers);
    for (int p = 0; p < kProducers; ++p)
        for (int i = 0; i < kPosts; ++i) {
            signals[p].push_back(std::make_unique<Signal0>());
            signals[p].back()->connect([&seen, p, i] { seen[p].push_back(i); });
        }
    std::atomic<int> refused{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPosts; ++i)
                if (!postSignalToMainThread(*signals[p][i]))
                    ++refused;
        });
    // The main thread emits while the producers still post.
    const auto total = [&] {
        std::size_t n = 0;
        for (const auto& s : seen)
            n += s.size();
        return n;
    };
    // Waits for 8 * 2000 = 16000 emissions. A refused or lost post leaves the total short, and the
    // wait then runs to its time limit and fails.
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return total() == std::size_t(kProducers) * kPosts; }, std::chrono::seconds(120)));
    for (auto& t : producers)
        t.join();
    // One more turn after the joins, so that a signal emitted twice would still show up in the
    // lists.
    korr::testing::pumpEvents();
    EXPECT_EQ(refused.load(), 0);
    std::vector<int> expected(kPosts);
    for (int i = 0; i < kPosts; ++i)
        expected[i] = i;
    // Comparing whole lists catches loss, repetition and reordering within a producer. The order
    // between producers is left open.
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(seen[p], expected) << "producer " << p;
}
