/*
 * Turns data sets into a line chart on a renderer. A paint runs layout and then draw: a dirty
 * chart first gathers its axes from the layers and measures them, layout then carves the plot
 * rectangle out of the chart rectangle and sets the ticks to its size, and draw paints from back
 * to front. Line layers compute their pixel mappings while drawing, and the mouse readout inverts
 * those same mappings, so it follows the last drawn picture. Tick measuring reaches the renderer
 * through one metrics object, whose renderer pointer is set for the length of a chart call.
 */
#include "gui/controls/Chart2D.h"

#include "core/foundation/base/Exception.h"
#include "gui/controls/ChartColumnReducer.h"
#include "gui/graphics/AppGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <wx/event.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
const ColourRgba kBlack{0, 0, 0, 255};

// Points the chart's metrics at a renderer for one call and puts the
// previous pointer back, also when an exception passes.
class MetricsScope
{
public:
    // Scopes nest, as layout, rebuild, measure and measureAxis each open one: an inner scope puts
    // the outer renderer back, and the outermost what was there before, null by default.
    MetricsScope(ChartAxisTickGenMetrics& metrics, ChartRenderer& renderer)
        : metrics_(metrics), previous_(metrics.renderer)
    {
        metrics_.renderer = &renderer;
    }
    ~MetricsScope() { metrics_.renderer = previous_; }
    MetricsScope(const MetricsScope&) = delete;
    MetricsScope& operator=(const MetricsScope&) = delete;

private:
    ChartAxisTickGenMetrics& metrics_;
    ChartRenderer* previous_;
};

// The divisor of a pixel scale. An empty range gives 1 instead of a division by zero: 5 to 5 puts
// the value 5 at the start of the plot. A reversed range keeps its negative span.
double spanOrOne(double low, double high)
{
    const double span = high - low;
    return std::isfinite(span) && span != 0.0 ? span : 1.0;
}

// Feeds the reducer the samples start, start + step, ... while below the
// end, then the end, calling the x map and then the y map once per sample.
// A step that is not positive (or not a number) would never reach the end,
// and one lost below the resolution of t would never advance: such a data
// set plots the end point only (after what it reached). Steps adds, before
// each point after the first, the point at its x and the previous y. The
// points go to the reducer in blocks, which finds their columns together.
template <bool Steps>
void sampleInto(ChartColumnReducer& reducer, const std::function<double(double)>& xMap,
                const std::function<double(double)>& yMap, const ChartMapping xm,
                const ChartMapping ym, const double start, const double end, const double step)
{
    constexpr std::size_t kBlock = 4096;
    double xs[kBlock];
    double ys[kBlock];
    std::size_t count = 0;
    auto point = [&](double x, double y) {
        xs[count] = x;
        ys[count] = y;
        if (++count == kBlock) {
            reducer.addPoints(xs, ys, count);
            count = 0;
        }
    };
    double previousY = 0.0;
    bool any = false;
    auto take = [&](double t) {
        // The y map takes the mapped x value, not t itself. Both maps have to be set, as calling
        // an empty std::function throws.
        const double u = xMap(t);
        const double x = xm(u);
        const double y = ym(yMap(u));
        if constexpr (Steps) {
            // From (0, 5) to (1, 8) this adds (1, 5) first: a level run, then a vertical jump.
            if (any)
                point(x, previousY);
            previousY = y;
            any = true;
        }
        point(x, y);
    };
    if (step > 0.0 && std::isfinite(step) && start < end)
    {
        double t = start;
        for (;;)
        {
            take(t);
            // From 0 to 1 by 0.4 the loop takes 0, 0.4 and 0.8, drops 1.2 and leaves 1 to the call
            // after it, so the end is plotted once and not overshot.
            const double next = t + step;
            if (!(next > t && next < end))
                break;
            t = next;
        }
    }
    take(end);
    // Hands over the last, partly filled block, which would otherwise be lost.
    reducer.addPoints(xs, ys, count);
}

} // namespace

// --- data sets and layers ---------------------------------------------------

