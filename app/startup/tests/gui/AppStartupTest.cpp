// The application object's start-up in the test program: the guarded steps,
// its boxes, the theme, the splash and the idle hook.
#include "app/startup/App.h"

#include "analysis/logdata/AnalysisServices.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "app/docking/DockAutoHidePanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameServices.h"
#include "app/frame/StartPage.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/ports/windows/EcuSimSettingsPanel.h"
#include "app/script_tools/JSErrorDialog.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/MetaObjectIdEditor.h"
#include "app/frame/commands/PlainCommands.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/http/HttpClient.h"
#include "core/runtime/http/testsupport/LoopbackHttpServer.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/services/DefinitionOffer.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonBase.h"
#include "gui/widgets/NativeTheme.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/widgets/ToolTipService.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppUpdateChecker.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

void postCountingScriptTasks(int& runs, int count);

using korr::String;
using txcore::App;
using txcore::StartupHooks;
namespace gw = korr::gui::wx;

namespace {

// The GUI library makes a new application object the current one and
// forgets it when it goes: the test program's own is put back each time.
struct PutBack
{
    void operator()(App* app) const
    {
        wxAppConsole* previous = wxAppConsole::GetInstance();
        delete app;
        wxAppConsole::SetInstance(previous);
    }
};
using AppPtr = std::unique_ptr<App, PutBack>;

AppPtr makeApp()
{
    wxAppConsole* previous = wxAppConsole::GetInstance();
    AppPtr app(new App);
    wxAppConsole::SetInstance(previous);
    return app;
}

// The user's folders in a temporary folder; the fades do not wait; the
// theme a start-up applies goes again with the test.
struct StartupFixture : ::testing::Test
{
    StartupFixture()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        // The engine starts once per process: the test program keeps it, so
        // the applications of the tests never own it.
        if (!mainJavaScriptIsolate())
            initJavaScriptPlatform();
        boxesShown.emplace(gw::ExceptionBoxes{
            [this](const String& title, const String& text) {
                boxes.push_back("warn " + title.ToStdString() + ": " + text.ToStdString());
            },
            [this](const String& title, const String& text) {
                boxes.push_back("ask " + title.ToStdString() + ": " + text.ToStdString());
                return gw::ExceptionAnswer::Ignore;
            },
            [] {}});
    }
    ~StartupFixture() override
    {
        boxesShown.reset();
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

    // Hooks with the error box recorded and user settings that keep the
    // update check off: the tests never reach the network.
    StartupHooks hooks()
    {
        StartupHooks h;
        h.showError = [this](const String& text) { errors.push_back(text.ToStdString()); };
        h.loadUserSettings = [this]() -> korr::ISettings& {
            userSettings.setValue(String("updates/enabled"), korr::Variant(false));
            return userSettings;
        };
        // The steps before the main frame; the frame's own test makes it.
        h.makeMainFrame = [](const txcore::FrameServices&) -> wxFrame* { return nullptr; };
        return h;
    }

    static bool ran(const App& app, const std::string& step)
    {
        const auto& steps = app.stepsRun();
        return std::find(steps.begin(), steps.end(), step) != steps.end();
    }

    korr::testing::ThemeScope theme;
    korr::testing::TempDir home;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    std::optional<gw::ExceptionBoxesHook::Scope> boxesShown;
    std::vector<std::string> boxes;
    std::vector<std::string> errors;
    // Its own file: a change is saved later, from the main-thread queue.
    korr::Settings userSettings{String((home / "user_settings.xml").string())};
};

TEST_F(StartupFixture, runsItsStepsInOrderAndShowsTheSplash)
{
    const txcore::StartupHooksHook::Scope startupHooks(hooks());
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    const std::vector<std::string> expected = {
        "COM class object", "JSInitialize",   "vendor name", "theme",  "ECU installations",
        "user settings",    "window classes", "resources",   "splash", "private fonts",
        "update UI",        "main frame"};
    EXPECT_EQ(app->stepsRun(), expected);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.empty());
    // Object-id properties are edited with the object selector.
    EXPECT_EQ(korr::metaObjectIdEditorOpener(), &korr::openMetaObjectIdEditor);
    // The analysis services, made once for the log file models.
    const std::shared_ptr<const lumo::AnalysisServices> analysis = app->analysisServices();
    ASSERT_TRUE(analysis);
    EXPECT_TRUE(analysis->mathChannels);
    EXPECT_TRUE(analysis->math.compileFormula);
    EXPECT_TRUE(analysis->math.appendBuiltinSymbols);
    // No theme file: dark.
    EXPECT_EQ(app->themeMode(), 1);
    ASSERT_NE(app->splashFrame(), nullptr);
    const korr::GuardedPtr<gw::SplashFrame> splash(app->splashFrame());
    // Shown before the main loop, the splash showed at once, without a fade
    // the start would wait for or that no step could carry on.
    EXPECT_FALSE(splash->fading());
    EXPECT_EQ(splash->alpha(), 255);
    // The picture shows: the dark background in a corner. The splash may
    // not go before the exit removes it.
    wxImage shot;
    const auto shows = [&] {
        return shot.IsOk() && shot.GetRed(5, 5) == 22 && shot.GetGreen(5, 5) == 29 &&
               shot.GetBlue(5, 5) == 31;
    };
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            if (!splash)
                return true;
            shot = gw::captureScreen(splash->GetScreenRect());
            return shows();
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(splash) << "the splash went before the exit";
    EXPECT_TRUE(shows());
    shot.SaveFile(korr::testing::screenshotPath("startup_splash.png").string(), wxBITMAP_TYPE_PNG);
    // The main frame's step asked it to close; it stays for its minimum
    // time, and the exit removes it at once.
    EXPECT_TRUE(splash->closeRequested());
    app->destroySplash();
    wxYield();
    EXPECT_EQ(app->splashFrame(), nullptr);
}

