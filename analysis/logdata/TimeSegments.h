#pragma once
// The time segments of a log file: for a view that draws a channel in a
// fixed number of horizontal segments, against time or against lap
// distance, the position (a nanosecond on the log's time base) of every
// segment boundary. Boundaries by distance are found in one forward pass
// over the lap-distance channel, each searched by sample index from the one
// before (the same positions as walking sample by sample); the log's cache
// keeps the last four tables and answers a request it holds from there,
// emptied when the distance channel, its data version, its sample count or
// its display conversion changes. The view's worker thread fills its request ("Read Time
// Segments").
//
// Threads: computeTimeSegments runs on the caller's worker thread, outside
// the cache's lock; several computations run at once, each with a
// computation context of its own from the cache's pool.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TaskProgress.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logs/AxisValue.h"
#include "analysis/logs/TimeValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace lumo {

struct TimeSegmentRequest
{
    // 0: no table is wanted.
    std::int32_t segmentCount = 0;
    // A time range, or a distance range (metres) for a request by distance.
    RangeVariant range;
    // The request's start in the log and the layer's time offset (ns).
    TimeValue startTime = 0;
    TimeValue timeOffset = 0;
    // The layer's distance offset (metres); 0 for a time request.
    double distanceOffset = 0.0;
    // segmentCount + 1 positions when complete; shorter when a distance
    // range goes beyond the data.
    std::vector<std::int64_t> boundaries;

    bool byDistance() const { return std::holds_alternative<TRange<double>>(range); }
    // The same request: segment count, range, start time and offsets.
    bool sameAs(const TimeSegmentRequest& other) const;
};

class TimeSegmentCache
{
public:
    // Answers the log's lap-distance channel (null without one).
    using DistanceChannel = std::function<LogChannelPtr()>;
    static constexpr std::size_t kCachedTables = 4;

    explicit TimeSegmentCache(DistanceChannel distanceChannel);
    TimeSegmentCache(const TimeSegmentCache&) = delete;
    TimeSegmentCache& operator=(const TimeSegmentCache&) = delete;

    // Completes the request's boundaries, reporting report(i, segmentCount
    // + 1) on the progress node (when given) for every boundary.
    void computeTimeSegments(TimeSegmentRequest& request, TaskProgress* progress = nullptr);

    std::size_t cachedCount() const;
    // The pool of computation contexts: free and in use.
    std::size_t freeContexts() const;
    std::size_t contextsInUse() const;
    // At most that many computations at once (0: no limit); a computation
    // beyond it gets an empty table.
    void setContextLimit(std::size_t limit);

private:
    // What one computation uses as its time/distance conversions and its
    // reader of the distance channel (values in metres).
    struct Context
    {
        TimeDistanceMap map;
        SampleCursor reader;
        LogChannelPtr channel;
        std::int64_t version = -1;
        // Reads single samples (and the one after) for the boundary search.
        SampleCursor probe{2};
        // Where the distance channel stops rising, for the channel's version
        // above: the indexes of the samples that are below the one before
        // them (or are not numbers, or follow one that is not), in order,
        // and the number of samples read. Between two of them the values
        // never fall, so a boundary is found there by searching the index.
        std::vector<std::int64_t> breaks;
        std::int64_t scanned = 0;
        bool scannedValid = false;
        // The channel's sample count when it was read (a channel that grows
        // is read again).
        std::int64_t scannedOf = -1;
        // Too many breaks for the search to pay: the boundaries are walked.
        bool walkOnly = false;
    };
    class BoundarySearch;
    // Reads the distance channel once for the context's channel version and
    // notes where it stops rising.
    static void scanBreaks(Context& context);
    Context* takeContext();
    void giveBack(Context* context);
    void computeByTime(TimeSegmentRequest& request, Context& context, bool distance,
                       TaskProgress* progress);
    void computeByDistance(TimeSegmentRequest& request, Context& context, TaskProgress* progress);

    DistanceChannel distanceChannel_;
    mutable std::recursive_mutex lock_;
    LogChannelPtr channel_;
    std::int64_t version_ = -1;
    std::int64_t samples_ = -1;
    double gain_ = 1.0;
    double offset_ = 0.0;
    // Most recent first.
    std::list<TimeSegmentRequest> cached_;
    std::list<std::unique_ptr<Context>> free_;
    std::list<std::unique_ptr<Context>> inUse_;
    std::size_t limit_ = 0;
};

} // namespace lumo
