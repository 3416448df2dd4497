#pragma once
// The view thread of a log view and its plotting workers.
//
// The main thread asks for traces (requestTrace) and gets a future it never
// waits on: it polls the future's done flag (or hears tracesReady) and
// collects the points with takeResult, or sees the points so far with
// partialResult when traceProgress tells it that some were published. A
// requester that wants another trace cancels its future first; cancelled
// requests are dropped before they run, and a running one stops. Finished
// results that nobody holds any more are swept at the next collection.
//
// The view thread reads each request's time segments (the column
// boundaries, through the log's time-segment cache) and hands the request
// to the first idle worker of its pool (max(2, 2 x the hardware threads)
// slots, workers made when first needed); with every worker busy the
// request waits at the head of the queue. Workers (LogTraceAsync) reduce
// the channel (computeTrace), publish partial results at most once a
// second and hand the result back through traceDone. The view's lock and a
// worker's lock are never held together.
//
// Markers (requestMarkers, takeMarkers, markersReady) the view thread
// places itself, no worker used: each marker of the log's snapshot inside
// the view range gets the column that holds its time; a marker before the
// first column gets -1, after the last the column count, but only a marker
// without a number (kind 255). The marker record has no flags of its own for
// placing: a marker is placed inside the range when it is shown, and outside
// it when it is shown as well (kind 255); hidden markers are never placed.
// Its position is its axis value (time in ns, or distance in metres for a
// distance view range) minus the request's origin.
//
// tracesReady, markersReady and traceProgress are emitted on the main thread through its
// call queue; a view destroyed meanwhile hears nothing. Destruction stops
// every worker, then the view thread.
#include "analysis/logdata/LogDataMarkerInfo.h"
#include "app/analysis_views/LogTraceFuture.h"
#include "app/analysis_views/TraceReduction.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace lumo {

class LogViewAsync;

// The point of the view axis from which marker positions are measured.
struct AxisOrigin
{
    TimeValue timeOffset = 0;
    TimeValue secondTimeOffset = 0;
    double valueOffset = 0.0;
};

// A marker as a view draws it: its column (-1 before the first, the column
// count after the last) and its position from the axis origin.
struct PlacedMarker : LogDataMarker
{
    PlacedMarker() = default;
    explicit PlacedMarker(const LogDataMarker& marker) : LogDataMarker(marker) {}
    std::int32_t column = 0;
    double position = 0.0;
};
using PlacedMarkers = std::deque<PlacedMarker>;

struct MarkerRequest
{
    std::uint32_t columnCount = 0;
    RangeVariant viewRange;
    // Its time offset is the layer's.
    AxisOrigin origin;
    std::vector<TimeValue> segments;
    // The layer's log; none (a dead layer): no markers.
    korr::RCPtr<LogFile> log;
    LogTraceFuturePtr future;
    PlacedMarkers result;
};

// Places `markers` (in time order) on the columns the boundaries delimit:
// the smaller of `columnCount` and the boundaries less one columns; the
// position of each is `positionOf(time)`.
PlacedMarkers placeMarkers(const LogMarkerList& markers, const std::vector<TimeValue>& boundaries,
                           std::uint32_t columnCount,
                           const std::function<double(TimeValue)>& positionOf);

// One plotting worker of a view's pool.
class LogTraceAsync : public korr::Thread
{
public:
    explicit LogTraceAsync(LogViewAsync& owner) : owner_(owner) {}
    ~LogTraceAsync() override;

    // Takes a request (busy until it is handed back) and wakes the thread.
    void assign(const TraceRequest& request, const LogTraceFuturePtr& future);
    bool isBusy();
    // The last complete result.
    void takeResult(TracePoints& out);
    // Drops the waiting request and stops the running one.
    void requestStop() override;

protected:
    void run() override;

private:
    LogViewAsync& owner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    TraceRequest pending_;
    LogTraceFuturePtr pendingFuture_;
    TraceRequest current_;
    LogTraceFuturePtr currentFuture_;
    std::atomic<bool> stopRequest_{false};
    // Read without the lock, so that the view thread never takes it under
    // its own.
    std::atomic<bool> busy_{false};
    TracePoints published_;
};

class LogViewAsync : public korr::Thread
{
public:
    // max(2, 2 x hardware threads).
    static std::size_t poolSizeFor(unsigned hardwareThreads);

    LogViewAsync();
    ~LogViewAsync() override;

    // ---- Main thread ----
    LogTraceFuturePtr requestTrace(const TraceRequest& request);
    // The points so far of a running request; nothing when it does not run.
    void partialResult(const LogTraceFuturePtr& future, TracePoints& out);
    // The finished result of the future (moved out); false when it is not
    // there. Sweeps finished entries nobody else holds.
    bool takeResult(const LogTraceFuturePtr& future, TracePoints& out);

    LogTraceFuturePtr requestMarkers(const MarkerRequest& request);
    // The placed markers of the future (moved out); false when they are not
    // there. Sweeps finished entries nobody else holds.
    bool takeMarkers(const LogTraceFuturePtr& future, PlacedMarkers& out);

    std::size_t poolSize() const { return pool_.size(); }
    // The requests that reached a worker, in total.
    std::uint64_t dispatchedCount() const { return dispatched_.load(std::memory_order_acquire); }

    korr::Signal<> tracesReady;
    korr::Signal<> traceProgress;
    korr::Signal<> markersReady;

    // ---- Workers ----
    void publishPartial(const LogTraceFuturePtr& future, const TracePoints& result);
    void traceDone(LogTraceAsync& worker, const LogTraceFuturePtr& future);

    void requestStop() override;

protected:
    void run() override;

private:
    void dispatch();
    void finishEmpty(std::list<TraceRequest>::iterator entry);
    void placeFirstMarkers();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<LogTraceAsync>> pool_;
    std::list<TraceRequest> pending_;
    std::list<TraceRequest> ready_;
    std::list<TraceRequest> running_;
    std::list<TraceRequest> finished_;
    std::list<MarkerRequest> pendingMarkers_;
    std::list<MarkerRequest> runningMarkers_;
    std::list<MarkerRequest> finishedMarkers_;
    std::atomic<std::uint64_t> dispatched_{0};
};

// A log view's client for markers: keeps the last complete set for drawing
// while a new request runs, and collects the result once it is done.
class LogViewMarkers
{
public:
    explicit LogViewMarkers(LogViewAsync* view) : view_(view) {}
    LogViewMarkers(const LogViewMarkers&) = delete;
    LogViewMarkers& operator=(const LogViewMarkers&) = delete;
    ~LogViewMarkers();

    // Asks for the markers of the log over the range, unless neither the
    // range nor the column count changed and `force` is clear.
    void request(const korr::RCPtr<LogFile>& log, const RangeVariant& viewRange,
                 std::uint32_t columnCount, bool force, TimeValue layerTimeOffset);
    // Takes the markers of a finished request.
    void collect();
    // collect(), then the current markers.
    void markers(PlacedMarkers& out);

    const PlacedMarkers& previousMarkers() const { return previous_; }
    const LogTraceFuturePtr& future() const { return future_; }

private:
    LogViewAsync* view_;
    LogTraceFuturePtr future_;
    RangeVariant range_;
    std::uint32_t columns_ = 0;
    bool requested_ = false;
    PlacedMarkers current_;
    RangeVariant previousRange_;
    std::uint32_t previousColumns_ = 0;
    PlacedMarkers previous_;
};

} // namespace lumo
