// The log file's request pool behind a fake log file: hand-out, the loader's
// side, the main thread's drain, early and late releases, results before
// and after the record returns, the limit and growth, and requesters, a
// loader and the main thread working at once.
#include "analysis/logdata/LogDataRequest.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace logdatarequestpooltest {

using lumo::LogDataFuture;
using lumo::LogDataFutureHandle;
using lumo::LogDataRanges;
using lumo::LogDataRequest;
using lumo::RangeVariant;
using lumo::TimeValue;
using lumo::TRange;

// The parts of a log file that its futures see.
class FakeLogFile : public lumo::LogDataFutureOwner
{
public:
    // A limit of 0, the default, does not stop the 65th request in the growth test, while a limit
    // of 3 refuses the fourth.
    explicit FakeLogFile(std::size_t limit = 0) : pool(*this, lock, wake, limit) {}

    // The future reports to its owner and not to the pool directly, so both overrides must pass
    // the call on. Without this one a dropped handle would not bring its record back.
    void futureReleased(LogDataFuture& future) override { pool.futureReleased(future); }
    bool futureResult(const LogDataFuture& future, LogDataRanges& ranges) override
    {
        return pool.futureResult(future, ranges);
    }

    // What a loader does with one waiting request: the time range between
    // the requester's two values and a distance range of their sum.
    LogDataRequest* work()
    {
        // Taking a request removes it from the waiting queue but leaves its record in use, so a
        // second call on an empty queue gives null.
        LogDataRequest* request = pool.takeWaiting();
        if (!request)
            return nullptr;
        // The ranges are filled in before finish, because from finish on the future counts as done
        // and its result may be read by another thread.
        request->details.ranges = answerFor(request->details.values[0], request->details.values[1]);
        pool.finish(request);
        return request;
    }
    // A pure function of the two values, so a test can work out the expected ranges again without
    // keeping them. The values 10 and 20 give the time range 10 to 20 and the distance range 0.0
    // to 30.0.
    static LogDataRanges answerFor(std::uint64_t a, std::uint64_t b)
    {
        return {RangeVariant(TRange<TimeValue>{TimeValue(a), TimeValue(b)}),
                RangeVariant(TRange<double>{0.0, double(a + b)})};
    }

    // The lock and the condition variable stand before the pool, which is built on them: members
    // are constructed in this order and destroyed in reverse, so both outlive the pool.
    korr::CriticalSection lock;
    // The any variant is needed because waiting goes through a unique_lock on a CriticalSection
    // and not on a std::mutex.
    std::condition_variable_any wake;
    lumo::LogDataRequestPool pool;
};

struct Calls
{
    std::vector<LogDataFuture*> futures;
    // The callback captures this, so the Calls object must still exist and must not have moved
    // whenever the main thread delivers a request made with it.
    LogDataFuture::Callback callback()
    {
        return [this](LogDataFuture* f) { futures.push_back(f); };
    }
};

TEST(LogDataRequestPool, ARequestRunsFromHandOutToCallbackAndBackToThePool)
{
    FakeLogFile log;
    // A new pool already holds one block of 64 free records before the first request.
    EXPECT_EQ(log.pool.freeRecords(), 64u);
    Calls calls;
    LogDataFutureHandle handle = log.pool.request(10, 20, calls.callback());
    ASSERT_TRUE(handle);
    // The holder count covers handles alone. The waiting queue also keeps the record, but that
    // shows in recordsInUse and not here.
    EXPECT_EQ(handle->holderCount(), 1u);
    EXPECT_EQ(log.pool.waitingCount(), 1u);
    EXPECT_EQ(log.pool.recordsInUse(), 1u);

    // Before the loader has marked it done: false, ranges untouched.
    LogDataRanges ranges{RangeVariant(TRange<double>{9.0, 9.5}), RangeVariant()};
    // The ranges start with a recognisable 9.0 to 9.5, so an early result call that cleared or
    // overwrote them would be noticed on the next line.
    EXPECT_FALSE(handle->result(ranges));
    EXPECT_EQ(ranges[0], RangeVariant(TRange<double>{9.0, 9.5}));

    LogDataRequest* request = log.work();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(&request->future, handle.get());
    // The single request has left the waiting queue, so the loader's second turn finds nothing,
    // although the record is still in use.
    EXPECT_EQ(log.work(), nullptr);
    EXPECT_EQ(log.pool.finishedCount(), 1u);
    // Done is reached at finish on the loader's side. The result can be read from then on, before
    // the main thread has run the callback.
    EXPECT_TRUE(handle->isDone());
    ASSERT_TRUE(handle->result(ranges));
    EXPECT_EQ(ranges, FakeLogFile::answerFor(10, 20));
    EXPECT_TRUE(calls.futures.empty()) << "callbacks wait for the main thread";

    // Pumping the event loop runs the drain, which calls back and empties the finished queue.
    korr::testing::pumpEvents();
    EXPECT_EQ(calls.futures, std::vector<LogDataFuture*>{handle.get()});
    EXPECT_EQ(log.pool.finishedCount(), 0u);
    EXPECT_EQ(log.pool.recordsInUse(), 1u) << "the handle still holds it";

    // The raw pointer is kept to look at the future after its last handle is gone. That works
    // because the pool keeps the record's memory for reuse.
    LogDataFuture* future = handle.get();
    handle.reset();
    // The drain is already over, so dropping the last handle returns the record at once, with no
    // further pump.
    EXPECT_EQ(log.pool.recordsInUse(), 0u);
    EXPECT_EQ(log.pool.freeRecords(), 64u);
    EXPECT_TRUE(future->isReleased());
    // Back in the pool while the log file lives: done, two zero ranges.
    EXPECT_TRUE(future->result(ranges));
    EXPECT_EQ(ranges, LogDataRanges());
    // One more pump shows that the returned record leaves nothing behind that could call back a
    // second time.
    korr::testing::pumpEvents();
    EXPECT_EQ(calls.futures.size(), 1u);
}

