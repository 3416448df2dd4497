#include "core/runtime/threads/Thread.h"

#include "core/foundation/base/Logger.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <vector>

using namespace std::chrono_literals;
using korr::testing::waitUntil;

namespace {

// Runs `action` on a helper thread; false when it did not finish in time (the
// helper is then left behind, blocked).
bool finishesInTime(std::function<void()> action)
{
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    std::thread([done, action = std::move(action)] {
        action();
        done->set_value();
    }).detach();
    return future.wait_for(20s) == std::future_status::ready;
}

// A body that blocks on a condition variable until it is told to stop, and a
// journal of what happened in which order.
class WaitingThread : public korr::Thread
{
public:
    ~WaitingThread() override { stop(); }

    void requestStop() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++stopRequests;
        }
        wake_.notify_all();
    }

    std::vector<std::string> journal() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return journal_;
    }
    int stopRequests = 0;

protected:
    void run() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        int n = ++runs_;
        journal_.push_back("begin " + std::to_string(n));
        wake_.wait(lock, [this] { return !isRunning(); });
        journal_.push_back("end " + std::to_string(n));
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> journal_;
    int runs_ = 0;
};

class ReturningThread : public korr::Thread
{
public:
    ~ReturningThread() override { stop(); }
    std::atomic<int> runs{0};

protected:
    void run() override { ++runs; }
};

} // namespace

TEST(Thread, RestartStopsAndJoinsTheOldThreadBeforeTheNewOneBegins)
{
    WaitingThread t;
    t.start();
    ASSERT_TRUE(waitUntil([&] { return t.journal().size() == 1; }));
    EXPECT_TRUE(t.isRunning());

    t.start();
    ASSERT_TRUE(waitUntil([&] { return t.journal().size() == 3; }));
    EXPECT_EQ(t.journal(), (std::vector<std::string>{"begin 1", "end 1", "begin 2"}));
    EXPECT_EQ(t.stopRequests, 1);
    EXPECT_TRUE(t.isRunning());

    t.stop();
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.journal().back(), "end 2");
}

TEST(Thread, BodyThatReturnsClearsTheFlagAndCanBeStartedAgain)
{
    ReturningThread t;
    t.start();
    ASSERT_TRUE(waitUntil([&] { return !t.isRunning(); }));
    EXPECT_EQ(t.runs, 1);
    t.start(); // joins the finished thread first
    t.join();
    EXPECT_EQ(t.runs, 2);
    EXPECT_FALSE(t.isRunning());
}

TEST(Thread, StopWhenIdleOnlyAsksTheBodyToStop)
{
    WaitingThread t;
    t.stop();
    t.join();
    EXPECT_EQ(t.stopRequests, 1);
    EXPECT_FALSE(t.isRunning());
    EXPECT_TRUE(t.journal().empty());
}

TEST(ThreadDeathTest, UnhandledExceptionIsLoggedThenEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    class ToStderr : public korr::logging::LoggerPolicy
    {
    public:
        void write(const std::string& line) override { std::cerr << line; }
        void flush() override { std::cerr.flush(); }
    };
    class Throwing : public korr::Thread
    {
    public:
        ~Throwing() override { stop(); }

    protected:
        void run() override { throw std::runtime_error("boom"); }
    };
    EXPECT_DEATH(
        {
            // The dying child's logger, until it ends.
            static const korr::logging::ScopedGlobalLogger childLog(
                std::make_unique<korr::logging::Logger>(std::make_unique<ToStderr>()));
            Throwing t;
            t.start();
            t.join();
        },
        "Unhandled thread exception:boom");
}

namespace {

class Job : public korr::Runnable
{
public:
    // `deleted` counts destroyed jobs: the worker destroys them while the
    // test thread waits on the count.
    Job(std::vector<int>& log, std::mutex& m, int id, std::atomic<int>* deleted = nullptr)
        : log_(log), mutex_(m), id_(id), deleted_(deleted)
    {}
    ~Job() override
    {
        if (deleted_)
            ++*deleted_;
    }
    void run() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(korr::isMainThread() ? -id_ : id_);
    }

private:
    std::vector<int>& log_;
    std::mutex& mutex_;
    int id_;
    std::atomic<int>* deleted_;
};

class LambdaJob : public korr::Runnable
{
public:
    explicit LambdaJob(std::function<void()> f) : f_(std::move(f)) {}
    void run() override { f_(); }

private:
    std::function<void()> f_;
};

} // namespace

