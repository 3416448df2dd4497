#include "gui/controls/ChartColumnReducer.h"

#include "gui/controls/ChartSampleSource.h"

#include <algorithm>
#include <cmath>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korr::gui::wx {

namespace {

// Samples read, mapped and reduced at a time: a block's mapped values (32
// KiB) stay in the near caches for the search of a column's extremes.
constexpr std::size_t kBlock = 4096;

// The end of the column that starts at `first`: the first index in
// (first, last) whose point is not in it, or last. `inColumn` holds for
// first and, the points being in order, for every index up to the end and
// for none after it. Starts at `guess` and doubles its steps from there, so
// a good guess costs a few calls and a bad one a logarithm of the distance.
template <class InColumn>
std::size_t columnEnd(std::size_t first, std::size_t last, std::size_t guess,
                      const InColumn& inColumn)
{
    guess = std::clamp(guess, first + 1, last);
    std::size_t in = first;
    std::size_t out = last;
    if (guess < last && inColumn(guess)) {
        in = guess;
        for (std::size_t step = 1;; step *= 2) {
            if (step >= last - in)
                break;
            if (!inColumn(in + step)) {
                out = in + step;
                break;
            }
            in += step;
        }
    } else {
        if (inColumn(guess - 1))
            return guess;
        out = guess - 1;
        for (std::size_t step = 1;; step *= 2) {
            if (step >= out - first)
                break;
            if (inColumn(out - step)) {
                in = out - step;
                break;
            }
            out -= step;
        }
    }
    while (out - in > 1) {
        const std::size_t middle = in + (out - in) / 2;
        if (inColumn(middle))
            in = middle;
        else
            out = middle;
    }
    return out;
}

// True when x[0 .. count - 1] (count > 1) holds no NaN and never goes both
// up and down: then the points of each column lie together.
bool inOrder(const double* x, std::size_t count)
{
    bool up = true;
    bool down = true;
    for (std::size_t k = 1; k < count; ++k) {
        up &= x[k - 1] <= x[k];
        down &= x[k - 1] >= x[k];
    }
    return up || down;
}

void mapInPlace(double* values, std::size_t count, const ChartMapping mapping)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    // The same multiplication and addition as the mapping's, two lanes at
    // a time.
    const __m128d scale = _mm_set1_pd(mapping.scale);
    const __m128d offset = _mm_set1_pd(mapping.offset);
    for (; k + 4 <= count; k += 4) {
        const __m128d v0 = _mm_loadu_pd(values + k);
        const __m128d v1 = _mm_loadu_pd(values + k + 2);
        _mm_storeu_pd(values + k, _mm_add_pd(_mm_mul_pd(v0, scale), offset));
        _mm_storeu_pd(values + k + 2, _mm_add_pd(_mm_mul_pd(v1, scale), offset));
    }
#endif
    for (; k < count; ++k)
        values[k] = mapping(values[k]);
}

// The lowest and highest of values[0 .. count - 1] that are not NaN;
// +infinity and -infinity when every value is NaN.
void minMax(const double* values, std::size_t count, double& lowest, double& highest)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    std::size_t k = 0;
#if defined(__SSE2__)
    // min(v, a) is v < a ? v : a and max(v, a) is v > a ? v : a, lane by
    // lane: a NaN v leaves the accumulator as it is.
    __m128d low0 = _mm_set1_pd(low), low1 = low0, low2 = low0, low3 = low0;
    __m128d high0 = _mm_set1_pd(high), high1 = high0, high2 = high0, high3 = high0;
    for (; k + 8 <= count; k += 8) {
        const __m128d v0 = _mm_loadu_pd(values + k);
        const __m128d v1 = _mm_loadu_pd(values + k + 2);
        const __m128d v2 = _mm_loadu_pd(values + k + 4);
        const __m128d v3 = _mm_loadu_pd(values + k + 6);
        low0 = _mm_min_pd(v0, low0);
        low1 = _mm_min_pd(v1, low1);
        low2 = _mm_min_pd(v2, low2);
        low3 = _mm_min_pd(v3, low3);
        high0 = _mm_max_pd(v0, high0);
        high1 = _mm_max_pd(v1, high1);
        high2 = _mm_max_pd(v2, high2);
        high3 = _mm_max_pd(v3, high3);
    }
    const __m128d lows = _mm_min_pd(_mm_min_pd(low0, low1), _mm_min_pd(low2, low3));
    const __m128d highs = _mm_max_pd(_mm_max_pd(high0, high1), _mm_max_pd(high2, high3));
    low = std::min(_mm_cvtsd_f64(lows), _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows)));
    high = std::max(_mm_cvtsd_f64(highs), _mm_cvtsd_f64(_mm_unpackhi_pd(highs, highs)));
