#include "app/analysis_views/LogViewAsync.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileAccessException.h"
#include "analysis/logdata/TaskProgress.h"
#include "analysis/logdata/TimeSegments.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>
#include <thread>

namespace lumo {

// ---- The worker ----

LogTraceAsync::~LogTraceAsync()
{
    stop();
}

void LogTraceAsync::assign(const TraceRequest& request, const LogTraceFuturePtr& future)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = request;
    pendingFuture_ = future;
    busy_.store(true, std::memory_order_release);
    wake_.notify_one();
}

bool LogTraceAsync::isBusy()
{
    return busy_.load(std::memory_order_acquire);
}

void LogTraceAsync::takeResult(TracePoints& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    out = published_;
}

void LogTraceAsync::requestStop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pendingFuture_.reset();
    stopRequest_.store(true, std::memory_order_release);
    wake_.notify_all();
}

void LogTraceAsync::run()
{
    korr::setCurrentThreadName("LogTraceAsync");
    while (isRunning()) {
        try {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!pendingFuture_) {
                    busy_.store(false, std::memory_order_release);
                    wake_.wait(lock);
                }
                if (!isRunning())
                    return;
                if (!pendingFuture_)
                    continue;
                current_ = std::move(pending_);
                pending_ = TraceRequest();
                currentFuture_ = std::move(pendingFuture_);
                pendingFuture_.reset();
                stopRequest_.store(false, std::memory_order_release);
            }
            TraceControl control;
            control.cancelled = &currentFuture_->cancelledFlag();
            control.stopped = &stopRequest_;
            const LogTraceFuturePtr future = currentFuture_;
            control.publish = [this, future](const TracePoints& partial) {
                owner_.publishPartial(future, partial);
            };
            std::optional<TracePoints> result = computeTrace(current_, control);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                published_ = result ? std::move(*result) : TracePoints{};
                if (!result)
                    currentFuture_->markDone();
            }
            LogTraceFuturePtr done;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                busy_.store(pendingFuture_ != nullptr, std::memory_order_release);
                done = std::move(currentFuture_);
                currentFuture_.reset();
            }
            if (isRunning())
                owner_.traceDone(*this, done);
        } catch (const LogFileAccessException&) {
            // The request is abandoned; its requester's next one supersedes it.
        }
    }
}

// ---- The view thread ----

std::size_t LogViewAsync::poolSizeFor(unsigned hardwareThreads)
{
    return std::max<std::size_t>(2, 2 * std::size_t(hardwareThreads));
}

LogViewAsync::LogViewAsync() : pool_(poolSizeFor(std::thread::hardware_concurrency())) {}

LogViewAsync::~LogViewAsync()
{
    clearRunFlag();
    requestStop();
    for (auto& worker : pool_)
        if (worker)
            worker->stop();
    stop();
}

LogTraceFuturePtr LogViewAsync::requestTrace(const TraceRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(request);
    LogTraceFuturePtr future(new LogTraceFuture(this));
    pending_.back().future = future;
    wake_.notify_one();
    return future;
}

void LogViewAsync::partialResult(const LogTraceFuturePtr& future, TracePoints& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TraceRequest& entry : running_)
        if (entry.future == future) {
            out = entry.result;
            return;
        }
}

bool LogViewAsync::takeResult(const LogTraceFuturePtr& future, TracePoints& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = false;
    for (auto it = finished_.begin(); it != finished_.end();) {
        if (!found && it->future == future) {
            out = std::move(it->result);
            it = finished_.erase(it);
            found = true;
        } else if (!it->future || it->future->refCount() == 1) {
            it = finished_.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

void LogViewAsync::publishPartial(const LogTraceFuturePtr& future, const TracePoints& result)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (TraceRequest& entry : running_)
            if (entry.future == future)
                entry.result = result;
    }
    korr::postSignalToMainThread(traceProgress);
}

void LogViewAsync::traceDone(LogTraceAsync& worker, const LogTraceFuturePtr& future)
{
    // The worker's lock first, alone; then the view's.
    TracePoints result;
    worker.takeResult(result);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = running_.begin(); it != running_.end(); ++it)
            if (it->future == future) {
                it->result = std::move(result);
                finished_.splice(finished_.end(), running_, it);
                break;
            }
        if (future)
            future->markDone();
        wake_.notify_all();
    }
    korr::postSignalToMainThread(tracesReady);
}

void LogViewAsync::requestStop()
{
    std::vector<std::shared_ptr<LogTraceAsync>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers = pool_;
    }
    // Outside the view's lock: a worker's stop takes the worker's.
    for (auto& worker : workers)
        if (worker)
            worker->requestStop();
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_all();
}

void LogViewAsync::finishEmpty(std::list<TraceRequest>::iterator entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (entry->future)
        entry->future->markDone();
    finished_.splice(finished_.end(), ready_, entry);
}

void LogViewAsync::run()
{
    korr::setCurrentThreadName("LogViewAsync");
    while (isRunning()) {
        try {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const auto workerFree = [&] {
                    return std::any_of(pool_.begin(), pool_.end(), [](const auto& worker) {
                        return !worker || !worker->isBusy();
                    });
                };
                if (pending_.empty() || !workerFree())
                    wake_.wait(lock);
                if (!isRunning())
                    return;
                while (!pending_.empty() && pending_.front().future &&
                       pending_.front().future->isCancelled()) {
                    pending_.front().future->markDone();
                    pending_.pop_front();
                }
                if (!pending_.empty() && workerFree())
                    ready_.splice(ready_.end(), pending_, pending_.begin());
            }
            dispatch();
        } catch (const LogFileAccessException&) {
        }
    }
}

void LogViewAsync::dispatch()
{
    std::list<TraceRequest>::iterator entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ready_.empty())
            return;
        entry = ready_.begin();
    }
    // The list node stays where it is while only this thread moves it.
    if (!entry->log) {
        finishEmpty(entry);
        korr::postSignalToMainThread(tracesReady);
        return;
    }
    TimeSegmentRequest segments;
    TaskProgressScope progress(korr::String(korr::translate("Read Time Segments")));
    segments.segmentCount = entry->columnCount;
    segments.range = entry->viewRange;
    segments.timeOffset = entry->layerTimeOffset;
    entry->log->computeTimeSegments(segments);
    entry->segments = std::move(segments.boundaries);

    std::shared_ptr<LogTraceAsync> worker;
    TraceRequest request;
    {
        // The pool's slots are read by a stop on the main thread: they
        // change under the view's lock (a worker's busy flag is atomic, and
        // starting it takes no lock of the worker's).
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& slot : pool_) {
            if (!slot) {
                slot = std::make_shared<LogTraceAsync>(*this);
                slot->start();
                worker = slot;
                break;
            }
            if (!slot->isBusy()) {
                worker = slot;
                break;
            }
        }
        if (!worker) {
            pending_.splice(pending_.begin(), ready_, entry);
            return;
        }
        request = *entry;
        running_.splice(running_.end(), ready_, entry);
        ++dispatched_;
    }
    // The worker's lock only once the view's is released.
    worker->assign(request, request.future);
}

} // namespace lumo