// The user's "ui_fps" is the animation timer's default rate while the
// program runs; the rate from before comes back when it ends.
TEST_F(StartupFixture, theUserFrameRateIsTheAnimationTimersRate)
{
    const int before = gw::AnimTimer::defaultFrameRate();
    {
        const txcore::StartupHooksHook::Scope startupHooks(hooks());
        AppPtr app = makeApp();
        ASSERT_TRUE(app->runGuardedStartup());
        const auto& access = korr::UserSettings::UiRateAccessHook::get();
        ASSERT_TRUE(access.get && access.set);
        access.set(30);
        EXPECT_EQ(gw::AnimTimer::defaultFrameRate(), 30);
        EXPECT_EQ(access.get(), 30u);
        access.set(0);
        EXPECT_EQ(gw::AnimTimer::defaultFrameRate(), 30) << "0 keeps the rate";
        app->destroySplash();
    }
    EXPECT_EQ(gw::AnimTimer::defaultFrameRate(), before);
}

// The user's auto-hide frame count and absolute-path flag are the docking
// framework's and the definition installer's while the program runs; the
// settings take the last values back when it ends.
TEST_F(StartupFixture, theFrameCountAndTheAbsolutePathFlagLiveInTheirSubsystems)
{
    using txcore::DockAutoHidePanel;
    const DockAutoHidePanel::AutohideFramesScope frames(DockAutoHidePanel::autohideFrames());
    korr::UserSettings user(String((home / "held_settings.xml").string()));
    user.setValue(String("updates/enabled"), korr::Variant(false));
    user.setAutoHideFrames(9);
    user.setVdfInstallAbsolutePath(true);
    StartupHooks h = hooks();
    h.loadUserSettings = [&user]() -> korr::ISettings& { return user; };
    vellora::EcuInstallHandler* made = nullptr;
    {
        const txcore::StartupHooksHook::Scope startupHooks(h);
        AppPtr app = makeApp();
        ASSERT_TRUE(app->runGuardedStartup());
        // Made by the start-up's step, below the maker folder it named.
        vellora::EcuInstallHandler& installer = vellora::EcuInstallHandler::instance();
        made = &installer;
        EXPECT_EQ(DockAutoHidePanel::autohideFrames(), 9) << "what the settings hold";
        EXPECT_TRUE(installer.absolutePathFlag());
        user.setAutoHideFrames(100);
        EXPECT_EQ(DockAutoHidePanel::autohideFrames(), 64);
        DockAutoHidePanel::setAutohideFrames(5);
        installer.setAbsolutePathFlag(false);
        EXPECT_EQ(user.autoHideFrames(), 5u);
        EXPECT_FALSE(user.vdfInstallAbsolutePath());
        app->destroySplash();
    }
    DockAutoHidePanel::setAutohideFrames(40);
    made->setAbsolutePathFlag(true);
    EXPECT_EQ(user.autoHideFrames(), 5u) << "kept by the settings again";
    EXPECT_FALSE(user.vdfInstallAbsolutePath());
    made->setAbsolutePathFlag(false);
}

