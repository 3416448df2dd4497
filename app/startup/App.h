#pragma once
// txcore::App: the program's application object, one per process.
//
// Start-up runs in two halves. The steps that need no display (the crash
// reporter, both command-line passes, the program folder, the trace log and
// the one-shot roles that end there) are runEarlyStartup: OnInit runs them
// first, and main runs them with the GUI library's base alone for the
// one-shot roles, so that packing and registration work without a display.
// OnInit then runs the rest, in order, inside one guard; each step writes an
// Info line "App::OnInit: <step>" to the trace log.
//
// createMainFrame makes the main frame with what the start-up built (the
// settings, the ECU and analysis services, the dock areas' hooks) and shows
// it; the run ends when the frame is closed and destroyed.
//
// The user settings step builds the ECU services record (the comms
// switches, the archive and log keys) and hands it to the process-wide
// store of installed definitions, which gets its earlier services back when
// the application object goes. The guarded steps make the analysis
// services record (the math library's channel factory and language) once;
// the application object keeps it for the log file models.
//
// The crash reporter, the user settings, temporary file names, the
// automation object and the installations come in through StartupHooks, so
// that tests can replace them; empty members do the program's own thing
// named beside each. Main thread only.
#include "app/installation/InstalledEcuModels.h"
#include "app/settings/CalBrowserSettings.h"
#include "app/startup/ShutDown.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/settings/Settings.h"
#include "gui/widgets/App.h"
#include "gui/widgets/ButtonBase.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/windows/AppUpdater.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/weakref.h>

class wxFrame;

namespace korr {
class ComClassObjects;
class ComClassRegistration;
} // namespace korr

namespace txcore {
class DefinitionLookupHook;
struct DockHooks;
struct FrameServices;
class WxInstallPrompts;
} // namespace txcore

namespace vellora {
struct EcuServices;
class InstanceServicesScope;
} // namespace vellora

namespace lumo {
struct AnalysisServices;
} // namespace lumo

namespace korr::platform::midi {
class Ports;
} // namespace korr::platform::midi

namespace txcore {

struct StartupHooks
{
    // Checks and installs the crash reporter; false ends the start-up.
    // Empty: the crash handler's version check and installation.
    std::function<bool()> installCrashReporter;
    // Loads the user settings and creates the user folders; the store lives
    // as long as the process. Empty: UserSettings::instance.
    std::function<korr::ISettings&()> loadUserSettings;
    // A new temporary file name. Empty: one in the run's temporary folder
    // (korr::Exception "Failed to generate temporary file name" when none
    // can be made).
    std::function<korr::String()> makeTempFileName;
    // Creates the process's own automation object. Empty: through the
    // automation object's class factory.
    std::function<void()> createOwnAutomationObject;
    // Obtains the ECU installations (loaded from their file on first use).
    // Empty: vellora::EcuInstallHandler::instance().
    std::function<void()> obtainInstallations;
    // Shows an error of the start-up that does not end it. Empty: the
    // program's error box.
    std::function<void(const korr::String& text)> showError;
    // Makes the main frame (hidden) from what the start-up built; null
    // makes none. Empty: the program's main frame.
    std::function<wxFrame*(const txcore::FrameServices& services)> makeMainFrame;
    // The update server the feed addresses begin with (scheme, host and
    // port). Empty: the maker's server.
    std::string updateServer;
    // The MIDI ports the external controllers use. Empty: the system's.
    std::function<std::unique_ptr<korr::platform::midi::Ports>()> makeMidiPorts;
};
// The hooks while a guard installs them (tests); without one, every step
// does the program's own.
struct StartupHooksTag;
using StartupHooksHook = korr::GlobalHook<StartupHooksTag, StartupHooks>;

// The guards of the process-wide hooks start-up installs (App.cpp): the
// screen text measurer, the user settings accessor and the installation
// flow's picker and search runners.
struct StartupGuards;
class UiObserver;

class App : public korr::gui::wx::App
{
public:
    App();
    ~App() override;

