#include "ecu/comms/KorrCommsQueues.h"

#include "ecu/comms/KorrCommsRequest.h"

#include <algorithm>

namespace vellora::comms {

KorrCommsQueues::KorrCommsQueues(KorrCommsLocks& locks, CommsThrottle& throttle)
    : locks_(locks), throttle_(throttle)
{
    for (std::size_t i = 0; i < queues_.size(); ++i)
        queues_[i] = std::make_unique<OperationQueue>(nodes_, int(i));
}

KorrCommsQueues::~KorrCommsQueues()
{
    clearRequests();
}

// ---- Requests ----

RequestId KorrCommsQueues::add(std::unique_ptr<KorrCommsRequest> request, RequestList listId)
{
    const RequestId id = request->id();
    std::lock_guard guard(locks_.queue);
    index_.emplace_back(id, request.get());
    list(listId).push_back(std::move(request));
    return id;
}

KorrCommsRequest* KorrCommsQueues::findLocked(RequestId id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& entry : index_)
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

void KorrCommsQueues::cancel(RequestId id)
{
    KorrCommsRequest* request = nullptr;
    {
        std::lock_guard guard(locks_.queue);
        request = findLocked(id);
    }
    if (request && !request->isFinished())
        request->cancel();
}

bool KorrCommsQueues::requestResult(RequestId id, TransactionSignals& out)
{
    std::lock_guard guard(locks_.queue);
    KorrCommsRequest* request = findLocked(id);
    if (!request)
        return false;
    out = request->signals();
    return true;
}

TransactionSignals* KorrCommsQueues::attachSignals(RequestId id, const TransactionSignals& signals)
{
    std::lock_guard guard(locks_.queue);
    KorrCommsRequest* request = findLocked(id);
    if (!request)
        return nullptr;
    request->signals() = signals;
    return &request->signals();
}

KorrCommsRequest* KorrCommsQueues::firstIdentifyRequest()
{
    std::lock_guard guard(locks_.queue);
    auto& identify = list(RequestList::Identify);
    return identify.empty() ? nullptr : identify.front().get();
}

void KorrCommsQueues::removeOperationsLocked(const Request* request)
{
    for (CommsQueue id : {CommsQueue::Done, CommsQueue::Identify, CommsQueue::Exclusive,
                          CommsQueue::Priority, CommsQueue::General, CommsQueue::LiveData}) {
        OperationQueue& q = queue(id);
        for (OperationNode* node = q.head(); node;) {
            OperationNode* next = node->next;
            if (node->op->owner.rawPointer() == request)
                pool_.give(q.remove(node));
            node = next;
        }
    }
}

void KorrCommsQueues::removeOperationsOf(const Request* request)
{
    std::lock_guard sendGuard(locks_.send);
    std::lock_guard guard(locks_.queue);
    removeOperationsLocked(request);
}

void KorrCommsQueues::clearRequests()
{
    for (auto& l : lists_)
        l.clear();
    index_.clear();
}

void KorrCommsQueues::discardLocked(OperationQueue& q)
{
    while (Operation* op = q.popFront())
        pool_.give(op);
}

void KorrCommsQueues::releaseExclusiveLocked()
{
    exclusive_.store(nullptr);
    throttle_.requestReset();
}

// ---- Diagnostics ----

std::size_t KorrCommsQueues::queuedCount(CommsQueue id) const
{
    std::lock_guard guard(locks_.queue);
    return queue(id).count();
}

std::size_t KorrCommsQueues::operationRecords() const
{
    std::lock_guard guard(locks_.queue);
    return pool_.totalCount();
}

std::size_t KorrCommsQueues::requestCount(RequestList id) const
{
    std::lock_guard guard(locks_.queue);
    return lists_[std::size_t(id)].size();
}

// ---- Filling, main thread ----

bool KorrCommsQueues::fill(Request* request, OperationQueue& q, bool forced)
{
    if (!request->hasWork())
        return false;
    Operation* op = nullptr;
    {
        std::lock_guard guard(locks_.queue);
        if (!forced) {
            Request* exclusive = exclusive_.load();
            if (exclusive && exclusive != request)
                return false;
            if (!exclusive && request->wantsExclusive()) {
                // Exclusive from now on: its operations go to the exclusive
                // queue from the next refill.
                exclusive_.store(request);
                return false;
            }
        }
        op = pool_.take();
    }
    op->init(request, &q);
    const bool filled = request->fillOp(*op);
    std::lock_guard guard(locks_.queue);
    if (filled)
        q.pushBack(op);
    else
        pool_.give(op);
    return filled;
}

void KorrCommsQueues::serve(RequestList listId, OperationQueue& q)
{
    auto& requests = list(listId);
    std::unique_lock guard(locks_.queue);
    for (auto it = requests.begin(); it != requests.end();) {
        KorrCommsRequest* request = it->get();
        if (request->hasThreadWork() || !request->isFinished()) {
            ++it;
            continue;
        }
        if (exclusive_.load() == request)
            releaseExclusiveLocked();
        index_.erase(std::remove_if(index_.begin(), index_.end(),
                                    [request](const auto& e) { return e.second == request; }),
                     index_.end());
        guard.unlock();
        {
            std::lock_guard sendGuard(locks_.send);
            std::lock_guard queueGuard(locks_.queue);
            removeOperationsLocked(request);
        }
        std::unique_ptr<KorrCommsRequest> dead;
        guard.lock();
        dead = std::move(*it);
        it = requests.erase(it);
        guard.unlock();
        dead.reset();
        guard.lock();
    }
    std::size_t free = q.freeSlots();
    serveScratch_.clear();
    for (const auto& r : requests)
        serveScratch_.push_back(r.get());
    guard.unlock();

    for (KorrCommsRequest* request : serveScratch_) {
        if (free == 0)
            break;
        while (free > 0 && request->hasWork()) {
            if (!fill(request, q, false))
                break;
            --free;
        }
        if (request->blocksLaterRequests())
            break;
    }
}

void KorrCommsQueues::refill(Request& keepAlive, Request& writeCache, Request* liveData,
                             bool definitionLoaded, bool liveDataEnabled)
{
    Request* exclusive = nullptr;
    bool suppress = false;
    {
        std::lock_guard guard(locks_.queue);
        exclusive = exclusive_.load();
        suppress = exclusive && exclusive->suppressKeepAlive();
    }
    if (!suppress)
        fill(&keepAlive, queue(CommsQueue::KeepAlive), true);
    if (exclusive) {
        if (exclusive->isFinished()) {
            std::lock_guard guard(locks_.queue);
            releaseExclusiveLocked();
        } else {
            OperationQueue& q = queue(CommsQueue::Exclusive);
            for (;;) {
                {
                    std::lock_guard guard(locks_.queue);
                    if (q.freeSlots() == 0)
                        break;
                }
                if (!fill(exclusive, q, true))
                    break;
            }
            return;
        }
    }
    serve(RequestList::Identify, queue(CommsQueue::Identify));
    if (!definitionLoaded)
        return;
    serve(RequestList::General, queue(CommsQueue::General));
    // The write cache after the general requests, through their queue.
    {
        OperationQueue& general = queue(CommsQueue::General);
        for (;;) {
            {
                std::lock_guard guard(locks_.queue);
                if (general.freeSlots() == 0)
                    break;
            }
            if (!fill(&writeCache, general, false))
                break;
        }
    }
    serve(RequestList::Priority, queue(CommsQueue::Priority));
    if (liveData && liveDataEnabled)
        fill(liveData, queue(CommsQueue::LiveData), false);
}

// ---- Filling, the engine's thread ----

bool KorrCommsQueues::fillThread(Request* request, OperationQueue& q)
{
    if (!request->hasThreadWork())
        return false;
    bool any = false;
    Operation* op = nullptr;
    {
        std::lock_guard guard(locks_.queue);
        op = pool_.take();
    }
    for (;;) {
        {
            std::lock_guard guard(locks_.queue);
            if (q.freeSlots() == 0)
                break;
        }
        op->init(request, &q);
        if (!request->fillOpThread(*op))
            break;
        std::lock_guard guard(locks_.queue);
        q.pushBack(op);
        any = true;
        op = pool_.take();
    }
    std::lock_guard guard(locks_.queue);
    pool_.give(op);
    return any;
}

// ---- Delivering, main thread ----

Operation* KorrCommsQueues::takeDone()
{
    std::lock_guard guard(locks_.queue);
    return queue(CommsQueue::Done).popFront();
}

void KorrCommsQueues::returnDelivered(Operation* op, bool again)
{
    std::lock_guard guard(locks_.queue);
    if (again && op->homeQueue) {
        ++op->retryCount;
        op->homeQueue->pushBack(op);
    } else {
        pool_.give(op);
    }
}

void KorrCommsQueues::give(Operation* op)
{
    std::lock_guard guard(locks_.queue);
    pool_.give(op);
}

} // namespace vellora::comms
