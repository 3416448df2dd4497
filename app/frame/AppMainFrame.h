#pragma once
// txcore::AppMainFrame ("AppMainFrame"): the program's one main window. It
// owns the ECU mediator (with its windows and the frame's parts of it: the
// frame host and the calibration-file policy), the session, the command
// table, the tool bar, the status bar and the docking workspace with the
// tabbed document panel at its centre.
//
// Construction runs 35 steps in a fixed order (each reported to the
// services' step observer as "construct N"); AppMainFrame::instance is set
// at step 16 and cleared by the destructor. The frame is complete but
// hidden when the constructor returns; the application shows it. The hosts
// the lower layers ask for are the frame's and are handed in where the
// objects are made: the view host, the tab dialogs' host and the work page
// factory in the view services of the document panel, the current-view
// finder of the commands, the mediator's frame host and calibration-file
// policy, the document panel's host and the session's frame; the layout
// model's host is the layouts part.
//
// Parts of the frame's work are classes of their own that the frame owns:
// the calibration browser (FrameCalibrationBrowser), the view explorer
// (FrameViewExplorer), the package installation (FramePackages), the host of
// the script objects (FrameScriptHost, which the script object is given),
// logging (FrameLogging), the docked tool windows (FrameTools) and the
// layouts (FrameLayouts, which is the layout model's host). They are made
// first, in that order, and go last. None sees the frame: each is
// handed its Context, with a Host through which the frame answers what the
// part asks of it, and the frame forwards the operations of these names to
// them.
//
// Closing: onClose asks the mediator to offer saving the calibration; a
// Cancel vetoes a close that can be vetoed and leaves everything as it was.
// Otherwise the close goes on: the animation timer stops, the connection is
// closed and waited for, the frame timer stops, the working layout, the
// workspace and the window state are stored (hooks of later work), and
// shutdown tears the frame down; the window's default close handling then
// destroys it. shutdown runs once: the destructor runs it only when the
// close did not. File > Exit ("actions/exit") asks for the same close, one
// that can be vetoed. Each step of the close ("close N"), the tear-down
// ("shutdown N") and the destruction ("destroy N") is reported as it ends.
//
// Errors: a second main frame while one lives raises korr::Exception
// "NotificationController: main window already set" (the constructor does
// not catch it). openVdf from a worker raises what the main thread's search
// raised, or korr::SendDelegateFailure when the main thread did not take the
// call in time. Main thread only, except openVdf.
#include "app/calmodel/HoldMode.h"
#include "app/docking/ITabDialogHost.h"
#include "app/frame/AppActions.h"
#include "app/frame/CommandStateSnapshot.h"
#include "app/frame/EthernetNotices.h"
#include "app/frame/FrameServices.h"
#include "app/frame/IDocumentPanelHost.h"
#include "app/frame/MainMenus.h"
#include "app/help/ContextHelp.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/session/ISessionFrame.h"
#include "app/tools/ChannelScriptEngine.h"
#include "app/tools/FxScriptEngine.h"
#include "app/value_editors/EditMode.h"
#include "app/views/ViewCommands.h"
#include "app/views/ViewServices.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/Parameter.h"
#include "gui/windows/Frame.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <wx/iconbndl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class EcuMediator;
class wxCloseEvent;
class wxTopLevelWindow;
class wxDialog;

namespace korr {
class Archive;
class UndoHandler;
} // namespace korr
class wxMenu;

namespace korr::gui::wx {
class AuiToolBar;
class MenuBar;
class TabControl;
} // namespace korr::gui::wx

namespace vellora {
class Ecu;
class MetaObject;
class EcuIdentity;
class Vdf;
class ZEthernetBroadcastListener;
} // namespace vellora

