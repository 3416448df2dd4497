#pragma once
// lumo::RulerBase: the common base of the log view's two axis strips. It
// maps axis values to columns inside margins that line up with the lanes,
// paints through a buffered canvas, reports the axis value under a press
// (`valueClicked`) and every step of a drag that follows (`dragged`: the
// pointer's movement, its column from the left margin and its row).
// lumo::Ruler adds the tick marks and labels of the time or distance scale,
// the axis caption and the log markers with their tooltips.
//
// Main thread only.
#include "analysis/logs/AxisValue.h"
#include "app/analysis_views/LogMarkerLayout.h"
#include "app/analysis_views/LogViewMath.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <vector>

namespace lumo {

class RulerBase : public korr::gui::wx::Panel
{
public:
    explicit RulerBase(wxWindow* parent);
    ~RulerBase() override;

    RulerGeometry geometry() const;
    int usableWidth() const { return geometry().usableWidth(); }
    int valueToPixel(const AxisValue& value) const;
    AxisValue pixelToValue(int x) const;
    virtual void setMargins(int left, int right);
    virtual void setRanges(const RangeVariant& full, const RangeVariant& view);
    const RangeVariant& viewRange() const { return view_; }
    int leftMargin() const { return leftMargin_; }
    int rightMargin() const { return rightMargin_; }

    // The press and drag handling, also for tests: a press reports its
    // value; the drag's steps report the pointer's movement since the last
    // step.
    void pressAt(const wxPoint& client);
    void dragTo(const wxPoint& client);
    void release();
    // The drag with a hidden pointer that a real press starts: the pointer
    // is put at the vertical middle of the display's work area (and back
    // there whenever it leaves that area), so that a vertical drag never
    // runs out of screen; the drag icon follows its column, and at the end
    // the pointer goes back to where the drag began.
    void beginHiddenDrag(const wxPoint& screen);
    void moveHiddenDrag(const wxPoint& screen);
    void endHiddenDrag();
    bool pointerHidden() const { return pointerHidden_; }
    bool dragIconShown() const { return iconShown_; }
    int dragIconColumn() const { return iconColumn_; }
    const wxRect& dragWorkArea() const { return workArea_; }
    // The work area of a display's client area: 10 px off its top and its
    // bottom; and the row the pointer is kept at.
    static wxRect workAreaOf(const wxRect& displayClientArea);
    static int workAreaMiddle(const wxRect& workArea);

    korr::Signal<const AxisValue&> valueClicked;
    korr::Signal<int, int, int, int> dragged;

protected:
    virtual void draw(wxBitmap& bitmap) = 0;
    virtual void invalidateLayout() = 0;
    void drawMargins(wxDC& dc, const wxColour& frame, const wxColour& line);
    // The drag icon at its column, while a drag shows it.
    void drawDragIcon(wxDC& dc);

    korr::gui::wx::Canvas canvas_;
    RangeVariant full_;
    RangeVariant view_;
    int leftMargin_ = 0;
    int rightMargin_ = 0;

private:
    void onMouse(wxMouseEvent& event);
    void paintThunk(wxBitmap& bitmap) { draw(bitmap); }

    bool pressed_ = false;
    // The last pointer position of the drag, on the screen.
    wxPoint last_;
    wxRect workArea_;
    wxPoint start_;
    bool pointerHidden_ = false;
    bool iconShown_ = false;
    int iconColumn_ = 0;
    wxBitmap dragIcon_;
};

class Ruler : public RulerBase
{
public:
    explicit Ruler(wxWindow* parent);

    void setCaption(const korr::String& caption);
    const korr::String& caption() const { return caption_; }
    void setDistanceScale(double scale, double offset);
    // Fills the markers when they are dirty.
    void setMarkerSource(std::function<void(std::vector<RulerMarker>&)> source)
    {
        markerSource_ = std::move(source);
        invalidateMarkers();
    }
    // Fills the description of marker i.
    void setMarkerInfoSource(std::function<bool(int, MarkerDescription&)> source)
    {
        infoSource_ = std::move(source);
    }
    void invalidateMarkers();
    const std::vector<RulerMarker>& markers();
    // The markers as the last paint drew them, not refilled.
    const std::vector<RulerMarker>& drawnMarkers() const { return markers_; }
    // The tooltip text for a client column (empty without a marker there).
    korr::String tooltipAt(int x);

protected:
    void draw(wxBitmap& bitmap) override;
    void invalidateLayout() override { canvas_.invalidate(); }

private:
    void onMotion(wxMouseEvent& event);

    korr::String caption_;
    double distanceScale_ = 1.0;
    double distanceOffset_ = 0.0;
    std::vector<RulerMarker> markers_;
    bool markersDirty_ = true;
    std::function<void(std::vector<RulerMarker>&)> markerSource_;
    std::function<bool(int, MarkerDescription&)> infoSource_;
};

} // namespace lumo
