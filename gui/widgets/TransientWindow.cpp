/*
 * Keeps a pop-up window open between popup and dismiss, with poppedUp_ as the state both check or
 * set. Meanwhile an application event filter and a focusChanged connection watch for presses,
 * captures or focus outside it and for deactivation, and answer them with dismiss. Keys take
 * another path: onKey offers them to the content or the owner first and acts on Escape only if it
 * is left over.
 */
#include "gui/widgets/TransientWindow.h"

#include "gui/widgets/App.h"

#include <wx/event.h>

namespace korr::gui::wx {

namespace {

EventFilterEntry filterEntry(TransientWindow* window)
{
    return {window, [](void* object, wxEvent& event) {
                return static_cast<TransientWindow*>(object)->filterEvent(event);
            }};
}

} // namespace

TransientWindow::TransientWindow(wxWindow* owner, wxWindow* parent)
    : wxPopupWindow(parent, wxBORDER_SIMPLE | wxWANTS_CHARS), owner_(owner)
{
    Bind(wxEVT_KEY_DOWN, &TransientWindow::onKey, this);
    Bind(wxEVT_KEY_UP, &TransientWindow::onKey, this);
    Bind(wxEVT_CHAR, &TransientWindow::onKey, this);
}

TransientWindow::TransientWindow(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE)
{
    Bind(wxEVT_KEY_DOWN, &TransientWindow::onKey, this);
    Bind(wxEVT_KEY_UP, &TransientWindow::onKey, this);
    Bind(wxEVT_CHAR, &TransientWindow::onKey, this);
}

// Both registrations refer to this object and must go with it. The destructor does not go through
// dismiss, so onDismissed is not called from here.
TransientWindow::~TransientWindow()
{
    setFilterActive(false);
    if (App* app = App::instance())
        app->focusChanged.disconnect(this);
}

// Without a set root, focus has to stay inside this window itself to keep it open.
wxWindow* TransientWindow::focusRoot() const
{
    wxWindow* root = focusRoot_.get();
    return root ? root : const_cast<TransientWindow*>(this);
}

void TransientWindow::setFilterActive(bool on)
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

void TransientWindow::popup()
{
    // A popup window of the GUI library never takes the focus when shown.
    Show(true);
    poppedUp_ = true;
    setFilterActive(true);
    if (App* app = App::instance()) {
        // Disconnecting first leaves a single connection when popup is called on a window that is
        // already open.
        app->focusChanged.disconnect(this);
        app->focusChanged.connect(this, [this](wxWindow* previous, wxWindow* current) {
            onFocusChanged(previous, current);
        });
    }
}

void TransientWindow::dismiss()
{
    if (!poppedUp_)
        return;
    // Cleared before anything else, so that a nested dismiss, for example from a focus change
    // caused by hiding, returns at once and onDismissed runs once per popup.
    poppedUp_ = false;
    // The capture is given up before the window hides, or a hidden window would still hold the
    // mouse.
    if (HasCapture())
        ReleaseMouse();
    if (App* app = App::instance())
        app->focusChanged.disconnect(this);
    setFilterActive(false);
    Show(false);
    if (onDismissed) {
        // The callback may assign another one (or destroy the callback's
        // owner): it runs from a copy.
        const std::function<void()> callback = onDismissed;
        callback();
    }
}

// The root counts as within itself; a null window does not.
bool TransientWindow::isWithin(const wxWindow* window, const wxWindow* root)
{
    for (; window; window = window->GetParent()) {
        if (window == root)
            return true;
    }
    return false;
}

int TransientWindow::filterEvent(wxEvent& event)
{
    if (!poppedUp_)
        return -1;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN) {
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        // Without a window the position cannot be turned into screen coordinates, so the press is
        // let through and the pop-up stays.
        if (!window)
            return -1;
        const wxPoint point =
            window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        if (!GetScreenRect().Contains(point))
            dismiss();
    } else if (type == wxEVT_ACTIVATE_APP) {
        if (!static_cast<wxActivateEvent&>(event).GetActive())
            dismiss();
    } else if (type == wxEVT_MOUSE_CAPTURE_CHANGED || type == wxEVT_SIZING) {
        if (!isWithin(wxDynamicCast(event.GetEventObject(), wxWindow), this))
            dismiss();
    }
    return -1;
}

void TransientWindow::onFocusChanged(wxWindow*, wxWindow* current)
{
    // A null current means that no window here gained the focus, which alone does not close the
    // pop-up; deactivation is left to filterEvent.
    if (current && !isWithin(current, focusRoot()))
        dismiss();
}

void TransientWindow::onKey(wxKeyEvent& event)
{
    wxEvtHandler* target = content_.get();
    if (!target && owner_)
        target = owner_->GetEventHandler();
    bool passOn = true;
    if (target) {
        // Clears the skip mark, so that GetSkipped() afterwards tells only what the target did. A
        // target that handles Escape without skipping gives passOn false and the pop-up stays
        // open; one that skips it gives true and the pop-up closes.
        event.Skip(false);
        const bool handled = target->SafelyProcessEvent(event);
        passOn = !handled || event.GetSkipped();
    }
    if (passOn && event.GetKeyCode() == WXK_ESCAPE) {
        // The event is settled before dismiss, and the return follows directly, because
        // onDismissed may run arbitrary code.
        event.Skip(false);
        dismiss();
        return;
    }
    event.Skip(passOn);
}

} // namespace korr::gui::wx