namespace txcore {

class PropertiesPanel;
class CommsMonitorPanel;
class DiagnosticsFrame;
class StartPageFrame;
class EthernetDiagnosticsDialog;
class OutputConfigDialog;

class AppScript;
class EcuInfoDialog;
class InstalledEcuDialog;
class Job;
class UserScalarConfigDialog;
class ViewsPanelConfigDialog;
class ILayoutModelHost;
class IWorkPage;
struct ViewPickers;
class MainDocumentPanel;
class InternalLoggingSetupDialog;
class PCLoggingPanel;
class LogTransportPanel;
class MeasurementRateButton;
class MediatorWindows;
class EcuMediatorWindowHost;
class FrameCalibrationBrowser;
class FrameLayouts;
class FrameLogging;
class FramePackages;
class FrameScriptHost;
class FrameTools;
class IScriptHost;
class FrameViewExplorer;
class Session;
class StatePaneSource;
class StatusBar;
class TabButtonSet;
class UserWizardModel;
class IUserWizardHost;
class WorkspaceDockArea;

// The program's icon ("IDI_MAIN") at the sizes the program carries, smallest
// first: what the main frame gives the window manager for its title bar,
// task list and switcher.
inline constexpr const char* kProgramIconNames[] = {"IDI_MAIN.16x16.png", "IDI_MAIN.32x32.png",
                                                    "IDI_MAIN.48x48.png", "IDI_MAIN.128x128.png"};
wxIconBundle programIcons();

class AppMainFrame : public korr::gui::wx::Frame,
                     public ITabDialogHost,
                     public IDocumentPanelHost,
                     public ISessionFrame,
                     public IMediatorFrameHost,
                     public ICalibrationFilePolicy,
                     public IEthernetNoticeHost
{
public:
    // Bits of the full-screen options: what full-screen mode keeps.
    enum : std::uint32_t
    {
        kKeepStatusBar = 1u << 0,
        kKeepMenuBar = 1u << 1,
        kKeepToolBar = 1u << 2,
        kKeepDockedWindows = 1u << 3,
    };
    static constexpr std::uint32_t kDefaultFullScreenOptions = 0b1011;

    explicit AppMainFrame(const FrameServices& services);
    ~AppMainFrame() override;
    AppMainFrame(const AppMainFrame&) = delete;
    AppMainFrame& operator=(const AppMainFrame&) = delete;

    // The process's main frame, or null.
    static AppMainFrame* instance() { return instance_; }

    // ---- Life cycle ----
    void onClose(wxCloseEvent& event);
    // The tear-down; runs at most once.
    void shutdown();
    bool isTornDown() const { return tornDown_; }
    // The mediator's closeConnection first, then the window's destroy.
    bool Destroy() override;
    void closeConnectionAndWait();
    // "actions/exit": a close that can be vetoed.
    void onExit();

    // ---- What the frame owns ----
    Session* session() const { return session_.get(); }
    EcuMediator* mediator() const { return mediator_.get(); }
    vellora::Ecu* ecu() const { return mediatorEcu(); }
    AppActions* actions() const { return actions_.get(); }
    korr::gui::wx::AuiToolBar* toolBar() const { return toolBar_.get(); }
    WorkspaceDockArea* dockArea() const { return dockArea_.get(); }
    // The properties panel, made and docked at the right of the workspace
    // on first use; null when there is no workspace.
    PropertiesPanel* showPropertiesPanel();
    // The comms monitor, made and docked at the bottom of the workspace on
    // first use (shown again afterwards); null when there is no workspace.
    CommsMonitorPanel* showCommsMonitor();
    // The one Ethernet diagnostics window, made on first use and destroyed
    // when it is closed.
    EthernetDiagnosticsDialog* showEthernetDiagnostics();
    EthernetDiagnosticsDialog* ethernetDiagnostics() const { return ethernetDiagnostics_.get(); }
    // "actions/configureOutputs": a new output configuration window (an open
    // one goes first) over the frame's session, following its changes.
    OutputConfigDialog* showOutputConfig();
    OutputConfigDialog* outputConfig() const { return outputConfig_.get(); }
    // "actions/helpDiagnostics": the one diagnostics window, made when none
    // is alive, then shown and raised.
    DiagnosticsFrame* onHelpDiagnostics();
    DiagnosticsFrame* diagnosticsFrame() const { return diagnostics_.get(); }
    // The start page: made hidden when none is alive, then shown and
    // raised; the one start page.
    StartPageFrame* showStartPage();
    void closeStartPage() override;
    // The splash has gone: with "show_start_page" on, the start page shows
    // now when the start-up layout is ready, else once it is (the start-up
    // completion shows it then).
    void onSplashDestroyed();
    bool layoutReady() const { return layoutReady_; }
    bool startPagePending() const { return startPagePending_; }
    korr::UserSettings& userSettings() const { return services_.userSettings; }
    // "actions/about": the modal about box.
    void onAbout();
    // This run's trace log file (empty: none).
    korr::String traceLogPath() const;
    // Where the diagnostics report gathers its items before packing them.
    korr::String reportScratchFolder() const;
    StatusBar* statusBar() const { return statusBar_.get(); }
    // The document panel in the workspace's centre; null outside the span
    // from the end of construction to the tear-down.
    MainDocumentPanel* documentPanel() const { return documentPanel_.get(); }
    EthernetNotices* ethernetNotices() const { return ethernetNotices_.get(); }
    vellora::ZEthernetBroadcastListener* ethernetListener() const
    {
        return ethernetListener_.get();
    }
    MeasurementRateButton* measurementRateButton() const { return rateButton_; }
    korr::gui::wx::MenuBar* builtMenuBar() const { return menuBar_; }
    const MainMenus& menus() const { return menus_; }
    AppScript& script() { return *script_; }
    const ViewServices& viewServices() const { return viewServices_; }
    // What the add operations and commands ask the user with, shared with
    // the work pages the frame makes (a change reaches them all).
    const std::shared_ptr<ViewPickers>& viewPickers() const { return viewPickers_; }
    const CurrentViewFinder& currentViewFinder() const { return viewFinder_; }
    std::uint32_t fullScreenOptions() const { return fullScreenOptions_; }
    bool helpGeneration() const { return helpGeneration_; }
    bool layoutChanged() const;

    // ---- Session ----
    // Replaces the session by a new one of the mediator's ECU, makes the
    // document panel the first time, emits sessionChanged and only then lets
    // the old session go.
    void newSession();
    void connectSignals(Session* session);
    korr::Signal<Session*> sessionChanged;

    // ---- Frame operations ----
    void showFullScreen(bool on);
    bool closeCalibration(bool askToSave);
    // The definition for an identity: on the main thread through the
    // services' definition selection, from any other thread carried to the
    // main thread (the caller waits).
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity& identity);
    void onConnect();
    void onDisconnect();
    // The ECU information dialog, made once and shown again while it lives
    // (closing destroys it); it shows the current session's mediator and
    // follows later sessions.
    void showEcuInfo();
    EcuInfoDialog* ecuInfoDialog() const { return ecuInfo_.get(); }
    // "actions/installEcu": the "ECU Installations" dialog over the frame's
    // store of definitions, made once and shown again while it lives
    // (closing destroys it).
    void onInstallEcu();
    InstalledEcuDialog* installedEcuDialog() const { return installedEcus_.get(); }
    // The units dialog ("Units / Scaling..."), made once and raised while it
    // lives; it follows the frame's sessions.
    void showUnitsDialog();
    // The view explorer's configuration dialog (FrameViewExplorer).
    void showViewExplorerConfig();
    ViewsPanelConfigDialog* viewExplorerConfig() const;
    // The help's index: "help/index.html" beside the program, else in the
    // installation prefix's "share/<program>/help"; empty when neither
    // exists (the services may name another).
    korr::String helpIndexPath() const;
    static korr::String findHelpIndex(const korr::String& programFolder,
                                      const korr::String& programName);
    // "actions/help": the index opened by the desktop; "Help file not
    // found." without one.
    bool openHelp();
    // The page of a help topic in the help index's folder, opened by the
    // desktop; "Help file not found." when it is not there, "Could not open
    // help file." when the desktop does not take it.
    bool openHelpTopic(int topic);
    // "actions/checkForUpdate" and "actions/developer/checkForUpdateTest".
    void onCheckForUpdate();
    void onCheckForUpdateTest();
    // "actions/updateUseBetaChannel": switched on once the layout is ready,
    // the user confirms first; the setting is stored when it changes
    // (start-up checks the new channel when it sees the change).
    void onUpdateUseBetaChannel(bool checked);
    // "actions/darkMode": after the user agrees, the other theme is stored
    // for the next start, the colours go back to their defaults and the
    // program restarts once the frame closes (the save prompt may keep it).
    void onDarkMode();
    // A status message of any thread: a worker's goes to the main thread
    // first. Shown in the status bar's text.
    void addStatusMessage(const korr::String& text, int kind, bool show);
    // A pop-up menu of the frame with the command registry's bookkeeping:
    // the last choice reset before, the menu forgotten after, and when a
    // command of it ran and was handled its owner's command states are
    // refreshed. The chosen command's id, or -1.
    int popUpMenu(wxMenu& menu, const wxPoint& at = wxDefaultPosition);
    UserScalarConfigDialog* unitsDialog() const { return unitsDialog_.get(); }
    // The status text of field 0 while the status bar lives.
    void setStatusText(const korr::String& text);

