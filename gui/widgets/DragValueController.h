#pragma once
// korr::gui::wx::DragValueController: turns vertical mouse drags over a
// handle window (a label, an image beside a field) into value changes of a
// target control seen through its Buddyable side, like a virtual knob.
//
// A press on the handle starts a drag: the pointer is hidden, the mouse
// captured, and after every motion the pointer is put back where the drag
// began, so a drag never runs out of screen. Each pixel of vertical movement
// changes the value by the target's step (moving up raises it), ten times
// more with Shift, ten times less with Ctrl, a hundred times more with both;
// the result is kept within the target's range. Release or a lost capture
// ends the drag. A press while the target is gone or disabled starts no drag
// (dragStarted is still emitted, dragEnded is not), and motion changes
// nothing while it is; a release ends a drag whatever the target's state.
//
// Ownership: by default the handle owns the controller and deletes it when
// the handle is destroyed (it rides as user data on one of the handle's
// event bindings). Made with `ownedByCreator`, the creator deletes it, and
// must do so before the handle is destroyed. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"

#include <type_traits>

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr::gui::wx {

class DragValueController : public wxEvtHandler
{
public:
    explicit DragValueController(wxWindow* handle, bool ownedByCreator = false);
    ~DragValueController() override;
    DragValueController(const DragValueController&) = delete;
    DragValueController& operator=(const DragValueController&) = delete;

    // Makes the window the target when it is Buddyable and returns true;
    // otherwise clears the target and returns false.
    bool setTarget(wxWindow* window);
    bool attachBuddy(wxWindow* window) { return setTarget(window); }

    wxWindow* handle() const { return handle_; }
    wxWindow* target() const { return target_.get(); }
    bool isDragging() const { return dragging_; }

    // Emitted for every drag of every controller, when it starts and ends.
    static Signal<>& dragStarted();
    static Signal<>& dragEnded();

private:
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void endDrag();
    bool targetUsable() const;

    wxWindow* handle_;
    bool ownedByCreator_;
    wxWeakRef<wxWindow> target_;
    Buddyable* buddy_ = nullptr;
    wxPoint start_;
    bool dragging_ = false;
};

// When the control is Buddyable, gives the handle a controller (owned by the
// handle) that drives it and returns true; otherwise creates nothing and
// returns false.
bool attachDragValue(wxWindow* handle, wxWindow* control);
inline bool addDragBuddy(wxWindow* handle, wxWindow* control)
{
    return attachDragValue(handle, control);
}
// The same for a control known by its Buddyable side; false when it is not
// a window.
bool addDragBuddy(wxWindow* handle, Buddyable* buddyable);
// A control that is both (picks neither of the two above).
template <class Control>
requires(std::is_base_of_v<wxWindow, Control>&&
             std::is_base_of_v<Buddyable, Control>) bool addDragBuddy(wxWindow* handle,
                                                                      Control* control)
{
    return attachDragValue(handle, static_cast<wxWindow*>(control));
}

} // namespace korr::gui::wx
