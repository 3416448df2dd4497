// The two-dimensional chart with a fake renderer: margins and stacking of the
// axes, what labels and titles reserve, the zero line, sampling (steps, bad
// steps, the per-column reduction), the mouse readout and its status text,
// the metrics outside a chart call and the colour table. The real renderer
// draws its crisp lines through the device context. The view takes its
// panel's colours over the theme's table; screenshots show a chart in both
// themes.
#include "gui/controls/Chart2D.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Every character 7 pixels wide, 14 high; records lines, texts and polylines.
class FakeRenderer : public ChartRenderer
{
public:
    struct Line
    {
        ColourRgba colour;
        int x1, y1, x2, y2;
    };
    struct Text
    {
        wxString text;
        double x, y, angle;
    };

    void beginClipped(wxBitmap&, const wxRect& r) override { setClip(r); }
    void begin(wxBitmap&) override {}
    void end() override {}
    wxSize size() const override { return {400, 300}; }
    void setPen(const ColourRgba& colour, double width) override
    {
        pen = colour;
        penWidth = width;
    }
    void setBrush(const ColourRgba& colour) override { brush = colour; }
    void setFont(const wxFont& f, const ColourRgba&) override { font_ = f; }
    const wxFont& font() const override { return font_; }
    void clear() override {}
    void fillRect(double, double, double, double) override {}
    void strokeRect(double, double, double, double) override {}
    void fillPolygon(const wxPoint2DDouble*, std::size_t) override {}
    void strokePolygon(const wxPoint2DDouble*, std::size_t) override {}
    void strokeLines(const wxPoint2DDouble* p, std::size_t n) override
    {
        polylines.emplace_back(p, p + n);
    }
    void fillStrokePolygon(const wxPoint2DDouble*, std::size_t) override {}
    void line(double, double, double, double) override {}
    void drawBitmap(const wxBitmap&, double, double) override {}
    void drawText(const wxString& t, double x, double y) override { texts.push_back({t, x, y, 0}); }
    void drawRotatedText(const wxString& t, double x, double y, double a) override
    {
        texts.push_back({t, x, y, a});
    }
    wxSize textExtent(const wxString& text) override
    {
        return {7 * static_cast<int>(text.length()), 14};
    }
    int textHeight() override { return 14; }
    void drawLine(int x1, int y1, const wxPoint& to) override
    {
        lines.push_back({pen, x1, y1, to.x, to.y});
    }
    void strokeRectDC(const wxRect&) override {}
    void fillRectDC(const wxRect&) override {}

    ColourRgba pen;
    double penWidth = 0;
    ColourRgba brush;
    wxFont font_;
    std::vector<Line> lines;
    std::vector<Text> texts;
    std::vector<std::vector<wxPoint2DDouble>> polylines;
};

std::shared_ptr<ChartAxis> axis(bool horizontal, double low, double high, bool opposite = false)
{
    auto a = std::make_shared<ChartAxis>();
    a->horizontal = horizontal;
    a->minimum = low;
    a->maximum = high;
    a->opposite = opposite;
    return a;
}

std::shared_ptr<ChartDataSet> dataSet(std::shared_ptr<ChartAxis> x, std::shared_ptr<ChartAxis> y)
{
    auto set = std::make_shared<ChartDataSet>();
    auto identity = [](double v) { return v; };
    if (x)
        set->bindings.push_back({identity, {}, x});
    if (y)
        set->bindings.push_back({identity, {}, y});
    return set;
}

const wxRect kChart(0, 0, 400, 300);

// A chart with a label gap of 4 (independent of the font's space).
struct ChartFixture : ::testing::Test
{
    ChartFixture() { chart.setLabelGapSetting(4); }
    std::shared_ptr<ChartLayer2DLine> add(std::shared_ptr<ChartAxis> x,
                                          std::shared_ptr<ChartAxis> y)
    {
        auto layer = std::make_shared<ChartLayer2DLine>(dataSet(std::move(x), std::move(y)));
        chart.addLayer(layer);
        return layer;
    }
    Chart2D chart;
    FakeRenderer renderer;
};

TEST_F(ChartFixture, WithoutAxesEverySideKeepsTheWidthOfFourDigits)
{
    chart.layout(kChart, renderer);
    EXPECT_EQ(chart.plotRect(), wxRect(28, 28, 400 - 56, 300 - 56));
}