// The user closes the main window while the splash still waits out its
// minimum time: the splash goes with it, at once.
TEST_F(StartupFixture, aMainFrameClosedEarlyTakesTheSplashWithIt)
{
    StartupHooks h = hooks();
    h.makeMainFrame = [](const txcore::FrameServices&) -> wxFrame* {
        return new wxFrame(nullptr, wxID_ANY, "main");
    };
    const txcore::StartupHooksHook::Scope startupHooks(std::move(h));
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    gw::SplashFrame* splash = app->splashFrame();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(app->mainFrame(), nullptr);
    EXPECT_TRUE(splash->closeRequested());
    if (splash->minimumTimeReached())
        GTEST_SKIP() << "the start took longer than the splash's minimum time";
    std::optional<bool> waitedOut;
    splash->closed.connect([&] { waitedOut = splash->minimumTimeReached(); });
    // In the main loop, where a fade-out would run by its timer.
    wxGUIEventLoop loop;
    const wxEventLoopActivator active(&loop);
    delete app->mainFrame();
    ASSERT_TRUE(waitedOut.has_value()) << "the splash stayed";
    wxYield();
    EXPECT_EQ(app->splashFrame(), nullptr);
    EXPECT_FALSE(*waitedOut) << "the splash waited out its minimum time";
}

// After the start an object's kind name is the program's name of its class
// ("Map", "Channel"), not the class's own type name.
TEST_F(StartupFixture, namesTheKindsOfDefinitionObjects)
{
    const txcore::StartupHooksHook::Scope startupHooks(hooks());
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    vellora::Vdf vdf;
    struct Case
    {
        vellora::MetaObject* object;
        const char* kind;
    };
    for (const Case& c : {Case{vdf.createMap(), "Map"}, Case{vdf.createTable(), "Table"},
                          Case{vdf.createParameter(), "Channel"}})
        EXPECT_EQ(c.object->text(vellora::MetaObject::TextKind::TypeName), String(c.kind))
            << c.kind;
}

TEST_F(StartupFixture, fillsTheToolkitsSharedIconsAndTheDefinitionSidesNames)
{
    // What the process holds before: no icons, another maker, no vendor; the
    // guards put what it held back.
    const gw::StandardButtonImagesScope noButtonIcons({}, {}, {}, {});
    const gw::GenericModelEditor::DefaultIconsScope noEditorIcons({}, {}, {}, {});
    const vellora::DefinitionOfferScope otherMaker(String("Other"), {});
    StartupHooks h = hooks();
    // The installations load below the maker folder already set.
    String makerAtInstallations;
    h.obtainInstallations = [&] { makerAtInstallations = vellora::definitionMakerName(); };
    const txcore::StartupHooksHook::Scope startupHooks(h);
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    EXPECT_EQ(makerAtInstallations, String("KORR"));
    EXPECT_EQ(vellora::definitionMakerName(), String("KORR"));
    EXPECT_EQ(vellora::definitionVendorFilter(), std::vector<String>{String("*")});

    EXPECT_FALSE(gw::okIcon().isEmpty());
    EXPECT_FALSE(gw::cancelIcon().isEmpty());
    // The move buttons of an editor made now are icon buttons: no text.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "editor");
    gw::GenericModelEditor editor;
    frame->SetSizer(
        editor.createControls(frame, gw::GenericModelEditor::kUp | gw::GenericModelEditor::kDown));
    EXPECT_TRUE(editor.upButton()->GetLabel().IsEmpty());
    EXPECT_TRUE(editor.downButton()->GetLabel().IsEmpty());
    frame->Destroy();
    app->destroySplash();
}

