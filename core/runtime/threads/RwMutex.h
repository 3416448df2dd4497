#pragma once
// korr::RwMutex: the reader/writer lock of log data. Up to 32 threads read at
// once, each holding one of 32 units; a writer takes all 32, so no reader is
// inside while it writes, and writers take their units one writer at a time.
// A thread that asks again for a lock it holds, of either kind, gets
// RwMutexRecursiveLockException instead of blocking for ever.
#include "core/foundation/base/CriticalSection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace korr {

class RwMutex
{
public:
    static constexpr int kReaders = 32;

    RwMutex();
    ~RwMutex();
    RwMutex(const RwMutex&) = delete;
    RwMutex& operator=(const RwMutex&) = delete;

    // Throws RwMutexRecursiveLockException, taking nothing, when the calling
    // thread holds this mutex already; then waits for one unit.
    void lockRead();
    void unlockRead();
    // The same check, then the writers' section, then all 32 units.
    void lockWrite();
    void unlockWrite();
    // From a read lock the calling thread holds to the write lock: its unit
    // and slot are given back first, so another writer may run in between
    // and whatever was read before may have changed. Throws
    // InternalException when the thread holds no read lock.
    void upgrade();

    // Whether the calling thread holds a lock of either kind.
    bool heldByCurrentThread() const;
    // Whether the calling thread is the writer.
    bool writeHeldByCurrentThread() const;
    // Units nobody holds, and threads waiting for one (for tests and traces).
    int freeUnits() const;
    int threadsWaitingForUnits() const;

    class ReadLock
    {
    public:
        explicit ReadLock(RwMutex& mutex);
        ~ReadLock();
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;

        // The write lock, released as such at the end (see RwMutex::upgrade).
        void upgrade();
        bool isUpgraded() const { return upgraded_; }

    private:
        RwMutex* mutex_;
        bool upgraded_ = false;
    };

    class WriteLock
    {
    public:
        explicit WriteLock(RwMutex& mutex);
        ~WriteLock();
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;

    private:
        RwMutex* mutex_;
    };

private:
    // A counting semaphore: taking a free unit is one atomic step; a thread
    // finding none sleeps until units are given back.
    class Units
    {
    public:
        explicit Units(int count) : available_(count) {}
        void acquire();
        void release(int count);
        int available() const { return available_.load(std::memory_order_relaxed); }
        int waiting() const { return waiting_.load(std::memory_order_relaxed); }

    private:
        bool tryTake();

        std::atomic<int> available_;
        std::atomic<int> waiting_{0};
        std::mutex mutex_;
        std::condition_variable wake_;
    };

    void checkNotHeld(std::uint32_t self) const;
    void registerThread(std::uint32_t self);
    bool unregisterThread(std::uint32_t self);

    Units units_{kReaders};
    CriticalSection writers_;
    std::atomic<std::uint32_t> writer_{0};
    // On lines of their own: every lock and unlock looks at all of them.
    alignas(64) std::atomic<std::uint32_t> slots_[kReaders];
};

} // namespace korr
