/*
 * Tests how callables are handed to the main thread through a MessageDelegateServer: post queues
 * and returns, while send waits for the run unless a timeout, a refusal or a closed server ends
 * the wait. The test body plays the main thread, so a worker's delegate runs only once the body
 * pumps events, which lets each test choose the moment. Workers write plain locals that the body
 * reads only after joining them. The tests share the process-wide server except for two that build
 * their own, and the fixture drains the shared one after each test.
 */
#include "core/runtime/threads/MessageDelegate.h"

#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>
#include <wx/thread.h>

using namespace korr;
using namespace std::chrono_literals;
using korr::testing::pumpUntil;

namespace {

MessageDelegateServer& server()
{
    return MessageDelegateServer::instance();
}

// Waits without pumping until the server holds that many delegates.
bool waitForPending(std::size_t count)
{
    return korr::testing::waitUntil([count] { return server().pendingCount() >= count; });
}

class MessageDelegateServerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A send that timed out leaves its delegate queued until events are pumped. Without this
        // pump it would count as pending in the next test.
        korr::testing::pumpEvents();
        EXPECT_EQ(server().pendingCount(), 0u);
    }
};

} // namespace

TEST_F(MessageDelegateServerTest, PostRunsOnALaterTurnInOrderAndFreesTheDelegate)
{
    std::vector<int> ran;
    // The lambdas' copies of token outlive the reset below, so watch expires only when the last
    // delegate has been destroyed.
    auto token = std::make_shared<int>();
    std::weak_ptr<int> watch = token;
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(server().post(makeMessageDelegate(
            [&ran, token](int n, const std::string& s) { ran.push_back(n + int(s.size())); }, i,
            std::string("x"))));
    token.reset();

    // Even on the main thread post only queues; send, by contrast, runs the delegate inside the
    // call there.
    EXPECT_TRUE(ran.empty());
    korr::testing::pumpEvents();
    // Each value is n plus the length of "x": 1+1, 2+1, 3+1.
    EXPECT_EQ(ran, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(MessageDelegateServerTest, PostsFromWorkersRunOnTheMainThreadInPostingOrder)
{
    constexpr int kThreads = 3, kPerThread = 40;
    // One list per worker, because only the order within a worker is fixed. No lock is needed, as
    // the delegates that fill the lists all run on the main thread.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            // The delegate copies t and i because it runs after the loop, and perhaps the worker,
            // has ended.
            for (int i = 0; i < kPerThread; ++i)
                server().post(makeMessageDelegate([&, t, i] {
                    if (!wxThread::IsMain())
                        ++offMain;
                    seen[t].push_back(i);
                }));
        });
    }
    // Joining before any pump works only because post does not wait; all 3 * 40 delegates are
    // queued by then.
    for (auto& w : workers)
        w.join();
    korr::testing::pumpEvents();

    EXPECT_EQ(offMain, 0);
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), std::size_t(kPerThread));
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
}

TEST_F(MessageDelegateServerTest, SendOnTheMainThreadRunsAtOnce)
{
    int ran = 0;
    // Nothing is pumped before the check: waiting here for an event that only this thread can
    // handle would never end.
    EXPECT_TRUE(server().send(makeMessageDelegate([&] { ++ran; })));
    EXPECT_EQ(ran, 1);
    sendDelegate([&] { ++ran; });
    EXPECT_EQ(ran, 2);
}

TEST_F(MessageDelegateServerTest, SendFromAWorkerWaitsForTheMainThread)
{
    std::atomic<bool> done{false};
    bool sent = false;
    int answer = 0;
    bool ranOnMain = false;
    std::thread worker([&] {
        // Lives on the worker's stack. The main thread may write to it because send returns only
        // after the delegate has finished.
        int local = 0;
        sent = server().send(makeMessageDelegate([&] {
            ranOnMain = wxThread::IsMain();
            local = 42;
        }));
        answer = local;
        done = true;
    });
    // The worker is blocked in send until this thread handles its event, so joining without
    // pumping first would hang.
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(ranOnMain);
}

