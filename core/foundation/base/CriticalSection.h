#pragma once
// korr::CriticalSection: the system's ordinary mutex. One thread may enter it
// several times; it records which thread holds it and how deeply.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace korr {

class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock();
    void unlock();
    bool tryLock();

    // Written only by the holder while it holds the lock; any thread may
    // ask (a thread learns reliably only whether it is the holder itself).
    std::uint32_t ownerThread() const { return ownerThread_.load(std::memory_order_relaxed); }
    std::uint32_t depth() const { return depth_; }

    class ScopedLock
    {
    public:
        explicit ScopedLock(CriticalSection& cs) : cs_(&cs) { cs_->lock(); }
        ~ScopedLock() { cs_->unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        CriticalSection* cs_;
    };

private:
    std::recursive_mutex mutex_;
    std::atomic<std::uint32_t> ownerThread_{0};
    std::uint32_t depth_ = 0;
};

} // namespace korr
