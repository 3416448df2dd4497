#pragma once
// korr::gui::wx::OwnedPopupRef: a weak reference to a transient window that
// also owns it. It empties itself when the window is destroyed by anyone
// else (its parent, a close of the user); it destroys the window it still
// refers to when it is given another window or is itself destroyed. Given
// the window it already holds, it does nothing (the window stays open).
//
// Main thread only.
#include "gui/widgets/TransientWindow.h"

#include <wx/weakref.h>

namespace korr::gui::wx {

class OwnedPopupRef
{
public:
    OwnedPopupRef() = default;
    explicit OwnedPopupRef(TransientWindow* window) : window_(window) {}
    ~OwnedPopupRef() { reset(nullptr); }
    OwnedPopupRef(const OwnedPopupRef&) = delete;
    OwnedPopupRef& operator=(const OwnedPopupRef&) = delete;

    // Destroys the held window (when alive and not `window`), then refers
    // to `window` (may be null).
    void reset(TransientWindow* window = nullptr)
    {
        TransientWindow* held = window_.get();
        if (window == held)
            return;
        if (held)
            held->Destroy();
        window_ = window;
    }

    // Gives the window up without destroying it; returns it (or null).
    TransientWindow* release()
    {
        TransientWindow* held = window_.get();
        window_ = nullptr;
        return held;
    }

    TransientWindow* get() const { return window_.get(); }
    TransientWindow* operator->() const { return window_.get(); }
    explicit operator bool() const { return window_.get() != nullptr; }

private:
    wxWeakRef<TransientWindow> window_;
};

} // namespace korr::gui::wx
