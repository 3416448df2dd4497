#pragma once
// FrameLayouts: the main frame's layouts. Whole-layout files and current-tab
// files are written and read, the working layout of each definition is
// stored when it leaves (as the save mode says) and restored when it comes
// back (with the offer of the layout saved last for another definition and
// the backup taken before it replaces one), the workspace file keeps the
// side-docked windows, and the tab buttons of the open definition are read,
// edited and shown as commands. It also runs the layout commands (open,
// save, the previous generation's templates, revert and delete the working
// layout, reset the workspace) and answers the layout model's questions
// about the frame (ILayoutModelHost).
//
// The frame owns it and forwards the operations of these names to it. What
// it works with comes in its Context: the frame window (its dialogs' parent,
// frozen while views are added, laid out again after a workspace load), the
// user's settings, whether help generation runs, and its Host, through which
// it reaches the session, the document panel, the mediator, the workspace,
// the wizards, the command table, the tool bar and the menus the frame
// keeps, and asks the frame for a new session, a closed calibration, the
// title, the status text and the full-screen options. Main thread only.
#include "app/layout_model/ILayoutModelHost.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class EcuMediator;
class wxWindow;

namespace korr {
class Archive;
class UserSettings;
} // namespace korr

namespace korr::gui::wx {
class Action;
class AuiToolBar;
class MenuPopup;
} // namespace korr::gui::wx

namespace vellora {
class Vdf;
}