    static App* instance() { return instance_; }
    static bool helpGenMode() { return helpGenMode_; }
    static bool helpGenFixedValues() { return helpGenFixedValues_; }
    static bool comStarted() { return comStarted_; }
    static bool crashed() { return crashed_; }
    static bool relaunchElevated() { return relaunchElevated_; }
    // The files the command line named, in their order (absolute paths are
    // files, not options); each is written to the trace log as
    // "Command line file: <path>". The main frame opens them once it is shown.
    static const std::vector<korr::String>& commandLineFiles() { return commandLineFiles_; }

    // The process-wide state of the construction: the lock "TXv4Mutex" is
    // taken and help-generation mode is read from the lock and the variable
    // "KORR_HELPGEN_AUTOMATED". Runs once; later calls do nothing.
    static void prepareProcess();

    // The display-free steps of the start-up, in order. A one-shot role (or
    // a failed crash-reporter installation) gives the exit code; otherwise
    // OnInit goes on from there. Exceptions (the trace log's "Failed to open
    // log file stream") leave it.
    static std::optional<int> runEarlyStartup(const std::vector<korr::String>& arguments);

    // The exit code of a start that the display-free steps ended in OnInit
    // (a one-shot role, a failed crash reporter, a trace log that could not
    // be opened).
    static std::optional<int> earlyExitCode() { return earlyExitCode_; }

    bool OnInit() override;
    int OnExit() override;
    bool OnExceptionInMainLoop() override;
    // The exception that left the main loop (OnExit has run): see below.
    void OnUnhandledException() override;
    // Inside the handler of an exception that nothing handled: marks the
    // run crashed, writes the exception to the trace log and ends the
    // process through the crash handler (abort), which leaves the report.
    [[noreturn]] static void endAfterUnhandledException();
    bool ProcessIdle() override;

    void hideSplash() override { destroySplash(); }
    // When the splash is alive: fades it out and destroys it.
    void destroySplash();
    // When the splash is alive: asks it to close (it may stay until its
    // minimum time is over).
    void closeSplash();
    korr::ISettings& settings() override;
    korr::String helpIndexPath() const override { return korr::String(); }
    korr::String makeTempFileName();
    void checkForUpdatesAtStartup() override;
    void checkForUpdates() override;
    void checkForUpdatesTest() override;

    // Makes, shows and raises the main frame, then runs the automatic update
    // check; from then on the check runs again whenever a change of the
    // settings turns "update_use_beta_channel" over. Also installs the
    // simulator port settings' reload of the serial simulator window.
    void createMainFrame();
    // The main frame's tool tips and look: in help-generation mode no tool
    // tips, the installed definitions' fixed dates and buttons without focus
    // rectangles; otherwise the tool-tip service, tips shown for 20 s. The
    // fixed dates and the buttons' look last while `look` holds its guards.
    struct HelpGenerationLook
    {
        std::optional<txcore::HelpGenerationModeScope> fixedDates;
        std::optional<korr::gui::wx::ButtonBase::AlwaysShowAcceleratorsScope> noFocusRectangles;
        // The calibration browser without ECU and version folders, for the
        // run only (the user's browser file stays as it is).
        std::optional<korr::CalBrowserFolderOverrideHook::Scope> calBrowserFolders;
    };
    static void applyToolTipsAndLook(bool helpGeneration, HelpGenerationLook& look);

    // The steps OnInit ran, in order (the same names as the trace lines).
    const std::vector<std::string>& stepsRun() const { return stepsRun_; }
    korr::gui::wx::SplashFrame* splashFrame() const { return splash.get(); }
    bool isInteractive() const { return interactive; }
    // The feed address of the update checks.
    korr::String updateFeedUrl();
    korr::gui::wx::AppUpdater& appUpdater() { return updater; }
    // The analysis services the guarded steps made (null before them): what
    // every log file model of the program is handed.
    const std::shared_ptr<const lumo::AnalysisServices>& analysisServices() const
    {
        return analysisServices_;
    }
    // The hooks of the main frame's dock areas (the windowed docking
    // library's factories), filled by the guarded steps: the main frame
    // hands them to the areas and work pages it makes.
    const txcore::DockHooks& dockHooks() const { return *dockHooks_; }
    // What createMainFrame hands the main frame.
    txcore::FrameServices frameServices();
    // The main frame createMainFrame made, while it lives.
    wxFrame* mainFrame() const { return mainFrame_.get(); }

