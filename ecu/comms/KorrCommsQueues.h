#pragma once
// vellora::comms::KorrCommsQueues: the requests and operations of the native
// comms engine. It owns the three request lists (identify, priority,
// general) with the index by request id, the seven operation queues, the
// operation and node pools, and the exclusive request: a request that wants
// the link to itself, whose operations go to the exclusive queue until it
// finishes (its end asks the throttle for a reset).
//
// The main thread adds requests, serves the lists into the queues (refill)
// and removes finished requests with their operations; the engine's thread
// fills the thread-side operations (fillThread) and sends from the queues.
// Everything here is guarded by the engine's queue lock (KorrCommsLocks);
// the members ending in Locked expect the caller to hold it, the others take
// it themselves. Removing operations also takes the send lock first, so no
// operation is removed while it is on the wire.
#include "ecu/comms/CommsThrottle.h"
#include "ecu/comms/KorrCommsLocks.h"
#include "ecu/comms/OperationQueue.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/Request.h"
#include "ecu/commsapi/TransactionSignals.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace vellora::comms {

class KorrCommsRequest;

enum class CommsQueue : int
{
    Done = 0,
    Identify,
    KeepAlive,
    Exclusive,
    Priority,
    General,
    LiveData,
};

enum class RequestList : int
{
    Identify = 0,
    Priority,
    General,
};

class KorrCommsQueues
{
public:
    KorrCommsQueues(KorrCommsLocks& locks, CommsThrottle& throttle);
    ~KorrCommsQueues();
    KorrCommsQueues(const KorrCommsQueues&) = delete;
    KorrCommsQueues& operator=(const KorrCommsQueues&) = delete;

    // ---- Requests (main thread) ----
    // Queues a request into a list (ownership passes here); answers its id.
    RequestId add(std::unique_ptr<KorrCommsRequest> request, RequestList list);
    // Cancels the request unless it has finished.
    void cancel(RequestId id);
    bool requestResult(RequestId id, TransactionSignals& out);
    TransactionSignals* attachSignals(RequestId id, const TransactionSignals& signals);
    // The first request of the identify list, or null.
    KorrCommsRequest* firstIdentifyRequest();
    // Removes every queued or finished operation of the request (they go
    // back to the pool undelivered).
    void removeOperationsOf(const Request* request);
    // Drops every request: they go before the queues that may still hold
    // their operations.
    void clearRequests();

    // ---- Filling ----
    // Main thread: one operation of the request into the queue. Not forced,
    // a request waits while another is exclusive, and one that wants the
    // link to itself becomes the exclusive request.
    bool fill(Request* request, OperationQueue& queue, bool forced);
    // Main thread: the keep-alive request; the exclusive request alone while
    // there is one; otherwise the identify list, and with a definition the
    // general list, the write cache (through the general queue), the
    // priority list and the live data.
    void refill(Request& keepAlive, Request& writeCache, Request* liveData, bool definitionLoaded,
                bool liveDataEnabled);
    // The engine's thread: the request's thread-side operations into the
    // queue while it has room.
    bool fillThread(Request* request, OperationQueue& queue);

    // ---- Delivering (main thread) ----
    // The first finished operation, or null.
    Operation* takeDone();
    // A delivered operation goes back to its home queue when its owner asks
    // again, else to the pool.
    void returnDelivered(Operation* operation, bool again);
    void give(Operation* operation);

    // ---- Under the queue lock ----
    OperationQueue& queue(CommsQueue id) { return *queues_[std::size_t(id)]; }
    const OperationQueue& queue(CommsQueue id) const { return *queues_[std::size_t(id)]; }
    // Every operation of the queue back to the pool.
    void discardLocked(OperationQueue& queue);

    // Any thread.
    Request* exclusive() const { return exclusive_.load(); }

    // ---- Diagnostics ----
    std::size_t queuedCount(CommsQueue queue) const;
    std::size_t requestCount(RequestList list) const;
    // Operation records made so far (the pool grows by 64 when empty).
    std::size_t operationRecords() const;

private:
    std::list<std::unique_ptr<KorrCommsRequest>>& list(RequestList id)
    {
        return lists_[std::size_t(id)];
    }
    KorrCommsRequest* findLocked(RequestId id) const;
    void removeOperationsLocked(const Request* request);
    void releaseExclusiveLocked();
    void serve(RequestList listId, OperationQueue& queue);

    KorrCommsLocks& locks_;
    CommsThrottle& throttle_;
    OperationPool pool_;
    OperationNodePool nodes_;
    std::array<std::unique_ptr<OperationQueue>, 7> queues_;
    std::array<std::list<std::unique_ptr<KorrCommsRequest>>, 3> lists_;
    std::vector<std::pair<RequestId, KorrCommsRequest*>> index_;
    std::atomic<Request*> exclusive_{nullptr};
    std::vector<KorrCommsRequest*> serveScratch_;
};

} // namespace vellora::comms
