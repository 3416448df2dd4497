#include "gui/widgets/ScrolledWindowPanel.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/EventTypeLists.h"
#include "gui/widgets/ScrollBarSkin.h"
#include "gui/widgets/WindowScrollBar.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/debug.h>
#include <wx/settings.h>

namespace korr::gui::wx {

ScrolledWindowPanel::ScrolledWindowPanel()
{
    // Bound before anything a derived window binds, which therefore comes
    // first, as a derived class's handlers do.
    Bind(wxEVT_SIZE, &ScrolledWindowPanel::onSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ScrolledWindowPanel::onEraseBackground, this);
    for (const wxEventTypeTag<wxScrollEvent>& type : scrollEventTypes())
        Bind(type, &ScrolledWindowPanel::onScroll, this);
}

ScrolledWindowPanel::~ScrolledWindowPanel()
{
    for (WindowScrollBar* bar : {horizontal_, vertical_})
        if (bar && bar->HasCapture())
            bar->ReleaseMouse();
}

bool ScrolledWindowPanel::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&,
                                 long style, const wxString& name)
{
    alwaysShow_ = (style & wxALWAYS_SHOW_SB) != 0;
    border_ = (style & kBorderMask) != 0;
    const bool created = wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         (style & kNativeStyleMask) | wxCLIP_CHILDREN, name);
    if (created && barsEnabled_) {
        if ((style & (wxVSCROLL | wxALWAYS_SHOW_SB)) && verticalAllowed_)
            vertical_ = new WindowScrollBar(this, wxVERTICAL);
        if ((style & wxHSCROLL) && horizontalAllowed_)
            horizontal_ = new WindowScrollBar(this, wxHORIZONTAL);
        if (vertical_ || horizontal_)
            layoutBars();
    }
    return created;
}

WindowScrollBar*& ScrolledWindowPanel::barFor(int orientation)
{
    return orientation == wxVERTICAL ? vertical_ : horizontal_;
}

WindowScrollBar* ScrolledWindowPanel::barFor(int orientation) const
{
    return orientation == wxVERTICAL ? vertical_ : horizontal_;
}

wxRect ScrolledWindowPanel::windowRect(const wxWindow* child) const
{
    // GTK reports child positions in the parent's window coordinates.
    return child->GetRect();
}

void ScrolledWindowPanel::deleteBar(WindowScrollBar*& bar)
{
    if (!bar)
        return;
    if (bar->HasCapture()) {
        // A bar in the middle of a press may be handling the very event that
        // made it unneeded: it goes once that is over.
        bar->cancelPress();
        bar->Hide();
        wxTheApp->ScheduleForDestruction(bar);
    } else {
        bar->Destroy();
    }
    bar = nullptr;
}

void ScrolledWindowPanel::deleteCorner()
{
    if (corner_) {
        corner_->Destroy();
        corner_ = nullptr;
    }
}

