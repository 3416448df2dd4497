#pragma once
// txcore::InstalledEcuPanel: the ECU definitions of the definition store in
// two grids, the ECU names on the left and the versions of the selected
// name on the right (through a sort proxy, "Version" ascending at start),
// with "Show installed only" (ticked at start: the store's installations;
// unticked: a scan of every definition file in the store's folder, kept
// until the box changes or a refresh finds it empty), "Install..." and
// "Uninstall", and the versions' context menu ("Open containing folder",
// "Edit" when the definition file type has an edit command). Activating a
// version row emits `activated` with its identity. The panel refreshes
// itself when the store changes. The grids' column layouts are kept in the
// user settings under "InstalledEcuPanel/namesGrid" and
// "InstalledEcuPanel/versionsGrid".
//
// Programs (file manager, editor) start from an argument vector, never a
// shell. Main thread only; the scan runs on a worker thread while a
// progress dialog shows.
#include "app/installation/InstalledEcuChoice.h"
#include "app/installation/InstalledEcuModels.h"
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korr {
class ModelProxySort;
class SettingsProperty;
} // namespace korr
namespace korr::gui::wx {
class Button;
class CheckBox;
class ModelGridAuto;
class Splitter;
} // namespace korr::gui::wx

class wxMenu;

namespace txcore {

class InstalledEcuPanel : public korr::gui::wx::Panel
{
public:
    using FilterOption = EcuFilterOption;

    // The panel over the store (the process-wide one when null).
    explicit InstalledEcuPanel(wxWindow* parent, vellora::EcuInstallHandler* store = nullptr);
    ~InstalledEcuPanel() override;

    vellora::EcuInstallHandler& store() const { return *store_; }

    // Rebuilds the names list keeping the selection; nothing while a
    // refresh runs.
    void refresh();
    bool selectNameVersion(const std::string& name, const std::string& version);
    bool selectInstalled(const vellora::EcuIdentity& identity);
    std::optional<vellora::InstalledEcu> selectedInstalledEcu() const;
    EcuNameVersionPair selectedNameVersion() const;
    // Installs the selected row's file when its identity is not installed
    // yet (errors shown in a box).
    void installSelectedIfNeeded();
    // The uninstall dialog of the selected version row.
    void uninstallSelected();

    // Scans the store's folder for the kinds in `filter` under a progress
    // dialog "Scanning ECU definition files..."; false (and `result`
    // empty) when the dialog is closed before the end.
    static bool getAllVdfFiles(wxWindow* parent, InstalledEcuMap& result,
                               EcuFilterOptions filter = EcuFilterOptions::fromBits(7),
                               vellora::EcuInstallHandler* store = nullptr);

    korr::Signal<const vellora::EcuIdentity&> activated;

    // ---- Parts, for the dialogs built on the panel and for tests ----
    korr::gui::wx::ModelGridAuto* namesGrid() const { return namesGrid_; }
    korr::gui::wx::ModelGridAuto* versionsGrid() const { return versionsGrid_; }
    // The splitter between the two grids (dialogs built on the panel keep
    // its state).
    korr::gui::wx::Splitter* splitter() const { return splitter_; }
    korr::gui::wx::CheckBox* installedOnlyBox() const { return installedOnly_; }
    korr::gui::wx::Button* installButton() const { return install_; }
    korr::gui::wx::Button* uninstallButton() const { return uninstall_; }
    EcuNameModel& namesModel() const { return *names_; }
    EcuVersionModel& versionsModel() const { return *versions_; }
    korr::ModelProxySort& versionsSort() const { return *sortedVersions_; }
    // The version row of the versions grid (sorted) as a model row; -1.
    int selectedVersionRow() const;
    bool refreshing() const { return refreshing_; }

    // The versions' context menu for a grid row (null when there is none);
    // the caller owns it.
    wxMenu* makeVersionsMenu(int row);
    void onVersionsContextMenu(const korr::ModelIndex& index);
    // The menu's commands.
    void openContainingFolder(const vellora::InstalledEcu& entry);
    void editDefinition(const vellora::InstalledEcu& entry);

    // ---- Seams ----
    // Starts a program from an argument vector (the desktop's detached
    // start unless a test's guard of the hook holds one).
    struct LauncherTag;
    using LauncherHook = korr::GlobalHook<LauncherTag, bool(const std::vector<std::string>& argv)>;
    using Launcher = LauncherHook::Value;
    // Runs the scan (getAllVdfFiles unless a test sets one).
    using Scanner = std::function<bool(wxWindow* parent, InstalledEcuMap& result)>;
    void setScanner(Scanner scanner) { scanner_ = std::move(scanner); }
    // "Install..." (ChooseInstallAndLoad with the application's policy
    // unless set).
    std::function<void()> installAction;
    // Runs during a refresh (tests re-enter it).
    std::function<void()> duringRefresh;

private:
    void fillVersions(int namesRow);
    void onActivated(const korr::ModelIndex& index);
    void onInstalledOnlyToggled();
    InstalledEcuMap sourceMap();

    vellora::EcuInstallHandler* store_;
    // Teardown: the other members first, then the proxy, the versions and
    // the names (declared in the reverse order).
    korr::RCPtr<EcuNameModel> names_;
    korr::RCPtr<EcuVersionModel> versions_;
    korr::RCPtr<korr::ModelProxySort> sortedVersions_;
    korr::gui::wx::Splitter* splitter_ = nullptr;
    korr::gui::wx::ModelGridAuto* namesGrid_ = nullptr;
    korr::gui::wx::ModelGridAuto* versionsGrid_ = nullptr;
    korr::gui::wx::CheckBox* installedOnly_ = nullptr;
    korr::gui::wx::Button* install_ = nullptr;
    korr::gui::wx::Button* uninstall_ = nullptr;
    bool refreshing_ = false;
    std::optional<InstalledEcuMap> scanned_;
    Scanner scanner_;
    // The grids' column layouts, "InstalledEcuPanel/namesGrid" and
    // "InstalledEcuPanel/versionsGrid": loaded when the panel is built,
    // saved when it goes.
    std::vector<std::shared_ptr<korr::SettingsProperty>> columns_;
};

// The delete step of an uninstall: deletes the entry's file, then removes
// it from the store's list; a failure is shown in an error box. True when
// it failed.
bool DeleteInstalledEcu(vellora::EcuInstallHandler& store, const vellora::InstalledEcu& entry,
                        wxWindow* parent = nullptr);
inline bool deleteVdfFile(vellora::EcuInstallHandler& store, const vellora::InstalledEcu& entry)
{
    return DeleteInstalledEcu(store, entry);
}

} // namespace txcore
