#include "app/frame/AppMainFrame.h"
#include "app/frame/FileDropTarget.h"
#include "app/frame/FrameCompare.h"
#include "app/frame/FrameStatePaneSource.h"

#include "app/calibration_tools/UserScalarConfigDialog.h"
#include "app/calmodel/EcuProgramMap.h"
#include "app/calmodel/ModelManager.h"
#include "app/comms_monitor/CommsMonitorPanel.h"
#include "app/controllers/ControllerManager.h"
#include "app/docking/DockDocument.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/frame/AppActions.h"
#include "app/frame/DiagnosticsFrame.h"
#include "app/frame/FrameCalibrationBrowser.h"
#include "app/frame/FrameConversion.h"
#include "app/frame/FrameFirmware.h"
#include "app/frame/FrameLayouts.h"
#include "app/frame/FrameLogging.h"
#include "app/frame/FramePackages.h"
#include "app/frame/FrameScriptHost.h"
#include "app/frame/FrameTools.h"
#include "app/frame/FrameViewExplorer.h"
#include "app/frame/FrameWizards.h"
#include "app/frame/IconDialog.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/SimulatedChannelTarget.h"
#include "app/frame/StartPage.h"
#include "app/frame/StatusBar.h"
#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/windows/EcuInfoPanel.h"
#include "app/installation/windows/InstalledEcuDialog.h"
#include "app/installation/windows/InstalledEcuPanel.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "app/logging/Job.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/mediator/CommsCapture.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/mediator/windows/EcuMediatorWindowHost.h"
#include "app/mediator/windows/EthernetDiagnosticsDialog.h"
#include "app/mediator/windows/MeasurementRateButton.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "app/mediator/windows/OutputConfigDialog.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_views/FuelUnits.h"
#include "app/script_tools/FormulaEditor.h"
#include "app/scripting/AppScript.h"
#include "app/session/Session.h"
#include "app/settings/KeyModeConfig.h"
#include "app/settings/UserSettings.h"
#include "app/status_panes/StatePanes.h"
#include "app/views/AppView.h"
#include "app/views/AppViewCommandTable.h"
#include "app/views/IViewHost.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/WizardViews.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/UndoHistoryPanel.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/WorkPage.h"
#include "app/workspace/WorkPageViews.h"
#include "app/workspace/panels/A2LMessagesPanel.h"
#include "app/workspace/panels/NotesView.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AuiToolbarArt.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/Notification.h"

#include <exception>
#include <thread>
#include <utility>
#include <vector>
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;

AppMainFrame* AppMainFrame::instance_ = nullptr;

namespace {

const long kFrameStyle = wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN;

// The animation timer's worker stops ticking.
void stopTicks()
{
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        timer->thread().setPeriodMs(0);
}

AppMainFrame::PackageInstaller& packageInstaller()
{
    static AppMainFrame::PackageInstaller install;
    return install;
}

// The formula editor's object picker: the session's parameters, options,
// tables and maps.
vellora::MetaObject* pickFormulaObject(wxWindow* parent, IViewSession* viewSession)
{
    auto* session = dynamic_cast<Session*>(viewSession);
    korr::ModelManager* models = session ? session->modelManager() : nullptr;
    if (!models || !session->vdf())
        return nullptr;
    korr::VdfObjectSelectDialog dialog(parent, korr::translate(korr::String("Select Object")),
                                       session->vdf());
    dialog.setLists({models->parameterModel(), models->optionModel(), models->tableModel(),
                     models->mapModel()});
    if (dialog.run() != wxID_OK)
        return nullptr;
    return dialog.selectedObject();
}

} // namespace

