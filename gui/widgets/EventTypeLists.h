#pragma once
// The event types that the GUI library's event-table macros EVT_MOUSE_EVENTS
// and EVT_SCROLL stand for, in their order, for windows that bind them one
// by one in their constructors: mouseEventTypes gives the twenty mouse types
// (the presses, releases and double clicks of the left, middle, right and
// both auxiliary buttons, motion, leaving and entering, the wheel and the
// magnify gesture), scrollEventTypes the nine scroll types of a scroll bar or
// slider (top, bottom, line up and down, page up and down, thumb track and
// release, changed), scrollWinEventTypes the eight of EVT_SCROLLWIN, a
// scrolled window's own scrolling (the same without changed). Each array is
// made at its call, so nothing of the GUI library is built before the
// application.
#include <array>
#include <wx/event.h>

namespace korr::gui::wx {

inline std::array<wxEventTypeTag<wxMouseEvent>, 20> mouseEventTypes()
{
    return {wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
            wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
            wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
            wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
            wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY};
}

inline std::array<wxEventTypeTag<wxScrollEvent>, 9> scrollEventTypes()
{
    return {wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
            wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
            wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
}

inline std::array<wxEventTypeTag<wxScrollWinEvent>, 8> scrollWinEventTypes()
{
    return {wxEVT_SCROLLWIN_TOP,        wxEVT_SCROLLWIN_BOTTOM,      wxEVT_SCROLLWIN_LINEUP,
            wxEVT_SCROLLWIN_LINEDOWN,   wxEVT_SCROLLWIN_PAGEUP,      wxEVT_SCROLLWIN_PAGEDOWN,
            wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE};
}

} // namespace korr::gui::wx
