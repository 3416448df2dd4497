#pragma once
// lumo::LogLane: one horizontal band of a log view. It holds its traces
// (lumo::LogTrace), each plotting one channel in every layer, and paints
// them over the view's axis: background, the value axis of each trace, the
// selection band, marker lines, the traces (AGG polylines into the lane's
// buffer) and a legend with the channel values at the cursor. Its vertical
// zoom bar sits in the view's right column.
//
// The lane is the host of its traces (view thread, layers, channels model,
// palette) and a lane of the trace tree (ILogTraceLane).
//
// Main thread only.
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/LogViewMath.h"
#include "app/analysis_views/StoredLogView.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <memory>
#include <vector>

class wxDC;

namespace korr::gui::wx {
class ZoomScrollBar;
}

namespace lumo {

class LogTracePanel;
class LogViewImpl;

class LogLane : public ILogTraceLane, public ILogTraceHost
{
public:
    explicit LogLane(LogTracePanel& owner);
    ~LogLane() override;

    // ---- Geometry ----
    void setGeometry(const wxRect& rectangle, int margin);
    const wxRect& rectangle() const { return full_; }
    const wxRect& plotRectangle() const { return plot_; }
    const wxRect& area() const { return area_; }
    double layoutProportion() const { return proportion_; }
    void setLayoutProportion(double p) { proportion_ = p; }
    korr::gui::wx::ZoomScrollBar* zoomBar() const { return zoomBar_; }

    // ---- Traces ----
    LogTrace* addTrace(const LogTraceInfoConfig& config);
    // False when a trace shows the name already or the channels model does
    // not know it.
    bool addChannel(const korr::String& name);
    bool hasChannel(const korr::String& name) const;
    void removeTracesOf(const korr::String& name);
    void keepOnlyTracesOf(const korr::String& name);
    void clearTraces();
    bool renameChannel(const korr::String& from, const korr::String& to);
    void updateLayers();
    void requestTraces(std::int32_t columns, const RangeVariant& range);
    std::size_t traces() const { return traces_.size(); }
    LogTrace* trace(std::size_t i) const { return traces_[i].get(); }
    bool anyPending() const;

    // ---- Vertical zoom ----
    double vzoom() const { return vzoom_; }
    double voffset() const { return voffset_; }
    void onZoomBarChanged(double zoom, double offset);
    void onZoomBarDoubleClicked();
    void autoRange();
    void resetZoom();
    // The union of the traces' ranges ([0, 1] without traces) or the user
    // range.
    ValueWindow valueRange();
    ValueWindow visibleRange();

    // ---- Settings ----
    bool showLegend = true;
    bool showLayerLegend = true;
    bool showDeltaLegend = false;
    bool multiAxis = true;
    bool autoRangeOn = true;
    double userMinimum = 0.0;
    double userMaximum = 1.0;
    bool setHighlighted(bool on);
    bool highlighted() const { return highlighted_; }

    StoredLane stored() const;
    void apply(const StoredLane& lane);

    // ---- Painting ----
    // Into the panel's background image; the count of traces' layers drawn.
    void paint(wxDC& dc);
    void paintLegend(wxDC& dc);
    int paintCount() const { return paints_; }
    const wxRect& legendRectangle() const { return legend_; }
    // The trace whose legend row holds the point, as painted last (-1: none).
    int legendEntryAt(const wxPoint& point) const;

    // ---- ILogTraceLane ----
    int traceCount() const override { return static_cast<int>(traces_.size()); }
    LogTraceInfoConfig traceConfig(int index) const override;
    void setTreeRow(LogTraceNode* row) override { treeRow_ = row; }

    // ---- ILogTraceHost ----
    LogViewAsync* viewThread() const override;
    Layers* layers() const override;
    ChannelsModel* channelsModel() const override;
    Palette& palette() const override;
    int paletteIndexOf(const LogTrace* trace) const override;
    const korr::ISettings* settings() const override;

    LogViewImpl& view() const;
    LogTracePanel& owner() const { return owner_; }

    // The area columns of the marker lines of the last paint.
    const std::vector<int>& markerLines() const { return markerLines_; }

private:
    void changed();
    void drawTraces(wxDC& dc);
    // The view's markers as dashed lines over the area.
    void drawMarkerLines(wxDC& dc);
    // The graph background, tinted while the lane is highlighted.
    wxColour backgroundColour() const;

    LogTracePanel& owner_;
    wxRect full_;
    wxRect plot_;
    wxRect area_;
    wxRect legend_;
    int legendTop_ = 0;
    int legendRowHeight_ = 0;
    int margin_ = 0;
    std::vector<LogTracePtr> traces_;
    korr::gui::wx::ZoomScrollBar* zoomBar_ = nullptr;
    double vzoom_ = 1.0;
    double voffset_ = 0.0;
    double proportion_ = 1.0;
    bool highlighted_ = false;
    LogTraceNode* treeRow_ = nullptr;
    int paints_ = 0;
    // The view's markers on the area's columns, taken for each paint.
    PlacedMarkers markers_;
    std::vector<int> markerLines_;
};

} // namespace lumo