void ScrolledWindowPanel::barsChanged()
{
    Refresh(true);
    wxSizeEvent event(GetSize(), GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void ScrolledWindowPanel::setScrollbarsEnabled(bool enabled)
{
    barsEnabled_ = enabled;
    if (enabled || (!horizontal_ && !vertical_))
        return;
    deleteBar(horizontal_);
    deleteBar(vertical_);
    deleteCorner();
    barsChanged();
}

void ScrolledWindowPanel::setHorizontalScrollbarAllowed(bool allowed)
{
    horizontalAllowed_ = allowed;
    if (allowed || !horizontal_)
        return;
    deleteBar(horizontal_);
    deleteCorner();
    if (vertical_)
        layoutBars();
    barsChanged();
}

void ScrolledWindowPanel::setVerticalScrollbarAllowed(bool allowed)
{
    verticalAllowed_ = allowed;
    if (allowed || !vertical_)
        return;
    deleteBar(vertical_);
    deleteCorner();
    if (horizontal_)
        layoutBars();
    barsChanged();
}

void ScrolledWindowPanel::SetScrollbar(int orientation, int position, int thumbVisible, int range,
                                       bool refresh)
{
#if wxDEBUG_LEVEL
    if (thumbVisible > range)
        wxOnAssert(__FILE__, __LINE__, __func__, "pageSize <= range",
                   "page size can't be greater than range");
#endif
    const bool vertical = orientation == wxVERTICAL;
    WindowScrollBar*& bar = barFor(orientation);
    bool changed = false;
    if (range != 0 && thumbVisible < range) {
        const bool allowed = barsEnabled_ && (vertical ? verticalAllowed_ : horizontalAllowed_);
        if (allowed) {
            if (!bar) {
                bar = new WindowScrollBar(this, vertical ? wxVERTICAL : wxHORIZONTAL);
                changed = true;
                layoutBars();
            } else if (alwaysShow_) {
                bar->Enable(true);
            }
            bar->SetScrollbar(position, thumbVisible, range, thumbVisible, refresh);
        }
    } else if (bar) {
        if (vertical && alwaysShow_) {
            bar->SetScrollbar(position, thumbVisible, range, thumbVisible, refresh);
            bar->Enable(false);
        } else {
            deleteBar(bar);
            changed = true;
            if (horizontal_ || vertical_)
                layoutBars();
        }
    }
    if (corner_ && !horizontal_ && !vertical_)
        deleteCorner();
    if (changed)
        barsChanged();
}

void ScrolledWindowPanel::SetScrollPos(int orientation, int position, bool)
{
    if (WindowScrollBar* bar = barFor(orientation))
        bar->SetThumbPosition(position);
}

int ScrolledWindowPanel::GetScrollPos(int orientation) const
{
    const WindowScrollBar* bar = barFor(orientation);
    return bar ? bar->GetThumbPosition() : 0;
}

int ScrolledWindowPanel::GetScrollThumb(int orientation) const
{
    const WindowScrollBar* bar = barFor(orientation);
    return bar ? bar->GetThumbSize() : 0;
}

int ScrolledWindowPanel::GetScrollRange(int orientation) const
{
    const WindowScrollBar* bar = barFor(orientation);
    return bar ? bar->GetRange() : 0;
}

wxPoint ScrolledWindowPanel::GetClientAreaOrigin() const
{
    return wxPanel::GetClientAreaOrigin() + wxPoint(margin(), margin());
}

wxSize ScrolledWindowPanel::GetWindowBorderSize() const
{
    return border_ ? wxSize(2, 2) : wxSize(0, 0);
}

void ScrolledWindowPanel::DoGetClientSize(int* width, int* height) const
{
    // The native window has neither border nor scroll bars: its size is its
    // client size. (The GUI library's GTK client size already takes the
    // window border size, this panel's own border, off.)
    const wxSize native = GetSize();
    int w = native.x;
    int h = native.y;
    if (vertical_)
        w -= vertical_->GetSize().x;
    if (horizontal_)
        h -= horizontal_->GetSize().y;
    w -= 2 * margin();
    h -= 2 * margin();
    if (width)
        *width = std::max(w, 0);
    if (height)
        *height = std::max(h, 0);
}

void ScrolledWindowPanel::DoSetClientSize(int width, int height)
{
    const wxSize size = GetSize();
    int w = width + 2 * margin();
    int h = height + 2 * margin();
    if (vertical_)
        w += size.x - windowRect(vertical_).x;
    if (horizontal_)
        h += size.y - windowRect(horizontal_).y;
    // The native window has neither border nor scroll bars: its size is its
    // client size. (The GUI library's own client sizing would take this
    // panel's reduced client area for the native one.)
    SetSize(w, h);
}

wxHitTest ScrolledWindowPanel::DoHitTest(wxCoord x, wxCoord y) const
{
    const wxHitTest hit = wxPanel::DoHitTest(x, y);
    if (hit != wxHT_WINDOW_INSIDE)
        return hit;
    const bool inVertical = vertical_ && x >= windowRect(vertical_).x;
    const bool inHorizontal = horizontal_ && y >= windowRect(horizontal_).y;
    if (inVertical && inHorizontal)
        return wxHT_WINDOW_CORNER;
    if (inVertical)
        return wxHT_WINDOW_VERT_SCROLLBAR;
    if (inHorizontal)
        return wxHT_WINDOW_HORZ_SCROLLBAR;
    return hit;
}

void ScrolledWindowPanel::layoutBars()
{
    const wxSize size = GetSize();
    const int hh = horizontal_ ? horizontal_->GetSize().y : 0;
    const int vw = vertical_ ? vertical_->GetSize().x : 0;
    // A window smaller than its bars (while it is still being made or laid
    // out) gives them no length rather than a negative one.
    if (vertical_) {
        vertical_->SetSize(size.x - vw, 0, vw, std::max(0, size.y - hh), wxSIZE_NO_ADJUSTMENTS);
        vertical_->Raise();
    }
    if (horizontal_) {
        horizontal_->SetSize(0, size.y - hh, std::max(0, size.x - vw), hh, wxSIZE_NO_ADJUSTMENTS);
        horizontal_->Raise();
    }
    if (vertical_ && horizontal_) {
        // The window clips the corner to the square beside the horizontal
        // bar and below the vertical one.
        const wxRect square(size.x - vw, size.y - hh, vw, size.y);
        if (!corner_) {
            corner_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
            corner_->SetBackgroundColour(scrollBarColours()[kScrollBarTrack]);
        }
        corner_->SetSize(square, wxSIZE_NO_ADJUSTMENTS);
        corner_->Raise();
    } else {
        deleteCorner();
    }
    for (WindowScrollBar* bar : {horizontal_, vertical_})
        if (bar)
            bar->Refresh(true);
}

void ScrolledWindowPanel::ScrollWindow(int dx, int dy, const wxRect*)
{
    if (dx == 0 && dy == 0)
        return;
    const wxRect clip = GetClientRect();
    for (WindowScrollBar* bar : {horizontal_, vertical_})
        if (bar)
            bar->setFrozen(true);
    wxPanel::ScrollWindow(dx, dy, &clip);
    for (WindowScrollBar* bar : {horizontal_, vertical_})
        if (bar) {
            bar->setFrozen(false);
            bar->Refresh(true);
        }
    layoutBars();
    Refresh(true);
    Update();
}

void ScrolledWindowPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (horizontal_ || vertical_)
        layoutBars();
}

void ScrolledWindowPanel::onEraseBackground(wxEraseEvent& event)
{
    wxDC* dc = event.GetDC();
    if (!dc)
        return;
    wxColour colour = HasTransparentBackground() && GetParent() ? GetParent()->GetBackgroundColour()
                                                                : GetBackgroundColour();
    if (!colour.IsOk())
        colour = systemColour(wxSYS_COLOUR_BTNFACE);
    dc->SetBackground(wxBrush(colour));
    dc->Clear();
    const wxRect client = GetClientRect();
    if (border_) {
        dc->SetBrush(*wxTRANSPARENT_BRUSH);
        dc->SetPen(
            wxPen(isDarkTheme() ? wxColour(62, 62, 66) : systemColour(wxSYS_COLOUR_BTNSHADOW)));
        dc->DrawRectangle(0, 0, client.width + 2, client.height + 2);
    }
    if (horizontal_ && vertical_) {
        const wxSize size = GetSize();
        // From the first pixel right of and below the client area.
        const int x = client.GetRight() + 1;
        const int y = client.GetBottom() + 1;
        dc->SetPen(*wxTRANSPARENT_PEN);
        dc->SetBrush(wxBrush(scrollBarColours()[kScrollBarTrack]));
        dc->DrawRectangle(x, y, size.x - margin() - x + 1, size.y - margin() - y + 1);
    }
}

void ScrolledWindowPanel::onScroll(wxScrollEvent& event)
{
    // Only the panel's own bars report here; other controls' scroll events
    // go on to the panel's parent.
    wxObject* source = event.GetEventObject();
    const bool own = source && (source == horizontal_ || source == vertical_);
    if (!own || event.GetEventType() == wxEVT_SCROLL_CHANGED) {
        event.Skip();
        return;
    }
    wxScrollWinEvent scrollWin(event.GetEventType() - wxEVT_SCROLL_TOP + wxEVT_SCROLLWIN_TOP,
                               event.GetPosition(), event.GetOrientation());
    scrollWin.SetEventObject(this);
    HandleWindowEvent(scrollWin);
}

} // namespace korr::gui::wx
