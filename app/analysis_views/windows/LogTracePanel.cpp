/*
 * Stacks the lanes of a log view in one window and turns mouse, wheel, key and drop input into
 * changes of the shared view (cursor, selection, visible range) or of the lanes themselves. Adding
 * or removing a lane ends in lanesChanged, which lays the lanes out before asking them for data,
 * because the request uses the width just laid out. Painting goes through a canvas with two
 * layers, lanes below and legends on top, and the cursor line is drawn straight onto the window
 * above both. Drags keep their state between press and release, so each press needs its matching
 * release or a lost capture.
 */
#include "app/analysis_views/windows/LogTracePanel.h"

#include "app/analysis_views/windows/GraphColours.h"
#include "app/analysis_views/windows/LaneHighlightScope.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "gui/controls/ZoomScrollBar.h"
#include "gui/widgets/NameListClipboardData.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>

#include <algorithm>
#include <cmath>

namespace lumo {

namespace lvpanel {

// Channel names dropped onto the panel.
class NameDropTarget : public wxDropTarget
{
public:
    // The wxDropTarget base takes ownership of the data object created here, and its type is what
    // makes the cast in OnData valid.
    explicit NameDropTarget(LogTracePanel& panel)
        : wxDropTarget(new korr::gui::wx::NameListClipboardData), panel_(panel)
    {}

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override
    {
        // GetData copies the dropped data into the data object; before it succeeds there are no
        // names to read.
        if (!GetData())
            return wxDragNone;
        auto* data = static_cast<korr::gui::wx::NameListClipboardData*>(GetDataObject());
        panel_.dropNames(wxPoint(x, y), data->names());
        return wxDragCopy;
    }

private:
    LogTracePanel& panel_;
};

} // namespace lvpanel
using namespace lvpanel;

LogTracePanel::LogTracePanel(LogViewImpl& view, wxWindow* parent, int leftMargin)
    : korr::gui::wx::Panel(parent, wxWANTS_CHARS), view_(view), margin_(leftMargin)
{
    canvas_.attach(this, korr::gui::wx::Canvas::painter<&LogTracePanel::drawBackground>(this),
                   korr::gui::wx::Canvas::painter<&LogTracePanel::drawContent>(this));
    SetDropTarget(new NameDropTarget(*this));
    // SetOwner gives the timer its id, so it has to come before the Bind that asks for that id.
    flashTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { invalidateBackground(); }, flashTimer_.GetId());
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        layoutLanes();
        event.Skip();
    });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        canvas_.paint(dc, false);
        // The canvas has just painted over the whole window, old cursor line included, so
        // drawCursorLine must not restore a strip for it first.
        lineX_ = -1;
        drawCursorLine(dc);
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        leftDown(e.GetPosition(), e.ShiftDown());
        if (!HasCapture())
            CaptureMouse();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
        leftUp();
        if (HasCapture())
            ReleaseMouse();
    });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
        rightDown(e.GetPosition());
        if (!HasCapture())
            CaptureMouse();
    });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
        // A right press and release at the same point is a click, otherwise it was a pan. This is
        // read before rightUp clears panning_, and the menu is requested only once the mouse
        // capture is released.
        const bool click = panning_ && e.GetPosition() == panStart_;
        rightUp();
        if (HasCapture())
            ReleaseMouse();
        if (click)
            requestMenu(e.GetPosition());
    });
    // wxWidgets requires a window that captures the mouse to handle this event. No button release
    // follows a lost capture, so both kinds of drag end here.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        leftUp();
        rightUp();
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        if (e.LeftIsDown())
            leftDrag(e.GetPosition());
        else if (e.RightIsDown())
            rightDrag(e.GetPosition());
        else
            SetCursor(wxCursor(separatorAt(e.GetPosition()) >= 0 ? wxCURSOR_SIZENS
                               : nearCursor(e.GetPosition().x - margin_, cursorColumn_)
                                   ? wxCURSOR_IBEAM
                                   : wxCURSOR_ARROW));
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        wheel(e.GetPosition(), e.GetWheelRotation(), e.GetWheelDelta(), e.ControlDown());
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (!keyDown(e.GetKeyCode(), e.ShiftDown(), e.ControlDown(), e.AltDown()))
            e.Skip();
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        keyUp();
        e.Skip();
    });
}

