/*
 * Builds a backup package from one choice, whether the definition files go in. The create button
 * leads to accept, which asks for the target, lets TxPackage write to a temporary file, reports
 * files that could not be added, and copies the result over the target. The dialog closes only
 * after the last of these steps; an earlier return keeps it open for another try.
 */
#include "app/installation/windows/TxBackupPackageDialog.h"

#include "app/installation/TxPackage.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

TxBackupPackageDialog::TxBackupPackageDialog(wxWindow* parent, PackageDialogServices services)
    : Dialog(parent, korr::translate(String("Create Backup Package")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      services_(services)
{
    const int border = gw::defaultBorder();
    auto* info = new gw::IconLabel(
        this, gw::loadIcon("info.png"),
        korr::translate(String("Backup packages include all user settings and optionally all "
                               "ECU definition files.")));
    includeDefinitions_ =
        new gw::CheckBox(this, korr::translate(String("Include ECU Definition Files")));
    includeDefinitions_->SetValue(true);
    // This button gets no standard id, so the Bind below is what leads its click to accept; Cancel
    // relies on wxID_CANCEL instead.
    create_ = new gw::Button(this, korr::translate(String("C&reate")));
    auto* cancel = new gw::Button(this, korr::translate(String("&Cancel")), 0, wxID_CANCEL);
    korr::AssignHelpId(korr::defineHelpId("TxBackupPackageDialog/backupIncludeEcuDefs"),
                       includeDefinitions_);
    korr::AssignHelpId(korr::defineHelpId("TxBackupPackageDialog/createButton"), create_);
    korr::AssignHelpId(korr::defineHelpId("TxBackupPackageDialog/cancelButton"), cancel);
    create_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(create_, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(info, 0, wxEXPAND | wxALL, border);
    column->Add(includeDefinitions_, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    // Takes up the spare height, so the buttons stay at the bottom edge when the dialog is made
    // taller.
    column->AddStretchSpacer();
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    // The size is given for 100 % scaling; at 150 % FromDIP turns 400 x 200 into 600 x 300.
    SetSize(FromDIP(wxSize(400, 200)));
    Centre();
}

TxBackupPackageDialog::~TxBackupPackageDialog() = default;

int TxBackupPackageDialog::ShowModal()
{
    return gw::runModalLoop(*this, [this] { return Dialog::ShowModal(); });
}

void TxBackupPackageDialog::accept()
{
    // The target is asked for before the backup is built, so a cancelled question costs no work
    // and leaves no temporary file.
    const String target =
        askPackageTarget(this, korr::translate(String("Save Backup Package File")), services_);
    if (target.empty())
        return;
    // Both are declared outside the block because the steps after it need them, when the busy
    // cursor is already gone.
    bool made = false;
    String temp;
    {
        wxBusyCursor busy;
        TxPackage package(services_.host);
        std::vector<String> failed;
        // Getting the temporary name is inside the try as well, so an exception from either call
        // ends in the same failure message below.
        try {
            temp = korr::newTempFileName("pkg");
            made = package.createBackup(temp, includeDefinitions_->GetValue(), &failed);
        } catch (const korr::Exception&) {
            made = false;
        }
        // The list only informs the user; whether accept goes on depends on made alone.
        if (!failed.empty()) {
            String details;
            // The line break goes before each name but the first: two files a and b give "a", CR
            // LF, "b", with no empty line at the end.
            for (const String& file : failed)
                details += (details.empty() ? String() : String(L"\r\n")) + file;
            std::vector<gw::ButtonDescription> ok(1);
            ok[0].id = wxID_OK;
            (void)gw::AppDetailedMessageBox(
                korr::translate(String("Some files failed to be added to the package.")), details,
                wxICON_ERROR, ok);
        }
    }
    if (!made) {
        gw::showError(korr::translate(String("Failed to create backup package")), wxOK, this);
        return;
    }
    // copyPackageToTarget has already shown the error, so nothing more is said here.
    if (!copyPackageToTarget(this, temp, target))
        return;
    (void)korr::deleteFile(temp);
    announcePackage(this, target);
    Dialog::accept();
}

} // namespace txcore
