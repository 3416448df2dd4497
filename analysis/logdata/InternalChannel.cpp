/*
 * Computes the samples of a log's built-in channels on demand, from a fixed-rate span. Each of the
 * three constructors builds its description first, and the base class derives the span from it, so
 * period and count have one origin. A read clips the request to the span and the block, takes the
 * lap information if the channel asks for it, then packs valueAt for the time of each sample.
 */
#include "analysis/logdata/InternalChannel.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/logs/Formatter.h"
#include "analysis/logs/SampleBlock.h"

#include <algorithm>
#include <limits>

namespace lumo {

namespace {

constexpr double kNanosecondsPerSecondD = 1e9;
constexpr std::uint32_t kSigned32 = korr::TypedNumber::kSigned | 4;

korr::TypedNumber seconds(TimeValue time)
{
    // Converted before the division, so fractions of a second survive: 1,500,000,000 ns gives 1.5.
    return korr::TypedNumber::fromDouble(static_cast<double>(time) / kNanosecondsPerSecondD);
}

} // namespace

// ---- InternalChannel ----

InternalChannel::InternalChannel(LogChannelInfoPtr description, LogDataSource* source)
    : LogChannel(std::move(description), source)
{}

// ---- InternalChannelFixedRate ----

LogChannelInfoPtr InternalChannelFixedRate::describe(LogDataSource& source, TimeValue period,
                                                     const char* name)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->flags |= LogChannelInfoFields::kInternal;
    d->rawField.setRawType(static_cast<std::int32_t>(korr::TypedNumber::kDouble));
    d->setRate(LogRate(LogRate::Fixed, korr::RationalS64{period, 1'000'000'000}));
    LogInfo info;
    source.logInfo(info);
    // Only whole periods count: 1,050,000,000 ns at a period of 100,000,000 ns gives 10 samples.
    // The test on the period also prevents a division by zero.
    d->setSampleCount(
        period > 0 && info.duration > 0 ? static_cast<std::uint64_t>(info.duration / period) : 0);
    d->name = korr::String(name);
    return d;
}

InternalChannelFixedRate::InternalChannelFixedRate(LogChannelInfoPtr description,
                                                   LogDataSource* source)
    : InternalChannel(std::move(description), source)
{
    // The parameter has been moved from by now, so the description is read back through the
    // accessor, which the parameter's name hides without this->.
    span_ = FixedRateSpan::of(this->description().get());
}

std::int64_t InternalChannelFixedRate::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    const std::int64_t first = block.firstIndex;
    // Set before the early returns, so a caller that gets 0 samples stays at its index.
    nextIndex = first;
    if (first < 0 || first >= span_.count || isSourceGone())
        return 0;
    // first is below the count here, so at least one sample is left: with a count of 1000 and
    // first at 990, a block asking for 64 gets 10.
    std::int64_t n =
        std::min<std::int64_t>(static_cast<std::int64_t>(block.count()), span_.count - first);
    if (!block.times.empty())
        n = std::min<std::int64_t>(n, static_cast<std::int64_t>(block.times.size()));
    if (n <= 0)
        return 0;
    // One lap snapshot for the whole read.
    LogDataLapInfoPtr laps;
    if (readsLaps()) {
        LogDataSource* const owner = source();
        if (!owner || isSourceGone())
            return 0;
        // The counted pointer keeps these laps alive through the loop. It may be null, which
        // valueAt has to accept.
        laps = owner->currentLapInfo();
    }
    // The buffer only grows, so entries past n can be left from an earlier read; the returned n
    // tells how many are valid.
    if (block.decoded.size() < static_cast<std::size_t>(n))
        block.decoded.resize(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
        const TimeValue t = span_.timeAtIndex(first + k);
        const auto at = static_cast<std::size_t>(k);
        if (!block.times.empty())
            block.times[at] = t;
        block.decoded[at] = valueAt(t, laps.get()).pack();
    }
    nextIndex = first + n;
    return n;
}

// ---- The three channels ----

InternalChannelTime::InternalChannelTime(LogDataSource& source, TimeValue period)
    : InternalChannelFixedRate(
          [&] {
              LogChannelInfoPtr d = describe(source, period, ":Time");
              d->setFormatter(FormatterPtr(new TimeFormatter));
              return d;
          }(),
          &source)
{}

korr::TypedNumber InternalChannelTime::valueAt(TimeValue time, const LogDataLapInfo*) const
{
    return seconds(time);
}

InternalChannelLapTime::InternalChannelLapTime(LogDataSource& source, TimeValue period)
    : InternalChannelFixedRate(
          [&] {
              LogChannelInfoPtr d = describe(source, period, ":LapTime");
              d->setFormatter(FormatterPtr(new TimeFormatter));
              return d;
          }(),
          &source)
{}

korr::TypedNumber InternalChannelLapTime::valueAt(TimeValue time, const LogDataLapInfo* laps) const
{
    if (!laps)
        return seconds(time);
    const std::int32_t lap = lapIndexAt(laps->laps, time);
    // A negative index has no lap start to subtract and must not reach the list below.
    if (lap < 0)
        return korr::TypedNumber::fromDouble(0.0);
    // In a lap that starts at 62,000,000,000 ns, a sample at 65,500,000,000 ns reads 3.5.
    return seconds(time - laps->laps[static_cast<std::size_t>(lap)].start);
}

InternalChannelLap::InternalChannelLap(LogDataSource& source, TimeValue period)
    : InternalChannelFixedRate(
          [&] {
              LogChannelInfoPtr d = describe(source, period, ":Lap");
              d->setFormatter(FormatterPtr(new LapFormatter));
              d->derivedStamp = 0;
              return d;
          }(),
          &source)
{}

korr::TypedNumber InternalChannelLap::valueAt(TimeValue time, const LogDataLapInfo* laps) const
{
    const std::int32_t lap = laps ? lapIndexAt(laps->laps, time) : -1;
    return korr::TypedNumber(static_cast<std::uint64_t>(static_cast<std::int64_t>(lap)), kSigned32);
}

} // namespace lumo