TEST(RunnableThread, RunsJobsInOrderOnTheWorkerAndDeletesOnlyOwnedOnes)
{
    std::vector<int> log;
    std::mutex m;
    std::atomic<int> deleted{0};
    Job kept(log, m, 2, &deleted);
    {
        korr::RunnableThread t;
        t.start();
        t.enqueue(std::make_unique<Job>(log, m, 1, &deleted));
        t.enqueue(kept);
        t.enqueue(std::make_unique<Job>(log, m, 3, &deleted));
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(m);
            return log.size() == 3;
        }));
        ASSERT_TRUE(waitUntil([&] { return deleted == 2; }));
    }
    // Positive ids: none of the jobs ran on the main thread.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(deleted.load(), 2);
}

TEST(RunnableThread, JobRunsOutsideTheLockSoItCanQueueMore)
{
    korr::RunnableThread t;
    t.start();
    std::atomic<int> ran{0};
    t.enqueue(std::make_unique<LambdaJob>([&] {
        ++ran;
        t.enqueue(std::make_unique<LambdaJob>([&] { ++ran; }));
    }));
    EXPECT_TRUE(waitUntil([&] { return ran == 2; }));
}

TEST(RunnableThread, RequestStopAloneEndsTheBody)
{
    korr::RunnableThread t;
    t.start();
    t.requestStop();
    EXPECT_FALSE(t.isRunning());
    EXPECT_TRUE(finishesInTime([&] { t.join(); }));
}

TEST(RunnableThread, DestroyingAWaitingThreadStopsItAndDropsQueuedJobs)
{
    std::vector<int> log;
    std::mutex m;
    std::atomic<int> deleted{0};
    auto* t = new korr::RunnableThread;
    t->start();
    // Holds the worker in a job so that the next ones stay queued.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocking{false};
    t->enqueue(std::make_unique<LambdaJob>([&, released] {
        blocking = true;
        released.wait();
    }));
    ASSERT_TRUE(waitUntil([&] { return blocking.load(); }));
    t->enqueue(std::make_unique<Job>(log, m, 1, &deleted));
    t->enqueue(std::make_unique<Job>(log, m, 2, &deleted));

    bool finished = finishesInTime([&] {
        std::thread([&] {
            waitUntil([&] { return !t->isRunning(); });
            release.set_value();
        }).detach();
        delete t;
    });
    ASSERT_TRUE(finished);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(deleted.load(), 2);

    // An idle worker blocked on its wake-up must not hold up the destructor.
    auto* idle = new korr::RunnableThread;
    idle->start();
    EXPECT_TRUE(finishesInTime([&] { delete idle; }));
}

namespace {

// Runs accepted jobs itself (recording them) and declines the others.
class RecordingHost : public korr::RunnableHost
{
public:
    explicit RecordingHost(bool accepts) : accepts_(accepts) {}
    bool runHosted(korr::Runnable&) override
    {
        ++asked;
        return accepts_;
    }
    std::atomic<int> asked{0};

private:
    bool accepts_;
};

} // namespace

