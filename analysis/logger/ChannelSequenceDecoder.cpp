#include "analysis/logger/ChannelSequenceDecoder.h"

#include "analysis/logger/DataReader.h"
#include "analysis/logger/RecordTypes.h"
#include "analysis/logger/Zr80RateCodes.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace lumo::logger {
namespace {

void checkScheduleSize(std::size_t positions)
{
    if (positions == 0)
        throw korr::Exception(
            korr::String(korr::translate("Channel schedule is empty: no channel is sampled in a "
                                         "frame.")));
    if (positions > kMaxSchedulePositions)
        throw korr::Exception(
            korr::String(
                korr::translate("Channel schedule too large: %0 samples in a frame (at most %1)."))
                .arg(static_cast<unsigned long long>(positions))
                .arg(static_cast<unsigned long long>(kMaxSchedulePositions)));
}

} // namespace

RecordChannel& channelForRecord(RecordChannelMap& channels, std::uint16_t recordId)
{
    auto& slot = channels[recordId];
    if (!slot)
        slot = std::make_unique<RecordChannel>(recordId);
    return *slot;
}

std::uint32_t ticksPerSampleForRate(std::uint32_t rateCode)
{
    // The ticks between two samples are the rate table's entry of the code.
    return zr80SampleRate(rateCode);
}

bool rateCodeMatchesTick(std::uint32_t rateCode, std::uint32_t tick)
{
    const std::uint32_t divisor = ticksPerSampleForRate(rateCode);
    return divisor != 0 && tick % divisor == 0;
}

// ---- ChannelSequenceDecoder --------------------------------------------------------

void ChannelSequenceDecoder::placeSamples()
{
    std::uint32_t offset = 0;
    for (ScheduleEntry& entry : schedule_) {
        entry.offset = offset;
        offset += std::uint32_t(entry.channel->sampleLength());
    }
    frameSize_ = offset;
    std::vector<const RecordChannel*> channels;
    channels.reserve(schedule_.size());
    for (const ScheduleEntry& entry : schedule_)
        channels.push_back(entry.channel);
    std::sort(channels.begin(), channels.end());
    channelsDistinct_ = std::adjacent_find(channels.begin(), channels.end()) == channels.end();
}

void ChannelSequenceDecoder::reset()
{
    completedCycles_ = 0;
    position_ = 0;
    placeSamples();
}

void ChannelSequenceDecoder::flush()
{
    RecordChannel& current = *schedule_[position_].channel;
    if (current.fillCount() != 0)
        current.rollback();
    for (std::size_t p = position_; p-- > 0;)
        schedule_[p].channel->rollback();
    position_ = 0;
}

void ChannelSequenceDecoder::decodeWholeFrames(DataReader& cursor)
{
    if (position_ != 0 || !channelsDistinct_ || frameSize_ == 0 || cursor.remaining() < frameSize_)
        return;
    // The channels' lengths as they are now, as the sample walk reads them.
    std::size_t frame = 0;
    for (const ScheduleEntry& entry : schedule_) {
        const RecordChannel& channel = *entry.channel;
        if (channel.fillCount() != 0 || !channel.multiplexers().empty())
            return;
        frame += channel.sampleLength();
    }
    const std::size_t frames = cursor.remaining() / frame;
    if (frames == 0)
        return;
    const std::uint8_t* column = cursor.current();
    for (const ScheduleEntry& entry : schedule_) {
        entry.channel->takeSamples(column, frame, frames);
        column += entry.channel->sampleLength();
    }
    cursor.skip(frames * frame);
    completedCycles_ += std::uint32_t(frames);
}

void ChannelSequenceDecoder::decode(DataReader& cursor)
{
    // Sample by sample to the end of the frame under way, then the whole
    // frames that follow, then sample by sample again.
    if (position_ == 0)
        decodeWholeFrames(cursor);
    const std::size_t size = schedule_.size();
    while (!cursor.atEnd()) {
        if (schedule_[position_].channel->offerBytes(cursor) && ++position_ == size) {
            position_ = 0;
            ++completedCycles_;
            decodeWholeFrames(cursor);
        }
    }
}

