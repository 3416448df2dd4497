#include "app/analysis_views/TraceReduction.h"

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

constexpr std::uint32_t kReaderBlock = 2048;
constexpr std::size_t kPeakWindow = 1024;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The low and high of entries [from, stop) while they are stored doubles;
// returns where it stopped. Kept out of line, so that its two running
// values stay in registers.
[[gnu::noinline]] std::uint32_t foldDoubles(const PackedValue* values, std::uint32_t from,
                                            std::uint32_t stop, double& low, double& high)
{
    double lo = low;
    double up = high;
    std::uint32_t j = from;
    for (; j < stop; ++j) {
        if (values[j][0] != korr::TypedNumber::kDouble)
            break;
        std::uint64_t bits = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&bits, values[j].data() + 1, 8);
        } else {
            for (int k = 0; k < 8; ++k)
                bits |= std::uint64_t(values[j][std::size_t(1 + k)]) << (8 * k);
        }
        const double v = std::bit_cast<double>(bits);
        // As std::min and std::max.
        lo = v < lo ? v : lo;
        up = up < v ? v : up;
    }
    low = lo;
    high = up;
    return j;
}

// Where the column ends among timed entries [from, count) (the first at or
// after hi), the low and high of the entries before it while they are
// stored doubles, and how many of those lie at another time than `first`;
// returns where the doubles stopped.
[[gnu::noinline]] std::uint32_t foldTimedDoubles(const TimeValue* times, const PackedValue* values,
                                                 std::uint32_t from, std::uint32_t count,
                                                 TimeValue hi, TimeValue first, double& low,
                                                 double& high, std::uint64_t& counted)
{
    std::uint32_t stop = from;
    std::uint64_t other = 0;
    for (; stop < count && times[stop] < hi; ++stop)
        other += times[stop] != first ? 1 : 0;
    const std::uint32_t j = foldDoubles(values, from, stop, low, high);
    // Stopped early at another type: only the entries before it count.
    for (std::uint32_t k = j; k < stop; ++k)
        other -= times[k] != first ? 1 : 0;
    counted = other;
    return j;
}

class Reduction
{
public:
    Reduction(const TraceRequest& request, const TraceControl& control)
        : request_(request), control_(control)
    {
        columns_ =
            std::min<std::int64_t>(request.columnCount, std::int64_t(request.segments.size()) - 1);
        cap_ = std::size_t(std::max(0, request.columnCount)) * 5;
        out_.points.reserve(cap_);
        lastPublished_ = std::chrono::steady_clock::now();
    }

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
        SampleCursor scaled(request_.channel, 2);
        scaled.loadConversion();
        conversion_ = scaled.conversion();

