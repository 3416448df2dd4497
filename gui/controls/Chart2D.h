#pragma once
// korr::gui::wx::Chart2D: a small two-dimensional line chart. Numeric axes
// (ChartAxis records the owner fills in) are stacked on the four sides of a
// plot area, the axis added first next to it; the chart draws background,
// grid, zero line, axis lines with ticks and labels, titles and a frame,
// and its layers draw their data sets inside the plot area. All drawing goes
// through a ChartRenderer; ticks come from AxisTickGen, measuring through
// the renderer of the current chart call. A line layer samples its data
// set's maps (or reads its sample source in blocks) and keeps the first,
// lowest, highest and last point of each pixel column (ChartColumnReducer).
//
// Chart2DView hosts one chart on a double-buffered canvas and shows the data
// coordinates under the mouse as the main frame's status text.
//
// Axes are collected and measured only when the chart is dirty (after
// construction, clearLayers, addLayer, invalidate); every layout arranges.
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/controls/AxisTickGen.h"
#include "gui/controls/AxisTickGenMetrics.h"
#include "gui/controls/ChartMapping.h"
#include "gui/controls/ChartRenderer.h"
#include "gui/controls/StatusTextHook.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <wx/font.h>
#include <wx/gdicmn.h>

class wxMouseEvent;

namespace korr::gui::wx {

class ChartSampleSource;

struct ChartAxis
{
    String title;
    bool useSecondRange = false;
    bool timeFormat = false;
    double minimum = 0.0;
    double maximum = 0.0;
    double secondMinimum = 0.0;
    double secondMaximum = 0.0;
    bool horizontal = true;
    bool logarithmic = false;
    // x axes at the top, y axes on the right.
    bool opposite = false;
    bool showGrid = true;
    bool showLabels = true;
    bool showTitle = true;
    bool turnLabels = false;
    bool turnTitle = false;

    // The range in use: the second one with useSecondRange.
    std::pair<double, double> range() const
    {
        return useSecondRange ? std::pair{secondMinimum, secondMaximum}
                              : std::pair{minimum, maximum};
    }
};

struct ChartAxisBinding
{
    std::function<double(double)> map;
    // May be empty.
    std::function<double(double)> readoutMap;
    std::shared_ptr<ChartAxis> axis;
};

class ChartDataSet
{
public:
    ChartDataSet();
    virtual ~ChartDataSet() = default;

    // The first binding on a horizontal axis, or null.
    const ChartAxisBinding* xBinding() const;
    // The first binding on a vertical axis, or null.
    const ChartAxisBinding* yBinding() const;

    std::vector<ChartAxisBinding> bindings;
    double xStart = 0.0;
    double xEnd = 0.0;
    // Red, a lighter red in the dark theme.
    ColourRgba colour;
    double step = 1.0;
    // When set, the line is these samples (time on the x axis, value on the
    // y axis), read in blocks; the maps, xStart, xEnd and step then serve
    // only the readout.
    std::shared_ptr<const ChartSampleSource> samples;
};

class Chart2D;

class ChartLayer2D
{
public:
    explicit ChartLayer2D(std::shared_ptr<ChartDataSet> dataSet);
    virtual ~ChartLayer2D() = default;
    virtual void draw(Chart2D& chart, ChartRenderer& renderer) = 0;

    std::shared_ptr<ChartDataSet> dataSet;
    ChartMapping xMapping;
    ChartMapping yMapping;
    // The last polyline drawn.
    std::vector<wxPoint2DDouble> points;
    double lineWidth = 2.0;
    // False draws the line as steps.
    bool connectDirectly = true;
};

class ChartLayer2DLine : public ChartLayer2D
{
public:
    explicit ChartLayer2DLine(std::shared_ptr<ChartDataSet> dataSet);

    // Samples the data set over its x range (or reads its samples) and
    // strokes it clipped to the plot area. A step that is not positive
    // samples only the x end.
    void draw(Chart2D& chart, ChartRenderer& renderer) override;
    // Makes the points and the mappings for the plot area without drawing.
    void sample(const wxRect& plot);
    // The data coordinates at a pixel of the last layout (mouse readout).
    wxPoint2DDouble dataAt(const wxPoint2DDouble& pixel) const;
};

struct ChartColours
{
    // The dark theme's values while it is active, else the light ones.
    ChartColours();
    // The dark values when `dark` is set, else the light ones.
    explicit ChartColours(bool dark);

    ColourRgba chartBackground;
    ColourRgba plotBackground;
    ColourRgba text;
    ColourRgba minorGrid;
    ColourRgba majorGrid;
    ColourRgba zeroLine;
    ColourRgba axis;
    ColourRgba frame;

    static ChartColours light() { return ChartColours(false); }
    static ChartColours dark() { return ChartColours(true); }
};

// Measures the tick labels through the renderer of the current chart call.
class ChartAxisTickGenMetrics : public AxisTickGenMetrics
{
public:
    // korr::InternalException "ChartAxisTickGenMetrics: Invalid renderer
    // pointer" without a renderer.
    void begin() override;
    void end() override {}
    wxSize textExtent(const wxString& text) override;

