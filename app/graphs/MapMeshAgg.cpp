/*
 * Turns a map copied out of an object model into a grid of positioned, coloured vertices, and
 * answers where a point of that grid lies. surfaceOf() copies the model into a MapSurface,
 * setSurface() takes it over and rebuild() derives the axis extremes, the size and the vertices
 * from it. The graph state is held by reference, so a changed scale mode or range shows in
 * pointAt() at once but in the stored vertices only after another rebuild(). Trails are filled
 * separately by refreshTrails(), once the grid has its size.
 */
#include "app/graphs/MapMeshAgg.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ViewRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korr {

namespace {

float clampUnit(double v)
{
    // The finite test comes first because std::clamp passes NaN through. Infinity of either sign
    // also ends at the low limit.
    if (!std::isfinite(v))
        return 0.01f;
    return float(std::clamp(v, 0.01, 0.99));
}

// (v - lo) / (hi - lo), or the middle when the span is empty.
double fraction(double v, double lo, double hi)
{
    const double span = hi - lo;
    // The span may be negative, which mirrors the axis: 2 between 10 and 0 gives 0.8. Results
    // outside 0 to 1 are passed on; limiting them is left to the caller.
    if (!(span != 0.0) || !std::isfinite(span) || !std::isfinite(v))
        return 0.5;
    return (v - lo) / span;
}

// Values that are not finite are skipped; with none left both ends are 0, which fraction() answers
// with the middle.
void extremes(const std::vector<double>& values, double& lo, double& hi)
{
    lo = 0.0;
    hi = 0.0;
    bool first = true;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        if (first) {
            lo = hi = v;
            first = false;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

double number(const String& text, double fallback)
{
    const std::string s = text.utf8_string();
    if (s.empty())
        return fallback;
    char* end = nullptr;
    // strtod takes a leading number and ignores what follows, so "12 abc" gives 12, while a text
    // that does not start with a number gives the fallback.
    const double v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v) ? v : fallback;
}

std::vector<double> breakpoints(const IMetaObjectModel& model, int axis, unsigned count)
{
    std::vector<double> out(count);
    // A site without a readable breakpoint takes its index, so a missing axis is spaced 0, 1, 2
    // and so on.
    for (unsigned i = 0; i < count; ++i)
        out[i] = model.getDimensionCount() > axis && model.getAxis(axis)
                     ? number(model.getAxisValueText(axis, int(i), -1), double(i))
                     : double(i);
    return out;
}

} // namespace

MapSurface surfaceOf(IMetaObjectModel& model, IMetaObjectModel* overlay, bool siteColours)
{
    MapSurface s;
    const int rows = std::max(model.rowCount(), 0);
    const int columns = std::max(model.columnCount(), 0);
    s.rows = unsigned(rows);
    s.columns = unsigned(columns);
    model.updateRanges();
    ViewRange& range = model.getRange();
    s.minimum = range.minimum();
    s.maximum = range.maximum();
    s.values.resize(std::size_t(rows) * std::size_t(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double v = model.getScaled(model.makeIndex(r, c), nullptr).toDouble();
            // A cell that is not finite is stored as 0 to keep the heights finite. The overlay's
            // values further down are copied as they are, and clampUnit() deals with them in
            // rebuild().
            s.values[std::size_t(r) * columns + c] = std::isfinite(v) ? v : 0.0;
        }
    s.xBreakpoints = breakpoints(model, 0, s.columns);
    s.yBreakpoints = breakpoints(model, 1, s.rows);
    s.axesValid = model.axesValid();
    // An overlay of another size is left out silently, because its cells could not be matched with
    // the model's by index.
    if (overlay && overlay != &model && overlay->rowCount() == rows &&
        overlay->columnCount() == columns) {
        overlay->updateRanges();
        ViewRange& o = overlay->getRange();
        s.overlayMinimum = o.minimum();
        s.overlayMaximum = o.maximum();
        s.overlayValues.resize(s.values.size());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                s.overlayValues[std::size_t(r) * columns + c] =
                    overlay->getScaled(overlay->makeIndex(r, c), nullptr).toDouble();
    }
    if (siteColours) {
        // The value states' colours: changed sites amber, calibrated green,
        // the rest neutral.
        s.siteColours.resize(s.values.size());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Only the low five bits choose the colour; 3 and 5 give blue, and a state not
                // tested below keeps the grey.
                const std::uint8_t state = model.getValueState(model.makeIndex(r, c)) & 0x1F;
                ColourRgba colour{170, 170, 170, 255};
                if (state == 1)
                    colour = {90, 190, 90, 255};
                else if (state == 2 || state == 4)
                    colour = {235, 160, 40, 255};
                else if (state == 3 || state == 5)
                    colour = {90, 150, 230, 255};
                s.siteColours[std::size_t(r) * columns + c] = colour;
            }
    }
    return s;
}

MapMeshAgg::MapMeshAgg(const MapGraphState& state) : state_(state) {}

void MapMeshAgg::setSurface(MapSurface surface)
{
    surface_ = std::move(surface);
    rebuild();
}

// Leaves surface_ in place, so minimum() and maximum() still answer from it while empty() is true.
void MapMeshAgg::clear()
{
    rows_ = 0;
    columns_ = 0;
    vertices_.clear();
    span_ = 0.0;
}

double MapMeshAgg::coordinate(int mode, unsigned index, unsigned count, double size, double lo,
                              double hi, const std::vector<double>& breakpoints) const
{
    switch (mode) {
    case ScaleDefault:
    case ScaleNonLinear: {
        // With breakpoints from 0 to 100 and a size of 10, the breakpoint 25 lands at (0.25 - 0.5)
        // x 10 = -2.5.
        const double b = index < breakpoints.size() ? breakpoints[index] : double(index);
        return (fraction(b, lo, hi) - 0.5) * size;
    }
    case ScaleEvenSpace:
        // One unit per site whatever the box size: four sites lie at -2, -1, 0 and 1.
        return double(index) - double(count) * 0.5;
    default:
        if (count == 0)
            return 0.0;
        // Spaced by index over count: four sites in a size of 8 lie at -4, -2, 0 and 2.
        return double((float(index) / float(count) - 0.5f) * float(size));
    }
}

MeshPoint MapMeshAgg::pointAt(double column, double row, double value) const
{
    MeshPoint p;
    const auto along = [&](int mode, double index, unsigned count, double size, double lo,
                           double hi, const std::vector<double>& b) {
        // Fractional indexes interpolate between their two sites.
        const double t = std::floor(index);
        const unsigned i0 = unsigned(std::clamp(t, 0.0, double(std::max(count, 1u) - 1)));
        const unsigned i1 = std::min(i0 + 1, std::max(count, 1u) - 1);
        // Measured from the clamped site, so an index of -0.5 gives -0.5 here and extends the
        // first interval backwards, while one past the last site meets i1 == i0 and stays on it.
        const double f = index - double(i0);
        const double a = coordinate(mode, i0, count, size, lo, hi, b);
        if (f == 0.0 || i1 == i0)
            return a;
        return a + (coordinate(mode, i1, count, size, lo, hi, b) - a) * f;
    };
    p.x = float(along(state_.xScaleMode, column, columns_, state_.xRange, xMin_, xMax_,
                      surface_.xBreakpoints));
    p.y = float(
        along(state_.yScaleMode, row, rows_, state_.yRange, yMin_, yMax_, surface_.yBreakpoints));
    // Not clamped: a value above the maximum rises out of the box, as can happen to one raised by
    // a percent preview.
    p.z = float((fraction(value, surface_.minimum, surface_.maximum) - 0.5) * state_.zRange);
    return p;
}

MeshPoint MapMeshAgg::basePoint(unsigned column, unsigned row) const
{
    // The height of the value 0, held to the box: with a range of 10 to 20 the 0 would lie below
    // the floor and is put on it.
    MeshPoint p = pointAt(column, row, 0.0);
    const float half = float(state_.zRange / 2.0);
    p.z = std::clamp(p.z, -half, half);
    return p;
}

double MapMeshAgg::siteValue(unsigned column, unsigned meshRow) const
{
    if (column >= columns_ || meshRow >= rows_)
        return 0.0;
    return surface_.value(rows_ - 1 - meshRow, column);
}

void MapMeshAgg::rebuild()
{
    // A surface whose value count does not match its size is treated as empty, because siteValue()
    // checks row and column but not the length of the array.
    if (surface_.rows == 0 || surface_.columns == 0 ||
        surface_.values.size() != std::size_t(surface_.rows) * surface_.columns) {
        clear();
        return;
    }
    // The extremes, rows_ and columns_ must be set before the loop, as pointAt() and siteValue()
    // read them.
    extremes(surface_.xBreakpoints, xMin_, xMax_);
    extremes(surface_.yBreakpoints, yMin_, yMax_);
    span_ = surface_.maximum - surface_.minimum;
    rows_ = surface_.rows;
    columns_ = surface_.columns;
    // resize() keeps the trails of vertices that already existed; the loop writes position and
    // colour but no trail.
    vertices_.resize(std::size_t(rows_) * columns_);
    // The height comes from the model's own value in either case; an overlay changes just the
    // colour, measured against its own range.
    const bool overlay = surface_.overlayValues.size() == surface_.values.size();
    const double lo = overlay ? surface_.overlayMinimum : surface_.minimum;
    const double hi = overlay ? surface_.overlayMaximum : surface_.maximum;
    for (unsigned i = 0; i < rows_; ++i)
        for (unsigned j = 0; j < columns_; ++j) {
            MeshVertex& v = vertices_[std::size_t(i) * columns_ + j];
            const double value = siteValue(j, i);
            const MeshPoint p = pointAt(j, i, value);
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            const double c =
                overlay ? surface_.overlayValues[std::size_t(rows_ - 1 - i) * columns_ + j] : value;
            v.colour = hi == lo ? 0.01f : clampUnit((c - lo) / (hi - lo));
        }
}

// An empty function counts as intensity 0, which is stored as 0.01.
void MapMeshAgg::refreshTrails(const std::function<float(unsigned, unsigned)>& intensity)
{
    for (unsigned i = 0; i < rows_; ++i)
        for (unsigned j = 0; j < columns_; ++j)
            vertices_[std::size_t(i) * columns_ + j].trail =
                clampUnit(intensity ? intensity(j, i) : 0.0f);
}

MeshPoint MapMeshAgg::bilinearPoint(double x, double y) const
{
    // Needed before the subtractions below, where an unsigned 0 - 1 would wrap.
    if (empty())
        return {};
    const double tx = std::trunc(x);
    const double ty = std::trunc(y);
    const double lastColumn = double(columns_ - 1);
    const double lastRow = double(rows_ - 1);
    const unsigned x0 = unsigned(std::clamp(tx, 0.0, lastColumn));
    const unsigned x1 = unsigned(std::clamp(tx + 1.0, 0.0, lastColumn));
    const unsigned y0 = unsigned(std::clamp(ty, 0.0, lastRow));
    const unsigned y1 = unsigned(std::clamp(ty + 1.0, 0.0, lastRow));
    // The weight of the second column: x = 1.25 mixes columns 1 and 2 at 0.75 to 0.25.
    const double fx = x - double(x0);
    const double fy = y - double(y0);
    const MeshVertex& a = vertex(x0, y0);
    const MeshVertex& b = vertex(x1, y0);
    const MeshVertex& c = vertex(x1, y1);
    const MeshVertex& d = vertex(x0, y1);
    MeshPoint p;
    // Beyond the last column both ends coincide (the point stays on it);
    // between -1 and 0 the first cell is extrapolated backwards.
    p.x = float(a.x + (b.x - a.x) * fx);
    p.y = float(a.y + (d.y - a.y) * fy);
    const double top = a.z + (b.z - a.z) * fx;
    const double bottom = d.z + (c.z - d.z) * fx;
    p.z = float(top + (bottom - top) * fy);
    return p;
}

} // namespace korr
