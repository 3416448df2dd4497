#pragma once
// lumo::SampleFollower: a channel's values at a rising sequence of times,
// read in chunks. At a time where the channel has a sample (the first of
// several at that time) its value is taken from the chunk; between samples,
// and for a time earlier than the last one asked, the cursor's valueAt
// answers (interpolated by the channel's kind). The answers equal
// valueAt's; the chunks only spare the look-ups when the channel is sampled
// at the asked times (a channel of the driving channel's rate). NaN without
// a channel or where valueAt finds no sample.
//
// One thread.
#include "analysis/logdata/SampleCursor.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace lumo {

class SampleFollower
{
public:
    static constexpr std::size_t kChunk = 4096;

    SampleFollower() : cursor_(256) {}

    void setChannel(const LogChannelPtr& channel)
    {
        cursor_.setChannel(channel);
        reset();
    }
    const LogChannelPtr& channel() const { return cursor_.channel(); }
    SampleCursor& cursor() { return cursor_; }
    void reset()
    {
        first_ = -1;
        count_ = 0;
        pos_ = 0;
        last_ = std::numeric_limits<TimeValue>::min();
    }

    double at(TimeValue time) { return follow(time); }

    // at() for each of `count` times in turn, into `out`.
    void atEach(const TimeValue* times, std::size_t count, double* out)
    {
        std::size_t k = 0;
        while (k < count) {
            const TimeValue time = times[k];
            out[k++] = follow(time);
            // The times that follow one to one the chunk's next samples (each
            // later than the one before) take their values as they stand:
            // what follow would answer for each.
            if (first_ < 0 || pos_ >= count_ || times_[pos_] != time || cursor_.isConstant())
                continue;
            std::size_t p = pos_;
            while (k < count && p + 1 < count_ && times_[p + 1] == times[k] &&
                   times_[p + 1] > times_[p])
                out[k++] = values_[++p];
            if (p != pos_) {
                pos_ = p;
                last_ = times_[p];
            }
        }
    }

private:
    // at(), kept inline in the loops that read many times.
    [[gnu::always_inline]] double follow(TimeValue time)
    {
        if (!cursor_.channel())
            return std::numeric_limits<double>::quiet_NaN();
        if (cursor_.isConstant())
            return slow(time);
        if (time < last_)
            reset(); // a new pass: start from the time's sample again
        last_ = time;
        if (first_ < 0 && !load(cursor_.indexAtTime(time)))
            return slow(time);
        for (;;) {
            while (pos_ < count_ && times_[pos_] < time)
                ++pos_;
            if (pos_ < count_)
                break;
            if (!load(first_ + std::int64_t(count_)))
                return slow(time);
        }
        if (times_[pos_] == time)
            return values_[pos_];
        return slow(time);
    }

    bool load(std::int64_t first)
    {
        if (first < 0)
            first = 0;
        values_.resize(kChunk);
        times_.resize(kChunk);
        count_ = cursor_.readDoubles(first, kChunk, values_.data(), times_.data());
        first_ = count_ ? first : -1;
        pos_ = 0;
        return count_ != 0;
    }
    double slow(TimeValue time)
    {
        const korr::TypedNumber v = cursor_.valueAt(time);
        return v.toDouble();
    }

    SampleCursor cursor_;
    std::vector<double> values_;
    std::vector<TimeValue> times_;
    std::int64_t first_ = -1;
    std::size_t count_ = 0;
    std::size_t pos_ = 0;
    TimeValue last_ = std::numeric_limits<TimeValue>::min();
};

} // namespace lumo
