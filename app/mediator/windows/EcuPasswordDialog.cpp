#include "app/mediator/windows/EcuPasswordDialog.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

EcuPasswordDialog::EcuPasswordDialog(wxWindow* parent, const korr::String& title, int mode,
                                     vellora::Ecu* ecu)
    : Dialog(parent, title)
{
    if (mode != unlock && mode != setPassword)
        throw korr::Exception(korr::String("EcuPasswordDialog: Invalid mode"));
    mode_ = Mode(mode);
    const bool setting = mode_ == setPassword;
    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);

    header_ = new gw::IconLabel(
        this, gw::loadIcon("lock.48x48.png"),
        korr::String(setting ? "Enter a new password for this ECU."
                             : "The ECU is secured.\n\nEnter the password to unlock the ECU."));
    column->Add(header_, 0, wxEXPAND | wxALL, border);

    auto* grid = new wxFlexGridSizer(2, border, border);
    grid->AddGrowableCol(1);
    passwordLabel_ = new gw::Label(this, korr::String("Password"));
    passwordEdit_ = makeEdit();
    grid->Add(passwordLabel_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(passwordEdit_, 1, wxEXPAND);
    if (setting) {
        confirmLabel_ = new gw::Label(this, korr::String("Confirm Password"));
        confirmEdit_ = makeEdit();
        grid->Add(confirmLabel_, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(confirmEdit_, 1, wxEXPAND);
    }
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    if (setting) {
        mismatchLabel_ = new gw::IconLabel(this, gw::loadIcon("error.png"),
                                           korr::String("Passwords do not match."));
        mismatchLabel_->SetForegroundColour(wxColour(255, 0, 0));
        mismatchLabel_->Hide();
        column->Add(mismatchLabel_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    }

    defaultCheck_ = new gw::CheckBox(this, korr::String("Set as Default Password"));
    defaultCheck_->SetToolTip(korr::String("Default password is stored on this PC and will be "
                                           "attempted for any connections to secured ECUs."));
    column->Add(defaultCheck_, 0, wxEXPAND | wxALL, border);

    if (setting) {
        backupWarning_ = new gw::IconLabel(
            this, gw::loadIcon("warning.png"),
            korr::String("Always back up your calibration to the PC before setting a "
                         "password.\nIf the password is lost, the calibration cannot be "
                         "recovered from the ECU."));
        column->Add(backupWarning_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    } else {
        clearButton_ = new gw::Button(this, korr::String("Clear Calibration"));
        column->Add(clearButton_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
        const vellora::Vdf* definition = ecu ? ecu->vdf() : nullptr;
        if (!definition || !definition->isChannelsOnly) {
            channelsButton_ = new gw::Button(this, korr::String("View Channels Only"));
            column->Add(channelsButton_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
        }
    }

    okButton_ = gw::makeOkButton(this);
    cancelButton_ = gw::makeCancelButton(this);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(okButton_, 0, wxRIGHT, border);
    buttons->Add(cancelButton_, 0);
    column->AddStretchSpacer(1);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(column);

    passwordEdit_->textChanged.connect(this, [this](const korr::String&) { updateState(); });
    if (setting) {
        passwordEdit_->returnPressed.connect(
            this, [this](const korr::String&) { confirmEdit_->SetFocus(); });
        confirmEdit_->returnPressed.connect(this, [this](const korr::String&) { accept(); });
        confirmEdit_->textChanged.connect(this, [this](const korr::String&) { updateState(); });
    } else {
        passwordEdit_->returnPressed.connect(this, [this](const korr::String&) { accept(); });
        clearButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            choice_ = clearCalibration;
            endModal(okId);
        });
        if (channelsButton_)
            channelsButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                choice_ = viewChannelsOnly;
                endModal(okId);
            });
    }

    fitHeight(gw::scaleByDpiValue(this, 300));
    Centre(wxBOTH);
    passwordEdit_->SetFocus();
    updateState();
}

EcuPasswordDialog::~EcuPasswordDialog() = default;

wxWeakRef<EcuPasswordDialog> EcuPasswordDialog::create(wxWindow* parent, const korr::String& title,
                                                       int mode, vellora::Ecu* ecu)
{
    return wxWeakRef<EcuPasswordDialog>(new EcuPasswordDialog(parent, title, mode, ecu));
}

gw::TextEdit* EcuPasswordDialog::makeEdit()
{
    auto* edit = new gw::TextEdit(this, korr::String(), wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    edit->SetMaxLength(kMaxLength);
    return edit;
}

void EcuPasswordDialog::fitHeight(int width)
{
    // The texts wrap nowhere: the width grows to the widest of them.
    const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(wxDefaultSize);
    SetSize(wxSize(std::max(width, needed.x), needed.y));
    SetMinSize(needed);
    Layout();
}

korr::String EcuPasswordDialog::password() const
{
    return korr::String(passwordEdit_->GetValue());
}

bool EcuPasswordDialog::setAsDefault() const
{
    return defaultCheck_->GetValue();
}

bool EcuPasswordDialog::passwordsMatch() const
{
    return !confirmEdit_ || passwordEdit_->GetValue() == confirmEdit_->GetValue();
}

bool EcuPasswordDialog::isAcceptable() const
{
    return !passwordEdit_->GetValue().empty() && passwordsMatch();
}

void EcuPasswordDialog::updateState()
{
    const bool match = passwordsMatch();
    if (mismatchLabel_ && mismatchLabel_->IsShown() == match) {
        mismatchLabel_->Show(!match);
        fitHeight(GetSize().x);
    }
    okButton_->Enable(match);
}

void EcuPasswordDialog::accept()
{
    if (!isAcceptable())
        return;
    choice_ = ok;
    Dialog::accept();
}

void EcuPasswordDialog::reject()
{
    choice_ = cancelled;
    Dialog::reject();
}

} // namespace txcore
