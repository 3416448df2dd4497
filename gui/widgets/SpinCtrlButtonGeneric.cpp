#include "gui/widgets/SpinCtrlButtonGeneric.h"

#include "gui/widgets/SpinCtrlGenericBase.h"

#include <wx/weakref.h>

namespace korr::gui::wx {

SpinCtrlButtonGeneric::SpinCtrlButtonGeneric(SpinCtrlGenericBase* spin)
    : wxSpinButton(spin->GetParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL,
                   "wxSpinButton"),
      spin(spin)
{
    SetRange(-32000, 32000);
    SetSizeHints(-1, -1, -1, -1);
    Bind(wxEVT_SPIN_UP, &SpinCtrlButtonGeneric::onSpin, this);
    Bind(wxEVT_SPIN_DOWN, &SpinCtrlButtonGeneric::onSpin, this);
}

SpinCtrlButtonGeneric::~SpinCtrlButtonGeneric()
{
    if (spin)
        spin->spinButtonGone();
    spin = nullptr;
}

void SpinCtrlButtonGeneric::onSpin(wxSpinEvent& event)
{
    if (!spin)
        return;
    wxWeakRef<SpinCtrlButtonGeneric> self(this);
    spin->onSpinButton(event);
    // The owner may have deleted the control and this arrow with it: a
    // skipped event would go on through the dead arrow's handlers.
    if (!self)
        event.Skip(false);
}

} // namespace korr::gui::wx
