/*
 * Reduces a channel's samples to a few points per plot column, where column i covers the times
 * from segments[i] up to but not including segments[i + 1]. computeTrace runs one Reduction over
 * all columns, which takes a constant channel's single value, the stored peak buckets, or the
 * samples themselves. computeTracePan copies the columns that an earlier trace shares with the
 * request and computes only those on either side, falling back to computeTrace when nothing can be
 * shared. A stopped run gives nullopt, never a partial trace; partial points leave only through
 * the publish callback.
 */
#include "app/analysis_views/TraceReduction.h"

#include "app/analysis_views/ColumnFold.h"

#include "analysis/logdata/PeakBlocks.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TaskProgress.h"
#include "core/units/LinearConversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumo {

namespace {

constexpr std::uint32_t kReaderBlock = 8192;
constexpr std::size_t kPeakWindow = 1024;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The state of one pass. It is good for a single run, since run moves the points out, and it
// refers to the request and control without copying them, so both must outlive it.
class Reduction
{
public:
    // A reduction that `continues` computes columns that follow others of
    // the same trace (a pan's new columns on the right): a sample before
    // its first column belongs to the column before it.
    Reduction(const TraceRequest& request, const TraceControl& control, bool continues = false)
        : request_(request), control_(control), continues_(continues)
    {
        // n columns need n + 1 boundaries, so the smaller of the two counts wins: 800 columns
        // asked with 601 boundaries gives 600.
        columns_ =
            std::min<std::int64_t>(request.columnCount, std::int64_t(request.segments.size()) - 1);
        // The limit on points, reserved once: 800 columns allow 4000. A negative column count is
        // taken as 0, and emit drops whatever comes after the limit.
        cap_ = std::size_t(std::max(0, request.columnCount)) * 5;
        out_.points.reserve(cap_);
        lastPublished_ = std::chrono::steady_clock::now();
    }

    // Either flag ends the pass and either pointer may be null. The loops poll this per column,
    // and raw also between windows inside a long column.
    bool stopped() const
    {
        return (control_.cancelled && control_.cancelled->load(std::memory_order_acquire)) ||
               (control_.stopped && control_.stopped->load(std::memory_order_acquire));
    }

    std::optional<TracePoints> run()
    {
        progress_.emplace(
            korr::String(korr::translate("Plot Channel '%0'")).arg(request_.channel->name()));
        progress_->setProgress(0.0);
        SampleCursor reader(request_.channel, kReaderBlock);
        // The conversion is loaded on a cursor of its own. peaks and raw apply it to a column's
        // low and high instead of to each sample.
        SampleCursor scaled(request_.channel, 2);
        scaled.loadConversion();
        conversion_ = scaled.conversion();

        bool ok = true;
        if (reader.isConstant())
            single(reader);
        else if (!peaks(reader))
            ok = raw(reader);
        // A pass that was stopped midway also returns true, so stopped() is asked again here to
        // discard its incomplete points.
        if (!ok || stopped())
            return std::nullopt;
        progress_->setProgress(1.0);
        // A count too large for 32 bits is reported as -1: 3,000,000,000 samples do not fit below
        // 2,147,483,647.
        out_.sampleCount = consumed_ > std::uint64_t(std::numeric_limits<std::int32_t>::max())
                               ? -1
                               : std::int32_t(consumed_);
        return std::move(out_);
    }

private:
    bool full() const { return out_.points.size() >= cap_; }

    void emit(std::int64_t column, double value, bool single = false)
    {
        if (full())
            return;
        TracePoint point;
        point.word = std::uint32_t(column) & TracePoint::kColumnMask;
        if (single)
            point.word |= TracePoint::kSingleSample;
        point.value = value;
        out_.points.push_back(point);
    }

    // Progress moves on every 64th finished column. Publishing needs a callback and happens at
    // most once per publishInterval; it hands out a copy, because the pass goes on appending to
    // out_.
    void columnDone()
    {
        ++columnsDone_;
        if (progress_ && columns_ > 0 && (columnsDone_ & 63) == 0)
            progress_->setProgress(double(columnsDone_) / double(columns_));
        if (!control_.publish)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPublished_ > control_.publishInterval) {
            TracePoints partial;
            partial.points = out_.points;
            partial.sampleCount = std::int32_t(std::min<std::uint64_t>(consumed_, 0x7FFFFFFF));
            control_.publish(partial);
            lastPublished_ = now;
        }
    }

    void single(SampleCursor& reader)
    {
        // A channel without a last sample leaves the trace empty.
        if (!reader.seekLast())
            return;
        const double value = reader.currentValue();
        for (std::int64_t i = 0; i < columns_ && !full(); ++i)
            emit(i, value);
        consumed_ = 1;
    }

