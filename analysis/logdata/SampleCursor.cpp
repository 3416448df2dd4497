/*
 * Moves over a channel's samples by index, by time or step by step, and hands out the value and
 * time of the one it stands on. Samples are read and decoded in blocks; the current block and the
 * one used before it are kept, so a seek looks in both before it asks the channel. Rate, start
 * time, layout and sample count are a snapshot of the channel's description, which the seeks and
 * lookups renew when its version has changed. The unit conversion is applied only when a value is
 * handed out, so the blocks stay valid when it changes. Runs of plain doubles can bypass the
 * blocks and be read straight into the caller's arrays.
 */
#include "analysis/logdata/SampleCursor.h"

#include "core/units/UnitSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <utility>

namespace lumo {

namespace {

// Stands for "no value": handed out when there is no current sample, and the value of the leading
// sample at time 0.
korr::TypedNumber cursorQuietNaN()
{
    return {0x7FF8000000000000ull, korr::TypedNumber::kDouble};
}

} // namespace

// A block holds at least one sample; with 0 a read could never contain the index it was made for.
SampleCursor::SampleCursor(std::uint32_t blockSize)
    : blockSize_(std::max<std::uint32_t>(blockSize, 1))
{}

SampleCursor::SampleCursor(const LogChannelPtr& channel, std::uint32_t blockSize)
    : SampleCursor(blockSize)
{
    setChannel(channel);
}

// The same channel again changes nothing, and position and conversion stay. Another channel drops
// both blocks and sets the conversion back to its default, so a wanted conversion has to be chosen
// after this call.
void SampleCursor::setChannel(const LogChannelPtr& channel)
{
    if (channel.get() == channel_.get())
        return;
    channel_ = channel;
    if (channel_) {
        isMath_ = channel_->isMathChannel();
        if (channel_->isDirty())
            channel_->scheduleRecompute();
    } else {
        isMath_ = false;
    }
    refresh();
    conversion_ = korr::units::LinearConversion();
}

// The size is stored first so that blocks read for the new channel already use it. If the channel
// is the same, blocks already held keep their length.
void SampleCursor::setChannelPairs(const LogChannelPtr& channel)
{
    blockSize_ = 2;
    setChannel(channel);
}

// Empties the spare block as well, which clearCurrent leaves alone: after a failed seek the spare
// is still good, after a change of description neither block is.
void SampleCursor::reset()
{
    clearCurrent();
    spare_.firstIndex = -1;
    spare_.truncate(0);
}

void SampleCursor::clearCurrent()
{
    // A first index of -1 marks a block as empty; holds and the seeks rely on it.
    current_.firstIndex = -1;
    current_.truncate(0);
    position_ = 0;
}

// Takes the snapshot of the channel's description anew. The blocks go first, because they were
// decoded with the old layout and numbered by the old rules. Conversion, interpolation override
// and the leading-sample setting are kept; the position is lost.
void SampleCursor::refresh()
{
    reset();
    info_.reset();
    rate_ = LogRate();
    period_ = 0;
    sampleCount_ = 0;
    constant_ = false;
    leading_ = false;
    startTime_ = 0;
    layoutBuilt_ = false;
    layout_ = FieldLayout();
    if (!channel_)
        return;
    // The version first: a description installed after this read makes the
    // next seek refresh again.
    descriptionVersion_ = channel_->descriptionVersion();
    info_ = channel_->description();
    if (!info_)
        return;
    const std::uint64_t count = info_->sampleCount();
    // An oversized count is limited to one below the maximum, which leaves room for the leading
    // sample added further down.
    sampleCount_ = count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max() - 1
                       : static_cast<std::int64_t>(count);
    const LogRate rate = info_->rate();
    // Fewer than two samples show no rate, so such a channel is treated as constant unless it is
    // marked variable.
    constant_ = rate.kind == LogRate::Constant || (rate.kind != LogRate::Variable && count < 2);
    rate_ = rate;
    if (constant_)
        rate_.kind = LogRate::Constant;
    period_ = rate_.periodTime();
    // Without samples or without a source the start time stays 0, which also rules out a leading
    // sample.
    if (sampleCount_ > 0 && !channel_->isSourceGone())
        channel_->timeAtIndex(startTime_, 0);
    // Fixed-rate positions count from the first sample's time, so only the
    // other kinds need a sample at time 0.
    if (startTime_ > 0 && rate_.kind != LogRate::Fixed && leadingAllowed_) {
        // With the first sample at time 500, cursor index 0 becomes an added sample without a
        // value at time 0, the channel's sample 0 becomes index 1, and the count grows by one.
        // From here on cursor indexes are one ahead of the channel's. A constant channel now has
        // two samples at different times, so it has to be handled as a variable one.
        leading_ = true;
        ++sampleCount_;
        if (constant_) {
            constant_ = false;
            rate_.kind = LogRate::Variable;
        }
    }
    try {
        info_->buildFieldLayout(layout_);
        layoutBuilt_ = true;
    } catch (const std::exception&) {
        // A description whose bit operations do not build reads nothing.
        layoutBuilt_ = false;
    }
}

// A change renumbers the samples, hence the full refresh; the caller must seek again afterwards.
void SampleCursor::setLeadingSampleAllowed(bool allowed)
{
    if (allowed == leadingAllowed_)
        return;
    leadingAllowed_ = allowed;
    refresh();
}

// A refresh clears the current sample. Stepping with advance, refill or nextBlock does not come
// through here, so a running walk keeps its snapshot until the next seek or lookup.
void SampleCursor::refreshIfChanged()
{
    if (channel_ && channel_->descriptionVersion() != descriptionVersion_)
        refresh();
}

bool SampleCursor::convertTo(const korr::String& quantity, const korr::String& unit)
{
    if (!channel_)
        return false;
    return convertTo(quantity, unit, korr::units::UnitSystem::instance());
}

// The conversion is replaced only when one was found; on false the previous one stays in force.
// Nothing is read again, since the blocks hold unconverted values.
bool SampleCursor::convertTo(const korr::String& quantity, const korr::String& unit,
                             const korr::units::UnitsModel& units)
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    if (!description)
        return false;
    try {
        const auto found = units.findConversion(description->unitForValues(),
                                                korr::units::UnitRef(unit, quantity));
        if (!found)
            return false;
        conversion_ = *found;
        return true;
    } catch (const std::exception&) {
        // A broken unit graph converts nothing.
        return false;
    }
}

