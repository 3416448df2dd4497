/*
 * Turns a stream of timed samples into a fixed row of buckets per channel, used as a ring that
 * each sweep overwrites. All channels share one write index and one time base, so a sample for one
 * channel also moves the others forward and fills the columns they skipped. A resize has to supply
 * a non-zero width and period before samples are stored; it also moves the existing buckets so
 * that index and time base still match them.
 */
#include "app/dashboard/gauges/ScopeBuffers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace txcore {

namespace {

// Every bucket of [from, to] takes the held value, not valid.
void holdRange(ScopeBuffers::Buffer& buffer, std::size_t from, std::size_t to, double hold)
{
    const ScopeBucket held{hold, hold, hold, hold, false};
    for (std::size_t i = from; i <= to && i < buffer.size(); ++i)
        buffer[i] = held;
}

} // namespace

std::uint64_t ScopeBuffers::bucketPeriodFor(double timePerDivision)
{
    if (!std::isfinite(timePerDivision) || timePerDivision <= 0)
        return 0;
    // 100 ms per division gives 100000 / 30, cut to 3333 microseconds. The bound below also keeps
    // the cast defined, since converting a double of 2^64 or more to a 64-bit integer is undefined
    // behaviour.
    const double period = timePerDivision * 1000.0 / 30.0;
    // Beyond what 64 bits hold no sample could ever leave bucket 0.
    if (period >= 18446744073709549568.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(period);
}

void ScopeBuffers::setChannelCount(std::size_t count)
{
    buffers_.resize(count);
    for (Buffer& buffer : buffers_)
        buffer.resize(bucketCount_);
}

void ScopeBuffers::clear()
{
    for (Buffer& buffer : buffers_) {
        // Emptying first matters: resize alone would keep the old buckets, as the size does not
        // change.
        buffer.clear();
        buffer.resize(bucketCount_);
    }
}

void ScopeBuffers::resize(int width, double timePerDivision)
{
    const std::uint32_t w = width > 0 ? static_cast<std::uint32_t>(width) : 0;
    if (w > 0 && bucketCount_ < w) {
        for (Buffer& buffer : buffers_) {
            if (buffer.empty()) {
                buffer.resize(w);
                continue;
            }
            if (buffer.size() >= w)
                continue;
            // With 4 buckets, write index 1 and a new width of 6, two empty buckets go in at 2,
            // and the old 2 and 3, left from the previous sweep, become 4 and 5.
            const std::size_t at = std::min<std::size_t>(writeIndex_ + 1u, buffer.size());
            buffer.insert(buffer.begin() + static_cast<std::ptrdiff_t>(at), w - buffer.size(),
                          ScopeBucket{});
        }
    } else if (w > 0 && w < bucketCount_) {
        const std::size_t e = std::size_t(writeIndex_) + 1;
        for (Buffer& buffer : buffers_) {
            if (buffer.empty()) {
                buffer.resize(w);
                continue;
            }
            const std::size_t s = buffer.size();
            // With 10 buckets, write index 7 and a new width of 5, buckets 8 and 9 go, then the
            // first 3; the write index becomes 4 and the base time moves on by 3 periods. That
            // shift needs the old period, so bucketPeriod_ is replaced only afterwards.
            if (e > w) {
                if (e < s)
                    buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(e), buffer.end());
                const std::size_t drop = std::min(e - w, buffer.size());
                buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(drop));
            } else if (s > w) {
                // With 10 buckets, write index 2 and a new width of 6, buckets 3 to 6 go: the
                // oldest ones, just ahead of the write position.
                const std::size_t drop = std::min(s - w, s - std::min(e, s));
                buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(e),
                             buffer.begin() + static_cast<std::ptrdiff_t>(e + drop));
            }
        }
        // The newest data keeps its time at the right edge.
        if (e > w)
            baseTime_ += (e - w) * bucketPeriod_;
        if (writeIndex_ >= w)
            writeIndex_ = w - 1;
    } else if (w == 0) {
        for (Buffer& buffer : buffers_)
            buffer.clear();
        writeIndex_ = 0;
        resetPending_ = true;
    }

    bucketCount_ = w;
    bucketPeriod_ = bucketPeriodFor(timePerDivision);
    sweepDuration_ = std::uint64_t(bucketCount_) * bucketPeriod_;
    for (Buffer& buffer : buffers_)
        buffer.resize(bucketCount_);
    if (writeIndex_ >= bucketCount_)
        writeIndex_ = bucketCount_ > 0 ? bucketCount_ - 1 : 0;
}

bool ScopeBuffers::addSample(std::size_t channel, std::uint64_t t, double value)
{
    const std::uint64_t p = bucketPeriod_;
    const std::uint64_t n = bucketCount_;
    if (p == 0 || n == 0)
        return false;

    // The value to hold is the one written last, also when the sweep
    // restarts at bucket 0.
    const std::uint32_t lastWritten = writeIndex_;
    bool restart = false;
    if (resetPending_ || t < baseTime_) {
        resetPending_ = false;
        baseTime_ = t - t % p;
        writeIndex_ = 0;
        restart = true;
    }
    const std::uint64_t k = (t - baseTime_) / p;
    const bool wrapped = k >= n;
    if (!restart)
        restart = k >= 2 * n;
    // With 100 buckets, k = 130 wraps to index 30 and fills the rest of the old sweep and 0 to 30;
    // k = 250 restarts at index 50 with every bucket held.
    const auto newIndex = static_cast<std::uint32_t>(k % n);

    for (Buffer& buffer : buffers_) {
        if (buffer.size() != n)
            continue;
        const double hold = buffer[lastWritten < n ? lastWritten : 0].last;
        if (restart) {
            holdRange(buffer, 0, n - 1, hold);
        } else if (wrapped) {
            holdRange(buffer, std::size_t(writeIndex_) + 1, n - 1, hold);
            holdRange(buffer, 0, newIndex, hold);
        } else if (newIndex > writeIndex_) {
            holdRange(buffer, std::size_t(writeIndex_) + 1, newIndex, hold);
        }
    }
    writeIndex_ = newIndex;
    // Keeps the rule that bucket i starts at baseTime_ + i periods. The subtraction cannot
    // underflow, because newIndex is never above k.
    if (wrapped || restart)
        baseTime_ = (t - t % p) - std::uint64_t(newIndex) * p;

    if (channel >= buffers_.size() || std::isnan(value))
        return false;
    Buffer& buffer = buffers_[channel];
    if (buffer.size() != n)
        return false;
    const double v = std::clamp(value, -DBL_MAX, DBL_MAX);
    ScopeBucket& bucket = buffer[newIndex];
    // The first real sample replaces a held level instead of merging with it, or the old level
    // would widen the range. After a held 5, samples 9 and 7 give min 7, max 9, first 9, last 7.
    if (!bucket.valid) {
        bucket = {v, v, v, v, true};
    } else {
        bucket.min = std::min(bucket.min, v);
        bucket.max = std::max(bucket.max, v);
        bucket.last = v;
    }
    return true;
}

} // namespace txcore