    // False means that the buckets do not suit this request and nothing was emitted, so run goes
    // on to raw. True means that the columns were handled here or the pass was stopped.
    bool peaks(SampleCursor& reader)
    {
        if (!request_.usePeakData || columns_ <= 0)
            return false;
        const std::int32_t size = request_.channel->peakBucketSize();
        if (size <= 0)
            return false;
        const std::int64_t first = reader.indexAtTime(request_.segments.front());
        const std::int64_t last = reader.indexAtTime(request_.segments[std::size_t(columns_)]);
        // Buckets are used only when there is at least one per column. With 800 columns and 256
        // samples a bucket, a distance of 204,800 samples gives 800 and passes, while 204,799
        // gives 799 and goes to raw.
        if (first < 0 || last < 0 || (last - first) / size < columns_)
            return false;

        std::vector<PeakEntry> window(kPeakWindow);
        std::uint64_t windowFirst = 0;
        std::size_t windowCount = 0;
        // Serves bucket k from a window of entries and refills the window from k when k lies
        // outside it. Since k only rises, each refill moves forward. False means that the channel
        // has no entry there.
        const auto block = [&](std::uint64_t k, PeakEntry& entry) {
            if (k < windowFirst || k >= windowFirst + windowCount) {
                windowFirst = k;
                windowCount = request_.channel->readPeakData(k, window.data(), window.size());
                if (windowCount == 0)
                    return false;
            }
            entry = window[std::size_t(k - windowFirst)];
            return true;
        };

        bool havePrevious = false;
        double previousLow = 0;
        double previousHigh = 0;
        std::int64_t k = -1;
        for (std::int64_t i = 0; i < columns_ && !full(); ++i) {
            if (stopped())
                return true;
            const TimeValue lo = request_.segments[std::size_t(i)];
            const TimeValue hi = request_.segments[std::size_t(i) + 1];
            if (k < 0) {
                const std::int64_t index = reader.indexAtTime(lo);
                if (index < 0) {
                    columnDone();
                    continue;
                }
                // The bucket that contains the column's first sample: index 1000 with 256 samples
                // a bucket gives bucket 3, samples 768 to 1023.
                k = index / size;
            }
            double low = std::numeric_limits<double>::infinity();
            double high = -std::numeric_limits<double>::infinity();
            bool any = false;
            // Takes at least one bucket, then more while the next one starts before hi. k carries
            // over to the next column, so no bucket is used twice, and one that spans hi counts
            // wholly for the column that took it.
            while (true) {
                PeakEntry entry;
                if (!block(std::uint64_t(k), entry))
                    break;
                if (any && reader.timeAtIndex(k * size) >= hi)
                    break;
                const double c = peakCentre(entry);
                const double h = peakHalfRange(entry);
                if (!std::isnan(c)) {
                    low = std::min(low, c - h);
                    high = std::max(high, c + h);
                }
                any = true;
                ++k;
                if (reader.timeAtIndex(k * size) >= hi)
                    break;
            }
            // Entries with a NaN centre are passed over without touching the limits. If there was
            // nothing else, low is still above high and the column gets no points.
            if (!any || low > high) {
                columnDone();
                continue;
            }
            low = conversion_.apply(low);
            high = conversion_.apply(high);
            // A conversion with a negative factor reverses the order: 2 and 5 times -1 become -2
            // and -5, and are swapped to -5 and -2.
            if (low > high)
                std::swap(low, high);
            // Joins this column to the one before by going back to the edge of the previous span
            // nearest to it. After 2 to 5, a column of 7 to 9 first adds 5 to the previous column,
            // and one of 0 to 1 adds 2. A flat 3 inside the span adds 3.
            if (havePrevious) {
                const bool previousFlat = previousLow == previousHigh;
                if (!previousFlat) {
                    if (high < previousLow)
                        emit(i - 1, previousLow);
                    else if (low > previousHigh)
                        emit(i - 1, previousHigh);
                    else if (low == high)
                        emit(i - 1, low);
                } else if (low != high) {
                    // The previous column was a single level and this one is a span, so the level
                    // is carried into this column first: after a flat 4, a span of 2 to 6 gives 4,
                    // 2, 6.
                    emit(i, previousLow);
                }
            }
            emit(i, low);
            if (high != low)
                emit(i, high);
            previousLow = low;
            previousHigh = high;
            havePrevious = true;
            columnDone();
        }
        return true;
    }