// The theme step applies the theme to GTK too: in the dark theme its dark
// variant, so that native parts (scroll bars, check boxes, window
// backgrounds) are dark beside the toolkit's own windows.
TEST_F(StartupFixture, theThemeFileChoosesTheThemeAndADamagedOneKeepsTheDarkOne)
{
    const std::filesystem::path folder = home / "data" / "KORR" / "TXv4";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "theme.xml";
    const struct
    {
        const char* name;
        std::function<void()> write;
        int mode;
    } cases[] = {
        {"no file", [] {}, 1},
        {"light",
         [&] {
             korr::Settings theme(String(file.string()));
             theme.setValue(String("theme/dark"), korr::Variant(false));
             theme.save();
         },
         0},
        {"damaged", [&] { korr::testing::writeFile(file, "<settings><theme"); }, 1},
    };
    const auto dark = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 3 * 128; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        AppPtr app = makeApp();
        EXPECT_NO_THROW(app->applyTheme());
        EXPECT_EQ(app->themeMode(), c.mode);
        EXPECT_EQ(gw::toolkitDarkTheme(), c.mode == 1);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "native background");
        EXPECT_EQ(dark(frame->GetBackgroundColour()), c.mode == 1);
        frame->Destroy();
    }
}

TEST_F(StartupFixture, anUnreadableInstallationsFileShowsOneBoxAndStartGoesOn)
{
    StartupHooks h = hooks();
    h.obtainInstallations = [] {
        throw korr::Exception(String("The installations file is damaged"), String("line 3"));
    };
    const txcore::StartupHooksHook::Scope startupHooks(h);
    AppPtr app = makeApp();
    EXPECT_TRUE(app->runGuardedStartup());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The installations file is damaged\n\nline 3");
    EXPECT_TRUE(ran(*app, "main frame"));
    EXPECT_TRUE(boxes.empty());
    app->destroySplash();
}