    // ---- Menus ----
    // The menu bar with its eleven menus, installed; once, by the
    // constructor.
    void buildMenuBar();
    // The Tables and Maps lists of the definition, then the user objects.
    void rebuildVdfMenus();
    // The part of the User Objects menu after its anchor.
    void rebuildUserObjectMenu();
    // The Wizards menu: the manager command, a separator, the wizards.
    void rebuildWizardsMenu();
    // Queues one rebuild of the Wizards menu for any number of changes.
    void onWizardModelChanged();
    int wizardsMenuRebuilds() const { return wizardsRebuilds_; }
    // The view items of one table's or map's submenu.
    void menuAddObjectSubItems(korr::gui::wx::MenuPopup& menu, vellora::MetaObject& object);
    // Whether an editor of definition files is registered (never in help
    // generation).
    bool hasVdfEditor() const;
    // Opens the current calibration's definition file in the registered
    // editor; nothing without a definition file.
    void onEditVdf();
    // Opens a view of the registered class for the object on the current
    // work page; false (with a status message) when the class is not
    // registered or the frame cannot make it.
    bool openObjectView(const korr::String& viewClass, vellora::MetaObject* object);

    // ---- Command states ----
    // The enabled and checked states of the commands.
    void refreshCommandStates();
    // What the command states were last worked out from.
    const CommandStateSnapshot& commandState() const { return commandState_; }
    void syncUndoRedo();
    void refreshPortCommands();
    void syncAutoStoreCheck(bool on);
    // The mediator's definition and calibration resets.
    void onEcuVdfReset();
    void onEcuCalReset();
    // The settings changed: the port commands and the measurement rate.
    void onSettingsChanged();

