/*
 * Reads a channel's samples through a buffer of up to kBufferSamples, either one by one from a
 * time (seekTime(), then advance()) or as the value held at a given time (rawValueAt()). Both ways
 * share one buffer and position, so a rawValueAt() call can move the place advance() goes on from.
 * load() alone refills the buffer.
 */
#include "analysis/logdata/TrackChannelReader.h"

#include <algorithm>
#include <limits>

namespace lumo {

TrackChannelReader::TrackChannelReader(const TrackLogChannel* channel) : channel_(channel) {}

bool TrackChannelReader::convertTo(const korr::String& quantity, const korr::String& unit)
{
    if (!channel_)
        return false;
    // A failed lookup leaves the conversion set before in place.
    const auto conversion = channel_->conversionTo(quantity, unit);
    if (!conversion)
        return false;
    conversion_ = *conversion;
    return true;
}

void TrackChannelReader::load(std::int64_t first)
{
    // Emptied first, so a negative index, a missing channel or a read without samples leaves no
    // current sample and first_ at -1.
    count_ = 0;
    position_ = 0;
    first_ = -1;
    if (!channel_ || first < 0)
        return;
    count_ = std::min(kBufferSamples,
                      channel_->readSamples(first, kBufferSamples, times_.data(), values_.data()));
    if (count_ > 0)
        first_ = first;
}

bool TrackChannelReader::seekTime(std::int64_t time)
{
    if (!channel_) {
        load(-1);
        return false;
    }
    load(channel_->firstSampleAtOrAfter(time));
    return hasCurrent();
}

void TrackChannelReader::advance()
{
    if (!hasCurrent())
        return;
    if (++position_ < count_)
        return;
    load(first_ + static_cast<std::int64_t>(count_));
}

// Moves to the last sample at or before the time, or to the first sample when the time precedes
// it. With samples at 0, 10 and 20, time 15 finds index 2 and steps back to 1. The caller must
// have checked channel_.
bool TrackChannelReader::locate(std::int64_t time)
{
    const std::int64_t samples = channel_->sampleCount();
    if (samples <= 0) {
        load(-1);
        return false;
    }
    const std::int64_t next = channel_->firstSampleAtOrAfter(time);
    if (next >= samples) {
        load(samples - 1);
    } else if (next <= 0) {
        load(0);
    } else {
        load(next);
        if (!hasCurrent() || this->time() != time)
            load(next - 1);
    }
    return hasCurrent();
}

double TrackChannelReader::rawValueAt(std::int64_t time)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!channel_)
        return nan;
    bool located = false;
    // Rising times go on from the current sample; only an earlier time or an empty buffer needs a
    // new lookup.
    if (!hasCurrent() || times_[position_] > time) {
        if (!locate(time))
            return nan;
        located = true;
    }
    for (;;) {
        // Walk on within the buffer while the next sample is not later.
        while (position_ + 1 < count_ && times_[position_ + 1] <= time)
            ++position_;
        // After a lookup the sample is final even at the buffer's end, which also keeps the loop
        // from repeating.
        if (position_ + 1 < count_ || located)
            return values_[position_];
        // At the buffer's last sample: the answer lies further on only when
        // the next sample is not later either; then it is looked up afresh.
        std::int64_t nextTime = 0;
        double nextValue = 0;
        // Peeks one sample past the buffer without replacing it.
        if (channel_->readSamples(first_ + static_cast<std::int64_t>(count_), 1, &nextTime,
                                  &nextValue) == 0 ||
            nextTime > time)
            return values_[position_];
        if (!locate(time))
            return nan;
        located = true;
    }
}

} // namespace lumo
