#pragma once
// The future of a request for log data over a range: the requester holds
// counted handles on it, is called back on the main thread once the log
// file's loader has done the work, and reads the two result ranges through
// it. When the last handle goes the request record returns to the log file's
// pool; a future released before its request is done never calls back.
//
// The future belongs to its request record and lives as long as the record
// (which the pool reuses); handles are guarded pointers, so a handle that
// outlives the log file and its pool does nothing.
//
// Threads: handles are made and released on any thread (the flags and the
// holder count are atomic); the loader marks the future done; callbacks run
// on the main thread. The owner's implementation takes the log file's lock
// to give the record back and to read the ranges.
#include "analysis/logs/AxisValue.h"
#include "core/foundation/base/GuardedObject.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace lumo {

class LogDataFuture;
struct LogDataRequest;

// The two result ranges of a request.
using LogDataRanges = std::array<RangeVariant, 2>;

// The log file that runs a future's request, as the future sees it.
class LogDataFutureOwner : public korr::GuardedObject
{
public:
    // The future's holder count has reached 0: set its released flag and
    // give its request record back to the pool once no queue holds it.
    virtual void futureReleased(LogDataFuture& future) = 0;
    // False while the request is not done; otherwise the two result ranges
    // (two empty ranges once the record has gone back to the pool), true.
    virtual bool futureResult(const LogDataFuture& future, LogDataRanges& ranges) = 0;

protected:
    ~LogDataFutureOwner() override = default;
};

class LogDataFuture : public korr::GuardedObject
{
public:
    using Callback = std::function<void(LogDataFuture*)>;

    LogDataFuture() = default;
    LogDataFuture(const LogDataFuture&) = delete;
    LogDataFuture& operator=(const LogDataFuture&) = delete;
    ~LogDataFuture() override;

    // Ready for a new request: points at the record and the owner, copies the
    // callback (may be empty) and clears the done and released flags.
    void setUp(LogDataRequest* request, LogDataFutureOwner* owner, const Callback& callback);

    // Set the flag; each returns the flag's previous value.
    std::uint32_t markDone();
    std::uint32_t markReleased();
    bool isDone() const { return done_.load(std::memory_order_acquire) != 0; }
    bool isReleased() const { return released_.load(std::memory_order_acquire) != 0; }

    // Calls the callback with this future, when there is one and the future
    // has not been released.
    void invokeCallback();

    // One handle more.
    void addHolder() { holders_.fetch_add(1, std::memory_order_acq_rel); }
    // One handle less; at 0 the owner, while it lives, is told.
    void release();
    std::uint32_t holderCount() const { return holders_.load(std::memory_order_acquire); }

    // The two result ranges from the owner; false before the request is done
    // (`ranges` untouched) and when the owner is gone.
    bool result(LogDataRanges& ranges) const;

    // The record that holds this future; null while it waits in the pool.
    // Read and written under the owner's lock once the request is handed out.
    LogDataRequest* request() const { return request_; }
    void setRequest(LogDataRequest* request) { request_ = request; }
    LogDataFutureOwner* owner() const { return owner_.get(); }

private:
    Callback callback_;
    std::atomic<std::uint32_t> done_{0};
    std::atomic<std::uint32_t> released_{0};
    LogDataRequest* request_ = nullptr;
    korr::GuardedPtr<LogDataFutureOwner> owner_;
    std::atomic<std::uint32_t> holders_{0};
};

// A counted handle on a future: making one adds a holder, dropping it
// releases one (while the future lives). Copies add a holder of their own.
class LogDataFutureHandle
{
public:
    LogDataFutureHandle() = default;
    explicit LogDataFutureHandle(LogDataFuture* future);
    LogDataFutureHandle(const LogDataFutureHandle& other);
    LogDataFutureHandle(LogDataFutureHandle&& other) noexcept;
    LogDataFutureHandle& operator=(const LogDataFutureHandle& other);
    LogDataFutureHandle& operator=(LogDataFutureHandle&& other) noexcept;
    ~LogDataFutureHandle() { reset(); }

    // Releases the holder and drops the pointer.
    void reset();

    LogDataFuture* get() const { return future_.get(); }
    LogDataFuture* operator->() const { return get(); }
    explicit operator bool() const { return future_.isValid(); }

private:
    korr::GuardedPtr<LogDataFuture> future_;
};

} // namespace lumo
