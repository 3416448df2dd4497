#pragma once
// korr::AtomicRCPtr: a slot holding one counted reference to an immutable,
// reference-counted object, read by many threads without a lock while a
// writer replaces it (copy on write: build a new object, store it; the old
// one lives on until its last reader lets it go).
//
// The slot is one word. Its lowest bit marks it busy for the few instructions
// in which a reader raises the count of the object in it or a writer swaps
// it, so a reader never raises the count of an object that a concurrent
// store has already given up.
#include "core/foundation/base/GuardedObject.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace korr {

template <class T>
class AtomicRCPtr
{
public:
    AtomicRCPtr() = default;
    explicit AtomicRCPtr(const RCPtr<T>& initial) { store(initial); }
    ~AtomicRCPtr() { reset(); }
    AtomicRCPtr(const AtomicRCPtr&) = delete;
    AtomicRCPtr& operator=(const AtomicRCPtr&) = delete;

    // A new counted reference to the object in the slot, or null.
    RCPtr<T> load() const
    {
        const std::uintptr_t word = lock();
        RCPtr<T> reference(pointerOf(word));
        word_.store(word, std::memory_order_release);
        return reference;
    }

    // Puts a counted reference to the object into the slot and releases the
    // one that was there.
    void store(const RCPtr<T>& reference)
    {
        T* target = reference.get();
        if (target)
            target->addRef();
        T* old = exchange(target);
        if (old)
            old->release();
    }

    void reset() { store(RCPtr<T>()); }

private:
    static constexpr std::uintptr_t kBusy = 1;

    static T* pointerOf(std::uintptr_t word) { return reinterpret_cast<T*>(word & ~kBusy); }

    // Waits out a reader or writer inside and marks the slot busy; returns
    // the word as it was.
    std::uintptr_t lock() const
    {
        std::uintptr_t word = word_.load(std::memory_order_relaxed);
        for (int spins = 0;; ++spins) {
            if (!(word & kBusy) &&
                word_.compare_exchange_weak(word, word | kBusy, std::memory_order_acquire,
                                            std::memory_order_relaxed))
                return word;
            if (word & kBusy) {
                if (spins > 64)
                    std::this_thread::yield();
                word = word_.load(std::memory_order_relaxed);
            }
        }
    }

    T* exchange(T* target)
    {
        static_assert(alignof(T) >= 2, "the slot keeps its busy mark in the lowest bit");
        const auto next = reinterpret_cast<std::uintptr_t>(target);
        std::uintptr_t word = word_.load(std::memory_order_relaxed);
        for (int spins = 0;; ++spins) {
            if (!(word & kBusy) &&
                word_.compare_exchange_weak(word, next, std::memory_order_acq_rel,
                                            std::memory_order_relaxed))
                return pointerOf(word);
            if (word & kBusy) {
                if (spins > 64)
                    std::this_thread::yield();
                word = word_.load(std::memory_order_relaxed);
            }
        }
    }

    mutable std::atomic<std::uintptr_t> word_{0};
};

} // namespace korr
