#pragma once
// txcore::TxPackageInstallDialog, "Install Package": the user picks the parts
// of an opened package to install, presses "&Install" and watches every file
// installed listed as done (tick) or failed (warning); "Completed" ends the
// list with a warning when any step failed.
//
// Where each part goes: firmware ("fin\") and calibrations ("cal\") to the
// temporary folder for the firmware update (a program without one offers no
// "Upgrade firmware" and leaves them in the package); definitions ("vdf\")
// to the definition store, "vdf_install\" replacing the installed file
// through a file beside it; colour schemes ("qcm\") applied (offered only
// when the program keeps a colour scheme); conversion templates
// ("conv\"), custom icons ("icons\"), tab buttons ("tab_buttons\") and
// default tabs ("default_tabs\") below the user's folder, tab layouts of a
// set to the chosen tabs folder. Existing conversion templates and tab files
// are put to the user in "Copy File" after the others (while "Prompt for
// file overwrites" is checked). The installed tab-buttons files are then
// rewritten to point at where their layouts went ("error" for a layout the
// package did not carry).
//
// A backup package restores the user's folder ("user_files\") and the
// definition store ("common_vdf\") all together or not at all, after the
// host offered to save the calibration.
//
// Entry names are outside input: a name that could leave its folder fails as
// a row (see PackageEntryName.h). Cancel stops after the file being
// reported; the firmware update is then not started. Main thread only.
#include "app/installation/FileConflicts.h"
#include "app/installation/PackageInstallHost.h"
#include "app/installation/TxPackage.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vellora {
class Vdf;
}

namespace korr::gui::wx {
class Button;
class CheckBox;
class DirBrowseEdit;
class IconLabel;
class PageContainerSizer;
class StandardItemGrid;
} // namespace korr::gui::wx

class wxPanel;

namespace txcore {

class TxPackageInstallDialog : public korr::gui::wx::Dialog
{
public:
    // Puts one conflict to the user (askFileConflict by default).
    using ConflictQuestion =
        std::function<ConflictAnswer(wxWindow*, const FileConflict&, int remaining, bool& forAll)>;

    // The dialog owns the package from here on; the definition is the
    // session's when the dialog was opened (it may go meanwhile).
    TxPackageInstallDialog(wxWindow* parent, std::unique_ptr<TxPackage> package,
                           korr::GuardedPtr<vellora::Vdf> definition, IPackageInstallHost& host);
    ~TxPackageInstallDialog() override;

    // The "&Install" step: the checks of the tabs folder, then the run.
    void startInstall();
    // The runs; each returns whether it ran to its end.
    bool install();
    bool restoreBackup();
    // One row of the details list (code 0: done).
    void report(int code, const korr::String& name);
    void finish();

    void reject() override;
    bool handleEscape() override;
    void onClose(wxCloseEvent& event) override;

    void setConflictQuestion(ConflictQuestion ask) { ask_ = std::move(ask); }

    TxPackage& package() { return *package_; }
    bool cancelled() const { return cancelled_; }
    int lastFailure() const { return lastFailure_; }
    bool finished() const { return finished_; }
    // The request built for the firmware update of the last run.
    const FirmwareUpdateRequest& firmwareRequest() const { return request_; }

    struct Row
    {
        int code = 0;
        korr::String name;
        bool operator==(const Row&) const = default;
    };
    const std::vector<Row>& rows() const { return rows_; }

    // The controls; null for one the package does not show.
    korr::gui::wx::IconLabel* information() const { return information_; }
    korr::gui::wx::CheckBox* upgradeFirmware() const { return upgradeFirmware_; }
    korr::gui::wx::CheckBox* installDefinitions() const { return installDefinitions_; }
    korr::gui::wx::CheckBox* installTemplates() const { return installTemplates_; }
    korr::gui::wx::CheckBox* installDefaultTabs() const { return installDefaultTabs_; }
    korr::gui::wx::CheckBox* installTabButtons() const { return installTabButtons_; }
    korr::gui::wx::DirBrowseEdit* tabsFolder() const { return tabsFolder_; }
    korr::gui::wx::CheckBox* installColours() const { return installColours_; }
    korr::gui::wx::CheckBox* convertTabs() const { return convertTabs_; }
    korr::gui::wx::CheckBox* promptOverwrites() const { return promptOverwrites_; }
    korr::gui::wx::StandardItemGrid* details() const { return details_; }
    wxPanel* optionsPage() const { return optionsPage_; }
    korr::gui::wx::Button* installButton() const { return installButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }
    // The page shown: true for the details list.
    bool detailsShown() const;

private:
    class Conflicts;

    static bool checked(const korr::gui::wx::CheckBox* box);
    // Extracts the entry to the path and reports it; false when the run must
    // stop (cancelled).
    bool extractAndReport(const PackageEntry& entry, const korr::String& path,
                          const korr::String& name, int* code = nullptr);
    int extractTo(std::int64_t index, const korr::String& path);
    void onInstallButton();

    std::unique_ptr<TxPackage> package_;
    korr::GuardedPtr<vellora::Vdf> definition_;
    IPackageInstallHost& host_;
    ConflictQuestion ask_;
    bool backup_ = false;
    bool running_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    int lastFailure_ = 0;
    FirmwareUpdateRequest request_;
    std::vector<Row> rows_;

    korr::gui::wx::PageContainerSizer* pages_ = nullptr;
    wxPanel* optionsPage_ = nullptr;
    korr::gui::wx::IconLabel* information_ = nullptr;
    korr::gui::wx::CheckBox* upgradeFirmware_ = nullptr;
    korr::gui::wx::CheckBox* installDefinitions_ = nullptr;
    korr::gui::wx::CheckBox* installTemplates_ = nullptr;
    korr::gui::wx::CheckBox* installDefaultTabs_ = nullptr;
    korr::gui::wx::CheckBox* installTabButtons_ = nullptr;
    korr::gui::wx::DirBrowseEdit* tabsFolder_ = nullptr;
    korr::gui::wx::CheckBox* installColours_ = nullptr;
    korr::gui::wx::CheckBox* convertTabs_ = nullptr;
    korr::gui::wx::CheckBox* promptOverwrites_ = nullptr;
    korr::gui::wx::StandardItemGrid* details_ = nullptr;
    korr::gui::wx::Button* installButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
};

// Opens the package file and shows "Install Package" modally over the
// parent: "Couldn't open package: " + path as an error when the file cannot
// be opened. The dialog's answer; wxID_NONE when it was not shown.
int installPackage(wxWindow* parent, const korr::String& path,
                   korr::GuardedPtr<vellora::Vdf> definition, IPackageInstallHost& host);

} // namespace txcore