TEST(LogDataRequestPool, AFutureReleasedEarlyNeverCallsBackAndReturnsAtTheDrain)
{
    FakeLogFile log;
    Calls calls;
    struct Case
    {
        const char* when;
        int releaseAfterSteps; // 0: before the loader takes it, 1: while it works, 2: after finish
    } cases[] = {{"waiting", 0}, {"working", 1}, {"finished", 2}};
    // The three passes share one pool. Each must bring its record back, or the next pass would
    // count 2 records in use where it expects 1.
    for (const Case& c : cases) {
        LogDataFutureHandle handle = log.pool.request(1, 2, calls.callback());
        // The handle is reset at a different step in each pass, so the checks further down go
        // through this pointer.
        LogDataFuture* future = handle.get();
        if (c.releaseAfterSteps == 0)
            handle.reset();
        // Releasing a waiting future does not take its request out of the queue, unlike cancel.
        // The loader still gets it and has to finish it.
        LogDataRequest* request = log.pool.takeWaiting();
        ASSERT_NE(request, nullptr) << c.when;
        if (c.releaseAfterSteps == 1)
            handle.reset();
        log.pool.finish(request);
        if (c.releaseAfterSteps == 2)
            handle.reset();
        EXPECT_TRUE(future->isReleased()) << c.when;
        EXPECT_EQ(log.pool.recordsInUse(), 1u) << c.when << ": a queue still holds it";
        korr::testing::pumpEvents();
        EXPECT_EQ(log.pool.recordsInUse(), 0u) << c.when;
        // A future whose record is back in the pool no longer leads to a request, which tells a
        // returned record from one that is merely released.
        EXPECT_EQ(future->request(), nullptr) << c.when;
    }
    // Checked once after all the passes: none of the three release moments lets a callback
    // through.
    EXPECT_TRUE(calls.futures.empty());
    EXPECT_EQ(log.pool.freeRecords(), 64u);
}

TEST(LogDataRequestPool, ACallbackThatDropsTheLastHandleReturnsTheRecordAfterwards)
{
    FakeLogFile log;
    // The callback has to drop the very handle that request returns. The handle therefore exists
    // before the call and is assigned from it. The callback cannot run before that assignment,
    // since it waits for the pump below.
    auto handle = std::make_shared<LogDataFutureHandle>();
    bool hadRecord = false;
    LogDataRanges seen;
    *handle = log.pool.request(3, 4, [&](LogDataFuture* future) {
        // The result is read before the reset, while the handle still holds the future.
        EXPECT_TRUE(future->result(seen));
        handle->reset();
        // Not handed out again underneath the running callback.
        hadRecord = future->request() != nullptr;
    });
    log.work();
    korr::testing::pumpEvents();
    // The flag is set after the reset inside the callback, so it proves that the record was still
    // attached at that moment. The count of 0 below shows that the drain returned it afterwards.
    EXPECT_TRUE(hadRecord);
    EXPECT_EQ(seen, FakeLogFile::answerFor(3, 4));
    EXPECT_EQ(log.pool.recordsInUse(), 0u);
}

TEST(LogDataRequestPool, TwoHandlesKeepTheRecordUntilBothGo)
{
    FakeLogFile log;
    LogDataFutureHandle first = log.pool.request(1, 1, nullptr);
    // Copying a handle adds a holder to the same record and queues no second request.
    LogDataFutureHandle second = first;
    log.work();
    korr::testing::pumpEvents();
    first.reset();
    // The drain is over and one handle is gone, yet the record stays until the second handle goes
    // too.
    EXPECT_EQ(log.pool.recordsInUse(), 1u);
    EXPECT_FALSE(second->isReleased());
    second.reset();
    EXPECT_EQ(log.pool.recordsInUse(), 0u);
}

