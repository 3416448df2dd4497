#pragma once
// A logged channel: it reads its samples through the data source that owns
// it, by its index among the source's data channels. The fixed-rate kind
// knows the time of every sample from its description's period, so it
// finds samples by time without asking the source.
//
// The source is not counted: once it is gone (the channel's source mark is
// set) the channel reads nothing and never reaches the source again.
#include "analysis/logdata/FixedRateSpan.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/TimeValue.h"

#include <cstdint>

namespace lumo {

class LogDataSource;

class LogDataChannel : public LogChannel
{
public:
    LogDataChannel(LogDataSource* source, LogChannelInfoPtr description, std::int32_t index);

    LogDataSource* dataSource() const { return source(); }
    std::int32_t channelIndex() const { return index(); }

    bool isMathChannel() override { return false; }
    bool channelChanged(LogChannel*) override { return false; }

protected:
    ~LogDataChannel() override = default;
};

class LogDataChannelFixedRate : public LogDataChannel
{
public:
    // korr::Exception "LogDataChannelFixedRate: Variable rate channel." for
    // a variable-rate description.
    LogDataChannelFixedRate(LogDataSource* source, LogChannelInfoPtr description,
                            std::int32_t index);

    TimeValue period() const { return span_.period; }
    std::int64_t count() const { return span_.count; }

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

protected:
    ~LogDataChannelFixedRate() override = default;

private:
    FixedRateSpan span_;
};

} // namespace lumo
