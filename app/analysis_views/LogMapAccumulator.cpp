/*
 * Turns a value channel into weighted site averages, either one sample at a time or in chunks. The
 * value reader sets the pace; X, Y and the filters follow at its times less the latency. Samples
 * that pass the range and filter checks get a duration as weight, which is split over the
 * surrounding sites. Binding, axes and time range come first, then validation, which zeroes the
 * sites, then accumulation, which adds to whatever the sites hold. Filter state and the last times
 * taken carry over from sample to sample, so samples must be taken in time order.
 */
#include "app/analysis_views/LogMapAccumulator.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <algorithm>
#include <cmath>

namespace lumo {

namespace {

constexpr double kNsPerMs = 1'000'000.0;

// ms as whole ns, truncated; a value beyond the range of TimeValue is held
// at its end and one that is not a number counts as 0.
TimeValue msToNs(double ms)
{
    // 1.5 ms gives 1500000 ns. The limits of 9.2e18 lie just inside the 64-bit range, because
    // converting a double beyond that range to an integer is undefined.
    const double ns = ms * kNsPerMs;
    if (std::isnan(ns))
        return 0;
    if (ns >= 9.2e18)
        return std::numeric_limits<TimeValue>::max();
    if (ns <= -9.2e18)
        return std::numeric_limits<TimeValue>::min();
    return TimeValue(ns);
}

// The ends may come in either order, as on a descending axis. NaN fails both comparisons, so a
// sample whose X or Y is not a number counts as outside and is dropped.
bool between(double v, const double (&range)[2])
{
    const double lo = std::min(range[0], range[1]);
    const double hi = std::max(range[0], range[1]);
    return v >= lo && v <= hi;
}

} // namespace

LogMapAccumulator::LogMapAccumulator() = default;

void LogMapAccumulator::bind(const LogMapBuilderOptions& options, const LogDataSource& source)
{
    bind(options, [&](const ChannelName& name) { return source.channelByName(name); });
}

void LogMapAccumulator::bind(const LogMapBuilderOptions& options,
                             const std::function<LogChannelPtr(const ChannelName&)>& lookUp)
{
    // An empty name means no channel and never reaches lookUp. A missing X, Y or value channel is
    // accepted here and raised by validate; a missing filter channel just drops that filter.
    const auto find = [&](const ChannelName& name) -> LogChannelPtr {
        return name.empty() ? LogChannelPtr() : lookUp(name);
    };
    x_.setChannel(find(options.xChannel));
    y_.setChannel(find(options.yChannel));
    value_.setChannel(find(options.valueChannel));
    filters_.clear();
    for (const LogMapFilterOptions& f : options.filters) {
        LogChannelPtr channel = find(f.filterChannel);
        if (!channel)
            continue;
        Filter& filter = filters_.emplace_back();
        // Two readers on one channel: values follows the samples forward, while reader jumps back
        // for the hold time without disturbing it.
        filter.reader.setChannel(channel);
        filter.values.setChannel(channel);
        filter.min = f.filterMin;
        filter.max = f.filterMax;
        filter.hold = f.filterHold;
    }
    latency_ = msToNs(options.valueLatency);
    valueMin_ = options.valueMin;
    valueMax_ = options.valueMax;
    windowSize_ = options.windowSize;
}

void LogMapAccumulator::setAxes(std::vector<double> xBreakpoints, std::vector<double> yBreakpoints)
{
    xAxis_.setBreakpoints(std::move(xBreakpoints));
    yAxis_.setBreakpoints(std::move(yBreakpoints));
}

void LogMapAccumulator::validate()
{
    // Starts a fresh pass by zeroing the sites. accumulate and accumulateAll call this themselves
    // only while values_ is empty, so after new axes the caller has to validate again or the
    // arrays keep the old size.
    const std::size_t sites = xAxis_.count() * yAxis_.count();
    values_.assign(sites, 0.0);
    weights_.assign(sites, 0.0);
    if (!xAxis_.isMonotonic())
        throw korr::Exception(korr::String("X axis is not monotonic"));
    if (!yAxis_.isMonotonic())
        throw korr::Exception(korr::String("Y axis is not monotonic"));
    if (sites == 0)
        throw korr::Exception(korr::String("No sites defined"));
    xRange_[0] = xAxis_.first();
    xRange_[1] = xAxis_.last();
    yRange_[0] = yAxis_.first();
    yRange_[1] = yAxis_.last();
    if (!x_.channel())
        throw korr::Exception(korr::String("Invalid X channel"));
    if (!y_.channel())
        throw korr::Exception(korr::String("Invalid Y channel"));
    if (!value_.channel())
        throw korr::Exception(korr::String("Invalid Value channel"));
    seek(startTime_);
}

TimeValue LogMapAccumulator::endOfLast(TimeValue own, TimeValue before) const
{
    // With a period of 10 ms a last sample at 500 ms ends at 510. Without a period, samples at 480
    // and 500 let the last one end at 520. A lone sample ends where it starts, gets no duration
    // and is dropped by the callers.
    if (value_.period() > 0)
        return own + value_.period();
    // A channel of variable rate tells no period: its last sample lasts as
    // long as the step that led to it (a lone sample has none to go by).
    return before != kNoTime && before < own ? own + (own - before) : own;
}

TimeValue LogMapAccumulator::takenAt(std::int64_t first, std::size_t k) const
{
    // The time of the sample before chunk entry k: the entry before it, or
    // for the first entry the sample the previous step took last.
    if (k == 0)
        return taken_;
    // Entry k - 1 is then sample 0 of the channel, the leading one, which must not serve as a step
    // for endOfLast.
    if (value_.hasLeadingSample() && first + std::int64_t(k) - 1 == 0)
        return kNoTime;
    return chunkTimes_[k - 1];
}

void LogMapAccumulator::seek(TimeValue time)
{
    // The reader jumps, so the sample taken before no longer precedes the next one and its time
    // must not feed endOfLast.
    taken_ = takenBefore_ = kNoTime;
    if (!value_.channel())
        return;
    if (time <= 0 || !value_.seekTime(time)) {
        value_.rewind();
        return;
    }
    // seekTime lands on the last sample before a time between samples.
    if (value_.hasCurrent() && value_.currentTime() < time)
        value_.advance();
}

void LogMapAccumulator::rewind()
{
    taken_ = takenBefore_ = kNoTime;
    if (value_.channel())
        value_.rewind();
    resetFilters();
}

void LogMapAccumulator::resetFilters()
{
    for (Filter& filter : filters_) {
        filter.outOfRange = false;
        filter.scanned = false;
        // Zero is a neutral start: shifted times below zero never reach the filters, so it cannot
        // look like a time ahead of the sample.
        filter.lastOutTime = 0.0;
        filter.lookedBackTo = std::numeric_limits<TimeValue>::min();
    }
}

// Needed because the filter may have left its range between two value samples, or before the first
// one. With a hold of 200 ms, a sample at 1000 ms reads from 800 up to 1000; the next at 1050 ms
// would start at 850 but resumes at 1000.
void LogMapAccumulator::lookBack(Filter& filter, TimeValue shifted)
{
    // Reads the filter's samples from `hold` before the sample up to it; a
    // stretch an earlier look-back read is not read again.
    const TimeValue from = std::max(shifted - msToNs(filter.hold), filter.lookedBackTo);
    if (from >= shifted)
        return;
    filter.lookedBackTo = shifted;
    SampleCursor& r = filter.reader;
    if (from <= 0 || !r.seekTime(from))
        r.rewind();
    // The reader may start before the stretch, after a rewind or when no sample lies exactly at
    // from, so earlier samples are passed over. The sample at shifted itself is left to the
    // caller, which has already checked it.
    for (; r.hasCurrent() && r.currentTime() < shifted; r.advance()) {
        if (r.currentTime() < from)
            continue;
        const double w = r.currentValue();
        if (w < filter.min || w > filter.max) {
            filter.outOfRange = true;
            filter.scanned = true;
            filter.lastOutTime = double(r.currentTime()) / kNsPerMs;
            return;
        }
    }
}

bool LogMapAccumulator::nextSample(LogMapSample& sample)
{
    // The end of the range is exclusive and compared with the sample's own time, not the shifted
    // one.
    if (!value_.channel() || !value_.hasCurrent() || value_.currentTime() >= endTime_)
        return false;
    sample.value = value_.currentValue();
    const TimeValue time = value_.currentTime();
    // Both times are noted before the reader advances, since accumulateOne needs the sample before
    // this one if it turns out to be the last.
    takenBefore_ = taken_;
    taken_ = value_.hasLeadingSample() && value_.index() == 0 ? kNoTime : time;
    value_.advance();
    // With a latency of 100 ms, a value logged at 500 ms is placed at the X and Y of 400 ms.
    sample.time = time - latency_;
    const double s = double(sample.time) / kNsPerMs;
    sample.excluded = false;
    sample.x = sample.y = std::numeric_limits<double>::quiet_NaN();
    // Still returns true: the sample is used up but excluded, and the caller goes on to the next
    // one. The filters are not touched.
    if (sample.time < 0) {
        sample.excluded = true;
        return true;
    }
    // Written as a negated test so that a NaN value is excluded as well when a range is set.
    if (valueMin_ != valueMax_ && !(sample.value >= valueMin_ && sample.value <= valueMax_))
        sample.excluded = true;
    for (Filter& filter : filters_) {
        const double w = filter.values.at(sample.time);
        // An out time ahead of the sample means the pass has stepped back in time, so what the
        // filter remembers no longer applies.
        if (filter.lastOutTime > s) {
            filter.lastOutTime = 0.0;
            filter.outOfRange = false;
            filter.scanned = false;
            filter.lookedBackTo = std::numeric_limits<TimeValue>::min();
        }
        if (w < filter.min || w > filter.max) {
            sample.excluded = true;
            filter.lastOutTime = s;
            filter.outOfRange = true;
            filter.scanned = true;
        } else if (filter.hold != 0.0) {
            if (!filter.scanned)
                lookBack(filter, sample.time);
            // Both sides are in ms. With a hold of 200 and the filter out at 1000, a sample at
            // 1150 is excluded and one at 1200 passes.
            if (filter.outOfRange && s - filter.lastOutTime < filter.hold)
                sample.excluded = true;
        }
    }
    if (!sample.excluded) {
        sample.x = x_.at(sample.time);
        sample.y = y_.at(sample.time);
    }
    return true;
}

// Without a window, or until it is full, this is a running weighted average: weight 30 at 10 plus
// 10 at 20 gives 12.5 with weight 40. Once full, the new sample pushes out as much old weight:
// window 100 at 10 plus 25 at 20 gives 12.5, weight staying 100. A sample heavier than the window
// replaces the value.
void LogMapAccumulator::addToSite(std::size_t index, double w, double value)
{
    double& G = weights_[index];
    double& V = values_[index];
    const double E = windowSize_;
    if (E == 0.0 || G + w < E) {
        V = (w * value + G * V) / (G + w);
        G += w;
    } else {
        V = w <= E ? (w * value + V * (E - w)) / E : value;
        G = E;
    }
}

void LogMapAccumulator::accumulateOne()
{
    LogMapSample sample;
    if (!nextSample(sample) || sample.excluded || std::isnan(sample.value))
        return;
    if (!between(sample.x, xRange_) || !between(sample.y, yRange_))
        return;
    const SiteAxisLookup lx = xAxis_.lookup(sample.x);
    const SiteAxisLookup ly = yAxis_.lookup(sample.y);
    // The time the sample stands for: up to the next value sample, from the
    // sample's own time (the latency moves where a sample lands, not how
    // long it lasts); the last sample lasts as endOfLast says.
    const TimeValue own = sample.time + latency_;
    const TimeValue next =
        value_.hasCurrent() ? value_.currentTime() : endOfLast(own, takenBefore_);
    const double d = double(next - own) / kNsPerMs;
    // Drops samples that share their time with the next one and a lone last sample; a zero weight
    // on an empty site would divide zero by zero.
    if (!(d > 0.0))
        return;
    addAround(lx, ly, d, sample.value);
}

// The four shares add up to 1, so no weight is lost: fractions 0.25 in x and 0.5 in y give 0.375,
// 0.375, 0.125 and 0.125. A corner with no share is skipped, as it would make an empty site 0/0.
void LogMapAccumulator::addAround(const SiteAxisLookup& lx, const SiteAxisLookup& ly, double weight,
                                  double value)
{
    const std::size_t nx = xAxis_.count();
    const double fx = lx.fraction;
    const double fy = ly.fraction;
    const struct
    {
        std::size_t xi, yi;
        double share;
    } corners[4] = {{lx.i0, ly.i0, (1 - fx) * (1 - fy)},
                    {lx.i0, ly.i1, (1 - fx) * fy},
                    {lx.i1, ly.i0, fx * (1 - fy)},
                    {lx.i1, ly.i1, fx * fy}};
    for (const auto& c : corners)
        if (c.share != 0.0)
            addToSite(c.yi * nx + c.xi, c.share * weight, value);
}

void LogMapAccumulator::accumulate(std::int64_t count)
{
    if (values_.empty())
        validate();
    // A constant channel goes sample by sample instead of through the chunks.
    if (!value_.channel() || value_.isConstant()) {
        for (std::int64_t i = 0; i < count; ++i) {
            if (!value_.hasCurrent() || value_.currentTime() >= endTime_)
                break;
            accumulateOne();
        }
        return;
    }
    // What accumulateOne does sample by sample, a chunk of value samples at
    // a time: X, Y and the filters are read at the chunk's shifted times in
    // one go each, then the samples are taken in order with the same rules
    // and the same arithmetic, so both give the same sites bit for bit.
    if (!value_.hasCurrent())
        return;
    // The chunks are read by index from here on; the reader's own position is only brought up to
    // date at the end.
    std::int64_t index = value_.index();
    constexpr std::size_t kChunk = SampleFollower::kChunk;
    chunkValues_.resize(kChunk + 1);
    chunkTimes_.resize(kChunk + 1);
    chunkShifted_.resize(kChunk);
    chunkX_.resize(kChunk);
    chunkY_.resize(kChunk);
    chunkFilters_.resize(filters_.size() * kChunk);
    chunkPlaced_.resize(kChunk);
    bool end = false;
    while (count > 0 && !end) {
        const std::size_t want = std::size_t(std::min<std::int64_t>(count, std::int64_t(kChunk)));
        // One more than taken: the next sample's time ends the last one.
        const std::size_t n =
            value_.readDoubles(index, want + 1, chunkValues_.data(), chunkTimes_.data());
        // n counts what was read, m what is taken. With 3 wanted and 5 left, n is 4 and m is 3.
        // Getting no more than wanted means the data has run out.
        std::size_t m = std::min(n, want);
        for (std::size_t k = 0; k < m; ++k)
            if (chunkTimes_[k] >= endTime_) {
                m = k;
                end = true;
                break;
            }
        if (n <= want)
            end = true;
        if (m == 0)
            break;
        for (std::size_t k = 0; k < m; ++k)
            chunkShifted_[k] = chunkTimes_[k] - latency_;
        // Each filter has a row of kChunk entries, so filter f at sample k is at f * kChunk + k.
        for (std::size_t f = 0; f < filters_.size(); ++f)
            filters_[f].values.atEach(chunkShifted_.data(), m, &chunkFilters_[f * kChunk]);
        x_.atEach(chunkShifted_.data(), m, chunkX_.data());
        y_.atEach(chunkShifted_.data(), m, chunkY_.data());
        std::size_t placed = 0;
        // Same checks in the same order as nextSample and accumulateOne; a change to either path
        // has to be made in both, or their sites differ.
        for (std::size_t k = 0; k < m; ++k) {
            const TimeValue shifted = chunkShifted_[k];
            if (shifted < 0)
                continue;
            const double value = chunkValues_[k];
            const double s = double(shifted) / kNsPerMs;
            bool excluded = valueMin_ != valueMax_ && !(value >= valueMin_ && value <= valueMax_);
            for (std::size_t f = 0; f < filters_.size(); ++f) {
                Filter& filter = filters_[f];
                const double w = chunkFilters_[f * kChunk + k];
                if (filter.lastOutTime > s) {
                    filter.lastOutTime = 0.0;
                    filter.outOfRange = false;
                    filter.scanned = false;
                    filter.lookedBackTo = std::numeric_limits<TimeValue>::min();
                }
                if (w < filter.min || w > filter.max) {
                    excluded = true;
                    filter.lastOutTime = s;
                    filter.outOfRange = true;
                    filter.scanned = true;
                } else if (filter.hold != 0.0) {
                    if (!filter.scanned)
                        lookBack(filter, shifted);
                    if (filter.outOfRange && s - filter.lastOutTime < filter.hold)
                        excluded = true;
                }
            }
            if (excluded || std::isnan(value))
                continue;
            const double x = chunkX_[k], y = chunkY_[k];
            if (!between(x, xRange_) || !between(y, yRange_))
                continue;
            const SiteAxisLookup lx = xAxis_.lookup(x);
            const SiteAxisLookup ly = yAxis_.lookup(y);
            const TimeValue own = chunkTimes_[k];
            // The next sample's time is used even when it lies past the end of the range, so the
            // range picks samples without shortening the last one.
            const TimeValue next =
                k + 1 < n ? chunkTimes_[k + 1] : endOfLast(own, takenAt(index, k));
            const double d = double(next - own) / kNsPerMs;
            if (!(d > 0.0))
                continue;
            chunkPlaced_[placed++] = {lx, ly, d, value};
        }
        // Added in the order taken: with a window, and in rounding, the result depends on the
        // order.
        for (std::size_t i = 0; i < placed; ++i) {
            const Placed& p = chunkPlaced_[i];
            addAround(p.lx, p.ly, p.weight, p.value);
        }
        // takenBefore_ has to be set first: for m of 1, takenAt returns the old taken_, which the
        // next line overwrites. Both need index and chunkTimes_ as they stood for this chunk.
        takenBefore_ = takenAt(index, m - 1);
        taken_ = takenAt(index, m);
        index += std::int64_t(m);
        count -= std::int64_t(m);
    }
    // Leaves the reader at the first sample not taken, so a later accumulate or nextSample carries
    // on from there.
    value_.seekIndex(index);
}

void LogMapAccumulator::accumulateAll()
{
    if (values_.empty())
        validate();
    // Returns to the start even if samples were taken since validate. The sample count is only an
    // upper bound; the end of the range can stop the pass earlier.
    seek(startTime_);
    accumulate(value_.sampleCount());
}

} // namespace lumo