// Uses the description's display gain and offset as the conversion, or the default one when there
// is no description.
void SampleCursor::loadConversion()
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    conversion_ = description ? korr::units::LinearConversion{description->displayGain(),
                                                              description->displayOffset()}
                              : korr::units::LinearConversion();
}

bool SampleCursor::isUsable() const
{
    return channel_ && !channel_->isSourceGone();
}

// Asks the channel itself, so the added leading sample does not count as data.
bool SampleCursor::hasData() const
{
    return isUsable() && channel_->sampleCount() > 0;
}

// A positive answer needs a fixed rate; 0 means that there is no rate to speak of, and -1 that the
// samples have no common one (variable or undefined).
double SampleCursor::frequency() const
{
    if (rate_.kind == LogRate::Fixed)
        return rate_.frequency();
    if (rate_.kind == LogRate::Constant || rate_.kind == LogRate::Off)
        return 0.0;
    return -1.0;
}

// The override wins over the description; with neither, values are held.
LCInterpolation SampleCursor::interpolationKind() const
{
    if (interpolationOverride_ != kNoOverride)
        return static_cast<LCInterpolation>(interpolationOverride_);
    return info_ ? info_->interpolation : LCInterpolation::Hold;
}

// The decoded entry with the conversion applied, or NaN when the cursor stands on no sample.
korr::TypedNumber SampleCursor::currentEntry() const
{
    if (!hasCurrent() || position_ >= current_.decoded.size())
        return cursorQuietNaN();
    const korr::TypedNumber entry = korr::TypedNumber::unpack(current_.decoded[position_].data());
    if (conversion_.isIdentity())
        return entry;
    return scaleTypedNumber(entry, conversion_.m, conversion_.c);
}

// Goes through the block's reader and leaves the conversion out. A block without a reader gives
// the default number.
korr::TypedNumber SampleCursor::currentRawValue() const
{
    if (!hasCurrent() || !current_.reader())
        return {};
    return current_.readSample(position_);
}