ChartDataSet::ChartDataSet()
    : colour(isDarkTheme() ? ColourRgba{238, 51, 51, 255} : ColourRgba{255, 0, 0, 255})
{
}

// The pointer goes into the bindings vector and holds only until that vector changes.
const ChartAxisBinding* ChartDataSet::xBinding() const
{
    for (const ChartAxisBinding& b : bindings)
        if (b.axis && b.axis->horizontal)
            return &b;
    return nullptr;
}

const ChartAxisBinding* ChartDataSet::yBinding() const
{
    for (const ChartAxisBinding& b : bindings)
        if (b.axis && !b.axis->horizontal)
            return &b;
    return nullptr;
}

ChartLayer2D::ChartLayer2D(std::shared_ptr<ChartDataSet> set) : dataSet(std::move(set)) {}

ChartLayer2DLine::ChartLayer2DLine(std::shared_ptr<ChartDataSet> set)
    : ChartLayer2D(std::move(set))
{
}

// Clears the points first, so a layer without a data set, or without a binding in each direction,
// ends up empty rather than with its old line. The mappings keep their previous values in that
// case.
void ChartLayer2DLine::sample(const wxRect& plot)
{
    points.clear();
    if (!dataSet)
        return;
    const ChartAxisBinding* xb = dataSet->xBinding();
    const ChartAxisBinding* yb = dataSet->yBinding();
    if (!xb || !yb)
        return;

    const auto [xmin, xmax] = xb->axis->range();
    const auto [ymin, ymax] = yb->axis->range();
    // A pixel is offset + scale * value. A plot at x 50, 200 wide, over 0 to 10 gets scale 20 and
    // offset 50, so 10 lands at 250.
    xMapping.scale = plot.width / spanOrOne(xmin, xmax);
    xMapping.offset = plot.x - xmin * xMapping.scale;
    // Pixels grow downwards, hence the negative scale: with plot y 10, height 100 and a range of 0
    // to 50 it is -2 and the offset 110, so 0 maps to 110 and 50 to 10.
    yMapping.scale = -plot.height / spanOrOne(ymin, ymax);
    yMapping.offset = plot.y + plot.height - ymin * yMapping.scale;

    if (dataSet->samples) {
        reduceChartSamples(*dataSet->samples, xMapping, yMapping, !connectDirectly, points);
        return;
    }
    ChartColumnReducer reducer(points);
    const std::function<double(double)>& xMap = xb->map;
    const std::function<double(double)>& yMap = yb->map;
    if (connectDirectly)
        sampleInto<false>(reducer, xMap, yMap, xMapping, yMapping, dataSet->xStart,
                          dataSet->xEnd, dataSet->step);
    else
        sampleInto<true>(reducer, xMap, yMap, xMapping, yMapping, dataSet->xStart,
                         dataSet->xEnd, dataSet->step);
    reducer.flush();
}

void ChartLayer2DLine::draw(Chart2D& chart, ChartRenderer& renderer)
{
    sample(chart.plotRect());
    if (points.empty())
        return;
    renderer.setClip(chart.plotRect());
    renderer.setPen(dataSet->colour, lineWidth);
    renderer.strokeLines(points.data(), points.size());
    // Widens the clip again, as the frame is stroked just outside the plot rectangle and would
    // otherwise be cut off.
    renderer.setClip(chart.chartRect());
}

int chartReadoutDecimals(double span)
{
    if (!(span > 0.0) || !std::isfinite(span))
        span = 1.0;
    // Resolves roughly a thousandth of the span: 10 gives k = -2 and two decimals, 0.5 gives
    // trunc(-3.3) = -3 and three, 5000 gives none.
    const int k = static_cast<int>(std::trunc(std::log10(span) - 3.0));
    return k < 1 ? -k : 0;
}

