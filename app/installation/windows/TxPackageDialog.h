#pragma once
// txcore::TxPackageDialog: "Create Package". The user picks what the
// package carries: the current tab layout, tab buttons and colour scheme,
// definition files (and the current one), up to two firmware files with
// what to do with the ECU's calibration, a calibration to upload, conversion
// templates and ECU passwords (one a line). "C&reate" runs the builder's
// checks, asks for the target ("Save Package File"), writes the package to a
// temporary file and copies it over the target; every failure leaves the
// dialog open with the choices kept.
//
// The firmware, radio buttons and "Force Verify ECU Information" are enabled
// only with "Upgrade Firmware To"; the calibration field only with "Upload
// cal" and without "Current calibration". The geometry and the two
// remembered texts, the folders last chosen in "Upgrade Firmware To" and in
// "Additional Firmware", are kept under "TxPackageDialog/" (settings): read
// when the dialog is made, stored only when it is destroyed. Both texts are
// empty until a stored one is read or a firmware file chosen; a field whose
// text is empty starts in the user settings' last firmware folder. Folders
// chosen in the lists and fields become the user settings' last folders.
// Main thread.
#include "app/installation/PackageBuilder.h"
#include "app/installation/windows/PackageDialogs.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class CheckBox;
class FileBrowseEdit;
class Label;
class RadioButton;
class RichTextEdit;
} // namespace korr::gui::wx

namespace txcore {

class FileSelectionList;

class TxPackageDialog : public korr::gui::wx::Dialog
{
public:
    TxPackageDialog(wxWindow* parent, PackageDialogServices services);
    ~TxPackageDialog() override;

    // The OK step.
    void accept() override;
    int ShowModal() override;

    // The checks and the filling of the package from the controls; false
    // (after a message) when creation must not go on.
    bool fillPackage(TxPackage& package);
    PackageChoices choices() const;

    korr::gui::wx::CheckBox* currentTabs() const { return currentTabs_; }
    korr::gui::wx::CheckBox* currentTabButtons() const { return currentTabButtons_; }
    korr::gui::wx::CheckBox* currentColourScheme() const { return currentColours_; }
    korr::gui::wx::CheckBox* includeCurrentDefinition() const { return currentDefinition_; }
    FileSelectionList* definitions() const { return definitions_; }
    korr::gui::wx::CheckBox* upgradeFirmware() const { return upgrade_; }
    korr::gui::wx::FileBrowseEdit* firmware1() const { return firmware1_; }
    korr::gui::wx::FileBrowseEdit* firmware2() const { return firmware2_; }
    korr::gui::wx::Label* additionalFirmware() const { return additional_; }
    korr::gui::wx::RadioButton* uploadCal() const { return upload_; }
    korr::gui::wx::RadioButton* convertCal() const { return convert_; }
    korr::gui::wx::RadioButton* eraseCal() const { return erase_; }
    korr::gui::wx::CheckBox* forceVerify() const { return forceVerify_; }
    korr::gui::wx::FileBrowseEdit* calibration() const { return calibration_; }
    korr::gui::wx::CheckBox* currentCalibration() const { return currentCalibration_; }
    FileSelectionList* templates() const { return templates_; }
    korr::gui::wx::RichTextEdit* passwords() const { return passwords_; }

    // Applies the enabling rule (also run on every change it depends on).
    void updateEnabling();

    // The remembered texts: the folders of the two firmware fields.
    korr::String fin1Folder() const { return fin1Folder_; }
    korr::String fin2Folder() const { return fin2Folder_; }
    // A new list of what the dialog keeps in the user settings, in this
    // order: "TxPackageDialog/geometry" (the dialog's geometry),
    // "TxPackageDialog/fin1" and "TxPackageDialog/fin2" (the two texts, set
    // as they are stored).
    korr::SettingsPropertyList settings();

private:
    void rememberFolder(korr::String korr::UserFolders::*folder, const korr::String& chosen);

    PackageDialogServices services_;
    korr::String fin1Folder_;
    korr::String fin2Folder_;
    korr::gui::wx::CheckBox* currentTabs_ = nullptr;
    korr::gui::wx::CheckBox* currentTabButtons_ = nullptr;
    korr::gui::wx::CheckBox* currentColours_ = nullptr;
    korr::gui::wx::CheckBox* currentDefinition_ = nullptr;
    FileSelectionList* definitions_ = nullptr;
    korr::gui::wx::CheckBox* upgrade_ = nullptr;
    korr::gui::wx::FileBrowseEdit* firmware1_ = nullptr;
    korr::gui::wx::Label* additional_ = nullptr;
    korr::gui::wx::FileBrowseEdit* firmware2_ = nullptr;
    korr::gui::wx::RadioButton* upload_ = nullptr;
    korr::gui::wx::RadioButton* convert_ = nullptr;
    korr::gui::wx::RadioButton* erase_ = nullptr;
    korr::gui::wx::CheckBox* forceVerify_ = nullptr;
    korr::gui::wx::FileBrowseEdit* calibration_ = nullptr;
    korr::gui::wx::CheckBox* currentCalibration_ = nullptr;
    FileSelectionList* templates_ = nullptr;
    korr::gui::wx::RichTextEdit* passwords_ = nullptr;
};

} // namespace txcore
