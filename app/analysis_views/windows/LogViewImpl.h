#pragma once
// lumo::LogViewImpl: the controller of one log view. It builds its children
// inside a host window (segment strip, ruler, trace panel with the lanes'
// zoom bars in a right column, horizontal zoom bar), keeps what the lanes
// share (the view range on the time axis, the cursor, the selection, the
// markers, the options), follows the context's analysis events and leaves
// all sample work to its view thread. It stores and restores the whole
// view through plain records (lumo::StoredLogView).
//
// Main thread only.
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/XPosition.h"
#include "analysis/logs/AxisValue.h"
#include "app/analysis_views/LogMarkerLayout.h"
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/LogViewMath.h"
#include "app/analysis_views/StoredLogView.h"
#include "app/analysis_views/ViewEvents.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"

#include <algorithm>
#include <memory>
#include <vector>

class wxWindow;
class wxSizer;

namespace korr {
class Archive;
class ISettings;
} // namespace korr
namespace korr::gui::wx {
class ZoomScrollBar2;
}

namespace lumo {

class ChannelsModel;
class Layers;
class LogContextImpl;
class LogLane;
class LogTracePanel;
class Palette;
class Ruler;
class SegmentStrip;

class LogViewImpl : public korr::GuardedObject,
                    public ILogTraceView,
                    public korr::EventHandler<events::CursorChanged>,
                    public korr::EventHandler<events::LogLoaded>,
                    public korr::EventHandler<events::ViewTime>,
                    public korr::EventHandler<events::SelectionTime>,
                    public korr::EventHandler<events::CursorData>,
                    public korr::EventHandler<events::LayersChanged>,
                    public korr::EventHandler<events::PeakDataChanged>,
                    public korr::EventHandler<events::PlotModeChanged>,
                    public korr::EventHandler<events::DistanceScaleChanged>
{
public:
    explicit LogViewImpl(wxWindow* host, const korr::ISettings* settings = nullptr);
    ~LogViewImpl() override;
    LogViewImpl(const LogViewImpl&) = delete;
    LogViewImpl& operator=(const LogViewImpl&) = delete;

    void setLogContext(LogContextImpl* context);
    LogContextImpl* context() const { return context_; }
    wxWindow* host() const { return host_; }

    // ---- View range ----
    bool setViewRange(const RangeVariant& range);
    const RangeVariant& viewRange() const { return view_; }
    // The main layer's time range, or one second without a loaded log.
    RangeVariant availableRange() const;
    void zoomAll();
    void zoomMainLayer();
    void toggleZoom();
    void zoomAbout(const AxisValue& anchor, double amount);
    void zoomAtCursor(double steps);
    void panByPixels(int dx);
    void centreOnCursor();
    void setZoom(double zoom, double offset);
    void updateZoomBar();
    // Position, thumb, range of the horizontal zoom bar.
    std::int64_t zoomBarPosition() const;
    std::int64_t zoomBarThumb() const;
    std::int64_t zoomBarRange() const;

    // ---- Cursor ----
    const XPosition& cursor() const { return cursor_; }
    void setCursor(const XPosition& cursor);
    void setCursorAtValue(const AxisValue& value);
    void setCursorAtColumn(int dx, int dy, int column, int row);
    void moveCursorByPixels(int dx);
    // By whole samples of the first shown channel in the main layer (nothing
    // without one); with `bringIntoView` the view follows the cursor.
    void moveCursorBySamples(int samples, bool bringIntoView = false);
    // The main layer's laps on the time axis.
    std::vector<TRange<TimeValue>> segments() const;
    double cursorColumn() const;
    XPosition cursorAtColumn(int column) const;
    int usableWidth() const;

    // ---- Selection ----
    const RangeVariant& selection() const { return selection_; }
    void setSelection(const RangeVariant& range);
    void clearSelection();
    void syncSelection();

    // ---- Lanes ----
    LogTracePanel& tracePanel() const { return *panel_; }
    Ruler& ruler() const { return *ruler_; }
    SegmentStrip& segmentStrip() const { return *strip_; }
    LogLane* addLane();
    int laneCount() const override;
    ILogTraceLane* lane(int index) const override;
    LogLane* logLane(int index) const;
    void autoRangeAllLanes();
    // The lanes and their traces as records, and every lane rebuilt from
    // such records (at least one lane stays); each apply is counted.
    std::vector<StoredLane> laneLayout() const;
    void applyLaneLayout(const std::vector<StoredLane>& lanes);
    int laneLayoutApplies() const { return layoutApplies_; }
    // Hands the log file model the channels the lanes show, for every
    // loaded layer, as the targets its logs read at the cursor (the legends'
    // values); done whenever the lanes, the layers or the loaded logs
    // change.
    void updateCursorTargets();
    std::vector<CursorTarget> cursorTargets() const;
    void resetLaneZoom();

    // ---- Markers ----
    // Asks the view thread for the main layer's markers over the view,
    // placed on `columns` columns.
    void prepareMarkers(int columns, bool force);
    // prepareMarkers(columns), then the markers last collected.
    const PlacedMarkers& markers(int columns);
    const PlacedMarkers& markers() { return markers(std::max(1, usableWidth())); }
    void reloadMarkers();
    // The ruler's markers: none while markers are hidden, else the view's
    // markers inside the view range with their colours by kind.
    void rulerMarkers(std::vector<RulerMarker>& out);
    // The description of the view's marker i; false past the last.
    bool markerDescription(int index, MarkerDescription& out) const;

    // ---- Axis ----
    // 0 time, 1 distance.
    int axisKind() const { return axisKind_; }
    void setAxisKind(int kind);
    // "Time", or the distance unit in brackets; with the distance unit's
    // scale for the ruler.
    void updateAxisCaption();

    // ---- Options ----
    bool trackGlobalViewRange = true;
    bool showViewBox = false;
    bool showMarkers = true;
    bool showLegends = true;
    bool highlightNonPrimary = true;
    bool showSamplePoints = true;
    bool showLapStrip = true;
    bool showSegmentStrip = true;
    bool showOverlays = true;
    void setMarginSize(int pixels);

    // ---- What lanes and traces use ----
    LogViewAsync& viewThread() { return *thread_; }
    Palette& palette() const;
    ChannelsModel* channelsModel() const;
    Layers* layers() const;
    const korr::ISettings* settings() const { return settings_; }

    // ---- Storing ----
    StoredLogView stored() const;
    void apply(const StoredLogView& view);
    void serialize(korr::Archive& archive);

    // ---- Events ----
    void handleEvent(const events::CursorChanged& event) override;
    void handleEvent(const events::LogLoaded& event) override;
    void handleEvent(const events::ViewTime& event) override;
    void handleEvent(const events::SelectionTime& event) override;
    void handleEvent(const events::CursorData& event) override;
    void handleEvent(const events::LayersChanged& event) override;
    void handleEvent(const events::PeakDataChanged& event) override;
    void handleEvent(const events::PlotModeChanged& event) override;
    void handleEvent(const events::DistanceScaleChanged& event) override;

    korr::Signal<> lanesChanged;
    korr::Signal<> selectionChanged;
    korr::Signal<const XPosition&> cursorChanged;

private:
    void applyViewRange();
    void followGlobalRange();
    void announceCursor();

    wxWindow* host_ = nullptr;
    const korr::ISettings* settings_ = nullptr;
    LogContextImpl* context_ = nullptr;
    std::unique_ptr<LogViewAsync> thread_;
    SegmentStrip* strip_ = nullptr;
    Ruler* ruler_ = nullptr;
    LogTracePanel* panel_ = nullptr;
    korr::gui::wx::ZoomScrollBar2* zoomBar_ = nullptr;
    XPosition cursor_;
    std::unique_ptr<LogViewMarkers> markers_;
    PlacedMarkers placed_;
    bool emitting_ = false;
    bool updatingBar_ = false;
    RangeVariant view_;
    RangeVariant selection_;
    bool loaded_ = false;
    int axisKind_ = 0;
    int layoutApplies_ = 0;
};

} // namespace lumo