    // Makes the window hold sample `index` when the channel has it.
    bool holds(SampleCursor& reader, std::int64_t index)
    {
        if (index >= windowFirst_ && index - windowFirst_ < std::int64_t(windowCount_))
            return true;
        // A refill starts the window at index and drops what was there, so timeAt and valueAt may
        // be asked only for an index that holds has just confirmed. An empty read means that the
        // channel has no sample there.
        windowFirst_ = index;
        windowCount_ =
            reader.readDoubles(index, kReaderBlock, windowValues_.data(), windowTimes_.data());
        return windowCount_ > 0;
    }
    TimeValue timeAt(std::int64_t index) const
    {
        return windowTimes_[std::size_t(index - windowFirst_)];
    }
    double valueAt(std::int64_t index) const
    {
        return windowValues_[std::size_t(index - windowFirst_)];
    }

    // Positions on the first sample of column [lo, hi): the one at lo, else
    // the last one before it, which the first column of a trace takes in
    // and a continuing one leaves to the column before; on the channel's
    // first sample when that lies in the column but no sample is found by
    // time (a fixed rate that starts later). -1 when there is none.
    std::int64_t position(SampleCursor& reader, TimeValue lo, TimeValue hi, bool haveFirst,
                          TimeValue firstTime)
    {
        const std::int64_t firstIndex = reader.hasLeadingSample() ? 1 : 0;
        std::int64_t at = -1;
        if (reader.seekTime(lo))
            at = reader.index();
        else if (haveFirst && firstTime < hi)
            at = firstIndex;
        if (at < 0 || !holds(reader, at))
            return -1;
        ++read_;
        // The cursor's leading sample (a NaN at time 0 before a late first
        // sample) is no data.
        if (timeAt(at) < lo && (continues_ || at < firstIndex))
            ++at;
        // With lo at 100 and samples at 90 and 110, a fresh trace starts at 90 and a continuing
        // one at 110. The index may now lie at or past hi or beyond the channel's end, which raw
        // checks before using it.
        return at;
    }