    // ---- Command handlers ----
    void onUndo();
    void onRedo();
    void onResetCalStates();
    void onResetRTC();
    void onAutoStore(bool checked);
    // The stress test's iterations for the answer to its question: none for
    // an empty answer (Cancel), 32 for one that is no whole number.
    static std::optional<int> writeTestIterations(const korr::String& answer);
    // Asks for the iterations ("32" offered) and runs the mediator's write
    // stress test; nothing for an empty answer or Cancel.
    void onWriteTest();
    // "Calibration Name...": the name inside the current calibration.
    void onCalibrationName();
    // Coarse editing of the views' values: inverted, then announced
    // (coarseEditChanged).
    void onToggleCoarseEdit();
    // The window navigator over the docked tool windows and the tabs'
    // windows, started from the focused window (the view selection of the
    // current page cleared first).
    void showNavigator();
    bool coarseEdit() const { return coarseEdit_; }
    void onResetChannelMinMax();
    // The recorded minimum and maximum of every parameter of the mediator's
    // definition start again; nothing without one.
    void resetParameterExtremes();
    void onOpenCalibrationDropDown(bool checked, korr::gui::wx::ActionEventArgs& args);
    void onUploadCalToolDropDown(bool checked, korr::gui::wx::ActionEventArgs& args);
    // The Add tool: its arrow pops up the add-view commands (the one chosen
    // becomes the tool's), its button runs the tool's command.
    void onAddToolDropDown(bool checked, korr::gui::wx::ActionEventArgs& args);
    // The drop-down list of a calibration tool: the first item, a
    // separator and the recent files ("&1: base.cal", the path as help).
    std::unique_ptr<korr::gui::wx::MenuPopup>
    calibrationDropDownMenu(const korr::String& firstItem, std::function<void()> first,
                            std::function<void(const korr::String& path)> perFile,
                            const std::vector<korr::String>& recentFiles);
    // The recent calibration files of the user settings, up to the first
    // empty entry.
    std::vector<korr::String> recentCalibrationFiles();
    void onRecentFile(korr::gui::wx::ActionEventArgs& args);
    // The Recent Calibrations menu: the recent-file commands with a label,
    // in order.
    void rebuildRecentFilesMenu();
    void onViewTab(korr::gui::wx::ActionEventArgs& args);
    void onViewTabGroup(korr::gui::wx::ActionEventArgs& args);