#endif
    for (; k < count; ++k) {
        const double v = values[k];
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    lowest = low;
    highest = high;
}

// Adds the samples `first` to `last` of a block whose points are in order,
// a column at a time: `xAt` places sample i, `y` holds the block's mapped
// values from index `first` on; `guessEnd(i, x, column, previous)` guesses
// the end of the column that starts at sample i, at x, after one of
// `previous` samples.
template <class XAt, class GuessEnd>
void addColumns(ChartColumnReducer& reducer, std::size_t first, std::size_t last, const XAt& xAt,
                const double* y, const GuessEnd& guessEnd)
{
    std::size_t i = first;
    std::size_t previous = 1;
    while (i < last) {
        const double x = xAt(i);
        const double column = std::floor(x);
        const std::size_t end =
            columnEnd(i, last, guessEnd(i, x, column, previous),
                      [&](std::size_t j) { return std::floor(xAt(j)) == column; });
        reducer.addRun([&xAt, i](std::size_t k) { return xAt(i + k); }, y + (i - first), end - i);
        previous = end - i;
        i = end;
    }
}

} // namespace

ChartExtremes chartExtremes(const double* values, std::size_t count)
{
    // The extremes of chunks of 64 values; the first chunk that holds the
    // lowest (highest) value of all is searched for its first place.
    constexpr std::size_t kChunk = 64;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    std::size_t lowChunk = count;
    std::size_t highChunk = count;
    for (std::size_t c = 0; c < count; c += kChunk) {
        double chunkLow = 0.0;
        double chunkHigh = 0.0;
        minMax(values + c, std::min(kChunk, count - c), chunkLow, chunkHigh);
        if (chunkLow < low) {
            low = chunkLow;
            lowChunk = c;
        }
        if (chunkHigh > high) {
            high = chunkHigh;
            highChunk = c;
        }
    }
    ChartExtremes extremes{count, count};
    if (lowChunk < count) {
        extremes.lowest = lowChunk;
        while (!(values[extremes.lowest] == low))
            ++extremes.lowest;
    }
    if (highChunk < count) {
        extremes.highest = highChunk;
        while (!(values[extremes.highest] == high))
            ++extremes.highest;
    }
    return extremes;
}

void ChartColumnReducer::flush()
{
    if (count_ == 0)
        return;
    if (count_ <= 4) {
        out_.insert(out_.end(), head_, head_ + count_);
    } else {
        out_.push_back(head_[0]);
        const bool minFirst = min_ <= max_;
        const std::size_t a = minFirst ? min_ : max_;
        const std::size_t b = minFirst ? max_ : min_;
        const wxPoint2DDouble pa =
            minFirst ? wxPoint2DDouble(minX_, minY_) : wxPoint2DDouble(maxX_, maxY_);
        const wxPoint2DDouble pb =
            minFirst ? wxPoint2DDouble(maxX_, maxY_) : wxPoint2DDouble(minX_, minY_);
        if (a != 0 && a != count_ - 1)
            out_.push_back(pa);
        if (b != a && b != 0 && b != count_ - 1)
            out_.push_back(pb);
        out_.emplace_back(lastX_, lastY_);
    }
    count_ = 0;
    low_ = high_ = fastLow_ = fastHigh_ = std::numeric_limits<double>::quiet_NaN();
}

void ChartColumnReducer::addSlowly(double x, double y)
{
    // Inside the column's range two compares stand for the floor.
    if (!(x >= low_ && x < high_)) {
        const double column = std::floor(x);
        if (count_ > 0 && !(column == column_))
            flush();
        if (count_ == 0) {
            column_ = column;
            low_ = column;
            high_ = column + 1.0;
            head_[0] = wxPoint2DDouble(x, y);
            minX_ = maxX_ = lastX_ = x;
            minY_ = maxY_ = lastY_ = y;
            min_ = max_ = 0;
            count_ = 1;
            return;
        }
    }
    if (count_ < 4)
        head_[count_] = wxPoint2DDouble(x, y);
    if (y < minY_) {
        minX_ = x;
        minY_ = y;
        min_ = count_;
    } else if (y > maxY_) {
        maxX_ = x;
        maxY_ = y;
        max_ = count_;
    }
    lastX_ = x;
    lastY_ = y;
    if (++count_ == 4) {
        fastLow_ = low_;
        fastHigh_ = high_;
    }
}