double SampleCursor::currentValue() const
{
    return typedNumberToDouble(currentEntry());
}

// For a fixed rate the time is computed: period 10, start 100 and a block from index 20 put
// position 3 at 10 * 23 + 100 = 330. Variable samples use the times stored with the block, with 0
// for a position that has none.
TimeValue SampleCursor::blockTime(const SampleBlock& block, std::uint32_t position) const
{
    const std::int64_t i = block.firstIndex + static_cast<std::int64_t>(position);
    switch (rate_.kind) {
    case LogRate::Fixed:
        return period_ * i + startTime_;
    case LogRate::Undefined:
        return 0;
    case LogRate::Constant:
        return startTime_;
    default:
        return position < block.times.size() ? block.times[position] : 0;
    }
}

TimeValue SampleCursor::currentTime() const
{
    return hasCurrent() ? blockTime(current_, position_) : 0;
}

std::int64_t SampleCursor::index() const
{
    return hasCurrent() ? current_.firstIndex + static_cast<std::int64_t>(position_) : -1;
}

void SampleCursor::unit(korr::units::UnitRef& out) const
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    out = description ? description->unitForValues() : korr::units::UnitRef();
}

// An enumeration text goes before the formatted number. Both are made from the converted value,
// and without a sample the text is emptied.
void SampleCursor::valueText(korr::String& out) const
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    if (!description || !hasCurrent()) {
        out.clear();
        return;
    }
    const korr::TypedNumber value = currentEntry();
    if (!description->enumerationText(value, out))
        out = description->valueText(value, description->decimalPlaces());
}

// Compares the distance from the block's start with its length instead of adding the two, so an
// index near the top of the range cannot overflow.
bool SampleCursor::holds(const SampleBlock& block, std::int64_t index)
{
    return block.firstIndex != -1 && index >= block.firstIndex &&
           index - block.firstIndex < static_cast<std::int64_t>(block.count());
}

// Afterwards the block either starts at `first` and holds at least one decoded sample, or it is
// empty with first index -1. Exceptions from reading or decoding end as an empty block, so callers
// test the block and need no handler.
void SampleCursor::fill(SampleBlock& block, std::int64_t first, std::uint32_t wanted)
{
    block.firstIndex = -1;
    block.truncate(0);
    if (first < 0 || !isUsable() || !info_)
        return;
    // The leading sample does not exist in the channel, so it is made here as a block of one, with
    // a default layout and without a read.
    if (leading_ && first == 0) {
        block.setLayout(FieldLayout());
        block.resize(1);
        block.decoded[0] = cursorQuietNaN().pack();
        block.times.assign(1, 0);
        block.firstIndex = 0;
        return;
    }
    if (!layoutBuilt_)
        return;
    // A wanted count of 0 means a whole block, and a larger one is limited to the block size. A
    // constant channel has just one sample to read.
    const std::uint32_t count = constant_     ? 1
                                : wanted != 0 ? std::min(wanted, blockSize_)
                                              : blockSize_;
    block.setLayout(layout_);
    block.resize(count);
    const bool timed = rate_.kind != LogRate::Fixed && !constant_;
    if (timed)
        block.times.assign(count, 0);
    else
        block.times.clear();
    // The channel counts without the leading sample, so the block carries the channel's index
    // while it is read and decoded. The cursor's own index is put back only after both have
    // succeeded.
    block.firstIndex = leading_ ? first - 1 : first;
    std::int64_t next = 0;
    std::int64_t read = 0;
    try {
        read = channel_->readSamples(block, next);
    } catch (const std::exception&) {
        read = 0;
    }
    if (read <= 0) {
        block.firstIndex = -1;
        block.truncate(0);
        return;
    }
    // The channel may deliver fewer samples than asked for, mostly near its end; the block shrinks
    // to what came, and holds then rejects the rest.
    block.truncate(static_cast<std::size_t>(std::min<std::int64_t>(read, count)));
    if (timed && block.times.size() < block.count())
        block.times.resize(block.count(), 0);
    try {
        if (block.reader())
            channel_->decodeBlock(block);
        else if (const korr::RCPtr<LogSensorInfo>& sensor = info_->sensor())
            // Values the source stored as they are (doubles) still pass
            // through the channel's sensor.
            sensor->convertInPlace(block);
    } catch (const std::exception&) {
        block.firstIndex = -1;
        block.truncate(0);
        return;
    }
    block.firstIndex = first;
}

