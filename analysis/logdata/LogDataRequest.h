#pragma once
// The log file's range requests: the pooled request record that carries a
// future, and the pool that hands requests out, queues them for the loader
// thread, queues the finished ones for the main thread and takes the records
// back when their last handle goes.
//
// A request's life: handed out (its future set up with the log file as
// owner and the requester's callback, one handle for the requester), queued
// for the loader, taken and worked on by the loader (which writes the result
// ranges), done and queued for the main thread, drained there (the callback
// runs unless the future was released), and back in the pool once the last
// handle has gone. A record that a queue, the loader or a running callback
// still holds stays out of the pool until the drain is through with it.
// Records are made 64 at a time and destroyed only with the pool.
//
// Threads: requests are handed out and handles released on any thread; the
// loader takes and finishes requests on its own; drainFinished runs on the
// main thread (finish posts it there). The lists and the records' queue
// state are guarded by the log file's lock, which callbacks never run under.
#include "analysis/logdata/LogDataFuture.h"
#include "analysis/logs/PooledList.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumo {

// What a request asks for and what the loader answers: reset before each
// hand-out.
struct LogDataRequestDetails
{
    // The requester's two values.
    std::uint64_t values[2] = {};
    korr::String text;
    // A range conversion (convertRange set): the range and the time it
    // counts from.
    bool convertRange = false;
    RangeVariant range;
    TimeValue referenceTime = 0;
    // Written by the loader before the request is done.
    LogDataRanges ranges;
};

struct LogDataRequest
{
    LogDataRequestDetails details;
    LogDataFuture future;
    // Under the log file's lock: from the push onto the queue of waiting
    // requests until the drain is through with it.
    bool queued = false;
    // Under the log file's lock: the last handle went while it was queued.
    bool releaseDeferred = false;
    // Under the log file's lock: the requester withdrew it; it completes
    // without its work and without its callback.
    bool cancelled = false;
    // Under the log file's lock: the loader holds it (taken, not finished).
    bool running = false;
};

class LogDataRequestPool
{
public:
    // New records and queue nodes per growth, and free ones at creation.
    static constexpr std::size_t kBatch = 64;

    // `owner` is the log file whose futures these are, `lock` its critical
    // section, `wake` the condition variable its loader waits on; at most
    // `limit` requests out at once (0: no limit).
    LogDataRequestPool(LogDataFutureOwner& owner, korr::CriticalSection& lock,
                       std::condition_variable_any& wake, std::size_t limit = 0);
    LogDataRequestPool(const LogDataRequestPool&) = delete;
    LogDataRequestPool& operator=(const LogDataRequestPool&) = delete;
    // The loader has stopped: every record and its future goes.
    ~LogDataRequestPool();

    // A request for the requester's two values, queued for the loader, with
    // the requester's handle on its future; an empty handle when the limit
    // is reached.
    LogDataFutureHandle request(std::uint64_t first, std::uint64_t second,
                                const LogDataFuture::Callback& callback);
    // The same with every detail given.
    LogDataFutureHandle request(LogDataRequestDetails details,
                                const LogDataFuture::Callback& callback);

    // Loader: the oldest waiting request, or null. The loader owns it until
    // it hands it to finish.
    LogDataRequest* takeWaiting();
    // Loader: the result ranges are written; marks the future done, queues
    // the request for the main thread and has the main thread drain.
    void finish(LogDataRequest* request);

    // Withdraws the request of the future: a waiting request leaves the
    // queue and goes straight to the finished ones, unrun; one the loader
    // holds stays with it and is finished by it as usual (without result
    // ranges); a finished one not yet delivered stays in its queue. Its
    // callback never runs once the drain meets it. False when the request
    // was already delivered or cancelled (or the future has none).
    bool cancel(LogDataFuture& future);
    std::size_t cancelledCount() const { return cancelled_.load(std::memory_order_acquire); }

    // Main thread: each finished request in turn; the callbacks of those
    // with holders run outside the lock, those without go back to the pool.
    void drainFinished();

    // The owner's side of its futures.
    void futureReleased(LogDataFuture& future);
    bool futureResult(const LogDataFuture& future, LogDataRanges& ranges);

    std::size_t freeRecords() const { return requests_.freeCount(); }
    std::size_t recordsInUse() const { return requests_.inUseCount(); }
    std::size_t waitingCount() const { return waiting_.inUseCount(); }
    std::size_t finishedCount() const { return finished_.inUseCount(); }
    void setLimit(std::size_t limit) { requests_.setLimit(limit); }
    // Whether finish has the main thread drain by itself (the default); the
    // log file turns it off and drains in its own notification step.
    void setDrainPosted(bool on) { drainPosted_ = on; }

private:
    void giveBackLocked(LogDataRequest* request);

    LogDataFutureOwner& owner_;
    korr::CriticalSection& lock_;
    std::condition_variable_any& wake_;
    PooledList<LogDataRequest> requests_;
    PooledList<LogDataRequest*> waiting_;
    PooledList<LogDataRequest*> finished_;
    korr::Signal0 drain_;
    bool drainPosted_ = true;
    std::atomic<std::size_t> cancelled_{0};
};

} // namespace lumo
