#pragma once
// A channel whose description descends from a math channel's description:
// it computes nothing and forwards every data query (samples, times, end
// time) to that math channel, the nearest one among the ancestors of its
// own description, found by its key among the channels of the same data
// source at each query. Without such an ancestor, or while the source has
// no channel of that key, it has no samples (0 samples, false, time 0).
//
// When its target changes, the channel takes over the target's rate, sample
// count, view range and automatic range into its own description and tells
// its data source that it changed.
//
// Made by the math channel factory under the source's write lock; queried
// from any thread, like every channel.
#include "analysis/logdata/ChannelId.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/LogChannelInfo.h"

namespace lumo {

class LogDataSource;

// Whether the description stands for a math channel it is derived from: it
// is no math channel itself, and a description on its source chain is.
bool isDerivedMathDescription(const LogChannelInfo& description);

class DerivedMathChannel : public LogChannel
{
public:
    // `source` owns the channel; it may be null (the channel then has no
    // samples).
    DerivedMathChannel(LogDataSource* source, LogChannelInfoPtr description);

    // The key of the math channel it forwards to; all zero without one.
    const ChannelId& targetKey() const { return target_; }
    // The channel of that key in the source, or null.
    LogChannelPtr target() const;

    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex) override;
    std::int64_t readDoubles(const FieldLayout& layout, std::int64_t first, std::size_t count,
                             double* values, TimeValue* times) override;
    bool indexAtTime(TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int64_t index) override;
    bool hasSamples() override;
    void endTime(TimeValue& time) override;
    bool knownBounds(std::int64_t* low, std::int64_t* high) override;
    bool isMathChannel() override;
    // Only for the target: takes its rate, sample count, view range and
    // automatic range over, then tells the source (true). Any other channel,
    // this one included, changes nothing (false).
    bool channelChanged(LogChannel* changed) override;

protected:
    ~DerivedMathChannel() override = default;

private:
    ChannelId target_;
};

} // namespace lumo