        bool ok = true;
        if (reader.isConstant())
            single(reader);
        else if (!peaks(reader))
            ok = raw(reader);
        if (!ok || stopped())
            return std::nullopt;
        progress_->setProgress(1.0);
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
        if (!reader.seekLast())
            return;
        const double value = reader.currentValue();
        for (std::int64_t i = 0; i < columns_ && !full(); ++i)
            emit(i, value);
        consumed_ = 1;
    }

    bool peaks(SampleCursor& reader)
    {
        if (!request_.usePeakData || columns_ <= 0)
            return false;
        const std::int32_t size = request_.channel->peakBucketSize();
        if (size <= 0)
            return false;
        const std::int64_t first = reader.indexAtTime(request_.segments.front());
        const std::int64_t last = reader.indexAtTime(request_.segments[std::size_t(columns_)]);
        if (first < 0 || last < 0 || (last - first) / size < columns_)
            return false;

        std::vector<PeakEntry> window(kPeakWindow);
        std::uint64_t windowFirst = 0;
        std::size_t windowCount = 0;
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
                k = index / size;
            }
            double low = std::numeric_limits<double>::infinity();
            double high = -std::numeric_limits<double>::infinity();
            bool any = false;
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
            if (!any || low > high) {
                columnDone();
                continue;
            }
            low = conversion_.apply(low);
            high = conversion_.apply(high);
            if (low > high)
                std::swap(low, high);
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

    // A packed entry as a double: stored doubles read directly, any other
    // type through its typed number.
    static double packedValue(const PackedValue& packed)
    {
        if (packed[0] == korr::TypedNumber::kDouble) {
            std::uint64_t bits;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&bits, packed.data() + 1, 8);
            } else {
                bits = 0;
                for (int k = 0; k < 8; ++k)
                    bits |= std::uint64_t(packed[std::size_t(1 + k)]) << (8 * k);
            }
            double d;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        return typedNumberToDouble(korr::TypedNumber::unpack(packed.data()));
    }

    // The value of a block entry as the reader's currentValue gives it.
    static double entryValue(const SampleCursor& reader, const SampleBlock& block,
                             std::uint32_t position)
    {
        if (position >= block.decoded.size())
            return kNaN;
        const PackedValue& packed = block.decoded[position];
        if (reader.conversion().isIdentity())
            return packedValue(packed);
        const korr::TypedNumber entry = korr::TypedNumber::unpack(packed.data());
        return typedNumberToDouble(
            scaleTypedNumber(entry, reader.conversion().m, reader.conversion().c));
    }

    // Folds the block's samples [from, count) into the column until one
    // lies at or after hi; returns its position, count when none does.
    std::uint32_t scanColumn(const SampleCursor& reader, const SampleBlock& block,
                             std::uint32_t from, std::uint32_t count, TimeValue hi,
                             TimeValue firstTimeInColumn, double& low, double& high, double& last,
                             bool& severalTimes)
    {
        const std::uint8_t kind = reader.rate().kind;
        if (kind != LogRate::Fixed && kind != LogRate::Undefined && kind != LogRate::Constant &&
            reader.conversion().isIdentity() && block.times.size() >= count &&
            block.decoded.size() >= count) {
            // Timed samples of stored doubles: the common case, with no
            // per-sample dispatch.
            const TimeValue* times = block.times.data();
            const PackedValue* values = block.decoded.data();
            std::uint64_t counted = 0;
            const std::uint32_t j = foldTimedDoubles(times, values, from, count, hi,
                                                     firstTimeInColumn, low, high, counted);
            if (j > from)
                last = packedValue(values[j - 1]);
            severalTimes = severalTimes || counted > 0;
            consumed_ += counted;
            // Stopped at the column's end, the block's end, or an entry of
            // another type, which the loop below takes on.
            if (j >= count || times[j] >= hi)
                return j;
            from = j;
        }
        std::uint32_t j = from;
        for (; j < count; ++j) {
            const std::int64_t index = block.firstIndex + std::int64_t(j);
            TimeValue t = 0;
            switch (kind) {
            case LogRate::Fixed:
                t = reader.period() * index + reader.startTime();
                break;
            case LogRate::Undefined:
                t = 0;
                break;
            case LogRate::Constant:
                t = reader.startTime();
                break;
            default:
                t = j < block.times.size() ? block.times[j] : 0;
                break;
            }
            if (t >= hi)
                break;
            const double v = entryValue(reader, block, j);
            if (t != firstTimeInColumn) {
                severalTimes = true;
                ++consumed_;
            }
            low = std::min(low, v);
            high = std::max(high, v);
            last = v;
        }
        return j;
    }

    bool raw(SampleCursor& reader)
    {
        const auto& b = request_.segments;
        std::int64_t i = 0;
        // Columns before the first sample: gaps.
        TimeValue firstTime = 0;
        bool haveFirst = false;
        {
            // The cursor's leading sample (a NaN at time 0 before a late
            // first sample) is no data.
            SampleCursor probe(request_.channel, 2);
            probe.seekIndex(reader.hasLeadingSample() ? 1 : 0);
            if (probe.hasCurrent()) {
                firstTime = probe.currentTime();
                haveFirst = true;
            }
        }
        for (; i < columns_ && !full(); ++i) {
            if (haveFirst && b[std::size_t(i) + 1] > firstTime)
                break;
            emit(i, kNaN);
            emit(i, kNaN);
        }
        double lastValue = 0.0;
        {
            SampleCursor probe(request_.channel, 2);
            if (probe.seekTime(b[0]))
                lastValue = probe.currentValue();
        }
        bool positioned = false;
        for (; i < columns_ && !full(); ++i) {
            if (stopped())
                return true;
            const TimeValue lo = b[std::size_t(i)];
            const TimeValue hi = b[std::size_t(i) + 1];
            if (!positioned) {
                positioned = reader.seekTime(lo);
                // The sample at or before lo belongs to an earlier column.
                if (positioned && reader.currentTime() < lo)
                    reader.advance();
                if (positioned)
                    ++read_;
            }
            double first, low, high, last;
            bool singleSample = false;
            if (!reader.hasCurrent() || reader.currentTime() >= hi) {
                first = low = high = last = lastValue;
            } else {
                const TimeValue firstTimeInColumn = reader.currentTime();
                first = low = high = last = reader.currentValue();
                bool severalTimes = false;
                if (!reader.hasLeadingSample() || firstTimeInColumn != 0 || reader.index() != 0)
                    ++consumed_;
                // The rest of the column straight from the cursor's block,
                // a block at a time: the samples after the current one up
                // to the first at or after hi, where the cursor is left.
                std::uint32_t from = reader.position() + 1;
                while (true) {
                    const SampleBlock& block = reader.currentBlock();
                    const std::uint32_t start = reader.position();
                    const std::uint32_t count = std::uint32_t(block.count());
                    const std::uint32_t end =
                        scanColumn(reader, block, from, count, hi, firstTimeInColumn, low, high,
                                   last, severalTimes);
                    read_ += end - from + (end < count ? 1 : 0);
                    if (end < count) {
                        reader.advance(std::uint64_t(end - start));
                        break;
                    }
                    if (stopped())
                        return true;
                    // The block is used up: the one that follows, from its
                    // first sample.
                    if (!reader.advance(std::uint64_t(count - start)))
                        break;
                    from = 0;
                }
                if (!severalTimes)
                    singleSample = firstTimeInColumn >= lo && firstTimeInColumn < hi;
            }
            double a = conversion_.apply(low);
            double z = conversion_.apply(high);
            if (a > z)
                std::swap(a, z);
            const bool falling = last < first;
            const double one = falling ? z : a;
            const double two = falling ? a : z;
            emit(i, one, singleSample);
            if (two != one)
                emit(i, two, singleSample);
            lastValue = last;
            columnDone();
        }
        if (control_.samplesRead)
            *control_.samplesRead += read_;
        return true;
    }

    const TraceRequest& request_;
    const TraceControl& control_;
    korr::units::LinearConversion conversion_;
    std::int64_t columns_ = 0;
    std::size_t cap_ = 0;
    TracePoints out_;
    std::uint64_t consumed_ = 0;
    std::uint64_t read_ = 0;
    std::chrono::steady_clock::time_point lastPublished_;
    std::optional<TaskProgressScope> progress_;
    std::int64_t columnsDone_ = 0;
};

} // namespace