LogTracePanel::~LogTracePanel()
{
    // The timer and the lanes go first, while the panel they were set up with is still whole.
    flashTimer_.Stop();
    lanes_.clear();
}

// ---- Lanes --------------------------------------------------------------

LogLane* LogTracePanel::addLane()
{
    lanes_.push_back(std::make_unique<LogLane>(*this));
    lanesChanged();
    return lanes_.back().get();
}

// Returns the new lane. A lane that is not in the panel, null included, is not found, and the new
// one is then appended at the bottom.
LogLane* LogTracePanel::insertLaneBefore(const LogLane* lane)
{
    auto at =
        std::find_if(lanes_.begin(), lanes_.end(), [&](const auto& l) { return l.get() == lane; });
    auto it = lanes_.insert(at, std::make_unique<LogLane>(*this));
    LogLane* added = it->get();
    lanesChanged();
    return added;
}

LogLane* LogTracePanel::insertLaneAfter(const LogLane* lane)
{
    auto at =
        std::find_if(lanes_.begin(), lanes_.end(), [&](const auto& l) { return l.get() == lane; });
    // An unknown lane leaves the iterator at the end, which must not be advanced; the new lane is
    // then appended.
    if (at != lanes_.end())
        ++at;
    auto it = lanes_.insert(at, std::make_unique<LogLane>(*this));
    LogLane* added = it->get();
    lanesChanged();
    return added;
}

void LogTracePanel::flashChannel(const korr::String& name)
{
    // Asking again for the channel that already flashes keeps its start time, so its phase does
    // not jump back. An empty name stops the flashing.
    if (flashing_ == name)
        return;
    flashing_ = name;
    flashStart_ = std::chrono::steady_clock::now();
    // The halo is redrawn 25 times a second while a channel flashes.
    if (flashing_.empty())
        flashTimer_.Stop();
    else if (!flashTimer_.IsRunning())
        flashTimer_.Start(40);
    refresh();
}

double LogTracePanel::flashPhase() const
{
    if (flashing_.empty())
        return -1.0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - flashStart_).count();
    // The phase is the fraction of the current second: 2.25 s after the start it is 0.25. It stays
    // in 0 to 1, with 1 excluded, so -1 can stand for no flashing.
    return seconds - std::floor(seconds);
}

void LogTracePanel::stopFlashing()
{
    flashChannel(korr::String());
}

void LogTracePanel::requestMenu(const wxPoint& point)
{
    LogLane* lane = laneAt(point);
    if (lane) {
        const int entry = lane->legendEntryAt(point);
        if (entry >= 0) {
            legendMenuRequested.emit(lane, entry, point);
            return;
        }
    }
    // No legend entry was hit. The highlight object lives until the emit below has returned; lane
    // is null when the point lies outside the lanes.
    LaneHighlightScope highlight(lane, view_);
    menuRequested.emit(point);
}

void LogTracePanel::removeLane(const LogLane* lane)
{
    const std::size_t before = lanes_.size();
    std::erase_if(lanes_, [&](const auto& l) { return l.get() == lane; });
    if (lanes_.size() == before)
        return;
    // Removing the last lane puts an empty one in its place, whereas clearLanes leaves the panel
    // with none. Pointers to the removed lane are invalid from here on.
    if (lanes_.empty())
        lanes_.push_back(std::make_unique<LogLane>(*this));
    lanesChanged();
}

void LogTracePanel::clearLanes()
{
    lanes_.clear();
    lanesChanged();
}

void LogTracePanel::lanesChanged()
{
    layoutLanes();
    refresh();
    view_.lanesChanged.emit();
    postLayoutChanged();
}

