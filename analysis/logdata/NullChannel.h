#pragma once
// A channel without data: a fixed number of samples at a fixed period, every
// value zero. Stands in where a log has no channel of a name that a view or
// a math channel asks for, so that they still see a time base.
//
// The period and the sample count are taken from the description when the
// channel is made; a variable-rate description makes no null channel.
#include "analysis/logdata/LogChannel.h"

namespace lumo {

class NullChannel : public LogChannel
{
public:
    // korr::Exception "NullChannel: Cannot be a variable rate channel." for a
    // description whose rate is variable.
    explicit NullChannel(LogChannelInfoPtr description, LogDataSource* source = nullptr);

    // Zeroes the block, then gives the samples from its first index up to
    // its count and below the sample count the time period x index.
    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex) override;
    // time / period while that is below the sample count.
    bool indexAtTime(TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int64_t index) override;
    bool hasSamples() override { return sampleCount_ != 0; }
    void endTime(TimeValue& time) override { time = sampleCount_ * period_; }
    bool knownBounds(std::int64_t* low, std::int64_t* high) override;
    bool channelChanged(LogChannel*) override { return false; }
    bool isMathChannel() override { return false; }
    // Values are written as they are; there is nothing to decode.
    void decodeBlock(SampleBlock&) override {}

    TimeValue period() const { return period_; }
    std::int64_t count() const { return sampleCount_; }

protected:
    ~NullChannel() override = default;

private:
    TimeValue period_ = 0;
    std::int64_t sampleCount_ = 0;
};

} // namespace lumo
