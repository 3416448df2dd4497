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
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/SmartColour.h"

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
    // Ends an editor: the shared picker goes back to the slot; a private
    // one, which may be closed from its own handling (a pick that the host
    // answers by ending the edit), is hidden and goes once that handling has
    // finished, and not at all when its parent has taken it first.
    void close(wxWindow* editor);

    wxWindow* picker() const { return picker_.get(); }
    bool inUse() const { return inUse_ && picker_.get() != nullptr; }

private:
    wxWeakRef<wxWindow> picker_;
    bool inUse_ = false;
    SignalConnectionTemporary connection_;
};

// Applies a picker's choice to the value a property edits: `read` answers
// the picker's value, `putBack` shows a value in it again. A choice that
// would make the value follow itself (a circular reference) is put back, and
// the picker's signal for that is not applied again. Then the property (when
// it still exists) hears of it: without a parent there is nothing to
// inherit, so every choice is a change; with one, a choice of the default
// checks it and any other unchecks it.
template <class Value, class Property, class Read, class PutBack>
void applyPickedValue(Value& target, const GuardedPtr<Property>& property, Read read,
                      PutBack putBack)
{
    static bool restoring = false; // one per kind of value
    if (restoring)
        return;
    try {
        target = read();
    } catch (const CircularReferenceError&) {
        restoring = true;
        try {
            putBack(target);
        } catch (...) {
            restoring = false;
            throw;
        }
        restoring = false;
        return;
    }
    Property* p = property.get();
    if (!p)
        return;
    if (!p->isCheckable())
        p->valueChanged();
    else if (target.isDefault())
        p->setChecked(true);
    else if (p->isChecked())
        p->setChecked(false);
    else
        p->valueChanged();
}

} // namespace korr::gui::wx