TEST_F(StartupFixture, aGuardedExceptionShowsTheToolkitsBoxAndEndsTheStart)
{
    const struct
    {
        std::function<void()> fail;
        const char* box;
    } cases[] = {
        {[] { throw std::logic_error("no such thing"); }, "ask Unhandled exception"},
        {[] { throw korr::NonFatalException(String("not now")); }, "warn Error: not now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        boxes.clear();
        StartupHooks h = hooks();
        // The last guarded step: the splash is up by then.
        h.createOwnAutomationObject = c.fail;
        const txcore::StartupHooksHook::Scope startupHooks(h);
        AppPtr app = makeApp();
        EXPECT_FALSE(app->runGuardedStartup());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(ran(*app, "splash"));
        wxYield();
        EXPECT_EQ(app->splashFrame(), nullptr);
    }
}

TEST_F(StartupFixture, helpGenerationDrawsButtonsWithoutFocusRectanglesAndNoToolTipService)
{
    const struct
    {
        bool helpGen;
        bool noFocusRectangles;
        double toolTipSeconds;
    } cases[] = {{true, true, gw::ToolTipService::kDuration}, {false, false, 20.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helpGen ? "help generation" : "normal");
        gw::ToolTipService& toolTips = gw::ToolTipService::instance();
        toolTips.setDuration(gw::ToolTipService::kDuration);
        App::HelpGenerationLook look;
        App::applyToolTipsAndLook(c.helpGen, look);
        EXPECT_EQ(gw::ButtonBase::alwaysShowAccelerators(), c.noFocusRectangles);
        EXPECT_EQ(txcore::helpGenerationMode(), c.helpGen);
        // Help generation turns the browser's folders off for the run.
        EXPECT_EQ(korr::CalBrowserFolderOverrideHook::get().ecuFolders,
                  c.helpGen ? std::optional<bool>(false) : std::nullopt);
        EXPECT_EQ(toolTips.duration, c.toolTipSeconds);
        toolTips.uninstall();
        wxToolTip::Enable(true);
    }
}

TEST_F(StartupFixture, theUpdateFeedFollowsTheUsersBetaChannelSetting)
{
    const txcore::StartupHooksHook::Scope startupHooks(hooks());
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    const struct
    {
        bool beta;
        const char* path;
    } cases[] = {{false, "/check/tx.xml"}, {true, "/check/beta/tx.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        userSettings.setValue(String("update_use_beta_channel"), korr::Variant(c.beta));
        const std::string url = app->updateFeedUrl().ToStdString();
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        const std::string path = c.path;
        ASSERT_GT(url.size(), path.size());
        EXPECT_EQ(url.substr(url.size() - path.size()), path);
        EXPECT_EQ(url.find("/check/", 8), url.size() - path.size()) << url;
    }
    app->destroySplash();
}

// The feed requests of a start against a server in the test program: the
// automatic check once the main frame shows, and again whenever a change of
// the settings turns the beta channel over (other changes, and a change back
// and forth within one burst, check nothing).
TEST_F(StartupFixture, theUpdateCheckRunsOnceTheFrameShowsAndWhenTheBetaChannelTurns)
{
    korr::winhttp::testing::LoopbackHttpServer server([](const auto&) {
        korr::winhttp::testing::HttpReply reply;
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "missing";
        return reply;
    });
    const korr::winhttp::TransportOverridesHook::Scope direct(
        korr::winhttp::TransportOverrides{{}, true});
    const auto targets = [&] {
        std::vector<std::string> out;
        for (const auto& exchange : server.exchanges())
            out.push_back(exchange.target);
        return out;
    };
    StartupHooks h = hooks();
    h.updateServer = server.url("");
    h.loadUserSettings = [this]() -> korr::ISettings& { return userSettings; };
    bool shownAtCheck = false;
    wxFrame* frame = nullptr;
    h.makeMainFrame = [&](const txcore::FrameServices&) -> wxFrame* {
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        return frame;
    };
    const txcore::StartupHooksHook::Scope startupHooks(h);
    AppPtr app = makeApp();
    int results = 0;
    app->appUpdater().checker->updateInfo.connect([&](const korr::AppUpdateInfo& info) {
        ++results;
        shownAtCheck = frame && frame->IsShown();
        EXPECT_FALSE(info.manual);
    });
    ASSERT_TRUE(app->runGuardedStartup());
    ASSERT_NE(frame, nullptr);
    const auto answered = [&](int count) {
        return korr::testing::pumpUntil([&] { return results >= count; }, std::chrono::seconds(30));
    };
    ASSERT_TRUE(answered(1));
    EXPECT_TRUE(shownAtCheck);
    EXPECT_EQ(targets(), (std::vector<std::string>{"/check/tx.xml"}));

    // Another key changes: no check. The channel turns: the beta feed.
    userSettings.setValue(String("ui_fps"), korr::Variant(30));
    korr::testing::pumpEvents();
    userSettings.setValue(String("update_use_beta_channel"), korr::Variant(true));
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(targets(), (std::vector<std::string>{"/check/tx.xml", "/check/beta/tx.xml"}));

    // On and off again in one burst: the channel checked last is the one
    // set, no check. Then back to the normal feed.
    userSettings.setValue(String("update_use_beta_channel"), korr::Variant(false));
    userSettings.setValue(String("update_use_beta_channel"), korr::Variant(true));
    korr::testing::pumpEvents();
    userSettings.setValue(String("update_use_beta_channel"), korr::Variant(false));
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/check/tx.xml", "/check/beta/tx.xml", "/check/tx.xml"}));
    EXPECT_EQ(results, 3);
    app->destroySplash();
    frame->Destroy();
    app.reset();
    // The application object gone, a change checks nothing.
    userSettings.setValue(String("update_use_beta_channel"), korr::Variant(true));
    korr::testing::pumpEvents();
    EXPECT_EQ(server.exchanges().size(), 3u);
}

// The serial simulator window while it takes a reload of its definition.
class ReloadingSimulatorWindow : public wxFrame, public txcore::IEcuSimulatorDefinitionReload
{
public:
    explicit ReloadingSimulatorWindow(int& loads)
        : wxFrame(nullptr, wxID_ANY, "ECU Simulator"), loads_(loads)
    {}
    void loadDefinition() override { ++loads_; }

private:
    int& loads_;
};

// A save of the simulator port's settings panel, made with the port panels'
// options that the start-up hands the main frame, has the serial simulator
// window load its definition again while that window is open.
TEST_F(StartupFixture, savingTheSimulatorSettingsReloadsTheOpenSimulatorWindow)
{
    using txcore::EcuSimSettingsPanel;
    vellora::EcuInstallHandler store(String((home / "store").string()));
    int loads = 0;
    txcore::SingleInstanceWindow& simulator = txcore::ecuSimulatorWindow();
    std::optional<txcore::SingleInstanceWindow::Factory> previous;
    auto* parent = new wxFrame(nullptr, wxID_ANY, "settings");
    {
        StartupHooks h = hooks();
        std::function<void()> reload;
        h.makeMainFrame = [&](const txcore::FrameServices& services) -> wxFrame* {
            reload = services.portPanelOptions.simulatorReload;
            return nullptr;
        };
        const txcore::StartupHooksHook::Scope startupHooks(h);
        AppPtr app = makeApp();
        ASSERT_TRUE(app->runGuardedStartup());
        ASSERT_TRUE(reload) << "the frame's port panels are handed the reload";
        auto* panel = new EcuSimSettingsPanel(parent, userSettings, &store, reload);
        // The start-up registered the program's window: this test's stands
        // in for it.
        EXPECT_TRUE(simulator.available());
        previous = simulator.setFactory([&] { return new ReloadingSimulatorWindow(loads); });
        panel->saveSettings();
        EXPECT_EQ(loads, 0) << "no simulator window";
        wxWindow* window = simulator.show();
        ASSERT_NE(window, nullptr);
        panel->saveSettings();
        EXPECT_EQ(loads, 1);
        window->Destroy();
        korr::testing::pumpEvents();
        panel->saveSettings();
        EXPECT_EQ(loads, 1) << "the window went";
        if (previous)
            simulator.setFactory(std::move(*previous));
        app->destroySplash();
    }
    EXPECT_FALSE(simulator.available()) << "the windows go with the application";
    parent->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(StartupFixture, aTestFeedAddressThatDoesNotParseIsReportedNotThrown)
{
    AppPtr app = makeApp();
    for (const char* value : {"", "not an address"}) {
        SCOPED_TRACE(value);
        setenv("TX_UPDATES_TESTING_URL", value, 1);
        EXPECT_NO_THROW(app->checkForUpdatesTest());
        app->appUpdater().closeNotice();
    }
    unsetenv("TX_UPDATES_TESTING_URL");
}

TEST_F(StartupFixture, anExitWhileAnExceptionLeavesTheMainLoopIsACrash)
{
    AppPtr app = makeApp();
    // A posted call's exception leaves the loop without the handler below:
    // the GUI library runs OnExit while it unwinds. In a child: the run's
    // crash mark stays for the rest of the process.
    struct ExitWhileUnwinding
    {
        App& app;
        ~ExitWhileUnwinding() { app.OnExit(); }
    };
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        try {
            ExitWhileUnwinding exit{*app};
            throw std::runtime_error("from a posted call");
        } catch (const std::runtime_error&) {
        }
        _exit(App::crashed() ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the exit did not count as a crash";
}

TEST_F(StartupFixture, anExceptionInTheMainLoopMarksTheRunCrashed)
{
    AppPtr app = makeApp();
    EXPECT_FALSE(App::crashed());
    try {
        try {
            throw std::runtime_error("from a handler");
        } catch (...) {
            app->OnExceptionInMainLoop();
        }
        FAIL() << "not raised again";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "from a handler");
    }
    EXPECT_TRUE(App::crashed());
}

TEST_F(StartupFixture, theIdleHookRunsOneScriptTaskPerPass)
{
    AppPtr app = makeApp();
    int runs = 0;
    postCountingScriptTasks(runs, 2);
    EXPECT_TRUE(app->ProcessIdle());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(app->ProcessIdle());
    EXPECT_EQ(runs, 2);
    app->ProcessIdle();
    EXPECT_EQ(runs, 2);
}

TEST_F(StartupFixture, eachTemporaryFileNameIsANewFile)
{
    AppPtr app = makeApp();
    const String first = app->makeTempFileName();
    const String second = app->makeTempFileName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first.ToStdString()));
    EXPECT_TRUE(std::filesystem::exists(second.ToStdString()));
    std::filesystem::remove(first.ToStdString());
    std::filesystem::remove(second.ToStdString());
}

TEST_F(StartupFixture, theMainFrameIsMadeWithWhatTheStartBuiltShownAndEndsTheRunsFiles)
{
    StartupHooks h = hooks();
    std::optional<txcore::FrameServices> handed;
    h.makeMainFrame = [&](const txcore::FrameServices& services) -> wxFrame* {
        handed.emplace(services);
        handed->ethernetListener.bindAddress = "127.0.0.1";
        handed->ethernetListener.port = 0;
        return new txcore::AppMainFrame(*handed);
    };
    const txcore::StartupHooksHook::Scope startupHooks(h);
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    ASSERT_TRUE(handed);
    // The analysis services record and the dock areas' hooks went in.
    EXPECT_EQ(handed->analysisServices, app->analysisServices());
    ASSERT_NE(handed->analysisServices, nullptr);
    EXPECT_TRUE(bool(handed->dockHooks.createDropTracker));
    EXPECT_EQ(&handed->appSettings, &app->settings());
    auto* frame = dynamic_cast<txcore::AppMainFrame*>(app->mainFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(txcore::AppMainFrame::instance(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(app->GetTopWindow(), frame);
    // Idle time no longer ends the run: the frame's end does, and its files go.
    const std::filesystem::path file = app->makeTempFileName().ToStdString();
    ASSERT_TRUE(std::filesystem::exists(file));
    app->ProcessIdle();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(app->mainFrame());
    ASSERT_TRUE(frame->Close(false));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !app->mainFrame();
    });
    EXPECT_FALSE(app->mainFrame());
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
    app->destroySplash();
}

// A WB10 setup's assembly messages reach the frame's status messages (the
// diagnostics window's list): without a base fragment the save fails and says
// why.
TEST_F(StartupFixture, aWb10SetupsMessagesReachTheFramesStatusMessages)
{
    StartupHooks h = hooks();
    h.makeMainFrame = [](const txcore::FrameServices& services) -> wxFrame* {
        txcore::FrameServices local = services;
        local.ethernetListener.bindAddress = "127.0.0.1";
        local.ethernetListener.port = 0;
        return new txcore::AppMainFrame(local);
    };
    const txcore::StartupHooksHook::Scope startupHooks(h);
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    auto* frame = dynamic_cast<txcore::AppMainFrame*>(app->mainFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->mediator(), nullptr);
    {
        korr::RCPtr<lumo::LoggerSetupStu> setup(new lumo::LoggerSetupStu);
        setup->newSetup(lumo::setuptype::WB10);
        ASSERT_NE(setup->wb10Setup(), nullptr);
        EXPECT_FALSE(setup->saveAs(String::fromUtf8((home / "setup.wb10").string())));
    }
    bool shown = false;
    for (const StatusMessage& m : frame->mediator()->statusMessages().messages())
        shown = shown ||
                (m.text == String("No base WB10 fragment") && m.level == vellora::CommsMsgWarning);
    EXPECT_TRUE(shown);
    ASSERT_TRUE(frame->Close(false));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !app->mainFrame();
    });
    app->destroySplash();
}

