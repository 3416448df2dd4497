/*
 * Trace requests travel as list nodes from pending_ through ready_ and running_ to finished_, and
 * marker requests from pendingMarkers_ through runningMarkers_ to finishedMarkers_. They move by
 * splice under the view's mutex_, so an iterator to an entry stays valid along the way. The view
 * thread reads time segments and places markers itself, but leaves the reduction of a trace to a
 * pool worker, which reports back through publishPartial and traceDone. A requester polls its
 * future and then collects with takeResult or takeMarkers. LogViewMarkers wraps that exchange for
 * one set of markers and keeps the set before it.
 */
#include "app/analysis_views/LogViewAsync.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileAccessException.h"
#include "analysis/logdata/TaskProgress.h"
#include "analysis/logdata/TimeSegments.h"
#include "analysis/logdata/TrackLog.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <variant>

namespace lumo {

// ---- The worker ----

LogTraceAsync::~LogTraceAsync()
{
    stop();
}

// busy_ is raised here on the caller's thread, not when the worker wakes, so the view thread's
// next look at the pool already skips this slot. A request still waiting would be overwritten, so
// only an idle worker may be given one.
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

// Leaves the run flag alone: called by itself it ends the current request, and the thread goes
// back to waiting. The running computeTrace sees stopRequest_ through its TraceControl.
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
                // The run flag is read again under the lock: a stop clears it
                // and then wakes under this lock, so it is never missed.
                if (!pendingFuture_ && isRunning()) {
                    busy_.store(false, std::memory_order_release);
                    // The wait has no predicate. A spurious wake, or one from requestStop, falls
                    // through to the two tests below and goes round the loop again.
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
                // Cleared under the lock that requestStop holds when it sets the flag, and only
                // once a new request is taken: a stop meant for the last request cannot end this
                // one, and a later stop stays set for computeTrace to see.
                stopRequest_.store(false, std::memory_order_release);
            }
            TraceControl control;
            // A plain pointer into the future object. currentFuture_ is released only after
            // computeTrace has returned, so the flag outlives its use.
            control.cancelled = &currentFuture_->cancelledFlag();
            control.stopped = &stopRequest_;
            const LogTraceFuturePtr future = currentFuture_;
            control.publish = [this, future](const TracePoints& partial) {
                owner_.publishPartial(future, partial);
            };
            std::optional<TracePoints> result = computeTrace(current_, control);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // A computation that returned nothing leaves published_ empty, not holding the
                // last request's points, so traceDone hands back an empty result.
                published_ = result ? std::move(*result) : TracePoints{};
                if (!result)
                    currentFuture_->markDone();
            }
            LogTraceFuturePtr done;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // busy_ has to drop before traceDone wakes the view thread, which would otherwise
                // find this worker still taken and wait again. A request assigned from here on
                // cannot spoil the result: published_ is written by this thread alone, and not
                // before traceDone has returned.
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
    // With 8 hardware threads this gives 16. hardware_concurrency may return 0 when the number is
    // unknown, and then the lower bound gives 2.
    return std::max<std::size_t>(2, 2 * std::size_t(hardwareThreads));
}

// The slots start as empty pointers; dispatch makes a worker when it reaches an empty one.
LogViewAsync::LogViewAsync() : pool_(poolSizeFor(std::thread::hardware_concurrency())) {}

LogViewAsync::~LogViewAsync()
{
    // The flag falls before requestStop takes the lock and notifies. run tests it under that lock,
    // so it either sees the flag cleared or is already waiting and gets the wake.
    clearRunFlag();
    requestStop();
    // The view thread first: until it has ended it may still fill a pool slot,
    // and a worker started then must be stopped before the lists it writes
    // to go.
    stop();
    for (auto& worker : pool_)
        if (worker)
            worker->stop();
}

LogTraceFuturePtr LogViewAsync::requestTrace(const TraceRequest& request)
{
    // The entry gets its future before the lock is released, so the view thread does not meet a
    // queued request without one. The entry and the caller then hold one reference each.
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(request);
    LogTraceFuturePtr future(new LogTraceFuture(this));
    pending_.back().future = future;
    wake_.notify_one();
    return future;
}

LogTraceFuturePtr LogViewAsync::requestMarkers(const MarkerRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pendingMarkers_.push_back(request);
    LogTraceFuturePtr future(new LogTraceFuture(this));
    pendingMarkers_.back().future = future;
    wake_.notify_one();
    return future;
}

