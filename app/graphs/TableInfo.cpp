/*
 * Works out where a one-row model's breakpoints, values and live point lie on a plot, and turns
 * mouse pixels back into an index or a value. Horizontal places come from a cached list of
 * normalised breakpoints, rebuilt at the next query once marked stale, or from even spacing.
 * Vertical places read the model's range afresh and apply zoom and scroll. The column count is
 * cached as well, so refresh() must follow a change in the model's shape.
 */
#include "app/graphs/TableInfo.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/ViewRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korr {

namespace {

// Takes the leading number and ignores what follows, so "12.5 x" gives 12.5. Empty text, text
// without a number and infinities give the fallback.
double parsed(const String& text, double fallback)
{
    const std::string s = text.utf8_string();
    if (s.empty())
        return fallback;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v) ? v : fallback;
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

// With a model, construction also makes that model derive its ranges, through refresh().
TableInfo::TableInfo(IMetaObjectModel* model) : AxisLookup(model, 0), model_(model)
{
    count_ = model ? std::max(model->columnCount(), 0) : 0;
    if (model)
        refresh();
}

// Breakpoints 1000, 2000, 4000 become 0, 1/3, 1. A falling axis also runs from 0 to 1, since its
// negative width cancels the sign; an axis that is not monotonic can leave that range.
std::vector<double> TableInfo::normalisedPositions(const std::vector<double>& b)
{
    std::vector<double> out;
    if (b.size() < 2 || b.back() == b.front())
        return out;
    const double first = b.front();
    const double width = b.back() - first;
    out.reserve(b.size());
    for (double v : b)
        out.push_back((v - first) / width);
    return out;
}

// For 0..100 at zoom 0.25 the span is 25: scroll 0 shows 75..100 and scroll 1 shows 0..25.
ValueWindow TableInfo::window(double minimum, double maximum, double zoom, double scroll)
{
    ValueWindow w;
    const double r = maximum - minimum;
    w.span = r * zoom;
    w.low = minimum + (1.0 - scroll) * (r - w.span);
    w.high = w.low + w.span;
    return w;
}

// An empty list gives 0.
int TableInfo::nearestOf(const std::vector<double>& positions, double fraction)
{
    int best = 0;
    double bestDistance = INFINITY;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const double d = std::fabs(positions[k] - fraction);
        // A distance equal up to rounding counts as a tie: the first stays.
        if (d < bestDistance - 1e-12) {
            bestDistance = d;
            best = int(k);
        }
    }
    return best;
}

// A tie goes to the higher index, unlike nearestOf: with 3 breakpoints over 200 pixels, x = 50
// gives floor(0.5 + 0.5) = 1.
int TableInfo::nearestEven(double x, double width, int count)
{
    if (count < 2 || !(width > 0.0) || !std::isfinite(x))
        return 0;
    const double n = std::floor(x / (width / double(count - 1)) + 0.5);
    // Clamped while still a double, because converting a double outside int's range is undefined.
    return int(std::clamp(n, 0.0, double(count - 1)));
}

// A value that is not finite falls back to the full range, zoom 1 or scroll 0. Zoom 0 is allowed
// and makes the span zero, which the vertical queries check for.
void TableInfo::setZoom(double zoom, double scroll)
{
    zoom_ = std::clamp(finiteOr(zoom, 1.0), 0.0, 1.0);
    scroll_ = std::clamp(finiteOr(scroll, 0.0), 0.0, 1.0);
}

void TableInfo::setScaleMode(int mode)
{
    mode = mode >= 0 && mode <= 3 ? mode : 0;
    if (mode != scaleMode_) {
        scaleMode_ = mode;
        stale_ = true;
    }
}

void TableInfo::ensurePositions()
{
    if (!stale_)
        return;
    // Cleared before the work, so a model without an X axis leaves the list empty and is not asked
    // again until something marks it stale.
    stale_ = false;
    positions_.clear();
    IMetaObjectModel* m = model_.get();
    if (!m || !m->getAxis(0))
        return;
    std::vector<double> b;
    b.reserve(std::size_t(count_));
    // A breakpoint whose text is not a number counts as its own index, so the list keeps one entry
    // per column.
    for (int i = 0; i < count_; ++i)
        b.push_back(parsed(m->getAxisValueText(0, i, -1), double(i)));
    positions_ = normalisedPositions(b);
}

double TableInfo::xOfIndex(int i)
{
    if (usesPositions() && model_ && model_->getAxis(0)) {
        ensurePositions();
        return i >= 0 && std::size_t(i) < positions_.size() ? positions_[std::size_t(i)] : 0.0;
    }
    // One breakpoint (or none) sits at the left edge.
    if (count_ < 2)
        return 0.0;
    return double(i) / double(count_ - 1);
}

double TableInfo::xOfPosition(int i, double f)
{
    if (f < 0.0) {
        const int a = std::max(i - 1, 0);
        const double w = f + 1.0;
        return xOfIndex(a) + (xOfIndex(i) - xOfIndex(a)) * w;
    }
    const int b = std::min(i + 1, std::max(count_ - 1, 0));
    return xOfIndex(i) + (xOfIndex(b) - xOfIndex(i)) * f;
}

double TableInfo::valueOf(int i) const
{
    IMetaObjectModel* m = model_.get();
    if (!m || i < 0 || i >= count_)
        return 0.0;
    return m->getScaled(m->makeIndex(0, i), nullptr).toDouble();
}

