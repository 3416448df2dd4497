#pragma once
// The channel-sequence decoders of logger pages. The data area of a page is
// an unframed stream of raw samples: for every tick of its sampling clock the
// logger writes the samples of the channels due at that tick, one after the
// other, without ids or lengths. A decoder holds that schedule for one whole
// frame (one cycle of the schedule) and walks the bytes through it, handing
// each sample's bytes to the record channel that owns them. A sample may
// begin on one page and end on the next.
//
// Two schedules exist: the compact one, from a rate code per channel over a
// fixed cycle of 1000 ticks, and the table one, from a record table listing
// the records of every tick (0x00FF ends a tick, 0xFFFF the table).
//
// The channels belong to the processor's record-id map; a decoder finds or
// adds the channel of each record id there and never owns one.
//
// Construction refuses, with korr::Exception, a schedule that samples nothing
// in a frame ("Channel schedule is empty: no channel is sampled in a
// frame.") and a schedule of more than kMaxSchedulePositions samples per
// frame ("Channel schedule too large: %0 samples in a frame (at most %1).");
// the table decoder also an entry of an unknown record type ("Unknown record
// table entry: 0x%0", four upper-case hex digits).
//
// One thread, the processing thread.
#include "analysis/logger/RecordChannel.h"

#include <cstdint>
#include <vector>

namespace lumo::logger {

class DataReader;

// Samples in one frame at most: room for 1000 channels sampled at every tick
// of the compact cycle; a setup asking for more is refused before anything is
// allocated for it.
inline constexpr std::size_t kMaxSchedulePositions = 1u << 20;

// The channel of the record id in the processor's map, added (with the
// record's defaults) when missing.
RecordChannel& channelForRecord(RecordChannelMap& channels, std::uint16_t recordId);

// The ticks between two samples of a compact rate code (1 to 1000, the
// divisors of 1000); 0 for the codes above 15, which are never sampled.
std::uint32_t ticksPerSampleForRate(std::uint32_t rateCode);
// True when a channel of the rate code is sampled at cycle tick `tick`.
bool rateCodeMatchesTick(std::uint32_t rateCode, std::uint32_t tick);

// One channel of a compact schedule: how often it is sampled and the record
// it is sampled into.
struct CompactScheduleEntry
{
    std::uint8_t rateCode = 0;
    std::uint16_t recordId = 0;

    bool operator==(const CompactScheduleEntry&) const = default;
};

// The schedule of one frame, one entry per sample in frame order, and the
// walk of the page bytes through it. The two decoders differ only in how they
// build the schedule.
class ChannelSequenceDecoder
{
public:
    struct ScheduleEntry
    {
        RecordChannel* channel = nullptr;
        // The tick within the cycle.
        std::uint32_t tick = 0;
        // Where the entry's sample starts in the frame.
        std::uint32_t offset = 0;
    };

    ChannelSequenceDecoder(const ChannelSequenceDecoder&) = delete;
    ChannelSequenceDecoder& operator=(const ChannelSequenceDecoder&) = delete;
    virtual ~ChannelSequenceDecoder() = default;

    // Completed cycles := 0, position := the first schedule entry. The frame
    // size and the entries' offsets follow the channels' sample lengths as
    // they are now: the source lookup may have changed them since the
    // schedule was built.
    virtual void reset();
    // Abandons the frame under way, so that every channel holds whole frames
    // only: a partial sample of the channel at the position is dropped, then
    // each channel of the positions before it, back to the first, loses its
    // last sample. The position returns to the first entry; the completed
    // cycles stay.
    virtual void flush();
    // Hands every byte of the reader to the channels, in schedule order.
    // The whole frames of a reader after the frame under way go to the channels
    // a whole sample column at a time when each channel has one place in the
    // schedule, none holds a partial sample and none has multiplexers (the
    // same samples in each channel as one by one).
    virtual void decode(DataReader& cursor);
    // The tick (within the cycle) of the schedule entry at the position.
    virtual std::uint32_t currentTick() const { return schedule_[position_].tick; }
    // The tick of the sample that starts at `offset` bytes into the frame (of
    // the one under way there when no sample starts at it); ticksPerCycle()
    // at the end of the frame and beyond.
    virtual std::uint32_t tickAtOffset(std::uint32_t offset) const;

    std::uint32_t completedCycles() const { return completedCycles_; }
    std::uint32_t frameSize() const { return frameSize_; }
    std::uint32_t ticksPerCycle() const { return ticksPerCycle_; }
    // The index of the schedule entry the next byte goes to.
    std::size_t position() const { return position_; }
    std::size_t scheduleSize() const { return schedule_.size(); }
    const std::vector<ScheduleEntry>& schedule() const { return schedule_; }

protected:
    ChannelSequenceDecoder() = default;

    // Each sample starts where the one before it ends; the frame size is
    // where the last one ends.
    void placeSamples();
    // The whole frames at the reader's start in columns (decode), when they
    // may be; the reader moves past those taken.
    void decodeWholeFrames(DataReader& cursor);

    std::vector<ScheduleEntry> schedule_;
    std::uint32_t completedCycles_ = 0;
    std::uint32_t frameSize_ = 0;
    std::uint32_t ticksPerCycle_ = 0;
    std::size_t position_ = 0;
    // No channel has two places in the schedule.
    bool channelsDistinct_ = false;
};

class ChannelSequenceDecoderCompact : public ChannelSequenceDecoder
{
public:
    static constexpr std::uint32_t kTicksPerCycle = 1000;
    // Entry indexes are 16-bit, 0xFFFF not among them.
    static constexpr std::size_t kMaxEntries = 0xFFFF;

    using Entry = CompactScheduleEntry;

    // Each tick of the cycle lists the entries due at it in list order. More
    // than kMaxEntries entries throw korr::InternalException
    // "ChannelSequenceDecoderCompact: too many channels".
    ChannelSequenceDecoderCompact(RecordChannelMap& channels, const std::vector<Entry>& entries);
};

class ChannelSequenceDecoderTable : public ChannelSequenceDecoder
{
public:
    // `table` the record table; entries after the first 0xFFFF are not read.
    // Without a 0xFFFF the table ends with its last entry, as if one followed.
    ChannelSequenceDecoderTable(RecordChannelMap& channels,
                                const std::vector<std::uint16_t>& table);
    ChannelSequenceDecoderTable(RecordChannelMap& channels, const std::uint16_t* table,
                                std::size_t count);
};

} // namespace lumo::logger