TEST_F(ChartFixture, AxesStackOnTheirSidesWithTheFirstNextToThePlot)
{
    auto bottom = axis(true, 0, 100);
    auto top = axis(true, 0, 100, true);
    auto inner = axis(false, 0, 10);
    auto outer = axis(false, 0, 1000);
    add(bottom, inner);
    add(top, outer);
    chart.layout(kChart, renderer);

    ASSERT_EQ(chart.bottomAxes().size(), 1u);
    ASSERT_EQ(chart.topAxes().size(), 1u);
    ASSERT_EQ(chart.leftAxes().size(), 2u);
    EXPECT_TRUE(chart.rightAxes().empty());
    const ChartAxisLayout& first = *chart.leftAxes()[0];
    const ChartAxisLayout& second = *chart.leftAxes()[1];
    EXPECT_EQ(first.axis, inner);
    EXPECT_LT(second.band.x, first.band.x);
    const wxRect& P = chart.plotRect();
    // The band of the inner axis ends next to the plot area; its axis line
    // (one pixel outside the band) runs along the plot's left edge.
    EXPECT_EQ(first.band.x + first.band.width + 1, P.x);
    EXPECT_GT(first.band.x, second.band.x + second.band.width);
    // The bottom axis line lies just below the plot, the top one just above.
    EXPECT_EQ(chart.bottomAxes()[0]->band.y + 1, P.y + P.height);
    const wxRect& topBand = chart.topAxes()[0]->band;
    EXPECT_LT(topBand.y + topBand.height - 2, P.y);
    EXPECT_EQ(chart.bottomAxes()[0]->band.width, P.width);
    EXPECT_EQ(chart.bottomAxes()[0]->band.x, P.x);
    // No axis on the right: the four-digit margin.
    EXPECT_EQ(P.x + P.width, 400 - 28);
}

TEST_F(ChartFixture, WhatLabelsAndTitlesReserve)
{
    struct Case
    {
        bool showLabels;
        const char* title;
        int bandHeight;  // labels 14 + tick 5 + gap 4
        int titleHeight; // gap 4 + title 14
    };
    const Case cases[] = {
        {true, "", 14 + 5 + 4, 4},
        {false, "", 5 + 4, 4},
        {true, "Speed", 14 + 5 + 4, 4 + 14},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        Chart2D fresh;
        fresh.setLabelGapSetting(4);
        auto x = axis(true, 0, 100);
        x->showLabels = c.showLabels;
        x->title = c.title;
        fresh.addLayer(std::make_shared<ChartLayer2DLine>(dataSet(x, nullptr)));
        fresh.layout(kChart, renderer);
        const ChartAxisLayout& a = *fresh.bottomAxes().at(0);
        EXPECT_EQ(a.band.height, c.bandHeight);
        EXPECT_EQ(a.title.height, c.titleHeight);
        EXPECT_EQ(a.area, wxRect(a.band).Union(a.title));
        EXPECT_EQ(fresh.plotRect().y + fresh.plotRect().height,
                  300 - c.bandHeight - c.titleHeight);
    }
}

TEST_F(ChartFixture, ATurnedTitleReadsUpwardsFromTheBottomOfItsRectangle)
{
    auto y = axis(false, 0, 10);
    y->title = "Load";
    y->turnTitle = true;
    add(axis(true, 0, 10), y);
    chart.layout(kChart, renderer);
    const ChartAxisLayout& a = *chart.leftAxes().at(0);
    EXPECT_EQ(a.titleExtent, wxSize(14, 28));
    renderer.texts.clear();
    chart.draw(renderer);
    bool found = false;
    for (const auto& t : renderer.texts)
        if (t.text == "Load")
        {
            found = true;
            EXPECT_DOUBLE_EQ(t.angle, 1.5707963267948966);
            EXPECT_EQ(t.x, a.title.x);
            EXPECT_EQ(t.y, a.title.y + a.title.height - 1);
        }
    EXPECT_TRUE(found);
}

int zeroLines(const FakeRenderer& r, const ChartColours& colours)
{
    int n = 0;
    for (const auto& l : r.lines)
        n += l.colour == colours.zeroLine;
    return n;
}

TEST_F(ChartFixture, TheZeroLineOnlyStrictlyInsideThePlotArea)
{
    struct Case
    {
        double low, high;
        int lines;
    };
    // x axis: 0 at the left edge is not inside; an empty range has no pixel
    // for 0 at all.
    const Case cases[] = {{-10, 10, 1}, {0, 10, 0}, {5, 10, 0}, {0, 0, 0}, {-10, -10, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.low);
        Chart2D fresh;
        auto y = axis(false, 1, 2);
        y->showGrid = false;
        fresh.addLayer(std::make_shared<ChartLayer2DLine>(dataSet(axis(true, c.low, c.high), y)));
        FakeRenderer r;
        fresh.layout(kChart, r);
        fresh.draw(r);
        EXPECT_EQ(zeroLines(r, fresh.colours()), c.lines);
    }
}

