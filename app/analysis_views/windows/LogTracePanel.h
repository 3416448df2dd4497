#pragma once
// lumo::LogTracePanel: the drawing surface of a log view. It stacks the
// view's lanes by their proportions, draws the margin, the separator bands
// and the lanes into a cached background image, the legends on top, and
// the cursor line straight onto the window, so that moving the cursor
// redraws one column only. It handles the cursor, selection, right-button
// panning, separator drags, the wheel (zoom; with Ctrl the lane's vertical
// zoom), the keys and channel names dropped onto a lane or a gap.
//
// Main thread only.
#include "app/analysis_views/LogViewMath.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <vector>

namespace lumo {

class LogLane;
class LogViewImpl;

class LogTracePanel : public korr::gui::wx::Panel
{
public:
    LogTracePanel(LogViewImpl& view, wxWindow* parent, int leftMargin);
    ~LogTracePanel() override;

    LogViewImpl& view() const { return view_; }

    // ---- Lanes ----
    LogLane* addLane();
    LogLane* insertLaneBefore(const LogLane* lane);
    LogLane* insertLaneAfter(const LogLane* lane);
    void removeLane(const LogLane* lane);
    void clearLanes();
    std::size_t laneCount() const { return lanes_.size(); }
    LogLane* lane(std::size_t i) const { return i < lanes_.size() ? lanes_[i].get() : nullptr; }
    int laneIndexAt(const wxPoint& point) const;
    LogLane* laneAt(const wxPoint& point) const;
    int gapAt(const wxPoint& point) const;
    int separatorAt(const wxPoint& point) const;
    int columnCount() const;
    void layoutLanes();

    int leftMargin() const { return margin_; }
    void setLeftMargin(int pixels);

    // ---- Drawing ----
    void refresh();
    void requestData();
    void invalidateLegends();
    void invalidateBackground();
    // The cursor's column in the plot (-1 when none) and where the line was
    // drawn last; cursor moves redraw that one column.
    void setCursorColumn(int column);
    int cursorColumn() const { return cursorColumn_; }
    int cursorLineX() const { return lineX_; }
    int cursorRedraws() const { return cursorRedraws_; }
    int backgroundPaints() const { return backgroundPaints_; }
    void renameChannel(const korr::String& from, const korr::String& to);
    void updateLayers();

    // ---- The flashing channel (one for all lanes; empty: none) ----
    void flashChannel(const korr::String& name);
    void stopFlashing();
    const korr::String& flashingChannel() const { return flashing_; }
    // Where the flash is in its second (0 to 1), repeating while it lasts.
    double flashPhase() const;

    // ---- Interaction (also the tests' entry points) ----
    void leftDown(const wxPoint& point, bool shift);
    void leftDrag(const wxPoint& point);
    void leftUp();
    void rightDown(const wxPoint& point);
    void rightDrag(const wxPoint& point);
    void rightUp();
    void wheel(const wxPoint& point, int rotation, int delta, bool ctrl);
    // Whether the key was handled.
    bool keyDown(int keyCode, bool shift, bool ctrl, bool alt);
    void keyUp();
    // Adds the names to the lane under the point, or to a new lane in the
    // gap there; nothing outside lanes and gaps.
    bool dropNames(const wxPoint& point, const std::vector<korr::String>& names);
    const KeyStepper& stepper() const { return stepper_; }
    // A right click that did not pan: on a legend row, legendMenuRequested
    // for its lane and trace; elsewhere menuRequested, with the lane under
    // the point highlighted until the handlers return.
    void requestMenu(const wxPoint& point);

    // Posted after the current event.
    korr::Signal<> layoutChanged;
    // A right click that did not pan (the button released where it went
    // down): the place for a context menu, in client coordinates.
    korr::Signal<wxPoint> menuRequested;
    // A right click on the legend row of trace `index` of a lane.
    korr::Signal<LogLane*, int, wxPoint> legendMenuRequested;

private:
    void drawBackground(wxBitmap& bitmap);
    void drawContent(wxBitmap& bitmap);
    void drawCursorLine(wxDC& dc);
    void lanesChanged();
    void postLayoutChanged();
    void moveCursorTo(int x, bool extend);

    LogViewImpl& view_;
    korr::gui::wx::Canvas canvas_;
    std::vector<std::unique_ptr<LogLane>> lanes_;
    int margin_ = 0;
    int cursorColumn_ = -1;
    int lineX_ = -1;
    int cursorRedraws_ = 0;
    int backgroundPaints_ = 0;
    // Drags.
    int separator_ = -1;
    int grab_ = 0;
    bool panning_ = false;
    wxPoint panStart_;
    RangeVariant panRange_;
    int panLane_ = -1;
    double panOffset_ = 0.0;
    bool selecting_ = false;
    AxisValue anchor_;
    KeyStepper stepper_;
    ZoomKeySpeed zoomSpeed_;
    bool layoutPosted_ = false;
    korr::String flashing_;
    std::chrono::steady_clock::time_point flashStart_;
    wxTimer flashTimer_;
};

} // namespace lumo
