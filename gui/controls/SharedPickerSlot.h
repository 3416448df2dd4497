#pragma once
// korr::gui::wx::SharedPickerSlot: the one picker window that every property
// of a kind edits with. The first editor takes the shared picker (made on
// first use, or moved to the new parent); an editor opened while it is in use
// gets a private picker of its own, which closing destroys. A released shared
// picker hangs hidden under the application's top window until the next
// edit; only the property it was last given edits through it (its stored
// connection is cut on release and when the next property takes it).
//
// A picker destroyed with a window it was parented to is noticed (a weak reference):
// the next edit makes a new one. Main thread only.
#include "core/foundation/signals/Signal.h"

#include <functional>

#include <wx/weakref.h>
#include <wx/window.h>

namespace korr::gui::wx {

class SharedPickerSlot
{
public:
    // The window for a new editor under `parent`; `make` creates a picker
    // there. `shared` tells which kind it is.
    wxWindow* acquire(wxWindow* parent, const std::function<wxWindow*(wxWindow*)>& make,
                      bool& shared);
    // The shared picker's connection to the property it edits (the one
    // stored before is cut).
    void storeConnection(SignalConnectionTemporary connection);
    // Back to the slot when `editor` is the shared picker (true), else the
    // caller destroys it (false).
    bool release(wxWindow* editor);
    // A failed set-up: the shared picker is free again.
    void abandon();

    wxWindow* picker() const { return picker_.get(); }
    bool inUse() const { return inUse_ && picker_.get() != nullptr; }

private:
    wxWeakRef<wxWindow> picker_;
    bool inUse_ = false;
    SignalConnectionTemporary connection_;
};

} // namespace korr::gui::wx