ValueWindow TableInfo::visibleWindow()
{
    ViewRange& r = range();
    double lo = 0.0;
    double hi = 0.0;
    r.bounds(lo, hi);
    return window(lo, hi, zoom_, scroll_);
}

double TableInfo::yOfIndex(int i)
{
    const ValueWindow w = visibleWindow();
    // NaN passes the test against zero, hence the finite check. The result is not clamped: values
    // outside the window fall below 0 or above 1.
    if (!(w.span != 0.0) || !std::isfinite(w.span))
        return 0.0;
    return (valueOf(i) - w.low) / w.span;
}

// Uses the same neighbour and weight as xOfPosition, which keeps the live point on the straight
// line between two breakpoints.
double TableInfo::yOfPosition(int i, double f)
{
    if (f < 0.0) {
        const int a = std::max(i - 1, 0);
        return yOfIndex(a) + (yOfIndex(i) - yOfIndex(a)) * (f + 1.0);
    }
    const int b = std::min(i + 1, std::max(count_ - 1, 0));
    return yOfIndex(i) + (yOfIndex(b) - yOfIndex(i)) * f;
}

bool TableInfo::hasSubstitutes() const
{
    IMetaObjectModel* m = model_.get();
    return m && m->isPreviewActive();
}

bool TableInfo::hasSubstitute(int i) const
{
    IMetaObjectModel* m = model_.get();
    // An active preview need not cover every site, so the site's own value must be defined too.
    return m && i >= 0 && i < count_ && m->isPreviewActive() &&
           m->getPreviewValue(m->makeIndex(0, i)).isDefined();
}

double TableInfo::yOfSubstitute(int i)
{
    IMetaObjectModel* m = model_.get();
    const ValueWindow w = visibleWindow();
    if (!m || !(w.span != 0.0))
        return 0.0;
    return (m->getPreviewValue(m->makeIndex(0, i)).toDouble() - w.low) / w.span;
}

// Measured upwards from the bottom of the plot, while valueAtY takes y downwards from the top.
double TableInfo::yOfValue(double v, double height)
{
    const ValueWindow w = visibleWindow();
    if (!(w.span != 0.0))
        return 0.0;
    return (v - w.low) / w.span * height;
}

double TableInfo::valueAtY(double y, double height)
{
    const ValueWindow w = visibleWindow();
    if (!(height > 0.0))
        return w.low;
    // With a window of 75..100 and height 200, y = 50 gives 75 + 150 / 200 * 25 = 93.75.
    const double v = w.low + (height - y) / height * w.span;
    return std::clamp(finiteOr(v, w.low), std::min(w.low, w.high), std::max(w.low, w.high));
}

int TableInfo::nearestIndex(double x, double width)
{
    if (count_ < 2 || !(width > 0.0))
        return 0;
    if (usesPositions() && model_ && model_->getAxis(0)) {
        ensurePositions();
        if (!positions_.empty())
            return nearestOf(positions_, x / width);
    }
    return nearestEven(x, width, count_);
}

std::optional<double> TableInfo::xOfAxisValue(double value, double width)
{
    int index = -1;
    double fraction = 0.0;
    // Looks up a real axis value; livePosition uses the raw lookup because the channel delivers
    // raw values.
    if (!positionFromReal(vellora::Var::ofDouble(value), &index, &fraction) || index < 0)
        return std::nullopt;
    return xOfPosition(index, fraction) * width;
}

std::optional<std::pair<int, double>> TableInfo::livePosition()
{
    if (!live_ || !std::isfinite(*live_))
        return std::nullopt;
    int index = -1;
    double fraction = 0.0;
    if (!positionFromRaw(vellora::Var::ofDouble(*live_), &index, &fraction) || index < 0 ||
        index >= count_)
        return std::nullopt;
    return std::make_pair(index, fraction);
}

std::optional<std::pair<double, double>> TableInfo::livePoint()
{
    const auto p = livePosition();
    if (!p)
        return std::nullopt;
    return std::make_pair(xOfPosition(p->first, p->second), yOfPosition(p->first, p->second));
}

// Returns true whenever a live position exists, even if the selection stayed put; that difference
// is reported in changed, which is left untouched on false.
bool TableInfo::selectLive(FollowMode mode, SiteSelection& selection, bool* changed)
{
    const auto p = livePosition();
    if (!p)
        return false;
    const bool moved =
        FollowEcuHandler::applyFollowMode(selection, mode, p->first, p->second, 0, 0.0);
    if (changed)
        *changed = moved;
    return true;
}

// Values that are not finite are refused; finite ones are written without being held to the
// visible window.
bool TableInfo::setValue(int i, double value)
{
    IMetaObjectModel* m = model_.get();
    if (!m || i < 0 || i >= count_ || !std::isfinite(value))
        return false;
    return m->setScaled(vellora::Var::ofDouble(value), m->makeIndex(0, i), ValueState::Changed);
}

ViewRange& TableInfo::range()
{
    static ViewRange empty;
    IMetaObjectModel* m = model_.get();
    if (!m) {
        // The fallback is shared by all callers, so it is reset each time to drop anything written
        // through an earlier reference.
        empty = ViewRange();
        return empty;
    }
    return m->getRange();
}

void TableInfo::refresh()
{
    if (IMetaObjectModel* m = model_.get()) {
        count_ = std::max(m->columnCount(), 0);
        m->updateRanges();
    }
    // Edited breakpoints move on the plot only after this or markStale().
    stale_ = true;
}

} // namespace korr
