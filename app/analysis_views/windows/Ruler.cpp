/*
 * Draws a ruler over a time or distance view and turns mouse input on it into signals. The base
 * class maps between pixels and values from the current width, margins and view, and runs the
 * drag: a press reports the clicked value, hides the pointer and parks it mid-screen, moves report
 * relative distances, and the release puts the pointer back. The derived ruler paints ticks,
 * markers and caption, and finds the tooltip under the pointer. Setters store their values and
 * invalidate the canvas; markers are fetched from their source only when next needed.
 */
#include "app/analysis_views/windows/Ruler.h"

#include "gui/controls/AxisTickGen.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>

namespace lumo {

RulerBase::RulerBase(wxWindow* parent) : korr::gui::wx::Panel(parent, wxWANTS_CHARS)
{
    canvas_.attach(this, korr::gui::wx::Canvas::painter<&RulerBase::paintThunk>(this));
    const int h = korr::gui::wx::guiFontLineHeight();
    // One text line plus a sixth: a line height of 18 gives 21 pixels. The width is left to the
    // layout.
    SetMinSize(wxSize(1, h + h / 6));
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_LEFT_DOWN, &RulerBase::onMouse, this);
    Bind(wxEVT_MOTION, &RulerBase::onMouse, this);
    Bind(wxEVT_LEFT_UP, &RulerBase::onMouse, this);
    // wxWidgets expects a window that captures the mouse to handle this event. The capture is
    // already gone, so only the drag state is ended.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { release(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        invalidateLayout();
        event.Skip();
    });
}

RulerBase::~RulerBase() = default;

// Built anew on each call, so mappings follow the current client width.
RulerGeometry RulerBase::geometry() const
{
    return {GetClientSize().x, leftMargin_, rightMargin_};
}

// Returns -1 when the value is of another kind than the view, such as a time on a distance view,
// because the two have no common scale.
int RulerBase::valueToPixel(const AxisValue& value) const
{
    if (value.kind() != view_.kind())
        return -1;
    return lumo::valueToPixel(geometry(), view_, value);
}

AxisValue RulerBase::pixelToValue(int x) const
{
    return lumo::pixelToValue(geometry(), view_, x);
}

void RulerBase::setMargins(int left, int right)
{
    leftMargin_ = left;
    rightMargin_ = right;
    invalidateLayout();
    canvas_.invalidate();
}

void RulerBase::setRanges(const RangeVariant& full, const RangeVariant& view)
{
    full_ = full;
    view_ = view;
    invalidateLayout();
    canvas_.invalidate();
}

// Does not hide the pointer itself. The position is kept in screen coordinates, as the drag
// compares positions across pointer warps.
void RulerBase::pressAt(const wxPoint& client)
{
    valueClicked.emit(pixelToValue(client.x));
    pressed_ = true;
    last_ = ClientToScreen(client);
}

void RulerBase::dragTo(const wxPoint& client)
{
    moveHiddenDrag(ClientToScreen(client));
}

void RulerBase::release()
{
    endHiddenDrag();
    pressed_ = false;
}

// Trims 10 pixels at the top and bottom, so the pointer is recentred before it is stopped by the
// screen edge. A display area at row 0 with height 1080 becomes rows 10 to 1069.
wxRect RulerBase::workAreaOf(const wxRect& displayClientArea)
{
    wxRect area = displayClientArea;
    area.y += 10;
    area.height = std::max(0, area.height - 20);
    return area;
}

// Halfway between the first and last row: for y 10 and height 1060, (20 + 1060 - 1) / 2 gives 539.
int RulerBase::workAreaMiddle(const wxRect& workArea)
{
    return (2 * workArea.y + workArea.height - 1) / 2;
}

void RulerBase::beginHiddenDrag(const wxPoint& screen)
{
    if (!pressed_)
        return;
    SetCursor(wxCursor(wxCURSOR_BLANK));
    pointerHidden_ = true;
    const int display = wxDisplay::GetFromPoint(screen);
    // A point on no display falls back to the first one.
    workArea_ = workAreaOf(wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea());
    start_ = screen;
    // Moves are measured from the parked position, not from the press; otherwise the jump to the
    // middle would be reported as a drag.
    last_ = wxPoint(screen.x, workAreaMiddle(workArea_));
    WarpPointer(ScreenToClient(last_).x, ScreenToClient(last_).y);
    // The theme's picture, taken at each press.
    dragIcon_ = korr::gui::wx::loadIcon("arrow-nesw.png").bitmap(100);
    iconShown_ = true;
    iconColumn_ = ScreenToClient(screen).x;
    canvas_.invalidate();
}

