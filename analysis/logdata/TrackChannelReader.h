#pragma once
// Reads one channel of a track's log in time order through a buffer of 256
// samples: the sequential walk of the track methods and the values of other
// channels at the walk's times. Values pass through a linear unit conversion
// (the identity until another one is chosen).
#include "analysis/logdata/TrackLog.h"
#include "core/units/LinearConversion.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumo {

class TrackChannelReader
{
public:
    static constexpr std::size_t kBufferSamples = 256;

    explicit TrackChannelReader(const TrackLogChannel* channel = nullptr);

    bool isOpen() const { return channel_ != nullptr; }
    bool hasData() const { return channel_ && channel_->sampleCount() > 0; }

    // Switches the values to `unit` of `quantity`; false (the values stay as
    // they were) when the channel cannot be converted.
    bool convertTo(const korr::String& quantity, const korr::String& unit);
    const korr::units::LinearConversion& conversion() const { return conversion_; }
    void setConversion(const korr::units::LinearConversion& conversion)
    {
        conversion_ = conversion;
    }

    // Moves to the first sample at or after `time`; false when there is none.
    bool seekTime(std::int64_t time);
    bool hasCurrent() const { return position_ < count_; }
    std::int64_t time() const { return times_[position_]; }
    double value() const { return conversion_.apply(values_[position_]); }
    double rawValue() const { return values_[position_]; }
    // The next sample (none past the last).
    void advance();

    // The value of the last sample at or before `time` (the first sample for
    // an earlier time), NaN for a channel without data. Cheapest when the
    // times asked for ascend, as the track methods ask them.
    double valueAt(std::int64_t time) { return conversion_.apply(rawValueAt(time)); }
    double rawValueAt(std::int64_t time);

private:
    // Loads the buffer from sample `first` on, positioned at its start.
    void load(std::int64_t first);
    // Positions the buffer at the last sample at or before `time`.
    bool locate(std::int64_t time);

    const TrackLogChannel* channel_;
    korr::units::LinearConversion conversion_;
    std::array<std::int64_t, kBufferSamples> times_{};
    std::array<double, kBufferSamples> values_{};
    std::int64_t first_ = -1; // index of the buffer's first sample, -1 when empty
    std::size_t count_ = 0;
    std::size_t position_ = 0;
};

} // namespace lumo
