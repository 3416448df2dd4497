#pragma once
// txcore::TxBackupPackageDialog: "Create Backup Package". An information
// line, "Include ECU Definition Files" (checked), "C&reate" and "&Cancel".
// Create asks for the target ("Save Backup Package File"), writes the backup
// to a temporary file and copies it over the target; every failure ("Failed
// to create backup package", "Some files failed to be added to the
// package." with the files as details, "Failed to write to %0") leaves the
// dialog open and the target untouched. 400 x 200 at 100 %, centred on its
// parent. Main thread.
#include "app/installation/windows/PackageDialogs.h"
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class Button;
class CheckBox;
} // namespace korr::gui::wx

namespace txcore {

class TxBackupPackageDialog : public korr::gui::wx::Dialog
{
public:
    TxBackupPackageDialog(wxWindow* parent, PackageDialogServices services);
    ~TxBackupPackageDialog() override;

    // The create step.
    void accept() override;
    int ShowModal() override;

    korr::gui::wx::CheckBox* includeDefinitions() const { return includeDefinitions_; }
    korr::gui::wx::Button* createButton() const { return create_; }

private:
    PackageDialogServices services_;
    korr::gui::wx::CheckBox* includeDefinitions_ = nullptr;
    korr::gui::wx::Button* create_ = nullptr;
};

} // namespace txcore
