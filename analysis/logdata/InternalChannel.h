#pragma once
// The channels every loaded log has besides its logged ones: the log time
// (":Time"), the time into the current lap (":LapTime") and the lap number
// (":Lap"). They are computed, never read from the file: one sample every
// period from time 0 to the end of the log, the period being the base
// sample period of the source when they are made.
//
// The lap channels read the source's current lap information (the host's,
// else the source's own) as one counted snapshot for a whole read. Without
// lap information the lap channel reads -1 and the lap-time channel reads
// the log time.
//
// Made by the data source inside its open (under its write lock); read on
// any thread.
#include "analysis/logdata/FixedRateSpan.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/logs/TimeValue.h"

#include <cstdint>

namespace lumo {

class LogDataSource;

// A channel computed by its data source; the source is not counted.
class InternalChannel : public LogChannel
{
public:
    LogDataSource* dataSource() const { return source(); }

    bool isMathChannel() override { return false; }
    bool channelChanged(LogChannel*) override { return false; }

protected:
    InternalChannel(LogChannelInfoPtr description, LogDataSource* source);
    ~InternalChannel() override = default;
};

// One sample every period: the period (ns) and the count come from the
// description.
class InternalChannelFixedRate : public InternalChannel
{
public:
    TimeValue period() const { return span_.period; }
    std::int64_t count() const { return span_.count; }

    // The samples from the block's first index: up to the block's count,
    // none at or past the channel's count or once the source is gone; each
    // value is valueAt its time, the time written when the block keeps
    // times.
    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex) override;
    // time / period; false at or past the count (a time before 0 is at 0).
    bool indexAtTime(TimeValue time, std::int64_t& index) override
    {
        return span_.indexAtTime(time, index);
    }
    void timeAtIndex(TimeValue& time, std::int64_t index) override
    {
        time = span_.timeAtIndex(index);
    }
    bool hasSamples() override { return span_.count != 0; }
    void endTime(TimeValue& time) override { time = span_.endTime(); }
    bool knownBounds(std::int64_t*, std::int64_t*) override { return false; }
    // The values are written decoded.
    void decodeBlock(SampleBlock&) override {}

protected:
    // A description of an internal channel named `name` for a period of
    // `period` ns: internal flag, values of type double (72), a fixed rate,
    // as many samples as whole periods fit into the source's log duration.
    static LogChannelInfoPtr describe(LogDataSource& source, TimeValue period, const char* name);

    InternalChannelFixedRate(LogChannelInfoPtr description, LogDataSource* source);
    ~InternalChannelFixedRate() override = default;

    // Whether the values depend on the laps: a read then takes the source's
    // current lap information once.
    virtual bool readsLaps() const { return false; }
    // The value at time `time` (ns); `laps` is the snapshot of the read
    // (null without lap information, and for channels that read no laps).
    virtual korr::TypedNumber valueAt(TimeValue time, const LogDataLapInfo* laps) const = 0;

private:
    FixedRateSpan span_;
};

// ":Time": the log time in seconds.
class InternalChannelTime final : public InternalChannelFixedRate
{
public:
    InternalChannelTime(LogDataSource& source, TimeValue period);

protected:
    ~InternalChannelTime() override = default;
    korr::TypedNumber valueAt(TimeValue time, const LogDataLapInfo* laps) const override;
};

// ":LapTime": the time since the start of the lap in seconds (0 in a log
// without laps); the log time without lap information.
class InternalChannelLapTime final : public InternalChannelFixedRate
{
public:
    InternalChannelLapTime(LogDataSource& source, TimeValue period);

protected:
    ~InternalChannelLapTime() override = default;
    bool readsLaps() const override { return true; }
    korr::TypedNumber valueAt(TimeValue time, const LogDataLapInfo* laps) const override;
};

// ":Lap": the index of the lap at the time as a signed 32-bit value (type
// 132), lapIndexAt; -1 without lap information or laps.
class InternalChannelLap final : public InternalChannelFixedRate
{
public:
    InternalChannelLap(LogDataSource& source, TimeValue period);

protected:
    ~InternalChannelLap() override = default;
    bool readsLaps() const override { return true; }
    korr::TypedNumber valueAt(TimeValue time, const LogDataLapInfo* laps) const override;
};

} // namespace lumo