// One pass both collects and sweeps. An entry whose future has a count of 1 is held by this list
// alone, so nobody can ask for it any more. The caller's own entry is compared first and moved
// out, and a second call for the same future returns false.
bool LogViewAsync::takeMarkers(const LogTraceFuturePtr& future, PlacedMarkers& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = false;
    for (auto it = finishedMarkers_.begin(); it != finishedMarkers_.end();) {
        if (!found && it->future == future) {
            out = std::move(it->result);
            it = finishedMarkers_.erase(it);
            found = true;
        } else if (!it->future || it->future->refCount() == 1) {
            it = finishedMarkers_.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

// Copies the points, since the worker may still replace them. When the future is not in running_,
// out keeps what it held.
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

// Called on a worker's thread, with the worker's lock free. Points for a future that is not in
// running_ are dropped, but the signal is posted all the same.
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
                // The node now belongs to finished_, so going on from it would walk that list and
                // miss the end of running_.
                break;
            }
        // Marked only after the splice and under the same lock: a requester that sees the flag and
        // then calls takeResult finds the entry in finished_.
        if (future)
            future->markDone();
        // The worker is free by now, which may be what the view thread is waiting for with
        // requests in pending_.
        wake_.notify_all();
    }
    korr::postSignalToMainThread(tracesReady);
}

void LogViewAsync::requestStop()
{
    std::vector<std::shared_ptr<LogTraceAsync>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copied pointers keep the workers alive while they are stopped without the view's
        // lock.
        workers = pool_;
    }
    // Outside the view's lock: a worker's stop takes the worker's.
    for (auto& worker : workers)
        if (worker)
            worker->requestStop();
    // Notifying under the lock closes the gap between run's test of the flag and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_all();
}

namespace {

// The distance of the log's distance channel at a time: its first sample at
// or after it, else its last; NaN without samples.
double distanceAt(const TrackLogChannel& channel, TimeValue time)
{
    const std::int64_t count = channel.sampleCount();
    if (count <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    // A time past the last sample gives an index outside the channel, and the last sample stands
    // in for it.
    std::int64_t index = channel.firstSampleAtOrAfter(time);
    if (index < 0 || index >= count)
        index = count - 1;
    std::int64_t at = 0;
    double value = std::numeric_limits<double>::quiet_NaN();
    channel.readSamples(index, 1, &at, &value);
    return value;
}

} // namespace

// Walks the markers once, so both they and the boundaries must be in ascending time order. Columns
// are half open: with boundaries 0, 10, 20 and two columns, a marker at 5 goes to column 0 and one
// at 10 to column 1. One at 25 goes to column 2, but only if it is shown and of kind 255; other
// markers outside the range are left out, as are hidden ones inside it.
PlacedMarkers placeMarkers(const LogMarkerList& markers, const std::vector<TimeValue>& boundaries,
                           std::uint32_t columnCount,
                           const std::function<double(TimeValue)>& positionOf)
{
    PlacedMarkers out;
    if (boundaries.empty())
        return out;
    // n columns need n + 1 boundaries. If fewer came back than asked for, the loop stops early and
    // boundaries[i + 1] stays in range.
    const std::size_t columns =
        std::min<std::size_t>(columnCount, boundaries.size() > 0 ? boundaries.size() - 1 : 0);
    const auto place = [&](const LogDataMarker& marker, std::int32_t column) {
        PlacedMarker placed(marker);
        placed.column = column;
        placed.position = positionOf ? positionOf(marker.time) : 0.0;
        out.push_back(std::move(placed));
    };
    const auto outsideShown = [](const LogDataMarker& m) { return m.kind == 255 && m.shown != 0; };
    auto it = markers.begin();
    for (; it != markers.end() && it->time < boundaries[0]; ++it)
        if (outsideShown(*it))
            place(*it, -1);
    for (std::size_t i = 0; i < columns; ++i)
        for (; it != markers.end() && it->time < boundaries[i + 1]; ++it)
            if (it->shown != 0)
                place(*it, std::int32_t(i));
    for (; it != markers.end(); ++it)
        if (outsideShown(*it))
            place(*it, std::int32_t(columnCount));
    return out;
}

void LogViewAsync::placeFirstMarkers()
{
    std::list<MarkerRequest>::iterator entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (runningMarkers_.empty())
            return;
        // The iterator is used below without the lock. That holds because only the view thread
        // moves nodes of runningMarkers_, and splicing into a std::list leaves its iterators
        // valid.
        entry = runningMarkers_.begin();
    }
    entry->result.clear();
    try {
        TaskProgressScope progress(korr::String(korr::translate("Plot Markers")));
        const korr::RCPtr<LogFile>& log = entry->log;
        const LogDataMarkerInfoPtr info = log ? log->markerInfo() : LogDataMarkerInfoPtr();
        if (info) {
            TimeSegmentRequest segments;
            segments.segmentCount = std::int32_t(entry->columnCount);
            segments.range = entry->viewRange;
            segments.timeOffset = entry->origin.timeOffset;
            log->computeTimeSegments(segments);
            entry->segments = std::move(segments.boundaries);
            LogMarkerList markers = info->markers;
            // placeMarkers relies on this order.
            sortMarkers(markers);
            const AxisOrigin origin = entry->origin;
            const TimeValue originTime = origin.timeOffset + origin.secondTimeOffset;
            // The functions stored here refer to locals of this block and must not outlive it.
            std::function<double(TimeValue)> positionOf;
            if (std::holds_alternative<TRange<double>>(entry->viewRange)) {
                const TrackLogChannel* distance = log->distanceChannel();
                positionOf = [&, distance](TimeValue t) {
                    if (!distance)
                        return std::numeric_limits<double>::quiet_NaN();
                    // With a distance of 350 at the marker, 100 at the origin and a valueOffset of
                    // 20, the position is 230.
                    return distanceAt(*distance, t) -
                           (distanceAt(*distance, originTime) + origin.valueOffset);
                };
            } else {
                positionOf = [&](TimeValue t) {
                    return double(t) - (double(originTime) + origin.valueOffset);
                };
            }
            entry->result = placeMarkers(markers, entry->segments, entry->columnCount, positionOf);
        }
    } catch (const LogFileAccessException&) {
        throw;
    } catch (const std::runtime_error&) {
    }
    {
        // Also reached without a log, without marker info and after a runtime_error. The future is
        // still marked done, with an empty result, so its requester does not poll for ever.
        std::lock_guard<std::mutex> lock(mutex_);
        if (entry->future)
            entry->future->markDone();
        finishedMarkers_.splice(finishedMarkers_.end(), runningMarkers_, entry);
    }
    korr::postSignalToMainThread(markersReady);
}

