#include "app/mediator/windows/CalNameDialog.h"

#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/TextEdit.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

CalNameDialog::CalNameDialog(wxWindow* parent, EcuMediator& mediator, korr::UserSettings& settings)
    : Dialog(parent, korr::String("Calibration Name"),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      mediator_(mediator), settings_(settings)
{
    nameEdit_ = new gw::TextEdit(this, korr::String(), wxTE_PROCESS_ENTER);
    matchCheck_ =
        new gw::CheckBox(this, korr::String("Keep calibration name and file name the same"));
    okButton_ = new gw::Button(this, korr::String("&Ok"), 0, wxID_OK);
    cancelButton_ = new gw::Button(this, korr::String("&Cancel"), 0, wxID_CANCEL);
    korr::AssignHelpId(korr::defineHelpId("CalNameDialog/nameEdit"), nameEdit_);
    korr::AssignHelpId(korr::defineHelpId("CalNameDialog/matchFilenameCheck"), matchCheck_);
    korr::AssignHelpId(korr::defineHelpId("CalNameDialog/okButton"), okButton_);
    korr::AssignHelpId(korr::defineHelpId("CalNameDialog/cancelButton"), cancelButton_);
    nameEdit_->returnPressed.connect(this, [this](const korr::String&) { accept(); });

    const int length = nameLength(mediator_);
    if (length > 0) {
        nameEdit_->ChangeValue(korr::String::fromUtf8(mediator_.calibrationName()));
        nameEdit_->SetMaxLength(length);
    }
    matchCheck_->SetValue(settings_.options().matchCalnameAndFilename);

    const int border = gw::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(okButton_, 0, wxRIGHT, border);
    buttons->Add(cancelButton_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(nameEdit_, 0, wxEXPAND | wxALL, border);
    column->Add(matchCheck_, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->AddStretchSpacer(1);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(column);
    SetSize(wxSize(std::max(GetSize().x, gw::scaleByDpiValue(this, 300)), GetSize().y));
    Centre(wxBOTH);
    nameEdit_->SetFocus();
}

CalNameDialog::~CalNameDialog() = default;

int CalNameDialog::nameLength(const EcuMediator& mediator)
{
    const vellora::Vdf* definition = mediator.definition().get();
    if (!definition || !definition->hasCalibrationNameArea())
        return 0;
    return int(definition->calibrationNameSize);
}

void CalNameDialog::accept()
{
    const bool match = matchCheck_->GetValue();
    settings_.options().matchCalnameAndFilename = match;
    settings_.save();
    const bool changed = mediator_.setCalName(korr::String(nameEdit_->GetValue()));
    if (changed && match)
        mediator_.copyCalNameToFileName();
    Dialog::accept();
}

} // namespace txcore
