/*
 * Turns the byte stream of a logger record into stored fixed-size samples and, where multiplexers
 * exist, into parallel streams of sub-channel samples. Bytes arrive through offerBytes or
 * setSample, pass through completeSample, which fixes the byte order, lets the multiplexers split
 * the value and then appends it; takeSamples is a bulk shortcut for channels without multiplexers.
 * A split stores one sample in each sub-channel, fresh or repeated, so a rollback of the parent
 * can be mirrored by dropping one from each. Multiplexers and byte mask therefore have to be set
 * up before data flows, and writeTo comes last because it closes the storage.
 */
#include "analysis/logger/RecordChannel.h"

#include "analysis/logger/DataReader.h"
#include "analysis/logger/RecordTypes.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lumo::logger {
namespace {

// The upper limit is the size of the value_ and pending_ arrays, into which samples are copied
// without further bounds checks.
void checkSampleLength(std::size_t length)
{
    if (length < 1 || length > RecordChannel::kMaxSampleLength)
        throw korr::InternalException(
            korr::String("RecordChannel: invalid sample length %0").arg(unsigned(length)));
}

} // namespace

// ---- RecordMultiplexer ----------------------------------------------------------

RecordMultiplexer::RecordMultiplexer(std::uint8_t recordMask, std::uint8_t startBit,
                                     std::uint8_t width, bool lowByteFirst)
    : recordMask_(recordMask), setupStartBit_(startBit), shift_(shiftFor(startBit, lowByteFirst)),
      width_(width), lowByteFirst_(lowByteFirst)
{}

// Defined here because the header declares this class while RecordChannel is still incomplete, and
// destroying the map's unique_ptr entries needs the full type.
RecordMultiplexer::~RecordMultiplexer() = default;

// Example with the high byte first: start bit 10 gives 8 * (7 - 1) + 2 = 50. That matches
// multiplexValue, which puts position 1 into bits 48-55, so bit 2 of that byte is bit 50.
unsigned RecordMultiplexer::shiftFor(std::uint8_t startBit, bool lowByteFirst)
{
    // Handled first because the formula below would go negative: 64 / 8 is 8, and 7 - 8 is -1.
    if (startBit >= 64)
        return 64;
    if (lowByteFirst)
        return startBit;
    // The single bit of 1 << startBit after its eight bytes are reversed.
    return 8 * (7 - startBit / 8) + startBit % 8;
}

std::array<std::uint8_t, kBytePositions> RecordMultiplexer::spread(const std::uint8_t* sample,
                                                                   std::size_t length) const
{
    std::array<std::uint8_t, kBytePositions> positions{};
    std::size_t next = 0;
    // Sample bytes are consumed in order while positions are skipped: mask 0x05 with sample {0xAA,
    // 0xBB} puts 0xAA at position 0 and 0xBB at position 2. The loop also ends when the sample
    // runs out, so a short sample is not read past its end.
    for (unsigned p = 0; p < kBytePositions && next < length; ++p)
        if (recordMask_ & (1u << p))
            positions[p] = sample[next++];
    return positions;
}

std::uint64_t RecordMultiplexer::multiplexValue(const std::uint8_t* sample,
                                                std::size_t length) const
{
    const auto positions = spread(sample, length);
    std::uint64_t number = 0;
    for (unsigned p = 0; p < kBytePositions; ++p) {
        // For mask 0x03 and sample {0x12, 0x34} the number is 0x3412 with the low byte first and
        // 0x1234000000000000 otherwise. In the first case a field at start bit 8 with width 4
        // reads 0x34 & 0xF = 4.
        const unsigned at = lowByteFirst_ ? p : kBytePositions - 1 - p;
        number |= std::uint64_t(positions[p]) << (8 * at);
    }
    // Shifting a 64-bit number by 64 or more is undefined in C++, hence this test and the one on
    // the width below.
    const std::uint64_t shifted = shift_ >= 64 ? 0 : number >> shift_;
    if (width_ >= 64)
        return shifted;
    return shifted & ((std::uint64_t(1) << width_) - 1);
}