// With "show_start_page" on, the start page follows the splash: at once when
// the start-up layout is ready by then, else as soon as the start-up
// completion has loaded it. Off, no start page comes.
TEST_F(StartupFixture, theStartPageFollowsTheSplashWhenTheSettingIsOn)
{
    const struct
    {
        const char* what;
        bool on;
        bool splashGoesFirst;
    } cases[] = {
        {"on, the layout ready first", true, false},
        {"on, the splash gone first", true, true},
        {"off", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        korr::UserSettings user(String((home / "start_page_settings.xml").string()));
        user.setValue(String("updates/enabled"), korr::Variant(false));
        user.setShowStartPage(c.on);
        StartupHooks h = hooks();
        h.loadUserSettings = [&user]() -> korr::ISettings& { return user; };
        std::optional<txcore::FrameServices> handed;
        h.makeMainFrame = [&](const txcore::FrameServices& services) -> wxFrame* {
            handed.emplace(services);
            handed->ethernetListener.bindAddress = "127.0.0.1";
            handed->ethernetListener.port = 0;
            return new txcore::AppMainFrame(*handed);
        };
        const txcore::StartupHooksHook::Scope startupHooks(h);
        AppPtr app = makeApp();
        ASSERT_TRUE(app->runGuardedStartup());
        auto* frame = dynamic_cast<txcore::AppMainFrame*>(app->mainFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(&frame->userSettings(), &user);
        ASSERT_NE(app->splashFrame(), nullptr);
        if (c.splashGoesFirst) {
            const bool early = !frame->layoutReady();
            app->destroySplash();
            if (early) {
                EXPECT_EQ(txcore::startPageFrame(), nullptr);
                EXPECT_EQ(frame->startPagePending(), c.on);
            }
            ASSERT_TRUE(korr::testing::pumpUntil([&] { return frame->layoutReady(); }));
        } else {
            ASSERT_TRUE(korr::testing::pumpUntil([&] { return frame->layoutReady(); }));
            // The splash may have waited out its minimum time meanwhile and
            // gone by itself; the page then came with it.
            if (app->splashFrame()) {
                EXPECT_EQ(txcore::startPageFrame(), nullptr);
                app->destroySplash();
            }
        }
        EXPECT_FALSE(frame->startPagePending());
        txcore::StartPageFrame* page = txcore::startPageFrame();
        EXPECT_EQ(page != nullptr, c.on);
        if (page) {
            EXPECT_TRUE(page->IsShown());
            EXPECT_EQ(page->GetParent(), frame);
        }
        frame->Close(true);
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !app->mainFrame();
        });
        EXPECT_EQ(txcore::startPageFrame(), nullptr);
    }
}

