#pragma once
// The channel under which the views see a logged channel (its target). A
// proxy carries a copy of the target's description, with the same key and
// the proxy flag (bit 3), and joins the target's data source; it is found
// under the shared name, while the key text leads to the target itself.
//
// A proxy can show its target corrected by a companion zero-offset channel
// named "~Z:" and the target's name: while the proxy's two list flags
// (bits 24 and 25) are set, and the target's first list flag too and it
// has a proxy number, the proxy reads an override, a math channel that
// subtracts the companion from the target where the companion is valid.
// The current channel is the override when there is one, else the target;
// every read goes to it.
//
// The override is replaced under the proxy's channel lock and read under
// it. A refresh remembers the description versions of the proxy and the
// target it started from (its key); a refresh computed from versions that
// changed meanwhile leaves the override alone, and the channel it made is
// removed again.
//
// The override comes from the math channel factory of the target's data
// source. A source without one refuses to open a log in which a proxy needs
// an override; a companion that appears later (or a refresh without a
// source) makes no override.
#include "analysis/logdata/LogChannel.h"

#include <utility>

namespace lumo {

class LogChannelProxy : public LogChannel
{
public:
    // `target` must not be null.
    explicit LogChannelProxy(LogChannelPtr target);

    const LogChannelPtr& target() const { return target_; }
    // The override, or null (under the channel lock).
    LogChannelPtr overrideChannel() const;
    // The override when set, else the target.
    LogChannelPtr currentChannel() const;

    // The current channel's samples, when the block was prepared for the
    // raw type of the current channel's description; else no samples (no
    // conversion from another type).
    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex) override;
    // The same for the bulk read of doubles (0 for a layout of another
    // type).
    std::int64_t readDoubles(const FieldLayout& layout, std::int64_t first, std::size_t count,
                             double* values, TimeValue* times) override;
    bool indexAtTime(TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int64_t index) override;
    bool knownBounds(std::int64_t* low, std::int64_t* high) override;
    // As the current channel decodes its samples.
    void decodeBlock(SampleBlock& block) override;
    // The target's.
    bool hasSamples() override;
    void endTime(TimeValue& time) override;
    bool isMathChannel() override;

    // False for the proxy itself, true for any other channel; a change of
    // the current channel first refreshes the adjustment, re-derives the
    // description and queues the proxy for processing.
    bool channelChanged(LogChannel* other) override;
    // Refreshes the adjustment, then announces the change.
    void notifyChanged() override;
    // Only while the target is the current channel: the target's cache,
    // whose statistics the proxy then takes.
    bool loadStatisticsCache() override;

    // Makes, replaces or drops the override for the current descriptions
    // (see above). True when the override changed.
    bool refreshAdjustment();
    // The expression of the override for the current descriptions; empty
    // when the proxy shows its target as it is.
    korr::String adjustmentExpression() const;

protected:
    ~LogChannelProxy() override = default;

private:
    // Under the channel lock: a copy of the proxy's description with the
    // raw type and sample count of the current channel, no statistics, and
    // the target's parent description unless there is an override.
    void rederiveDescription();
    // The refresh; announces a changed override when `announce` is set.
    bool refresh(bool announce);

    const LogChannelPtr target_;
    // Under the channel lock.
    LogChannelPtr override_;
};

using LogChannelProxyPtr = korr::RCPtr<LogChannelProxy>;

} // namespace lumo