    // Walks the samples once: after position has found the first one, next carries from column to
    // column without another search. Each column is folded to its first, lowest, highest and last
    // value and gives one or two points.
    bool raw(SampleCursor& reader)
    {
        const auto& b = request_.segments;
        windowValues_.resize(kReaderBlock);
        windowTimes_.resize(kReaderBlock);
        std::int64_t i = 0;
        // Columns before the first sample: gaps.
        TimeValue firstTime = 0;
        bool haveFirst = false;
        {
            SampleCursor probe(request_.channel, 2);
            probe.seekIndex(reader.hasLeadingSample() ? 1 : 0);
            if (probe.hasCurrent()) {
                firstTime = probe.currentTime();
                haveFirst = true;
            }
        }
        // A column is a gap while it ends at or before the first sample. With boundaries 0, 10, 20
        // and a first sample at 15, column 0 gets two NaN points and column 1 is the first with
        // data. Without any sample, every column is a gap.
        for (; i < columns_ && !full(); ++i) {
            if (haveFirst && b[std::size_t(i) + 1] > firstTime)
                break;
            emit(i, kNaN);
            emit(i, kNaN);
        }
        // The level drawn in a column without samples. It starts from the sample at or before the
        // first boundary, so a continuing part that opens with an empty column holds the value
        // before it. It stays 0 when there is none.
        double lastValue = 0.0;
        {
            SampleCursor probe(request_.channel, 2);
            if (probe.seekTime(b[0]))
                lastValue = probe.currentValue();
        }
        const LCInterpolation kind = reader.interpolationKind();
        const bool interpolates = kind == LCInterpolation::Linear ||
                                  kind == LCInterpolation::Cosine || kind == LCInterpolation::Cubic;
        // The next sample to take; -1 until a positioning succeeds.
        std::int64_t next = -1;
        for (; i < columns_ && !full(); ++i) {
            if (stopped())
                return true;
            const TimeValue lo = b[std::size_t(i)];
            const TimeValue hi = b[std::size_t(i) + 1];
            if (next < 0)
                next = position(reader, lo, hi, haveFirst, firstTime);
            double first, low, high, last;
            bool singleSample = false;
            // No sample falls in the column, so it is flat at the last level; next stays put for a
            // later column. Columns after the channel's last sample end up here too.
            if (next < 0 || !holds(reader, next) || timeAt(next) >= hi) {
                first = low = high = last = lastValue;
            } else {
                const TimeValue firstTimeInColumn = timeAt(next);
                first = low = high = last = valueAt(next);
                bool severalTimes = false;
                // The cursor's leading placeholder at index 0 and time 0 is not counted as a
                // sample.
                if (!reader.hasLeadingSample() || firstTimeInColumn != 0 || next != 0)
                    ++consumed_;
                // The rest of the column a window at a time, up to the first
                // sample at or after hi, where the next column starts.
                ++next;
                while (holds(reader, next)) {
                    const std::size_t from = std::size_t(next - windowFirst_);
                    std::uint64_t others = 0;
                    const std::size_t end =
                        foldColumnFast(windowTimes_.data(), windowValues_.data(), from,
                                       windowCount_, hi, firstTimeInColumn, low, high, others);
                    if (end > from)
                        last = windowValues_[end - 1];
                    severalTimes = severalTimes || others > 0;
                    consumed_ += others;
                    // The extra one is the sample at or after hi, which was looked at but not
                    // taken.
                    read_ += end - from + (end < windowCount_ ? 1 : 0);
                    next += std::int64_t(end - from);
                    // Stopping short of the window's end means that the column is complete.
                    // Otherwise it may go on: with 8192 samples in the window and all taken, next
                    // lies just past them and holds reads the following window.
                    if (end < windowCount_)
                        break;
                    if (stopped())
                        return true;
                }
                // All samples taken share one time. At or after lo, the column is marked as a
                // single sample. Before lo, an interpolating channel is evaluated at lo instead:
                // samples of 1 at time 90 and 3 at 110 give 2 at 100 when linear. Other kinds keep
                // the earlier sample's value, as does a result of type 0.
                if (!severalTimes) {
                    if (firstTimeInColumn >= lo)
                        singleSample = firstTimeInColumn < hi;
                    else if (interpolates) {
                        // Only the sample before the column reaches it: the
                        // channel's value at the column's start.
                        SampleCursor at(request_.channel, 2);
                        const korr::TypedNumber v = at.valueAt(lo);
                        if (v.type != 0)
                            low = high = last = typedNumberToDouble(v);
                    }
                }
            }
            double a = conversion_.apply(low);
            double z = conversion_.apply(high);
            if (a > z)
                std::swap(a, z);
            // The order of the two points follows the column's direction. Without a conversion,
            // first 5, last 2, low 1 and high 6 gives 6 and then 1; equal limits give one point.
            const bool falling = last < first;
            const double one = falling ? z : a;
            const double two = falling ? a : z;
            emit(i, one, singleSample);
            if (two != one)
                emit(i, two, singleSample);
            // Kept unconverted, because an empty column after this one passes it through the
            // conversion itself.
            lastValue = last;
            columnDone();
        }
        // Added only at the end, so a stopped pass adds nothing to the caller's counter.
        if (control_.samplesRead)
            *control_.samplesRead += read_;
        return true;
    }

    const TraceRequest& request_;
    const TraceControl& control_;
    bool continues_ = false;
    // The samples read in bulk: kReaderBlock from windowFirst_, of which
    // windowCount_ were read.
    std::vector<double> windowValues_;
    std::vector<TimeValue> windowTimes_;
    std::int64_t windowFirst_ = 0;
    std::size_t windowCount_ = 0;
    korr::units::LinearConversion conversion_;
    std::int64_t columns_ = 0;
    std::size_t cap_ = 0;
    TracePoints out_;
    // consumed_ becomes the trace's sampleCount. read_ goes to control_.samplesRead and also
    // counts samples that only ended a column.
    std::uint64_t consumed_ = 0;
    std::uint64_t read_ = 0;
    std::chrono::steady_clock::time_point lastPublished_;
    std::optional<TaskProgressScope> progress_;
    std::int64_t columnsDone_ = 0;
};

} // namespace

std::optional<TracePoints> computeTrace(const TraceRequest& request, const TraceControl& control)
{
    // No boundaries gives the same nullopt as a stopped run, while a missing channel gives an
    // empty trace.
    if (request.segments.empty())
        return std::nullopt;
    if (!request.channel)
        return TracePoints{};
    return Reduction(request, control).run();
}

