/*
 * Runs track jobs one at a time on a worker thread, with at most one job waiting. request() puts
 * the job into pending_ and raises pendingFlag_; run() moves it to current_, which the worker then
 * uses without the lock, and doCreate() computes and publishes the track. The raised flag doubles
 * as the cancel signal for the job in progress.
 */
#include "analysis/logdata/TrackCreator.h"

#include "analysis/logdata/LogFileAccessException.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <exception>
#include <mutex>
#include <utility>

namespace lumo {

TrackCreator::~TrackCreator()
{
    // Stopping belongs in this destructor: the members that run() uses are destroyed right after
    // its body.
    stop();
}

void TrackCreator::request(std::unique_ptr<TrackJob> job)
{
    // Holds the displaced job until the function returns, so that its destructor runs outside the
    // lock.
    std::unique_ptr<TrackJob> replaced;
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        replaced = std::exchange(pending_, std::move(job));
        lastTrack_.reset();
        pendingFlag_.store(true, std::memory_order_release);
    }
    if (isRunning())
        wake_.notify_all();
    else
        start();
}

korr::RCPtr<Track> TrackCreator::lastTrack() const
{
    korr::CriticalSection::ScopedLock lock(lock_);
    return lastTrack_;
}

void TrackCreator::requestStop()
{
    {
        korr::CriticalSection::ScopedLock lock(lock_);
        pendingFlag_.store(false, std::memory_order_release);
    }
    wake_.notify_all();
}

void TrackCreator::run()
{
    while (isRunning()) {
        {
            std::unique_lock<korr::CriticalSection> lock(lock_);
            if (!pendingFlag_.load(std::memory_order_acquire))
                wake_.wait(lock);
            if (!isRunning())
                return;
            if (pendingFlag_.load(std::memory_order_acquire)) {
                current_ = std::move(pending_);
                pendingFlag_.store(false, std::memory_order_release);
            }
        }
        // The wait has no loop of its own: a wake-up without a request leaves current_ null and
        // goes back to waiting.
        if (!current_)
            continue;
        try {
            doCreate();
        } catch (const LogFileAccessException&) {
            // The log is being changed: the run ends, the next request
            // starts afresh.
        } catch (const std::exception& e) {
            korr::logging::logError("Track creation failed: ", e.what());
        }
        current_.reset();
    }
}

void TrackCreator::doCreate()
{
    ProgressTask task("Calculate Track");
    // The job points to this local task, so run() discards the job as soon as doCreate() is left.
    current_->progress = &task;
    current_->cancelTest = [this] {
        return pendingFlag_.load(std::memory_order_acquire) || !isRunning();
    };
    korr::RCPtr<Track> track = current_->createTrack();
    // The test and the store under one lock: a request made meanwhile either
    // comes first (the track is outdated and dropped) or clears it afterwards.
    korr::CriticalSection::ScopedLock lock(lock_);
    if (pendingFlag_.load(std::memory_order_acquire) || !isRunning())
        return;
    lastTrack_ = track;
    korr::postSignalToMainThread(trackReady);
}

} // namespace lumo