std::optional<TracePoints> computeTrace(const TraceRequest& request, const TraceControl& control)
{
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
    part.segments.assign(request.segments.begin() + first, request.segments.begin() + last + 1);
    part.columnCount = std::int32_t(last - first);
    std::optional<TracePoints> points = computeTrace(part, control);
    if (points)
        for (TracePoint& p : points->points)
            p.word = (p.word & TracePoint::kSingleSample) |
                     (std::uint32_t(p.column() + first) & TracePoint::kColumnMask);
    return points;
}

} // namespace

std::optional<TracePoints> computeTracePan(const TraceRequest& request,
                                           const std::vector<TimeValue>& previousSegments,
                                           const TracePoints& previous, const TraceControl& control)
{
    const auto& b = request.segments;
    const std::int64_t n = std::min<std::int64_t>(request.columnCount, std::int64_t(b.size()) - 1);
    const std::int64_t m = std::int64_t(previousSegments.size()) - 1;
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
        shift = inOld - previousSegments.begin();
    } else {
        const auto inNew = std::find(b.begin(), b.end(), previousSegments.front());
        if (inNew == b.end())
            return computeTrace(request, control);
        shift = -(inNew - b.begin());
    }
    // The shared columns: both boundaries equal.
    const std::int64_t sharedFirst = std::max<std::int64_t>(0, -shift);
    std::int64_t sharedLast = sharedFirst;
    while (sharedLast < n && sharedLast + shift < m &&
           b[std::size_t(sharedLast)] == previousSegments[std::size_t(sharedLast + shift)] &&
           b[std::size_t(sharedLast) + 1] == previousSegments[std::size_t(sharedLast + shift) + 1])
        ++sharedLast;
    if (sharedLast == sharedFirst)
        return computeTrace(request, control);

    TracePoints out;
    out.sampleCount = previous.sampleCount;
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
    if (!addComputed(0, sharedFirst))
        return std::nullopt;
    copyColumns(previous, sharedFirst + shift, sharedLast + shift, -shift, out.points);
    if (!addComputed(sharedLast, n))
        return std::nullopt;
    return out;
}

} // namespace lumo