namespace {

// The points of columns [first, last) of a trace, renumbered by `shift`.
void copyColumns(const TracePoints& from, std::int64_t first, std::int64_t last, std::int64_t shift,
                 std::vector<TracePoint>& out)
{
    for (const TracePoint& p : from.points) {
        // first and last are in the source trace's numbering, and the shift is applied afterwards:
        // with a shift of -3, column 5 becomes column 2. The word is rebuilt so that the
        // single-sample flag survives the renumbering.
        const std::int64_t c = p.column();
        if (c < first || c >= last)
            continue;
        TracePoint moved = p;
        moved.word = (p.word & TracePoint::kSingleSample) |
                     (std::uint32_t(c + shift) & TracePoint::kColumnMask);
        out.push_back(moved);
    }
}

// Columns [first, last) of the request computed alone, numbered from first.
std::optional<TracePoints> computeColumns(const TraceRequest& request, std::int64_t first,
                                          std::int64_t last, const TraceControl& control)
{
    TraceRequest part;
    part.channel = request.channel;
    // Takes one boundary more than there are columns: columns 598 and 599 need boundaries 598, 599
    // and 600.
    part.segments.assign(request.segments.begin() + first, request.segments.begin() + last + 1);
    part.columnCount = std::int32_t(last - first);
    // A part that does not start at column 0 continues a trace, so it leaves the sample before its
    // first boundary to the column on its left.
    std::optional<TracePoints> points = Reduction(part, control, first > 0).run();
    if (points)
        for (TracePoint& p : points->points)
            p.word = (p.word & TracePoint::kSingleSample) |
                     (std::uint32_t(p.column() + first) & TracePoint::kColumnMask);
    return points;
}

} // namespace

// previous must be the trace of the same channel over previousSegments; nothing here checks that.
// Only boundaries are compared, and they must match exactly.
std::optional<TracePoints> computeTracePan(const TraceRequest& request,
                                           const std::vector<TimeValue>& previousSegments,
                                           const TracePoints& previous, const TraceControl& control)
{
    const auto& b = request.segments;
    const std::int64_t n = std::min<std::int64_t>(request.columnCount, std::int64_t(b.size()) - 1);
    const std::int64_t m = std::int64_t(previousSegments.size()) - 1;
    // Peak columns cannot be reused: the bucket position carries over from column to column, so a
    // column's content depends on where its pass began.
    if (!request.channel || n <= 0 || m <= 0 || request.usePeakData)
        return computeTrace(request, control);
    {
        SampleCursor probe(request.channel, 2);
        if (probe.isConstant())
            return computeTrace(request, control);
    }
    // Where the new first boundary lies among the old ones, or the old
    // first among the new.
    std::int64_t shift = 0; // new column i is old column i + shift
    const auto inOld = std::find(previousSegments.begin(), previousSegments.end(), b.front());
    if (inOld != previousSegments.end()) {
        // With old boundaries 0, 10, 20, 30, 40 and new ones 20, 30, 40, 50, 60, the shift is 2.
        // Old column 3, from 30 to 40, is kept as new column 1, and columns 0, 2 and 3 are
        // computed.
        shift = inOld - previousSegments.begin();
    } else {
        const auto inNew = std::find(b.begin(), b.end(), previousSegments.front());
        if (inNew == b.end())
            return computeTrace(request, control);
        // A pan the other way, to -20, -10, 0, 10, 20, gives a shift of -2. New column 2 is the
        // old first column and is computed again, so sharing starts at column 3.
        shift = -(inNew - b.begin());
    }
    // The shared columns: both boundaries equal. A trace's first column
    // also takes in the sample before it, which a later column leaves to
    // the column before: neither first column is shared.
    const std::int64_t sharedFirst = std::max<std::int64_t>(1, 1 - shift);
    std::int64_t sharedLast = sharedFirst;
    while (sharedLast < n && sharedLast + shift < m &&
           b[std::size_t(sharedLast)] == previousSegments[std::size_t(sharedLast + shift)] &&
           b[std::size_t(sharedLast) + 1] == previousSegments[std::size_t(sharedLast + shift) + 1])
        ++sharedLast;
    if (sharedLast == sharedFirst)
        return computeTrace(request, control);

    TracePoints out;
    out.sampleCount = previous.sampleCount;
    // An empty range counts as done, so false means only that the computation gave no result, and
    // the whole pan then ends with nullopt.
    const auto addComputed = [&](std::int64_t first, std::int64_t last) {
        if (first >= last)
            return true;
        std::optional<TracePoints> part = computeColumns(request, first, last, control);
        if (!part)
            return false;
        out.points.insert(out.points.end(), part->points.begin(), part->points.end());
        if (out.sampleCount >= 0 && part->sampleCount >= 0)
            out.sampleCount += part->sampleCount;
        return true;
    };
    // Left part, copied part and right part are appended in this order to keep the points sorted
    // by column.
    if (!addComputed(0, sharedFirst))
        return std::nullopt;
    // The range is given in old column numbers, and -shift turns them back into new ones.
    copyColumns(previous, sharedFirst + shift, sharedLast + shift, -shift, out.points);
    if (!addComputed(sharedLast, n))
        return std::nullopt;
    return out;
}

} // namespace lumo
