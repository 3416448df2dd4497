#include "analysis/logdata/LogDataRequest.h"

#include "core/runtime/threads/MainThreadQueue.h"

#include <mutex>
#include <utility>

namespace lumo {

LogDataRequestPool::LogDataRequestPool(LogDataFutureOwner& owner, korr::CriticalSection& lock,
                                       std::condition_variable_any& wake, std::size_t limit)
    : owner_(owner), lock_(lock), wake_(wake), requests_(lock, kBatch, kBatch, limit),
      waiting_(lock, kBatch, kBatch), finished_(lock, kBatch, kBatch)
{
    drain_.connect([this] { drainFinished(); });
}

LogDataRequestPool::~LogDataRequestPool()
{
    finished_.clear();
    waiting_.clear();
    requests_.clear();
}

LogDataFutureHandle LogDataRequestPool::request(std::uint64_t first, std::uint64_t second,
                                                const LogDataFuture::Callback& callback)
{
    LogDataRequestDetails details;
    details.values[0] = first;
    details.values[1] = second;
    return request(std::move(details), callback);
}

LogDataFutureHandle LogDataRequestPool::request(LogDataRequestDetails details,
                                                const LogDataFuture::Callback& callback)
{
    LogDataRequest* request = requests_.acquire();
    if (!request)
        return {};
    // Nobody else reaches the record until it is queued.
    request->future.setUp(request, &owner_, callback);
    request->details = std::move(details);
    request->details.ranges = LogDataRanges();
    request->releaseDeferred = false;
    request->cancelled = false;
    request->running = false;
    // Queued before the requester's handle exists, so that a release of it
    // leaves the record to the drain.
    request->queued = true;
    LogDataFutureHandle handle(&request->future);
    {
        std::lock_guard guard(lock_);
        waiting_.acquireLocked([request](LogDataRequest*& slot) { slot = request; });
    }
    wake_.notify_all();
    return handle;
}

LogDataRequest* LogDataRequestPool::takeWaiting()
{
    LogDataRequest* request = nullptr;
    std::lock_guard guard(lock_);
    if (!waiting_.takeFirstLocked(request))
        return nullptr;
    request->running = true;
    return request;
}

void LogDataRequestPool::finish(LogDataRequest* request)
{
    request->future.markDone();
    {
        std::lock_guard guard(lock_);
        request->running = false;
        // A request withdrawn while the loader worked on it keeps no result.
        if (request->cancelled)
            request->details.ranges = LogDataRanges();
        finished_.acquireLocked([request](LogDataRequest*& slot) { slot = request; });
    }
    if (drainPosted_)
        korr::postSignalToMainThread(drain_);
}

void LogDataRequestPool::drainFinished()
{
    for (;;) {
        LogDataRequest* request = nullptr;
        {
            std::lock_guard guard(lock_);
            if (!finished_.takeFirstLocked(request))
                return;
            if (request->releaseDeferred) {
                giveBackLocked(request);
                continue;
            }
            if (request->cancelled) {
                request->queued = false;
                continue;
            }
            if (request->future.holderCount() == 0) {
                // The last handle is on its way out: its release gives the
                // record back, and the callback is not called.
                request->queued = false;
                continue;
            }
        }
        // The record stays queued while its callback runs, so that it is not
        // handed out again underneath it.
        struct Done
        {
            LogDataRequestPool* pool;
            LogDataRequest* request;
            ~Done()
            {
                std::lock_guard guard(pool->lock_);
                request->queued = false;
                if (request->releaseDeferred)
                    pool->giveBackLocked(request);
            }
        } done{this, request};
        request->future.invokeCallback();
    }
}

bool LogDataRequestPool::cancel(LogDataFuture& future)
{
    LogDataRequest* request = nullptr;
    {
        std::lock_guard guard(lock_);
        request = future.request();
        if (!request || !request->queued || request->cancelled)
            return false;
        request->cancelled = true;
        cancelled_.fetch_add(1, std::memory_order_acq_rel);
        // The loader finishes a request it holds itself, so the record is
        // never taken from under it; a finished one waits for the drain,
        // which skips its callback.
        if (request->running || future.isDone())
            return true;
        waiting_.releaseFirstLocked([request](LogDataRequest* slot) { return slot == request; });
        request->details.ranges = LogDataRanges();
    }
    finish(request);
    return true;
}

void LogDataRequestPool::futureReleased(LogDataFuture& future)
{
    future.markReleased();
    std::lock_guard guard(lock_);
    LogDataRequest* request = future.request();
    if (!request || future.holderCount() != 0)
        return;
    if (request->queued) {
        request->releaseDeferred = true;
        return;
    }
    giveBackLocked(request);
}

bool LogDataRequestPool::futureResult(const LogDataFuture& future, LogDataRanges& ranges)
{
    if (!future.isDone())
        return false;
    std::lock_guard guard(lock_);
    if (const LogDataRequest* request = future.request())
        ranges = request->details.ranges;
    else
        ranges = LogDataRanges();
    return true;
}

void LogDataRequestPool::giveBackLocked(LogDataRequest* request)
{
    request->future.setRequest(nullptr);
    request->queued = false;
    request->releaseDeferred = false;
    requests_.releaseLocked(request);
}

} // namespace lumo