RecordChannel* RecordMultiplexer::subChannel(std::uint32_t value) const
{
    const auto found = subChannels_.find(value);
    return found == subChannels_.end() ? nullptr : found->second.get();
}

// An existing sub-channel is returned unchanged: `mask` and `parent` matter only when one is
// created.
RecordChannel& RecordMultiplexer::subChannelOrAdd(std::uint32_t value, std::uint8_t mask,
                                                  const RecordChannel& parent)
{
    // Without a multiplex field every sample goes to value 0, so that is
    // where the setup's sub-channel belongs, whatever value it names.
    if (width_ == 0)
        value = 0;
    auto& slot = subChannels_[value];
    if (!slot) {
        const int bits = std::popcount(unsigned(mask));
        if (bits == 0)
            throw korr::InternalException(
                korr::String("RecordMultiplexer: a sub-channel needs a byte mask"));
        slot = std::make_unique<RecordChannel>(parent.recordId(), std::size_t(bits));
        // The mask is not 0 here, which switches off the byte reversal in completeSample; the
        // sub-channel keeps the bytes in the order the parent's multiplexer delivers them.
        slot->setByteMask(mask);
        slot->setRate(parent.rate());
    }
    return *slot;
}

void RecordMultiplexer::deliver(RecordChannel& channel, const std::uint8_t* sample,
                                std::size_t length,
                                const std::array<std::uint8_t, kBytePositions>& positions) const
{
    // With equal masks, spreading and gathering would cancel out, so the sample goes on as it
    // came.
    if (channel.byteMask() == recordMask_) {
        channel.setSample(sample, length);
        return;
    }
    // Picks the sub-channel's bytes by position, not by index in the sample. With record mask
    // 0x0F, sample {1, 2, 3, 4} and sub-channel mask 0x0C, the result is {3, 4}. A position
    // outside the record mask contributes 0.
    std::array<std::uint8_t, kBytePositions> bytes{};
    std::size_t count = 0;
    for (unsigned p = 0; p < kBytePositions; ++p)
        if (channel.byteMask() & (1u << p))
            bytes[count++] = positions[p];
    channel.setSample(bytes.data(), count);
}

void RecordMultiplexer::split(const std::uint8_t* sample, std::size_t length)
{
    const auto positions = spread(sample, length);
    const std::uint64_t selected = width_ == 0 ? 0 : multiplexValue(sample, length);
    // Exactly one sample is added per sub-channel, which rollback relies on. If no sub-channel has
    // the selected value, all of them repeat; one that has not been selected yet repeats its
    // initial zeros.
    for (const auto& [value, channel] : subChannels_) {
        if (value == selected)
            deliver(*channel, sample, length, positions);
        else
            channel->repeatSample();
    }
}

void RecordMultiplexer::rollback()
{
    for (const auto& entry : subChannels_)
        entry.second->rollback();
}

// ---- RecordChannel ----------------------------------------------------------------

RecordChannel::RecordChannel(std::uint16_t recordId)
    : RecordChannel(recordId, recordDataLength(recordType(recordId)))
{}

// The clamp is needed because samples_ is constructed before the body can check the length, and a
// plain cast to 8 bits would wrap, 256 becoming 0. An invalid length still throws in the body.
RecordChannel::RecordChannel(std::uint16_t recordId, std::size_t sampleLength)
    : recordId_(recordId), sampleLength_(sampleLength),
      dataRecord_(isDataRecordType(recordType(recordId))),
      samples_(std::uint8_t(std::clamp<std::size_t>(sampleLength, 1, kMaxSampleLength))),
      identifier_(korr::Uuid::CreateNew)
{
    checkSampleLength(sampleLength);
    samples_.setFilePrefix(korr::String(kSpillFilePrefix));
}

RecordChannel::~RecordChannel() = default;

void RecordChannel::setSampleLength(std::size_t length)
{
    checkSampleLength(length);
    // Stored samples have the old record size, and a partial sample longer than the new length
    // would make sampleLength_ - fill_ in offerBytes wrap around.
    if (samples_.recordCount() != 0 || fill_ != 0)
        throw korr::InternalException(
            korr::String("RecordChannel: sample length changed after samples were stored"));
    sampleLength_ = length;
    samples_.setRecordSize(std::uint8_t(length));
}

