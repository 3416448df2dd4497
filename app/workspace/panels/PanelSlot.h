#pragma once
// PanelSlot<T>: the one live panel of a tool-window class that exists once,
// held by the view registry's factory of that class (registerWorkspacePanels
// makes one slot per class and hands it to the factory), not by the class.
// The first request builds the panel under its parent; later requests get
// the same panel, moved under their parent (out of its former sizer first)
// when that differs. Destroying the panel empties the slot, so the next
// request builds a new one. Main thread only.
#include "gui/widgets/LayoutHelpers.h"

#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore {

template <class T>
class PanelSlot
{
public:
    T* live() const { return panel_.get(); }

    T* obtain(wxWindow* parent)
    {
        if (T* panel = panel_.get()) {
            if (parent && panel->GetParent() != parent)
                korr::gui::wx::reparentWindow(panel, parent);
            return panel;
        }
        T* made = new T(parent);
        panel_ = made;
        return made;
    }

private:
    wxWeakRef<T> panel_;
};

} // namespace txcore