// Undoes the mapping of the last sample call, rounds x and derives y from the rounded x, so the
// pair shown belongs together. Over a span of 10 a raw 3.14159 becomes 3.14. Without a y binding
// or a readout map, y repeats x; without a data set or x binding both are the raw value.
wxPoint2DDouble ChartLayer2DLine::dataAt(const wxPoint2DDouble& pixel) const
{
    const double raw = xMapping.inverse(pixel.m_x);
    const ChartAxisBinding* xb = dataSet ? dataSet->xBinding() : nullptr;
    if (!xb)
        return {raw, raw};
    const auto [xmin, xmax] = xb->axis->range();
    const double factor = std::pow(10.0, chartReadoutDecimals(xmax - xmin));
    // A span near the smallest doubles asks for more decimals than a double
    // scales to (10^324 is infinite): the value is shown unrounded then.
    const double scaled = raw * factor;
    const double x = std::isfinite(scaled) ? std::round(scaled) / factor : raw;
    double y = x;
    const ChartAxisBinding* yb = dataSet->yBinding();
    if (yb && xb->readoutMap)
    {
        y = xb->readoutMap(x);
        if (yb->map)
            y = yb->map(y);
    }
    return {x, y};
}

String chartReadoutText(double x, double y)
{
    char xs[40];
    char ys[40];
    std::snprintf(xs, sizeof xs, "%.10g", x);
    std::snprintf(ys, sizeof ys, "%.10g", y);
    return String("X = %0, Y = %1").arg(String(xs)).arg(String(ys));
}

// --- colours ----------------------------------------------------------------

ChartColours::ChartColours() : ChartColours(isDarkTheme()) {}

ChartColours::ChartColours(bool dark)
{
    if (dark)
    {
        chartBackground = {34, 34, 34, 255};
        plotBackground = {34, 34, 34, 255};
        text = {241, 241, 241, 255};
        minorGrid = {40, 40, 40, 255};
        majorGrid = {52, 52, 52, 255};
        zeroLine = {102, 102, 102, 255};
        axis = {136, 136, 136, 255};
        frame = {136, 136, 136, 255};
    }
    else
    {
        chartBackground = {238, 238, 238, 255};
        plotBackground = {255, 255, 255, 255};
        text = {0, 0, 0, 255};
        minorGrid = {238, 238, 255, 255};
        majorGrid = {221, 221, 255, 255};
        zeroLine = {170, 170, 238, 255};
        axis = {0, 0, 0, 255};
        frame = {0, 0, 0, 255};
    }
}

// --- metrics ----------------------------------------------------------------

void ChartAxisTickGenMetrics::begin()
{
    // MetricsScope sets the pointer for the length of a chart call; measuring outside one throws
    // here instead of dereferencing null.
    if (!renderer)
        throw InternalException("ChartAxisTickGenMetrics: Invalid renderer pointer");
}

wxSize ChartAxisTickGenMetrics::textExtent(const wxString& text)
{
    if (!renderer)
        throw InternalException("ChartAxisTickGenMetrics: Invalid renderer pointer");
    return renderer->textExtent(text);
}

// --- chart ------------------------------------------------------------------

Chart2D::Chart2D()
    : labelFont_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)),
      metrics_(std::make_shared<ChartAxisTickGenMetrics>())
{
    titleFont_ = labelFont_;
    titleFont_.SetNumericWeight(700);
}

Chart2D::~Chart2D() = default;

// Layout records hold copies of the fonts, so the new ones reach the axes only with the rebuild
// that dirty_ asks for.
void Chart2D::setLabelFont(const wxFont& font)
{
    labelFont_ = font;
    titleFont_ = font;
    titleFont_.SetNumericWeight(700);
    dirty_ = true;
}

void Chart2D::clearLayers()
{
    layers_.clear();
    dirty_ = true;
}

void Chart2D::addLayer(std::shared_ptr<ChartLayer2D> layer)
{
    layers_.push_back(std::move(layer));
    dirty_ = true;
}

