#include "analysis/logdata/TimeSegments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

// Samples per block of the scan for breaks.
constexpr std::uint32_t kScanBlock = 65536;

// start + i x span / count without overflow: the product is taken in 128
// bits and the position kept within the 64-bit range.
std::int64_t timeBoundary(std::int64_t start, std::int64_t span, std::int64_t i, std::int64_t count)
{
    const __int128 position =
        static_cast<__int128>(start) + static_cast<__int128>(i) * span / count;
    if (position > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (position < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(position);
}

// The gain and offset of the channel's display conversion (1 and 0 without
// a channel).
void displayConversion(const LogChannelPtr& channel, double& gain, double& offset)
{
    gain = 1.0;
    offset = 0.0;
    if (!channel)
        return;
    SampleCursor cursor(1);
    cursor.setChannel(channel);
    cursor.loadConversion();
    const korr::units::LinearConversion& conversion = cursor.conversion();
    offset = conversion.apply(0.0);
    gain = conversion.apply(1.0) - offset;
}

void report(TaskProgress* progress, std::int64_t i, std::int64_t total)
{
    if (progress)
        progress->report(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(total));
}

} // namespace

bool TimeSegmentRequest::sameAs(const TimeSegmentRequest& other) const
{
    return segmentCount == other.segmentCount && range == other.range &&
           startTime == other.startTime && timeOffset == other.timeOffset &&
           distanceOffset == other.distanceOffset;
}

TimeSegmentCache::TimeSegmentCache(DistanceChannel distanceChannel)
    : distanceChannel_(std::move(distanceChannel))
{
    free_.push_back(std::make_unique<Context>());
}

std::size_t TimeSegmentCache::cachedCount() const
{
    std::lock_guard guard(lock_);
    return cached_.size();
}

std::size_t TimeSegmentCache::freeContexts() const
{
    std::lock_guard guard(lock_);
    return free_.size();
}

std::size_t TimeSegmentCache::contextsInUse() const
{
    std::lock_guard guard(lock_);
    return inUse_.size();
}

void TimeSegmentCache::setContextLimit(std::size_t limit)
{
    std::lock_guard guard(lock_);
    limit_ = limit;
}

TimeSegmentCache::Context* TimeSegmentCache::takeContext()
{
    std::lock_guard guard(lock_);
    if (free_.empty()) {
        if (limit_ != 0 && inUse_.size() >= limit_)
            return nullptr;
        free_.push_front(std::make_unique<Context>());
    }
    inUse_.splice(inUse_.begin(), free_, free_.begin());
    return inUse_.front().get();
}

void TimeSegmentCache::giveBack(Context* context)
{
    std::lock_guard guard(lock_);
    for (auto it = inUse_.begin(); it != inUse_.end(); ++it) {
        if (it->get() == context) {
            free_.splice(free_.end(), inUse_, it);
            return;
        }
    }
}

void TimeSegmentCache::computeTimeSegments(TimeSegmentRequest& request, TaskProgress* progress)
{
    if (request.segmentCount <= 0) {
        request.boundaries.clear();
        return;
    }
    Context* context = takeContext();
    if (!context) {
        request.boundaries.clear();
        return;
    }
    struct GiveBack
    {
        TimeSegmentCache* cache;
        Context* context;
        ~GiveBack() { cache->giveBack(context); }
    } giveBack{this, context};

    const bool byDistance = request.byDistance();
    const bool wantsDistance = byDistance || request.distanceOffset != 0.0;
    // Outside the lock: asking the log and reading the description.
    const LogChannelPtr channel = distanceChannel_();
    const std::int64_t version = channel ? channel->compiledVersion() : -1;
    const std::int64_t samples = channel ? static_cast<std::int64_t>(channel->sampleCount()) : -1;
    double gain = 1.0;
    double offset = 0.0;
    displayConversion(channel, gain, offset);
    {
        std::lock_guard guard(lock_);
        // A channel that has grown since may reach further: its tables are
        // computed again.
        if (channel != channel_ || version != version_ || samples != samples_ || gain != gain_ ||
            offset != offset_) {
            channel_ = channel;
            version_ = version;
            samples_ = samples;
            gain_ = gain;
            offset_ = offset;
            cached_.clear();
        }
        for (auto cached = cached_.begin(); cached != cached_.end(); ++cached) {
            if (cached->sameAs(request)) {
                // A table in the cache is the answer: it becomes the most
                // recent one.
                request.boundaries = cached->boundaries;
                cached_.splice(cached_.begin(), cached_, cached);
                return;
            }
        }
    }
    const LogChannelPtr used = channel && wantsDistance ? channel : LogChannelPtr();
    if (used != context->channel || version != context->version) {
        context->map.setChannel(used);
        context->reader.setChannel(used);
        context->reader.convertTo("distance", "m");
        context->probe.setChannel(used);
        context->probe.setConversion(context->reader.conversion());
        context->channel = used;
        context->version = version;
        context->breaks.clear();
        context->scanned = 0;
        context->scannedValid = false;
        context->walkOnly = false;
    }

    if (byDistance)
        computeByDistance(request, *context, progress);
    else
        computeByTime(request, *context, wantsDistance && used, progress);

    std::lock_guard guard(lock_);
    if (cached_.size() >= kCachedTables) {
        cached_.back() = request;
        cached_.splice(cached_.begin(), cached_, std::prev(cached_.end()));
    } else {
        cached_.push_front(request);
    }
}

void TimeSegmentCache::computeByTime(TimeSegmentRequest& request, Context& context, bool distance,
                                     TaskProgress* progress)
{
    const std::int64_t count = request.segmentCount;
    const TRange<TimeValue> range = std::get<TRange<TimeValue>>(request.range);
    TimeValue start = request.startTime + request.timeOffset;
    if (distance && request.distanceOffset != 0.0)
        start = context.map.timeAt(context.map.distanceAt(start) + request.distanceOffset);
    const std::int64_t first = timeBoundary(range.start, start, 1, 1);
    const __int128 span = static_cast<__int128>(range.end) - range.start;
    const std::int64_t clampedSpan =
        span > std::numeric_limits<std::int64_t>::max()   ? std::numeric_limits<std::int64_t>::max()
        : span < std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::min()
                                                          : static_cast<std::int64_t>(span);
    request.boundaries.resize(static_cast<std::size_t>(count) + 1);
    for (std::int64_t i = 0; i <= count; ++i) {
        request.boundaries[static_cast<std::size_t>(i)] =
            timeBoundary(first, clampedSpan, i, count);
        report(progress, i, count + 1);
    }
}

void TimeSegmentCache::scanBreaks(Context& context)
{
    context.breaks.clear();
    context.scanned = 0;
    context.walkOnly = false;
    context.scannedValid = true;
    context.scannedOf = static_cast<std::int64_t>(context.channel->sampleCount());
    // The scan reads the values as stored and converts them itself.
    SampleCursor scan(context.channel, kScanBlock);
    // More breaks than this and searching run by run costs more than
    // walking.
    const std::size_t limit = static_cast<std::size_t>(context.reader.sampleCount() / 32) + 64;
    // The values as the reader hands them out (currentValue).
    const korr::units::LinearConversion conversion = context.reader.conversion();
    const bool identity = conversion.isIdentity();
    double before = 0.0;
    // A break at `index`; false once there are too many for the search.
    const auto breakAt = [&](std::int64_t index) {
        if (context.breaks.size() >= limit) {
            context.walkOnly = true;
            std::vector<std::int64_t>().swap(context.breaks);
            return false;
        }
        context.breaks.push_back(index);
        return true;
    };
    // A break where a value does not reach the one before it.
    const auto note = [&](std::int64_t index, double value) {
        if (index > 0 && !(value >= before) && !breakAt(index))
            return false;
        before = value;
        return true;
    };
    // Plain doubles straight into an array a block at a time; any others,
    // and the rest once the channel stops reading that way, from the blocks.
    std::int64_t next = 0;
    if (scan.readsPlainDoubles()) {
        std::vector<double> values(kScanBlock);
        for (;;) {
            const std::int64_t got = scan.readPlainDoubles(next, kScanBlock, values.data());
            if (got < 0)
                break;
            if (got == 0)
                return;
            // The same rule as note(), in a loop that calls out only at a
            // break: most blocks have none.
            if (!identity)
                for (std::int64_t k = 0; k < got; ++k)
                    values[static_cast<std::size_t>(k)] =
                        values[static_cast<std::size_t>(k)] * conversion.m + conversion.c;
            const double* block = values.data();
            for (std::int64_t k = 0; k < got; ++k) {
                const double value = block[k];
                if (!(value >= before) && next + k > 0 && !breakAt(next + k))
                    return;
                before = value;
            }
            next += got;
            context.scanned = next;
        }
    }
    scan.seekIndex(next);
    while (scan.hasCurrent()) {
        const SampleBlock& block = scan.currentBlock();
        const std::uint32_t from = scan.position();
        const std::int64_t firstIndex = scan.index() - from;
        const std::size_t count = block.count();
        for (std::size_t j = from; j < count; ++j) {
            double value = std::numeric_limits<double>::quiet_NaN();
            if (j < block.decoded.size()) {
                value = typedNumberToDouble(korr::TypedNumber::unpack(block.decoded[j].data()));
                if (!identity)
                    value = value * conversion.m + conversion.c;
            }
            if (!note(firstIndex + static_cast<std::int64_t>(j), value))
                return;
        }
        context.scanned = firstIndex + static_cast<std::int64_t>(count);
        scan.advance(count - from);
    }
}

// The forward pass's position on the distance channel: the sample the last
// boundary reached, its value and time, and the sample before it once the
// pass has gone past that one.
class TimeSegmentCache::BoundarySearch
{
public:
    BoundarySearch(Context& context, std::int64_t start)
        : context_(context), probe_(context.probe), start_(start), index_(start),
          end_(context.scanned)
    {
        if (start < 0)
            return;
        probe_.seekIndex(start);
        valid_ = probe_.hasCurrent();
        value_ = probe_.currentValue();
        time_ = probe_.currentTime();
    }

    // Moves on to the first sample from the current one whose value reaches
    // the boundary; false when the data ends before it.
    bool reach(double boundary)
    {
        if (!valid_)
            return false;
        if (!(value_ < boundary))
            return true;
        const std::int64_t found = context_.walkOnly ? walk(boundary) : search(boundary);
        valid_ = found > index_ && moveTo(found);
        return valid_;
    }

    TimeValue time() const { return time_; }
    double value() const { return value_; }
    bool hasPrevious() const { return index_ > start_; }
    TimeValue previousTime() const { return previousTime_; }
    double previousValue() const { return previousValue_; }

private:
    // A channel of plain doubles answers single samples straight, without
    // a block; one that stops reading that way goes on through the blocks.
    bool valueAt(std::int64_t index, double& value)
    {
        if (plain_) {
            const std::int64_t got = probe_.readPlainDoubles(index, 1, &value);
            if (got >= 0)
                return got == 1;
            plain_ = false;
        }
        probe_.seekIndex(index);
        if (!probe_.hasCurrent())
            return false;
        value = probe_.currentValue();
        return true;
    }

    // Sample by sample, for a channel that falls too often; -1 at the end.
    std::int64_t walk(double boundary)
    {
        SampleCursor& reader = context_.reader;
        reader.seekIndex(index_ + 1);
        while (reader.hasCurrent() && reader.currentValue() < boundary)
            reader.advance();
        return reader.hasCurrent() ? reader.index() : -1;
    }

    // Run by run: within a run the values never fall, so its last value
    // tells whether the boundary lies in it and the index is searched
    // there; -1 at the end of the data.
    std::int64_t search(double boundary)
    {
        const std::vector<std::int64_t>& breaks = context_.breaks;
        std::int64_t from = index_;
        double fromValue = value_;
        for (;;) {
            const auto next = std::upper_bound(breaks.begin(), breaks.end(), from);
            const std::int64_t end = next == breaks.end() ? end_ : std::min(*next, end_);
            if (end - 1 > from) {
                if (runEnd_ != end) {
                    if (!valueAt(end - 1, runLast_))
                        return -1;
                    runEnd_ = end;
                }
                if (!(runLast_ < boundary))
                    return searchRun(from, fromValue, end - 1, runLast_, boundary);
            }
            if (end >= end_)
                return -1;
            double value = 0.0;
            if (!valueAt(end, value))
                return -1;
            if (!(value < boundary))
                return end;
            from = end;
            fromValue = value;
        }
    }

    // The first index in (low, high] whose value reaches the boundary, the
    // values rising from below it at `low` to at least it at `high`: by
    // interpolation, every step that does not halve the interval followed
    // by a bisection.
    std::int64_t searchRun(std::int64_t low, double lowValue, std::int64_t high, double highValue,
                           double boundary)
    {
        bool bisect = false;
        while (high - low > 1) {
            const std::int64_t width = high - low;
            std::int64_t probe = low + width / 2;
            if (!bisect) {
                const double f = (boundary - lowValue) / (highValue - lowValue);
                if (std::isfinite(f) && f >= 0.0 && f <= 1.0)
                    probe = std::clamp<std::int64_t>(
                        low + static_cast<std::int64_t>(f * static_cast<double>(width)), low + 1,
                        high - 1);
            }
            double value = 0.0;
            if (!valueAt(probe, value))
                return -1;
            if (value < boundary) {
                low = probe;
                lowValue = value;
            } else {
                high = probe;
                highValue = value;
            }
            bisect = !bisect && (high - low) * 2 > width;
        }
        return high;
    }

    bool moveTo(std::int64_t index)
    {
        if (plain_) {
            // The sample and the one before it in one read.
            double values[2];
            TimeValue times[2];
            const bool previous = index > start_;
            const std::int64_t want = previous ? 2 : 1;
            const std::int64_t got = probe_.readPlainDoubles(
                previous ? index - 1 : index, static_cast<std::size_t>(want), values, times);
            if (got >= 0) {
                if (got != want)
                    return false;
                if (previous) {
                    previousValue_ = values[0];
                    previousTime_ = times[0];
                }
                index_ = index;
                value_ = values[want - 1];
                time_ = times[want - 1];
                return true;
            }
            plain_ = false;
        }
        if (index > start_) {
            probe_.seekIndex(index - 1);
            if (!probe_.hasCurrent())
                return false;
            previousValue_ = probe_.currentValue();
            previousTime_ = probe_.currentTime();
            if (!probe_.advance())
                return false;
        } else {
            probe_.seekIndex(index);
            if (!probe_.hasCurrent())
                return false;
        }
        index_ = index;
        value_ = probe_.currentValue();
        time_ = probe_.currentTime();
        return true;
    }

    Context& context_;
    SampleCursor& probe_;
    bool plain_ = probe_.readsPlainDoubles();
    const std::int64_t start_;
    std::int64_t index_;
    const std::int64_t end_;
    bool valid_ = false;
    double value_ = 0.0;
    TimeValue time_ = 0;
    double previousValue_ = 0.0;
    TimeValue previousTime_ = 0;
    // The last value of the run that ends at runEnd_ (read once per run).
    std::int64_t runEnd_ = -1;
    double runLast_ = 0.0;
};

void TimeSegmentCache::computeByDistance(TimeSegmentRequest& request, Context& context,
                                         TaskProgress* progress)
{
    SampleCursor& reader = context.reader;
    if (!context.channel || !reader.hasData()) {
        request.boundaries.clear();
        return;
    }
    if (!context.scannedValid ||
        context.scannedOf != static_cast<std::int64_t>(context.channel->sampleCount()))
        scanBreaks(context);
    const std::int64_t count = request.segmentCount;
    const TRange<double> range = std::get<TRange<double>>(request.range);
    const double first = context.map.distanceAt(request.startTime + request.timeOffset) +
                         request.distanceOffset + range.start;
    const double length = range.end - range.start;
    request.boundaries.resize(static_cast<std::size_t>(count) + 1);

    // One forward pass: it starts at the sample before the first boundary
    // and each boundary is searched from the sample the one before reached.
    // A boundary lies at the first sample from there whose value reaches it
    // (a value that is not a number counts as reaching it), between that
    // sample and the one before it when the pass has passed over that one.
    reader.seekTime(context.map.timeAt(first));
    if (!reader.hasCurrent())
        reader.seekIndex(0);
    const std::int64_t start = reader.hasCurrent() ? reader.index() : -1;
    BoundarySearch search(context, start);
    for (std::int64_t i = 0; i <= count; ++i) {
        report(progress, i, count + 1);
        const double boundary =
            first + static_cast<double>(i) * length / static_cast<double>(count);
        if (!search.reach(boundary)) {
            // The data ends before this boundary.
            request.boundaries.resize(static_cast<std::size_t>(i));
            return;
        }
        std::int64_t position = search.time();
        if (search.hasPrevious() && search.value() > search.previousValue()) {
            const double fraction =
                (boundary - search.previousValue()) / (search.value() - search.previousValue());
            position =
                search.previousTime() +
                static_cast<TimeValue>(fraction * double(search.time() - search.previousTime()));
        }
        request.boundaries[static_cast<std::size_t>(i)] = position;
    }
}

} // namespace lumo