// Reads a block from `first` and stands on `index` in it. The current block becomes the spare
// before the read, so the older spare is overwritten and the block just left survives even when
// the read fails. If the new block does not reach `index`, the cursor ends up on no sample.
void SampleCursor::readAt(std::int64_t first, std::int64_t index, std::uint32_t count)
{
    if (current_.firstIndex != -1)
        current_.swap(spare_);
    fill(current_, first, count);
    position_ = 0;
    if (!holds(current_, index)) {
        clearCurrent();
        return;
    }
    position_ = static_cast<std::uint32_t>(index - current_.firstIndex);
}

// Steps to the next sample and reads a block when the current one is used up: from position 3 of a
// block of 4 starting at 0, it reads from index 4. At the channel's end the cursor is left without
// a sample, while the last block remains as the spare.
bool SampleCursor::advance()
{
    if (current_.firstIndex == -1)
        return false;
    ++position_;
    if (position_ >= current_.count()) {
        const std::int64_t following =
            current_.firstIndex + static_cast<std::int64_t>(current_.count());
        if (constant_) {
            clearCurrent();
            return false;
        }
        readAt(following, following);
    }
    return hasCurrent();
}

// Skips n samples without reading the blocks between. In a block of 8 from index 8, standing on
// 10, there are 6 left: n = 5 moves to 15 in the same block, n = 6 reads from 16. With n = 0 it
// only tells whether there is a current sample.
bool SampleCursor::advance(std::uint64_t n)
{
    if (!hasCurrent() || n == 0)
        return hasCurrent();
    const std::uint64_t rest = current_.count() - position_;
    if (n < rest) {
        position_ += static_cast<std::uint32_t>(n);
        return true;
    }
    const std::uint64_t from = static_cast<std::uint64_t>(index());
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Compared by subtraction, because from + n could pass the largest index. A constant channel
    // has nothing after its one sample.
    if (n > limit - from || constant_) {
        clearCurrent();
        return false;
    }
    const auto target = static_cast<std::int64_t>(from + n);
    readAt(target, target);
    return hasCurrent();
}

// Brings the cursor back onto a sample when its position has reached the block's end; a position
// inside the block is left alone.
void SampleCursor::refill()
{
    if (current_.firstIndex == -1) {
        position_ = 0;
        return;
    }
    if (position_ < current_.count())
        return;
    const std::int64_t following =
        current_.firstIndex + static_cast<std::int64_t>(current_.count());
    readAt(following, following);
}

// Stays on the same sample but reads a new block that begins with it, so that as many samples as
// possible follow it in one block.
bool SampleCursor::nextBlock()
{
    if (!hasCurrent())
        return false;
    const std::int64_t at = index();
    readAt(at, at);
    return hasCurrent();
}

// Tries the cheapest way first: the current block, then the spare, then a read. A negative index
// or a lost source leaves the cursor without a sample.
void SampleCursor::seekIndex(std::int64_t index)
{
    refreshIfChanged();
    if (index < 0 || !isUsable()) {
        clearCurrent();
        return;
    }
    if (constant_)
        index = 0;
    if (holds(current_, index)) {
        position_ = static_cast<std::uint32_t>(index - current_.firstIndex);
        return;
    }
    // Swapping keeps both blocks, so going back and forth between two places reads nothing.
    if (holds(spare_, index)) {
        current_.swap(spare_);
        position_ = static_cast<std::uint32_t>(index - current_.firstIndex);
        return;
    }
    const std::int64_t b = constant_ ? 1 : static_cast<std::int64_t>(blockSize_);
    if (current_.firstIndex != -1 && index < current_.firstIndex) {
        // With blocks of 100 and the current one from 500, a seek to 450 reads 400 to 499 and
        // stands on position 50, so further steps back stay in memory. A seek to 350 is too far
        // back for that and reads from 350.
        std::int64_t start = std::max<std::int64_t>(current_.firstIndex - b, 0);
        // The leading sample is a block of its own.
        if (leading_ && start == 0 && index > 0)
            start = 1;
        if (index >= start) {
            // Going back by less than a block: the block that ends where the
            // current one starts, the current one kept as the spare.
            readAt(start, index);
            return;
        }
    }
    readAt(index, index);
}

