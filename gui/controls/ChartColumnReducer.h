#pragma once
// korr::gui::wx::ChartColumnReducer: collapses the points of one pixel
// column of a line (consecutive points whose x has the same floor; a point
// whose x is NaN is a column of its own) to its first, lowest, highest and
// last point, in their order; a column of up to four points stays whole.
// The lowest and highest are the first of their value; a NaN y is never an
// extreme, and a column whose first y is NaN keeps only its first and last.
// The stroked picture is the same at one pixel per column.
//
// add() takes one point; addRun() takes many points of one column at once
// and addPoints() a block of points; both keep the same points as adding
// them one by one would.
//
// reduceChartSamples reduces a sample source: the samples of a pixel column
// found by index arithmetic on regular times, or by a binary search over
// the mapped times of a block that is in order; their extremes by a
// vectorised pass over the mapped values. In steps (each point after the
// first preceded by the point at its x and the previous y) the points of a
// block go through addPoints(). reduceChartSamplesPerSample adds every
// sample one by one; both append the same points.
#include "gui/controls/ChartMapping.h"

#include <cstddef>
#include <limits>
#include <vector>
#include <wx/geometry.h>

namespace korr::gui::wx {

class ChartSampleSource;

struct ChartExtremes
{
    std::size_t lowest;
    std::size_t highest;
};

// The first places of the lowest and of the highest value of
// values[0 .. count - 1], NaN ignored; count for the lowest when no value
// is below +infinity, for the highest when none is above -infinity (no
// such value is an extreme of a column: it never compares below or above
// the column's first).
ChartExtremes chartExtremes(const double* values, std::size_t count);

class ChartColumnReducer
{
public:
    explicit ChartColumnReducer(std::vector<wxPoint2DDouble>& out) : out_(out) {}

    // Nearly every point of a dense line falls into the open column after
    // its first four: then two compares find it there, and only the
    // extremes, the last point and the count change. Everything else (the
    // first points of a column, a new column, a coordinate that is not
    // finite) goes the long way, out of the loop.
    void add(double x, double y)
    {
        if (x >= fastLow_ && x < fastHigh_) {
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
            ++count_;
            return;
        }
        addSlowly(x, y);
    }

    // Points xAt(0), y[0] .. xAt(count - 1), y[count - 1] (count > 0), whose
    // x values all have the same floor and are not NaN. The first points go
    // through add() (they open or join a column and fill its head); the
    // rest change only the extremes, the last point and the count.
    template <class XAt>
    void addRun(const XAt& xAt, const double* y, std::size_t count)
    {
        std::size_t k = 0;
        do {
            add(xAt(k), y[k]);
            ++k;
        } while (k < count && count_ < 4);
        if (k == count)
            return;
        // Strictly below (above) the column's extreme so far: the earlier
        // point of an equal value stays, and a NaN extreme stays.
        const ChartExtremes rest = chartExtremes(y + k, count - k);
        if (rest.lowest < count - k && y[k + rest.lowest] < minY_) {
            const std::size_t j = k + rest.lowest;
            minX_ = xAt(j);
            minY_ = y[j];
            min_ = count_ + rest.lowest;
        }
        if (rest.highest < count - k && y[k + rest.highest] > maxY_) {
            const std::size_t j = k + rest.highest;
            maxX_ = xAt(j);
            maxY_ = y[j];
            max_ = count_ + rest.highest;
        }
        lastX_ = xAt(count - 1);
        lastY_ = y[count - 1];
        count_ += count - k;
    }

    // Points x[0], y[0] .. x[count - 1], y[count - 1], as add() one by one
    // would take them: when the block is in order (no NaN x, never both up
    // and down) its columns are found by a binary search and go in through
    // addRun().
    void addPoints(const double* x, const double* y, std::size_t count);

    void flush();

private:
    [[gnu::noinline]] void addSlowly(double x, double y);

    std::vector<wxPoint2DDouble>& out_;
    wxPoint2DDouble head_[4];
    double minX_ = 0.0;
    double minY_ = 0.0;
    double maxX_ = 0.0;
    double maxY_ = 0.0;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
    std::size_t min_ = 0;
    std::size_t max_ = 0;
    std::size_t count_ = 0;
    double column_ = 0.0;
    // The current column's pixel range; NaN when no column is open.
    double low_ = std::numeric_limits<double>::quiet_NaN();
    double high_ = std::numeric_limits<double>::quiet_NaN();
    // The same once the column holds four points, else NaN: the range of
    // the fast path.
    double fastLow_ = std::numeric_limits<double>::quiet_NaN();
    double fastHigh_ = std::numeric_limits<double>::quiet_NaN();
};

// Appends the reduced line of every sample of `samples`, at xMapping(time),
// yMapping(value), to out; `steps` draws it as steps.
void reduceChartSamples(const ChartSampleSource& samples, ChartMapping xMapping,
                        ChartMapping yMapping, bool steps, std::vector<wxPoint2DDouble>& out);
// The same, adding every sample to the reducer one by one.
void reduceChartSamplesPerSample(const ChartSampleSource& samples, ChartMapping xMapping,
                                 ChartMapping yMapping, bool steps,
                                 std::vector<wxPoint2DDouble>& out);

} // namespace korr::gui::wx