    // ---- PC logging (FrameLogging) ----
    // The PC logging page as a tab of the document panel ("PC Logging"),
    // made on first use; null while no tab can be made.
    PCLoggingPanel* showPcLogging(bool select);
    // The last state announced: 0 stopped, 1 starting, 2 started.
    int pcLoggingState() const;
    // The internal logging setup window the frame opened last, or null.
    InternalLoggingSetupDialog* internalLoggingSetup() const;
    // A PC log export that automation started: the frame holds a reference
    // to a living job until the job reports that it has finished (or the
    // frame goes), so that it runs to its end whoever else lets it go.
    void addPcLoggingExport(Job* job);
    // The exports held, in the order they came.
    const std::vector<korr::GuardedPtr<Job>>& pcLoggingExports() const { return pcLoggingExports_; }
    // ---- Layouts, the workspace and the window state ----
    // A whole-layout file ("template": versions, identity, notes, the
    // session's part, the wizards, the tabs) written through a temporary
    // file renamed over `path`; false without a session or document panel,
    // or when writing failed (reported in a box).
    bool saveLayoutFile(const korr::String& path);
    // Reads the layout files that exist, in order, into the document panel;
    // false when the load did not run or failed (reported in a box). After a
    // load the working layout is written unless the one path is that file.
    bool loadLayoutFiles(const std::vector<korr::String>& paths, bool internal);
    // The working layout of the open definition: per version in the user
    // folder's "templates", per type in the "working_layouts" folder; empty
    // without a definition.
    korr::String workingLayoutPathPerVersion() const;
    korr::String workingLayoutPathAllVersions() const;
    korr::String workingLayoutPath() const;
    bool saveWorkingLayout();
    // Writes the working layout as the save mode says (asking in mode 0
    // when the layout changed).
    bool storeWorkingLayout();
    // Restores the working layout of the open definition (else the
    // per-version one, else the installed default).
    bool loadWorkingLayout();
    bool loadWorkingLayoutFile(const korr::String& path);
    // The offer of the last saved working layout when another definition's
    // layout was saved last: the dialog (false unless a layout was loaded)
    // and the quiet notification.
    bool showSwitchWorkingLayoutDialog(const korr::String& workingPath,
                                       const korr::String& lastSaved);
    void switchWorkingLayoutNotification(const korr::String& workingPath,
                                         const korr::String& lastSaved);
    // Copies the layout into the documents folder's "Backup" (a unique
    // name) and says so; false when the copy failed (an error notice).
    bool backupLayout(const korr::String& path);
    // "switch_layout_notification" (true when unset).
    bool isQuietLayoutSwitch() const;
    // The backup's name of a layout file name: the first three of its four
    // dot-separated parts trimmed ("Fuel .ECU1 .qxt" -> "Fuel.ECU1.qxt").
    static korr::String layoutBackupName(const korr::String& fileName);
    // The layout backup made last (empty: none).
    const korr::String& lastLayoutBackup() const;
    bool openLayoutFile(const korr::String& path);
    // A current-tab file ("template" with versions, identity, the session's
    // part, the controllers and the current tab), written through a
    // temporary file; false without a current tab or when writing failed.
    bool saveCurrentTabFile(const korr::String& path);
    // The current tab as a layout text (versions, identity and one "tab",
    // the form calibration aspects keep); empty without a current tab.
    korr::String currentTabLayoutText();
    // Adds the tabs of a layout text to the document panel; false when the
    // text does not read (reported in a box).
    bool addLayoutText(const korr::String& text);
    // The current layout's notes and file name, and the path loaded last.
    const korr::String& layoutNotes() const;
    void setLayoutNotes(const korr::String& notes);
    const korr::String& layoutFileName() const;
    const korr::String& lastLoadedLayout() const;
    // "workspace.xml" in the user data folder.
    static korr::String workspaceFilePath();
    void archiveWorkspace(korr::Archive& archive);
    void saveWorkspace();
    void loadWorkspace();
    void resetWorkspace();
    void saveWindowState();
    void restoreWindowState();
    // The frame's place on a first start: `wanted`, no larger than the
    // display's client area, centred in it.
    static wxRect firstStartFrameRect(const wxRect& client, const wxSize& wanted);
    void updateTitle();
    // The autosave mode of the working layout (0 ask, 1 save, 2 discard)
    // and its three checks.
    void setAutoSaveLayoutMode(int mode);
    void syncAutoSaveLayoutChecks();
    void setFullscreenOptions(std::uint32_t options);
    void syncFullscreenChecks();
    // Dropped files and the command line's: the first file opens by its
    // kind.
    void openFiles(const std::vector<korr::String>& files);
    // The tab buttons of the open definition: the set read again, then its
    // commands on the tool bar and in the "Layout File Buttons" menu.
    void loadTabButtons();
    void rebuildTabButtons();
    // Writes the open definition's set to its file; false without a set or
    // when the file cannot be written.
    bool saveTabButtons();
    // The open definition's set; null without one.
    TabButtonSet* tabButtons() const;
    const std::vector<std::unique_ptr<korr::gui::wx::Action>>& tabButtonCommands() const;
    // A tab button's layout: the tabs replaced by the file's.
    void openLayoutFromButton(const korr::String& path);
    // The ECU services the frame was given (null: the defaults).
    const vellora::EcuServices* ecuServices() const { return services_.ecuServices.get(); }
    // What the port settings windows over the frame search with.
    const PortPanelOptions& portPanelOptions() const { return services_.portPanelOptions; }
    // The definition store the frame was given; null: the program's own.
    vellora::EcuInstallHandler* installHandler() const { return services_.installHandler; }
    // The store the frame works with: the one given, else the program's own.
    vellora::EcuInstallHandler& installStore() const;
    // "Install ECU definition file?": on Install the file goes into the
    // store of installed definitions; Cancel installs nothing.
    void promptInstallEcuDefinition(const korr::String& path);
    void onOpenLayout();
    // "Layout File Buttons": the open definition's buttons edited on a copy,
    // which OK takes, shows and saves; nothing without a definition.
    void onLayoutFileButtons();
    void onSaveLayout();
    // The layout browser in save mode; whether the file was written.
    bool saveLayoutAs();
    // The freeze flag of the mediator's ECU object (false without one);
    // freezeChanged follows every change made here or found by the command
    // states' refresh.
    bool isFrozen() const;
    void toggleFrozen();
    void setFrozen(bool on);
    // Templates of the previous generation, each a new tab with its views.
    void onImportV3Templates();
    void importLegacyTemplates(const std::vector<korr::String>& paths);
    void onRevertToLastWorkingLayout();
    void onDeleteWorkingLayout();
    void onViewReset();
    // The log transport ("Log Transport"), made on first use and docked
    // above the document; null without a dock area (FrameLogging).
    LogTransportPanel* showLogTransport(bool select = true);
    // Shows the log transport and opens the file in it (also "Log Playback"
    // of the open-with choices, while this frame lives).
    void playbackLogFile(const korr::String& path);