TEST_F(ChartFixture, ALogarithmicAxisHasNoZeroLine)
{
    auto x = axis(true, -10, 10);
    x->logarithmic = true;
    add(x, axis(false, 1, 2));
    chart.layout(kChart, renderer);
    chart.draw(renderer);
    EXPECT_EQ(zeroLines(renderer, chart.colours()), 0);
}

TEST_F(ChartFixture, SamplingPointsAndSteps)
{
    struct Case
    {
        const char* name;
        double start, end, step;
        bool connect;
        std::size_t points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"three samples", 0, 2, 1, true, 3},
        {"three steps", 0, 2, 1, false, 5},
        {"empty range", 2, 2, 1, true, 1},
        {"reversed range", 5, 2, 1, true, 1},
        {"zero step", 0, 2, 0, true, 1},
        {"negative step", 0, 2, -1, true, 1},
        {"NaN step", 0, 2, nan, true, 1},
        {"step lost in the start", 1e20, 1e20 + 1e6, 1e-3, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Chart2D fresh;
        auto layer = std::make_shared<ChartLayer2DLine>(
            dataSet(axis(true, 0, 2), axis(false, 0, 2)));
        layer->dataSet->xStart = c.start;
        layer->dataSet->xEnd = c.end;
        layer->dataSet->step = c.step;
        layer->connectDirectly = c.connect;
        fresh.addLayer(layer);
        FakeRenderer r;
        fresh.layout(kChart, r);
        fresh.draw(r);
        EXPECT_EQ(layer->points.size(), c.points);
        ASSERT_EQ(r.polylines.size(), 1u);
        // The last point is the x end.
        const wxRect& P = fresh.plotRect();
        if (std::isfinite(c.end) && c.end < 1e10)
        {
            EXPECT_DOUBLE_EQ(layer->points.back().m_x, P.x + P.width * c.end / 2);
        }
    }
}

// The maps are the data set's own functions (a log channel's lookup, say):
// each sample calls the x map and then the y map on its result, once each,
// samples in order, in both drawing modes.
TEST_F(ChartFixture, EachSampleMapsXThenYOnceInOrder)
{
    for (const bool connect : {true, false})
    {
        SCOPED_TRACE(connect ? "direct" : "steps");
        std::vector<std::pair<char, double>> calls;
        auto layer = std::make_shared<ChartLayer2DLine>(
            dataSet(axis(true, 0, 4), axis(false, 0, 4)));
        layer->dataSet->bindings[0].map = [&calls](double t) {
            calls.emplace_back('x', t);
            return 2 * t;
        };
        layer->dataSet->bindings[1].map = [&calls](double u) {
            calls.emplace_back('y', u);
            return u;
        };
        layer->dataSet->xEnd = 2;
        layer->dataSet->step = 0.5;
        layer->connectDirectly = connect;
        layer->sample(wxRect(0, 0, 400, 300));
        const std::vector<std::pair<char, double>> expected = {
            {'x', 0},   {'y', 0}, {'x', 0.5}, {'y', 1}, {'x', 1},
            {'y', 2},   {'x', 1.5}, {'y', 3}, {'x', 2}, {'y', 4}};
        EXPECT_EQ(calls, expected);
    }
}