TEST_F(MessageDelegateServerTest, TimedOutSendNeverRunsLater)
{
    // The delegate writes into the sender's frame, which is gone once the
    // send gave up.
    int runs = 0;
    auto token = std::make_shared<int>();
    std::weak_ptr<int> watch = token;
    bool sent = true;
    // Moving token into the worker and resetting it there after the send leaves the delegate's
    // copy as the last reference.
    std::thread worker([&, token = std::move(token)]() mutable {
        int local = 0;
        sent = server().send(makeMessageDelegate([&local, &runs, token] {
                                 ++runs;
                                 local = 1;
                             }),
                             20ms);
        token.reset();
    });
    // Nobody pumps during the join, so the 20 ms are bound to run out.
    worker.join();
    EXPECT_FALSE(sent);
    // Giving up withdraws the delegate but leaves its entry queued; the pump below removes it
    // without calling it.
    EXPECT_EQ(server().pendingCount(), 1u);

    korr::testing::pumpEvents();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(watch.expired());
}

// The delegate runs on past its sender's timeout. A loaded machine may start it
// only after that timeout: the send then gave up and the delegate never ran,
// and the attempt is repeated with a longer timeout.
TEST_F(MessageDelegateServerTest, SendStartedBeforeItsTimeoutIsWaitedFor)
{
    // Tries 300, 1200 and 4800 ms; the next step, 19200 ms, ends the loop.
    for (auto timeout = 300ms; timeout < 10s; timeout *= 4) {
        SCOPED_TRACE(timeout.count());
        std::atomic<bool> done{false}, started{false};
        bool sent = false;
        int answer = 0;
        std::thread worker([&] {
            int local = 0;
            // Taken before the send, so the delegate finishes about 100 ms after the sender's
            // deadline, however late it was started.
            const auto pastTimeout = std::chrono::steady_clock::now() + timeout + 100ms;
            sent = server().send(makeMessageDelegate([&local, &started, pastTimeout] {
                                     started = true;
                                     std::this_thread::sleep_until(pastTimeout);
                                     local = 7;
                                 }),
                                 timeout);
            answer = local;
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
        worker.join();
        // Once the delegate has started, its sender may no longer give up: the delegate still has
        // to write to local.
        if (started) {
            EXPECT_TRUE(sent);
            EXPECT_EQ(answer, 7);
            return;
        }
        EXPECT_FALSE(sent);
        korr::testing::pumpEvents(); // drops the withdrawn delegate
    }
    FAIL() << "the main thread never started the delegate in time";
}

TEST_F(MessageDelegateServerTest, ThrowingDelegateWakesItsSender)
{
    std::promise<bool> result;
    auto returned = result.get_future();
    std::thread worker([&] {
        // The result travels through a promise so that the check below can wait with a limit; a
        // bare join would hang if the throw failed to wake the sender.
        result.set_value(server().send(
            makeMessageDelegate([] { throw std::runtime_error("delegate failed"); }), 60s));
    });
    // The send must be queued before the single pump, or the pump could find nothing to run and
    // throw nothing.
    EXPECT_TRUE(waitForPending(1));
    // The exception surfaces from the pump on the main thread, while the sender merely gets false.
    EXPECT_THROW(korr::testing::pumpEvents(), std::runtime_error);
    EXPECT_EQ(returned.wait_for(korr::testing::kEventWait), std::future_status::ready);
    worker.join();
    EXPECT_FALSE(returned.get());
}

TEST_F(MessageDelegateServerTest, StaleEventOfAGivenUpSendDoesNotCompleteALaterOne)
{
    std::thread first([] { EXPECT_FALSE(server().send(makeMessageDelegate([] {}), 20ms)); });
    first.join();

    // A second send, likely on the first one's wait object; both events are
    // queued, the stale one first.
    std::atomic<bool> ran{false};
    bool sawRun = false, sent = false;
    std::thread second([&] {
        sent = server().send(makeMessageDelegate([&] { ran = true; }), 60s);
        // Read on the worker right after send returns: had the stale event ended this send, ran
        // could still be false here.
        sawRun = ran;
    });
    EXPECT_TRUE(waitForPending(2));
    korr::testing::pumpEvents();
    second.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(sawRun);

    // The pooled wait objects still serve.
    std::atomic<bool> done{false};
    std::thread third([&] {
        EXPECT_TRUE(server().send(makeMessageDelegate([] {}), 60s));
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    third.join();
}

// While the main thread waits for its workers it refuses their sends: one
// queued before gives up at once, one made meanwhile returns at once, and
// neither delegate ever runs. Their timeouts lie far beyond the test's own
// limit, so a send that waited for them would fail the test.
TEST_F(MessageDelegateServerTest, RefusedSendsGiveUpAtOnceAndNeverRun)
{
    std::atomic<int> runs = 0;
    bool early = true;
    bool late = true;
    std::thread queued([&] { early = server().send(makeMessageDelegate([&] { ++runs; }), 1h); });
    ASSERT_TRUE(waitForPending(1));
    {
        const MessageDelegateServer::SendsRefused refused;
        queued.join();
        std::thread meanwhile(
            [&] { late = server().send(makeMessageDelegate([&] { ++runs; }), 1h); });
        meanwhile.join();
    }
    EXPECT_FALSE(early);
    EXPECT_FALSE(late);
    // Pumping after the refusal has ended shows that the delegates were withdrawn, not just
    // postponed.
    korr::testing::pumpEvents();
    EXPECT_EQ(runs, 0);

    // Once the scope has ended, sends are served again.
    bool served = false;
    std::thread again([&] { served = server().send(makeMessageDelegate([&] { ++runs; }), 1h); });
    EXPECT_TRUE(pumpUntil([&] { return runs == 1; }));
    again.join();
    EXPECT_TRUE(served);
}

TEST_F(MessageDelegateServerTest, HandingInAPendingDelegateAgainIsRefused)
{
    int runs = 0;
    auto delegate = makeMessageDelegate([&] { ++runs; });
    // The raw pointer allows the same object to be offered twice. The first post takes it over,
    // and the refused calls must leave it alone, since it is still queued and has to run once.
    MessageDelegate* raw = delegate.release();
    ASSERT_TRUE(server().post(raw));
    EXPECT_THROW(server().post(raw), MessageDelegateServerCorruptedException);
    EXPECT_THROW(server().send(raw), MessageDelegateServerCorruptedException);
    korr::testing::pumpEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(MessageDelegateServerTest, DestroyedServerDropsQueuedDelegatesUnrun)
{
    int runs = 0;
    auto token = std::make_shared<int>();
    std::weak_ptr<int> watch = token;
    {
        MessageDelegateServer local;
        local.post(makeMessageDelegate([&runs, token] { ++runs; }));
        token.reset();
    }
    EXPECT_TRUE(watch.expired());
    // Checks that nothing left in the event queue still reaches the destroyed server or its
    // delegate.
    korr::testing::pumpEvents();
    EXPECT_EQ(runs, 0);
}

TEST_F(MessageDelegateServerTest, AClosedServerDropsPostsAndWorkersSendsUnrun)
{
    // As at the end of the program, after the GUI library has shut down.
    std::atomic<int> runs = 0;
    auto token = std::make_shared<int>();
    std::weak_ptr<int> watch = token;
    MessageDelegateServer local;
    local.setOpen(false);
    // A refused post destroys its delegate at once, which is why watch expires below without any
    // pump.
    EXPECT_FALSE(local.post(makeMessageDelegate([&runs, token] { ++runs; })));
    token.reset();
    EXPECT_TRUE(watch.expired());
    bool sent = true;
    // With a timeout of an hour, the join returns promptly only if the closed server turns the
    // send down without waiting.
    std::thread worker([&] { sent = local.send(makeMessageDelegate([&] { ++runs; }), 1h); });
    worker.join();
    EXPECT_FALSE(sent);
    EXPECT_EQ(local.pendingCount(), 0u);

    // Opened again, it takes them.
    local.setOpen(true);
    EXPECT_TRUE(local.post(makeMessageDelegate([&] { ++runs; })));
    EXPECT_TRUE(pumpUntil([&] { return runs == 1; }));
}

TEST_F(MessageDelegateServerTest, SendDelegateThrowsWhenTheMainThreadDoesNotAnswer)
{
    auto callable = [] {};
    std::string message;
    std::thread worker([&] {
        try {
            // Nothing is pumped, so the wait runs out; sendDelegate reports this by throwing,
            // where send returns false.
            sendDelegate(callable, 20ms);
        } catch (const SendDelegateFailure& e) {
            message = e.message().toStdString();
        }
    });
    worker.join();
    const std::string prefix = "SendDelegateFailure: ";
    // If nothing was thrown, message is empty; substr(0, n) accepts that, so the comparison fails
    // instead of throwing.
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    // The callable's type, readable: this test's lambda.
    EXPECT_NE(message.find("SendDelegateThrowsWhenTheMainThreadDoesNotAnswer"), std::string::npos);
}