// Finds an axis by identity, not by its values, so data sets sharing one ChartAxis object share
// one record. The side lists own the records; the raw pointers in all_, xAxes_ and yAxes_ stay
// valid while those lists grow, because each record has its own heap allocation.
ChartAxisLayout* Chart2D::layoutFor(const std::shared_ptr<ChartAxis>& axis)
{
    for (ChartAxisLayout* known : all_)
        if (known->axis == axis)
            return known;
    auto made = std::make_unique<ChartAxisLayout>();
    made->axis = axis;
    made->labelFont = labelFont_;
    made->titleFont = titleFont_;
    ChartAxisLayout* raw = made.get();
    all_.push_back(raw);
    if (axis->horizontal)
    {
        xAxes_.push_back(raw);
        (axis->opposite ? top_ : bottom_).push_back(std::move(made));
    }
    else
    {
        yAxes_.push_back(raw);
        (axis->opposite ? right_ : left_).push_back(std::move(made));
    }
    return raw;
}

// Makes the records anew in layer order, which also fixes the stacking on each side. The pointer
// lists are emptied along with their owners, so none is left pointing at a destroyed record.
void Chart2D::collectAxes()
{
    all_.clear();
    xAxes_.clear();
    yAxes_.clear();
    bottom_.clear();
    top_.clear();
    left_.clear();
    right_.clear();
    for (const auto& layer : layers_)
    {
        if (!layer || !layer->dataSet)
            continue;
        if (const ChartAxisBinding* x = layer->dataSet->xBinding())
            layoutFor(x->axis);
        if (const ChartAxisBinding* y = layer->dataSet->yBinding())
            layoutFor(y->axis);
    }
}

void Chart2D::configureTicks(ChartAxisLayout& layout, int length)
{
    const ChartAxis& axis = *layout.axis;
    layout.tickGen.autoDecimals = true;
    layout.tickGen.swapExtent = axis.turnLabels;
    // A chart too small for its axes can make the plot length negative; the ticks then keep their
    // earlier setup, and draw skips the plot.
    if (length < 0)
        return;
    const auto [low, high] = axis.range();
    layout.tickGen.configureFor(length, metrics_, axis.timeFormat, axis.horizontal,
                                axis.logarithmic, low, high);
}

void Chart2D::rebuild(ChartRenderer& renderer)
{
    MetricsScope scope(*metrics_, renderer);
    collectAxes();
    measure(renderer);
    // Cleared last: an exception while measuring leaves the chart dirty, and the next layout tries
    // again.
    dirty_ = false;
}

void Chart2D::measure(ChartRenderer& renderer)
{
    MetricsScope scope(*metrics_, renderer);
    // The plot size depends on the label sizes and those on the ticks, so the ticks are first set
    // up for the whole chart area. arrange repeats this with the real size but does not measure
    // the labels again: a new axis range that needs wider labels calls for invalidate.
    plotRect_ = chartRect_;
    for (auto& a : bottom_)
        configureTicks(*a, plotRect_.width);
    for (auto& a : top_)
        configureTicks(*a, plotRect_.width);
    for (auto& a : left_)
        configureTicks(*a, plotRect_.height);
    for (auto& a : right_)
        configureTicks(*a, plotRect_.height);
    for (auto* list : {&bottom_, &top_, &left_, &right_})
        for (auto& a : *list)
            measureAxis(renderer, *a);
}

void Chart2D::measureAxis(ChartRenderer& renderer, ChartAxisLayout& layout)
{
    MetricsScope scope(*metrics_, renderer);
    const ChartAxis& axis = *layout.axis;
    label_.clear();
    if (axis.showLabels)
        layout.tickGen.longestLabel(label_);
    renderer.setFont(layout.labelFont, kBlack);
    layout.labelExtent = label_.empty() ? wxSize(0, 0) : renderer.textExtent(label_);
    // The space is measured here because the label font is still the current one; the title font
    // follows.
    layout.labelGap = labelGapSetting_ >= 0 ? labelGapSetting_ : renderer.textExtent(" ").x;
    renderer.setFont(layout.titleFont, kBlack);
    layout.titleExtent = axis.title.empty() || !axis.showTitle ? wxSize(0, 0)
                                                               : renderer.textExtent(axis.title);
    // A quarter turn swaps the sides: a title of 80 by 15 takes 15 by 80.
    if (axis.turnTitle)
        layout.titleExtent = wxSize(layout.titleExtent.y, layout.titleExtent.x);
    if (axis.turnLabels)
        layout.labelExtent = wxSize(layout.labelExtent.y, layout.labelExtent.x);
}