// Stands on the last sample at or before the time. True means that there is a current sample,
// which for rates other than fixed may also be the first sample when the time lies before it; a
// fixed rate answers false there.
bool SampleCursor::seekTime(TimeValue time)
{
    refreshIfChanged();
    if (!isUsable()) {
        clearCurrent();
        return false;
    }
    switch (rate_.kind) {
    case LogRate::Undefined:
        clearCurrent();
        return false;
    // The cursor stands on the one sample for any time, but only time 0 counts as a hit; valueAt
    // handles the other times itself.
    case LogRate::Constant:
        if (current_.firstIndex == -1)
            seekIndex(0);
        else
            position_ = 0;
        return time == 0 && hasCurrent();
    case LogRate::Fixed: {
        if (period_ <= 0) {
            clearCurrent();
            return false;
        }
        const TimeValue relative = time - startTime_;
        // With period 10 and start 100, time 137 is 37 after the start and falls on index 3. A
        // time within the current block only moves the position.
        if (current_.firstIndex != -1 && current_.count() > 0) {
            const std::int64_t first = current_.firstIndex;
            const std::int64_t last = first + static_cast<std::int64_t>(current_.count()) - 1;
            if (relative >= first * period_ && relative <= last * period_) {
                const std::int64_t at = std::clamp<std::int64_t>(relative / period_, first, last);
                position_ = static_cast<std::uint32_t>(at - first);
                return true;
            }
        }
        // Has to come before the division, which rounds towards zero: -3 / 10 would give sample 0
        // for a time before the start.
        if (relative < 0) {
            clearCurrent();
            return false;
        }
        seekIndex(relative / period_);
        return hasCurrent();
    }
    default:
        break;
    }

    // Only samples that have a stored time can be searched.
    const std::size_t count = std::min(current_.count(), current_.times.size());
    if (current_.firstIndex != -1 && count > 0 && time >= current_.times.front() &&
        time <= current_.times[count - 1]) {
        // The first sample at the time, else the last one before it.
        const auto begin = current_.times.begin();
        // The time is not after the last one searched, so the search always ends on an element
        // that can be read. In 10, 20, 20, 30 the time 20 finds position 1, while 25 finds 30 and
        // steps back to position 2.
        auto at = std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(count), time);
        if (*at > time && at != begin)
            --at;
        position_ = static_cast<std::uint32_t>(at - begin);
        return true;
    }
    std::int64_t found = 0;
    // Between time 0 and the first real sample the added one applies, which the channel knows
    // nothing of.
    if (leading_ && time < startTime_) {
        found = 0;
    } else {
        if (!channel_->indexAtTime(time, found)) {
            clearCurrent();
            return false;
        }
        if (leading_)
            ++found;
    }
    // A channel may answer with the first sample after the time: a block
    // read here starts one sample earlier, so the step back stays in it.
    if (found > 1 && !holds(current_, found) && !holds(spare_, found)) {
        // A step on from the current block (a trace drawn left to right)
        // reads a whole block; a jump reads the few samples around the one
        // found, as the next jump will most likely leave them.
        const bool onward =
            current_.firstIndex != -1 && found >= current_.firstIndex &&
            found - current_.firstIndex <
                static_cast<std::int64_t>(current_.count()) + static_cast<std::int64_t>(blockSize_);
        // With blocks of 256 and the current one full from 1000, a found index of 1400 counts as a
        // step on and 5000 as a jump. Starting at found - 1 is why index 1 is left to seekIndex:
        // the block would start at 0, which may be the leading sample and then holds nothing else.
        readAt(found - 1, found, onward ? 0 : kJumpBlockSize);
    } else
        seekIndex(found);
    // Puts right an answer that lies after the time, by one sample. At index 0 there is nothing to
    // go back to, so the first sample stays.
    if (hasCurrent() && currentTime() > time && found > 0) {
        if (position_ > 0)
            --position_;
        else
            seekIndex(found - 1);
    }
    return hasCurrent();
}

