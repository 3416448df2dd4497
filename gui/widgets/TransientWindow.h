#pragma once
// korr::gui::wx::TransientWindow: a light pop-up on the GUI library's popup
// window (the call tip, the completion list, pickers) that never takes the
// focus. It is created hidden and shown with popup.
//
// While it is popped up it is dismissed by a button press outside it (the
// press still goes on; the window's application filter never consumes an
// event), when the application is deactivated, when a window outside it
// takes the mouse capture or starts being sized, and when the focus moves to
// a window that is neither the focus root (by default the pop-up itself) nor
// inside it. Setting the focus root to an edit control keeps the pop-up open
// while the user types there.
//
// Keys that reach the window (key down, key up, character) go first to its
// content handler when it has one, else to the owner's event handler when it
// has an owner. A key that nobody handles, or that is handled and passed on
// (Skip), is passed on; a passed-on Escape is taken instead and dismisses
// the window. Without content and owner every Escape dismisses it.
//
// dismiss releases the mouse capture, stops following the focus and the
// application's events, hides the window and then runs onDismissed. It does
// nothing for a window that is not popped up. The window stays alive for the
// next popup: its user destroys it (OwnedPopupRef holds and destroys one).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <functional>
#include <wx/popupwin.h>
#include <wx/weakref.h>

class wxEvent;
class wxKeyEvent;

namespace korr::gui::wx {

class TransientWindow : public wxPopupWindow, public GuardedObject
{
public:
    // A pop-up with a simple border that wants every key; the keys typed
    // while it is open go to the owner (may be null).
    TransientWindow(wxWindow* owner, wxWindow* parent);
    // A borderless pop-up without owner.
    explicit TransientWindow(wxWindow* parent);
    ~TransientWindow() override;

    // The window whose event handler receives the keys (null once it died).
    wxWindow* owner() const { return owner_.get(); }
    void setOwner(wxWindow* owner) { owner_ = owner; }
    // The handler that sees the keys before the owner (not owned; null once
    // it is destroyed), or null.
    void setContent(wxEvtHandler* content) { content_ = content; }
    wxEvtHandler* content() const { return content_.get(); }
    // The focus may move to this window or inside it without dismissing; null
    // (or a window that died) stands for the pop-up itself.
    void setFocusRoot(wxWindow* root) { focusRoot_ = root; }
    wxWindow* focusRoot() const;

    // Shows the window where it is, leaving the focus where it is, and
    // starts following the focus and the application's events.
    void popup();
    // The dismissal described above.
    void dismiss();
    bool isPoppedUp() const { return poppedUp_; }

    // Run after every dismissal; users assign it directly.
    std::function<void()> onDismissed;

    // The application filter; always -1.
    int filterEvent(wxEvent& event);
    // Dismisses when `current` is set and lies outside the focus root.
    void onFocusChanged(wxWindow* previous, wxWindow* current);
    // The key rule above; bound to the window's key events.
    void onKey(wxKeyEvent& event);

private:
    // Whether the window is `root` or lies inside it.
    static bool isWithin(const wxWindow* window, const wxWindow* root);
    void setFilterActive(bool on);

    wxWeakRef<wxWindow> owner_;
    wxWeakRef<wxEvtHandler> content_;
    wxWeakRef<wxWindow> focusRoot_;
    bool poppedUp_ = false;
    bool filterActive_ = false;
};

} // namespace korr::gui::wx
