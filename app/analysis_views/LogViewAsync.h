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
// tracesReady and traceProgress are emitted on the main thread through its
// call queue; a view destroyed meanwhile hears nothing. Destruction stops
// every worker, then the view thread.
#include "app/analysis_views/LogTraceFuture.h"
#include "app/analysis_views/TraceReduction.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace lumo {

class LogViewAsync;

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

    std::size_t poolSize() const { return pool_.size(); }
    // The requests that reached a worker, in total.
    std::uint64_t dispatchedCount() const { return dispatched_.load(std::memory_order_acquire); }

    korr::Signal<> tracesReady;
    korr::Signal<> traceProgress;

    // ---- Workers ----
    void publishPartial(const LogTraceFuturePtr& future, const TracePoints& result);
    void traceDone(LogTraceAsync& worker, const LogTraceFuturePtr& future);

    void requestStop() override;

protected:
    void run() override;

private:
    void dispatch();
    void finishEmpty(std::list<TraceRequest>::iterator entry);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<LogTraceAsync>> pool_;
    std::list<TraceRequest> pending_;
    std::list<TraceRequest> ready_;
    std::list<TraceRequest> running_;
    std::list<TraceRequest> finished_;
    std::atomic<std::uint64_t> dispatched_{0};
};

} // namespace lumo