// Scales in the same way as currentEntry, so a bulk read gives the values that single steps would
// give.
double SampleCursor::convertedDouble(double value) const
{
    if (conversion_.isIdentity())
        return value;
    return typedNumberToDouble(
        scaleTypedNumber(korr::TypedNumber::fromDouble(value), conversion_.m, conversion_.c));
}

// The bulk way skips decoding and the sensor, so it is open only to values that need neither: no
// sample reader for the value type and no sensor. Constant and undefined rates are left to the
// blocks.
bool SampleCursor::bulkDoubles() const
{
    return !constant_ && info_ && layoutBuilt_ && rate_.kind != LogRate::Undefined &&
           !sampleReaderFor(layout_.valueType) && !info_->sensor();
}

// Renews the snapshot first, so the answer fits the channel's present description.
bool SampleCursor::readsPlainDoubles()
{
    refreshIfChanged();
    return isUsable() && bulkDoubles();
}

// Returns the number of samples read, or -(done) - 1 when the channel refuses this way of reading
// after `done` samples: -1 for none, -2 when the leading sample was already written. Callers must
// have checked that bulk reading applies, that `first` is not negative and that `count` is at
// least 1, since the first element may be written at once. `times` may be null.
std::int64_t SampleCursor::readBulk(std::int64_t first, std::size_t count, double* values,
                                    TimeValue* times)
{
    const bool timed = rate_.kind != LogRate::Fixed;
    std::size_t done = 0;
    if (leading_ && first == 0) {
        values[0] = convertedDouble(std::bit_cast<double>(cursorQuietNaN().value));
        if (times)
            times[0] = 0;
        done = 1;
    }
    while (done < count) {
        // A read may deliver less than was asked, so the loop continues behind what it has until
        // the channel gives nothing more.
        const std::int64_t at = first + static_cast<std::int64_t>(done);
        std::int64_t got = 0;
        try {
            got = channel_->readDoubles(layout_, leading_ ? at - 1 : at, count - done,
                                        values + done, timed && times ? times + done : nullptr);
        } catch (const std::exception&) {
            // As a block read that throws: nothing read.
            got = 0;
        }
        if (got < 0)
            return -static_cast<std::int64_t>(done) - 1;
        if (got == 0)
            break;
        const std::size_t n = std::min(static_cast<std::size_t>(got), count - done);
        // A fixed rate needs no times from the channel. It has no leading sample either, so the
        // cursor's index can be used as it is.
        if (!timed && times) {
            // period * index + start, a period more each step.
            const TimeValue period = period_;
            TimeValue t = period * at + startTime_;
            TimeValue* out = times + done;
            for (std::size_t k = 0; k < n; ++k, t += period)
                out[k] = t;
        }
        if (!conversion_.isIdentity()) {
            for (std::size_t k = 0; k < n; ++k)
                values[done + k] = convertedDouble(values[done + k]);
        }
        done += n;
    }
    return static_cast<std::int64_t>(done);
}

// Unlike readDoubles it never falls back to the blocks: -1 tells the caller that this way is not
// available, 0 that there was nothing to read. After -1 the start of the arrays may already be
// written.
std::int64_t SampleCursor::readPlainDoubles(std::int64_t first, std::size_t count, double* values,
                                            TimeValue* times)
{
    refreshIfChanged();
    if (!isUsable() || !bulkDoubles())
        return -1;
    if (first < 0 || count == 0)
        return 0;
    const std::int64_t got = readBulk(first, count, values, times);
    return got < 0 ? -1 : got;
}