void LogTracePanel::postLayoutChanged()
{
    // Several changes before the event loop runs again are merged into one layoutChanged, for
    // instance while a separator is dragged.
    if (layoutPosted_)
        return;
    layoutPosted_ = true;
    korr::gui::wx::Panel* self = this;
    korr::GuardedPtr<korr::GuardedObject> guard(self);
    CallAfter([this, guard] {
        // The panel may be gone by the time the posted call runs. The flag is cleared before the
        // emit, so that a handler that changes the layout can post again.
        if (!guard)
            return;
        layoutPosted_ = false;
        layoutChanged.emit();
    });
}

void LogTracePanel::layoutLanes()
{
    std::vector<double> proportions;
    for (const auto& lane : lanes_)
        proportions.push_back(lane->layoutProportion());
    const wxSize size = GetClientSize();
    const std::vector<int> bottoms = laneBoundaries(proportions, size.y);
    int top = 0;
    // Each lane but the last gives up its lowest 3 rows. With boundaries at 100 and 200, the first
    // lane covers rows 0 to 96, the separator rows 97 to 99, and the second lane rows 100 to 199.
    // A lane too small for that gets height 0, not a negative one.
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        // A band of 3 rows between lanes holds the separator.
        const int gap = i + 1 < lanes_.size() ? 3 : 0;
        lanes_[i]->setGeometry(wxRect(0, top, size.x, std::max(0, bottoms[i] - top - gap)),
                               margin_);
        top = bottoms[i];
    }
    canvas_.invalidate();
}

int LogTracePanel::laneIndexAt(const wxPoint& point) const
{
    // The lane rectangles leave out the separator rows, so a point on a separator yields -1 here.
    for (std::size_t i = 0; i < lanes_.size(); ++i)
        if (lanes_[i]->rectangle().Contains(point))
            return static_cast<int>(i);
    return -1;
}

LogLane* LogTracePanel::laneAt(const wxPoint& point) const
{
    const int i = laneIndexAt(point);
    return i >= 0 ? lanes_[static_cast<std::size_t>(i)].get() : nullptr;
}

namespace lvpanel {
std::vector<LaneSpan> spans(const std::vector<std::unique_ptr<LogLane>>& lanes)
{
    std::vector<LaneSpan> result;
    for (const auto& lane : lanes)
        result.push_back({lane->rectangle().y, lane->rectangle().height});
    return result;
}
} // namespace lvpanel

int LogTracePanel::gapAt(const wxPoint& point) const
{
    if (!GetClientRect().Contains(point))
        return -1;
    return lumo::gapAt(spans(lanes_), point.y);
}

int LogTracePanel::separatorAt(const wxPoint& point) const
{
    return lumo::separatorAt(spans(lanes_), point.y);
}

int LogTracePanel::columnCount() const
{
    if (lanes_.empty())
        return 0;
    // Every lane is laid out with the same width and margin, so the first one answers for all.
    return std::max(0, lanes_.front()->area().width);
}

void LogTracePanel::setLeftMargin(int pixels)
{
    if (pixels == margin_)
        return;
    margin_ = pixels;
    layoutLanes();
    refresh();
}

// ---- Drawing ------------------------------------------------------------

void LogTracePanel::refresh()
{
    // A hidden panel neither requests traces nor repaints.
    if (!IsShown())
        return;
    requestData();
    canvas_.invalidate();
}

void LogTracePanel::requestData()
{
    for (const auto& lane : lanes_)
        lane->requestTraces(std::max(0, lane->area().width), view_.viewRange());
}

void LogTracePanel::invalidateLegends()
{
    // Only the top layer is redrawn, which spares the repainting of the lanes in the background.
    if (IsShown() && view_.showLegends)
        canvas_.invalidateTop();
}

void LogTracePanel::invalidateBackground()
{
    if (IsShown())
        canvas_.invalidate();
}

void LogTracePanel::renameChannel(const korr::String& from, const korr::String& to)
{
    bool any = false;
    // The call stands left of the "or" so that it runs for every lane; the other way round, the
    // first match would stop the renaming.
    for (const auto& lane : lanes_)
        any = lane->renameChannel(from, to) || any;
    if (any)
        refresh();
}

void LogTracePanel::updateLayers()
{
    for (const auto& lane : lanes_)
        lane->updateLayers();
    refresh();
}