    // ---- Docked tool windows (FrameTools) ----
    // The docked tool panel of a command ("actions/viewSelector" ...): the
    // live one revealed from its auto-hide strip, else docked (again) into
    // the workspace at the command's place; null when the command has no
    // panel, its class is not registered or there is no workspace.
    wxWindow* showToolPanel(std::string_view command);
    // Whether the command has a docked tool panel whose class is there.
    static bool toolPanelAvailable(std::string_view command);
    // The commands that have a docked tool panel, in the frame's order.
    static std::vector<std::string_view> toolPanelCommands();
    // The live panel of the command, or null.
    wxWindow* toolPanel(std::string_view command) const;
    // The status pane ("Status"): brought to the front when the workspace
    // can, else given the session and docked beside the document panel.
    wxWindow* showStatusPanel();
    // The calibration notes panel, when it exists, stores its text into
    // the calibration (the mediator calls it before a save).
    void saveNotesIfOpen() override;
    // A warning of a layout or workspace archive: the status pane shows
    // (unless "suppress_status_popup" is set) and the text goes to the
    // status messages as information.
    void onArchiveWarning(const korr::String& text);
    // A text with its level in the status messages.
    void logMessage(const korr::String& text, int level);
    // With a busy cursor, docked: the view explorer, the properties
    // (activated), the calibration checker and the descriptions, and the
    // status pane when "show_status_in_default_workspace" is set; the
    // status pane and the checker become the shown pages of their groups.
    void showDefaultToolWindows();
    // "actions/viewProperties": the properties panel, shown when `activate`;
    // otherwise only the live one.
    PropertiesPanel* showProperties(bool activate);
    // The import messages of the definition extensions; null without its
    // class.
    wxWindow* showA2LMessages();

    // ---- Modeless windows of the commands ----
    // What a second call of a window's command does: the open window is
    // destroyed and a new one made (Recreate), or it is shown and given the
    // focus (Single), or also raised and flashed for attention
    // (SingleFlashed).
    enum class SecondCall
    {
        Recreate,
        Single,
        SingleFlashed,
    };
    // Makes the window of a command (the frame is its parent; the maker
    // hands it the session and follows sessionChanged as the window needs).
    using WindowMaker = std::function<wxTopLevelWindow*(AppMainFrame& frame)>;
    // The libraries of the windows enter them before the frame is made; a
    // command the frame binds itself keeps its own handler.
    static void registerWindow(CommandId command, SecondCall second, WindowMaker make);
    static bool hasWindow(CommandId command);
    // The command's window: made, or the open one as its second call says;
    // null when none is registered or the maker made none.
    wxTopLevelWindow* showCommandWindow(CommandId command);
    // The command's open window, or null.
    wxTopLevelWindow* commandWindow(CommandId command) const;

    // The modal dialog of a command (cmd::holdMode ...), entered by
    // its library: made with the frame, shown modally, destroyed after.
    using DialogMaker = std::function<wxDialog*(AppMainFrame& frame)>;
    static void registerDialog(CommandId command, DialogMaker make);
    // Enters the frame's own dialogs: cmd::holdMode the hold mode's
    // quick keys.
    static void registerFrameDialogs();
    static bool hasDialog(CommandId command);
    // The dialog's answer; wxID_NONE when none is registered or made.
    int runCommandDialog(CommandId command);

    // ---- Package installation ----
    // Installs one package file over the frame (entered by the installation
    // library); installPackageFile (FramePackages) does nothing without one.
    using PackageInstaller = std::function<void(AppMainFrame& frame, const korr::String& path)>;
    static void registerPackageInstaller(PackageInstaller install);
    static bool hasPackageInstaller();
    void installPackageFile(const korr::String& path);
    // "actions/installPackage": the package file asked for ("Install Package
    // File", starting in the last package folder), then installed.
    void onInstallPackage();

    // ---- Preferences ----
    // The preferences' pages: 0 "Port", 1 "General", 2 "Folders", 3
    // "Colours"; kKeepPage keeps the page shown.
    static constexpr int kKeepPage = 4;
    // The settings library enters its preferences window: made with the
    // frame, the title "Preferences" and a page, and turned to a page.
    struct PreferencesWindow
    {
        std::function<wxTopLevelWindow*(AppMainFrame& frame, const korr::String& title, int page)>
            make;
        std::function<void(wxTopLevelWindow& window, int page)> selectPage;
    };
    static void registerPreferences(PreferencesWindow window);
    static bool hasPreferences();
    // "actions/preferences" (the page kept) and "actions/setupConnection"
    // ("Port"): the open window turned to the page, shown, raised and
    // focused, else a new one, raised; null without a registered window.
    wxTopLevelWindow* showPreferences(int page);
    wxTopLevelWindow* preferences() const { return preferences_.get(); }

    // ---- Signals of the frame ----
    korr::Signal<> freezeChanged;
    korr::Signal<> extendedLimitsChanged;
    korr::Signal<int> pcLoggingStateChanged;
    korr::Signal<> coarseEditChanged;
    korr::Signal<korr::String> packageRequested;
    korr::Signal<> shortcutsChanged;
    // The start-up completion ran (after the constructor returned).
    korr::Signal<> startupFinished;
    korr::Signal<korr::String, int, bool> statusMessageRequested;