void RulerBase::moveHiddenDrag(const wxPoint& screen)
{
    if (!pressed_)
        return;
    const int dx = screen.x - last_.x;
    const int dy = screen.y - last_.y;
    last_ = screen;
    const wxPoint client = ScreenToClient(screen);
    if (iconShown_) {
        iconColumn_ = client.x;
        canvas_.invalidate();
    }
    // The x passed on counts from the left margin, not from the window edge.
    dragged.emit(dx, dy, client.x - leftMargin_, client.y);
    if (pointerHidden_ && !workArea_.Contains(screen)) {
        // last_ takes the new row before the warp, so the motion it causes adds no vertical
        // distance. Leaving at row 1070 puts the pointer back at row 539 in the same column, and a
        // drag can go on without end.
        last_.y = workAreaMiddle(workArea_);
        const wxPoint back = ScreenToClient(wxPoint(screen.x, last_.y));
        WarpPointer(back.x, back.y);
    }
}

// Does nothing when no hidden drag was begun, so a second release() does not warp the pointer
// again.
void RulerBase::endHiddenDrag()
{
    if (!pointerHidden_ && !iconShown_)
        return;
    // Back where the press was: the pointer was hidden, and a click (which
    // starts a drag too) leaves it where it was.
    const wxPoint back = ScreenToClient(start_);
    WarpPointer(back.x, back.y);
    iconShown_ = false;
    canvas_.invalidate();
    if (pointerHidden_) {
        pointerHidden_ = false;
        SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void RulerBase::drawDragIcon(wxDC& dc)
{
    if (!iconShown_ || !dragIcon_.IsOk())
        return;
    const wxSize size = GetClientSize();
    // Keeps the icon's centre between the margins. With width 400 and margins 50 and 20, column 10
    // becomes 50 and column 500 becomes 380.
    const int column = std::min(size.x - rightMargin_, std::max(iconColumn_, leftMargin_));
    dc.DrawBitmap(dragIcon_, column - dragIcon_.GetWidth() / 2 + 1,
                  (size.y - dragIcon_.GetHeight()) / 2, true);
}

void RulerBase::onMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) {
        // Must come before beginHiddenDrag(), which returns at once unless pressed_ is set.
        pressAt(event.GetPosition());
        // With the capture, moves and the release still arrive when the pointer is outside the
        // ruler.
        if (!HasCapture())
            CaptureMouse();
        beginHiddenDrag(ClientToScreen(event.GetPosition()));
    } else if (event.Dragging() && pressed_) {
        dragTo(event.GetPosition());
    } else if (event.LeftUp()) {
        release();
        if (HasCapture())
            ReleaseMouse();
    }
    event.Skip();
}

void RulerBase::drawMargins(wxDC& dc, const wxColour& frame, const wxColour& line)
{
    const wxSize size = GetClientSize();
    if (leftMargin_ >= 1) {
        dc.SetPen(wxPen(frame));
        dc.DrawLine(leftMargin_ - 1, 0, leftMargin_ - 1, size.y);
        dc.SetPen(wxPen(line));
        dc.DrawLine(leftMargin_ + 1, 2, leftMargin_ + 1, size.y - 4);
    }
    if (rightMargin_ > 0) {
        const int x = size.x - rightMargin_;
        dc.SetPen(wxPen(frame));
        dc.DrawLine(x - 1, 0, x - 1, size.y);
        dc.SetPen(wxPen(line));
        dc.DrawLine(x, 2, x, size.y - 4);
    }
}

// ---- Ruler --------------------------------------------------------------

Ruler::Ruler(wxWindow* parent) : RulerBase(parent)
{
    // wxWidgets calls the handler bound last first, so this one runs before the base class's
    // motion handler.
    Bind(wxEVT_MOTION, &Ruler::onMotion, this);
}

void Ruler::setCaption(const korr::String& caption)
{
    caption_ = caption;
    canvas_.invalidate();
}

// Affects only the axis labels and tick spacing of a distance view: with scale 0.5 and offset 5,
// 20 is shown as 15. Markers and clicks stay in unscaled values.
void Ruler::setDistanceScale(double scale, double offset)
{
    distanceScale_ = scale;
    distanceOffset_ = offset;
    canvas_.invalidate();
}

void Ruler::invalidateMarkers()
{
    markersDirty_ = true;
    canvas_.invalidate();
}

const std::vector<RulerMarker>& Ruler::markers()
{
    if (markersDirty_) {
        // Cleared before the source runs, so an invalidation made during the fill is kept for the
        // next call.
        markersDirty_ = false;
        markers_.clear();
        if (markerSource_)
            markerSource_(markers_);
    }
    return markers_;
}

