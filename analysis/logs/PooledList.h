#pragma once
// A list whose nodes are kept for reuse: nodes move between a free list and
// an in-use list, and their payloads stay in place (and keep their address)
// while they do. New nodes come in batches, built outside the lock; an
// optional limit caps the nodes in use.
//
// The log file's request pool and its two request queues, and the view cache
// of an ITLog source, are pooled lists; each is guarded by its owner's lock,
// which the list is given. The counts may be read without the lock (they are
// atomic); the lists change only under it. Operations named ...Locked expect
// the caller to hold the lock already.
#include "core/foundation/base/CriticalSection.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <list>
#include <mutex>
#include <utility>

namespace lumo {

template <class Payload, class Lock = korr::CriticalSection>
class PooledList
{
public:
    // `batchSize` new nodes per growth (at least 1), `initialFree` free nodes
    // at creation, at most `limit` nodes in use (0: no limit).
    PooledList(Lock& lock, std::size_t batchSize, std::size_t initialFree = 0,
               std::size_t limit = 0)
        : lock_(lock), batch_(batchSize ? batchSize : 1), limit_(limit)
    {
        for (std::size_t i = 0; i < initialFree; ++i)
            free_.emplace_back();
        freeCount_.store(initialFree, std::memory_order_relaxed);
    }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;
    // The owner makes sure that nobody uses the list any more.
    ~PooledList() = default;

    // A payload taken into use, or null when the limit is reached. When the
    // free list is empty, a batch of new nodes is built before the lock is
    // taken (or under it, when the free list empties in between).
    Payload* acquire()
    {
        return acquire([](Payload&) {});
    }
    // The same, storing into the payload (store(Payload&)) before the lock is
    // released; nothing is stored when the result is null.
    template <class Store>
    Payload* acquire(Store&& store)
    {
        if (freeCount_.load(std::memory_order_acquire) != 0) {
            std::lock_guard guard(lock_);
            return acquireLocked(std::forward<Store>(store));
        }
        if (limitReached())
            return nullptr;
        std::list<Payload> fresh = newBatch();
        std::lock_guard guard(lock_);
        addFreeLocked(fresh);
        if (limitReached())
            return nullptr;
        return takeFreeLocked(store);
    }
    Payload* acquireLocked()
    {
        return acquireLocked([](Payload&) {});
    }
    template <class Store>
    Payload* acquireLocked(Store&& store)
    {
        if (limitReached())
            return nullptr;
        if (free_.empty()) {
            std::list<Payload> fresh = newBatch();
            addFreeLocked(fresh);
        }
        return takeFreeLocked(store);
    }

    // Moves the node of a payload in use back to the free list, searching the
    // in-use list from its front; false when no node in use holds it.
    bool release(const Payload* payload)
    {
        std::lock_guard guard(lock_);
        return releaseLocked(payload);
    }
    bool releaseLocked(const Payload* payload)
    {
        for (auto it = inUse_.begin(); it != inUse_.end(); ++it) {
            if (&*it == payload) {
                free_.splice(free_.begin(), inUse_, it);
                inUseCount_.fetch_sub(1, std::memory_order_relaxed);
                freeCount_.fetch_add(1, std::memory_order_release);
                return true;
            }
        }
        return false;
    }

    // Frees the first node in use whose payload satisfies the predicate;
    // false when none does.
    template <typename Predicate>
    bool releaseFirstLocked(Predicate&& matches)
    {
        for (auto it = inUse_.begin(); it != inUse_.end(); ++it) {
            if (matches(*it)) {
                free_.splice(free_.begin(), inUse_, it);
                inUseCount_.fetch_sub(1, std::memory_order_relaxed);
                freeCount_.fetch_add(1, std::memory_order_release);
                return true;
            }
        }
        return false;
    }

    // Queues: the payload of the oldest node in use, or null.
    Payload* firstLocked() { return inUse_.empty() ? nullptr : &inUse_.front(); }
    // Queues: copies the oldest node's payload to `out` and frees the node;
    // false when no node is in use.
    bool takeFirst(Payload& out)
    {
        std::lock_guard guard(lock_);
        return takeFirstLocked(out);
    }
    bool takeFirstLocked(Payload& out)
    {
        if (inUse_.empty())
            return false;
        out = inUse_.front();
        free_.splice(free_.begin(), inUse_, inUse_.begin());
        inUseCount_.fetch_sub(1, std::memory_order_relaxed);
        freeCount_.fetch_add(1, std::memory_order_release);
        return true;
    }

    // Destroys every payload and node of both lists.
    void clear()
    {
        std::list<Payload> free, inUse;
        {
            std::lock_guard guard(lock_);
            free.swap(free_);
            inUse.swap(inUse_);
            freeCount_.store(0, std::memory_order_release);
            inUseCount_.store(0, std::memory_order_relaxed);
        }
    }

    std::size_t freeCount() const { return freeCount_.load(std::memory_order_acquire); }
    std::size_t inUseCount() const { return inUseCount_.load(std::memory_order_acquire); }
    std::size_t limit() const { return limit_.load(std::memory_order_relaxed); }
    void setLimit(std::size_t limit) { limit_.store(limit, std::memory_order_relaxed); }
    std::size_t batchSize() const { return batch_; }

private:
    bool limitReached() const
    {
        const std::size_t limit = limit_.load(std::memory_order_relaxed);
        return limit != 0 && inUseCount_.load(std::memory_order_acquire) >= limit;
    }
    std::list<Payload> newBatch() const
    {
        std::list<Payload> fresh;
        for (std::size_t i = 0; i < batch_; ++i)
            fresh.emplace_back();
        return fresh;
    }
    void addFreeLocked(std::list<Payload>& fresh)
    {
        const std::size_t added = fresh.size();
        free_.splice(free_.end(), fresh);
        freeCount_.fetch_add(added, std::memory_order_release);
    }
    template <class Store>
    Payload* takeFreeLocked(Store& store)
    {
        inUse_.splice(inUse_.end(), free_, free_.begin());
        freeCount_.fetch_sub(1, std::memory_order_relaxed);
        inUseCount_.fetch_add(1, std::memory_order_release);
        Payload& payload = inUse_.back();
        try {
            store(payload);
        } catch (...) {
            free_.splice(free_.begin(), inUse_, std::prev(inUse_.end()));
            inUseCount_.fetch_sub(1, std::memory_order_relaxed);
            freeCount_.fetch_add(1, std::memory_order_release);
            throw;
        }
        return &payload;
    }

    Lock& lock_;
    const std::size_t batch_;
    std::atomic<std::size_t> freeCount_{0};
    std::list<Payload> free_;
    std::atomic<std::size_t> inUseCount_{0};
    std::list<Payload> inUse_;
    std::atomic<std::size_t> limit_{0};
};

} // namespace lumo