    ChartRenderer* renderer = nullptr;
};

struct ChartAxisLayout
{
    std::shared_ptr<ChartAxis> axis;
    // Band and title together.
    wxRect area;
    // Axis line, ticks and labels.
    wxRect band;
    wxRect title;
    int majorTickLength = 5;
    int minorTickLength = 3;
    int labelGap = 5;
    wxSize labelExtent;
    wxSize titleExtent;
    AxisTickGen tickGen;
    wxFont labelFont;
    wxFont titleFont;
};

class Chart2D
{
public:
    Chart2D();
    virtual ~Chart2D();
    Chart2D(const Chart2D&) = delete;
    Chart2D& operator=(const Chart2D&) = delete;

    virtual void clearLayers();
    virtual void addLayer(std::shared_ptr<ChartLayer2D> layer);
    virtual void rebuild(ChartRenderer& renderer);
    virtual void invalidate() { dirty_ = true; }
    virtual void layout(const wxRect& rect, ChartRenderer& renderer);
    virtual void draw(ChartRenderer& renderer);
    virtual void drawBackground(ChartRenderer& renderer);
    virtual void drawOverlay(ChartRenderer& /*renderer*/) {}
    virtual void drawPlotArea(ChartRenderer& renderer);
    virtual void drawTitles(ChartRenderer& renderer);
    virtual void drawLayers(ChartRenderer& renderer);
    virtual void drawFrame(ChartRenderer& renderer);
    virtual void arrange(ChartRenderer& renderer);
    virtual void measure(ChartRenderer& renderer);
    virtual void measureAxis(ChartRenderer& renderer, ChartAxisLayout& axis);
    virtual void drawAxis(ChartRenderer& renderer, ChartAxisLayout& axis);
    virtual void drawAxisTitle(ChartRenderer& renderer, ChartAxisLayout& axis);

    const wxRect& chartRect() const { return chartRect_; }
    const wxRect& plotRect() const { return plotRect_; }
    const std::vector<std::shared_ptr<ChartLayer2D>>& layers() const { return layers_; }
    bool isDirty() const { return dirty_; }

    const ChartColours& colours() const { return colours_; }
    void setColours(const ChartColours& colours) { colours_ = colours; }
    const wxFont& labelFont() const { return labelFont_; }
    const wxFont& titleFont() const { return titleFont_; }
    void setLabelFont(const wxFont& font);
    // -1 (the default) is the width of a space in the label font.
    int labelGapSetting() const { return labelGapSetting_; }
    void setLabelGapSetting(int gap) { labelGapSetting_ = gap; }

    const std::vector<std::unique_ptr<ChartAxisLayout>>& bottomAxes() const { return bottom_; }
    const std::vector<std::unique_ptr<ChartAxisLayout>>& topAxes() const { return top_; }
    const std::vector<std::unique_ptr<ChartAxisLayout>>& leftAxes() const { return left_; }
    const std::vector<std::unique_ptr<ChartAxisLayout>>& rightAxes() const { return right_; }
    const std::vector<ChartAxisLayout*>& allAxes() const { return all_; }
    const std::vector<ChartAxisLayout*>& xAxes() const { return xAxes_; }
    const std::vector<ChartAxisLayout*>& yAxes() const { return yAxes_; }
    const std::shared_ptr<ChartAxisTickGenMetrics>& metrics() const { return metrics_; }

private:
    friend class RendererScope;
    void collectAxes();
    ChartAxisLayout* layoutFor(const std::shared_ptr<ChartAxis>& axis);
    void configureTicks(ChartAxisLayout& axis, int length);
    void drawGrid(ChartRenderer& renderer, ChartAxisLayout& axis, bool minorPass);
    void drawZeroLine(ChartRenderer& renderer, ChartAxisLayout& axis);

    wxRect chartRect_;
    wxRect plotRect_;
    std::vector<std::shared_ptr<ChartLayer2D>> layers_;
    ChartColours colours_;
    wxFont labelFont_;
    wxFont titleFont_;
    int labelGapSetting_ = -1;
    std::vector<std::unique_ptr<ChartAxisLayout>> bottom_;
    std::vector<std::unique_ptr<ChartAxisLayout>> top_;
    std::vector<std::unique_ptr<ChartAxisLayout>> left_;
    std::vector<std::unique_ptr<ChartAxisLayout>> right_;
    std::vector<ChartAxisLayout*> all_;
    std::vector<ChartAxisLayout*> xAxes_;
    std::vector<ChartAxisLayout*> yAxes_;
    std::shared_ptr<ChartAxisTickGenMetrics> metrics_;
    String label_;
    bool dirty_ = true;
};

// "X = %0, Y = %1" with both numbers in up to 10 significant digits.
String chartReadoutText(double x, double y);
// The decimals of the x readout over a span (a span not above 0 counts as 1).
int chartReadoutDecimals(double span);

class Chart2DView : public Panel
{
public:
    explicit Chart2DView(wxWindow* parent);
    ~Chart2DView() override;

    Chart2D& chart() { return chart_; }
    void addLayer(std::shared_ptr<ChartLayer2D> layer) { chart_.addLayer(std::move(layer)); }
    // Theme-aware colours with the panel's background and foreground.
    void refreshColours();
    ChartRenderer& renderer() { return *renderer_; }
    Canvas& canvas() { return canvas_; }

    // The status text for a pointer at `point` (empty outside the plot area
    // or without a layer); what mouse motion shows.
    String statusTextAt(const wxPoint& point) const;

private:
    void paint(wxBitmap& bitmap);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);

    Canvas canvas_;
    Chart2D chart_;
    std::unique_ptr<ChartRenderer> renderer_;
};

} // namespace korr::gui::wx