void LogTracePanel::drawBackground(wxBitmap& bitmap)
{
    ++backgroundPaints_;
    wxMemoryDC dc(bitmap);
    dc.SetFont(GetFont());
    const wxSize size = GetClientSize();
    const wxColour background = graphColour("GraphBackground");
    const wxColour margin = graphColour("GraphMarginBackground");
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetPen(wxPen(graphColour("GraphSeparatorLine")));
    dc.SetBrush(wxBrush(background));
    for (std::size_t i = 0; i + 1 < lanes_.size(); ++i) {
        // The box is one pixel larger than the gap on each side. For a gap of rows 97 to 99 its
        // outline falls on rows 96 and 100, its right edge lies beyond the window, and its left
        // edge is covered by the axis line drawn below.
        const int top = lanes_[i]->rectangle().GetBottom() + 1;
        const int bottom = lanes_[i + 1]->rectangle().y;
        dc.DrawRectangle(margin_ - 1, top - 1, size.x - margin_ + 2, bottom - top + 2);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(margin));
    dc.DrawRectangle(0, 0, margin_, size.y);
    dc.SetPen(wxPen(graphColour("GraphAxis")));
    dc.DrawLine(margin_ - 1, 0, margin_ - 1, size.y);
    for (const auto& lane : lanes_)
        lane->paint(dc);
}

void LogTracePanel::drawContent(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    dc.SetFont(GetFont());
    for (const auto& lane : lanes_)
        lane->paintLegend(dc);
}

void LogTracePanel::drawCursorLine(wxDC& dc)
{
    const int width = GetClientSize().x;
    // Moving the line costs no full repaint: the strip under the old line comes back from the
    // canvas, then the new line is drawn. lineX_ holds the window position of the line on screen,
    // or -1 for none, while cursorColumn_ counts from the margin.
    if (lineX_ >= 0)
        canvas_.restoreStrip(dc, lineX_, 0, GetClientSize().y);
    lineX_ = -1;
    if (cursorColumn_ < 0 || cursorColumn_ >= width - margin_)
        return;
    const int x = cursorColumn_ + margin_;
    dc.SetPen(wxPen(graphColour("GraphCursor")));
    dc.DrawLine(x, 0, x, GetClientSize().y);
    lineX_ = x;
}

void LogTracePanel::setCursorColumn(int column)
{
    if (column == cursorColumn_)
        return;
    cursorColumn_ = column;
    ++cursorRedraws_;
    if (IsShownOnScreen()) {
        wxClientDC dc(this);
        drawCursorLine(dc);
    }
}

// ---- Interaction --------------------------------------------------------

void LogTracePanel::moveCursorTo(int x, bool extend)
{
    const int column = x - margin_;
    view_.setCursorAtColumn(0, 0, column, 0);
    if (!extend)
        return;
    // The position is read back from the view, not computed from x. If its kind differs from the
    // anchor's, no range can be built and the selection stays as it is.
    const AxisValue at = view_.cursor().toAxisValue();
    if (at.kind() == anchor_.kind())
        view_.setSelection(RangeVariant(anchor_, at));
}

void LogTracePanel::leftDown(const wxPoint& point, bool shift)
{
    const int separator = separatorAt(point);
    if (separator >= 0) {
        separator_ = separator;
        // Keeps the distance from the pointer to the top of the lower lane: pressing at row 98
        // above a lane starting at 100 stores -2, which the drag then takes into account.
        grab_ = point.y - lanes_[static_cast<std::size_t>(separator) + 1]->rectangle().y;
        return;
    }
    // A plain press drops the selection and sets a new anchor at the cursor, after the cursor has
    // moved. With Shift the earlier anchor stays and the selection is extended to the pointer.
    if (!shift) {
        view_.clearSelection();
        moveCursorTo(point.x, false);
        anchor_ = view_.cursor().toAxisValue();
    } else {
        moveCursorTo(point.x, true);
    }
    selecting_ = true;
}