    // ---- ITabDialogHost ----
    korr::String productName() override;
    std::unique_ptr<IIconDialog> createIconDialog(wxWindow* parent,
                                                  const korr::String& title) override;
    vellora::FormulaContext* formulaContext() override;

    // ---- The layout model's host (FrameLayouts) ----
    ILayoutModelHost& layoutModelHost();
    // The document panel's tab control, or null.
    korr::gui::wx::TabControl* tabControl();

    // ---- What the script objects ask (FrameScriptHost) ----
    // The host of every script context the frame makes.
    IScriptHost& scriptHost();
    // The mediator's connect (also IEthernetNoticeHost's).
    void connectEcu() override;
    // The history whose groups the undo scopes open and close.
    korr::UndoHandler& commandHistory();
    void setFullScreen(bool on) { showFullScreen(on); }
    // PC logging started (asking to set it up when there is no logging page
    // yet) or stopped; the log transport's position (nanoseconds).
    void startPCLogging();
    void stopPCLogging();
    void seekLogPlayback(std::int64_t positionNs);
    void setFreezeChannels(bool on) { setFrozen(on); }
    bool isFreezeChannels() { return isFrozen(); }
    void resetChannelMinMax() { onResetChannelMinMax(); }

    // ---- IDocumentPanelHost and ISessionFrame ----
    WorkspaceDockArea* workspace() override { return dockArea(); }
    void setLayoutChanged() override;
    void showLayoutHierarchy() override { (void)showToolPanel(cmd::layoutHierarchy.id()); }
    wxWindow* frameWindow() override { return this; }
    // Unless the user setting "suppress_status_popup" says not to.
    void popUpStatus() override;
    // "lazy_tab_loading": pages not shown read their layout when first shown.
    bool lazyTabLoading() override;

    // ---- IMediatorFrameHost ----
    void refreshCommands() override;
    // The mediator's file name, changes and serial number show in the title.
    void refreshTitle() override { updateTitle(); }
    // The working layout of the leaving definition is stored and the
    // session replaced.
    void definitionAboutToReset() override;
    void definitionAndCalibrationChanged() override { onEcuVdfReset(); }
    void calibrationReset() override { onEcuCalReset(); }
    void autoStoreStateChanged(bool on) override { syncAutoStoreCheck(on); }
    // A new connection shows the status pane unless the user said not to.
    void resetConnectionViews() override;
    void lockRedraw() override;
    void unlockRedraw() override;
    void setStatusProgress(double fraction) override;
    void handSessionToCommsMonitor() override;
    void postToMainThread(std::function<void()> call) override;

    void showNoEthernetRepliesHint() override;

    // ---- ICalibrationFilePolicy ----
    korr::String calibrationsFolder() override;
    // The calibration browser's file of the name (FrameCalibrationBrowser).
    korr::String calibrationFilePath(const korr::String& name, const korr::String& folder) override;
    // The user's "Keep calibration name and file name the same", ticked in
    // the calibration name dialog.
    bool keepCalNameAndFileNameSame() override;
    // Puts the path at the top of the recent files and rebuilds their menu.
    void addRecentFile(const korr::String& path) override;

    // ---- IEthernetNoticeHost ----
    bool frameReady() const override { return built_ && !tornDown_; }
    vellora::Ecu* ecu() override { return mediator_ ? mediatorEcu() : nullptr; }
    void flushTraceLog() override;
    bool helpGenMode() const override { return helpGeneration_; }
    korr::String productName() const override;

private:
    class ViewHost;
    struct StateCommands;
    // What the frame's parts ask of the frame: their Hosts.
    class PartHost;

    void step(const char* kind, int number);
    void buildToolBar();
    void createDocumentPanel();
    void onUpdateUi(wxUpdateUIEvent& event);
    // The registration step: every command's item, the features' in their
    // fixed order, then the frame's own, then those start-up hands in.
    void registerCommands(CommandRegistry& commands);
    void registerFrameCommands(CommandRegistry& commands);
    AppActions::Bindings commandBindings(const CommandRegistry& commands);
    vellora::Ecu* mediatorEcu() const;
    void onPeriodicTick();
    void onEthernetBroadcast(const vellora::ZEthernetBroadcast& broadcast);
    void onEthernetFirewallStatus(const vellora::ZEthernetFirewallStatus& status);
    void showEthernetError(const korr::String& text);
    void completeStartup();
    void stopAnimationTimer();
    // What the close stores: the working layout, the workspace and the
    // window state.
    void storeOnClose();
    // After a definition or calibration reset: the working layout of the
    // definition when the document panel has no work page.
    void restoreWorkingLayoutIfNone();

