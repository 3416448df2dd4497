#pragma once
// A reader of one channel's samples in blocks: it holds one block of
// consecutive samples read from the channel's data source and a position in
// it, and moves by index, by time or sample by sample, reading the next
// block when a step leaves the current one.
//
// Values come out as typed numbers: with the identity conversion (scale
// exactly 1.0, offset exactly 0.0) the block's entry as the source stored
// it, with its own type; otherwise that entry as a double times the scale
// plus the offset, a double. The conversion is the identity after attaching
// a channel and can be switched to a unit of a quantity ("distance", "m")
// through the units.
//
// State: a cursor without a current sample has an empty block whose first
// index is -1; every other block holds at least one sample and the position
// lies inside it. A block that the data source cannot fill (an index beyond
// the channel's last sample, a source that is closed, a description whose
// field layout does not build) leaves the cursor without a current sample.
//
// A cursor belongs to one thread; it can be copied (the copy has its own
// block) and swapped. It reads through the channel's data source and never
// once the channel has lost its source.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/units/LinearConversion.h"

#include <cstdint>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class SampleCursor
{
public:
    static constexpr std::uint32_t kDefaultBlockSize = 256;

    // Without a channel; blocks of `blockSize` samples (at least 1).
    explicit SampleCursor(std::uint32_t blockSize = kDefaultBlockSize);
    explicit SampleCursor(const LogChannelPtr& channel,
                          std::uint32_t blockSize = kDefaultBlockSize);

    // Attaches another channel: the block is dropped and the conversion
    // becomes the identity. Attaching the channel already attached changes
    // nothing.
    void setChannel(const LogChannelPtr& channel);
    const LogChannelPtr& channel() const { return channel_; }
    std::uint32_t blockSize() const { return blockSize_; }
    // Drops the block: no current sample until the next seek.
    void reset();

    // Switches the values to `unit` of `quantity` from the unit the
    // channel's values are in. False when the channel has no such
    // conversion (no channel, no description, a unit the units do not know
    // or of another quantity); the conversion then stays as it was.
    bool convertTo(const korr::String& quantity, const korr::String& unit);
    bool convertTo(const korr::String& quantity, const korr::String& unit,
                   const korr::units::UnitsModel& units);
    const korr::units::LinearConversion& conversion() const { return conversion_; }
    void setConversion(const korr::units::LinearConversion& conversion)
    {
        conversion_ = conversion;
    }

    // A channel that still has its source.
    bool isUsable() const;
    // Usable, with at least one sample.
    bool hasData() const;
    bool hasCurrent() const { return block_.firstIndex != -1 && position_ < block_.count(); }

    // The current sample as a typed number (see above); without a current
    // sample the quiet NaN as a double.
    korr::TypedNumber currentEntry() const;
    // The current entry as a double (double, float, signed and unsigned
    // entries converted).
    double currentValue() const;
    // The current sample's time; 0 without a current sample.
    TimeValue currentTime() const;
    // The current sample's index in the channel; -1 without one.
    std::int64_t index() const;
    // The index of the block's first sample (-1 for no block) and the
    // position in it.
    std::int64_t blockFirstIndex() const { return block_.firstIndex; }
    std::uint32_t position() const { return position_; }

    // One sample forward. At the end of the block the block that follows
    // is read; past the channel's last sample there is no current sample.
    // Returns whether there is a current sample.
    bool advance();
    // n samples forward (nothing without a current sample).
    bool advance(std::uint64_t n);
    // When the position has reached the end of the block and the block has
    // a first index, reads the block that starts at that index from
    // position 0.
    void refill();

    // Positions on a sample index; a negative index (-1) leaves the cursor
    // without a current sample.
    void seekIndex(std::int64_t index);
    // Positions on the sample at `time` (the first of several at the same
    // time), else on the last sample before it; on the first sample when the
    // channel starts later. False when no sample results: the source finds
    // no sample for the time (for most sources a time after the last
    // sample), or the cursor is not usable.
    bool seekTime(TimeValue time);
    // Positions on the channel's last sample.
    bool seekLast();

    // The value at a time: the sample at the time, else between the sample
    // before and the one after by the channel's interpolation (hold keeps
    // the earlier value, every other kind interpolates linearly); samples
    // at the same time as the earlier one are passed over. Before the first
    // sample its value. An empty number (type 0) when seekTime finds no
    // sample. Moves the cursor.
    korr::TypedNumber valueAt(TimeValue time);

    void swap(SampleCursor& other) noexcept;

    // ---- The same operations under the names of the playback reader ----

    void attach(const LogChannelPtr& channel) { setChannel(channel); }
    TimeValue time() const { return currentTime(); }
    korr::TypedNumber value() const { return currentEntry(); }
    bool next() { return advance(); }
    bool isExhausted() const { return !hasCurrent(); }

private:
    // Reads the block that starts at `first` and positions on its first
    // sample; no current sample when nothing is read.
    void read(std::int64_t first);
    void clearBlock();

    LogChannelPtr channel_;
    SampleBlock block_;
    std::uint32_t position_ = 0;
    std::uint32_t blockSize_;
    korr::units::LinearConversion conversion_;
};

inline void swap(SampleCursor& a, SampleCursor& b) noexcept
{
    a.swap(b);
}

using LogSampleCursor = SampleCursor;

} // namespace lumo