void Chart2D::layout(const wxRect& rect, ChartRenderer& renderer)
{
    MetricsScope scope(*metrics_, renderer);
    renderer.setFont(labelFont_, kBlack);
    chartRect_ = rect;
    if (dirty_)
        rebuild(renderer);
    arrange(renderer);
}

void Chart2D::arrange(ChartRenderer& renderer)
{
    MetricsScope scope(*metrics_, renderer);
    const wxRect& R = chartRect_;
    wxRect& P = plotRect_;
    const int w0 = renderer.textExtent("0000").x;
    P = R;

    // Each list from its last axis to its first: the first ends next to the
    // plot area. c is the gap of the axis nearest the plot, or -w0.
    {
        int b = R.y + R.height - 1;
        // With no axis at the bottom c stays -w0 and the plot loses w0 rows. Otherwise c gives
        // back the gap taken off after the last axis handled, since only the plot follows it.
        int c = -w0;
        for (auto it = bottom_.rbegin(); it != bottom_.rend(); ++it)
        {
            ChartAxisLayout& a = **it;
            const int g = a.labelGap;
            const int d = g + a.titleExtent.y;
            const int e = a.labelExtent.y + a.majorTickLength + g;
            a.title = wxRect(R.x, b - d, a.titleExtent.x, d);
            a.band = wxRect(R.x, a.title.y - e, R.width, e);
            // Chart height 300 from y 0, gap 5, title 15, labels 12, tick 5: d is 20 and e 22, the
            // title starts at 279, the band at 257, and the plot gets 252 + 5 + 1 = 258 rows. It
            // shares row 257 with the band, whose axis line is drawn one row lower.
            b -= e + d + g;
            c = g;
        }
        P.height = b + c - P.y + 1;
    }
    {
        int b = R.y;
        int c = -w0;
        for (auto it = top_.rbegin(); it != top_.rend(); ++it)
        {
            ChartAxisLayout& a = **it;
            const int g = a.labelGap;
            const int d = g + a.titleExtent.y;
            const int e = a.labelExtent.y + a.majorTickLength + g;
            a.title = wxRect(R.x, b, a.titleExtent.x, d);
            a.band = wxRect(R.x, a.title.y + a.title.height - 1, R.width, e);
            b += e + d + g;
            c = g;
        }
        // The bottom edge is already settled, so moving the top down has to shorten the plot by as
        // much.
        const int bottomEdge = P.y + P.height;
        P.y = b - c;
        P.height = bottomEdge - P.y;
    }
    {
        int b = R.x;
        int c = -w0;
        for (auto it = left_.rbegin(); it != left_.rend(); ++it)
        {
            ChartAxisLayout& a = **it;
            const int g = a.labelGap;
            const int e = g + a.titleExtent.x;
            const int f = a.labelExtent.x + a.majorTickLength + g;
            a.title = wxRect(b, R.y, e, a.titleExtent.y);
            // The band starts on the title box's last column, which puts the axis line of the
            // nearest axis on the column just before the plot.
            a.band = wxRect(a.title.x + a.title.width - 1, R.y, f, R.height);
            b += f + e + g;
            c = g;
        }
        const int rightEdge = P.x + P.width;
        P.x = b - c;
        P.width = rightEdge - P.x;
    }
    {
        int b = R.x + R.width - 1;
        int c = -w0;
        for (auto it = right_.rbegin(); it != right_.rend(); ++it)
        {
            ChartAxisLayout& a = **it;
            const int g = a.labelGap;
            const int e = g + a.titleExtent.x;
            const int f = a.labelExtent.x + a.majorTickLength + g;
            a.title = wxRect(b - e, R.y, e, a.titleExtent.y);
            a.band = wxRect(a.title.x - f, R.y, f, R.height);
            b -= f + e + g;
            c = g;
        }
        P.width = b + c - P.x + 1;
    }

    // Fitting along the plot has to wait until all four sides are taken off. A title 80 wide over
    // a plot at 60 of width 200 starts at 60 + 60 = 120.
    for (auto* list : {&bottom_, &top_})
        for (auto& a : *list)
        {
            a->band.x = P.x;
            a->band.width = P.width;
            a->title.x = P.x + (P.width - a->title.width) / 2;
            a->area = a->band;
            a->area.Union(a->title);
        }
    for (auto* list : {&left_, &right_})
        for (auto& a : *list)
        {
            a->band.y = P.y;
            a->band.height = P.height;
            a->title.y = P.y + (P.height - a->title.height) / 2;
            a->area = a->band;
            a->area.Union(a->title);
        }

    // From here tick positions are pixels within the real plot. This runs at each layout, so a
    // changed axis range moves the ticks even without a rebuild.
    for (ChartAxisLayout* a : xAxes_)
        configureTicks(*a, P.width);
    for (ChartAxisLayout* a : yAxes_)
        configureTicks(*a, P.height);
}

