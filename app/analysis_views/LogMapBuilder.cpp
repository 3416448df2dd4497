/*
 * Runs one complete accumulation pass over a log and converts the resulting weights from
 * milliseconds to readings of the value channel. Options are clamped before they reach the
 * accumulator, and breakpoints are kept so that a run can be repeated. Set-up and breakpoints must
 * precede run, which replaces the earlier results.
 */
#include "app/analysis_views/LogMapBuilder.h"

#include "analysis/logdata/SampleCursor.h"

#include <algorithm>
#include <cmath>

namespace lumo {

LogMapBuilder::LogMapBuilder() = default;
LogMapBuilder::~LogMapBuilder() = default;

namespace {

// The value channel's sample interval in ms: its period, else the mean
// spacing of its samples; 0 with fewer than two samples.
double sampleIntervalMs(const LogChannelPtr& channel)
{
    if (!channel)
        return 0.0;
    SampleCursor cursor(channel, 16);
    if (cursor.period() > 0)
        return double(cursor.period()) / 1e6;
    // Five samples from 0 to 400 ms have four gaps, giving 100 ms. Samples that all share one time
    // give 0.
    const std::int64_t count = cursor.sampleCount();
    if (count < 2)
        return 0.0;
    cursor.rewind();
    if (!cursor.hasCurrent())
        return 0.0;
    const TimeValue first = cursor.currentTime();
    if (!cursor.seekLast() || !cursor.hasCurrent())
        return 0.0;
    const TimeValue last = cursor.currentTime();
    return last > first ? double(last - first) / 1e6 / double(count - 1) : 0.0;
}

double nonNegative(double value)
{
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

} // namespace

LogMapBuilderOptions clampedBuilderOptions(const LogMapBuilderOptions& options)
{
    LogMapBuilderOptions o = options;
    constexpr double kLatencyLimit = 1e9;
    // Finiteness is tested first because clamp would let NaN through. The limit equals 1e15 ns,
    // well within 64 bits; a negative latency is kept.
    o.valueLatency = std::isfinite(o.valueLatency)
                         ? std::clamp(o.valueLatency, -kLatencyLimit, kLatencyLimit)
                         : 0.0;
    o.windowSize = nonNegative(o.windowSize);
    for (LogMapFilterOptions& f : o.filters)
        f.filterHold = nonNegative(f.filterHold);
    return o;
}

void LogMapBuilder::setUp(const LogMapBuilderOptions& options, const LogDataSource& source)
{
    setUp(options, [&](const ChannelName& name) { return source.channelByName(name); });
}

void LogMapBuilder::setUp(const LogMapBuilderOptions& options,
                          const std::function<LogChannelPtr(const ChannelName&)>& find)
{
    accumulator_.bind(clampedBuilderOptions(options), find);
    // Kept apart from the accumulator's readers so that run can measure the sample interval with a
    // cursor of its own.
    value_ = options.valueChannel.empty() ? LogChannelPtr() : find(options.valueChannel);
}

void LogMapBuilder::setBreakpoints(std::vector<double> x, std::vector<double> y)
{
    x_ = std::move(x);
    y_ = std::move(y);
}

void LogMapBuilder::run(TimeValue start, TimeValue end)
{
    xCount_ = x_.size();
    yCount_ = y_.size();
    // Cleared up front, so when validate throws no results of an earlier run remain.
    values_.clear();
    weights_.clear();
    accumulator_.setAxes(x_, y_);
    accumulator_.setTimeRange(start, end);
    // Called on every run, since it zeroes the sites; otherwise a second run would add to the
    // first.
    accumulator_.validate();
    accumulator_.accumulateAll();
    values_ = accumulator_.values();
    weights_ = accumulator_.weights();
    readingMs_ = sampleIntervalMs(value_);
    // At 100 ms per sample, an accumulated 250 ms becomes 2.5 readings. The window is in ms too,
    // so a window of 500 caps a site at 5.
    if (readingMs_ > 0.0)
        for (double& w : weights_)
            w /= readingMs_;
}

} // namespace lumo