wxIconBundle programIcons()
{
    wxIconBundle icons;
    for (const char* name : kProgramIconNames) {
        const wxBitmap bitmap = gw::loadBitmap(name);
        if (!bitmap.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}

// The frame as the views' host. The session change signal carries the
// view side of the frame's session.
class AppMainFrame::ViewHost : public IViewHost
{
public:
    explicit ViewHost(AppMainFrame& frame) : frame_(frame) {}

    void setLayoutModified() override { frame_.setLayoutChanged(); }
    bool helpGenerationMode() override { return frame_.helpGeneration(); }
    IViewSession* session() override { return frame_.session(); }
    korr::Signal<IViewSession*>& sessionChanged() override { return changed; }
    IViewPage* currentWorkPage() override;
    bool isDocumentLayoutLocked() override
    {
        return frame_.documentPanel() && frame_.documentPanel()->isLocked();
    }
    gw::Action* command(CommandId id) override
    {
        return frame_.actions() ? frame_.actions()->find(id) : nullptr;
    }
    gw::Action* commandByHelpId(std::string_view helpId) override
    {
        return frame_.actions() ? frame_.actions()->find(helpId) : nullptr;
    }
    void showProperties(korr::IPropertyProvider* provider, bool focus) override
    {
        if (PropertiesPanel* panel = frame_.showPropertiesPanel()) {
            panel->showProvider(provider, false);
            if (focus)
                panel->SetFocus();
        }
    }
    void forgetProperties(korr::IPropertyProvider* provider) override
    {
        if (PropertiesPanel* panel = PropertiesPanel::instance())
            panel->clearIfShowing(provider);
    }
    korr::String windowDescription(wxWindow* window) override
    {
        return window ? korr::String(window->GetName()) : korr::String();
    }
    // The formula editor, its Object tool picking from the session's
    // parameters, options, tables and maps.
    bool editFormula(wxWindow* parent, const korr::String& title, IViewSession* session,
                     const korr::String& text,
                     const std::function<void(const korr::String&)>& apply) override
    {
        return runFormulaEditor(parent ? parent : &frame_, title, session, text, apply,
                                &pickFormulaObject);
    }
    void addPcLoggingChannels(const std::vector<korr::String>& names) override
    {
        PCLoggingPanel* logging = names.empty() ? nullptr : frame_.showPcLogging(false);
        if (!logging)
            return;
        for (const korr::String& name : names) {
            bool listed = false;
            for (int i = 0; i < logging->channelCount() && !listed; ++i)
                listed = logging->channelName(i) == name;
            if (!listed)
                (void)logging->appendChannel(name);
        }
    }
    // The title of the layout's wizard with the id (a button's caption).
    korr::String wizardName(const std::string& id) override
    {
        return wizardTitleOf(frame_.wizardModel_.get(), id);
    }
    std::vector<std::string> wizardIds() override
    {
        return findableWizardIds(frame_.wizardModel_.get());
    }
    std::vector<std::string> commandIds() override
    {
        std::vector<std::string> ids;
        for (const CommandRow& row : commandTable())
            ids.emplace_back(row.id);
        return ids;
    }

    korr::Signal<IViewSession*> changed;

private:
    AppMainFrame& frame_;
};

PropertiesPanel* AppMainFrame::showPropertiesPanel()
{
    if (PropertiesPanel* live = PropertiesPanel::instance()) {
        live->Show();
        return live;
    }
    return showProperties(true);
}

CommsMonitorPanel* AppMainFrame::showCommsMonitor()
{
    if (CommsMonitorPanel* live = CommsMonitorPanel::instance()) {
        live->Show();
        return live;
    }
    return dynamic_cast<CommsMonitorPanel*>(showToolPanel(cmd::commsMonitor.id()));
}

EthernetDiagnosticsDialog* AppMainFrame::showEthernetDiagnostics()
{
    if (!ethernetDiagnostics_) {
        auto* dialog = new EthernetDiagnosticsDialog(this, ethernetListener_.get());
        dialog->destroyOnClose = true;
        ethernetDiagnostics_ = dialog;
    }
    ethernetDiagnostics_->Show();
    ethernetDiagnostics_->Raise();
    return ethernetDiagnostics_.get();
}

DiagnosticsFrame* AppMainFrame::onHelpDiagnostics()
{
    if (!diagnostics_)
        diagnostics_ = new DiagnosticsFrame(this);
    diagnostics_->Show();
    diagnostics_->Raise();
    return diagnostics_.get();
}

StartPageFrame* AppMainFrame::showStartPage()
{
    StartPageFrame* page = startPageFrame();
    if (!page) {
        page = new StartPageFrame(this);
        page->Hide();
        setStartPageFrame(page);
    }
    page->Show();
    page->Raise();
    return page;
}

void AppMainFrame::closeStartPage()
{
    txcore::closeStartPage();
}

void AppMainFrame::onSplashDestroyed()
{
    if (tornDown_ || !services_.userSettings.showStartPage())
        return;
    if (layoutReady_)
        showStartPage();
    else
        startPagePending_ = true;
}

korr::String AppMainFrame::traceLogPath() const
{
    return services_.traceLogPath ? services_.traceLogPath() : korr::String();
}

korr::String AppMainFrame::reportScratchFolder() const
{
    return services_.reportScratchFolder ? services_.reportScratchFolder() : korr::tempFolder();
}

OutputConfigDialog* AppMainFrame::showOutputConfig()
{
    if (OutputConfigDialog* open = outputConfig_.get())
        open->Destroy();
    auto* dialog = new OutputConfigDialog(this);
    dialog->destroyOnClose = true;
    outputConfig_ = dialog;
    dialog->setSession(session());
    sessionChanged.connect(dialog, [dialog](Session* now) { dialog->setSession(now); });
    dialog->Show();
    dialog->SetFocus();
    return dialog;
}

namespace {

// The view explorer, however it was made: by the View menu, or read with
// the workspace (which the tool windows do not keep).
ViewsPanel* liveViewsPanel()
{
    return dynamic_cast<ViewsPanel*>(wxWindow::FindWindowByName(wxString("ViewsPanel")));
}

} // namespace

class AppMainFrame::PartHost final : public FrameCalibrationBrowser::Host,
                                     public FrameViewExplorer::Host,
                                     public FramePackages::Host,
                                     public FrameScriptHost::Host,
                                     public FrameLogging::Host,
                                     public FrameTools::Host,
                                     public FrameLayouts::Host
{
public:
    explicit PartHost(AppMainFrame& frame) : frame_(frame) {}

    vellora::Ecu* ecu() override { return static_cast<IEthernetNoticeHost&>(frame_).ecu(); }
    Session* session() override { return frame_.session(); }
    IViewExplorer* explorerPanel() override
    {
        ViewsPanel* panel = liveViewsPanel();
        return panel ? &panel->explorer() : nullptr;
    }
    void installPackage(const korr::String& path) override
    {
        // Copied: the installer may enter another one while it runs.
        const PackageInstaller install = packageInstaller();
        if (install)
            install(frame_, path);
    }
    EcuMediator* mediator() override { return frame_.mediator(); }
    void connect() override { frame_.onConnect(); }
    void disconnect() override { frame_.onDisconnect(); }
    korr::UndoHandler& commandHistory() override { return frame_.commandHistory(); }
    void showFullScreen(bool on) override { frame_.showFullScreen(on); }
    bool isFullScreen() override { return frame_.IsFullScreen(); }
    PCLoggingPanel* showPcLogging(bool select) override { return frame_.showPcLogging(select); }
    LogTransportPanel* showLogTransport(bool select) override
    {
        return frame_.showLogTransport(select);
    }
    void setFrozen(bool on) override { frame_.setFrozen(on); }
    bool isFrozen() override { return frame_.isFrozen(); }
    void resetChannelMinMax() override { frame_.onResetChannelMinMax(); }
    void addStatusMessage(const korr::String& text, int kind, bool show) override
    {
        frame_.addStatusMessage(text, kind, show);
    }
    AppScript* appScript() override { return frame_.script_.get(); }
    korr::UserSettings& userSettings() override { return frame_.services_.userSettings; }
    MainDocumentPanel* documentPanel() override { return frame_.documentPanel(); }
    std::shared_ptr<Session> currentSession() override { return frame_.session_; }
    StatusBar* statusBar() override { return frame_.statusBar(); }
    void refreshCommandStates() override { frame_.refreshCommandStates(); }
    WorkspaceDockArea* dockArea() override { return frame_.dockArea(); }
    void updateTitle() override { frame_.updateTitle(); }
    UserWizardModel* wizardModel() override { return frame_.wizardModel_.get(); }
    AppActions* actions() override { return frame_.actions(); }
    gw::AuiToolBar* toolBar() override { return frame_.toolBar(); }
    gw::MenuPopup* layoutFileButtonsMenu() override { return frame_.menus_.layoutFileButtons; }
    bool frameReady() override { return frame_.frameReady(); }
    korr::String productName() override { return frame_.productName(); }
    void rebuildUserObjectMenu() override { frame_.rebuildUserObjectMenu(); }
    void rebuildWizardsMenu() override { frame_.rebuildWizardsMenu(); }
    void setStatusText(const korr::String& text) override { frame_.setStatusText(text); }
    bool closeCalibration(bool askToSave) override { return frame_.closeCalibration(askToSave); }
    void newSession() override { frame_.newSession(); }
    void showDefaultToolWindows() override { frame_.showDefaultToolWindows(); }
    bool virtualPotBoxOpen() override
    {
        wxTopLevelWindow* window = frame_.commandWindow(cmd::liveTrimContol);
        return window && window->IsShown();
    }
    void openVirtualPotBox() override
    {
        if (AppMainFrame::hasWindow(cmd::liveTrimContol))
            (void)frame_.showCommandWindow(cmd::liveTrimContol);
    }
    void archiveWarning(const korr::String& text) override { frame_.onArchiveWarning(text); }
    ILayoutModelHost* layoutModelHost() override { return &frame_.layoutModelHost(); }
    std::uint32_t fullScreenOptions() override { return frame_.fullScreenOptions_; }
    void setFullScreenOptionsRead(std::uint32_t options) override
    {
        frame_.fullScreenOptions_ = options;
    }
    void syncFullscreenChecks() override { frame_.syncFullscreenChecks(); }

private:
    AppMainFrame& frame_;
};

IViewPage* AppMainFrame::ViewHost::currentWorkPage()
{
    MainDocumentPanel* panel = frame_.documentPanel();
    IWorkPage* page = panel ? panel->currentWorkPage() : nullptr;
    return page;
}

AppMainFrame::AppMainFrame(const FrameServices& services)
    // 1. The frame: no parent, the product name, the standard style.
    : gw::Frame(nullptr, korr::String(korr::appName), kFrameStyle, "AppMainFrame",
                wxSize(500, 430)),
      services_(services), partHost_(std::make_unique<PartHost>(*this))
{
    step("construct", 1);
    // The frame's parts, each handed what it works with.
    calibrationBrowser_ = std::make_unique<FrameCalibrationBrowser>(
        FrameCalibrationBrowser::Context{*this, services_.userSettings, *partHost_});
    viewExplorer_ = std::make_unique<FrameViewExplorer>(
        FrameViewExplorer::Context{*this, sessionChanged, *partHost_});
    // The view explorer follows the frame's sessions: it docks in the
    // workspace, where no page hands it the frame's view host.
    sessionChanged.connect(this, [](Session* now) {
        if (ViewsPanel* explorer = liveViewsPanel())
            explorer->setSession(now);
    });
    packages_ = std::make_unique<FramePackages>(
        FramePackages::Context{*this, services_.userSettings, *partHost_});
    scriptHost_ = std::make_unique<FrameScriptHost>(FrameScriptHost::Context{*this, *partHost_});
    // Every script context the frame makes has it as its script host.
    fxScripts_.emplace(scriptHost_.get());
    channelScripts_.emplace(scriptHost_.get());
    logging_ = std::make_unique<FrameLogging>(
        FrameLogging::Context{*this, sessionChanged, pcLoggingStateChanged, *partHost_});
    tools_ = std::make_unique<FrameTools>(FrameTools::Context{*this, *partHost_});
    layouts_ = std::make_unique<FrameLayouts>(
        FrameLayouts::Context{*this, services_.userSettings, services_.helpGeneration, *partHost_});
    // The undo history panel, before the commands that open it are bound: it
    // shows the history of the main frame there is.
    registerUndoHistoryPanel([]() -> korr::CommandHistory* {
        AppMainFrame* frame = instance();
        return frame ? dynamic_cast<korr::CommandHistory*>(&frame->commandHistory()) : nullptr;
    });
    // 2. The script object and the frame timer (not started).
    script_ = std::make_unique<AppScript>(*scriptHost_);
    frameTimer_.SetOwner(this);
    step("construct", 2);
    // 3. The session change signal is a member; no session yet.
    step("construct", 3);
    // 4. The ECU mediator, with the frame as its host and file policy.
    {
        AppServices app(services_.appSettings, services_.userSettings);
        app.applicationName = korr::String(korr::appName);
        app.ecuServices = services_.ecuServices;
        app.installHandler = services_.installHandler;
        app.commandHistory =
            services_.commandHistory ? services_.commandHistory : &korr::CommandHistory::instance();
        app.saveUserSettings = [this] { services_.userSettings.save(); };
        app.user = &services_.userSettings;
        // Automated calls run in the silent mode: the mediator then asks no
        // one and answers its save prompt from the installed file-options
        // word, whose bits its answers share (the default word discards the
        // changes unasked; the prompt bit asks all the same).
        app.messageBoxesSuppressed = [] { return korr::gui::wx::SilentModeScope::active(); };
        app.unattendedAnswerFlags = [] { return korr::gui::wx::fileOptionsWord(); };
        // The process's comms capture records every frame of the connection
        // (the comms monitor shows it); without one nothing is recorded.
        try {
            app.commsCapture = CommsCapture::instance().logger();
            app.clearCommsCapture = [] { CommsCapture::instance().clear(); };
        } catch (const korr::Exception& error) {
            korr::logging::logError("Comms capture: ", error.message());
        }
        mediatorWindowHost_ =
            std::make_unique<EcuMediatorWindowHost>([this] { return mediator_.get(); });
        mediatorWindows_ = std::make_unique<MediatorWindows>(
            &services_.userSettings, services_.installHandler, mediatorWindowHost_.get());
        mediatorWindows_->portPanelOptions = services_.portPanelOptions;
        calibrationBrowser_->install(*mediatorWindows_);
        installConvertWizard(*this, *mediatorWindows_);
        installFirmwareWizard(*this, *mediatorWindows_);
        // A failed verification opens its comparison as a compare tab.
        mediatorWindows_->comparePanel = [this](const korr::String& title,
                                                vellora::ICalibration* source,
                                                vellora::ICalibration* destination) {
            openVerificationTab(*this, title, destination, source);
        };
        mediator_ = std::make_unique<EcuMediator>(std::move(app), *this, *this, *mediatorWindows_);
    }
    step("construct", 4);
    // 5. The flags and the full-screen options.
    helpGeneration_ = services_.helpGeneration;
    editModeQuery_.emplace([this] { return coarseEdit_; });
    connections_.push_back(korr::HoldModeHandler::instance().extremesReset.connect(
        this, [this] { resetParameterExtremes(); }));
    mapProgrammer_.emplace([this](vellora::Parameter& modifier) {
        return korr::programModifierMap(mediator(), session(), &modifier);
    });
    helpViewer_.emplace([this](int topic) { return openHelpTopic(topic); });
    simulatedChannels_ = installSimulatedChannelTarget();
    // What the work pages' add operations and the add commands ask the user
    // with: the object selection dialogs.
    viewPickers_ = std::make_shared<ViewPickers>();
    viewPickers_->objects = [](ObjectViewKind kind, IViewSession* viewSession, wxWindow* parent) {
        std::vector<vellora::MetaObject*> picked;
        auto* chosenFrom = dynamic_cast<Session*>(viewSession);
        switch (pickedObjects(kind)) {
        case PickedObjects::Maps:
            korr::pickMaps(parent, chosenFrom, picked);
            break;
        case PickedObjects::Tables:
            korr::pickTables(parent, chosenFrom, picked);
            break;
        case PickedObjects::ChannelTables:
            korr::pickChannelTables(parent, chosenFrom, picked);
            break;
        case PickedObjects::LogMaps:
            korr::pickLogMaps(parent, chosenFrom, picked);
            break;
        case PickedObjects::LogMapTargets:
            korr::pickLogMapTargets(parent, chosenFrom, picked);
            break;
        case PickedObjects::Table:
            if (vellora::MetaObject* table = korr::pickTable(parent, chosenFrom))
                picked.push_back(table);
            break;
        }
        return picked;
    };
    viewPickers_->selectObject = &korr::selectObjectInDialog;
    viewPickers_->channels = [](IViewSession* viewSession, wxWindow* parent) {
        std::vector<vellora::MetaObject*> picked;
        std::vector<vellora::Parameter*> channels;
        if (korr::pickChannels(parent, dynamic_cast<Session*>(viewSession), picked))
            for (vellora::MetaObject* object : picked)
                if (auto* channel = dynamic_cast<vellora::Parameter*>(object))
                    channels.push_back(channel);
        return channels;
    };
    fullScreenOptions_ = kDefaultFullScreenOptions;
    viewHost_ = std::make_shared<ViewHost>(*this);
    viewServices_.host = viewHost_.get();
    viewServices_.tabDialogs = this;
    viewServices_.dockHooks = services_.dockHooks;
    viewServices_.pageFactory = workPageFactory(
        services_.workPageScripts ? services_.workPageScripts(*scriptHost_) : WorkPageScriptMaker(),
        viewPickers_);
    viewFinder_ = services_.currentView;
    // Files dropped from the file manager open by their kind.
    SetDropTarget(new AppMainFrameFileDropTarget(this));
    step("construct", 5);
    // 6. The notification controller's main window (one per process).
    gw::NotificationController::instance().setMainWindow(this);
    step("construct", 6);
    // 7. Idle and update-UI events reach the frame.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE | wxWS_EX_PROCESS_UI_UPDATES);
    Bind(wxEVT_UPDATE_UI, &AppMainFrame::onUpdateUi, this, GetId());
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, [this](gw::SettingsChangedEvent& event) {
        onSettingsChanged();
        event.Skip();
    });
    step("construct", 7);
    // 8. The file drop target comes with the dropped-file handling.
    step("construct", 8);
    // 9. Package and status-message requests.
    connections_.push_back(packageRequested.connect(
        this, [this](const korr::String& path) { installPackageFile(path); }));
    connections_.push_back(
        statusMessageRequested.connect(this, [this](const korr::String& text, int kind, bool show) {
            addStatusMessage(text, kind, show);
        }));
    // A tab button's custom icon that no longer loads is an error message.
    setIconErrorReporter(
        [this](const korr::String& text) { statusMessageRequested.emit(text, 3, true); });
    step("construct", 9);
    // 10. The first session.
    {
        SessionServices sessionServices(services_.userSettings);
        sessionServices.frame = this;
        sessionServices.fxScripts = &*fxScripts_;
        sessionServices.channelScripts = &*channelScripts_;
        sessionServices.scriptHost = scriptHost_.get();
        session_ = std::make_shared<Session>(mediator_->ecu(), mediator_.get(), 0, sessionServices);
        connectSignals(session_.get());
    }
    step("construct", 10);
    // 11. The user wizards.
    wizardModel_ = std::make_unique<UserWizardModel>();
    wizardHost_ = makeFrameWizardHost(*this, services_.workPageScripts
                                                 ? services_.workPageScripts(*scriptHost_)
                                                 : WorkPageScriptMaker());
    wizardModel_->setHost(wizardHost_.get());
    connections_.push_back(wizardModel_->changed.connect(this, [this] { onWizardModelChanged(); }));
    wizardTreeHook_ = installWizardTree(viewPickers_, *wizardModel_);
    step("construct", 11);
    // 12. The system's GUI font.
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    step("construct", 12);
    // 13. The store of installed definitions exists and installs in the
    // current mode.
    {
        vellora::EcuInstallHandler& store = services_.installHandler
                                                ? *services_.installHandler
                                                : vellora::EcuInstallHandler::instance();
        const auto held = store.lock();
        store.setInstallationMode(vellora::EcuInstallHandler::InstallationMode::Current);
    }
    step("construct", 13);
    // 14. The program's icon and the background colour.
    SetIcons(programIcons());
    SetBackgroundColour(gw::systemColour(12));
    step("construct", 14);
    // 15. GTK gives no hook into the window manager's menu: Help and About
    // are reached through the menus.
    step("construct", 15);
    // 16.
    instance_ = this;
    step("construct", 16);
    // 17. The docking workspace.
    auto* area = new WorkspaceDockArea(this, services_.dockHooks);
    dockArea_ = area;
    area->setAllowMove(true);
    area->Refresh();
    area->setAllowResize(true);
    area->Refresh();
    step("construct", 17);
    // 18. The command table.
    {
        CommandRegistry commands;
        registerCommands(commands);
        actions_ = std::make_unique<AppActions>(this, commandBindings(commands));
    }
    // The fuel-map commands act on the active object view.
    korr::bindFuelCommands([this](CommandId id, AppActions::Handler handler) {
        return actions_->bindHandler(id, std::move(handler));
    });
    step("construct", 18);
    // 19 to 22. The tool bar, its tools and the measurement-rate button.
    buildToolBar();
    // 23. The full-screen checks have no commands yet; the menu bar.
    buildMenuBar();
    step("construct", 23);
    // 24. The sizer: tool bar over the workspace.
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        if (toolBar_)
            sizer->Add(toolBar_.get(), 0, wxEXPAND);
        sizer->Add(area, 1, wxEXPAND);
        SetSizer(sizer);
    }
    step("construct", 24);
    // 25. The status bar installs itself as the frame's.
    statusBar_ = new StatusBar(this);
    setStatusText(korr::String(korr::translate("Ready")));
    statusBar_->setSession(session_.get());
    // Every PC logging page announces its state through the frame's signal,
    // which the status bar's pane and the logging commands follow.
    logging_->followStates();
    // The state panes follow the frame's flags, the mediator, the hold and
    // the key mode; their double clicks change them.
    statePaneSource_ = std::make_unique<FrameStatePaneSource>(*this);
    statusBar_->attachPanes(*statePaneSource_);
    step("construct", 25);
    // 26. A new session, which makes the document panel.
    newSession();
    step("construct", 26);
    // 27.
    SetSize(wxSize(800, 600));
    SetMinSize(wxSize(200, 200));
    step("construct", 27);
    // 28. The saved window state and the title.
    restoreWindowState();
    syncFullscreenChecks();
    syncAutoSaveLayoutChecks();
    updateTitle();
    Layout();
    step("construct", 28);
    // 29. The start-up completion runs after the constructor returned.
    {
        wxWeakRef<AppMainFrame> self(this);
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
            if (self)
                self->completeStartup();
        }));
    }
    step("construct", 29);
    // 30. The ECU side asks for definitions through the ECU services'
    // lookup, which start-up installed; openVdf runs the same selection for
    // the frame's callers.
    step("construct", 30);
    // 31. Undo and redo follow the command history.
    syncUndoRedo();
    {
        korr::CommandHistory& history =
            services_.commandHistory ? *services_.commandHistory : korr::CommandHistory::instance();
        connections_.push_back(history.changed.connect(this, [this] { syncUndoRedo(); }));
    }
    step("construct", 31);
    // 32.
    for (CommandId id : {cmd::saveCalibration, cmd::openMatchingCalibration, cmd::disconnect,
                         cmd::ecuStoreChanges, cmd::autoStore})
        actions_->setEnabled(id, false);
    refreshPortCommands();
    refreshCommands();
    step("construct", 32);
    // 33. The key mode's check mark.
    connections_.push_back(
        korr::KeyModeConfig::instance().enabledChanged.connect(this, [this](bool on) {
            if (actions_)
                actions_->find(cmd::keymodeEnable)->setChecked(on);
        }));
    step("construct", 33);
    // 34. The animation timer drives the periodic tick.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared()) {
        animTimerTaken_ = true;
        animConnection_ = timer->tick.connect(this, [this] { onPeriodicTick(); });
    }
    step("construct", 34);
    // 35. The Ethernet discovery and its notices.
    ethernetListener_ =
        std::make_unique<vellora::ZEthernetBroadcastListener>(services_.ethernetListener);
    ethernetNotices_ =
        std::make_unique<EthernetNotices>(*this, services_.userSettings, *ethernetListener_);
    ethernetListener_->beaconReceived.connect(
        this, [this](const vellora::ZEthernetBroadcast& b) { onEthernetBroadcast(b); });
    ethernetListener_->firewallStatusChanged.connect(
        this, [this](const vellora::ZEthernetFirewallStatus& s) { onEthernetFirewallStatus(s); });
    ethernetListener_->errorText.connect(
        this, [this](const korr::String& text) { showEthernetError(text); });
    step("construct", 35);
    if (actions_)
        logging_->bindCommands(*actions_, mediatorWindows_.get());
    // The beta channel's check shows the stored choice (asking nothing
    // before the layout is ready).
    if (actions_)
        AppActions::setChecked(
            actions_->find(cmd::updateUseBetaChannel),
            services_.userSettings
                .value(korr::String("update_use_beta_channel"), korr::Variant(false))
                .toBool());
    // The user's shortcuts, once every command and menu is there; the
    // command line's files open later, in completeStartup.
    if (actions_)
        actions_->applyUserActions();
    built_ = true;

    Bind(wxEVT_CLOSE_WINDOW, &AppMainFrame::onClose, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Layout();
        event.Skip();
    });
}