namespace txcore {

class AppActions;
class IWorkPage;
struct LegacyTemplate;
class MainDocumentPanel;
class Session;
class TabButtonSet;
class UserWizardModel;
class WorkspaceDockArea;

class FrameLayouts : public korr::GuardedObject, public ILayoutModelHost
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The frame's session, document panel, mediator, workspace, wizards,
        // command table, tool bar and "Layout File Buttons" menu, or null.
        virtual Session* session() = 0;
        virtual MainDocumentPanel* documentPanel() = 0;
        virtual EcuMediator* mediator() = 0;
        virtual WorkspaceDockArea* dockArea() = 0;
        virtual UserWizardModel* wizardModel() = 0;
        virtual AppActions* actions() = 0;
        virtual korr::gui::wx::AuiToolBar* toolBar() = 0;
        virtual korr::gui::wx::MenuPopup* layoutFileButtonsMenu() = 0;
        // Whether the frame is built and not yet torn down.
        virtual bool frameReady() = 0;
        virtual korr::String productName() = 0;
        virtual void updateTitle() = 0;
        virtual void rebuildUserObjectMenu() = 0;
        virtual void rebuildWizardsMenu() = 0;
        virtual void setStatusText(const korr::String& text) = 0;
        virtual bool closeCalibration(bool askToSave) = 0;
        virtual void newSession() = 0;
        // The tool windows of a workspace without a stored layout.
        virtual void showDefaultToolWindows() {}
        // The live-trim window with its virtual pot box: whether it is
        // open, and opening it (a workspace records it).
        virtual bool virtualPotBoxOpen() { return false; }
        virtual void openVirtualPotBox() {}
        // A warning raised while a layout or the workspace was read or
        // written (the transfer went on).
        virtual void archiveWarning(const korr::String& /*text*/) {}
        // The full-screen options: the frame's, and those a workspace file
        // read (taken as they are, nothing shown again); the checks of the
        // full-screen commands follow them.
        virtual std::uint32_t fullScreenOptions() = 0;
        virtual void setFullScreenOptionsRead(std::uint32_t options) = 0;
        virtual void syncFullscreenChecks() = 0;
    };

    // What the layouts work with; each referred object outlives them.
    struct Context
    {
        wxWindow& frame;
        korr::UserSettings& userSettings;
        bool helpGeneration;
        Host& host;
    };

    explicit FrameLayouts(Context context);
    ~FrameLayouts() override;
    FrameLayouts(const FrameLayouts&) = delete;
    FrameLayouts& operator=(const FrameLayouts&) = delete;

    // ---- Whole-layout and current-tab files ----
    bool saveLayoutFile(const korr::String& path);
    bool loadLayoutFiles(const std::vector<korr::String>& paths, bool internal);
    bool saveCurrentTabFile(const korr::String& path);
    korr::String currentTabLayoutText();
    bool addLayoutText(const korr::String& text);
    bool openLayoutFile(const korr::String& path);

    // ---- Working layouts ----
    korr::String workingLayoutPathPerVersion() const;
    korr::String workingLayoutPathAllVersions() const;
    korr::String workingLayoutPath() const;
    bool saveWorkingLayout();
    bool storeWorkingLayout();
    bool loadWorkingLayout();
    bool loadWorkingLayoutFile(const korr::String& path);
    bool showSwitchWorkingLayoutDialog(const korr::String& workingPath,
                                       const korr::String& lastSaved);
    void switchWorkingLayoutNotification(const korr::String& workingPath,
                                         const korr::String& lastSaved);
    bool backupLayout(const korr::String& path);
    bool isQuietLayoutSwitch() const;
    static korr::String layoutBackupName(const korr::String& fileName);
    const korr::String& lastLayoutBackup() const { return lastLayoutBackup_; }
    // After a definition or calibration reset: the working layout of the
    // definition, later, when the document panel has no work page to show.
    void restoreIfNone();
    // The autosave mode of the working layout (0 ask, 1 save, 2 discard)
    // and its three checks.
    void setAutoSaveLayoutMode(int mode);
    void syncAutoSaveLayoutChecks();

    // The current layout's notes and file name, the path loaded last, and
    // whether the layout changed since it was last loaded or saved.
    const korr::String& layoutNotes() const { return layoutNotes_; }
    void setLayoutNotes(const korr::String& notes) { layoutNotes_ = notes; }
    const korr::String& layoutFileName() const { return layoutFileName_; }
    const korr::String& lastLoadedLayout() const { return lastLoadedLayout_; }
    void forgetLastLoadedLayout() { lastLoadedLayout_ = korr::String(); }
    bool layoutChanged() const { return layoutChanged_; }
    void setLayoutChanged() { layoutChanged_ = true; }

    // ---- The workspace ----
    static korr::String workspaceFilePath();
    void archiveWorkspace(korr::Archive& archive);
    void saveWorkspace();
    void loadWorkspace();
    void resetWorkspace();
    void onViewReset();

    // ---- Tab buttons ----
    void loadTabButtons();
    void rebuildTabButtons();
    bool saveTabButtons();
    TabButtonSet* tabButtons() const { return tabButtons_.get(); }
    const std::vector<std::unique_ptr<korr::gui::wx::Action>>& tabButtonCommands() const
    {
        return tabButtonCommands_;
    }
    void openLayoutFromButton(const korr::String& path);
    void onLayoutFileButtons();

    // ---- The layout commands ----
    void onOpenLayout();
    void onSaveLayout();
    bool saveLayoutAs();
    void onImportV3Templates();
    void importLegacyTemplates(const std::vector<korr::String>& paths);
    void onRevertToLastWorkingLayout();
    void onDeleteWorkingLayout();

    // ---- ILayoutModelHost ----
    korr::gui::wx::TabControl* tabControl() override;
    wxWindow* rightSidebar() override { return nullptr; }
    wxWindow* bottomSidebar() override { return nullptr; }
    // The open wizard editors and runners.
    std::vector<ILayoutUserWizard*> userWizards() override;
    void chooseTabIcon(const korr::gui::wx::TabPage& page) override;
    korr::Signal<>* userWizardEditorsChanged() override;
    korr::Signal<>* userWizardClosing() override;
    korr::Signal<>* userWizardLayoutChanged() override;

private:
    // The views of the template's records on the page; how many were made.
    int addLegacyTemplateViews(const LegacyTemplate& legacy, IWorkPage* page, vellora::Vdf* vdf);
    bool layoutArchiveFailed(const char* what, const std::exception& error, bool saving);
    // The archive's warnings go to the frame while it transfers.
    void reportWarnings(korr::Archive& archive);

    wxWindow& frame_;
    korr::UserSettings& user_;
    const bool helpGeneration_;
    Host& host_;

    std::unique_ptr<TabButtonSet> tabButtons_;
    std::vector<std::unique_ptr<korr::gui::wx::Action>> tabButtonCommands_;
    korr::String lastLayoutBackup_;
    korr::String layoutNotes_;
    korr::String layoutFileName_;
    korr::String lastLoadedLayout_;
    bool layoutChanged_ = false;
    bool autoSaveModeGuard_ = false;
    bool restorePending_ = false;
};

} // namespace txcore