bool RecordChannel::offerBytes(DataReader& reader)
{
    // With a sample length of 4 and 3 bytes remaining, this call takes 3 and returns false; the
    // next call takes the missing 1 and completes the sample.
    const std::size_t take = std::min(sampleLength_ - fill_, reader.remaining());
    reader.readBytes(pending_.data() + fill_, take);
    fill_ += take;
    if (fill_ < sampleLength_)
        return false;
    // Copied only once complete, so value(), repeatSample and rollback do not see a half-filled
    // sample.
    value_ = pending_;
    completeSample();
    return true;
}

namespace {

// A sample of 2, 4 or 8 bytes in the other byte order.
template <class T>
T reversed(T value)
{
    if constexpr (sizeof(T) == 2)
        return __builtin_bswap16(value);
    else if constexpr (sizeof(T) == 4)
        return __builtin_bswap32(value);
    else
        return __builtin_bswap64(value);
}

// Each of `count` samples of T's size, `stride` bytes apart, into `out` one
// after the other, its bytes reversed when Reverse is set.
template <class T, bool Reverse>
void gatherFixed(const std::uint8_t* in, std::size_t stride, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i, in += stride, out += sizeof(T)) {
        T sample;
        // memcpy is used because `in` may have any alignment, depending on the start and the
        // stride.
        std::memcpy(&sample, in, sizeof(T));
        if constexpr (Reverse)
            sample = reversed(sample);
        std::memcpy(out, &sample, sizeof(T));
    }
}

// Turns the runtime flag into a template argument, so the loop itself does not test it for each
// sample.
template <class T>
void gatherFixed(const std::uint8_t* in, std::size_t stride, std::size_t count, bool reverse,
                 std::uint8_t* out)
{
    if (reverse)
        gatherFixed<T, true>(in, stride, count, out);
    else
        gatherFixed<T, false>(in, stride, count, out);
}

void gather(const std::uint8_t* in, std::size_t length, std::size_t stride, std::size_t count,
            bool reverse, std::uint8_t* out)
{
    switch (length) {
    case 1:
        // A single byte has no order to reverse, and reversed() has no one-byte branch.
        return gatherFixed<std::uint8_t, false>(in, stride, count, out);
    case 2:
        return gatherFixed<std::uint16_t>(in, stride, count, reverse, out);
    case 4:
        return gatherFixed<std::uint32_t>(in, stride, count, reverse, out);
    case 8:
        return gatherFixed<std::uint64_t>(in, stride, count, reverse, out);
    default:
        // Lengths without a matching integer type, such as 3 or 6, are copied and then reversed in
        // place.
        for (std::size_t i = 0; i < count; ++i, in += stride, out += length) {
            std::memcpy(out, in, length);
            if (reverse)
                std::reverse(out, out + length);
        }
    }
}

} // namespace

bool RecordChannel::takeSamples(const std::uint8_t* first, std::size_t stride, std::size_t count)
{
    // A partial sample would need its missing bytes first, and multiplexers must see each sample
    // separately. The caller has to fall back to offerBytes when this returns false.
    if (fill_ != 0 || !multiplexers_.empty())
        return false;
    // Must precede the copy of the last sample, where count - 1 would wrap for 0.
    if (count == 0)
        return true;
    gathered_.resize(count * sampleLength_);
    // The reversal condition has to stay the same as in completeSample, or bulk and single samples
    // would be stored in different byte orders.
    gather(first, sampleLength_, stride, count, reverse_ && byteMask_ == 0, gathered_.data());
    samples_.appendRecords(gathered_.data(), count);
    // The last sample stays the current value, as offerBytes leaves it.
    std::memcpy(pending_.data(), first + (count - 1) * stride, sampleLength_);
    value_ = pending_;
    if (reverse_ && byteMask_ == 0)
        std::reverse(value_.begin(), value_.begin() + std::ptrdiff_t(sampleLength_));
    return true;
}

void RecordChannel::setSample(const std::uint8_t* bytes, std::size_t length)
{
    // Clearing first keeps bytes of the previous value out of a sample shorter than the sample
    // length.
    value_.fill(0);
    std::memcpy(value_.data(), bytes, std::min(length, sampleLength_));
    completeSample();
}

