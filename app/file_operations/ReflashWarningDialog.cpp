#include "app/file_operations/ReflashWarningDialog.h"

#include "app/file_operations/IspPages.h"
#include "app/file_operations/IspWizard.h"
#include "core/runtime/help/HelpId.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

constexpr int kWarningBorder = 5;

void nameWarningControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

} // namespace

ReflashWarningDialog::ReflashWarningDialog(wxWindow* parent)
    : gw::Dialog(parent, translate("Update ECU Firmware"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(makeIspWarningBlock(this), 1, wxEXPAND);
    understood_ = new gw::CheckBox(this, translate("I have read and understood this warning"));
    dontShow_ = new gw::CheckBox(this, translate("Don't show again this session"));
    sizer->Add(understood_, 0, wxEXPAND | wxALL, kWarningBorder);
    sizer->Add(dontShow_, 0, wxEXPAND | wxALL, kWarningBorder);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, kWarningBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ok_ = new gw::Button(this, translate("OK"), 0, wxID_OK);
    cancel_ = new gw::Button(this, translate("Cancel"), 0, wxID_CANCEL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxALL, kWarningBorder);
    buttons->Add(cancel_, 0, wxALL, kWarningBorder);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(sizer);
    nameWarningControl("ReflashWarningDialog/understood", understood_);
    nameWarningControl("ReflashWarningDialog/dontShowAgain", dontShow_);
    nameWarningControl("ReflashWarningDialog/okButton", ok_);
    nameWarningControl("ReflashWarningDialog/cancelButton", cancel_);

    ok_->Enable(false);
    cancel_->SetDefault();
    understood_->changed.connect(this, [this](bool ticked) { ok_->Enable(ticked); });
    ok_->clicked.connect([this] { accept(); });
    cancel_->clicked.connect([this] { reject(); });
}

void ReflashWarningDialog::accept()
{
    // Enter on the dialog reaches here too; only a read warning passes.
    if (!understood_->GetValue())
        return;
    IspSessionChoices::current().showWarning = !dontShow_->GetValue();
    gw::Dialog::accept();
}

int showReflashWarning(wxWindow* parent)
{
    if (!IspSessionChoices::current().showWarning)
        return wxID_OK;
    ReflashWarningDialog dialog(parent);
    return gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
}

} // namespace txcore
