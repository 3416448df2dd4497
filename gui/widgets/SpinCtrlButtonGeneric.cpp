#include "gui/widgets/SpinCtrlButtonGeneric.h"

#include "gui/widgets/SpinCtrlGenericBase.h"

namespace korr::gui::wx {

SpinCtrlButtonGeneric::SpinCtrlButtonGeneric(SpinCtrlGenericBase* spin)
    : wxSpinButton(spin->GetParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL,
                   "wxSpinButton"),
      spin(spin)
{
    SetRange(-32000, 32000);
    SetSizeHints(-1, -1, -1, -1);
}

SpinCtrlButtonGeneric::~SpinCtrlButtonGeneric()
{
    if (spin)
        spin->spinButtonGone();
    spin = nullptr;
}

void SpinCtrlButtonGeneric::onSpin(wxSpinEvent& event)
{
    if (spin)
        spin->onSpinButton(event);
}

// clang-format off
wxBEGIN_EVENT_TABLE(SpinCtrlButtonGeneric, wxSpinButton)
    EVT_SPIN_UP(wxID_ANY, SpinCtrlButtonGeneric::onSpin)
    EVT_SPIN_DOWN(wxID_ANY, SpinCtrlButtonGeneric::onSpin)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace korr::gui::wx