void LogTracePanel::leftDrag(const wxPoint& point)
{
    if (separator_ >= 0) {
        LogLane& upper = *lanes_[static_cast<std::size_t>(separator_)];
        LogLane& lower = *lanes_[static_cast<std::size_t>(separator_) + 1];
        const int both = upper.rectangle().height + lower.rectangle().height;
        const double f = separatorFraction(point.y, upper.rectangle().y, grab_, both);
        // The two lanes share out only their own sum, so the proportions of the others are
        // untouched: 1 and 3 with a fraction of 0.5 become 2 and 2.
        const double total = upper.layoutProportion() + lower.layoutProportion();
        upper.setLayoutProportion(f * total);
        lower.setLayoutProportion(total - f * total);
        layoutLanes();
        refresh();
        postLayoutChanged();
        return;
    }
    if (selecting_)
        moveCursorTo(point.x, true);
}

void LogTracePanel::leftUp()
{
    separator_ = -1;
    selecting_ = false;
}

void LogTracePanel::rightDown(const wxPoint& point)
{
    // The range and offset at the press are kept, and each drag step is computed from them rather
    // than from the step before, so rounding does not add up.
    panning_ = true;
    panStart_ = point;
    panRange_ = view_.viewRange();
    panLane_ = laneIndexAt(point);
    panOffset_ = panLane_ >= 0 ? lanes_[static_cast<std::size_t>(panLane_)]->voffset() : 0.0;
}

void LogTracePanel::rightDrag(const wxPoint& point)
{
    if (!panning_)
        return;
    const int width = std::max(1, view_.usableWidth());
    view_.setViewRange(panRange(panRange_, view_.availableRange(), panStart_.x - point.x, width));
    // The lane is kept by index and checked on each step, since the number of lanes may have
    // changed during the drag.
    if (panLane_ >= 0 && static_cast<std::size_t>(panLane_) < lanes_.size()) {
        LogLane& lane = *lanes_[static_cast<std::size_t>(panLane_)];
        const int extent = std::max(1, lane.plotRectangle().height);
        const double span = std::max(1e-9, 1.0 - lane.vzoom());
        // For a plot 200 pixels high and a zoom of 0.5, 200 / 0.5 = 400, so dragging up by 40
        // pixels adds 0.1 to the offset. At a zoom of 1 nothing is moved.
        const double offset =
            std::clamp(panOffset_ + (panStart_.y - point.y) / (extent / span), 0.0, 1.0);
        if (lane.vzoom() < 1.0) {
            if (lane.zoomBar())
                lane.zoomBar()->setZoomAndPosition(lane.vzoom(), offset);
            // The lane is told directly as well, so that a lane without a zoom bar follows too.
            lane.onZoomBarChanged(lane.vzoom(), offset);
        }
    }
}

void LogTracePanel::rightUp()
{
    panning_ = false;
}

void LogTracePanel::wheel(const wxPoint& point, int rotation, int delta, bool ctrl)
{
    if (delta == 0)
        return;
    if (!ctrl) {
        // The amount is in wheel notches and may be fractional: a rotation of 60 with a delta of
        // 120 gives 0.5.
        view_.zoomAtCursor(static_cast<double>(rotation) / delta);
        return;
    }
    LogLane* lane = laneAt(point);
    if (!lane)
        return;
    if (const auto span = wheelSpan(lane->vzoom(), rotation, delta)) {
        const double zoom = std::min(1.0, *span);
        if (lane->zoomBar())
            lane->zoomBar()->setZoomAndPosition(zoom, lane->voffset());
        lane->onZoomBarChanged(zoom, lane->voffset());
    }
}

