/*
 * Counts the handles on a request's future and tells its owner when the last one goes. The owner,
 * reached through a guarded pointer, takes the record back and supplies the ranges; once it is
 * gone, release only lowers the count and result returns false.
 */
#include "analysis/logdata/LogDataFuture.h"

#include <utility>

namespace lumo {

LogDataFuture::~LogDataFuture()
{
    owner_.reset();
    callback_ = nullptr;
}

void LogDataFuture::setUp(LogDataRequest* request, LogDataFutureOwner* owner,
                          const Callback& callback)
{
    owner_.assign(owner);
    request_ = request;
    callback_ = callback;
    done_.store(0, std::memory_order_release);
    released_.store(0, std::memory_order_release);
}

std::uint32_t LogDataFuture::markDone()
{
    return done_.exchange(1, std::memory_order_acq_rel);
}

std::uint32_t LogDataFuture::markReleased()
{
    return released_.exchange(1, std::memory_order_acq_rel);
}

void LogDataFuture::invokeCallback()
{
    if (callback_ && !isReleased())
        callback_(this);
}

void LogDataFuture::release()
{
    // A release without a holder (a caller's fault) leaves the count at 0.
    std::uint32_t count = holders_.load(std::memory_order_acquire);
    // A failed exchange reloads the count, so the zero test runs again on the fresh value.
    do {
        if (count == 0)
            return;
    } while (!holders_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
    // count holds the value before the decrement: of two threads releasing from 2, one sees 2 and
    // leaves, the other sees 1 and tells the owner.
    if (count != 1)
        return;
    if (LogDataFutureOwner* owner = owner_.get())
        owner->futureReleased(*this);
}

bool LogDataFuture::result(LogDataRanges& ranges) const
{
    if (LogDataFutureOwner* owner = owner_.get())
        return owner->futureResult(*this, ranges);
    return false;
}

LogDataFutureHandle::LogDataFutureHandle(LogDataFuture* future) : future_(future)
{
    if (LogDataFuture* f = future_.get())
        f->addHolder();
}

LogDataFutureHandle::LogDataFutureHandle(const LogDataFutureHandle& other)
    : LogDataFutureHandle(other.get())
{}

LogDataFutureHandle::LogDataFutureHandle(LogDataFutureHandle&& other) noexcept
    : future_(std::move(other.future_))
{}

LogDataFutureHandle& LogDataFutureHandle::operator=(const LogDataFutureHandle& other)
{
    if (this != &other) {
        // The copy takes its holder before the old one is released: between two handles on one
        // future the count goes from 2 to 3 and back to 2.
        LogDataFutureHandle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LogDataFutureHandle& LogDataFutureHandle::operator=(LogDataFutureHandle&& other) noexcept
{
    if (this != &other) {
        reset();
        future_ = std::move(other.future_);
    }
    return *this;
}

void LogDataFutureHandle::reset()
{
    if (LogDataFuture* future = future_.get())
        future->release();
    future_.reset();
}

} // namespace lumo