// Fills the arrays by the fastest way the channel allows and returns how many samples were stored.
// The bulk way leaves the position alone, while the way through the blocks moves it to the last
// sample read, so callers should seek before they use the current sample again.
std::size_t SampleCursor::readDoubles(std::int64_t first, std::size_t count, double* values,
                                      TimeValue* times)
{
    refreshIfChanged();
    if (first < 0 || count == 0 || !isUsable() || !info_)
        return 0;
    // The one sample of a constant channel can be had at index 0 only.
    if (constant_)
        count = first == 0 ? 1 : 0;
    std::size_t done = 0;
    if (bulkDoubles()) {
        const std::int64_t got = readBulk(first, count, values, times);
        // Samples already stored are kept: -2 gives done = 1, and the blocks continue from the
        // second element.
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // The channel does not read that way: the rest through the blocks.
        done = static_cast<std::size_t>(-(got + 1));
    }
    // Through the blocks: each sample as the cursor hands it out.
    while (done < count) {
        seekIndex(first + static_cast<std::int64_t>(done));
        if (!hasCurrent())
            break;
        // There is a current sample here, so n is at least 1 and the loop moves on each time.
        const std::size_t n = std::min<std::size_t>(count - done, current_.count() - position_);
        const std::uint32_t start = position_;
        for (std::size_t k = 0; k < n; ++k) {
            // currentValue and currentTime work on the current position, so it is moved along with
            // the loop.
            position_ = start + static_cast<std::uint32_t>(k);
            values[done + k] = currentValue();
            if (times)
                times[done + k] = currentTime();
        }
        done += n;
    }
    return done;
}

// The cursor's own count includes the leading sample, which makes count - 1 the last index in the
// cursor's numbering.
bool SampleCursor::seekLast()
{
    refreshIfChanged();
    if (!hasData() || sampleCount_ <= 0) {
        clearCurrent();
        return false;
    }
    seekIndex(sampleCount_ - 1);
    return hasCurrent();
}

// Looks the index up without seeking. For a fixed rate this is arithmetic alone: times before the
// start give 0, and the result is not compared with the sample count. -1 means no answer.
std::int64_t SampleCursor::indexAtTime(TimeValue time)
{
    refreshIfChanged();
    switch (rate_.kind) {
    case LogRate::Fixed:
        return period_ > 0 ? std::max<std::int64_t>((time - startTime_) / period_, 0) : 0;
    case LogRate::Constant:
    case LogRate::Undefined:
        return -1;
    default:
        break;
    }
    if (!isUsable())
        return -1;
    if (leading_ && time < startTime_)
        return 0;
    std::int64_t found = 0;
    if (!channel_->indexAtTime(time, found))
        return -1;
    // From the channel's numbering to the cursor's.
    return leading_ ? found + 1 : found;
}

// The counterpart of indexAtTime, which does not seek either: a fixed rate computes the time,
// other kinds look in the current block before they ask the channel.
TimeValue SampleCursor::timeAtIndex(std::int64_t index)
{
    refreshIfChanged();
    switch (rate_.kind) {
    case LogRate::Fixed:
        return period_ * index + startTime_;
    case LogRate::Undefined:
        return 0;
    case LogRate::Constant:
        return startTime_;
    default:
        break;
    }
    if (holds(current_, index))
        return blockTime(current_, static_cast<std::uint32_t>(index - current_.firstIndex));
    // Index 0 is the added sample at time 0; the others are moved back to the channel's numbering.
    if (leading_) {
        if (index == 0)
            return 0;
        --index;
    }
    TimeValue time = 0;
    if (isUsable())
        channel_->timeAtIndex(time, index);
    return time;
}

// Fetching the neighbours moves the cursor and may replace its blocks, so both ends of the
// interval come in as values. The last seek returns to i2, where valueAt had left the cursor.
double SampleCursor::cubicAt(TimeValue, std::int64_t i1, TimeValue t1, double y1, std::int64_t i2,
                             TimeValue t2, double y2, double f)
{
    // The neighbours: the sample before the interval (the first sample
    // stands for itself) and the one after it (the last sample stands for
    // itself).
    TimeValue t0 = t1;
    double y0 = y1;
    if (i1 > 0) {
        seekIndex(i1 - 1);
        if (hasCurrent()) {
            t0 = currentTime();
            y0 = currentValue();
        }
    }
    TimeValue t3 = t2;
    double y3 = y2;
    seekIndex(i2 + 1);
    if (hasCurrent()) {
        t3 = currentTime();
        y3 = currentValue();
    }
    seekIndex(i2);

    // With equal spacing the times drop out. The curve gives y1 at f = 0 and y2 at f = 1; for the
    // values 0, 1, 4, 9 and f = 0.5 the terms are 6, -7 and 4, and the result is 2.
    if (rate_.kind == LogRate::Fixed || constant_) {
        const double a0 = y3 - y2 - y0 + y1;
        const double a1 = y0 - y1 - a0;
        const double a2 = y2 - y0;
        return ((a0 * f + a1) * f + a2) * f + y1;
    }
    // With unequal spacing the slopes at both ends are weighted by the distances and expressed per
    // interval. Equal distances make m1 = (y2 - y0) / 2, and at the first sample, where t0 = t1,
    // it becomes y2 - y1. The span must not be 0; valueAt ensures this by passing over samples of
    // equal time.
    const double span = static_cast<double>(t2 - t1);
    const double m1 = (y2 - y0) / (1.0 + static_cast<double>(t1 - t0) / span);
    const double m2 = (y3 - y1) / (1.0 + static_cast<double>(t3 - t2) / span);
    const double c2 = 3.0 * (y2 - y1) - 2.0 * m1 - m2;
    const double c3 = m1 + m2 - 2.0 * (y2 - y1);
    return ((c3 * f + c2) * f + m1) * f + y1;
}