// The samples of one pixel column, in order, and the values the reduced
// line keeps of them: a column of up to four whole, a longer one its first,
// lowest, highest and last in their order, each sample once.
TEST(ChartLayer2DLine, AColumnKeepsItsFirstExtremesAndLast)
{
    struct Case
    {
        std::vector<double> values;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {{5}, {5}},
        {{5, 1, 9, 3}, {5, 1, 9, 3}},
        {{5, 1, 9, 3, 4}, {5, 1, 9, 4}},
        {{5, 9, 1, 3, 4}, {5, 9, 1, 4}},
        {{1, 5, 9, 3, 0}, {1, 9, 0}},
        {{9, 5, 3, 4, 1, 2}, {9, 1, 2}},
        {{2, 2, 2, 2, 2, 2}, {2, 2}},
        {{4, 3, 5, 2, 6, 1, 7}, {4, 1, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        // x: sample k at pixel 10 + k / 10, all inside column 10; y: the
        // value, 300 pixels for 300.
        auto set = dataSet(axis(true, 0, 400), axis(false, 0, 300));
        set->bindings[0].map = [](double t) { return 10.0 + t / 10.0; };
        set->bindings[1].map = [&c](double u) {
            return c.values[static_cast<std::size_t>(std::lround((u - 10.0) * 10.0))];
        };
        set->xEnd = static_cast<double>(c.values.size() - 1);
        ChartLayer2DLine layer(set);
        layer.sample(wxRect(0, 0, 400, 300));
        std::vector<double> kept;
        for (const wxPoint2DDouble& p : layer.points)
            kept.push_back(300.0 - p.m_y);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(ChartFixture, StepsGoAcrossThenUpOrDown)
{
    auto layer = add(axis(true, 0, 2), axis(false, 0, 2));
    layer->dataSet->xEnd = 2;
    layer->connectDirectly = false;
    chart.layout(kChart, renderer);
    chart.draw(renderer);
    const auto& p = layer->points;
    ASSERT_EQ(p.size(), 5u);
    EXPECT_DOUBLE_EQ(p[1].m_x, p[2].m_x);
    EXPECT_DOUBLE_EQ(p[1].m_y, p[0].m_y);
    EXPECT_DOUBLE_EQ(p[3].m_y, p[2].m_y);
}

TEST_F(ChartFixture, DenseSamplesKeepEachColumnsExtremes)
{
    auto layer = add(axis(true, 0, 1), axis(false, -1, 1));
    layer->dataSet->xEnd = 1;
    layer->dataSet->step = 1e-5; // 100,000 samples over a few hundred columns
    layer->dataSet->bindings[1].map = [](double x) { return std::sin(x * 200.0); };
    chart.layout(kChart, renderer);
    chart.draw(renderer);

    // Every column of the full sampling, min and max of its pixel rows.
    std::map<int, std::pair<double, double>> full;
    // The same sample positions as the layer: a running sum, then the end.
    std::vector<double> ts;
    for (double t = 0; t < 1; t += 1e-5)
        ts.push_back(t);
    ts.push_back(1);
    for (const double t : ts)
    {
        const double px = layer->xMapping(t);
        const double py = layer->yMapping(std::sin(t * 200.0));
        auto [it, fresh] = full.try_emplace(static_cast<int>(std::floor(px)), py, py);
        if (!fresh)
        {
            it->second.first = std::min(it->second.first, py);
            it->second.second = std::max(it->second.second, py);
        }
    }
    std::map<int, std::pair<double, double>> reduced;
    std::map<int, int> perColumn;
    for (const auto& p : layer->points)
    {
        const int column = static_cast<int>(std::floor(p.m_x));
        ++perColumn[column];
        auto [it, fresh] = reduced.try_emplace(column, p.m_y, p.m_y);
        if (!fresh)
        {
            it->second.first = std::min(it->second.first, p.m_y);
            it->second.second = std::max(it->second.second, p.m_y);
        }
    }
    EXPECT_LT(layer->points.size(), 5u * full.size());
    for (const auto& [column, n] : perColumn)
        EXPECT_LE(n, 4) << column;
    for (const auto& [column, range] : full)
    {
        ASSERT_TRUE(reduced.count(column)) << column;
        EXPECT_NEAR(reduced[column].first, range.first, 1e-9) << column;
        EXPECT_NEAR(reduced[column].second, range.second, 1e-9) << column;
    }
}

TEST(ChartReadout, DecimalsFollowTheSpan)
{
    const std::pair<double, int> cases[] = {{100, 1}, {1, 3},   {1000, 0}, {5000, 0},
                                            {50, 1},  {0.5, 3}, {0, 3},    {-5, 3}};
    for (const auto& [span, decimals] : cases)
        EXPECT_EQ(chartReadoutDecimals(span), decimals) << span;
}

TEST_F(ChartFixture, ReadoutRoundsXAndMapsY)
{
    auto x = axis(true, 0, 100);
    auto set = dataSet(x, axis(false, 0, 10));
    set->bindings[0].readoutMap = [](double v) { return v * 2; };
    set->bindings[1].map = [](double v) { return v + 1; };
    auto layer = std::make_shared<ChartLayer2DLine>(set);
    layer->xMapping = {2.0, 10.0}; // x = (px - 10) / 2
    EXPECT_EQ(layer->dataAt({10.0 + 2 * 12.345, 0}).m_x, 12.3);
    EXPECT_EQ(layer->dataAt({10.0 + 2 * 12.35, 0}).m_x, 12.4); // half away from zero
    EXPECT_EQ(layer->dataAt({10.0 - 2 * 12.35, 0}).m_x, -12.4);
    EXPECT_DOUBLE_EQ(layer->dataAt({10.0 + 2 * 12.3, 0}).m_y, 12.3 * 2 + 1);
    // Without a readout map y repeats x; a zero span is read as 1.
    set->bindings[0].readoutMap = {};
    x->maximum = 0;
    EXPECT_EQ(layer->dataAt({10.0 + 2 * 1.23456, 0}).m_y, 1.235);
    // A span of 1e-321 asks for 324 decimals: x stays unrounded, not NaN.
    x->maximum = 1e-321;
    EXPECT_EQ(layer->dataAt({10.0 + 2 * 1.23456, 0}).m_x, (2 * 1.23456) / 2.0);
    // Without an x binding both are the unrounded inverse.
    set->bindings.erase(set->bindings.begin());
    EXPECT_EQ(layer->dataAt({10.0 + 2 * 1.23456, 0}).m_y, (2 * 1.23456) / 2.0);
    EXPECT_EQ(chartReadoutText(12.5, 1.0 / 3.0), "X = 12.5, Y = 0.3333333333");
}

TEST_F(ChartFixture, MetricsAreValidOnlyInsideAChartCall)
{
    try
    {
        chart.metrics()->begin();
        FAIL() << "no exception";
    }
    catch (const InternalException& e)
    {
        EXPECT_EQ(String(e.message()), "ChartAxisTickGenMetrics: Invalid renderer pointer");
    }
    add(axis(true, 0, 100), axis(false, 0, 10));
    chart.layout(kChart, renderer);
    EXPECT_EQ(chart.metrics()->renderer, nullptr);
    // Labels were measured through the renderer: the fake's 7 px a digit.
    EXPECT_EQ(chart.leftAxes().at(0)->labelExtent.x % 7, 0);
    EXPECT_GT(chart.leftAxes().at(0)->labelExtent.x, 0);
}

TEST(ChartColours, LightAndDarkTables)
{
    const ChartColours light = ChartColours::light();
    const ChartColours dark = ChartColours::dark();
    const std::pair<ColourRgba, ColourRgba> table[] = {
        {light.chartBackground, {238, 238, 238, 255}}, {light.plotBackground, {255, 255, 255, 255}},
        {light.text, {0, 0, 0, 255}},                  {light.minorGrid, {238, 238, 255, 255}},
        {light.majorGrid, {221, 221, 255, 255}},       {light.zeroLine, {170, 170, 238, 255}},
        {light.axis, {0, 0, 0, 255}},                  {light.frame, {0, 0, 0, 255}},
        {dark.chartBackground, {34, 34, 34, 255}},     {dark.plotBackground, {34, 34, 34, 255}},
        {dark.text, {241, 241, 241, 255}},             {dark.minorGrid, {40, 40, 40, 255}},
        {dark.majorGrid, {52, 52, 52, 255}},           {dark.zeroLine, {102, 102, 102, 255}},
        {dark.axis, {136, 136, 136, 255}},             {dark.frame, {136, 136, 136, 255}},
    };
    for (std::size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ(table[i].first, table[i].second) << i;
    EXPECT_EQ(ChartDataSet().colour, (ColourRgba{255, 0, 0, 255}));
}

TEST(ChartRendererGC, OnePixelLinesAreCrispAfterAntiAliasedShapes)
{
    wxBitmap bitmap(40, 20, 24);
    ChartRendererGC r;
    r.begin(bitmap);
    EXPECT_EQ(r.size(), wxSize(40, 20));
    r.setBrush({255, 255, 255, 255});
    r.clear();
    r.setPen({0, 0, 255, 255}, 2.0);
    const wxPoint2DDouble curve[] = {{0.5, 0.5}, {39.5, 3.3}};
    r.strokeLines(curve, 2);
    r.setPen({0, 0, 0, 255}, 1.0);
    r.drawLine(2, 10, wxPoint(37, 10));
    EXPECT_GT(r.textExtent("8y").y, 0);
    EXPECT_EQ(r.textHeight(), r.textExtent("8y").y);
    r.end();
    const wxImage image = bitmap.ConvertToImage();
    for (int x = 3; x < 36; ++x)
    {
        EXPECT_EQ(image.GetRed(x, 10), 0) << x;
        EXPECT_EQ(image.GetRed(x, 9), 255) << x;
        EXPECT_EQ(image.GetRed(x, 11), 255) << x;
    }
}

// Strokes every sampled point, without the per-column reduction: through
// the renderer, or with the graphics context's own anti-aliasing (as the
// renderer stroked polylines before it took the fast one).
class UnreducedLayer : public ChartLayer2DLine
{
public:
    UnreducedLayer(std::shared_ptr<ChartDataSet> set, bool contextsOwnAntialiasing)
        : ChartLayer2DLine(std::move(set)), contextsOwn_(contextsOwnAntialiasing)
    {
    }
    void draw(Chart2D& chart, ChartRenderer& renderer) override
    {
        sample(chart.plotRect()); // the mappings
        const ChartAxisBinding* yb = dataSet->yBinding();
        points.clear();
        for (double t = dataSet->xStart; t < dataSet->xEnd; t += dataSet->step)
            points.emplace_back(xMapping(t), yMapping(yb->map(t)));
        points.emplace_back(xMapping(dataSet->xEnd), yMapping(yb->map(dataSet->xEnd)));
        renderer.setClip(chart.plotRect());
        renderer.setPen(dataSet->colour, lineWidth);
        if (contextsOwn_)
            dynamic_cast<ChartRendererGC&>(renderer).context()->StrokeLines(points.size(),
                                                                             points.data());
        else
            renderer.strokeLines(points.data(), points.size());
        renderer.setClip(chart.chartRect());
    }

private:
    bool contextsOwn_;
};

// The rows a trace inks (more than half covered) in each pixel column;
// {-1, -1} where it inks none.
std::vector<std::pair<int, int>> inkedRows(const wxImage& image)
{
    std::vector<std::pair<int, int>> rows(std::size_t(image.GetWidth()), {-1, -1});
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 128)
            {
                auto& [top, bottom] = rows[std::size_t(x)];
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return rows;
}

// 100,000 noisy samples over about 500 pixel columns, drawn reduced and in
// full. The tolerance: the rows either picture inks (covers more than half)
// in a pixel column lie within the rows the other inks in that column and
// its two neighbours, give or take 1 pixel in at least 99 % of the columns
// and the length of a mitre join (10 pixels) in all; and at most 3 % of the
// plot's pixels differ by more than 2 levels in a channel. A single column may
// differ more than that: the pen is 2 pixels wide, so in the full picture
// the samples near a column's edge also ink the neighbouring column, where
// the reduced line between the column's extremes lies further in.
// The chart strokes its line with the fast anti-aliasing, a coarser coverage
// estimate: against the full line stroked with the graphics context's own
// anti-aliasing the rows hold as above, and at most 5 % of the plot's pixels
// differ by more than 2 levels (the line's edge pixels take other levels;
// measured 3.8 %).
TEST(ChartRendererGC, ReducedLineDrawsTheSamePictureWithinTolerance)
{
    std::vector<double> values(100'001);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 0.2);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(static_cast<double>(i) * 2e-4) + noise(random);

    wxRect plot;
    // Null draws the chart's own layer, else every sample (stroked with the
    // context's own anti-aliasing when the flag is set).
    auto picture = [&values, &plot](const bool* fullWithContextsOwn) {
        auto set = dataSet(axis(true, 0, 100'000), axis(false, -2, 2));
        set->bindings[1].map = [&values](double u) { return values[std::size_t(u)]; };
        set->xEnd = 100'000;
        Chart2D chart;
        if (!fullWithContextsOwn)
            chart.addLayer(std::make_shared<ChartLayer2DLine>(set));
        else
            chart.addLayer(std::make_shared<UnreducedLayer>(set, *fullWithContextsOwn));
        wxBitmap bitmap(560, 300, 24);
        ChartRendererGC r;
        r.begin(bitmap);
        chart.layout(wxRect(0, 0, 560, 300), r);
        chart.draw(r);
        r.end();
        plot = chart.plotRect();
        if (!fullWithContextsOwn)
        {
            EXPECT_LE(chart.layers()[0]->points.size(), 4u * std::size_t(plot.width + 1));
        }
        return bitmap.ConvertToImage();
    };
    const wxImage reduced = picture(nullptr);
    struct Case
    {
        const char* name;
        bool contextsOwn;
        std::size_t levelsPercent;
    };
    const Case cases[] = {
        {"full line through the renderer", false, 3},
        {"full line with the context's own anti-aliasing", true, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxImage full = picture(&c.contextsOwn);
        ASSERT_EQ(reduced.GetSize(), full.GetSize());

        // Each picture's ink in a column lies within the other's ink over
        // that column and its two neighbours, give or take a pixel.
        const auto a = inkedRows(reduced);
        const auto b = inkedRows(full);
        auto around = [](const std::vector<std::pair<int, int>>& rows, int x) {
            int top = 1 << 20, bottom = -1;
            for (int k = x - 1; k <= x + 1; ++k)
                if (rows[std::size_t(k)].first >= 0)
                {
                    top = std::min(top, rows[std::size_t(k)].first);
                    bottom = std::max(bottom, rows[std::size_t(k)].second);
                }
            return std::pair{top, bottom};
        };
        int inked = 0, beyondOne = 0;
        for (int x = plot.x + 1; x < plot.x + plot.width - 1; ++x)
        {
            SCOPED_TRACE(x);
            inked += b[std::size_t(x)].first >= 0;
            for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}})
            {
                const auto [top, bottom] = (*one)[std::size_t(x)];
                if (top < 0)
                    continue;
                const auto [lowest, highest] = around(*other, x);
                EXPECT_GE(top, lowest - 10);
                EXPECT_LE(bottom, highest + 10);
                beyondOne += top < lowest - 1 || bottom > highest + 1;
            }
        }
        EXPECT_LE(beyondOne * 100, plot.width);
        EXPECT_GT(inked, plot.width - 4);

        std::size_t beyond2 = 0;
        for (int y = plot.y; y < plot.y + plot.height; ++y)
            for (int x = plot.x; x < plot.x + plot.width; ++x)
            {
                int d = 0;
                d = std::max(d, std::abs(reduced.GetRed(x, y) - full.GetRed(x, y)));
                d = std::max(d, std::abs(reduced.GetGreen(x, y) - full.GetGreen(x, y)));
                d = std::max(d, std::abs(reduced.GetBlue(x, y) - full.GetBlue(x, y)));
                beyond2 += d > 2;
            }
        EXPECT_LE(beyond2 * 100, c.levelsPercent * std::size_t(plot.width) *
                                     std::size_t(plot.height));
    }
}

TEST(Chart2DView, StatusTextFollowsThePointer)
{
    std::vector<String> shown;
    const StatusTextHook::Scope statusText([&shown](const String& text) { shown.push_back(text); });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(400, 300));
    auto* view = new Chart2DView(frame);
    view->SetSize(0, 0, 400, 300);
    auto layer = std::make_shared<ChartLayer2DLine>(
        dataSet(axis(true, 0, 100), axis(false, 0, 10)));
    view->addLayer(layer);
    wxBitmap bitmap(400, 300, 24);
    view->renderer().begin(bitmap);
    view->chart().layout(wxRect(0, 0, 400, 300), view->renderer());
    view->chart().draw(view->renderer());
    view->renderer().end();

    const wxRect P = view->chart().plotRect();
    EXPECT_EQ(view->statusTextAt(wxPoint(P.x, P.y)), "X = 0, Y = 0");
    EXPECT_EQ(view->statusTextAt(wxPoint(P.x - 1, P.y)), "");
    EXPECT_EQ(view->statusTextAt(wxPoint(P.x, P.y + P.height)), "");

    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(P.x + P.width, P.y + 1));
    view->GetEventHandler()->ProcessEvent(motion);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    view->GetEventHandler()->ProcessEvent(leave);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "X = 100, Y = 100");
    EXPECT_EQ(shown[1], "");
    frame->Destroy();
}

// The view's colours: the panel's background and foreground, the rest from
// the theme's table; the chart measures again and the canvas draws afresh.
TEST(Chart2DView, RefreshColoursTakesThePanelsColoursAndTheThemesRest)
{
    struct Case
    {
        int themeMode;
        bool inherit;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{1, true}})
    {
        SCOPED_TRACE(::testing::Message() << "theme " << c.themeMode << " inherit " << c.inherit);
        ProgramGraphicsScope graphics;
        setThemeMode(c.themeMode);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(200, 150));
        auto* parent = new Panel(frame);
        parent->SetBackgroundColour(wxColour(9, 8, 7));
        auto* view = new Chart2DView(parent);
        view->SetSize(0, 0, 200, 150);
        view->SetBackgroundColour(wxColour(1, 2, 3));
        view->SetForegroundColour(wxColour(4, 5, 6));
        if (c.inherit)
            view->setInheritBackground();
        view->addLayer(std::make_shared<ChartLayer2DLine>(
            dataSet(axis(true, 0, 10), axis(false, 0, 1))));

        // A first paint leaves chart and canvas clean.
        wxBitmap target(200, 150, 24);
        {
            wxMemoryDC dc(target);
            view->canvas().paint(dc, false);
        }
        ASSERT_FALSE(view->chart().isDirty());
        ASSERT_FALSE(view->canvas().isBackgroundDirty());

        view->refreshColours();
        EXPECT_TRUE(view->chart().isDirty());
        EXPECT_TRUE(view->canvas().isBackgroundDirty());
        const ChartColours& got = view->chart().colours();
        const ChartColours theme(c.themeMode == 1);
        EXPECT_EQ(got.chartBackground, c.inherit ? (ColourRgba{9, 8, 7, 255})
                                                 : (ColourRgba{1, 2, 3, 255}));
        EXPECT_EQ(got.text, (ColourRgba{4, 5, 6, 255}));
        EXPECT_EQ(got.plotBackground, theme.plotBackground);
        EXPECT_EQ(got.minorGrid, theme.minorGrid);
        EXPECT_EQ(got.majorGrid, theme.majorGrid);
        EXPECT_EQ(got.zeroLine, theme.zeroLine);
        EXPECT_EQ(got.axis, theme.axis);
        EXPECT_EQ(got.frame, theme.frame);
        frame->Destroy();
        wxYield();
    }
}

wxColour wxOf(const ColourRgba& c)
{
    return wxColour(c.red, c.green, c.blue);
}

// For a reviewer, light and dark: a sine over seconds below, a second data
// set in step mode on an opposite x axis at the top, the y axis with a
// turned title.
TEST(Chart2DScreenshot, OppositeAxisTurnedTitleAndSteps)
{
    wxInitAllImageHandlers();
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        const ChartColours table;
        ASSERT_EQ(isDarkTheme(), dark);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "chart", wxPoint(40, 40), wxSize(560, 360));
        auto* view = new Chart2DView(frame);
        frame->SetClientSize(560, 360);
        view->SetSize(0, 0, 560, 360);
        view->SetBackgroundColour(wxOf(table.chartBackground));
        view->SetForegroundColour(wxOf(table.text));

        auto seconds = axis(true, 0, 10);
        seconds->title = "Time [s]";
        auto distance = axis(true, 0, 100, true);
        distance->title = "Distance [m]";
        auto speed = axis(false, -1.5, 1.5);
        speed->title = "Speed [m/s]";
        speed->turnTitle = true;

        auto sine = dataSet(seconds, speed);
        sine->bindings[1].map = [](double u) { return std::sin(u); };
        sine->xEnd = 10;
        sine->step = 0.02;
        view->addLayer(std::make_shared<ChartLayer2DLine>(sine));

        auto levels = dataSet(distance, speed);
        levels->bindings[1].map = [](double u) { return std::round(std::cos(u / 12) * 4) / 4; };
        levels->xEnd = 100;
        levels->step = 5;
        levels->colour = dark ? ColourRgba{90, 160, 255, 255} : ColourRgba{0, 70, 200, 255};
        auto steps = std::make_shared<ChartLayer2DLine>(levels);
        steps->connectDirectly = false;
        view->addLayer(steps);
        view->refreshColours();

        frame->Show();
        for (int i = 0; i < 5; ++i)
        {
            wxYield();
            wxTheApp->ProcessPendingEvents();
        }
        wxBitmap shot;
        renderWindowToBitmap(view, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        // The corner shows the chart's background.
        EXPECT_EQ(wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1)),
                  wxOf(table.chartBackground));
        ASSERT_EQ(view->chart().topAxes().size(), 1u);
        ASSERT_EQ(view->chart().leftAxes().size(), 1u);
        // Both titles read against the chart's background (the left one is
        // turned; the top one lies over the plot's upper edge).
        for (const ChartAxisLayout* title :
             {view->chart().topAxes()[0].get(), view->chart().leftAxes()[0].get()}) {
            ASSERT_FALSE(title->title.IsEmpty());
            const wxColour ground = wxOf(table.chartBackground);
            const wxColour ink = korr::testing::strongestAgainst(image, title->title, ground);
            EXPECT_GE(korr::testing::contrastRatio(ink, ground), 4.5)
                << title->axis->title.toStdString() << " ink "
                << ink.GetAsString(wxC2S_HTML_SYNTAX);
        }
        image.SaveFile(
            korr::testing::screenshotPath(dark ? "chart-dark.png" : "chart-light.png").string(),
            wxBITMAP_TYPE_PNG);
        frame->Destroy();
        wxYield();
    }
}

} // namespace