AppMainFrame::~AppMainFrame()
{
    setIconErrorReporter({});
    // 1.
    if (animTimerTaken_)
        stopTicks();
    step("destroy", 1);
    // 2. The exports held go on without the frame's reference.
    releasePcLoggingExports(std::exchange(pcLoggingExports_, {}));
    step("destroy", 2);
    // 3.
    if (services_.releaseUpdater)
        services_.releaseUpdater();
    step("destroy", 3);
    // 4.
    if (!tornDown_)
        shutdown();
    if (mediator_)
        mediator_->closeConnectionAndWait();
    step("destroy", 4);
    // 5. The notices go with their listener.
    ethernetNotices_.reset();
    ethernetListener_.reset();
    step("destroy", 5);
    // 6.
    if (GetSizer() && dockArea_)
        GetSizer()->Detach(dockArea_.get());
    step("destroy", 6);
    // 7.
    gw::ActionHandler::instance().removeWindow(this);
    if (toolBar_)
        gw::ActionHandler::instance().unregisterAuiToolBar(toolBar_.get());
    step("destroy", 7);
    // 8.
    korr::KeyModeConfig::destroyInstance();
    step("destroy", 8);
    // 9. The on-demand windows are children and went with them.
    step("destroy", 9);
    // 10. The run's temporary folder; errors are ignored.
    try {
        if (services_.deleteTempFolder)
            services_.deleteTempFolder();
        else
            korr::deleteTempFolder();
    } catch (...) {
    }
    step("destroy", 10);
    // 11.
    if (instance_ == this)
        instance_ = nullptr;
    step("destroy", 11);
    animConnection_.disconnect();
    for (korr::SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
}

void AppMainFrame::step(const char* kind, int number)
{
    if (services_.stepObserver)
        services_.stepObserver(std::string(kind) + " " + std::to_string(number));
}

void AppMainFrame::buildToolBar()
{
    // 19.
    auto* bar = new gw::AuiToolBar(this, wxAUI_TB_NO_AUTORESIZE | wxAUI_TB_PLAIN_BACKGROUND);
    bar->SetArtProvider(new gw::AuiToolbarArt);
    bar->SetBackgroundColour(gw::systemColour(15));
    bar->SetForegroundColour(gw::systemColour(18));
    toolBar_ = bar;
    step("construct", 19);
    // 20.
    const int tools = addToolGroups(
        mainToolBarGroups(), [&](CommandId id) { return actions_->addToolBarTool(id, *bar); },
        [&] { bar->AddSeparator(); });
    step("construct", 20);
    // 21.
    rateButton_ = new MeasurementRateButton(bar, &services_.userSettings);
    bar->AddControl(rateButton_, wxString());
    step("construct", 21);
    // 22. An empty bar goes (the button alone is no tool).
    if (tools > 0) {
        bar->Realize();
    } else {
        gw::ActionHandler::instance().unregisterAuiToolBar(bar);
        rateButton_ = nullptr;
        bar->Destroy();
        toolBar_ = nullptr;
    }
    step("construct", 22);
}

vellora::Ecu* AppMainFrame::mediatorEcu() const
{
    return mediator_ ? mediator_->ecu() : nullptr;
}

void AppMainFrame::connectSignals(Session* session)
{
    if (!session || !session->ecu())
        return;
    // The user objects' changes rebuild their part of the menu.
    if (korr::ModelManager* models = session->modelManager()) {
        connections_.push_back(models->userObjectAdded.connect(
            this, [this](vellora::MetaObject*) { rebuildUserObjectMenu(); }));
        connections_.push_back(models->userObjectRemoved.connect(
            this, [this](vellora::MetaObject*) { rebuildUserObjectMenu(); }));
    }
    // A coming definition reset closes the user wizards' own windows.
    connections_.push_back(session->ecu()->definitionAboutToReset.connect(this, [this] {
        if (wizardModel_)
            wizardModel_->closeWizardWindows();
    }));
}

void AppMainFrame::newSession()
{
    // The working layout of the definition that leaves.
    layouts_->forgetLastLoadedLayout();
    if (documentPanel_ && mediatorEcu() && mediatorEcu()->vdf() && session_ && built_)
        (void)storeWorkingLayout();
    SessionServices sessionServices(services_.userSettings);
    sessionServices.frame = this;
    sessionServices.fxScripts = &*fxScripts_;
    sessionServices.channelScripts = &*channelScripts_;
    sessionServices.scriptHost = scriptHost_.get();
    auto fresh = std::make_shared<Session>(ecu(), mediator_.get(), 0, sessionServices);
    std::shared_ptr<Session> old = std::exchange(session_, fresh);
    connectSignals(session_.get());
    if (documentPanel_) {
        documentPanel_->dockIntoWorkspace();
        documentPanel_->clearPages();
    } else {
        createDocumentPanel();
    }
    if (wizardModel_)
        wizardModel_->closeWizardWindows();
    if (statusBar_)
        statusBar_->setSession(session_.get());
    ControllerManager::instance().setSession(session_.get());
    // The docked tool panels work on the frame's session: the new one
    // before the old one goes.
    if (tools_)
        tools_->giveSession(session_.get());
    sessionChanged.emit(session_.get());
    viewHost_->changed.emit(session_.get());
    // The old session outlives the signal.
    old.reset();
}

void AppMainFrame::createDocumentPanel()
{
    // The workspace file names the panel by its class: written and read
    // through the view registry.
    MainDocumentPanel::registerView();
    // It docks itself into the workspace as its document.
    documentPanel_ = new MainDocumentPanel(dockArea_.get(), viewServices_, this);
    // Every change of its tabs and groups wants the working layout stored.
    connections_.push_back(documentPanel_->changed.connect(this, [this] { setLayoutChanged(); }));
}

void AppMainFrame::onClose(wxCloseEvent& event)
{
    // 1. A Cancel at the save prompt keeps the frame when the close may be
    // vetoed.
    if (mediator_ && !mediator_->checkAndPromptSave() && event.CanVeto()) {
        event.Veto();
        step("close", 1);
        return;
    }
    step("close", 1);
    // 2. The window's default handling destroys the frame afterwards.
    event.Skip();
    step("close", 2);
    if (!mediator_)
        return;
    // 3.
    wxBusyCursor busy;
    stopAnimationTimer();
    step("close", 3);
    mediator_->closeConnectionAndWait();
    step("close", 4);
    frameTimer_.Stop();
    step("close", 5);
    // The working layout, the workspace ("workspace.xml") and the window
    // state are stored by the layout work.
    storeOnClose();
    if (services_.storeOnClose)
        services_.storeOnClose();
    step("close", 6);
    shutdown();
    step("close", 7);
}

void AppMainFrame::stopAnimationTimer()
{
    if (animTimerTaken_)
        stopTicks();
}

void AppMainFrame::shutdown()
{
    if (tornDown_)
        return;
    // 1.
    tornDown_ = true;
    logging_->stopFollowingStates();
    step("shutdown", 1);
    // 2.
    stopAnimationTimer();
    step("shutdown", 2);
    // 3.
    if (mediator_)
        mediator_->closeConnectionAndWait();
    step("shutdown", 3);
    // 4.
    frameTimer_.Stop();
    step("shutdown", 4);
    // 5.
    if (dockArea_)
        dockArea_->clear();
    step("shutdown", 5);
    // 6. The on-demand windows are children.
    step("shutdown", 6);
    // 7.
    if (statusBar_)
        SetStatusBar(nullptr);
    // A detached menu bar is no longer the frame's to delete, and the
    // toolkit keeps a reference to its widget for a later attach: deleted
    // here, or it and every menu item stay alive after the frame.
    wxMenuBar* bar = GetMenuBar();
    SetMenuBar(nullptr);
    delete bar;
    DestroyChildren();
    menuBar_ = nullptr;
    menus_ = MainMenus();
    rateButton_ = nullptr;
    step("shutdown", 7);
    // 8.
    ControllerManager::instance().setSession(nullptr);
    step("shutdown", 8);
    // 9.
    session_.reset();
    step("shutdown", 9);
    // 10.
    mediator_.reset();
    step("shutdown", 10);
    // 11.
    stateCommands_.reset();
    actions_.reset();
    step("shutdown", 11);
    // 12.
    gw::ActionHandler::instance().clear();
    step("shutdown", 12);
    // 13. The built menu bar was installed and went with the children.
    step("shutdown", 13);
}

bool AppMainFrame::Destroy()
{
    if (mediator_)
        mediator_->closeConnection();
    return gw::Frame::Destroy();
}

void AppMainFrame::closeConnectionAndWait()
{
    if (mediator_)
        mediator_->closeConnectionAndWait();
}

void AppMainFrame::onExit()
{
    // A close that can be vetoed: a Cancel at the save prompt keeps the
    // frame and the edits.
    Close(false);
}

void AppMainFrame::showFullScreen(bool on)
{
    const std::uint32_t f = fullScreenOptions_;
    long style = wxFULLSCREEN_ALL;
    if (f & kKeepMenuBar)
        style &= ~wxFULLSCREEN_NOMENUBAR;
    if (f & kKeepToolBar)
        style &= ~wxFULLSCREEN_NOTOOLBAR;
    if (f & kKeepStatusBar)
        style &= ~wxFULLSCREEN_NOSTATUSBAR;
    ShowFullScreen(on, style);
    if (toolBar_ && GetSizer())
        GetSizer()->Show(toolBar_.get(), !on || (f & kKeepToolBar));
    Layout();
}

bool AppMainFrame::closeCalibration(bool askToSave)
{
    if (askToSave && mediator_ && !mediator_->checkAndPromptSave())
        return false;
    wxWindowUpdateLocker lock(this);
    newSession();
    if (mediator_) {
        if (vellora::Ecu* e = mediator_->ecu())
            e->setCalibration(nullptr);
        mediator_->resetFileName();
    }
    return true;
}

std::shared_ptr<vellora::Vdf> AppMainFrame::openVdf(const vellora::EcuIdentity& identity)
{
    const auto select = [this, &identity]() -> std::shared_ptr<vellora::Vdf> {
        if (!services_.selectDefinition)
            return nullptr;
        static const std::shared_ptr<vellora::Vdf> none;
        return services_.selectDefinition(identity, mediator_ ? mediator_->definition() : none);
    };
    if (wxThread::IsMain())
        return select();
    std::shared_ptr<vellora::Vdf> result;
    std::exception_ptr failure;
    korr::sendDelegate(
        [&] {
            try {
                result = select();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        services_.openVdfTimeout);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

void AppMainFrame::onConnect()
{
    if (mediator_)
        mediator_->doConnect();
}

void AppMainFrame::onDisconnect()
{
    if (mediator_)
        mediator_->closeConnection();
}

void AppMainFrame::showEcuInfo()
{
    if (EcuInfoDialog* open = ecuInfo_.get()) {
        open->Show();
        open->Raise();
        return;
    }
    auto* dialog = new EcuInfoDialog(this, &services_.appSettings);
    ecuInfo_ = dialog;
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
    dialog->setMediator(session_ ? session_->mediator() : nullptr);
    // A later session's mediator (none for no session) while it lives.
    if (!ecuInfoFollows_) {
        ecuInfoFollows_ = true;
        connections_.push_back(sessionChanged.connect(this, [this](Session* session) {
            if (EcuInfoDialog* open = ecuInfo_.get())
                open->setMediator(session ? session->mediator() : nullptr);
        }));
    }
    dialog->Show();
}

void AppMainFrame::onInstallEcu()
{
    if (InstalledEcuDialog* open = installedEcus_.get()) {
        open->Show();
        open->Raise();
        return;
    }
    auto* dialog = new InstalledEcuDialog(this, services_.installHandler);
    installedEcus_ = dialog;
    // An A2L file chosen there lists what its readings report in "A2L
    // Messages": the reading before it is installed, and the load of the
    // installed definition through the application's selection.
    InstalledEcuPanel* panel = dialog->panel();
    panel->installAction = [this, panel] {
        WxInstallPrompts prompts(panel);
        prompts.a2lMessages = [this](const std::vector<A2lLoadMessage>& messages) {
            showA2LLoadMessages(messages, showA2LMessages());
        };
        vellora::InstalledEcu installed;
        if (ChooseAndInstallEcuDefinition(vellora::EcuIdentity(), prompts, &installed, true) &&
            services_.selectDefinition)
            (void)services_.selectDefinition(installed.identity, nullptr);
    };
    dialog->Show();
}

void AppMainFrame::showUnitsDialog()
{
    if (UserScalarConfigDialog* open = unitsDialog_.get()) {
        open->Show();
        open->Raise();
        return;
    }
    auto* dialog = new UserScalarConfigDialog(this, services_.userSettings);
    unitsDialog_ = dialog;
    if (!unitsDialogFollows_) {
        unitsDialogFollows_ = true;
        connections_.push_back(sessionChanged.connect(this, [this](Session* session) {
            if (UserScalarConfigDialog* open = unitsDialog_.get())
                open->setSession(session);
        }));
    }
    dialog->Show();
    dialog->setSession(session_.get());
}

void AppMainFrame::setStatusText(const korr::String& text)
{
    if (statusBar_)
        statusBar_->SetStatusText(text, 0);
}

korr::String AppMainFrame::productName()
{
    return korr::String(korr::appName);
}

korr::String AppMainFrame::productName() const
{
    return korr::String(korr::appName);
}

void AppMainFrame::flushTraceLog()
{
    korr::logging::flushLog();
}

void AppMainFrame::showNoEthernetRepliesHint()
{
    if (ethernetNotices_)
        ethernetNotices_->showEthernetNoReplies();
}

namespace {

// The icon picker as the tab dialogs' chooser: an icon they hold is
// preselected by its resource name, and the chosen entry's icon is answered.
class PickerIconDialog : public IIconDialog
{
public:
    PickerIconDialog(wxWindow* parent, const korr::String& title, korr::UserSettings& settings)
        : picker_(new IconDialog(parent, title, IconDialog::Small))
    {
        picker_->setUserSettings(&settings);
    }
    ~PickerIconDialog() override { picker_->Destroy(); }
    void setIcon(const korr::gui::wx::Icon& icon) override { picker_->selectIcon(icon); }
    korr::DialogAnswer showModal() override
    {
        return picker_->runModal() == wxID_OK ? korr::DialogAnswer::Ok : korr::DialogAnswer::Cancel;
    }
    korr::gui::wx::Icon icon() const override { return picker_->selectedItem().icon(); }

private:
    IconDialog* picker_;
};

} // namespace

std::unique_ptr<IIconDialog> AppMainFrame::createIconDialog(wxWindow* parent,
                                                            const korr::String& title)
{
    return std::make_unique<PickerIconDialog>(parent ? parent : this, title,
                                              services_.userSettings);
}

vellora::FormulaContext* AppMainFrame::formulaContext()
{
    return session_ ? session_->formulaContext() : nullptr;
}

void AppMainFrame::connectEcu()
{
    onConnect();
}

IScriptHost& AppMainFrame::scriptHost()
{
    return *scriptHost_;
}

korr::UndoHandler& AppMainFrame::commandHistory()
{
    return services_.commandHistory ? *services_.commandHistory : korr::CommandHistory::instance();
}

void AppMainFrame::refreshCommands()
{
    if (!actions_ || !mediator_)
        return;
    refreshCommandStates();
}

void AppMainFrame::lockRedraw()
{
    if (redrawLocks_++ == 0)
        Freeze();
}

void AppMainFrame::unlockRedraw()
{
    if (redrawLocks_ > 0 && --redrawLocks_ == 0)
        Thaw();
}

void AppMainFrame::setStatusProgress(double fraction)
{
    if (statusBar_)
        statusBar_->setProgress(fraction);
}

void AppMainFrame::handSessionToCommsMonitor()
{
    if (CommsMonitorPanel* monitor = CommsMonitorPanel::instance())
        monitor->setSession(session_.get());
}

void AppMainFrame::postToMainThread(std::function<void()> call)
{
    wxWeakRef<AppMainFrame> self(this);
    CallAfter([self, call = std::move(call)] {
        if (self && call)
            call();
    });
}

korr::String AppMainFrame::calibrationsFolder()
{
    return services_.userSettings.calibrationsFolder();
}

void AppMainFrame::registerPackageInstaller(PackageInstaller install)
{
    packageInstaller() = std::move(install);
}

bool AppMainFrame::hasPackageInstaller()
{
    return bool(packageInstaller());
}

void AppMainFrame::installPackageFile(const korr::String& path)
{
    packages_->installFile(path);
}

void AppMainFrame::onInstallPackage()
{
    packages_->chooseAndInstall();
}

wxWindow* AppMainFrame::showToolPanel(std::string_view command)
{
    return tools_->show(command);
}

bool AppMainFrame::toolPanelAvailable(std::string_view command)
{
    return FrameTools::available(command);
}

std::vector<std::string_view> AppMainFrame::toolPanelCommands()
{
    return FrameTools::commands();
}

wxWindow* AppMainFrame::toolPanel(std::string_view command) const
{
    return tools_->panel(command);
}

wxWindow* AppMainFrame::showStatusPanel()
{
    return tools_->showStatusPanel();
}

void AppMainFrame::popUpStatus()
{
    if (!services_.userSettings.suppressStatusPopup())
        (void)showStatusPanel();
}

void AppMainFrame::resetConnectionViews()
{
    popUpStatus();
}

void AppMainFrame::saveNotesIfOpen()
{
    if (auto* notes = dynamic_cast<NotesViewBase*>(toolPanel(cmd::calibrationNotes.id())))
        notes->storeNotes();
}

void AppMainFrame::onArchiveWarning(const korr::String& text)
{
    popUpStatus();
    logMessage(text, vellora::CommsMsgInfo);
}

void AppMainFrame::logMessage(const korr::String& text, int level)
{
    if (EcuMediator* ecuMediator = mediator())
        ecuMediator->statusMessages().addMessage(text, level);
}

void AppMainFrame::showDefaultToolWindows()
{
    wxBusyCursor busy;
    for (CommandId id :
         {cmd::viewSelector, cmd::viewProperties, cmd::calibrationChecker, cmd::descriptions})
        (void)showToolPanel(id.id());
    if (PropertiesPanel* properties = showProperties(true))
        properties->SetFocus();
    if (services_.userSettings.showStatusInDefaultWorkspace())
        (void)showStatusPanel();
    // The status pane and the checker are the shown pages of their groups.
    for (CommandId id : {cmd::ecuStatus, cmd::calibrationChecker})
        if (wxWindow* panel = toolPanel(id.id()); panel && dockArea())
            if (DockComponent* docked = dockArea()->findByWindow(panel))
                docked->activateView(panel);
}

PropertiesPanel* AppMainFrame::showProperties(bool activate)
{
    return tools_->showProperties(activate);
}

wxWindow* AppMainFrame::showA2LMessages()
{
    return tools_->show(FrameTools::kA2LMessages);
}

PCLoggingPanel* AppMainFrame::showPcLogging(bool select)
{
    return logging_->showPcLogging(select);
}

void AppMainFrame::addPcLoggingExport(Job* job)
{
    korr::GuardedPtr<Job> held(job);
    if (!held)
        return;
    job->addRef();
    pcLoggingExports_.push_back(held);
    job->completed.connect(this, [this] {
        // Every job that died or has finished leaves the list; the others
        // keep their order. The references go after the list is settled: a
        // job may die of its release.
        std::vector<korr::GuardedPtr<Job>> done;
        std::vector<korr::GuardedPtr<Job>> running;
        for (korr::GuardedPtr<Job>& entry : pcLoggingExports_)
            (entry && !entry->isCompleted() ? running : done).push_back(std::move(entry));
        pcLoggingExports_ = std::move(running);
        releasePcLoggingExports(std::move(done));
    });
}

void AppMainFrame::releasePcLoggingExports(std::vector<korr::GuardedPtr<Job>> jobs)
{
    for (korr::GuardedPtr<Job>& entry : jobs)
        if (Job* job = entry.get())
            job->release();
}

int AppMainFrame::pcLoggingState() const
{
    return logging_->state();
}

InternalLoggingSetupDialog* AppMainFrame::internalLoggingSetup() const
{
    return logging_->internalLoggingSetup();
}

LogTransportPanel* AppMainFrame::showLogTransport(bool select)
{
    return logging_->showLogTransport(select);
}

void AppMainFrame::playbackLogFile(const korr::String& path)
{
    logging_->playbackLogFile(path);
}

void AppMainFrame::startPCLogging()
{
    scriptHost_->startPCLogging();
}

void AppMainFrame::stopPCLogging()
{
    scriptHost_->stopPCLogging();
}

void AppMainFrame::seekLogPlayback(std::int64_t positionNs)
{
    scriptHost_->seekLogPlayback(positionNs);
}

void AppMainFrame::showViewExplorerConfig()
{
    viewExplorer_->showConfig();
}

ViewsPanelConfigDialog* AppMainFrame::viewExplorerConfig() const
{
    return viewExplorer_->config();
}

korr::String AppMainFrame::calibrationFilePath(const korr::String& name, const korr::String& folder)
{
    return calibrationBrowser_->calibrationFilePath(name, folder);
}

bool AppMainFrame::keepCalNameAndFileNameSame()
{
    return services_.userSettings.options().matchCalnameAndFilename;
}

void AppMainFrame::onUpdateUi(wxUpdateUIEvent& event)
{
    refreshCommandStates();
    event.Skip();
}

void AppMainFrame::onPeriodicTick()
{
    if (tornDown_)
        return;
    // The pending repaints first, then the notices' tick.
    Update();
    if (ethernetNotices_)
        ethernetNotices_->onTick();
}

void AppMainFrame::onEthernetBroadcast(const vellora::ZEthernetBroadcast& broadcast)
{
    if (ethernetNotices_)
        ethernetNotices_->onBroadcast(broadcast);
}

void AppMainFrame::onEthernetFirewallStatus(const vellora::ZEthernetFirewallStatus& status)
{
    if (ethernetNotices_)
        ethernetNotices_->onFirewallStatus(status);
}

void AppMainFrame::showEthernetError(const korr::String& text)
{
    if (ethernetNotices_)
        ethernetNotices_->onError(text);
}

vellora::EcuInstallHandler& AppMainFrame::installStore() const
{
    return services_.installHandler ? *services_.installHandler
                                    : vellora::EcuInstallHandler::instance();
}

} // namespace txcore
