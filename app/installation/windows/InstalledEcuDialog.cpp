#include "app/installation/windows/InstalledEcuDialog.h"

#include "app/installation/windows/InstalledEcuPanel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

InstalledEcuDialog::InstalledEcuDialog(wxWindow* parent, vellora::EcuInstallHandler* store)
    : gw::Dialog(parent, korr::String("ECU Installations"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // Close ends it like Escape does; it goes when it ends.
    destroyOnClose = true;
    panel_ = new InstalledEcuPanel(this, store);
    close_ = new gw::Button(this, korr::String("&Close"), 0, wxID_CANCEL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(close_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel_, 1, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(column);
    // Room for the three columns of the versions beside the names.
    SetSize(gw::scaleByDpi(this, 640, 400));
    CentreOnParent();
}

InstalledEcuDialog::~InstalledEcuDialog() = default;

} // namespace txcore