// Uses the rectangles and ticks of the last layout call, which has to come first. Layers cover the
// grid and axes, and the frame comes last; without a plot area only background and titles are
// drawn.
void Chart2D::draw(ChartRenderer& renderer)
{
    MetricsScope scope(*metrics_, renderer);
    const bool hasPlot = plotRect_.width > 0 && plotRect_.height > 0;
    drawBackground(renderer);
    if (hasPlot)
        drawPlotArea(renderer);
    drawTitles(renderer);
    if (hasPlot)
    {
        drawLayers(renderer);
        drawOverlay(renderer);
        drawFrame(renderer);
    }
}

void Chart2D::drawBackground(ChartRenderer& renderer)
{
    renderer.setBrush(colours_.chartBackground);
    renderer.fillRect(chartRect_.x, chartRect_.y, chartRect_.width, chartRect_.height);
}

void Chart2D::drawGrid(ChartRenderer& renderer, ChartAxisLayout& layout, bool minorPass)
{
    const wxRect& P = plotRect_;
    renderer.setPen(minorPass ? colours_.minorGrid : colours_.majorGrid, 1.0);
    AxisTickGen& ticks = layout.tickGen;
    // The tick generator keeps its place between calls and serves both grid passes and the axis,
    // so each use rewinds it.
    ticks.rewind();
    bool minor = false;
    bool labelled = false;
    int position = 0;
    while (ticks.next(minor, labelled, position))
    {
        if (minor != minorPass)
            continue;
        if (layout.axis->horizontal)
        {
            const int x = P.x + position;
            if (x > P.x + P.width - 1)
                continue;
            renderer.drawLine(x, P.y, wxPoint(x, P.y + P.height - 1));
        }
        else
        {
            // Positions count up from the bottom row: position 0 of a plot at y 10 with height 100
            // is row 109.
            const int y = P.y + P.height - position - 1;
            if (y < P.y)
                continue;
            renderer.drawLine(P.x, y, wxPoint(P.x + P.width - 1, y));
        }
    }
}

void Chart2D::drawZeroLine(ChartRenderer& renderer, ChartAxisLayout& layout)
{
    const ChartAxis& axis = *layout.axis;
    // No zero line on a logarithmic axis, nor without ticks (an empty range
    // has no pixel for 0).
    if (axis.logarithmic || layout.tickGen.tickCount <= 0)
        return;
    const int z = layout.tickGen.zeroPosition();
    const wxRect& P = plotRect_;
    renderer.setPen(colours_.zeroLine, 1.0);
    if (axis.horizontal)
    {
        const int x = P.x + z;
        if (P.x < x && x < P.x + P.width - 1)
            renderer.drawLine(x, P.y, wxPoint(x, P.y + P.height - 1));
    }
    else
    {
        const int y = P.y + P.height - z - 1;
        if (P.y <= y && y < P.y + P.height - 1)
            renderer.drawLine(P.x, y, wxPoint(P.x + P.width - 1, y));
    }
}

