#pragma once
// korr::gui::wx::TransientFrame: the borderless tool frame of pop-up surfaces
// that must not take activation from the window the user works in (the
// scrolled menu, drop windows, the rich tooltip). It is created hidden.
//
// While it is shown it sees every event of the application through an
// application-wide event filter (App::addEventFilter) and dismisses itself
// on a button press or double click outside it (the press still goes on to
// its target), on Escape or Cancel (both consumed), when the application is
// deactivated, and when a window outside it takes the mouse capture or
// starts being sized. Other mouse events (motion, the wheel, presses inside)
// and the keys go to three hooks a derived pop-up overrides, so that it can
// be driven from the keyboard without ever having the focus. Their results
// follow the GUI library's event filters: -1 lets the event go on, 1 marks
// it processed, 0 ignores it. A hidden frame's filter lets everything go on.
//
// A dismissal is a close request: the close handler emits `closed` and then
// hides the frame, or destroys it when destroy-on-close is set; the hide or
// destroy that follows emits `closed` once more, since the frame is still
// shown then. Show(false) on a shown frame emits it once, on a hidden one not
// at all; Destroy of a shown frame emits it once and unregisters the filter
// at once (the frame itself goes at idle time).
//
// GTK has no window style that refuses activation: showing the frame asks
// the window system not to give it the focus, neither when it is mapped nor
// later (a missing GTK function leaves the frame as the GUI library shows
// it).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/frame.h>

class wxCloseEvent;
class wxEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace korr::gui::wx {

class TransientFrame : public wxFrame, public GuardedObject
{
public:
    // wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, to
    // which the users add a border.
    static constexpr long kToolStyle = 0x0E;

    TransientFrame(wxWindow* parent, long style);
    ~TransientFrame() override;

    bool Show(bool show = true) override;
    void ShowWithoutActivating() override { Show(true); }
    bool Destroy() override;
    bool AcceptsFocus() const override { return false; }

    // Registers or removes the frame's filter with the application (when
    // there is one); nothing when it is already so.
    void setFilterActive(bool on);
    bool filterActive() const { return filterActive_; }
    // A close request (not forced); when it was carried out, the filter is
    // removed. The close request's result.
    bool dismiss();
    void setDestroyOnClose(bool on = true) { destroyOnClose_ = on; }
    bool destroysOnClose() const { return destroyOnClose_; }

    // The application filter, by the rules above.
    virtual int filterEvent(wxEvent& event);
    // Mouse events the filter does not act on itself; -1 by default.
    virtual int onFilteredMouse(wxMouseEvent& event);
    // Keys other than Escape and Cancel; -1 by default.
    virtual int onFilteredKeyDown(wxKeyEvent& event);
    virtual int onFilteredKeyUp(wxKeyEvent& event);

    // With the frame itself, whenever a shown frame stops being shown.
    Signal<TransientFrame*> closed;

private:
    void onClose(wxCloseEvent& event);
    // Whether the window is the frame or lies inside it.
    bool contains(const wxWindow* window) const;

    bool filterActive_ = false;
    bool destroyOnClose_ = false;
    bool destroying_ = false;
};

} // namespace korr::gui::wx
