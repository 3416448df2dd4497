#include "app/startup/App.h"
#include "app/controllers_windows/ControllerWindows.h"
#include "app/graphs/CalibrationViews.h"

#include "analysis/logdata/AccessPrompt.h"
#include "analysis/logdata/TaskProgress.h"
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logger/setup/Wb10Setup.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/math/MathServices.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"
#include "app/analysis_views/windows/LayerIcons.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/PaletteDialog.h"
#include "app/analysis_views/windows/SetupAclPasswordDialog.h"
#include "app/automation/server/ComApplicationFactory.h"
#include "app/calibration_tools/CalibrationTools.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/comms_monitor/CommsMonitorPanel.h"
#include "app/audit/AuditServices.h"
#include "app/audit/AuditView.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/windows/SequencerView.h"
#include "app/docking/DockAutoHidePanel.h"
#include "app/docking/DockDropTracker.h"
#include "app/docking/DockSashHandle.h"
#include "app/docking/DockSizerOutline.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/file_operations/ComparePanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/EngineHistoryLogEcu.h"
#include "app/frame/FrameCatalogueHost.h"
#include "app/frame/FrameUserObjects.h"
#include "app/frame/FrameWizards.h"
#include "app/wizards/WizardViews.h"
#include "app/frame/FramePackageHost.h"
#include "app/frame/FramePackageInstallHost.h"
#include "app/frame/FrameServices.h"
#include "app/frame/commands/PlainCommands.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/help/HelpResources.h"
#include "app/installation/DefinitionLookupHook.h"
#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/EcuFileType.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/installation/windows/ImportTXv3SettingsDialog.h"
#include "app/installation/windows/InstallEcuSearchFlow.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/installation/windows/WxInstallPrompts.h"
#include "app/logging/windows/LoggingViews.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/preferences/KeyModeSetup.h"
#include "app/preferences/ActionConfigDialog.h"
#include "app/preferences/PreferencesDialog.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/ports/WindowlessSimulatorFront.h"
#include "app/script_tools/JSErrorDialog.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/ThemeMode.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator_ui/EcuSimFrame.h"
#include "app/telemetry_windows/TelemetryWindows.h"
#include "app/startup/CommandLine.h"
#include "app/startup/CrashHandler.h"
#include "app/startup/EcuServicesSetup.h"
#include "app/startup/HelpGenSetting.h"
#include "app/startup/ScreenTextMeasurer.h"
#include "app/startup/ShutDown.h"
#include "app/startup/SplashImage.h"
#include "app/startup/TraceLog.h"
#include "app/startup/UiObserver.h"
#include "app/tools/EditingTools.h"
#include "app/tools/LogMapControlView.h"
#include "app/value_editors/EditorControls.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/views/DockingViewClasses.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/ViewCatalogueHost.h"
#include "app/workspace/script/WorkPageScript.h"
#include "app/workspace/panels/A2LMessagesPanel.h"
#include "app/workspace/panels/ViewItemOperations.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/ports/CanDriverProbe.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/calibration/WriteRawCommand.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/ObjectKindNames.h"
#include "ecu/services/DefinitionOffer.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/controls/GradientPicker.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonBase.h"
#include "gui/widgets/NativeTheme.h"
#include "gui/widgets/ToolTipService.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ColourPickerDialog.h"
#include "gui/windows/GradientPickerDialog.h"
#include "platform/midi/MidiPorts.h"
#include "platform/process/NamedMutex.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <utility>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/tooltip.h>

