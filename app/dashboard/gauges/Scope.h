#pragma once
// Scope: the drawing window of the scope view, an oscilloscope strip of the
// recent history of its channels against time. Samples (a channel index, a
// time in microseconds, a value) are decimated into one bucket per pixel
// column as they arrive (ScopeBuffers); the window draws the plot frame, a
// light grid, a value axis per channel, the time axis with its unit, the
// legend and the anti-aliased traces (ScopeTraceSource through AggCanvas)
// into an offscreen bitmap.
//
// Modes (ScopeType): Normal, a sweep from left to right behind a red cursor;
// ScrollFromRight, a roll with the newest sample at the right edge and
// negative time labels. A channel without a resolved parameter keeps its
// place but draws no trace, axis or legend entry; one whose minimum is not
// below its maximum draws no axis.
//
// Drawing: samples and setters only mark the window dirty. On each tick of
// the shared animation timer a dirty window that is shown on screen is
// refreshed; the paint renders the bitmap only while dirty (renders()
// counts it) and otherwise copies it. Until the first render has measured
// the plot, there are no buckets and samples are ignored. A plot lower than
// 10 pixels draws without axes, and then without the legend.
//
// The view's amplitude (vertical zoom, > 0) and offset (-1 .. 1) narrow
// every channel's value window for its trace and its axis alike: a window
// amplitude x the channel's span wide, placed (1 - offset) of the remaining
// span above the band's bottom; amplitude 1 with offset 0 shows the channel
// as its limits and percentages say. The grid follows the first channel's
// limits without them.
//
// Mouse events pass on to the view; the background is never erased (no
// flicker). Main thread only.
#include "app/dashboard/gauges/ScopeBuffers.h"
#include "app/dashboard/gauges/ScopeChannelInfo.h"
#include "app/dashboard/gauges/ScopeType.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/font.h>

namespace korr::gui::wx {
class AggCanvas;
class AnimTimer;
} // namespace korr::gui::wx

namespace txcore {

struct ScopeLegendEntry
{
    korr::String text;
    wxRect rect;
    wxRect swatch;
    wxPoint textPosition;
    wxColour colour;
};

class Scope : public korr::gui::wx::Panel
{
public:
    explicit Scope(wxWindow* parent);
    ~Scope() override;

    // Replaces the channels; a channel whose id and parameter stay keeps its
    // data, every other one starts empty.
    void setChannels(const std::vector<ScopeChannelInfo>& channels);
    const std::vector<ScopeChannelInfo>& channels() const { return channels_; }
    void addSample(unsigned channel, std::uint64_t micros, const vellora::Var& value);
    // Forgets the data; the time base stays.
    void clear();

    void setTimePerDivision(double milliseconds);
    double timePerDivision() const { return timePerDivision_; }
    void setDrawAxes(bool on);
    bool drawAxes() const { return drawAxes_; }
    void setDrawLegend(bool on);
    bool drawLegend() const { return drawLegend_; }
    void setAxisFontSize(int points);
    int axisFontSize() const;
    void setAmplitude(double amplitude);
    double amplitude() const { return amplitude_; }
    void setOffset(double offset);
    double offset() const { return offset_; }
    // Stores the type and clears the data.
    void setScopeType(ScopeType type);
    ScopeType scopeType() const { return scopeType_; }

    const ScopeBuffers& buffers() const { return buffers_; }
    bool isDirty() const { return dirty_; }
    void markDirty();
    int renders() const { return renders_; }

    // What the last render laid out.
    const wxRect& plotRect() const { return plot_; }
    const std::vector<korr::String>& timeLabels() const { return timeLabels_; }
    const korr::String& timeTitle() const { return timeTitle_; }
    const std::vector<ScopeLegendEntry>& legendEntries() const { return legend_; }
    bool axesShown() const { return axesShown_; }
    bool legendShown() const { return legendShown_; }
    // The axis column of each channel in the last render (-1: none).
    const std::vector<int>& axisColumns() const { return axisColumns_; }

    // Renders into the bitmap at its size (a paint does this while dirty).
    void render(wxBitmap& bitmap);
    const wxBitmap& bitmap() const { return bitmap_; }
    // What the timer's tick does.
    void onAnimTick();

protected:
    void onEraseBackground(wxEraseEvent& event) override;
    void onPaint(wxPaintEvent& event) override;

private:
    void onSize(wxSizeEvent& event);
    void onMouse(wxMouseEvent& event);
    void changed();
    void layoutLegend(wxDC& dc, int clientWidth);
    void drawLegendEntries(wxDC& dc);
    void drawChannelAxis(wxDC& dc, const ScopeChannelInfo& channel, int column, int ah);
    void drawTraces(wxBitmap& bitmap);

    std::vector<ScopeChannelInfo> channels_;
    ScopeBuffers buffers_;
    double timePerDivision_ = 100.0;
    double amplitude_ = 1.0;
    double offset_ = 0.0;
    bool drawAxes_ = true;
    bool drawLegend_ = true;
    ScopeType scopeType_ = ScopeType::Normal;
    wxFont axisFont_;

    wxRect plot_;
    std::vector<korr::String> timeLabels_;
    korr::String timeTitle_;
    std::vector<int> axisColumns_;
    std::vector<ScopeLegendEntry> legend_;
    bool axesShown_ = false;
    bool legendShown_ = false;

    wxBitmap bitmap_;
    bool dirty_ = true;
    int renders_ = 0;
    std::unique_ptr<korr::gui::wx::AggCanvas> canvas_;
    std::vector<std::uint8_t> pixels_;
    korr::RCPtr<korr::gui::wx::AnimTimer> timer_;
    korr::SignalConnectionTemporary tick_;
};

} // namespace txcore
