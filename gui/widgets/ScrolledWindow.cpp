/*
 * Works out scroll ranges and moves the content for a window that scrolls in whole lines. The
 * state is the scroll helper's own per-axis members: lines, lines per page, position and pixels
 * per line. AdjustScrollbars recomputes them from the client and virtual sizes, and DoScroll
 * changes the position within them. ScrollLines and ScrollPages only compute a target and go
 * through Scroll, so the limits of the last page are applied in DoScroll.
 */
#include "gui/widgets/ScrolledWindow.h"

#include "gui/widgets/App.h"
#include "gui/widgets/WindowScrollBar.h"

#include <algorithm>
#include <wx/tooltip.h>

namespace korr::gui::wx {

ScrolledWindow::ScrolledWindow()
{
    Bind(wxEVT_MOUSEWHEEL, &ScrolledWindow::onWheel, this);
}

// The id, position and size are accepted but not used; create() passes the defaults.
ScrolledWindow::ScrolledWindow(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&,
                               long style, const wxString& name)
    : ScrolledWindow()
{
    create(parent, darkSafeBorder(style), name);
}

void ScrolledWindow::onWheel(wxMouseEvent& event)
{
    const int orientation =
        event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? wxHORIZONTAL : wxVERTICAL;
    // A wheel event without a notch size cannot be counted in notches.
    if (event.GetWheelDelta() <= 0 || event.GetWheelRotation() == 0 ||
        !IsScrollbarShown(orientation)) {
        event.Skip();
        return;
    }
    HandleOnMouseWheel(event);
}

bool ScrolledWindow::create(wxWindow* parent, long style, const wxString& name)
{
    // The window is its own scroll target from construction on.
    style = darkSafeBorder(style);
    // A style that names no scroll direction gets both.
    if (!(style & (wxHSCROLL | wxVSCROLL)))
        style |= wxHSCROLL | wxVSCROLL;
    return ScrolledWindowPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style,
                                       name);
}

namespace {

// The references let one loop body write straight to the helper's members for either axis.
struct Axis
{
    int orientation;
    int pixelsPerLine;
    int& lines;
    int& linesPerPage;
    int& position;
};

} // namespace

void ScrolledWindow::AdjustScrollbars()
{
    // A bar that comes or goes sends a size event, which adjusts again.
    if (adjusting_ || !m_targetWindow)
        return;
    adjusting_ = true;
    // Kept so that the content is shifted once at the end by the total change, not in every round.
    const int oldX = m_xScrollPosition;
    const int oldY = m_yScrollPosition;
    Axis axes[] = {
        {wxHORIZONTAL, m_xScrollPixelsPerLine, m_xScrollLines, m_xScrollLinesPerPage,
         m_xScrollPosition},
        {wxVERTICAL, m_yScrollPixelsPerLine, m_yScrollLines, m_yScrollLinesPerPage,
         m_yScrollPosition},
    };
    // Showing one bar narrows the client area and may make the other one
    // needed: adjust until the client size settles.
    wxSize client = m_targetWindow->GetClientSize();
    // The limit ends the loop even if the bars keep changing the client size in turn.
    for (int round = 0; round < 5; ++round) {
        const wxSize virtualSize = m_targetWindow->GetVirtualSize();
        for (Axis& axis : axes) {
            const bool horizontal = axis.orientation == wxHORIZONTAL;
            const int visible = horizontal ? client.x : client.y;
            const int extent = horizontal ? virtualSize.x : virtualSize.y;
            // Content that fits resets the axis and takes its bar away. Testing the line size here
            // also protects the divisions below from a zero.
            if (axis.pixelsPerLine <= 0 || extent <= visible) {
                axis.lines = 0;
                axis.linesPerPage = 0;
                axis.position = 0;
                SetScrollbar(axis.orientation, 0, 0, 0);
                continue;
            }
            // An extent near the int range (a grid of a hundred million
            // rows) must not overflow while rounding up.
            axis.lines = static_cast<int>(
                (static_cast<long long>(extent) + axis.pixelsPerLine - 1) / axis.pixelsPerLine);
            // A partly visible line does not count towards the page. With 10 pixels per line, an
            // extent of 1005 and 258 visible pixels there are 101 lines, 25 per page, and the last
            // position is 76.
            axis.linesPerPage = std::max(1, visible / axis.pixelsPerLine);
            axis.position =
                std::clamp(axis.position, 0, std::max(0, axis.lines - axis.linesPerPage));
            SetScrollbar(axis.orientation, axis.position, axis.linesPerPage, axis.lines);
        }
        const wxSize now = m_targetWindow->GetClientSize();
        if (now == client)
            break;
        client = now;
    }
    adjusting_ = false;
    const int dx = (oldX - m_xScrollPosition) * m_xScrollPixelsPerLine;
    const int dy = (oldY - m_yScrollPosition) * m_yScrollPixelsPerLine;
    if (dx || dy)
        m_targetWindow->ScrollWindow(dx, dy, GetScrollRect());
}

