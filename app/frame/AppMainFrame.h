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
// factory in the view services of the document panel, the layout model's
// host, the script object's host, the current-view finder of the commands,
// the mediator's frame host and calibration-file policy, the document
// panel's host and the session's frame.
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
#include "app/docking/ITabDialogHost.h"
#include "app/frame/AppActions.h"
#include "app/frame/EthernetNotices.h"
#include "app/frame/FrameServices.h"
#include "app/frame/IDocumentPanelHost.h"
#include "app/frame/MainMenus.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/scripting/IAppScriptHost.h"
#include "app/session/ISessionFrame.h"
#include "app/value_editors/EditMode.h"
#include "app/views/ViewCommands.h"
#include "app/views/ViewServices.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/windows/Frame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <wx/iconbndl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class EcuMediator;
class wxCloseEvent;
class wxMenu;

namespace korr::gui::wx {
class AuiToolBar;
class MenuBar;
} // namespace korr::gui::wx

namespace vellora {
class Ecu;
class MetaObject;
class EcuIdentity;
class Vdf;
class ZEthernetBroadcastListener;
} // namespace vellora

namespace txcore {

class AppScript;
class EcuInfoDialog;
class MainDocumentPanel;
class MeasurementRateButton;
class MediatorWindows;
class Session;
class StatusBar;
class UserWizardModel;
class WorkspaceDockArea;

// The program's icon ("IDI_MAIN") at the sizes the program carries, smallest
// first: what the main frame gives the window manager for its title bar,
// task list and switcher.
inline constexpr const char* kProgramIconNames[] = {"IDI_MAIN.16x16.png", "IDI_MAIN.32x32.png",
                                                    "IDI_MAIN.48x48.png", "IDI_MAIN.128x128.png"};
wxIconBundle programIcons();

class AppMainFrame : public korr::gui::wx::Frame,
                     public ITabDialogHost,
                     public ILayoutModelHost,
                     public IAppScriptHost,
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
    const CurrentViewFinder& currentViewFinder() const { return viewFinder_; }
    std::uint32_t fullScreenOptions() const { return fullScreenOptions_; }
    bool helpGeneration() const { return helpGeneration_; }
    bool layoutChanged() const { return layoutChanged_; }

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
    // Opens a view of the registered class for the object on the current
    // work page; false (with a status message) when the class is not
    // registered or the frame cannot make it.
    bool openObjectView(const korr::String& viewClass, vellora::MetaObject* object);

    // ---- Command states ----
    // The enabled and checked states of the commands.
    void refreshCommandStates();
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
    void onSaveCalibration();
    void onSaveCalibrationAs();
    void onResetCalStates();
    void onResetRTC();
    void onAutoStore(bool checked);
    // The stress test's iterations for the answer to its question: none for
    // an empty answer (Cancel), 32 for one that is no whole number.
    static std::optional<int> writeTestIterations(const korr::String& answer);
    void onResetChannelMinMax();
    void onOpenCalibrationDropDown(bool checked, korr::gui::wx::ActionEventArgs& args);
    void onUploadCalToolDropDown(bool checked, korr::gui::wx::ActionEventArgs& args);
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
    void onViewTab(korr::gui::wx::ActionEventArgs& args);
    void onViewTabGroup(korr::gui::wx::ActionEventArgs& args);

    // ---- Signals of the frame ----
    korr::Signal<> freezeChanged;
    korr::Signal<> extendedLimitsChanged;
    korr::Signal<int> pcLoggingStateChanged;
    korr::Signal<> coarseEditChanged;
    korr::Signal<korr::String> packageRequested;
    korr::Signal<> shortcutsChanged;
    korr::Signal<korr::String, int, bool> statusMessageRequested;

    // ---- ITabDialogHost ----
    korr::String productName() override;
    std::unique_ptr<IIconDialog> createIconDialog(wxWindow* parent,
                                                  const korr::String& title) override;
    vellora::FormulaContext* formulaContext() override;