// For an entry of ready_ that needs no worker: it skips running_ and is collected like any other
// result.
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
                // An empty slot counts as free because dispatch can fill it.
                const auto workerFree = [&] {
                    return std::any_of(pool_.begin(), pool_.end(), [](const auto& worker) {
                        return !worker || !worker->isBusy();
                    });
                };
                // Sleeps only when there is nothing to do: no markers are queued, and traces are
                // either absent or have no worker to go to. New requests, traceDone and
                // requestStop wake it.
                if (isRunning() && pendingMarkers_.empty() &&
                    (pending_.empty() || !workerFree()))
                    wake_.wait(lock);
                if (!isRunning())
                    return;
                // Only cancelled requests at the head are dropped; one behind a live request goes
                // when it gets to the front. It is marked done but does not reach finished_, so
                // takeResult returns false for it.
                while (!pending_.empty() && pending_.front().future &&
                       pending_.front().future->isCancelled()) {
                    pending_.front().future->markDone();
                    pending_.pop_front();
                }
                while (!pendingMarkers_.empty() && pendingMarkers_.front().future &&
                       pendingMarkers_.front().future->isCancelled()) {
                    pendingMarkers_.front().future->markDone();
                    pendingMarkers_.pop_front();
                }
                if (!pending_.empty() && workerFree())
                    ready_.splice(ready_.end(), pending_, pending_.begin());
                if (!pendingMarkers_.empty())
                    runningMarkers_.splice(runningMarkers_.end(), pendingMarkers_,
                                           pendingMarkers_.begin());
            }
            // Both calls read the log, so they run without the lock and take it only to move
            // entries.
            dispatch();
            placeFirstMarkers();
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
        // Slots fill from the front and are not emptied again, so every existing worker is tried
        // before a new one is started.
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
            // Back to the head, so the request keeps its turn.
            pending_.splice(pending_.begin(), ready_, entry);
            return;
        }
        request = *entry;
        // The entry is in running_ before the worker gets its copy, because publishPartial and
        // traceDone look for it there, however soon they are called.
        running_.splice(running_.end(), ready_, entry);
        ++dispatched_;
    }
    // The worker's lock only once the view's is released.
    worker->assign(request, request.future);
}

// ---- The marker client ----

LogViewMarkers::~LogViewMarkers()
{
    if (future_)
        future_->cancel();
}

// Starts a new placement unless the column count and view range are unchanged. The log and
// layerTimeOffset are not compared, so a caller that changes only those must pass force.
void LogViewMarkers::request(const korr::RCPtr<LogFile>& log, const RangeVariant& viewRange,
                             std::uint32_t columnCount, bool force, TimeValue layerTimeOffset)
{
    if (!force && requested_ && columnCount == columns_ && viewRange == range_)
        return;
    // previous_ takes over current_ only if the last request has finished. During quick range
    // changes current_ is still empty, and copying it would lose the last markers that were
    // placed.
    if (!future_ || future_->isDone()) {
        collect();
        previousRange_ = range_;
        previousColumns_ = columns_;
        previous_ = current_;
    }
    range_ = viewRange;
    columns_ = columnCount;
    requested_ = true;
    current_.clear();
    MarkerRequest request;
    request.columnCount = columnCount;
    request.viewRange = viewRange;
    request.origin.timeOffset = layerTimeOffset;
    request.log = log;
    if (future_)
        future_->cancel();
    future_ = view_->requestMarkers(request);
}

// Does nothing until the future is done. After that the future is released whether or not a result
// was found, and current_ changes only if there was one.
void LogViewMarkers::collect()
{
    if (!future_ || !future_->isDone())
        return;
    PlacedMarkers taken;
    if (view_->takeMarkers(future_, taken))
        current_ = std::move(taken);
    future_ = LogTraceFuturePtr();
}

void LogViewMarkers::markers(PlacedMarkers& out)
{
    collect();
    out = current_;
}

} // namespace lumo
