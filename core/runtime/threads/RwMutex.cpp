#include "core/runtime/threads/RwMutex.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/Thread.h"

#include <thread>

namespace korr {

void RwMutex::Units::acquire()
{
    int count = available_.load(std::memory_order_relaxed);
    while (count > 0) {
        if (available_.compare_exchange_weak(count, count - 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            return;
    }
    std::unique_lock lock(mutex_);
    // Counted before the last look, so a release that sees no waiter has
    // already made its units visible to that look.
    waiting_.fetch_add(1, std::memory_order_seq_cst);
    while (!tryTake())
        wake_.wait(lock);
    waiting_.fetch_sub(1, std::memory_order_relaxed);
}

bool RwMutex::Units::tryTake()
{
    int count = available_.load(std::memory_order_seq_cst);
    while (count > 0) {
        if (available_.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

void RwMutex::Units::release(int count)
{
    available_.fetch_add(count, std::memory_order_seq_cst);
    if (waiting_.load(std::memory_order_seq_cst) > 0) {
        // A waiter that has counted itself either still holds the mutex and
        // has yet to look, or is asleep in the wait and gets the notice.
        {
            std::lock_guard lock(mutex_);
        }
        wake_.notify_all();
    }
}

RwMutex::RwMutex()
{
    for (auto& slot : slots_)
        slot.store(0, std::memory_order_relaxed);
}

RwMutex::~RwMutex() = default;

void RwMutex::checkNotHeld(std::uint32_t self) const
{
    // Only this thread ever writes its own id, so a plain scan is exact for it.
    for (const auto& slot : slots_) {
        if (slot.load(std::memory_order_relaxed) == self)
            throw RwMutexRecursiveLockException(self);
    }
}

void RwMutex::registerThread(std::uint32_t self)
{
    // The caller holds a unit and no slot, so at most 31 slots are taken by
    // others: a free one turns up within a pass or two.
    for (;;) {
        for (auto& slot : slots_) {
            // Looked at first: a compare-and-swap claims the cache line even
            // when it fails.
            std::uint32_t expected = 0;
            if (slot.load(std::memory_order_relaxed) == 0 &&
                slot.compare_exchange_strong(expected, self, std::memory_order_relaxed))
                return;
        }
        std::this_thread::yield();
    }
}

bool RwMutex::unregisterThread(std::uint32_t self)
{
    // Only this thread writes its own id into a slot, so the one found stays
    // its own until it clears it.
    for (auto& slot : slots_) {
        if (slot.load(std::memory_order_relaxed) == self) {
            slot.store(0, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

void RwMutex::lockRead()
{
    const std::uint32_t self = currentThreadId();
    checkNotHeld(self);
    units_.acquire();
    registerThread(self);
}

void RwMutex::unlockRead()
{
    unregisterThread(currentThreadId());
    units_.release(1);
}

void RwMutex::lockWrite()
{
    const std::uint32_t self = currentThreadId();
    checkNotHeld(self);
    writers_.lock();
    // One unit at a time: the units held so far keep new readers out while
    // the ones still inside finish.
    for (int i = 0; i < kReaders; ++i)
        units_.acquire();
    writer_.store(self, std::memory_order_relaxed);
    registerThread(self);
}

void RwMutex::unlockWrite()
{
    unregisterThread(currentThreadId());
    writer_.store(0, std::memory_order_relaxed);
    units_.release(kReaders);
    writers_.unlock();
}

void RwMutex::upgrade()
{
    const std::uint32_t self = currentThreadId();
    if (writer_.load(std::memory_order_relaxed) == self)
        throw InternalException("RwMutex: upgrade of a write lock");
    if (!unregisterThread(self))
        throw InternalException("RwMutex: upgrade without a read lock");
    units_.release(1);
    lockWrite();
}

bool RwMutex::heldByCurrentThread() const
{
    const std::uint32_t self = currentThreadId();
    for (const auto& slot : slots_) {
        if (slot.load(std::memory_order_relaxed) == self)
            return true;
    }
    return false;
}

bool RwMutex::writeHeldByCurrentThread() const
{
    return writer_.load(std::memory_order_relaxed) == currentThreadId();
}

int RwMutex::freeUnits() const
{
    return units_.available();
}

int RwMutex::threadsWaitingForUnits() const
{
    return units_.waiting();
}

RwMutex::ReadLock::ReadLock(RwMutex& mutex) : mutex_(&mutex)
{
    mutex_->lockRead();
}

RwMutex::ReadLock::~ReadLock()
{
    if (upgraded_)
        mutex_->unlockWrite();
    else
        mutex_->unlockRead();
}

void RwMutex::ReadLock::upgrade()
{
    if (upgraded_)
        return;
    mutex_->upgrade();
    upgraded_ = true;
}

RwMutex::WriteLock::WriteLock(RwMutex& mutex) : mutex_(&mutex)
{
    mutex_->lockWrite();
}

RwMutex::WriteLock::~WriteLock()
{
    mutex_->unlockWrite();
}

} // namespace korr