TEST(LogDataRequestPool, TheLimitAndTheGrowthBy64)
{
    {
        // With a limit of 3 the pool hands out three records and then answers with an empty
        // handle.
        FakeLogFile log(3);
        std::vector<LogDataFutureHandle> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(log.pool.request(i, i, nullptr));
        EXPECT_FALSE(log.pool.request(9, 9, nullptr));
        // The refused request was not queued: three are waiting, not four.
        EXPECT_EQ(log.pool.waitingCount(), 3u);
        // A record comes back once drained and released.
        LogDataRequest* request = log.work();
        ASSERT_NE(request, nullptr);
        korr::testing::pumpEvents();
        // Drained alone is not enough, because out[0] still holds the record and all three count
        // against the limit.
        EXPECT_FALSE(log.pool.request(9, 9, nullptr));
        // The loader took the oldest request, made with i = 0, so this is the handle whose release
        // frees a record.
        out[0].reset();
        EXPECT_TRUE(log.pool.request(9, 9, nullptr));
    }
    FakeLogFile log;
    // Declared after the log so that the handles are destroyed first, while the pool they report
    // to still exists.
    std::vector<LogDataFutureHandle> out;
    for (int i = 0; i < 64; ++i)
        out.push_back(log.pool.request(i, i, nullptr));
    EXPECT_EQ(log.pool.freeRecords(), 0u);
    // With no free record left, the 65th request makes the pool grow by 64. One of them is handed
    // out at once, which leaves 63 free and 65 in use.
    out.push_back(log.pool.request(64, 64, nullptr));
    EXPECT_TRUE(out.back());
    EXPECT_EQ(log.pool.freeRecords(), 63u);
    EXPECT_EQ(log.pool.recordsInUse(), 65u);
    EXPECT_EQ(log.pool.waitingCount(), 65u);
}

TEST(LogDataRequestPool, RequestersALoaderAndTheMainThreadAtOnce)
{
    FakeLogFile log;
    constexpr int kRequesters = 4;
    constexpr int kRequests = 150;
    std::atomic<bool> stop{false};
    std::thread loader([&] {
        for (;;) {
            {
                // The wait tests its condition under the pool's lock, and the inner block releases
                // that lock before the work starts, so requesters can go on queueing meanwhile.
                std::unique_lock guard(log.lock);
                log.wake.wait(guard, [&] { return stop.load() || log.pool.waitingCount() > 0; });
            }
            // The loader leaves only when it is told to stop and nothing is waiting, so requests
            // queued before the stop are still answered.
            if (stop.load() && log.pool.waitingCount() == 0)
                return;
            while (log.work())
                ;
        }
    });

    // One counter per request: callbacks seen, and whether the ranges matched.
    std::vector<std::atomic<int>> called(kRequesters * kRequests);
    std::atomic<int> wrongResults{0};
    std::atomic<int> requestersDone{0};
    std::vector<std::thread> requesters;
    for (int r = 0; r < kRequesters; ++r)
        requesters.emplace_back([&, r] {
            std::vector<LogDataFutureHandle> kept;
            std::vector<int> keptIds;
            for (int i = 0; i < kRequests; ++i) {
                // The numbers do not overlap between requesters: requester 2 with i = 5 gets 2 *
                // 150 + 5 = 305.
                const int id = r * kRequests + i;
                // The id is captured by value because it ends with the loop pass, long before the
                // callback runs. The rest outlives the threads and is captured by reference.
                auto callback = [&, id](LogDataFuture* future) {
                    LogDataRanges ranges;
                    // Both request values come from the id, so a result mixed up with another
                    // request shows. Id 305 expects the times 305 to 610 and the distance 0 to
                    // 915.
                    if (!future->result(ranges) || ranges != FakeLogFile::answerFor(id, 2 * id))
                        ++wrongResults;
                    ++called[id];
                };
                LogDataFutureHandle handle = log.pool.request(id, 2 * id, callback);
                if (!handle) {
                    ++wrongResults;
                    continue;
                }
                // Every third handle, 50 of the 150 for each requester, dies at the end of this
                // pass, racing with the loader and the drain.
                if (i % 3 == 0)
                    continue; // released at once
                kept.push_back(handle);
                keptIds.push_back(id);
            }
            // Released here, off the main thread, once their callbacks ran.
            korr::testing::waitUntil([&] {
                for (int id : keptIds)
                    if (called[id].load() == 0)
                        return false;
                return true;
            });
            kept.clear();
            ++requestersDone;
        });

    // The main thread must pump here before it joins: the requesters wait for callbacks that run
    // only in this pump, so joining first would never end.
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return requestersDone.load() == kRequesters && log.pool.recordsInUse() == 0; }));
    for (auto& t : requesters)
        t.join();
    {
        // Stop is set under the lock the loader waits with. Otherwise the loader could test its
        // condition, miss the notification and then sleep on for good.
        std::lock_guard guard(log.lock);
        stop = true;
    }
    log.wake.notify_all();
    loader.join();
    korr::testing::pumpEvents();

    EXPECT_EQ(wrongResults.load(), 0);
    for (int id = 0; id < kRequesters * kRequests; ++id) {
        // The first remainder gives back the requester's own i, the second tells the handles
        // released at once. Those may or may not have been called, depending on timing, but never
        // twice. Id 305 has i = 5, was kept, and must be called exactly once.
        if (id % kRequests % 3 == 0)
            EXPECT_LE(called[id].load(), 1) << id;
        else
            EXPECT_EQ(called[id].load(), 1) << id;
    }
    EXPECT_EQ(log.pool.recordsInUse(), 0u);
    EXPECT_EQ(log.pool.waitingCount(), 0u);
    EXPECT_EQ(log.pool.finishedCount(), 0u);
}

} // namespace logdatarequestpooltest