// Leaves fill_ and pending_ alone, so a partial sample can still be completed afterwards;
// setSample, in contrast, discards it through completeSample.
void RecordChannel::repeatSample()
{
    // The current value is stored as it is: no second reversal, and the
    // multiplexers repeat along with it.
    for (const auto& multiplexer : multiplexers_)
        for (const auto& entry : multiplexer->subChannels())
            entry.second->repeatSample();
    samples_.append(value_.data());
}

void RecordChannel::completeSample()
{
    // Reversal comes before the split and the append, so multiplexers and storage get the same
    // bytes: {0x12, 0x34} becomes {0x34, 0x12}. With a byte mask set, the order stays as received.
    if (reverse_ && byteMask_ == 0)
        std::reverse(value_.begin(), value_.begin() + std::ptrdiff_t(sampleLength_));
    for (const auto& multiplexer : multiplexers_)
        multiplexer->split(value_.data(), sampleLength_);
    samples_.append(value_.data());
    fill_ = 0;
}

void RecordChannel::rollback()
{
    // Partial bytes have not reached the multiplexers or the storage, so resetting the count is
    // enough.
    if (fill_ != 0) {
        fill_ = 0;
        return;
    }
    const std::uint64_t count = samples_.recordCount();
    if (count == 0)
        return;
    samples_.removeLast();
    // The spill file keeps its only record; the sub-channels keep theirs.
    if (samples_.recordCount() == count)
        return;
    // Runs only after the parent has really lost a sample, which keeps parent and sub-channels in
    // step.
    for (const auto& multiplexer : multiplexers_)
        multiplexer->rollback();
    value_.fill(0);
    // Stored samples are already in their final byte order, so the value is read back without
    // another reversal.
    samples_.readLast(value_.data());
}

void RecordChannel::finish()
{
    samples_.close();
}

// Sub-channels are only closed here; their own samples are stored by calling writeTo on them.
int RecordChannel::writeTo(const Zephrin5::Item& item)
{
    for (const auto& multiplexer : multiplexers_)
        for (const auto& entry : multiplexer->subChannels())
            entry.second->finish();
    finish();
    const std::uint64_t bytes = samples_.byteCount();
    if (!samples_.fileName().empty() && bytes != 0) {
        // Closed, the file holds every sample; a rollback may have left
        // bytes beyond the count.
        const std::u16string path = samples_.fileName().toUtf16();
        // `source` holds a bare pointer into `path`, which must therefore live until the insert
        // call returns.
        ZP5_DataSource source{};
        source.kind = ZP5_DATA_FILE;
        source.size = bytes;
        source.path = path.c_str();
        return ZP5_insertData(item.handle(), &source, 0, bytes);
    }
    const auto& chunks = samples_.memoryChunks();
    // No chunk or a single one can be passed on without a copy; several are first joined, because
    // the insert takes one contiguous block.
    if (chunks.size() <= 1)
        return item.insertData(chunks.empty() ? nullptr : chunks.front().data(), bytes);
    std::vector<std::uint8_t> whole;
    whole.reserve(std::size_t(bytes));
    for (const auto& chunk : chunks)
        whole.insert(whole.end(), chunk.begin(), chunk.end());
    return item.insertData(whole.data(), whole.size());
}

RecordMultiplexer& RecordChannel::multiplexerFor(std::uint8_t startBit, std::uint8_t width,
                                                 bool lowByteFirst)
{
    for (const auto& multiplexer : multiplexers_)
        if (multiplexer->isFor(startBit, width, lowByteFirst))
            return *multiplexer;
    // The record mask is taken from the byte mask at this moment, cut to 8 bits, so setByteMask
    // has to come first; a later change does not reach the multiplexer. The returned reference
    // survives further additions because the vector holds pointers.
    multiplexers_.push_back(std::make_unique<RecordMultiplexer>(std::uint8_t(byteMask_), startBit,
                                                                width, lowByteFirst));
    return *multiplexers_.back();
}

} // namespace lumo::logger
