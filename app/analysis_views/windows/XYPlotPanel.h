#pragma once
// lumo::XYPlotPanel: a plot of one log channel against another. Every
// sample is a point at (X value, Y value), coloured through a gradient by
// the value channel, drawn in one solid colour, or counted into a density
// image; a least-squares line with its slope can be shown. The panel draws
// the margin, grid, axes, titles, the colour bar (not in solid-colour mode)
// and the cursor crosshair; the points come from its lumo::XYPlotThread as
// an image of the plot area's exact size. A click or drag in the plot moves
// the context's cursor to the sample drawn nearest the pointer.
//
// Requests are coalesced: any number of changes before the posted request
// runs make one request; a hidden panel or one without a log context sends
// none. A new context takes "Lateral g", "Engine Spd" and "LF Wheel Spd"
// as X, Y and value when it has all three, else clears X and Y.
//
// The log map builder's dialog embeds the panel with its options, so the
// points are the samples the builder takes.
//
// lumo::XYPlotView is the panel as a view of the workspace ("XYPlotPanel"
// in the view registry), on the program's log context.
//
// Main thread only.
#include "app/analysis_views/DataRangeHandler.h"
#include "app/analysis_views/XYPlotSettings.h"
#include "app/analysis_views/XYPlotThread.h"
#include "app/views/AppViewPanel.h"

#include "analysis/logdata/LogFileEvents.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/AxisRenderer.h"
#include "gui/graphics/Gradient.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <memory>

class wxBitmap;
class wxDC;
class wxMouseEvent;
class wxSizeEvent;

namespace lumo {

class LogContextImpl;

// The slope as the panel writes it: "invalid" for NaN, "-∞" and "∞" for
// the infinities, else the general number format.
korr::String slopeText(double slope);

// The plot image resampled through the affine map from image pixels to the
// target (scale and offset each way) with the Mitchell filter (B = C =
// 1/3), composed over the target bitmap's pixels inside `clip`. Only 24-
// and 32-bit bitmaps are drawn into; false for any other depth or an empty
// image.
bool drawXYPlotImage(wxBitmap& target, const XYPlotImage& image, double scaleX, double scaleY,
                     double offsetX, double offsetY, const wxRect& clip);

class XYPlotPanel : public korr::gui::wx::Panel,
                    public korr::EventHandler<events::LogClosed>,
                    public korr::EventHandler<events::CursorData>,
                    public korr::EventHandler<events::OffsetsChanged>,
                    public korr::EventHandler<events::ViewCorrelated>,
                    public korr::EventHandler<events::LimitsChanged>
{
public:
    explicit XYPlotPanel(wxWindow* parent);
    ~XYPlotPanel() override;

    void setLogContext(LogContextImpl* context);
    LogContextImpl* logContext() const { return context_.get(); }

    void setXChannel(const ChannelName& name);
    void setYChannel(const ChannelName& name);
    void setValueChannel(const ChannelName& name);
    void setLogMapOptions(std::shared_ptr<const LogMapBuilderOptions> options);
    void setSolidColour(bool on);
    void setDensityImage(bool on);
    void setDensity(bool on);
    void setMarkerFilled(bool on);
    void setMarkerKind(int kind);
    void setMarkerSize(double size);
    void setShowRegression(bool on);
    void setDensityBlur(double cells);
    void setPerLayer(bool on);
    bool isDensity() const { return settings_.density; }
    // Points coloured by the value channel.
    void showValueScatter();
    void setDataRange(const DataRangeSettings& settings);
    void setPointGradient(const korr::gui::wx::Gradient& gradient);
    bool isBusy() const { return thread_ && thread_->isBusy(); }

    const XYPlotSettings& settings() const { return settings_; }
    const XYPlotAxisChannel& xAxis() const { return x_; }
    const XYPlotAxisChannel& yAxis() const { return y_; }
    const XYPlotAxisChannel& valueAxis() const { return value_; }
    const wxRect& plotRect() const { return plotRect_; }
    XYPlotThread& thread() { return *thread_; }
    DataRangeHandler& rangeHandler() { return range_; }
    // How many requests reached the thread.
    int requestsSent() const { return requestsSent_; }
    bool requestPending() const { return requestPending_; }

    // The axes (channel and user range), the marker and mode settings and
    // the data range, as a view stores them in a layout. Numbers that are
    // not finite keep the values they would replace; the marker size and
    // the blur are held to their bounds.
    void serialize(korr::Archive& archive);

    // Posts a request to run once the main loop turns; nothing when one is
    // posted already.
    void requestThreadDataLater();
    // Lays out the plot rectangle; true when it changed.
    bool updateLayout();
    // A left press or drag at a client point: the cursor to the nearest
    // sample.
    void clickAt(const wxPoint& point);

    korr::Signal<> settingsChanged;

    void handleEvent(const events::LogClosed&) override;
    void handleEvent(const events::CursorData&) override;
    void handleEvent(const events::OffsetsChanged&) override { requestThreadDataLater(); }
    void handleEvent(const events::ViewCorrelated&) override { requestThreadDataLater(); }
    void handleEvent(const events::LimitsChanged&) override;

    bool Show(bool show = true) override;

private:
    void sendRequest();
    void drawContent(wxBitmap& bitmap);
    void drawOverlay(wxBitmap& bitmap);
    void drawAxes(wxDC& dc);
    void drawColourBar(wxDC& dc);
    void drawAxisTitles(wxDC& dc);
    void onSize(wxSizeEvent& event);
    void onMouse(wxMouseEvent& event);
    const korr::gui::wx::Gradient& activeGradient() const;
    korr::String titleOf(const XYPlotAxisChannel& axis) const;
    void axisChanged(XYPlotAxisChannel& axis, const ChannelName& name);
    void changed(bool dirty);

    korr::gui::wx::Canvas canvas_;
    korr::GuardedPtr<LogContextImpl> context_;
    XYPlotAxisChannel x_;
    XYPlotAxisChannel y_;
    XYPlotAxisChannel value_;
    std::shared_ptr<const LogMapBuilderOptions> options_;
    wxRect innerRect_;
    wxRect plotRect_;
    int titleBand_ = 0;
    korr::gui::wx::Gradient densityGradient_;
    korr::gui::wx::Gradient pointGradient_;
    bool gradientDirty_ = true;
    DataRangeHandler range_;
    XYPlotSettings settings_;
    korr::gui::wx::AxisRenderer xRenderer_;
    korr::gui::wx::AxisRenderer yRenderer_;
    korr::gui::wx::AxisRenderer valueRenderer_;
    bool requestPending_ = false;
    int requestsSent_ = 0;
    std::unique_ptr<XYPlotThread> thread_;
};

class XYPlotView : public txcore::AppViewPanel
{
public:
    explicit XYPlotView(wxWindow* parent);
    XYPlotPanel& plot() const { return *plot_; }

    void serialize(korr::Archive& archive) override;
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

private:
    XYPlotPanel* plot_ = nullptr;
};

} // namespace lumo
