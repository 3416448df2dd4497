#pragma once
// korr::gui::wx::TransientWindow: a borderless popup child of a window (the
// call tip, the completion list) that shows without taking the focus and
// goes when it is dismissed.
//
// Keys that reach the window (key down, key up, character) go to its content
// handler first, when it has one. A key that the content does not handle, or
// that it handles and passes on (Skip), is passed on; a passed-on Escape is
// taken instead and closes the window. Without content every Escape closes
// it.
//
// dismiss hides the window and destroys it once the current event handling
// has finished, so it may be called from the window's own handlers.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/popupwin.h>
#include <wx/weakref.h>

class wxKeyEvent;

namespace korr::gui::wx {

class TransientWindow : public wxPopupWindow, public GuardedObject
{
public:
    explicit TransientWindow(wxWindow* parent, int flags = wxBORDER_NONE);
    ~TransientWindow() override;

    // The handler that sees the window's keys first (not owned; null once
    // it is destroyed), or null.
    void setContent(wxEvtHandler* content) { content_ = content; }
    wxEvtHandler* content() const { return content_.get(); }

    // Shows the window where it is, leaving the focus where it is.
    void showWithoutFocus();
    // Hides the window and destroys it later; emits dismissed once.
    void dismiss();
    bool isDismissed() const { return dismissed_; }

    Signal0 dismissed;

    // The key rule above; bound to the window's key events.
    void onKey(wxKeyEvent& event);

private:
    wxWeakRef<wxEvtHandler> content_;
    bool dismissed_ = false;
};

} // namespace korr::gui::wx
