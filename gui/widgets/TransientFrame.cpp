/*
 * Ties a pop-up frame's visibility to an event filter on the application. Show registers the
 * filter and Show(false) or Destroy removes it, while filterEvent turns outside presses, Escape,
 * deactivation and foreign captures into dismiss. From there control runs through Close to
 * onClose, which comes back to Show(false) or Destroy. The closed signal is emitted before the
 * state changes, and a listener may delete the frame, so a GuardedPtr is tested after each emit.
 * Once destroying_ is set, no more signals go out and the filter cannot be registered again.
 */
#include "gui/widgets/TransientFrame.h"

#include "gui/widgets/App.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <wx/event.h>

namespace korr::gui::wx {

namespace {

// GTK's two switches that keep a window from taking the focus, looked up
// once; either may be missing.
struct FocusRefusal
{
    void (*acceptFocus)(void* window, int setting) = nullptr;
    void (*focusOnMap)(void* window, int setting) = nullptr;
};

// The static is filled on the first call and reused afterwards. A pointer stays null when the
// library is not found, so callers test each one.
const FocusRefusal& focusRefusal()
{
    static const FocusRefusal calls = [] {
        FocusRefusal c;
        // The GUI library has loaded it already: this only finds it.
        if (void* gtk = platform::loadLibrary("libgtk-3.so.0")) {
            platform::bindSymbol(gtk, "gtk_window_set_accept_focus", c.acceptFocus);
            platform::bindSymbol(gtk, "gtk_window_set_focus_on_map", c.focusOnMap);
        }
        return c;
    }();
    return calls;
}

// Does nothing until the window has a native widget. The two calls are independent, so one still
// works where the other is missing.
void refuseActivation(wxWindow* window)
{
    void* widget = window->GetHandle();
    if (!widget)
        return;
    const FocusRefusal& calls = focusRefusal();
    if (calls.acceptFocus)
        calls.acceptFocus(widget, 0);
    if (calls.focusOnMap)
        calls.focusOnMap(widget, 0);
}

// Adding and removing both build their entry here, so they name the same frame and the same
// function. The call is virtual and reaches a derived frame's override.
EventFilterEntry filterEntry(TransientFrame* frame)
{
    return {frame, [](void* object, wxEvent& event) {
                return static_cast<TransientFrame*>(object)->filterEvent(event);
            }};
}

// filterEvent casts to wxMouseEvent on the strength of this list, so only types carried by that
// class belong in it.
bool isFilteredMouse(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_DOWN ||
           type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP ||
           type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW ||
           type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK ||
           type == wxEVT_MOUSEWHEEL;
}

// The second press of a double click arrives as a DCLICK event instead of a DOWN one, so both
// kinds count as presses.
bool isPress(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN ||
           type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK;
}

} // namespace

TransientFrame::TransientFrame(wxWindow* parent, long style)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, style, "frame")
{
    Bind(wxEVT_CLOSE_WINDOW, &TransientFrame::onClose, this);
}

// The filter entry holds a raw pointer to the frame, so it must not outlive it.
TransientFrame::~TransientFrame()
{
    setFilterActive(false);
}

bool TransientFrame::Show(bool show)
{
    // Listeners run while IsShown() is still true. The destroying_ test keeps a hide during
    // destruction from emitting again.
    if (IsShown() && !show && !destroying_) {
        GuardedPtr<TransientFrame> self(this);
        closed.emit(this);
        if (!self)
            return false;
    }
    // Must come before wxFrame::Show, since the focus-on-map setting takes effect when the window
    // is mapped.
    if (show && !IsShown())
        refuseActivation(this);
    const bool result = wxFrame::Show(show);
    setFilterActive(show && !destroying_);
    return result;
}

bool TransientFrame::Destroy()
{
    if (destroying_)
        return wxFrame::Destroy();
    if (IsShown()) {
        GuardedPtr<TransientFrame> self(this);
        closed.emit(this);
        // The listener has already deleted the frame, so it is reported as destroyed and no member
        // is touched.
        if (!self)
            return true;
    }
    // The frame goes at idle time; from now on it sees nothing and tells
    // nothing more.
    destroying_ = true;
    setFilterActive(false);
    return wxFrame::Destroy();
}

// The flag follows what was really registered: turning on without an application leaves it false,
// so a later call tries again, while turning off clears it even when the application is gone.
void TransientFrame::setFilterActive(bool on)
{
    if (on == filterActive_)
        return;
    App* app = App::instance();
    if (on) {
        if (!app)
            return;
        app->addEventFilter(filterEntry(this));
    } else if (app) {
        app->removeEventFilter(filterEntry(this));
    }
    filterActive_ = on;
}

bool TransientFrame::dismiss()
{
    const bool closed = Close(false);
    if (closed)
        setFilterActive(false);
    return closed;
}

// The event is not skipped, so the library's default close handler, which would destroy the frame,
// does not run and a merely hidden frame can be shown again.
void TransientFrame::onClose(wxCloseEvent&)
{
    GuardedPtr<TransientFrame> self(this);
    closed.emit(this);
    if (!self)
        return;
    if (destroyOnClose_)
        Destroy();
    else
        Show(false);
}

// The walk does not stop at top-level windows, so a dialog whose parent lies in the frame counts
// as inside. A null window counts as outside.
bool TransientFrame::contains(const wxWindow* window) const
{
    for (; window; window = window->GetParent()) {
        if (window == this)
            return true;
    }
    return false;
}

int TransientFrame::filterEvent(wxEvent& event)
{
    if (!IsShown() || destroying_)
        return -1;
    const wxEventType type = event.GetEventType();
    if (isFilteredMouse(type)) {
        auto& mouse = static_cast<wxMouseEvent&>(event);
        wxPoint point = mouse.GetPosition();
        // Mouse positions are relative to the window that got the event: (10, 5) in a window whose
        // client area starts at (300, 200) becomes (310, 205), comparable with the frame's screen
        // rectangle.
        if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
            point = window->ClientToScreen(point);
        if (isPress(type) && !GetScreenRect().Contains(point)) {
            dismiss();
            return -1;
        }
        // The hook gets the event unchanged, with its position still relative to the event's own
        // window and not to this frame.
        return onFilteredMouse(mouse);
    }
    if (type == wxEVT_KEY_DOWN) {
        auto& key = static_cast<wxKeyEvent&>(event);
        if (key.GetKeyCode() == WXK_ESCAPE || key.GetKeyCode() == WXK_CANCEL) {
            dismiss();
            return 1;
        }
        return onFilteredKeyDown(key);
    }
    if (type == wxEVT_KEY_UP)
        return onFilteredKeyUp(static_cast<wxKeyEvent&>(event));
    if (type == wxEVT_ACTIVATE_APP) {
        if (!static_cast<wxActivateEvent&>(event).GetActive())
            dismiss();
        return -1;
    }
    if (type == wxEVT_MOUSE_CAPTURE_CHANGED || type == wxEVT_SIZING) {
        if (!contains(wxDynamicCast(event.GetEventObject(), wxWindow)))
            dismiss();
        return -1;
    }
    return -1;
}

int TransientFrame::onFilteredMouse(wxMouseEvent&)
{
    return -1;
}

int TransientFrame::onFilteredKeyDown(wxKeyEvent&)
{
    return -1;
}

// Releases of Escape and Cancel arrive here too while the frame is shown, because filterEvent
// tests those codes only on key down.
int TransientFrame::onFilteredKeyUp(wxKeyEvent&)
{
    return -1;
}

} // namespace korr::gui::wx