bool ScrolledWindow::ScrollLines(int lines)
{
    const int before = m_yScrollPosition;
    // Added in 64 bits so that a huge line count cannot overflow. The lower clamp matters as well:
    // a result of -1 would reach DoScroll as "leave this axis alone".
    const long long wanted = static_cast<long long>(before) + lines;
    Scroll(-1, static_cast<int>(std::clamp<long long>(wanted, 0, m_yScrollLines)));
    return m_yScrollPosition != before;
}

bool ScrolledWindow::ScrollPages(int pages)
{
    const int visible = m_targetWindow ? m_targetWindow->GetClientSize().y : 0;
    // At least one line, so that paging still moves in a window lower than a line. A height of 250
    // at 10 pixels per line makes two pages 50 lines.
    const int page = m_yScrollPixelsPerLine > 0 ? std::max(1, visible / m_yScrollPixelsPerLine) : 1;
    const long long lines = static_cast<long long>(pages) * page;
    return ScrollLines(
        static_cast<int>(std::clamp<long long>(lines, -m_yScrollLines, m_yScrollLines)));
}

void ScrolledWindow::DoScroll(int x, int y)
{
    if (!m_targetWindow)
        return;
    const wxSize client = m_targetWindow->GetClientSize();
    auto clamped = [](int wanted, int current, int pixelsPerLine, int lines, int visible) {
        if (wanted == -1 || pixelsPerLine <= 0)
            return current;
        const int page = std::max(1, visible / pixelsPerLine);
        // The lower bound is applied last: with fewer lines than a page, lines - page is negative
        // and the result has to be 0.
        return std::max(0, std::min(wanted, lines - page));
    };
    const int newX =
        clamped(x, m_xScrollPosition, m_xScrollPixelsPerLine, m_xScrollLines, client.x);
    const int newY =
        clamped(y, m_yScrollPosition, m_yScrollPixelsPerLine, m_yScrollLines, client.y);
    if (newX == m_xScrollPosition && newY == m_yScrollPosition)
        return;
    // Pending repaints first, so that scrolling moves what is on screen.
    m_targetWindow->Update();
    if (newX != m_xScrollPosition) {
        const int dx = (m_xScrollPosition - newX) * m_xScrollPixelsPerLine;
        // Stored before ScrollWindow, so that a repaint of the uncovered strip already works with
        // the new position.
        m_xScrollPosition = newX;
        SetScrollPos(wxHORIZONTAL, newX);
        m_targetWindow->ScrollWindow(dx, 0, GetScrollRect());
    }
    if (newY != m_yScrollPosition) {
        const int dy = (m_yScrollPosition - newY) * m_yScrollPixelsPerLine;
        m_yScrollPosition = newY;
        SetScrollPos(wxVERTICAL, newY);
        m_targetWindow->ScrollWindow(0, dy, GetScrollRect());
    }
}

bool ScrolledWindow::IsScrollbarShown(int orientation) const
{
    return orientation == wxVERTICAL ? verticalBar() != nullptr : horizontalBar() != nullptr;
}

void ScrolledWindow::DoShowScrollbars(wxScrollbarVisibility horizontal,
                                      wxScrollbarVisibility vertical)
{
    // Only wxSHOW_SB_NEVER makes a difference; the other two values both allow the bar, and
    // AdjustScrollbars then decides whether it is needed.
    setHorizontalScrollbarAllowed(horizontal != wxSHOW_SB_NEVER);
    setVerticalScrollbarAllowed(vertical != wxSHOW_SB_NEVER);
    AdjustScrollbars();
}

#if wxUSE_TOOLTIPS
void ScrolledWindow::DoSetToolTip(wxToolTip* tip)
{
    wxScrolled<ScrolledWindowPanel>::DoSetToolTip(tip);
    // A separate target window gets the tip too. The text is passed on, not the object, because a
    // wxToolTip belongs to the one window it was set on.
    wxWindow* target = GetTargetWindow();
    if (target && target != this)
        target->SetToolTip(tip ? tip->GetTip() : wxString());
}
#endif

} // namespace korr::gui::wx
