#pragma once
// The reduction of one channel's samples to a few points per pixel column,
// as a log view's plotting workers compute it.
//
// The request's time segments give the columns: column i covers [b[i],
// b[i+1]) in nanoseconds. Each column gives one to three points (at most
// five per column over the whole trace): the low and high of its samples,
// the higher first for a falling column (its last value below its first);
// a column before the first sample gives two gap points (NaN); a column
// without a sample of its own repeats the last value. A column with exactly
// one sample time that lies inside it carries the single-sample flag.
// The first column also takes in the sample at or before its start (the
// following ones leave it to the column before); when that is the only
// sample to reach it, the column has the channel's value at its start,
// interpolated by the channel's kind (linear, cosine, cubic) or held.
// Values are scaled with the channel's display conversion. A single-valued
// channel gives its one value (unscaled) in every column.
//
// The samples come in windows of 2,048 through the cursor's bulk read of
// doubles; a channel of another kind still reads through the cursor's
// blocks, with the same values.
//
// With peak data asked for, and at least one peak block per column over
// the view, the columns come from the blocks instead (their low and high
// joined to the column before so that the line stays continuous), reading
// no sample.
//
// A computation stops when the cancel flag or the stop flag is set, and
// then reports nothing. It publishes its points so far at most once per
// second through `publish`.
//
// Any thread; the channel locks itself.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logs/AxisValue.h"
#include "analysis/logs/TimeValue.h"
#include "app/analysis_views/LogTraceFuture.h"
#include "core/foundation/base/GuardedObject.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumo {

struct TracePoint
{
    static constexpr std::uint32_t kSingleSample = 0x80000000u;
    static constexpr std::uint32_t kColumnMask = 0x7FFFFFFFu;

    // The column in the low 31 bits, the single-sample flag in bit 31.
    std::uint32_t word = 0;
    double value = 0.0;

    std::uint32_t column() const { return word & kColumnMask; }
    bool singleSample() const { return (word & kSingleSample) != 0; }
};

struct TracePoints
{
    std::vector<TracePoint> points;
    // The samples consumed, less those that repeated the time of their
    // column's first sample; -1 beyond 32 bits; 1 for a single-valued
    // channel, 0 from peak data.
    std::int32_t sampleCount = 0;
    std::int32_t spare = 0;
};

struct TraceRequest
{
    LogChannelPtr channel;
    // Column boundaries in nanoseconds: columns + 1 of them (the view thread
    // fills them from the view range).
    std::vector<TimeValue> segments;
    std::int32_t columnCount = 0;
    bool usePeakData = false;

    // ---- As the view thread takes it ----
    // The view range (a time range, or a distance range) and the layer's
    // time offset, from which the segments are read.
    RangeVariant viewRange;
    TimeValue layerTimeOffset = 0;
    // The log whose data source holds the channel; a request without one
    // completes at once with an empty result.
    korr::RCPtr<LogFile> log;
    korr::RCPtr<LogTraceFuture> future;
    TracePoints result;
};

struct TraceControl
{
    const std::atomic<bool>* cancelled = nullptr;
    const std::atomic<bool>* stopped = nullptr;
    // The points so far, at most once per `publishInterval`.
    std::function<void(const TracePoints&)> publish;
    std::chrono::steady_clock::duration publishInterval = std::chrono::seconds(1);
    // The samples read from the channel, for a caller that counts them.
    std::uint64_t* samplesRead = nullptr;
};

// The points of the request; nothing when it has no time segments or is
// cancelled. A request without a channel gives an empty result.
std::optional<TracePoints> computeTrace(const TraceRequest& request,
                                        const TraceControl& control = {});

// The trace of `request` after a pan: the columns whose boundaries it shares
// with an earlier trace (`previous`, computed over `previousSegments`) are
// taken from it, only the others are computed, so a pan by a few columns
// reads only their samples. The points equal those of a full computation
// (neither first column is taken over, since a trace's first column also
// takes in the sample before it).
// Peak data and single-valued channels are computed whole. The sample count
// adds the new columns' samples to the earlier trace's.
std::optional<TracePoints> computeTracePan(const TraceRequest& request,
                                           const std::vector<TimeValue>& previousSegments,
                                           const TracePoints& previous,
                                           const TraceControl& control = {});

} // namespace lumo