    FrameServices services_;
    // The frame's parts, made first in this order and gone last.
    const std::unique_ptr<PartHost> partHost_;
    std::unique_ptr<FrameCalibrationBrowser> calibrationBrowser_;
    std::unique_ptr<FrameViewExplorer> viewExplorer_;
    std::unique_ptr<FramePackages> packages_;
    std::unique_ptr<FrameScriptHost> scriptHost_;
    std::unique_ptr<FrameLogging> logging_;
    std::unique_ptr<StatePaneSource> statePaneSource_;
    std::unique_ptr<FrameTools> tools_;
    std::unique_ptr<FrameLayouts> layouts_;
    // The script object is declared before the rest, so it goes after them.
    std::unique_ptr<AppScript> script_;
    wxTimer frameTimer_;
    std::shared_ptr<ViewHost> viewHost_;
    ViewServices viewServices_;
    CurrentViewFinder viewFinder_;
    // Gives the sessions' function objects their script states, and the
    // channel lists' entries theirs; made with the script host.
    std::optional<korr::FxScriptEngine> fxScripts_;
    std::optional<korr::ChannelScriptEngine> channelScripts_;
    std::shared_ptr<Session> session_;
    // What the mediator's windows ask of the program (verify, baud rate).
    std::unique_ptr<EcuMediatorWindowHost> mediatorWindowHost_;
    std::unique_ptr<MediatorWindows> mediatorWindows_;
    std::unique_ptr<EcuMediator> mediator_;
    wxWeakRef<MainDocumentPanel> documentPanel_;
    wxWeakRef<WorkspaceDockArea> dockArea_;
    wxWeakRef<StatusBar> statusBar_;
    std::unique_ptr<AppActions> actions_;
    wxWeakRef<korr::gui::wx::AuiToolBar> toolBar_;
    korr::gui::wx::MenuBar* menuBar_ = nullptr;
    MainMenus menus_;
    bool wizardsRebuildPending_ = false;
    int wizardsRebuilds_ = 0;
    bool autoStoreGuard_ = false;
    std::shared_ptr<StateCommands> stateCommands_;
    CommandStateSnapshot commandState_;
    // The wizards' host outlives the model it is handed to.
    std::unique_ptr<IUserWizardHost> wizardHost_;
    std::unique_ptr<UserWizardModel> wizardModel_;
    MeasurementRateButton* rateButton_ = nullptr;
    wxWeakRef<EcuInfoDialog> ecuInfo_;
    wxWeakRef<InstalledEcuDialog> installedEcus_;
    // Gives each living job of the list its release.
    static void releasePcLoggingExports(std::vector<korr::GuardedPtr<Job>> jobs);
    // The PC log exports of automation, each holding one reference.
    std::vector<korr::GuardedPtr<Job>> pcLoggingExports_;
    wxWeakRef<UserScalarConfigDialog> unitsDialog_;
    bool unitsDialogFollows_ = false;
    bool ecuInfoFollows_ = false;
    std::unique_ptr<vellora::ZEthernetBroadcastListener> ethernetListener_;
    korr::GuardedPtr<EthernetDiagnosticsDialog> ethernetDiagnostics_;
    korr::GuardedPtr<OutputConfigDialog> outputConfig_;
    korr::GuardedPtr<DiagnosticsFrame> diagnostics_;
    std::unique_ptr<EthernetNotices> ethernetNotices_;
    std::vector<korr::SignalConnectionTemporary> connections_;
    korr::SignalConnectionTemporary animConnection_;
    // The object selection dialogs the work pages' add operations and the
    // add commands pick maps, tables and channels in (shared with every
    // work page the frame makes).
    std::shared_ptr<ViewPickers> viewPickers_;
    // The pickers' wizard tree from the wizard model; goes first.
    std::shared_ptr<void> wizardTreeHook_;
    // The parameter lists' waveforms and scripts drive the running
    // simulator while the frame lives.
    std::shared_ptr<void> simulatedChannels_;
    bool animTimerTaken_ = false;
    bool built_ = false;
    bool coarseEdit_ = false;
    // Answers the value editors' edit-mode query while the frame lives.
    std::optional<korr::ScopedHook<korr::EditModeQueryHook>> editModeQuery_;
    // Programs modifiers into their maps (Parameter::programMap) with the
    // frame's mediator and session while the frame lives.
    std::optional<korr::ScopedHook<vellora::MapProgrammerHook>> mapProgrammer_;
    // Opens the dialogs' help topics while the frame lives.
    std::optional<korr::ScopedHook<korr::ContextHelpHook>> helpViewer_;
    bool helpGeneration_ = false;
    bool layoutReady_ = false;
    bool startPagePending_ = false;
    bool tornDown_ = false;
    std::uint32_t fullScreenOptions_ = kDefaultFullScreenOptions;
    wxWeakRef<wxTopLevelWindow> preferences_;
    // The modeless windows of the commands, while they are open.
    std::map<std::string, wxWeakRef<wxTopLevelWindow>, std::less<>> commandWindows_;
    // Reading the recent-file list announces it: the rebuild ignores that.
    bool rebuildingRecentFiles_ = false;
    int redrawLocks_ = 0;

    static AppMainFrame* instance_;
};

} // namespace txcore
