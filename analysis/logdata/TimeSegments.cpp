#include "analysis/logdata/TimeSegments.h"

#include <limits>

namespace lumo {

namespace {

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
    std::unique_ptr<Context> fresh;
    {
        std::lock_guard guard(lock_);
        if (free_.empty()) {
            if (limit_ != 0 && inUse_.size() >= limit_)
                return nullptr;
        }
    }
    // A new context is built outside the lock; it joins the free list.
    {
        std::lock_guard guard(lock_);
        if (!free_.empty()) {
            inUse_.splice(inUse_.begin(), free_, free_.begin());
            return inUse_.front().get();
        }
    }
    fresh = std::make_unique<Context>();
    std::lock_guard guard(lock_);
    if (free_.empty() && limit_ != 0 && inUse_.size() >= limit_)
        return nullptr;
    free_.push_front(std::move(fresh));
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
    double gain = 1.0;
    double offset = 0.0;
    displayConversion(channel, gain, offset);
    {
        std::lock_guard guard(lock_);
        if (channel != channel_ || version != version_ || gain != gain_ || offset != offset_) {
            channel_ = channel;
            version_ = version;
            gain_ = gain;
            offset_ = offset;
            cached_.clear();
        }
        for (const TimeSegmentRequest& cached : cached_) {
            if (cached.sameAs(request)) {
                request.boundaries = cached.boundaries;
                break;
            }
        }
    }
    const LogChannelPtr used = channel && wantsDistance ? channel : LogChannelPtr();
    if (used != context->channel || version != context->version) {
        context->map.setChannel(used);
        context->reader.setChannel(used);
        context->reader.convertTo("distance", "m");
        context->channel = used;
        context->version = version;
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

void TimeSegmentCache::computeByDistance(TimeSegmentRequest& request, Context& context,
                                         TaskProgress* progress)
{
    SampleCursor& reader = context.reader;
    if (!context.channel || !reader.hasData()) {
        request.boundaries.clear();
        return;
    }
    const std::int64_t count = request.segmentCount;
    const TRange<double> range = std::get<TRange<double>>(request.range);
    const double first = context.map.distanceAt(request.startTime + request.timeOffset) +
                         request.distanceOffset + range.start;
    const double length = range.end - range.start;
    request.boundaries.resize(static_cast<std::size_t>(count) + 1);

    // One forward pass: the reader starts at the sample before the first
    // boundary and only moves on.
    reader.seekTime(context.map.timeAt(first));
    if (!reader.hasCurrent())
        reader.seekIndex(0);
    bool havePrevious = false;
    TimeValue previousTime = 0;
    double previousValue = 0.0;
    for (std::int64_t i = 0; i <= count; ++i) {
        report(progress, i, count + 1);
        const double boundary =
            first + static_cast<double>(i) * length / static_cast<double>(count);
        // The conversion to time tells where the boundary lies; the reader
        // jumps there when that is ahead of it and walks the rest.
        if (i > 0 && reader.hasCurrent() && reader.currentValue() < boundary) {
            const TimeValue estimate = context.map.timeAtOrBefore(boundary);
            if (estimate > reader.currentTime() && reader.seekTime(estimate))
                havePrevious = false;
        }
        while (reader.hasCurrent() && reader.currentValue() < boundary) {
            havePrevious = true;
            previousTime = reader.currentTime();
            previousValue = reader.currentValue();
            reader.advance();
        }
        if (!reader.hasCurrent()) {
            // The data ends before this boundary.
            request.boundaries.resize(static_cast<std::size_t>(i));
            return;
        }
        const TimeValue time = reader.currentTime();
        const double value = reader.currentValue();
        std::int64_t position = time;
        if (havePrevious && value > previousValue) {
            const double fraction = (boundary - previousValue) / (value - previousValue);
            position =
                previousTime + static_cast<TimeValue>(fraction * double(time - previousTime));
        }
        request.boundaries[static_cast<std::size_t>(i)] = position;
    }
}

} // namespace lumo