namespace txcore {

namespace {

// Where the A2L loads of the application's definition lookups put their
// messages: the main frame's "A2L Messages" panel; before the frame exists
// (or after it went) the trace log.
txcore::A2lMessageSink a2lMessageSink(App& app)
{
    return [&app](const std::vector<txcore::A2lLoadMessage>& messages) {
        auto* frame = dynamic_cast<txcore::AppMainFrame*>(app.mainFrame());
        if (!frame) {
            txcore::traceA2lMessages(messages);
            return;
        }
        txcore::showA2LLoadMessages(messages, frame->showA2LMessages());
    };
}

const StartupHooks& hooks()
{
    return StartupHooksHook::get();
}

// What the construction and the early steps found before the GUI library
// started; OnInit reads it.
struct EarlyState
{
    // The crash reporter, from the early start-up to the shut-down's step
    // "uninstallCrashReporter" (kept to the end after a crash).
    std::optional<CrashReporterScope> crashReporter;
    bool prepared = false;
    bool earlyDone = false;
    bool interactive = true;
    std::unique_ptr<korr::platform::NamedMutex> instanceMutex;
    std::optional<korr::String> ignoredHelpGenValue;
    // The program's trace log, for the rest of the process.
    std::unique_ptr<korr::logging::ScopedGlobalLogger> traceLog;
};
EarlyState& early()
{
    static EarlyState state;
    return state;
}

const char* const kInstanceMutexName = "TXv4Mutex";
const char* const kHelpGenName = "KORR_HELPGEN_AUTOMATED";
// The maker's update server; the feeds are paths below it.
const char* const kUpdateServer = "https://updates.korr.example";

void logStep(const char* name)
{
    korr::logging::logInfo("App::OnInit: ", name);
}

} // namespace

struct StartupGuards
{
    // The registry of background tasks, built before anything reports.
    std::optional<lumo::TaskProgressHandler> taskProgress;
    std::optional<lumo::TaskProgressHandlerHook::Scope> taskProgressHook;
    // The icons of the layers in lists and menus.
    std::optional<lumo::WxLayerIconMaker> layerIcons;
    std::optional<lumo::LayerIconMakerHook::Scope> layerIconsHook;
    std::optional<korr::gui::wx::DefaultScreenTextMeasurer> textMeasurer;
    std::optional<korr::UserSettingsWindows> userSettingsWindows;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    // "ui_fps" is the animation timer's default rate: the settings read it
    // there and set it through the scope held here.
    std::optional<korr::gui::wx::AnimTimer::DefaultFrameRateScope> frameRate;
    std::optional<korr::UserSettings::UiRateAccessHook::Scope> uiRateAccess;
    // The docking framework's auto-hide frame count and the definition
    // installer's absolute-path flag, which the user settings read, write
    // and save there (the installer's only once it was made).
    korr::GuardedPtr<vellora::EcuInstallHandler> installer;
    std::optional<korr::UserSettings::HolderScope> heldSettings;
    std::optional<txcore::DefinitionSearchRunnerHook::Scope> searchRunner;
    std::optional<txcore::InstalledEcuPickerRunnerHook::Scope> pickerRunner;
    std::optional<txcore::WindowArchiverHook::Scope> viewArchiver;
    std::optional<korr::ModelCreatorHook::Scope> modelCreator;
    // The editing tools the calibration views open.
    std::optional<korr::EditorToolOpenersHook::Scope> editingTools;
    // The sequencer's step kinds, handed to the sequencer views.
    txcore::SeqItemKindRegistry sequencerKinds;
    // The audit graphs' node kinds and dialogs, handed to the audit views.
    txcore::AuditServices auditServices;
    std::optional<korr::gui::wx::ColourPicker::DialogRunnerHook::Scope> colourPickerDialog;
    std::optional<korr::gui::wx::GradientPicker::DialogRunnerHook::Scope> gradientPickerDialog;
    // The toolkit's controls that properties open as their editors.
    std::optional<korr::EditorControlsInstall> editorControls;
    // The simulator's windows, its front and message sink.
    std::shared_ptr<void> simulatorWindows;
    // The engine history log window of the ECU menu.
    std::shared_ptr<void> engineHistoryLogWindow;
    // The preferences window of the main frame.
    std::shared_ptr<void> preferencesWindow;
    // The key mode actions of the main frame and their configuration window.
    std::shared_ptr<txcore::KeyModeRegistration> keyModes;
    std::shared_ptr<void> actionConfigWindow;
    // The external controllers' windows, device kinds and device watch.
    std::shared_ptr<void> controllerWindows;
    // The view catalogue's way to the main frame's page and session.
    std::optional<txcore::ViewCatalogueHost> catalogueHost;
    std::optional<txcore::ViewCatalogueHostHook::Scope> catalogueHostHook;
    // The view explorer's item operations and the user objects' dialogs.
    std::optional<txcore::ViewItemOperations> viewItemOperations;
    std::shared_ptr<void> userObjectDialogs;
    // The user wizards' manager window.
    std::shared_ptr<void> wizardWindows;
    App::HelpGenerationLook helpGeneration;
    std::optional<lumo::LoggerSetupStu::DefaultContentScope> loggerSetupContent;
    // The program's log context: the log views of the workspace show it, and
    // the log transport takes its analysis services. Held here, it outlives
    // the main frame and every view in it (the guards go when the App goes).
    std::unique_ptr<lumo::LogContextImpl> logViewContext;
    std::optional<lumo::LogViewContextHook::Scope> logViewContextHook;
    // Every script error of the program goes to the "Script Error" window.
    std::optional<txcore::ScriptErrorDialogInstaller> scriptErrorDialog;
    // The analysis dialogs the context's hooks open, and the password prompt
    // of protected logs and logger setups.
    std::optional<lumo::ChannelPropertiesDialogs> channelPropertiesDialogs;
    std::optional<lumo::PaletteDialogs> paletteDialogs;
    // Update-UI events go only to the windows that ask for them.
    std::optional<korr::gui::wx::UiUpdateModeScope> uiUpdateMode;
};

App* App::instance_ = nullptr;
std::optional<int> App::earlyExitCode_;
bool App::helpGenMode_ = false;
bool App::helpGenFixedValues_ = false;
bool App::comStarted_ = false;
bool App::crashed_ = false;
bool App::relaunchElevated_ = false;
std::vector<korr::String> App::commandLineFiles_;

std::shared_ptr<const lumo::AnalysisServices>
installStartupHooks(txcore::DockHooks& dockHooks, const std::function<void()>& startJavaScript,
                    StartupGuards& guards)
{
    const auto run = [](const char* name, const auto& function) {
        korr::logging::logInfo("Startup: ", name);
        function();
    };
    // Before anything asks for CAN ports: the vendor libraries are loaded
    // and started once, here, with a trace line each.
    run("probeCanDrivers", [] { korr::probeCanDrivers(); });
    run("installTaskProgressHandler", [&] {
        guards.taskProgress.emplace();
        guards.taskProgressHook.emplace(&*guards.taskProgress);
    });
    run("installLayerIconMaker", [&] {
        guards.layerIcons.emplace();
        guards.layerIconsHook.emplace(&*guards.layerIcons);
    });
    run("registerDockingKinds", [] { txcore::registerDockingKinds(); });
    run("installDockSashFactory", [&] { txcore::installDockSashFactory(dockHooks); });
    run("installDockedWindowChrome", [&] { txcore::installDockedWindowChrome(dockHooks); });
    run("installDockSizerOutline", [&] { txcore::installDockSizerOutline(dockHooks); });
    run("installDockDropTracker", [&] { txcore::installDockDropTracker(dockHooks); });
    run("installViewArchiver", [&] { guards.viewArchiver.emplace(korr::archiveViewWindow); });
    run("registerDockingViewClasses", [] { txcore::registerDockingViewClasses(); });
    run("registerViewCatalogueClasses", [&] {
        txcore::registerViewCatalogueClasses();
        const auto frame = []() -> txcore::AppMainFrame* {
            App* app = App::instance();
            return app ? dynamic_cast<txcore::AppMainFrame*>(app->mainFrame()) : nullptr;
        };
        guards.catalogueHost.emplace(txcore::makeFrameCatalogueHost(frame));
        guards.catalogueHostHook.emplace(&*guards.catalogueHost);
    });
    run("registerPropertiesPanel", [] { txcore::registerPropertiesPanel(); });
    run("registerObjectKindNames", [] { vellora::registerObjectKindNames(); });
    run("registerMetaObjectModel", [&] { guards.modelCreator.emplace(korr::makeMetaObjectModel); });
    run("registerMetaGrid2", [] { korr::registerMetaGrid2(); });
    run("registerGridPanels", [] { korr::registerCalibrationViews(); });
    run("registerMetaObjectSelector", [] { korr::registerMetaObjectSelector(); });
    run("registerLogMapControlView", [] { korr::registerLogMapControlView(); });
    run("registerEditingTools", [&] {
        guards.editingTools.emplace(
            korr::withCalibrationTools(korr::withEditingTools(korr::EditorToolOpenersHook::get())));
    });
    run("registerFrameDialogs", [] { txcore::AppMainFrame::registerFrameDialogs(); });
    run("registerImportTXv3SettingsDialog", [] {
        txcore::AppMainFrame::registerDialog(
            txcore::cmd::importV3Setup, [](txcore::AppMainFrame& frame) {
                return txcore::makeImportTXv3SettingsDialog(&frame, frame.userSettings());
            });
    });
    run("registerPackageDialogs", [] { txcore::registerPackageDialogs(); });
    run("registerPackageInstall", [] { txcore::registerPackageInstall(); });
    run("registerLoggingViews", [] { txcore::registerLoggingViews(); });
    run("registerMediatorViews", [] { txcore::registerMediatorViews(); });
    run("registerDashboardViews", [] { txcore::registerDashboardViews(); });
    run("registerAuditViews", [&] { txcore::registerAuditViews(guards.auditServices); });
    run("registerTelemetryWindows", [] { txcore::registerTelemetryWindows(); });
    run("registerCompareViews", [] { txcore::registerCompareViews(); });
    run("registerUserObjectDialogs",
        [&] { guards.userObjectDialogs = txcore::registerUserObjectDialogs(); });
    run("registerWizardWindows", [&] { guards.wizardWindows = txcore::registerWizardWindows(); });
    run("registerWizardViews", [] { txcore::registerWizardViews(); });
    run("registerSequencer", [&] {
        txcore::registerSequencer(guards.sequencerKinds);
        txcore::registerSequencerViews(&guards.sequencerKinds);
    });
    run("registerWorkspacePanels", [&] {
        guards.viewItemOperations.emplace();
        txcore::registerWorkspacePanels(&*guards.viewItemOperations);
    });
    run("installScriptErrorDialog", [&] { guards.scriptErrorDialog.emplace(); });
    if (startJavaScript)
        startJavaScript();
    std::shared_ptr<const lumo::AnalysisServices> analysis;
    run("makeAnalysisServices",
        [&] { analysis = lumo::makeAnalysisServices(lumo::showSetupAclPasswordPrompt); });
    run("installLogViewContext", [&] {
        guards.logViewContextHook.reset();
        guards.logViewContext = std::make_unique<lumo::LogContextImpl>(analysis);
        guards.logViewContextHook.emplace(guards.logViewContext.get());
    });
    run("installAnalysisDialogs", [&] {
        guards.channelPropertiesDialogs.emplace();
        guards.paletteDialogs.emplace();
    });
    run("installLoggerSetupContent", [&] {
        const std::shared_ptr<lumo::LoggerSetupContentBuilder> content = lumo::loggerSetupContent();
        guards.loggerSetupContent.emplace(content);
        // A WB10 setup's assembly messages go to the log and to the status
        // messages of the frame's ECU mediator (the diagnostics window's and
        // the PC logging panel's list), on the main thread.
        lumo::installWb10Setups(*content, korr::String(), [](const korr::String& text) {
            const auto show = [text] {
                korr::logging::logWarning("WB10 setup: ", text);
                App* app = App::instance();
                auto* frame = app ? dynamic_cast<txcore::AppMainFrame*>(app->mainFrame()) : nullptr;
                if (frame && frame->mediator())
                    frame->mediator()->statusMessages().add(text, vellora::CommsMsgWarning);
            };
            if (korr::isMainThread())
                show();
            else if (wxTheApp)
                wxTheApp->CallAfter(show);
        });
    });
    run("installScreenTextMeasurer", [&] { guards.textMeasurer.emplace(); });
    run("installColourPickerDialog",
        [&] { guards.colourPickerDialog.emplace(korr::gui::wx::runColourPickerDialog); });
    run("installGradientPickerDialog",
        [&] { guards.gradientPickerDialog.emplace(korr::gui::wx::runGradientPickerDialog); });
    run("installEditorControls", [&] { guards.editorControls.emplace(); });
    run("installUserSettingsWindows", [&] { guards.userSettingsWindows.emplace(); });
    return analysis;
}

void App::prepareProcess()
{
    EarlyState& state = early();
    if (state.prepared)
        return;
    state.prepared = true;
    // Every instance holds it; a second one is never refused.
    state.instanceMutex = std::make_unique<korr::platform::NamedMutex>(kInstanceMutexName);
    const HelpGenSetting helpGen = readHelpGenSetting(
        std::getenv(kHelpGenName), korr::platform::NamedMutex::exists(kHelpGenName));
    helpGenMode_ = helpGen.on;
    state.ignoredHelpGenValue = helpGen.ignored;
}

std::optional<int> App::runEarlyStartup(const std::vector<korr::String>& arguments)
{
    prepareProcess();
    EarlyState& state = early();
    if (const auto& install = hooks().installCrashReporter) {
        if (!install())
            return 1;
    } else if (!checkCrashReporterVersion() || !state.crashReporter.emplace()) {
        state.crashReporter.reset();
        std::cerr << "txv4: the crash handler could not be installed" << std::endl;
        return 1;
    }
    if (helpGenRequested(arguments))
        helpGenMode_ = true;
    // Help generation keeps the user's own folders: there is no neutral user
    // to switch to. Its fixed values still apply.
    if (helpGenMode_) {
        helpGenFixedValues_ = true;
        vellora::setFixedRawWriteTimes(true);
    }
    (void)korr::applicationFolder();
    state.traceLog = korr::logging::setUpTraceLog();
    addCrashReportLogFile(korr::logging::traceLogPath());
    logStep("trace log");
    if (state.ignoredHelpGenValue)
        korr::logging::logWarning("App::App: ", kHelpGenName, " value \"",
                                  *state.ignoredHelpGenValue,
                                  "\" is not a bool; help generation stays off");
    if (helpGenMode_)
        logStep("help generation");
    txcore::setArchiveExtension(korr::String("ecudef"));
    logStep("command line");
    const CommandLineRole role = parseCommandLine(arguments);
    // The program loads no user settings before a one-shot role: every
    // entry has its setting's default.
    const korr::Settings noUserSettings;
    if (const std::optional<int> exitCode = runCommandLineRole(
            role, [&] { return makeEcuServices(noUserSettings); }, std::cout, std::cerr)) {
        korr::logging::flushLog();
        return exitCode;
    }
    for (const korr::String& file : role.files)
        korr::logging::logInfo("Command line file: ", file);
    commandLineFiles_ = role.files;
    state.interactive = role.interactive();
    comStarted_ = role.comStarted();
    state.earlyDone = true;
    return std::nullopt;
}

App::App()
    : updater(nullptr), guards_(std::make_unique<StartupGuards>()),
      dockHooks_(std::make_unique<txcore::DockHooks>())
{
    instance_ = this;
    prepareProcess();
}

App::~App()
{
    updateChannelWatch_.disconnect();
    installationServices_.reset();
    definitionLookup_.reset();
    installPrompts_.reset();
    // The hooks start-up installed go back to what was there before it.
    guards_.reset();
    if (shutDownRegistered_) {
        // The automation object, then the script platform and the crash
        // handler (both kept after a crash).
        shutDown_.runDestruction(crashed_);
        shutDown_.clear();
    } else if (ownComApplication) {
        static_cast<korr::ComUnknown*>(ownComApplication)->Release();
    }
    if (instance_ == this)
        instance_ = nullptr;
}

void App::step(const char* name)
{
    stepsRun_.emplace_back(name);
    logStep(name);
}

bool App::OnInit()
{
    // A start runs the display-free steps here; main has run them already
    // for the one-shot roles, which need no display.
    if (!early().earlyDone) {
        std::vector<korr::String> arguments;
        for (int i = 0; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        try {
            if (const std::optional<int> exitCode = runEarlyStartup(arguments)) {
                earlyExitCode_ = *exitCode;
                return false;
            }
        } catch (const std::exception& e) {
            // The trace log could not be opened: nothing is logged yet.
            std::cerr << "txv4: " << e.what() << std::endl;
            earlyExitCode_ = 1;
            return false;
        }
    }
    interactive = early().interactive;
    registerShutDownSteps();
    if (!runGuardedStartup())
        return false;
    // Only when a test that drives the program from outside asks for it.
    observer_ = UiObserver::fromEnvironment();
    return true;
}

bool App::runGuardedStartup()
{
    try {
        step("COM class object");
        // Registered in every start mode; a failure leaves the program
        // without its automation server and the start goes on.
        classObjects_ = std::make_unique<korr::ComClassObjects>();
        classRegistration_ = std::make_unique<korr::ComClassRegistration>(*classObjects_);
        if (korr::failed(classRegistration_->registerApplication()))
            korr::logging::logWarning("Startup: the automation class object is not registered");
        step("JSInitialize");
        analysisServices_ = installStartupHooks(
            *dockHooks_,
            [this] {
                korr::logging::logInfo("JSInitialize");
                // The engine starts when a script first needs it: a start
                // that runs none (the demo's) does without it.
                if (!mainJavaScriptIsolate()) {
                    startJavaScriptPlatformOnFirstUse();
                    javaScriptStarted_ = true;
                }
            },
            *guards_);
        step("vendor name");
        SetVendorName(korr::vendorName);
        applyDefinitionMakerName();
        applyTheme();
        loadInstallations();
        loadUserSettingsAndApply();
        step("window classes");
        korr::gui::wx::applyThemeToWindowClasses();
        installResources();
        if (interactive)
            showSplash();
        loadPrivateFonts();
        step("update UI");
        guards_->uiUpdateMode.emplace(korr::gui::wx::kProgramUiUpdateMode,
                                      korr::gui::wx::kProgramUiUpdateInterval);
        createMainFrame();
        return true;
    } catch (...) {
        destroySplash();
        try {
            korr::gui::wx::handleCurrentException();
        } catch (...) {
            // Not a std::exception, or out of memory: the start ends all the same.
        }
        return false;
    }
}

void App::applyTheme()
{
    step("theme");
    // No "theme.xml" (or no key in it) gives the dark theme; GTK's dark
    // variant and the dark system colours go in with it.
    bool dark = true;
    try {
        dark = korr::loadThemeMode();
    } catch (const std::runtime_error&) {
        // A damaged theme file keeps the dark theme.
        korr::gui::wx::applyThemeMode(1);
    }
    korr::logging::logInfo("App::OnInit: theme ", dark ? "dark" : "light");
}

void App::loadInstallations()
{
    step("ECU installations");
    try {
        if (hooks().obtainInstallations)
            hooks().obtainInstallations();
        else
            guards_->installer = &vellora::EcuInstallHandler::instance();
    } catch (const korr::Exception& e) {
        korr::String text = e.message();
        if (!e.detail().IsEmpty())
            text += korr::String("\n\n") + e.detail();
        korr::logging::logError("App::OnInit: ", text);
        if (hooks().showError)
            hooks().showError(text);
        else
            korr::gui::wx::showError(text);
    }
}

void App::loadUserSettingsAndApply()
{
    step("user settings");
    guards_->uiRateAccess.reset();
    guards_->uiRateAccess.emplace(korr::HeldValue<unsigned>{
        [] { return unsigned(korr::gui::wx::AnimTimer::defaultFrameRate()); },
        [this](unsigned fps) {
            // A rate of 0 keeps the one in effect; at most 1000.
            if (fps == 0)
                return;
            guards_->frameRate.reset();
            guards_->frameRate.emplace(int(std::min(fps, 1000u)));
        }});
    const auto holdSettings = [this](korr::UserSettings& user) {
        korr::UserSettings::Holders holders;
        holders.autoHideFrames = {
            [] { return unsigned(txcore::DockAutoHidePanel::autohideFrames()); },
            [](unsigned frames) { txcore::DockAutoHidePanel::setAutohideFrames(int(frames)); }};
        if (guards_->installer) {
            const korr::GuardedPtr<vellora::EcuInstallHandler> installer = guards_->installer;
            holders.vdfInstallAbsolutePath = {
                [installer] { return installer && installer->absolutePathFlag(); },
                [installer](bool on) {
                    if (installer)
                        installer->setAbsolutePathFlag(on);
                }};
        }
        guards_->heldSettings.reset();
        guards_->heldSettings.emplace(user, std::move(holders));
    };
    try {
        if (hooks().loadUserSettings) {
            userSettings_ = &hooks().loadUserSettings();
            if (auto* user = dynamic_cast<korr::UserSettings*>(userSettings_))
                holdSettings(*user);
        } else {
            korr::UserSettings& user = korr::UserSettings::instance();
            userSettings_ = &user;
            holdSettings(user);
            user.load();
            user.createUserFolders();
        }
    } catch (const std::runtime_error&) {
        // The defaults stay.
    }
    korr::ISettings& settings = this->settings();
    txcore::ScriptTimeLimit::applySettings(settings);
    korr::logging::logInfo("Startup: setUserSettingsAccessor");
    guards_->settingsAccessor.reset();
    guards_->settingsAccessor.emplace([this] { return &this->settings(); });
    // The ECU side's keys, the seed-and-key folder and the comms switches.
    ecuServices_ = makeEcuServices(settings);
    txcore::setArchiveExtension(ecuServices_->definitionArchiveExtension);
    installPrompts_ = std::make_unique<txcore::WxInstallPrompts>(nullptr);
    guards_->searchRunner.reset();
    guards_->searchRunner.emplace(txcore::definitionSearchWizardRunner(ecuServices_));
    guards_->pickerRunner.reset();
    guards_->pickerRunner.emplace(txcore::installedEcuPickerDialogRunner());
    definitionLookup_ = std::make_unique<txcore::DefinitionLookupHook>([this] {
        return txcore::LocalEcuLoadPolicy::make(
            *installPrompts_, this->settings(),
            txcore::LocalEcuLoadPolicy::defaultTemporaryFolder(), a2lMessageSink(*this));
    });
    korr::logging::logInfo("Startup: installDefinitionLookup");
    txcore::installDefinitionLookup(*ecuServices_, *definitionLookup_);
    // The store of installed definitions scans and loads archives with the
    // keys of the settings from now on; it gets its earlier services back
    // when the application goes.
    korr::logging::logInfo("Startup: EcuInstallHandler::setInstanceServices");
    installationServices_.reset();
    installationServices_ = std::make_unique<vellora::InstanceServicesScope>(ecuServices_);
    // The "Simulator" port starts the built-in simulator on the definition
    // its settings name; the demo unit's engine moves its live values.
    korr::logging::logInfo("Startup: installSimulatorFront");
    guards_->simulatorWindows.reset();
    std::string_view demoSource;
    korr::ResourceRegistry resources;
    resources.fill();
    if (const korr::ResourceEntry* demo = resources.find("string", "demo-unit.json", 0);
        demo && demo->data)
        demoSource = std::string_view(reinterpret_cast<const char*>(demo->data), demo->size);
    std::shared_ptr<txcore::WindowlessSimulatorFront> demoFront;
    try {
        demoFront = std::make_shared<txcore::WindowlessSimulatorFront>(
            settings, ecuServices_->findDefinition, demoSource);
    } catch (const korr::Exception& e) {
        korr::logging::logError("Startup: the demo unit's source: ", e.what());
        demoFront = std::make_shared<txcore::WindowlessSimulatorFront>(
            settings, ecuServices_->findDefinition);
    }
    // The "Simulator" port shows the serial simulator window, which runs the
    // unit chosen there (the port's unit at first).
    txcore::EcuSimPanelServices simulatorServices;
    simulatorServices.settings = dynamic_cast<korr::UserSettings*>(&settings);
    simulatorServices.lookup = ecuServices_->findDefinition;
    simulatorServices.prepareRun = [demoFront](EcuSimulation& simulation,
                                               const vellora::Vdf& definition) {
        demoFront->prepareDemo(simulation, definition);
    };
    guards_->simulatorWindows = txcore::registerEcuSimulatorWindows(std::move(simulatorServices));
    korr::logging::logInfo("Startup: registerEngineHistoryLogWindow");
    guards_->engineHistoryLogWindow.reset();
    guards_->engineHistoryLogWindow = txcore::registerEngineHistoryLogWindow(ecuServices_);
    korr::logging::logInfo("Startup: registerPreferencesWindow");
    guards_->preferencesWindow.reset();
    guards_->preferencesWindow = txcore::registerPreferencesWindow();
    korr::logging::logInfo("Startup: registerKeyModes");
    guards_->keyModes.reset();
    guards_->keyModes = txcore::registerKeyModes();
    korr::logging::logInfo("Startup: registerActionConfigWindow");
    guards_->actionConfigWindow.reset();
    guards_->actionConfigWindow = txcore::registerActionConfigWindow();
    korr::logging::logInfo("Startup: registerControllerWindows");
    guards_->controllerWindows.reset();
    guards_->controllerWindows = txcore::registerControllerWindows(
        hooks().makeMidiPorts ? hooks().makeMidiPorts() : nullptr);
}

korr::ISettings& App::settings()
{
    return userSettings_ ? *userSettings_ : fallbackSettings_;
}

void App::installResources()
{
    step("resources");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
    images().fill();
    korr::ResourceRegistry resources;
    resources.fill();
    loadHelpResources(resources, korr::applicationFolder());
    txcore::setArchiveExtension(korr::String("ecudef"));
    // The toolkit's shared OK and Cancel, add/remove and move icons; a pair
    // the program does not carry leaves text buttons.
    namespace gw = korr::gui::wx;
    const auto carried = [](const char* name) {
        return gw::findImageEntry("png", name, 100) != nullptr;
    };
    if (carried("tick.png") && carried("cross.png")) {
        gw::okIcon() = gw::loadIcon("tick.png");
        gw::cancelIcon() = gw::loadIcon("cross.png");
    }
    if (carried("plus.png") && carried("delete.png"))
        gw::GenericModelEditor::setDefaultIcons(gw::loadIcon("plus.png"),
                                                gw::loadIcon("delete.png"));
    if (carried("arrow-up.png") && carried("arrow-down.png"))
        gw::GenericModelEditor::setDefaultMoveIcons(gw::loadIcon("arrow-up.png"),
                                                    gw::loadIcon("arrow-down.png"));
    applyDefinitionMakerName();
}

void App::applyDefinitionMakerName()
{
    korr::logging::logInfo("Startup: setDefinitionMakerName");
    vellora::setDefinitionMakerName(korr::String(korr::vendorFolderName));
}

void App::showSplash()
{
    step("splash");
    // The display the main window was on last time; the first one when that
    // display is gone.
    const std::vector<SplashDisplay> displays = libraryDisplays();
    int stored = 0;
    if (const auto* user = dynamic_cast<const korr::UserSettings*>(userSettings_))
        stored = user->displayIndex();
    const int index = splashDisplayIndex(static_cast<int>(displays.size()), stored);
    const SplashDisplay display =
        displays.empty() ? SplashDisplay{wxDisplay(0u).GetClientArea(), 1.0}
                         : displays[static_cast<std::size_t>(index)];
    const wxBitmap picture = buildSplashImage(
        display.scaleFactor, korr::gui::wx::screenDpiPercent(), korr::gui::wx::FindPng("korr_logo_150.png"));
    auto* frame = new korr::gui::wx::SplashFrame(picture, display.clientArea, korr::appName);
    splash = frame;
    frame->fadeIn();
}

void App::loadPrivateFonts()
{
    step("private fonts");
    for (const char* name : {"visitor1.ttf", "wendy.ttf"}) {
        const wxFileName file(korr::applicationFolder() + korr::String("/fonts"),
                              korr::String(name));
        if (file.FileExists())
            wxFont::AddPrivateFont(file.GetFullPath());
    }
}

txcore::FrameServices App::frameServices()
{
    korr::ISettings& store = settings();
    auto* user = dynamic_cast<korr::UserSettings*>(&store);
    txcore::FrameServices services(store, user ? *user : korr::UserSettings::instance());
    services.ecuServices = ecuServices_;
    services.analysisServices = analysisServices_;
    services.dockHooks = *dockHooks_;
    // Every work page runs its script (start-up has started the engine).
    services.workPageScripts = [](txcore::IScriptHost& host) {
        return txcore::workPageScripts(&host);
    };
    services.helpGeneration = helpGenMode_;
    services.commandLineFiles = commandLineFiles_;
    services.comStarted = comStarted_;
    services.traceLogPath = [] { return korr::logging::traceLogPath(); };
    // A save of the simulator port's settings has the serial simulator
    // window, when one is open, load the definition they name.
    services.portPanelOptions.simulatorReload = [] { txcore::reloadEcuSimulatorDefinition(); };
    services.checkForUpdatesAtStartup = [this] { checkForUpdatesAtStartup(); };
    // The commands of the features above the frame.
    services.registerCommands = [settings =
                                     &services.userSettings](txcore::CommandRegistry& commands) {
        txcore::registerPlainCommands(commands, settings);
    };
    // The frame's openVdf runs the selection of the ECU side's definition
    // lookup, with a policy of its own for each request.
    services.selectDefinition = [this](const vellora::EcuIdentity& identity,
                                       const std::shared_ptr<vellora::Vdf>& current) {
        txcore::LocalEcuLoadPolicy policy = txcore::LocalEcuLoadPolicy::make(
            *installPrompts_, this->settings(),
            txcore::LocalEcuLoadPolicy::defaultTemporaryFolder(), a2lMessageSink(*this));
        return txcore::LoadEcuDefinition(policy, identity, current);
    };
    return services;
}

void App::createMainFrame()
{
    step("main frame");
    {
        const txcore::FrameServices services = frameServices();
        if (hooks().makeMainFrame)
            mainFrame_ = hooks().makeMainFrame(services);
        else
            mainFrame_ = new txcore::AppMainFrame(services);
    }
    // Definitions of every vendor are offered.
    korr::logging::logInfo("Startup: setDefinitionVendorFilter");
    vellora::setDefinitionVendorFilter({korr::String("*")});
    // A client's request creates it when COM started the process.
    if (!comStarted_) {
        if (hooks().createOwnAutomationObject)
            hooks().createOwnAutomationObject();
        else
            korr::ComApplicationFactory::instance().CreateInstance(
                nullptr, korr::IID_ITXv4Application, &ownComApplication);
    }
    if (auto* main = dynamic_cast<txcore::AppMainFrame*>(mainFrame_.get());
        main && guards_->keyModes)
        guards_->keyModes->attach(*main);
    if (mainFrame_) {
        // A main frame closed within the splash's minimum time takes the
        // splash with it at once, without a fade: nothing of the program
        // stays on the screen, and the program ends with its window.
        wxFrame* frame = mainFrame_.get();
        frame->Bind(wxEVT_DESTROY,
                    [this, frame, life = std::weak_ptr<int>(life_)](wxWindowDestroyEvent& event) {
                        if (event.GetEventObject() == frame && !life.expired() && splash)
                            splash->closeAtOnce();
                        event.Skip();
                    });
        // An automation client shows it when COM started the process.
        if (interactive) {
            mainFrame_->Show();
            mainFrame_->Raise();
        }
        SetTopWindow(mainFrame_.get());
        // The start page follows the splash.
        if (auto* main = dynamic_cast<txcore::AppMainFrame*>(frame); main && splash)
            splash->closed.connect(main, [main] { main->onSplashDestroyed(); });
    }
    closeSplash();
    applyToolTipsAndLook(helpGenMode_, guards_->helpGeneration);
    checkForUpdatesAtStartup();
    watchUpdateChannel();
}

void App::watchUpdateChannel()
{
    updateChannelWatch_.disconnect();
    auto* store = dynamic_cast<korr::Settings*>(&settings());
    if (!store)
        return;
    betaChannel_ = usesBetaChannel();
    // Every burst of changes to the store is announced once, on the main
    // thread, after it.
    updateChannelWatch_ = store->saveRequest.connect([this] { onSettingsChanged(); });
}

void App::onSettingsChanged()
{
    const bool beta = usesBetaChannel();
    if (beta == betaChannel_)
        return;
    betaChannel_ = beta;
    korr::logging::logInfo("Update channel changed: ", beta ? "beta" : "release");
    checkForUpdatesAtStartup();
}

bool App::usesBetaChannel()
{
    return settings().value(korr::String("update_use_beta_channel"), korr::Variant(false)).toBool();
}

void App::applyToolTipsAndLook(bool helpGeneration, HelpGenerationLook& look)
{
    if (helpGeneration) {
        wxToolTip::Enable(false);
        // The installed-definition views show one fixed date.
        look.fixedDates.emplace(true);
        // Screenshots show no focus rectangle on the focused button.
        look.noFocusRectangles.emplace(true);
        look.calBrowserFolders.emplace(korr::CalBrowserSettings::helpGenerationOverride());
    } else {
        korr::gui::wx::ToolTipService& toolTips = korr::gui::wx::ToolTipService::instance();
        toolTips.install();
        toolTips.setDuration(20.0);
    }
}

void App::closeSplash()
{
    if (splash)
        splash->Close();
}

void App::destroySplash()
{
    if (splash)
        splash->fadeOutAndClose();
}

bool App::ProcessIdle()
{
    return processIdleWithJavaScript([this] { return wxApp::ProcessIdle(); });
}

bool App::OnExceptionInMainLoop()
{
    crashed_ = true;
    throw;
}

void App::OnUnhandledException()
{
    endAfterUnhandledException();
}

void App::endAfterUnhandledException()
{
    crashed_ = true;
    try {
        throw;
    } catch (const std::exception& e) {
        korr::logging::logError("Unhandled exception: ", e.what());
    } catch (...) {
        korr::logging::logError("Unhandled exception");
    }
    std::abort();
}

int App::OnExit()
{
    // An exception from a posted call leaves the main loop without passing
    // OnExceptionInMainLoop; the GUI library calls this while it unwinds.
    // The run crashed all the same.
    if (std::uncaught_exceptions() > 0)
        crashed_ = true;
    observer_.reset();
    // No thread waits on a main thread that no longer serves requests.
    if (definitionLookup_)
        definitionLookup_->shutDown();
    // "App::OnExit", the splash, then (unless the run crashed, when the
    // exception is raised again) the later owners' steps and the GUI
    // library's log target.
    shutDown_.runExit(crashed_);
    // After a crash the toolkit's exit (its exit signal) does not run
    // either: the exception ends the process next.
    if (crashed_)
        return 0;
    return korr::gui::wx::App::OnExit();
}

void App::registerShutDownSteps()
{
    ShutDown& shutDown = shutDown_;
    shutDown.add(ShutDownStep::closeSplash, [this] { destroySplash(); });
    shutDown.add(ShutDownStep::removeGuiLogTarget, [] { korr::logging::removeWxLogTarget(); });
    shutDown.add(ShutDownStep::releaseAutomation, [this] {
        if (ownComApplication)
            static_cast<korr::ComUnknown*>(ownComApplication)->Release();
        ownComApplication = nullptr;
    });
    shutDown.add(ShutDownStep::revokeClassObject, [this] {
        if (classRegistration_)
            (void)classRegistration_->revoke();
    });
    shutDown.add(ShutDownStep::tearDownJavaScript, [this] {
        if (javaScriptStarted_)
            shutdownJavaScriptPlatform();
        javaScriptStarted_ = false;
    });
    shutDown.add(ShutDownStep::uninstallCrashReporter, [] { early().crashReporter.reset(); });
    shutDownRegistered_ = true;
}

korr::String App::makeTempFileName()
{
    if (hooks().makeTempFileName)
        return hooks().makeTempFileName();
    return newTempFileName(korr::String("txv"));
}

korr::String App::updateFeedUrl()
{
    const bool beta = usesBetaChannel();
    const std::string& server = hooks().updateServer;
    return korr::String(server.empty() ? kUpdateServer : server.c_str()) +
           korr::String(beta ? "/check/beta/tx.xml" : "/check/tx.xml");
}

void App::checkForUpdatesAtStartup()
{
    // It writes "Check for updates is disabled" when "updates/enabled" is off.
    updater.checkForUpdatesAuto(updateFeedUrl());
}

void App::checkForUpdates()
{
    updater.checkForUpdates(updateFeedUrl());
}

void App::checkForUpdatesTest()
{
    const char* url = std::getenv("TX_UPDATES_TESTING_URL");
    if (!url || !*url)
        return;
    // The address comes from outside: one that does not parse is reported
    // like any failed check.
    try {
        updater.checkForUpdates(korr::String(url));
    } catch (const korr::Exception& e) {
        korr::logging::logError("App::checkForUpdatesTest: ", e.message());
        updater.showCheckError(e.message());
    }
}

} // namespace txcore