    // ---- ILayoutModelHost ----
    korr::gui::wx::TabControl* tabControl() override;
    wxWindow* rightSidebar() override { return nullptr; }
    wxWindow* bottomSidebar() override { return nullptr; }
    std::vector<ILayoutUserWizard*> userWizards() override { return {}; }

    // ---- IAppScriptHost and IEthernetNoticeHost ----
    // The mediator's connect.
    void connectEcu() override;
    void verifyCalibration() override;
    void closeConnection() override;
    korr::UndoHandler& commandHistory() override;

    // ---- IDocumentPanelHost and ISessionFrame ----
    WorkspaceDockArea* workspace() override { return dockArea(); }
    void setLayoutChanged() override { layoutChanged_ = true; }
    void showLayoutHierarchy() override {}
    wxWindow* frameWindow() override { return this; }
    void popUpStatus() override {}

    // ---- IMediatorFrameHost ----
    void refreshCommands() override;
    void definitionAndCalibrationChanged() override { onEcuVdfReset(); }
    void calibrationReset() override { onEcuCalReset(); }
    void autoStoreStateChanged(bool on) override { syncAutoStoreCheck(on); }
    void lockRedraw() override;
    void unlockRedraw() override;
    void setStatusProgress(double fraction) override;
    void postToMainThread(std::function<void()> call) override;

    void showNoEthernetRepliesHint() override;

    // ---- ICalibrationFilePolicy ----
    korr::String calibrationsFolder() override;

    // ---- IEthernetNoticeHost ----
    bool frameReady() const override { return built_ && !tornDown_; }
    vellora::Ecu* ecu() override { return mediator_ ? mediatorEcu() : nullptr; }
    void flushTraceLog() override;
    bool helpGenMode() const override { return helpGeneration_; }
    korr::String productName() const override;

private:
    class ViewHost;
    struct StateCommands;

    void step(const char* kind, int number);
    void buildToolBar();
    void createDocumentPanel();
    void onUpdateUi(wxUpdateUIEvent& event);
    AppActions::Bindings commandBindings();
    vellora::Ecu* mediatorEcu() const;
    void onPeriodicTick();
    void onEthernetBroadcast(const vellora::ZEthernetBroadcast& broadcast);
    void onEthernetFirewallStatus(const vellora::ZEthernetFirewallStatus& status);
    void showEthernetError(const korr::String& text);
    void completeStartup();
    void stopAnimationTimer();

    FrameServices services_;
    // The script object is declared first, so it goes last.
    std::unique_ptr<AppScript> script_;
    wxTimer frameTimer_;
    std::shared_ptr<ViewHost> viewHost_;
    ViewServices viewServices_;
    CurrentViewFinder viewFinder_;
    std::shared_ptr<Session> session_;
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
    std::unique_ptr<UserWizardModel> wizardModel_;
    MeasurementRateButton* rateButton_ = nullptr;
    wxWeakRef<EcuInfoDialog> ecuInfo_;
    bool ecuInfoFollows_ = false;
    std::unique_ptr<vellora::ZEthernetBroadcastListener> ethernetListener_;
    std::unique_ptr<EthernetNotices> ethernetNotices_;
    std::vector<korr::SignalConnectionTemporary> connections_;
    korr::SignalConnectionTemporary animConnection_;
    bool animTimerTaken_ = false;
    bool built_ = false;
    bool coarseEdit_ = false;
    // Answers the value editors' edit-mode query while the frame lives.
    std::optional<korr::ScopedHook<korr::EditModeQueryHook>> editModeQuery_;
    bool helpGeneration_ = false;
    bool layoutReady_ = false;
    bool tornDown_ = false;
    bool layoutChanged_ = false;
    std::uint32_t fullScreenOptions_ = kDefaultFullScreenOptions;
    int redrawLocks_ = 0;

    static AppMainFrame* instance_;
};

} // namespace txcore