// A script error after the start (from any script of the program) lands in
// the "Script Error" window that the start installed.
TEST_F(StartupFixture, aScriptErrorAfterTheStartShowsTheScriptErrorWindow)
{
    AppPtr app = makeApp();
    ASSERT_TRUE(app->runGuardedStartup());
    txcore::queueScriptError(
        txcore::JSError(nullptr, 3, 1, String("ReferenceError: engine is not defined")));
    ASSERT_TRUE(korr::testing::pumpUntil([] {
        txcore::JSErrorDialog* dialog = txcore::JSErrorDialog::existing();
        return dialog && dialog->errors().count() == 1;
    }));
    txcore::JSErrorDialog* dialog = txcore::JSErrorDialog::existing();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->errors().at(0).message(), String("ReferenceError: engine is not defined"));
    dialog->Destroy();
    if (wxWindow* frame = app->mainFrame())
        frame->Close(true);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !app->mainFrame();
    });
    app->destroySplash();
}

TEST_F(StartupFixture, theInstalledDefinitionStoreOpensArchivesWithTheKeyOfTheSettings)
{
    // An archive enciphered under the user's own key, not the built-in one.
    vellora::EcuDefKey key;
    key.fill(0x5A);
    std::string keyText;
    for (std::size_t i = 0; i < key.size(); ++i)
        keyText += "5a";
    vellora::Vdf vdf;
    vdf.setName(String("KEYED"));
    const vellora::EcuIdentity identity = vellora::EcuIdentity::legacy(String("KEYED"), "1.00");
    vdf.setIdentity(identity);
    vdf.createParameter()->setName(String("RPM"));
    const String source = korr::testing::pathText(home / "keyed.vdf");
    vellora::saveVdfFile(vdf, source, 35);
    vellora::EcuServices packing;
    packing.definitionArchiveKeys[vellora::EcuDefArchive::kDefaultKeyId] = key;
    const String archive = korr::testing::pathText(home / "keyed.ecudef");
    vellora::packDefinitionArchive(source, archive, packing);

    userSettings.setValue(String(vellora::EcuDefArchive::kDefaultKeySetting),
                          korr::Variant(String(keyText)));
    const txcore::StartupHooksHook::Scope startupHooks(hooks());
    const vellora::EcuServicesPtr before = vellora::EcuInstallHandler::instanceServices();
    vellora::InstalledEcu installed;
    {
        AppPtr app = makeApp();
        ASSERT_TRUE(app->runGuardedStartup());
        vellora::EcuInstallHandler& store = vellora::EcuInstallHandler::instance();
        // The store of the process lives in the home of the test that made
        // it first.
        std::filesystem::create_directories(store.folder().ToStdString());
        installed = vellora::installVdfFile(archive);
        const std::shared_ptr<vellora::Vdf> loaded = store.loadDefinition({identity});
        ASSERT_TRUE(loaded);
        EXPECT_NE(loaded->findParameter(String("RPM")), nullptr);
        app->destroySplash();
    }
    // The application gone, the store has its earlier services again: the
    // built-in key does not open the archive.
    vellora::EcuInstallHandler& store = vellora::EcuInstallHandler::instance();
    EXPECT_EQ(vellora::EcuInstallHandler::instanceServices(), before);
    EXPECT_FALSE(store.loadDefinition({identity}));
    installed.uninstall(store);
    korr::testing::pumpEvents();
}

} // namespace