// Finds the sample at or before the time, steps to the next one with a later time and interpolates
// between them. The cursor moves, so callers that walk the samples must seek again. The default
// number is returned when there is no sample to start from.
korr::TypedNumber SampleCursor::valueAt(TimeValue time)
{
    if (!seekTime(time)) {
        // The value of a constant channel holds at all times, though seekTime reports a hit only
        // at 0.
        if (constant_ && seekLast())
            return currentEntry();
        return {};
    }
    const korr::TypedNumber first = currentEntry();
    const TimeValue firstTime = currentTime();
    const std::int64_t firstIndex = index();
    // At the sample's time, and before the first sample: the sample itself.
    if (firstTime >= time || constant_)
        return first;
    // Samples at the same time as the first one are passed over.
    while (advance() && currentTime() <= firstTime) {
    }
    // After the last sample its value is held.
    if (!hasCurrent())
        return first;
    const korr::TypedNumber second = currentEntry();
    const TimeValue secondTime = currentTime();
    if (secondTime == time)
        return second;
    // A kind outside the known range, as an override could set, is treated like Hold.
    const LCInterpolation kind = interpolationKind();
    if (kind == LCInterpolation::Hold || kind < LCInterpolation::Hold ||
        kind > LCInterpolation::Cubic)
        return first;
    // The second time is later than the first here, so the divisor is positive: samples at 10 and
    // 20 and the time 14 give 0.4.
    const double f =
        static_cast<double>(time - firstTime) / static_cast<double>(secondTime - firstTime);
    switch (kind) {
    case LCInterpolation::Linear:
        return korr::TypedNumber::interpolate(first, f, second);
    // Reshapes f so that the curve leaves and reaches the samples flat: 0.25 becomes about 0.146,
    // while 0.5 stays 0.5.
    case LCInterpolation::Cosine:
        return korr::TypedNumber::interpolate(first, (1.0 - std::cos(f * std::numbers::pi)) * 0.5,
                                              second);
    default:
        return korr::TypedNumber::fromDouble(cubicAt(time, firstIndex, firstTime,
                                                     typedNumberToDouble(first), index(),
                                                     secondTime, typedNumberToDouble(second), f));
    }
}

// The blocks, the layout, the description and its version belong together, so all of them change
// sides. A field added to the class has to be added here too, or the two cursors end up with mixed
// state.
void SampleCursor::swap(SampleCursor& other) noexcept
{
    std::swap(channel_, other.channel_);
    std::swap(info_, other.info_);
    current_.swap(other.current_);
    spare_.swap(other.spare_);
    std::swap(position_, other.position_);
    std::swap(blockSize_, other.blockSize_);
    std::swap(conversion_, other.conversion_);
    std::swap(rate_, other.rate_);
    std::swap(period_, other.period_);
    std::swap(sampleCount_, other.sampleCount_);
    std::swap(interpolationOverride_, other.interpolationOverride_);
    std::swap(isMath_, other.isMath_);
    std::swap(descriptionVersion_, other.descriptionVersion_);
    std::swap(constant_, other.constant_);
    std::swap(leading_, other.leading_);
    std::swap(leadingAllowed_, other.leadingAllowed_);
    std::swap(layoutBuilt_, other.layoutBuilt_);
    std::swap(startTime_, other.startTime_);
    layout_.swap(other.layout_);
}

} // namespace lumo
