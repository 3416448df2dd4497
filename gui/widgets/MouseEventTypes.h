#pragma once
// The twenty mouse event types a window takes through one handler (those of
// the GUI library's EVT_MOUSE_EVENTS, in its order): the three presses,
// releases and double clicks of the left, middle, right and both auxiliary
// buttons, motion, leaving and entering, the wheel and magnify gestures.
// The array is made at each call, so nothing of the GUI library is built
// before the application. Main thread only, as every window.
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

} // namespace korr::gui::wx