korr::String Ruler::tooltipAt(int x)
{
    if (!infoSource_)
        return korr::String();
    std::vector<AxisValue> positions;
    for (const RulerMarker& m : markers())
        positions.push_back(m.position);
    // The positions were copied in order, so the index found also fits markers_.
    const int found =
        markerAtColumn(geometry(), view_, positions, x, markerWidth(GetClientSize().y));
    if (found < 0)
        return korr::String();
    MarkerDescription description;
    if (!infoSource_(markers_[static_cast<std::size_t>(found)].index, description))
        return korr::String();
    const korr::String time =
        korr::String(wxString::Format("%.3f", static_cast<double>(description.time) / 1e9));
    korr::String stamp;
    // Left empty only when both parts are zero; otherwise the text is the plain stampTime number.
    if (description.stampDate != 0 || description.stampTime != 0)
        stamp =
            korr::String(wxString::Format("%lld", static_cast<long long>(description.stampTime)));
    return markerTooltip(description, time, stamp);
}

void Ruler::onMotion(wxMouseEvent& event)
{
    const korr::String text = tooltipAt(event.GetPosition().x);
    if (text != korr::String(GetToolTipText()))
        SetToolTip(text);
    // Without this the base class would not see the motion and dragging would stop working.
    event.Skip();
}

void Ruler::draw(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour fine = korr::gui::wx::mixColours(text, background, 0.5);
    const wxColour frame = korr::gui::wx::mixColours(text, background, 0.2);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    drawMargins(dc, frame, text);
    dc.SetPen(wxPen(fine));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);

    const int usable = usableWidth();
    if (usable >= 1) {
        double low = 0;
        double high = 1;
        if (view_.isTime()) {
            low = static_cast<double>(view_.timeRange().start) / 1e9;
            high = static_cast<double>(view_.timeRange().end) / 1e9;
        } else {
            low = distanceScale_ * view_.distanceRange().start + distanceOffset_;
            high = distanceScale_ * view_.distanceRange().end + distanceOffset_;
        }
        korr::gui::wx::AxisTickGenConfig config;
        config.length = usable;
        config.font = GetFont();
        config.timeFormat = view_.isTime();
        config.horizontal = true;
        config.minimum = low;
        // An empty view such as 5 to 5 is widened to 5 to 6, so the tick generator gets a span
        // above zero.
        config.maximum = high > low ? high : low + 1;
        korr::gui::wx::AxisTickGen ticks(config);
        ticks.generate();
        ticks.rewind();
        dc.SetClippingRegion(leftMargin_, 0, usable, size.y);
        bool minor = false;
        bool labelled = false;
        int position = 0;
        while (ticks.next(minor, labelled, position)) {
            const int x = leftMargin_ + position;
            // Positions count from the left margin; the first tick beyond the right one ends the
            // loop.
            if (x > size.x - rightMargin_)
                break;
            if (x < leftMargin_)
                continue;
            if (minor) {
                dc.SetPen(wxPen(fine));
                dc.DrawLine(x, size.y - 3, x, size.y);
                continue;
            }
            dc.SetPen(wxPen(text));
            korr::String label;
            int extent = 0;
            // A label that finds no room stays empty, and its tick is drawn short, like an
            // unlabelled one.
            if (labelled)
                ticks.labelIfRoom(label, extent);
            if (labelled && !label.empty()) {
                dc.DrawLine(x, 1, x, size.y);
                dc.DrawText(label, x + 4, 0);
            } else {
                dc.DrawLine(x, size.y - 5, x, size.y);
            }
        }
        dc.DestroyClippingRegion();
    }

    // Markers: filled at alpha 96, outlined at 144.
    const int h = size.y;
    const int w = markerWidth(h);
    // The marker takes 14/16 of the height, standing on the bottom edge: height 32 gives 28,
    // starting at row 4. With a width of 16 the sides end at row 23 and the tip is at 32.
    const int m = h * 14 / 16;
    const int top = h - m;
    for (const RulerMarker& marker : markers()) {
        if (!view_.contains(marker.position))
            continue;
        const int x = valueToPixel(marker.position);
        const wxPoint shape[] = {{x - w / 2, top},
                                 {x + w / 2, top},
                                 {x + w / 2, top + m - w / 2 - 1},
                                 {x, top + m},
                                 {x - w / 2, top + m - w / 2 - 1}};
        const wxColour c(marker.colour.red, marker.colour.green, marker.colour.blue);
        dc.SetBrush(wxBrush(korr::gui::wx::mixColours(background, c, 96 / 255.0)));
        dc.SetPen(wxPen(korr::gui::wx::mixColours(background, c, 144 / 255.0)));
        dc.DrawPolygon(5, shape);
    }

    if (!caption_.empty()) {
        dc.SetClippingRegion(0, 0, leftMargin_, size.y);
        dc.DrawText(caption_, 2, 0);
        dc.DestroyClippingRegion();
    }
    // Drawn last, so it lies above ticks, markers and caption.
    drawDragIcon(dc);
}

} // namespace lumo
