// The two-dimensional chart with a fake renderer: margins and stacking of the
// axes, what labels and titles reserve, the zero line, sampling (steps, bad
// steps, the per-column reduction), the mouse readout and its status text,
// the metrics outside a chart call and the colour table. The real renderer
// draws its crisp lines through the device context.
#include "gui/controls/Chart2D.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>
#include <wx/frame.h>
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
            EXPECT_DOUBLE_EQ(layer->points.back().m_x, P.x + P.width * c.end / 2);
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

TEST(Chart2DView, StatusTextFollowsThePointer)
{
    std::vector<String> shown;
    const StatusTextHook previous =
        setStatusTextHook([&shown](const String& text) { shown.push_back(text); });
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
    setStatusTextHook(previous);
}

} // namespace