namespace logdatarequestpooltest {

// A withdrawn request completes unrun and uncalled, whether it was waiting,
// in the loader's hands or finished but not yet delivered; the loader's
// record is never taken from under it.
TEST(LogDataRequestPool, ACancelledRequestCompletesUnrunAndUncalled)
{
    FakeLogFile log;
    Calls calls;
    struct Case
    {
        const char* when;
        int cancelAfterSteps; // 0: waiting, 1: the loader holds it, 2: finished
    } cases[] = {{"waiting", 0}, {"working", 1}, {"finished", 2}};
    for (const Case& c : cases) {
        LogDataFutureHandle handle = log.pool.request(3, 4, calls.callback());
        LogDataRequest* request = nullptr;
        if (c.cancelAfterSteps == 0) {
            // Cancelling a waiting request takes it out of the queue and puts it with the finished
            // ones, so the loader never sees it but the drain still has to pass it.
            EXPECT_TRUE(log.pool.cancel(*handle.get())) << c.when;
            EXPECT_EQ(log.pool.waitingCount(), 0u) << c.when << ": it left the queue";
            EXPECT_EQ(log.pool.takeWaiting(), nullptr) << c.when << ": nothing to run";
        } else {
            request = log.pool.takeWaiting();
            ASSERT_NE(request, nullptr) << c.when;
            // The answer is written before the cancel, so in the working pass the empty ranges
            // expected below prove that cancelling discards a result the loader already had.
            request->details.ranges = FakeLogFile::answerFor(3, 4);
            if (c.cancelAfterSteps == 1)
                EXPECT_TRUE(log.pool.cancel(*handle.get())) << c.when;
            // The loader finishes a cancelled request like any other. The record is counted once
            // as finished, not once for the cancel and once more here.
            log.pool.finish(request);
            if (c.cancelAfterSteps == 2)
                EXPECT_TRUE(log.pool.cancel(*handle.get())) << c.when;
        }
        // A second cancel fails in all three states, and the total of 3 at the end shows that
        // failed attempts are not counted.
        EXPECT_FALSE(log.pool.cancel(*handle.get())) << c.when << ": only once";
        EXPECT_TRUE(handle->isDone()) << c.when;
        EXPECT_EQ(log.pool.finishedCount(), 1u) << c.when;
        korr::testing::pumpEvents();
        EXPECT_TRUE(calls.futures.empty()) << c.when;
        EXPECT_EQ(log.pool.finishedCount(), 0u) << c.when;
        LogDataRanges ranges;
        ASSERT_TRUE(handle->result(ranges)) << c.when;
        // For the pass cancelled after finish the test leaves the content of the ranges open and
        // asks only that a result can be read.
        if (c.cancelAfterSteps < 2)
            EXPECT_EQ(ranges, LogDataRanges()) << c.when << ": no result";
        handle.reset();
        EXPECT_EQ(log.pool.recordsInUse(), 0u) << c.when;
    }
    EXPECT_EQ(log.pool.cancelledCount(), 3u);

    // A delivered request cannot be withdrawn any more.
    LogDataFutureHandle handle = log.pool.request(5, 6, calls.callback());
    log.work();
    korr::testing::pumpEvents();
    EXPECT_EQ(calls.futures.size(), 1u);
    // Delivery ends the time for cancelling even though the handle still holds the future.
    EXPECT_FALSE(log.pool.cancel(*handle.get()));
}

} // namespace logdatarequestpooltest