// Returns whether the key was used; on false the caller skips the event so that others can handle
// it.
bool LogTracePanel::keyDown(int keyCode, bool shift, bool ctrl, bool alt)
{
    switch (keyCode) {
    case WXK_LEFT:
    case WXK_RIGHT: {
        stepper_.press();
        const int sign = keyCode == WXK_LEFT ? -1 : 1;
        // Alt wins over Ctrl, and Ctrl over Shift. With Alt, Ctrl is passed on as an argument
        // instead of panning.
        if (alt)
            view_.moveCursorBySamples(sign * stepper_.samples(), ctrl);
        else if (ctrl)
            view_.panByPixels(sign * stepper_.pixels());
        else if (shift) {
            // The anchor is taken before the cursor moves, so a new selection starts where the
            // cursor was. An existing selection keeps its anchor.
            if (view_.selection().isEmpty())
                anchor_ = view_.cursor().toAxisValue();
            view_.moveCursorByPixels(sign * stepper_.pixels());
            const AxisValue at = view_.cursor().toAxisValue();
            if (at.kind() == anchor_.kind())
                view_.setSelection(RangeVariant(anchor_, at));
        } else
            view_.moveCursorByPixels(sign * stepper_.pixels());
        return true;
    }
    case '+':
    case '=':
    case 'Z':
    case 'z':
    case WXK_NUMPAD_ADD:
        zoomSpeed_.press();
        view_.zoomAtCursor(shift ? 5 * zoomSpeed_.speed() : zoomSpeed_.speed());
        return true;
    case '-':
    case 'X':
    case 'x':
    case WXK_NUMPAD_SUBTRACT:
        zoomSpeed_.press();
        view_.zoomAtCursor(-(shift ? 5 * zoomSpeed_.speed() : zoomSpeed_.speed()));
        return true;
    case WXK_HOME:
    case WXK_END: {
        const RangeVariant data = view_.availableRange();
        // Read before the jump, because with Shift and no selection this old position becomes the
        // anchor.
        const AxisValue from = view_.cursor().toAxisValue();
        // With Ctrl, or when the data or the cursor has no time, the jump goes to the end of all
        // data instead of to a segment boundary.
        if (ctrl || !data.isTime() || !view_.cursor().hasTime()) {
            view_.setCursorAtValue(keyCode == WXK_HOME ? data.start() : data.end());
        } else {
            // The segment holding the cursor, or the one before (after) it.
            const TRange<TimeValue> all = data.timeRange();
            const TimeValue t = view_.cursor().time;
            const TimeValue to = keyCode == WXK_HOME ? segmentHome(view_.segments(), t, all.start)
                                                     : segmentEnd(view_.segments(), t, all.end);
            view_.setCursorAtValue(AxisValue(to));
        }
        if (shift) {
            const AxisValue at = view_.cursor().toAxisValue();
            if (view_.selection().isEmpty())
                anchor_ = from;
            // Home usually lands before the anchor, so the two ends are put in ascending order.
            if (at.kind() == anchor_.kind())
                view_.setSelection(at < anchor_ ? RangeVariant(at, anchor_)
                                                : RangeVariant(anchor_, at));
        }
        return true;
    }
    case ',':
    case '<':
        view_.moveCursorBySamples(-1);
        return true;
    case '.':
    case '>':
        view_.moveCursorBySamples(1);
        return true;
    case WXK_TAB:
        if (ctrl || alt)
            return false;
        // The panel is created with wxWANTS_CHARS and so receives Tab itself; without this call
        // the focus could not leave it by keyboard.
        Navigate(shift ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return true;
    case WXK_ESCAPE:
        view_.clearSelection();
        return true;
    default:
        return false;
    }
}

void LogTracePanel::keyUp()
{
    // Releasing any key, a modifier included, ends the run of both steppers.
    stepper_.release();
    zoomSpeed_.release();
}

bool LogTracePanel::dropNames(const wxPoint& point, const std::vector<korr::String>& names)
{
    if (names.empty())
        return false;
    LogLane* target = laneAt(point);
    if (!target) {
        const int gap = gapAt(point);
        if (gap < 0 || lanes_.empty())
            return false;
        // Gap i lies above lane i, so a drop there inserts a lane before it; a gap index equal to
        // the number of lanes means below the last one, and the lane is appended.
        target = static_cast<std::size_t>(gap) < lanes_.size()
                     ? insertLaneBefore(lanes_[static_cast<std::size_t>(gap)].get())
                     : addLane();
    }
    bool any = false;
    // addChannel runs for every name, even after one has been accepted. The result is true if at
    // least one was.
    for (const korr::String& name : names)
        any = target->addChannel(name) || any;
    for (const auto& lane : lanes_)
        lane->setHighlighted(false);
    layoutLanes();
    refresh();
    return any;
}

} // namespace lumo