TEST(RunnableThread, AHostThatAcceptsRunsTheJobInsteadOfItsRun)
{
    struct Case
    {
        bool hasHost;
        bool accepts;
        int jobRuns;
    };
    for (const Case c : {Case{false, false, 1}, Case{true, false, 1}, Case{true, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.hasHost << c.accepts);
        RecordingHost host(c.accepts);
        std::atomic<int> runs{0};
        std::atomic<bool> done{false};
        LambdaJob job([&] { ++runs; });
        LambdaJob marker([&] { done = true; });
        if (c.hasHost)
            job.setHost(&host);
        korr::RunnableThread t;
        t.start();
        t.post(&job);
        t.post(&marker);
        ASSERT_TRUE(waitUntil([&] { return done.load(); }));
        EXPECT_EQ(runs.load(), c.jobRuns);
        EXPECT_EQ(host.asked.load(), c.hasHost ? 1 : 0);
    }
}

TEST(RunnableThread, PostedJobsAreDeletedByTheirFlagAlsoWhenDroppedUnrun)
{
    std::vector<int> log;
    std::mutex m;
    std::atomic<int> deleted{0};
    auto* t = new korr::RunnableThread;
    t->start();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocking{false};
    LambdaJob blocker([&, released] {
        blocking = true;
        released.wait();
    });
    t->post(&blocker);
    ASSERT_TRUE(waitUntil([&] { return blocking.load(); }));

    auto* flagged = new Job(log, m, 1, &deleted);
    flagged->setAutoDelete(true);
    Job unflagged(log, m, 2, &deleted);
    t->post(flagged);
    t->post(&unflagged);
    t->post(nullptr);
    EXPECT_EQ(t->queuedCount(), 2u);

    std::thread([&] {
        waitUntil([&] { return !t->isRunning(); });
        release.set_value();
    }).detach();
    ASSERT_TRUE(finishesInTime([&] { delete t; }));
    // Neither ran; only the flagged one went, and the blocker (unflagged,
    // the one being run) was finished and kept.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(deleted.load(), 1);
}

TEST(RunnableThread, WaitIdleReturnsOnlyAfterTheBodyFinishedItsJob)
{
    korr::RunnableThread t;
    t.start();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocking{false};
    std::atomic<bool> finished{false};
    std::atomic<int> waiter{0};
    // The body finishes only once the thread that waits for it sleeps in
    // waitIdle.
    LambdaJob job([&, released] {
        blocking = true;
        released.wait();
        waitUntil([&] { return waiter != 0 && korr::testing::threadWaitsIn(waiter, SYS_futex); });
        finished = true;
    });
    t.post(&job);
    ASSERT_TRUE(waitUntil([&] { return blocking.load(); }));
    t.requestStop();
    release.set_value();
    ASSERT_TRUE(finishesInTime([&] {
        waiter = korr::testing::kernelThreadId();
        t.waitIdle();
    }));
    EXPECT_TRUE(finished.load());
    t.join();
    // Idle and stopped: returns at once.
    EXPECT_TRUE(finishesInTime([&] { t.waitIdle(); }));
}

TEST(RunnableThread, SharedInstanceIsCreatedOnFirstUseAndReplacedAfterShutdown)
{
    korr::RunnableThread& first = korr::RunnableThread::shared();
    EXPECT_EQ(&first, &korr::RunnableThread::shared());
    EXPECT_TRUE(first.isRunning());
    std::atomic<int> ran{0};
    first.enqueue(std::make_unique<LambdaJob>([&] { ++ran; }));
    ASSERT_TRUE(waitUntil([&] { return ran == 1; }));

    korr::RunnableThread::shutdownShared();
    korr::RunnableThread::shared().enqueue(std::make_unique<LambdaJob>([&] { ++ran; }));
    EXPECT_TRUE(waitUntil([&] { return ran == 2; }));
    korr::RunnableThread::shutdownShared();
}

TEST(ThreadFunctions, MainThreadAndThreadIds)
{
    EXPECT_TRUE(korr::isMainThread());
    std::uint32_t mainId = korr::currentThreadId();
    bool workerIsMain = true;
    std::uint32_t workerId = 0;
    std::thread([&] {
        workerIsMain = korr::isMainThread();
        workerId = korr::currentThreadId();
        korr::yieldThread();
    }).join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_NE(workerId, mainId);
}

TEST(ThreadFunctions, NamingNeverFails)
{
    std::string name;
    std::thread([&] {
        korr::setCurrentThreadName(korr::String(L"korr-worker"));
        std::ifstream comm("/proc/thread-self/comm");
        std::getline(comm, name);
        // A thread that does not exist: dropped without a word.
        korr::setThreadName(0x7FFFFFF0u, "nobody");
    }).join();
    EXPECT_EQ(name, "korr-worker");
}

TEST(ThreadFunctions, DeadlineCarriesNanosecondsIntoSeconds)
{
    struct Case
    {
        korr::AbsoluteTime now;
        std::uint32_t ms;
        korr::AbsoluteTime expected;
    };
    const Case cases[] = {
        {{10, 600000000}, 1500, {12, 100000000}},
        {{10, 600000000}, 0, {10, 600000000}},
        {{0, 500000000}, 500, {1, 0}},
        {{0, 0}, 999, {0, 999000000}},
        {{5, 999999999}, 1, {6, 999999}},
        {{0x7FFFFFFF, 0}, 0xFFFFFFFFu, {0x7FFFFFFFll + 4294967, 295000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now.seconds) + "s+" + std::to_string(c.now.nanoseconds) +
                     " + " + std::to_string(c.ms) + "ms");
        EXPECT_EQ(korr::addMilliseconds(c.now, c.ms), c.expected);
    }
}
