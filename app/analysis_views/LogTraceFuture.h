#pragma once
// The future of a log view's trace request: the view thread sets it done
// when the request has finished (with points, empty or aborted), the
// requester cancels it when it no longer wants the result. Both flags are
// atomic and read without a lock; the requester holds one reference and the
// request's queue entry another, so a count of 1 marks a result nobody
// waits for.
#include "core/foundation/base/GuardedObject.h"

#include <atomic>

namespace lumo {

class LogViewAsync;

class LogTraceFuture : public korr::RCObject
{
public:
    explicit LogTraceFuture(LogViewAsync* owner) : owner_(owner) {}

    LogViewAsync* owner() const { return owner_; }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    void markDone() { done_.store(true, std::memory_order_release); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    const std::atomic<bool>& cancelledFlag() const { return cancelled_; }

private:
    LogViewAsync* owner_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancelled_{false};
};

using LogTraceFuturePtr = korr::RCPtr<LogTraceFuture>;

} // namespace lumo