std::uint32_t ChannelSequenceDecoder::tickAtOffset(std::uint32_t offset) const
{
    for (std::size_t p = 0; p < schedule_.size(); ++p) {
        if (schedule_[p].offset == offset)
            return schedule_[p].tick;
        if (offset < schedule_[p].offset)
            return schedule_[p - 1].tick;
    }
    // Inside the last sample, or at the end of the frame and beyond.
    return offset < frameSize_ ? schedule_.back().tick : ticksPerCycle_;
}

// ---- ChannelSequenceDecoderCompact ------------------------------------------------

ChannelSequenceDecoderCompact::ChannelSequenceDecoderCompact(RecordChannelMap& channels,
                                                             const std::vector<Entry>& entries)
{
    ticksPerCycle_ = kTicksPerCycle;
    if (entries.size() > kMaxEntries)
        throw korr::InternalException(
            korr::String("ChannelSequenceDecoderCompact: too many channels"));
    // The size first, so that nothing is allocated for a schedule refused.
    std::size_t positions = 0;
    for (const Entry& entry : entries) {
        const std::uint32_t divisor = ticksPerSampleForRate(entry.rateCode);
        if (divisor != 0)
            positions += kTicksPerCycle / divisor;
    }
    checkScheduleSize(positions);

    std::vector<RecordChannel*> entryChannels;
    entryChannels.reserve(entries.size());
    for (const Entry& entry : entries)
        entryChannels.push_back(&channelForRecord(channels, entry.recordId));
    // Every rate divides the cycle, so which entries a tick samples depends
    // only on the tick's greatest common divisor with the cycle: one list of
    // entries, in their order, per divisor, instead of testing every entry
    // at every tick (65,535 entries made 65 million tests).
    std::array<std::vector<std::uint32_t>, kZr80RateTable.size()> sampledAt;
    for (std::size_t g = 0; g < kZr80RateTable.size(); ++g)
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const std::uint32_t divisor = ticksPerSampleForRate(entries[j].rateCode);
            if (divisor != 0 && kZr80RateTable[g] % divisor == 0)
                sampledAt[g].push_back(std::uint32_t(j));
        }
    schedule_.reserve(positions);
    for (std::uint32_t tick = 0; tick < kTicksPerCycle; ++tick) {
        const auto divisor = std::uint16_t(std::gcd(tick, std::uint32_t(kTicksPerCycle)));
        const auto g =
            std::size_t(std::find(kZr80RateTable.begin(), kZr80RateTable.end(), divisor) -
                        kZr80RateTable.begin());
        for (const std::uint32_t j : sampledAt[g])
            schedule_.push_back({entryChannels[j], tick, 0});
    }
    placeSamples();
}

// ---- ChannelSequenceDecoderTable --------------------------------------------------

ChannelSequenceDecoderTable::ChannelSequenceDecoderTable(RecordChannelMap& channels,
                                                         const std::vector<std::uint16_t>& table)
    : ChannelSequenceDecoderTable(channels, table.data(), table.size())
{}

ChannelSequenceDecoderTable::ChannelSequenceDecoderTable(RecordChannelMap& channels,
                                                         const std::uint16_t* table,
                                                         std::size_t count)
{
    // The extent of the table and its samples first: the entries are checked
    // and the schedule's size is known before anything is added.
    std::size_t end = 0;
    std::size_t positions = 0;
    for (; end < count && table[end] != kEndOfTable; ++end) {
        const std::uint16_t entry = table[end];
        if (entry == kTickSeparator)
            continue;
        if (!isKnownRecordType(recordType(entry))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", unsigned(entry));
            throw korr::Exception(
                korr::String(korr::translate("Unknown record table entry: 0x%0")).arg(hex));
        }
        ++positions;
    }
    checkScheduleSize(positions);

    schedule_.reserve(positions);
    std::uint32_t tick = 0;
    std::uint16_t previous = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const std::uint16_t entry = table[i];
        if (entry == kTickSeparator)
            ++tick;
        else
            schedule_.push_back({&channelForRecord(channels, entry), tick, 0});
        previous = entry;
    }
    // The end of the table closes its last tick, unless a separator just did.
    if (previous != kTickSeparator)
        ++tick;
    ticksPerCycle_ = tick;
    placeSamples();
}

} // namespace lumo::logger
