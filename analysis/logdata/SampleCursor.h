#pragma once
// A reader of one channel's samples in blocks: it holds the block of
// consecutive samples that contains its position and the block it read
// before (the spare, so that a step back by less than a block reads
// nothing), and moves by index, by time or sample by sample, reading the
// next block when a step leaves the current one.
//
// What the cursor sees of the channel is taken from the description when a
// channel is attached and again whenever the channel has installed another
// description since (its description version): the sample count, the rate,
// the time of the first sample and the field layout. Both blocks are
// dropped then, so nothing read under an older description is handed out.
//   - A channel whose rate is constant, or one that is neither variable nor
//     has two samples, is constant: one value for the whole log, read as
//     its sample 0.
//   - A channel that is not of fixed rate and whose first sample lies after
//     time 0 gets a leading sample: index 0 is a NaN (double) at time 0 and
//     the channel's own samples follow from index 1 (a constant channel
//     with a leading sample becomes variable). A cursor told to read the
//     channel's own samples only (a math channel's time base, whose samples
//     are those of the math channel) never gets one.
//   - Fixed-rate positions are computed from the period; variable ones are
//     searched in the block, else asked of the channel.
//
// A block read with a field layout that has a reader is decoded by the
// channel (its stored samples through the layout's steps and the sensors of
// its descriptions); a block whose values the source stored as they are
// (doubles) passes them through the description's sensor, when it has one.
//
// Values come out as typed numbers: with the identity conversion (scale
// exactly 1.0, offset exactly 0.0) the block's entry as the source stored
// it, with its own type; otherwise that entry as a double times the scale
// plus the offset, a double. The conversion is the identity after attaching
// a channel and can be switched to a unit of a quantity ("distance", "m")
// through the units, or to the description's display conversion.
//
// Between samples valueAt interpolates by the channel's kind (or the
// cursor's override): hold, linear (in 64-bit integers when neither value
// is floating and one is wider than 4 bytes), cosine, and cubic. The cubic
// takes the sample before the interval and the one after it; at the first
// sample the first sample stands for the one before, and in the last
// interval the last sample stands for the one after, so the cubic has a
// value up to the channel's end.
//
// State: a cursor without a current sample has an empty block whose first
// index is -1; every other block holds at least one sample and the position
// lies inside it. A block that the channel cannot fill (an index beyond the
// channel's last sample, a source that is closed, a description whose field
// layout does not build) leaves the cursor without a current sample.
//
// A cursor belongs to one thread; it can be copied (the copy has its own
// blocks) and swapped. It reads nothing once the channel has lost its
// source.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/LogRate.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/units/LinearConversion.h"