    // The guarded steps of OnInit (steps from the COM class object to the
    // main frame), for tests; false when an exception ended it.
    bool runGuardedStartup();
    // The theme step alone: dark unless "theme.xml" says otherwise, applied
    // to the application, GTK and the system colours (applyThemeMode).
    void applyTheme();
    // The installations step alone: a korr::Exception is shown, the start
    // goes on.
    void loadInstallations();

private:
    void step(const char* name);
    // The program's own steps of the shut-down order (OnInit only: the
    // applications of tests leave the order alone).
    void registerShutDownSteps();
    void installResources();
    // The ECU-definition side's maker folder name, set before the
    // installations load and again with the resources.
    static void applyDefinitionMakerName();
    void loadUserSettingsAndApply();
    void showSplash();
    void loadPrivateFonts();
    // Connects the update check to the settings' changes; the current
    // channel is the one last checked.
    void watchUpdateChannel();
    void onSettingsChanged();
    bool usesBetaChannel();

    wxWeakRef<korr::gui::wx::SplashFrame> splash;
    bool interactive = true;
    bool consoleAttached = false;
    korr::gui::wx::AppUpdater updater;

    // Before the user settings load: an empty store.
    korr::Settings fallbackSettings_;
    korr::ISettings* userSettings_ = nullptr;
    // The guards of the process-wide hooks start-up installs, held for the
    // application object's life.
    std::unique_ptr<StartupGuards> guards_;
    std::shared_ptr<vellora::EcuServices> ecuServices_;
    std::shared_ptr<const lumo::AnalysisServices> analysisServices_;
    std::unique_ptr<txcore::DockHooks> dockHooks_;
    std::unique_ptr<txcore::WxInstallPrompts> installPrompts_;
    std::unique_ptr<txcore::DefinitionLookupHook> definitionLookup_;
    // The ECU services handed to the process-wide definition store.
    std::unique_ptr<vellora::InstanceServicesScope> installationServices_;
    std::vector<std::string> stepsRun_;
    wxWeakRef<wxFrame> mainFrame_;
    // The account of what the program shows, for a test that drives it from
    // outside (null unless the environment asks for it).
    std::unique_ptr<UiObserver> observer_;
    // Held for the application's life: what outlives it (the main frame's
    // destroy handler) sees it end.
    std::shared_ptr<int> life_ = std::make_shared<int>();
    bool shutDownRegistered_ = false;
    // What the exit and the destruction run, step by step.
    ShutDown shutDown_;
    bool javaScriptStarted_ = false;
    // The channel of the last update check and the watch of the settings.
    bool betaChannel_ = false;
    korr::SignalConnectionTemporary updateChannelWatch_;
    // The process's own automation object (an ITXv4Application).
    void* ownComApplication = nullptr;
    // The class objects the program offers, and the Application class's
    // entry in them (from the start's first step until shut-down revokes it).
    std::unique_ptr<korr::ComClassObjects> classObjects_;
    std::unique_ptr<korr::ComClassRegistration> classRegistration_;

    static App* instance_;
    static std::optional<int> earlyExitCode_;
    static bool helpGenMode_;
    static bool helpGenFixedValues_;
    static bool comStarted_;
    static bool crashed_;
    static bool relaunchElevated_;
    static std::vector<korr::String> commandLineFiles_;
};

// The startup's hooks of the lower layers, in their fixed order: the docking
// kinds, the factories of the docking windows (put into `dockHooks`, the
// hooks of the main frame's dock areas), the view archiver and classes, the
// object model creator, `startJavaScript`, the analysis services record
// (math channels and language, returned), the logger setups, the screen text
// measurer and the colour and gradient pickers' dialogs. The process-wide
// ones (the view archiver, the model creator, the text measurer, the picker
// dialogs) are guards put into `guards`. Each writes an Info line "Startup: <name>".
std::shared_ptr<const lumo::AnalysisServices>
installStartupHooks(txcore::DockHooks& dockHooks, const std::function<void()>& startJavaScript,
                    StartupGuards& guards);

} // namespace txcore