void Chart2D::drawPlotArea(ChartRenderer& renderer)
{
    renderer.setBrush(colours_.plotBackground);
    renderer.fillRect(plotRect_.x, plotRect_.y, plotRect_.width, plotRect_.height);
    // Minor lines of all axes go first. In a single pass a second axis would draw its minor lines
    // over the major lines of the first.
    for (ChartAxisLayout* a : all_)
        if (a->axis->showGrid)
            drawGrid(renderer, *a, true);
    for (ChartAxisLayout* a : all_)
        if (a->axis->showGrid)
        {
            drawGrid(renderer, *a, false);
            drawZeroLine(renderer, *a);
        }
    for (ChartAxisLayout* a : all_)
        drawAxis(renderer, *a);
}

// Draws the line and ticks first and gathers the labels on the way, since labelIfRoom answers for
// the tick that next has just returned. The texts follow with the label font and text colour set
// once.
void Chart2D::drawAxis(ChartRenderer& renderer, ChartAxisLayout& layout)
{
    MetricsScope scope(*metrics_, renderer);
    const ChartAxis& axis = *layout.axis;
    const wxRect& P = plotRect_;
    const wxRect& band = layout.band;
    AxisTickGen& ticks = layout.tickGen;
    ticks.rewind();
    renderer.setPen(colours_.axis, 1.0);

    int y0 = 0;
    int x0 = 0;
    if (axis.horizontal)
    {
        y0 = axis.opposite ? band.y + band.height - 2 : band.y + 1;
        renderer.drawLine(P.x, y0, wxPoint(P.x + P.width, y0));
    }
    else
    {
        x0 = axis.opposite ? band.x - 1 : band.x + band.width;
        renderer.drawLine(x0, P.y, wxPoint(x0, P.y + P.height));
    }

    struct Label
    {
        String text;
        int x;
        int y;
        int length;
    };
    std::vector<Label> labels;
    bool minor = false;
    bool labelled = false;
    int position = 0;
    while (ticks.next(minor, labelled, position))
    {
        int L = minor ? layout.minorTickLength : layout.majorTickLength;
        // The sign turns the ticks away from the plot: bottom and left ones need L positive, top
        // and right ones negative.
        if (axis.opposite)
            L = -L;
        int x = 0;
        int y = 0;
        if (axis.horizontal)
        {
            x = band.x + position;
            // One pixel more lenient than the grid: a tick at a position equal to the width is
            // still drawn, while its grid line is left out.
            if (x > band.x + band.width)
                continue;
            renderer.drawLine(x, y0, wxPoint(x, y0 + L));
        }
        else
        {
            y = band.y + band.height - position - 1;
            if (y < band.y - 1)
                continue;
            renderer.drawLine(x0 - L, y, wxPoint(x0, y));
        }
        if (labelled && axis.showLabels)
        {
            int extent = 0;
            String text;
            ticks.labelIfRoom(text, extent);
            if (!text.empty())
                labels.push_back({std::move(text), x, y, std::abs(L)});
        }
    }

    if (labels.empty())
        return;
    renderer.setFont(layout.labelFont, colours_.text);
    for (const Label& label : labels)
    {
        wxSize extent = renderer.textExtent(label.text);
        if (axis.turnLabels)
            extent = wxSize(extent.y, extent.x);
        const int W = extent.x;
        const int H = extent.y;
        int left = 0;
        int top = 0;
        if (axis.horizontal)
        {
            left = label.x - W / 2;
            // Horizontal axes use the major length for every label, so that the labels of minor
            // and major ticks share one line.
            top = axis.opposite ? y0 - layout.majorTickLength - layout.labelGap - H
                                : y0 + layout.majorTickLength + layout.labelGap;
        }
        else
        {
            top = label.y - H / 2;
            left = axis.opposite ? x0 + label.length + layout.labelGap
                                 : x0 - label.length - layout.labelGap - W;
        }
        if (axis.turnLabels)
            renderer.drawRotatedText(label.text, left, top + H + 1, kQuarterTurn);
        else
            renderer.drawText(label.text, left, top - 2);
    }
}

