// The request side of the engine: submitting and cancelling requests,
// filling and serving the queues on the main thread, delivering finished
// operations and the notifier that carries the main thread's turn.
#include "ecu/comms/DataListenerHandler.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/comms/WriteCache.h"
#include "ecu/commsapi/ICommsClient.h"

#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>

namespace vellora::comms {
namespace {

// One notifier call delivers at most this many finished operations.
constexpr std::size_t kDeliveriesPerCall = 1026;

} // namespace

RequestId KorrComms::submit(std::unique_ptr<KorrCommsRequest> request, RequestList listId)
{
    const RequestId id = request->id();
    {
        std::lock_guard guard(queueLock_);
        index_.emplace_back(id, request.get());
        list(listId).push_back(std::move(request));
    }
    notify();
    return id;
}

KorrCommsRequest* KorrComms::findRequestLocked(RequestId id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& entry : index_)
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

void KorrComms::cancelRequest(RequestId id)
{
    KorrCommsRequest* request = nullptr;
    {
        std::lock_guard guard(queueLock_);
        request = findRequestLocked(id);
    }
    if (request && !request->isFinished())
        request->cancel();
}

bool KorrComms::requestResult(RequestId id, TransactionSignals& out)
{
    std::lock_guard guard(queueLock_);
    KorrCommsRequest* request = findRequestLocked(id);
    if (!request)
        return false;
    out = request->signals();
    return true;
}

TransactionSignals* KorrComms::attachSignals(RequestId id, const TransactionSignals& signals)
{
    std::lock_guard guard(queueLock_);
    KorrCommsRequest* request = findRequestLocked(id);
    if (!request)
        return nullptr;
    request->signals() = signals;
    return &request->signals();
}

void KorrComms::removeOperationsLocked(const Request* request)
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

void KorrComms::removeOperationsOf(const Request* request)
{
    std::lock_guard sendGuard(sendLock_);
    std::lock_guard guard(queueLock_);
    removeOperationsLocked(request);
}

void KorrComms::discardQueueLocked(OperationQueue& q)
{
    while (Operation* op = q.popFront())
        pool_.give(op);
}

std::size_t KorrComms::queuedCount(CommsQueue id) const
{
    std::lock_guard guard(queueLock_);
    return queue(id).count();
}

std::size_t KorrComms::operationRecords() const
{
    std::lock_guard guard(queueLock_);
    return pool_.totalCount();
}

bool KorrComms::isPortOpen() const
{
    std::lock_guard guard(queueLock_);
    return portOpen_;
}

std::size_t KorrComms::requestCount(RequestList id) const
{
    std::lock_guard guard(queueLock_);
    return lists_[std::size_t(id)].size();
}

// ---- Filling, main thread ----

bool KorrComms::fill(Request* request, OperationQueue& q, bool forced)
{
    if (!request->hasWork())
        return false;
    Operation* op = nullptr;
    {
        std::lock_guard guard(queueLock_);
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
    std::lock_guard guard(queueLock_);
    if (filled)
        q.pushBack(op);
    else
        pool_.give(op);
    return filled;
}

void KorrComms::serve(RequestList listId, OperationQueue& q)
{
    auto& requests = list(listId);
    std::unique_lock guard(queueLock_);
    for (auto it = requests.begin(); it != requests.end();) {
        KorrCommsRequest* request = it->get();
        if (request->hasThreadWork() || !request->isFinished()) {
            ++it;
            continue;
        }
        if (exclusive_.load() == request) {
            exclusive_.store(nullptr);
            throttleResetRequested_.store(true);
        }
        index_.erase(std::remove_if(index_.begin(), index_.end(),
                                    [request](const auto& e) { return e.second == request; }),
                     index_.end());
        guard.unlock();
        {
            std::lock_guard sendGuard(sendLock_);
            std::lock_guard queueGuard(queueLock_);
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

void KorrComms::refill()
{
    Request* exclusive = nullptr;
    bool suppress = false;
    {
        std::lock_guard guard(queueLock_);
        exclusive = exclusive_.load();
        suppress = exclusive && exclusive->suppressKeepAlive();
    }
    if (!suppress)
        fill(keepAlive_.get(), queue(CommsQueue::KeepAlive), true);
    if (exclusive) {
        if (exclusive->isFinished()) {
            std::lock_guard guard(queueLock_);
            exclusive_.store(nullptr);
            throttleResetRequested_.store(true);
        } else {
            OperationQueue& q = queue(CommsQueue::Exclusive);
            for (;;) {
                {
                    std::lock_guard guard(queueLock_);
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
    if (!definitionLoaded_.load())
        return;
    serve(RequestList::General, queue(CommsQueue::General));
    // The write cache after the general requests, through their queue.
    {
        OperationQueue& general = queue(CommsQueue::General);
        for (;;) {
            {
                std::lock_guard guard(queueLock_);
                if (general.freeSlots() == 0)
                    break;
            }
            if (!fill(writeCache_.get(), general, false))
                break;
        }
    }
    serve(RequestList::Priority, queue(CommsQueue::Priority));
    if (liveData_ && liveDataEnabled_.load())
        fill(liveData_.get(), queue(CommsQueue::LiveData), false);
}

// ---- Delivering, main thread ----

void KorrComms::deliver()
{
    korr::GuardedPtr<KorrComms> self(this);
    std::size_t delivered = 0;
    for (;;) {
        Operation* op = nullptr;
        {
            std::lock_guard guard(queueLock_);
            op = queue(CommsQueue::Done).popFront();
        }
        if (!op)
            return;
        currentBaud_ = op->baudRate;
        korr::GuardedPtr<Request> owner = op->owner;
        bool again = false;
        if (Request* request = owner.get())
            request->onOpDone(*op, again);
        if (!self)
            return;
        if (!owner.get()) {
            std::lock_guard guard(queueLock_);
            pool_.give(op);
        } else {
            if (op->error != 0 && client_) {
                auto* korrRequest = dynamic_cast<KorrCommsRequest*>(owner.get());
                client_->countCommsFailure(korrRequest ? korrRequest->id() : 0, op->error);
                if (!self)
                    return;
            }
            std::lock_guard guard(queueLock_);
            if (again && op->homeQueue) {
                ++op->retryCount;
                op->homeQueue->pushBack(op);
            } else {
                pool_.give(op);
            }
        }
        ++deliveredSinceSample_;
        if (++delivered >= kDeliveriesPerCall)
            return;
    }
}

// ---- The notifier ----

void KorrComms::notify()
{
    std::lock_guard guard(queueLock_);
    if (notifyPending_.load())
        return;
    notifyPending_.store(true);
    korr::postSignalToMainThread(notifierSignal_);
}

void KorrComms::notifyMainThread()
{
    if (notifierNesting_ > 0)
        return;
    korr::GuardedPtr<KorrComms> self(this);
    ++notifierNesting_;
    auto finish = [&] {
        drainThreadEvents();
        if (!self)
            return;
        statusStep();
        if (!self)
            return;
        --notifierNesting_;
        std::lock_guard guard(queueLock_);
        notifyPending_.store(false);
        wake_.notify_all();
    };
    try {
        deliver();
        if (self && !threadFinished_.load())
            refill();
    } catch (...) {
        if (self)
            finish();
        throw;
    }
    if (self)
        finish();
}

// ---- Reporting of the requests ----

void KorrComms::requestCompleted(KorrCommsRequest& request, EcuError code)
{
    korr::GuardedPtr<Request> alive(&request);
    if (client_)
        client_->onCommsStatus(request.id(), code);
    if (alive)
        request.signals().completed->emit(code);
}

void KorrComms::requestMessage(KorrCommsRequest& request, const korr::String& text,
                               CommsMsgLevel level)
{
    korr::GuardedPtr<Request> alive(&request);
    if (client_) {
        client_->commsMonitorText(text, level);
        client_->onStatusMessage(request.id(), text, level);
    }
    if (alive)
        request.signals().logMessage->emit(text, level);
}

void KorrComms::requestStatus(KorrCommsRequest& request, const korr::String& text)
{
    if (client_) {
        client_->commsMonitorText(text, CommsMsgInfo);
        client_->onStatusMessage(request.id(), text, CommsMsgInfo);
    }
}

void KorrComms::requestProgress(KorrCommsRequest& request, double fraction)
{
    korr::GuardedPtr<Request> alive(&request);
    if (client_)
        client_->requestProgress(request.id(), fraction);
    if (alive)
        request.signals().progress->emit(fraction);
}

void KorrComms::requestNotice(KorrCommsRequest& request, std::int64_t value)
{
    korr::GuardedPtr<Request> alive(&request);
    if (client_)
        client_->requestData(request.id(), value);
    if (alive)
        request.signals().operation->emit(value);
}

void KorrComms::requestOperationFailed(KorrCommsRequest& request, const Operation& operation)
{
    if (client_)
        client_->onCommsEvent(request.id(), operation);
}

void KorrComms::requestFailure(KorrCommsRequest& request, EcuError code)
{
    korr::GuardedPtr<Request> alive(&request);
    if (client_) {
        client_->commsMonitorText(client_->errorText(code), CommsMsgError);
        client_->countCommsFailure(request.id(), code);
    }
    if (alive)
        request.signals().failed->emit(code);
}

} // namespace vellora::comms
