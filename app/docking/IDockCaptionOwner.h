#pragma once
// What a dock caption asks of the docked window whose title bar it is. The
// window gives the caption its title, icon and buttons (close first, then
// pin) through the caption's setters; the caption follows the keyboard
// focus itself. In return the caption tells the window of presses that are
// not on a button. Any call may destroy the caption. Main thread only.
#include <wx/gdicmn.h>

namespace txcore {

class IDockCaptionOwner
{
public:
    // A Ctrl+left press: the window is selected for the layout editor (its
    // setSelected(true), then its area's updateSelection).
    virtual void selectForLayoutEditor() = 0;
    // A left press without Ctrl: the window becomes the selected component.
    virtual void select() = 0;
    // A press beside the buttons starts a docking drag with that mouse
    // button (wxMOUSE_BTN_*) at that screen point.
    virtual void startDrag(int mouseButton, const wxPoint& screenPoint) = 0;

protected:
    ~IDockCaptionOwner() = default;
};

} // namespace txcore