#include <cstddef>
#include <cstdint>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class SampleCursor
{
public:
    static constexpr std::uint32_t kDefaultBlockSize = 256;
    // The samples a seek by time reads where it lands far from both blocks:
    // a jump reads no more than the few samples around the one it finds,
    // and the reads that go on from there read whole blocks again.
    static constexpr std::uint32_t kJumpBlockSize = 16;
    // No interpolation override: the description's kind.
    static constexpr std::int32_t kNoOverride = -2;

    // Without a channel; blocks of `blockSize` samples (at least 1).
    explicit SampleCursor(std::uint32_t blockSize = kDefaultBlockSize);
    explicit SampleCursor(const LogChannelPtr& channel,
                          std::uint32_t blockSize = kDefaultBlockSize);

    // Attaches another channel, keeping the block size: the blocks are
    // dropped, a channel that reports itself dirty is asked to recompute,
    // the channel is refreshed and the conversion becomes the identity.
    // Attaching the channel already attached changes nothing.
    void setChannel(const LogChannelPtr& channel);
    // Blocks of two samples, then setChannel.
    void setChannelPairs(const LogChannelPtr& channel);
    const LogChannelPtr& channel() const { return channel_; }
    std::uint32_t blockSize() const { return blockSize_; }
    // Drops both blocks: no current sample until the next seek.
    void reset();
    // Whether a channel that starts after time 0 gets the leading sample
    // (on by default); a change takes the channel's description again.
    void setLeadingSampleAllowed(bool allowed);

    // Switches the values to `unit` of `quantity` from the unit the
    // channel's values are in. False when the channel has no such
    // conversion (no channel, no description, a unit the units do not know
    // or of another quantity); the conversion then stays as it was.
    bool convertTo(const korr::String& quantity, const korr::String& unit);
    bool convertTo(const korr::String& quantity, const korr::String& unit,
                   const korr::units::UnitsModel& units);
    // The description's display conversion (identity without a channel).
    void loadConversion();
    const korr::units::LinearConversion& conversion() const { return conversion_; }
    void setConversion(const korr::units::LinearConversion& conversion)
    {
        conversion_ = conversion;
    }

    // A channel that still has its source.
    bool isUsable() const;
    // Usable, with at least one sample.
    bool hasData() const;
    bool hasCurrent() const { return current_.firstIndex != -1 && position_ < current_.count(); }

    // The rate as the cursor sees it (kind 253 for a constant channel, 255
    // for one that gained a leading sample, 254 without a channel), its
    // period in nanoseconds (0 without one), the sample count (one more with
    // a leading sample) and the first sample's time.
    const LogRate& rate() const { return rate_; }
    TimeValue period() const { return period_; }
    std::int64_t sampleCount() const { return sampleCount_; }
    bool isConstant() const { return constant_; }
    bool hasLeadingSample() const { return leading_; }
    TimeValue startTime() const { return startTime_; }
    bool isMathChannel() const { return isMath_; }
    // 1 / period in Hz for a fixed rate, 0 for a constant or off channel,
    // else -1.
    double frequency() const;

    // The override when set, else the description's kind (Hold without a
    // description).
    LCInterpolation interpolationKind() const;
    void setInterpolationOverride(std::int32_t kind) { interpolationOverride_ = kind; }

    // The current sample as a typed number (see above); without a current
    // sample the quiet NaN as a double.
    korr::TypedNumber currentEntry() const;
    // The name of the same the playback and math readers use.
    korr::TypedNumber currentTypedValue() const { return currentEntry(); }
    // The block reader's raw value at the position; empty without a reader
    // or a current sample.
    korr::TypedNumber currentRawValue() const;
    // The current entry as a double (double, float, signed and unsigned
    // entries converted).
    double currentValue() const;
    // The current sample's time; 0 without a current sample.
    TimeValue currentTime() const;
    // The current sample's index; -1 without one.
    std::int64_t index() const;
    // The index of the current block's first sample (-1 for no block) and
    // the position in it.
    std::int64_t blockFirstIndex() const { return current_.firstIndex; }
    // The block that holds the current sample, as read and decoded (before
    // the cursor's conversion): its entries from position() on are the
    // current sample and the ones after it.
    const SampleBlock& currentBlock() const { return current_; }
    std::int64_t spareFirstIndex() const { return spare_.firstIndex; }
    std::uint32_t position() const { return position_; }

    // The unit the channel's values are in; the current value as text
    // through the description (its formatter, else its decimal places).
    void unit(korr::units::UnitRef& out) const;
    void valueText(korr::String& out) const;

    // One sample forward. At the end of the block the block that follows
    // is read; past the channel's last sample there is no current sample.
    // Returns whether there is a current sample.
    bool advance();
    bool next() { return advance(); }
    // n samples forward (nothing without a current sample).
    bool advance(std::uint64_t n);
    void skip(std::uint64_t n) { advance(n); }
    // When the position has reached the end of the block and the block has
    // a first index, reads the block that follows from position 0.
    void refill();
    // Reads a block that starts at the current sample, position 0.
    bool nextBlock();

    // Positions on a sample index; a negative index (-1) leaves the cursor
    // without a current sample. An index in the spare block swaps the
    // blocks; one less than a block before the current block reads the
    // block that ends there, keeping the newer one as the spare.
    void seekIndex(std::int64_t index);
    // Positions on the sample at `time` (the first of several at the same
    // time), else on the last sample before it; on the first sample when the
    // channel starts later. Per rate: fixed by the period (false before the
    // start); constant true only at time 0; undefined false; any other by
    // search. False when no sample results: the channel finds no sample for
    // the time (for most channels a time after the last sample), or the
    // cursor is not usable.
    bool seekTime(TimeValue time);
    // Positions on the channel's last sample.
    bool seekLast();
    void rewind() { seekIndex(0); }

    // Samples [first, first + count) of the cursor's numbering as doubles
    // into `values` and their times into `times`, each bit for bit what
    // currentValue() and currentTime() give on that index (the leading
    // sample and the conversion included); a constant channel has only
    // index 0. The number read: fewer at the channel's end, 0 for a
    // negative first or when nothing reads. A channel that keeps its
    // samples as plain doubles (a field layout without a reader, no
    // sensor, a fixed or timed rate) reads them straight into the arrays,
    // the blocks untouched; any other goes through the cursor's blocks,
    // which then move as a seek would move them.
    std::size_t readDoubles(std::int64_t first, std::size_t count, double* values,
                            TimeValue* times);
    // `times` may be null: the values alone.
    // Whether readDoubles reads the channel's samples straight into the
    // arrays (plain doubles, every one a double entry of its blocks).
    bool readsPlainDoubles();
    // readDoubles only straight into the arrays (`times` may be null): -1,
    // with nothing read, when the channel does not keep its samples as plain
    // doubles or does not read them that way (the caller reads blocks);
    // otherwise the number read (0 at the end). The blocks stay as they are.
    std::int64_t readPlainDoubles(std::int64_t first, std::size_t count, double* values,
                                  TimeValue* times = nullptr);

    // The index and time of a sample without moving (-1 for constant and
    // undefined rates; 0 for an undefined one).
    std::int64_t indexAtTime(TimeValue time);
    TimeValue timeAtIndex(std::int64_t index);

    // The value at a time: the sample at the time, else between the sample
    // at or before it and the next later one by the interpolation kind;
    // samples at the same time as the earlier one are passed over. Before
    // the first sample its value; for a constant channel its value at any
    // time. An empty number (type 0) when seekTime finds no sample. Moves
    // the cursor.
    korr::TypedNumber valueAt(TimeValue time);

    void swap(SampleCursor& other) noexcept;

    // ---- The same operations under the names of the playback reader ----

    void attach(const LogChannelPtr& channel) { setChannel(channel); }
    TimeValue time() const { return currentTime(); }
    korr::TypedNumber value() const { return currentEntry(); }
    bool isExhausted() const { return !hasCurrent(); }

private:
    bool bulkDoubles() const;
    // The samples from `first` straight from the channel; -(n + 1) when the
    // channel answers -1 after n of them.
    std::int64_t readBulk(std::int64_t first, std::size_t count, double* values, TimeValue* times);
    // Takes what the cursor needs of the channel's description and drops
    // both blocks; refreshIfChanged does so when the channel installed
    // another description since.
    void refresh();
    void refreshIfChanged();
    // Fills `block` from cursor index `first` with up to `count` samples
    // (0: the block size); an empty block when nothing is read.
    void fill(SampleBlock& block, std::int64_t first, std::uint32_t count = 0);
    // Reads the block at `first` (up to `count` samples, 0: the block size)
    // into the current block, the old current one becoming the spare, and
    // positions on `index` in it.
    void readAt(std::int64_t first, std::int64_t index, std::uint32_t count = 0);
    void clearCurrent();
    static bool holds(const SampleBlock& block, std::int64_t index);
    TimeValue blockTime(const SampleBlock& block, std::uint32_t position) const;
    // A stored double through the conversion, as currentValue gives it.
    double convertedDouble(double value) const;
    double cubicAt(TimeValue time, std::int64_t i1, TimeValue t1, double y1, std::int64_t i2,
                   TimeValue t2, double y2, double f);

    LogChannelPtr channel_;
    LogChannelInfoPtr info_;
    SampleBlock current_;
    SampleBlock spare_;
    std::uint32_t position_ = 0;
    std::uint32_t blockSize_;
    korr::units::LinearConversion conversion_;
    LogRate rate_;
    TimeValue period_ = 0;
    std::int64_t sampleCount_ = 0;
    std::int32_t interpolationOverride_ = kNoOverride;
    bool isMath_ = false;
    int descriptionVersion_ = 0;
    bool constant_ = false;
    bool leading_ = false;
    bool leadingAllowed_ = true;
    bool layoutBuilt_ = false;
    TimeValue startTime_ = 0;
    FieldLayout layout_;
};

inline void swap(SampleCursor& a, SampleCursor& b) noexcept
{
    a.swap(b);
}

using LogSampleCursor = SampleCursor;

} // namespace lumo