void reduceChartSamplesPerSample(const ChartSampleSource& samples, const ChartMapping xMapping,
                                 const ChartMapping yMapping, const bool steps,
                                 std::vector<wxPoint2DDouble>& out)
{
    ChartColumnReducer reducer(out);
    const std::size_t n = samples.size();
    std::vector<double> times(std::min(n, kBlock));
    std::vector<double> values(times.size());
    double previousY = 0.0;
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t count = std::min(kBlock, n - first);
        samples.readTimes(first, count, times.data());
        samples.readValues(first, count, values.data());
        for (std::size_t k = 0; k < count; ++k) {
            const double x = xMapping(times[k]);
            const double y = yMapping(values[k]);
            if (steps && first + k > 0)
                reducer.add(x, previousY);
            previousY = y;
            reducer.add(x, y);
        }
    }
    reducer.flush();
}

void ChartColumnReducer::addPoints(const double* x, const double* y, std::size_t count)
{
    if (count < 2 || !inOrder(x, count)) {
        for (std::size_t k = 0; k < count; ++k)
            add(x[k], y[k]);
        return;
    }
    addColumns(
        *this, 0, count, [x](std::size_t i) { return x[i]; }, y,
        [](std::size_t i, double, double, std::size_t previous) { return i + previous; });
}

void reduceChartSamples(const ChartSampleSource& samples, const ChartMapping xMapping,
                        const ChartMapping yMapping, const bool steps,
                        std::vector<wxPoint2DDouble>& out)
{
    const std::size_t n = samples.size();
    if (n == 0)
        return;

    // Regular times with finite terms place the samples in order (each
    // operation rounds monotonically), none at NaN.
    std::optional<ChartRegularTimes> regular = samples.regularTimes();
    if (regular && !(std::isfinite(regular->start) && std::isfinite(regular->interval) &&
                     std::isfinite(xMapping.scale) && std::isfinite(xMapping.offset) &&
                     xMapping.scale != 0.0 && !steps))
        regular.reset();
    // Pixels a sample further on regular times: a column's end is about
    // (edge - x) / pixelsPerSample samples away.
    const double pixelsPerSample = regular ? regular->interval * xMapping.scale : 0.0;

    ChartColumnReducer reducer(out);
    std::vector<double> y(std::min(n, kBlock));
    std::vector<double> x(regular ? 0 : y.size());
    // Steps: the points of a block, each sample after the first preceded by
    // the point at its x and the previous y.
    std::vector<double> stepX(steps ? 2 * y.size() : 0);
    std::vector<double> stepY(stepX.size());
    double previousY = 0.0;
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t count = std::min(kBlock, n - first);
        const std::size_t last = first + count;
        samples.readValues(first, count, y.data());
        mapInPlace(y.data(), count, yMapping);
        if (regular) {
            const ChartRegularTimes times = *regular;
            const auto xAt = [times, xMapping](std::size_t i) { return xMapping(times.at(i)); };
            addColumns(reducer, first, last, xAt, y.data(),
                       [&](std::size_t i, double at, double column, std::size_t) {
                           const double edge = pixelsPerSample > 0.0 ? column + 1.0 : column;
                           const double ahead = std::ceil((edge - at) / pixelsPerSample);
                           if (!(ahead >= 1.0))
                               return i + 1;
                           if (!(ahead < static_cast<double>(last - i)))
                               return last;
                           return i + static_cast<std::size_t>(ahead);
                       });
            continue;
        }
        samples.readTimes(first, count, x.data());
        mapInPlace(x.data(), count, xMapping);
        if (!steps) {
            reducer.addPoints(x.data(), y.data(), count);
            continue;
        }
        std::size_t points = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (first + k > 0) {
                stepX[points] = x[k];
                stepY[points++] = previousY;
            }
            stepX[points] = x[k];
            stepY[points++] = y[k];
            previousY = y[k];
        }
        reducer.addPoints(stepX.data(), stepY.data(), points);
    }
    reducer.flush();
}

} // namespace korr::gui::wx
