#pragma once
// lumo::LogMapAccumulator: fills the sites of a log map from a log.
//
// Every sample of the value channel is placed at the X and Y channels'
// values at its time less the latency and spread over the four surrounding
// sites by position (bilinear shares), each share weighted by the time the
// sample stands for (ms, up to the next value sample; the last one lasts a
// period, or on a channel without one as long as the step before it). A
// site keeps the weighted average of its values and the accumulated weight;
// with a window the weight stops at the window and the value follows the
// latest samples.
//
// A sample is excluded when its shifted time is negative, when its value
// lies outside the value range (unless the range's ends are equal), or
// while a filter channel is out of its range or within its hold time after
// it left it. A sample whose value is not a number is dropped too: it would
// turn a site's average into NaN for good.
//
// Use: bind to the options and a data source, setAxes, set the time range,
// validate (raises korr::Exception with the first failed check's message),
// then accumulate and read values() and weights() (index y × nx + x).
//
// A single thread (the builder's dialog or the XY plot worker) uses one.
#include "app/analysis_views/LogMapBuilderOptions.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/TimeValue.h"
#include "analysis/math/SiteAxis.h"
#include "app/analysis_views/SampleFollower.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace lumo {

struct LogMapSample
{
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
    // The sample's time less the latency, ns.
    TimeValue time = 0;
    bool excluded = false;
};

class LogMapAccumulator
{
public:
    static constexpr TimeValue kNoEnd = std::numeric_limits<TimeValue>::max();

    LogMapAccumulator();

    // Finds the channels by name in the source and attaches their readers;
    // only the filters whose channel exists take part, packed in order.
    void bind(const LogMapBuilderOptions& options, const LogDataSource& source);
    // The same with the channels found by `find` (null for none).
    void bind(const LogMapBuilderOptions& options,
              const std::function<LogChannelPtr(const ChannelName&)>& find);
    void setAxes(std::vector<double> xBreakpoints, std::vector<double> yBreakpoints);
    const SiteAxis& xAxis() const { return xAxis_; }
    const SiteAxis& yAxis() const { return yAxis_; }

    // The time range read (ns); by default the whole log.
    void setTimeRange(TimeValue start, TimeValue end)
    {
        startTime_ = start;
        endTime_ = end;
    }
    TimeValue startTime() const { return startTime_; }
    TimeValue endTime() const { return endTime_; }

    // Sizes values and weights to the sites (all 0), checks the axes and
    // channels and positions the value reader at the start time.
    void validate();

    // The next value sample; false at the end of the data or the range.
    bool nextSample(LogMapSample& sample);
    void accumulateOne();
    void accumulate(std::int64_t count);
    void accumulateAll();

    // The value reader at the start of the data, the filters reset.
    void rewind();
    // Positions the value reader at a time (the first sample at or after it
    // is read next).
    void seek(TimeValue time);
    void resetFilters();

    const std::vector<double>& values() const { return values_; }
    const std::vector<double>& weights() const { return weights_; }

    // What the owner reads to show progress and drive a pass.
    const SampleCursor& valueReader() const { return value_; }
    std::size_t filterCount() const { return filters_.size(); }
    TimeValue latency() const { return latency_; }
    bool hasValueChannel() const { return value_.channel() != nullptr; }

private:
    struct Filter
    {
        SampleCursor reader{256};
        SampleFollower values;
        double min = 0.0;
        double max = 0.0;
        double hold = 0.0;
        double lastOutTime = 0.0;
        bool outOfRange = false;
        bool scanned = false;
        // How far (ns) earlier look-backs read: a later one starts there.
        TimeValue lookedBackTo = std::numeric_limits<TimeValue>::min();
    };

    static constexpr TimeValue kNoTime = std::numeric_limits<TimeValue>::min();

    void lookBack(Filter& filter, TimeValue shifted);
    // Where the value channel's last sample ends, given its time and the
    // time of the sample before it (kNoTime for none).
    TimeValue endOfLast(TimeValue own, TimeValue before) const;
    TimeValue takenAt(std::int64_t first, std::size_t k) const;
    [[gnu::always_inline]] inline void addToSite(std::size_t index, double weight, double value);
    // The weight shared out over the four sites around the point, each by
    // its bilinear share (corners of no share left out).
    [[gnu::always_inline]] inline void addAround(const SiteAxisLookup& lx, const SiteAxisLookup& ly,
                                                 double weight, double value);

    SiteAxis xAxis_;
    SiteAxis yAxis_;
    SampleFollower x_;
    SampleFollower y_;
    SampleCursor value_{8192};
    std::vector<Filter> filters_;
    TimeValue latency_ = 0;
    double windowSize_ = 0.0;
    double valueMin_ = 0.0;
    double valueMax_ = 0.0;
    TimeValue startTime_ = 0;
    TimeValue endTime_ = kNoEnd;
    double xRange_[2] = {0.0, 0.0};
    double yRange_[2] = {0.0, 0.0};
    std::vector<double> values_;
    std::vector<double> weights_;
    // The chunks of accumulate: value samples (one more than taken), their
    // shifted times, X, Y and each filter's values at those times.
    std::vector<double> chunkValues_;
    std::vector<TimeValue> chunkTimes_;
    // The times of the last two value samples taken (the leading sample of
    // a channel that starts late is none); a seek forgets them.
    TimeValue taken_ = kNoTime;
    TimeValue takenBefore_ = kNoTime;
    std::vector<TimeValue> chunkShifted_;
    std::vector<double> chunkX_;
    std::vector<double> chunkY_;
    std::vector<double> chunkFilters_;
    // The samples of a chunk that reach the sites, added once the chunk's
    // samples are taken (the adding loop then holds little else).
    struct Placed
    {
        SiteAxisLookup lx, ly;
        double weight, value;
    };
    std::vector<Placed> chunkPlaced_;
};

} // namespace lumo