void Chart2D::drawTitles(ChartRenderer& renderer)
{
    for (auto* list : {&bottom_, &top_, &left_, &right_})
        for (auto& a : *list)
            drawAxisTitle(renderer, *a);
}

void Chart2D::drawAxisTitle(ChartRenderer& renderer, ChartAxisLayout& layout)
{
    const wxRect& t = layout.title;
    // This also drops hidden and empty titles: their extent is 0 by 0, and although the gap widens
    // the box one way, the other side stays 0.
    if (t.width <= 0 || t.height <= 0)
        return;
    renderer.setFont(layout.titleFont, colours_.text);
    if (layout.axis->turnTitle)
        renderer.drawRotatedText(layout.axis->title, t.x, t.y + t.height - 1, kQuarterTurn);
    else
        renderer.drawText(layout.axis->title, t.x, t.y);
}

void Chart2D::drawLayers(ChartRenderer& renderer)
{
    MetricsScope scope(*metrics_, renderer);
    for (const auto& layer : layers_)
        if (layer)
            layer->draw(*this, renderer);
}

void Chart2D::drawFrame(ChartRenderer& renderer)
{
    renderer.setPen(colours_.frame, 1.0);
    // A copy, so that growing it leaves the plot rectangle alone; the frame runs one pixel outside
    // it.
    wxRect frame = plotRect_;
    frame.Inflate(1);
    renderer.strokeRectDC(frame);
}

// --- view -------------------------------------------------------------------

Chart2DView::Chart2DView(wxWindow* parent)
    : Panel(parent), renderer_(std::make_unique<ChartRendererGC>())
{
    canvas_.attach(this, Canvas::painter<&Chart2DView::paint>(this));
    Bind(wxEVT_MOTION, &Chart2DView::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &Chart2DView::onLeave, this);
}

Chart2DView::~Chart2DView() = default;

// Starts from fresh theme colours and replaces only two of them, so plot area and grid keep the
// theme's values. A data set's colour is chosen when it is constructed and is not updated here.
void Chart2DView::refreshColours()
{
    ChartColours colours;
    colours.chartBackground = ColourRgba::fromWxColour(backgroundColour());
    colours.text = ColourRgba::fromWxColour(GetForegroundColour());
    chart_.setColours(colours);
    chart_.invalidate();
    canvas_.invalidate(true);
}

void Chart2DView::paint(wxBitmap& bitmap)
{
    // begin and end have to pair up around the drawing, hence the catch block, which ends the
    // renderer before passing the exception on.
    renderer_->begin(bitmap);
    try
    {
        chart_.layout(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()), *renderer_);
        chart_.draw(*renderer_);
    }
    catch (...)
    {
        renderer_->end();
        throw;
    }
    renderer_->end();
}

String Chart2DView::statusTextAt(const wxPoint& point) const
{
    const wxRect& P = chart_.plotRect();
    const bool inside = P.x <= point.x && point.x <= P.x + P.width && P.y <= point.y &&
                        point.y < P.y + P.height;
    if (!inside || chart_.layers().empty())
        return {};
    // Only the first layer is read out; if it is null or of another kind, the text is empty.
    const auto* line = dynamic_cast<const ChartLayer2DLine*>(chart_.layers().front().get());
    if (!line)
        return {};
    const wxPoint2DDouble value = line->dataAt(wxPoint2DDouble(point.x, point.y));
    return chartReadoutText(value.m_x, value.m_y);
}

void Chart2DView::onMotion(wxMouseEvent& event)
{
    showStatusText(statusTextAt(event.GetPosition()));
    event.Skip();
}

void Chart2DView::onLeave(wxMouseEvent& event)
{
    // An empty text replaces the last readout, which would otherwise stay after the pointer has
    // gone.
    showStatusText(String());
    event.Skip();
}

} // namespace korr::gui::wx
