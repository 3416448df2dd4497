// The program itself started as a child on the test display: the steps of a
// start in order as its trace log shows them, the main frame shown until its
// close box or File > Exit ends the run with the shut-down's line last and
// the run's folder gone, two instances at once, the help-generation switch,
// and a calibration and a layout given on the command line whose tabs (with
// one added in the run), workspace and window place survive a restart.
#include "app/settings/UserSettings.h"
#include "app/startup/tests/RunProgram.h"
#include "platform/process/NamedMutex.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <thread>

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// Last: the X headers' macros would change the headers after them.
#include "app/startup/tests/gui/MainWindowDriver.h"

namespace fs = std::filesystem;
using korr::testing::ProgramRun;
using korr::testing::shownWindows;
using korr::testing::waitForNewWindow;

namespace {

// A home whose user settings switch the update check off: the runs never
// reach the network.
struct Home
{
    Home()
    {
        const fs::path folder = dir / "data" / "KORR" / "TXv4";
        fs::create_directories(folder);
        // Written the way the program reads it: a plain keyed store would
        // read as an empty one, and the check would go out.
        korr::UserSettings settings;
        settings.setValue(korr::String("updates/enabled"), korr::Variant(false));
        // No start page over the frame the runs drive.
        settings.setShowStartPage(false);
        settings.saveTo(korr::String((folder / "user_settings.xml").string()));
    }
    const fs::path& path() const { return dir.path(); }
    fs::path operator/(const char* name) const { return dir / name; }
    korr::testing::TempDir dir;
};

// The position of each line in order; npos for the first one missing.
std::size_t positionsInOrder(const std::string& log, const std::vector<std::string>& lines,
                             std::string* missing)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = log.find("<Info> :" + line + "\r\n", at);
        if (found == std::string::npos) {
            *missing = line;
            return std::string::npos;
        }
        at = found + 1;
    }
    return at;
}

// The test display, for finding and driving the child's windows.
struct DisplayDeleter
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayDeleter>;

enum class Ending
{
    CloseBox,
    FileExit,
};

// Starts the program, waits for its main frame and ends the run as the user
// would: the exit code (-1 when no main frame showed, a message box it was
// to show did not, or it did not end). The `messageBoxes` the start shows
// (one after the other, each while the frame waits on it) are closed first:
// the frame takes no close request while one is open.
korr::testing::ChildResult runAndClose(const fs::path& home, const ProgramRun& run,
                                       Ending ending = Ending::CloseBox,
                                       const std::string& name = "run", int messageBoxes = 0)
{
    korr::testing::ChildResult result;
    const fs::path errPath = home / (name + "-stderr.txt");
    const pid_t pid = korr::testing::startProgram(home, run, errPath);
    DisplayPtr display(XOpenDisplay(nullptr));
    Window window = display ? korr::testing::waitForMainWindow(display.get(), pid) : 0;
    const korr::testing::XErrorsIgnored closingBoxes;
    for (int box = 0; window && box < messageBoxes; ++box) {
        const Window shown = korr::testing::waitForDialog(display.get(), pid);
        if (!shown) {
            result.err = "message box " + std::to_string(box + 1) + " did not show\n";
            window = 0;
            break;
        }
        korr::testing::sendCloseRequest(display.get(), shown);
        korr::testing::waitUntilGone(display.get(), pid, shown);
    }
    if (window) {
        // A close sent as the last box ends may still meet its modal loop,
        // and one sent as the frame first shows may come while the start
        // still docks its windows; either is dropped: it goes again until
        // the frame takes it (its close asks the mediator about saving
        // first).
        const auto taken = [&] {
            // Each look lists the windows and reads the trace log.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::vector<Window> shown = korr::testing::shownWindows(display.get(), pid);
            return std::find(shown.begin(), shown.end(), window) == shown.end() ||
                   korr::testing::traceLogs(home).find(
                       "<Info> :EcuMediator::checkAndPromptSave\r\n") != std::string::npos;
        };
        const auto close = [&] {
            if (ending == Ending::CloseBox)
                korr::testing::sendCloseRequest(display.get(), window);
            else
                korr::testing::chooseFileExit(display.get(), pid, window);
        };
        close();
        for (int again = 0; again < 10 && !korr::testing::waitUntil(taken, std::chrono::seconds(3));
             ++again)
            close();
        result.exitCode = korr::testing::waitForEnd(pid);
    } else {
        kill(pid, SIGKILL);
        korr::testing::waitForProgram(pid);
        if (result.err.empty())
            result.err = "no main frame showed\n";
    }
    result.err += korr::testing::readFile(errPath);
    return result;
}

TEST(ProgramStart, aStartRunsItsStepsInOrderShowsTheFrameAndEndsWithTheExit)
{
    const struct
    {
        Ending ending;
        const char* name;
    } cases[] = {{Ending::CloseBox, "close box"}, {Ending::FileExit, "File > Exit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        const fs::path tmp = home / "tmp";
        fs::create_directories(tmp);
        const auto r =
            runAndClose(home.path(), {{}, {}, {"TMPDIR=" + tmp.string()}, true}, c.ending);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // No temporary folder of the run is left.
        for (const auto& entry : fs::directory_iterator(tmp))
            EXPECT_NE(entry.path().filename().string().rfind("TXTMP-", 0), 0u) << entry.path();
        const std::string log = korr::testing::traceLogs(home.path());
        std::string missing;
        const std::vector<std::string> steps = {
            "App::OnInit: trace log",
            "App::OnInit: command line",
            "App::OnInit: COM class object",
            "App::OnInit: JSInitialize",
            "Startup: registerDockingKinds",
            "Startup: installDockSashFactory",
            "Startup: installDockedWindowChrome",
            "Startup: installDockSizerOutline",
            "Startup: installDockDropTracker",
            "Startup: installViewArchiver",
            "Startup: registerDockingViewClasses",
            "Startup: registerObjectKindNames",
            "Startup: registerMetaObjectModel",
            "JSInitialize",
            "Startup: makeAnalysisServices",
            "Startup: installLogViewContext",
            "Startup: installAnalysisDialogs",
            "Startup: installLoggerSetupContent",
            "Startup: installScreenTextMeasurer",
            "Startup: installColourPickerDialog",
            "Startup: installGradientPickerDialog",
            "Startup: installEditorControls",
            "Startup: installUserSettingsWindows",
            "App::OnInit: vendor name",
            "Startup: setDefinitionMakerName",
            "App::OnInit: theme",
            "App::OnInit: theme dark",
            "App::OnInit: ECU installations",
            "App::OnInit: user settings",
            "UserSettings::load",
            "Startup: setUserSettingsAccessor",
            "Startup: EcuDefArchive::applyKeySetting",
            "Startup: EngineHistoryLog::applyKeySetting",
            "Startup: DurazuFlashDll::applyFolderSetting",
            "Startup: applyCommsSwitches",
            "Startup: installDefinitionLookup",
            "App::OnInit: window classes",
            "App::OnInit: resources",
            "Startup: setDefinitionMakerName",
            "App::OnInit: private fonts",
            "App::OnInit: update UI",
            "App::OnInit: main frame",
            "EcuMediator::EcuMediator",
            "Startup: setDefinitionVendorFilter",
            "Check for updates is disabled",
            "EcuMediator::~EcuMediator",
            "App::OnExit",
        };
        EXPECT_NE(positionsInOrder(log, steps, &missing), std::string::npos) << missing;
        EXPECT_NE(log.find("App::OnInit: splash"), std::string::npos);
        // Every picture the frame and its bars name is in the program.
        EXPECT_EQ(log.find("Resource not found"), std::string::npos) << log;
        const std::string last = "<Info> :App::OnExit\r\n";
        ASSERT_GE(log.size(), last.size());
        EXPECT_EQ(log.substr(log.size() - last.size()), last);
    }
}

TEST(ProgramStart, anAbsolutePathIsAFileAndTheSlashOptionsStillWork)
{
    // None of the files exists: the start says so for each in a message box
    // of its own, which the user closes before the frame.
    const struct
    {
        std::vector<std::string> arguments;
        bool embedding;
        std::vector<std::string> files;
    } cases[] = {
        // A COM start ("/embedding", "/automated") keeps its frame hidden and
        // waits for its automation client, which nothing stands in for here:
        // the command line's tests cover those options.
        {{"/srv/cals/a.cal"}, false, {"/srv/cals/a.cal"}},
        {{"/srv/cals/b.cal", "rel/c.cal"}, false, {"/srv/cals/b.cal", "rel/c.cal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Home home;
        const ProgramRun run{c.arguments, {}, {}, true};
        const auto r = runAndClose(home.path(), run, Ending::CloseBox, "run", int(c.files.size()));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string log = korr::testing::traceLogs(home.path());
        EXPECT_EQ(log.find("<Info> :COM ") != std::string::npos, c.embedding);
        EXPECT_EQ(log.find("App::OnInit: splash") == std::string::npos, c.embedding);
        std::vector<std::string> lines;
        for (const std::string& file : c.files)
            lines.push_back("Command line file: " + file);
        lines.push_back("App::OnInit: COM class object");
        std::string missing;
        EXPECT_NE(positionsInOrder(log, lines, &missing), std::string::npos) << missing;
        EXPECT_EQ(log.find("Command line file: /embedding"), std::string::npos);
        EXPECT_EQ(log.find("Command line file: /automated"), std::string::npos);
        for (const std::string& file : c.files)
            EXPECT_NE(log.find("<Warning> :AppMessageBox: Warning: File does not exist: \"" + file +
                               "\"\r\n"),
                      std::string::npos)
                << file;
    }
}

TEST(ProgramStart, aLogFileThatCannotBeCreatedEndsTheStart)
{
    korr::testing::TempDir dir;
    // The roaming data folder is a file: no log folder can be made below it.
    korr::testing::writeFile(dir / "data", "not a folder");
    const auto r = korr::testing::runProgram(dir.path(), {{"-embedding"}, dir / "data", {}, true});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Failed to open log file stream"), std::string::npos) << r.err;
}

TEST(ProgramStart, twoInstancesRunAtOnce)
{
    Home home;
    const ProgramRun run{{}, {}, {}, true};
    const pid_t first = korr::testing::startProgram(home.path(), run, home / "err1.txt");
    const pid_t second = korr::testing::startProgram(home.path(), run, home / "err2.txt");
    DisplayPtr display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    for (const pid_t pid : {first, second}) {
        const Window window = korr::testing::waitForMainWindow(display.get(), pid);
        EXPECT_NE(window, 0u) << "both show their main frame";
        if (window)
            korr::testing::sendCloseRequest(display.get(), window);
    }
    EXPECT_EQ(korr::testing::waitForEnd(first), 0) << korr::testing::readFile(home / "err1.txt");
    EXPECT_EQ(korr::testing::waitForEnd(second), 0) << korr::testing::readFile(home / "err2.txt");
}

// Points this process's XDG_RUNTIME_DIR at a folder while it lives and
// puts the variable back as it was.
class RuntimeFolder
{
public:
    explicit RuntimeFolder(const fs::path& folder)
    {
        if (const char* before = std::getenv("XDG_RUNTIME_DIR"))
            before_ = before;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (before_)
            ::setenv("XDG_RUNTIME_DIR", before_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<std::string> before_;
};

TEST(ProgramStart, theHelpGenerationVariableAndLock)
{
    const struct
    {
        const char* value;
        bool lockHeld;
        bool on;
        bool warned;
    } cases[] = {{"no", false, false, false},
                 {"1", false, true, false},
                 {"maybe", false, false, true},
                 {"no", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.lockHeld ? " held" : ""));
        Home home;
        // The lock lives in a runtime folder of this case alone: a program
        // of another test that runs meanwhile, holding the lock in the
        // shared folder, would turn the child's help generation on.
        const fs::path runtime = home / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        const RuntimeFolder ownRuntime(runtime);
        std::vector<std::string> environment = {std::string("KORR_HELPGEN_AUTOMATED=") + c.value,
                                                "XDG_RUNTIME_DIR=" + runtime.string()};
        std::optional<korr::platform::NamedMutex> lock;
        if (c.lockHeld) {
            lock.emplace("KORR_HELPGEN_AUTOMATED");
            ASSERT_TRUE(lock->valid());
        }
        const auto r = runAndClose(home.path(), {{}, {}, environment, true});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string log = korr::testing::traceLogs(home.path());
        EXPECT_EQ(log.find("App::OnInit: help generation") != std::string::npos, c.on);
        EXPECT_EQ(log.find("help generation stays off") != std::string::npos, c.warned);
    }
}

} // namespace

namespace {

// The demo's first start in `home`: its unit installed and its settings
// written, then the update check switched off in them.
int prepareDemo(const fs::path& home, std::string& err)
{
    ProgramRun run;
    run.program = korr::testing::inBuildTree(KORR_DEMO_SETUP_PATH);
    run.arguments = {korr::testing::inBuildTree(KORR_DEMO_FOLDER)};
    const korr::testing::ChildResult setup = korr::testing::runProgram(home, run);
    const int code = setup.exitCode;
    err = setup.err + setup.out;
    const korr::String settingsPath =
        korr::String((home / "data" / "KORR" / "TXv4" / "user_settings.xml").string());
    korr::UserSettings settings;
    settings.loadFrom(settingsPath);
    settings.setValue(korr::String("updates/enabled"), korr::Variant(false));
    settings.setShowStartPage(false);
    // The runs place and size the frame themselves: it starts restored (a
    // first start opens maximized, which the test display has no window
    // manager to undo).
    settings.setMaximized(false);
    settings.saveTo(settingsPath);
    return code;
}

struct Geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Geometry geometryOf(Display* display, Window window)
{
    Geometry g;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return g;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

// The first file under `folder` whose name starts with `prefix`, or empty.
fs::path findFile(const fs::path& folder, const std::string& prefix)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().filename().string().rfind(prefix, 0) == 0)
            return it->path();
    return {};
}

// The trace logs of `home` by file name.
std::vector<fs::path> traceLogFiles(const fs::path& home)
{
    std::vector<fs::path> files;
    const fs::path folder = home / "data" / "KORR" / "TXv4" / "log";
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error))
        if (it->path().extension() == ".log")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// The trace logs of `home` that are not among `before`, joined: a run's own.
std::string newTraceLogs(const fs::path& home, const std::vector<fs::path>& before)
{
    std::string text;
    for (const fs::path& file : traceLogFiles(home))
        if (std::find(before.begin(), before.end(), file) == before.end())
            text += korr::testing::readFile(file);
    return text;
}

// The text of the tab element named `name` in a tab layout, up to the next
// tab of the same level or the end; empty without one.
std::string tabText(const std::string& layout, const std::string& name)
{
    const std::size_t at = layout.find("<tab name=\"" + name + "\"");
    if (at == std::string::npos)
        return {};
    const std::size_t next = layout.find("<tab name=", at + 1);
    return layout.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

} // namespace

// The program's main window on the test display that a process other than
// `not` shows with its user folders in `home` (the run the restart started,
// which is no child of the test), and that process; 0 when none shows
// within a minute.
std::pair<Window, pid_t> waitForRestartedWindow(Display* display, const fs::path& home, pid_t not_)
{
    std::pair<Window, pid_t> found{0, 0};
    const std::string wantedHome = "HOME=" + home.string();
    korr::testing::waitForWindow([&]() -> Window {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found.first; ++i) {
            const auto pid = pid_t(korr::testing::windowPid(display, children[i]));
            if (pid <= 0 || pid == not_)
                continue;
            const std::string environment =
                korr::testing::readFile(fs::path("/proc") / std::to_string(pid) / "environ");
            if (environment.find(wantedHome + '\0') == std::string::npos)
                continue;
            // The main frame, not the splash before it.
            XWindowAttributes attributes;
            if (const Window main = korr::testing::findMainWindow(display, pid);
                main && XGetWindowAttributes(display, main, &attributes) && attributes.width >= 800)
                found = {main, pid};
        }
        if (children)
            XFree(children);
        return found.first;
    });
    return found;
}

// Whether the process runs (one that ended but was not reaped yet does not).
bool running(pid_t pid)
{
    const std::string stat =
        korr::testing::readFile(fs::path("/proc") / std::to_string(pid) / "stat");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

// Toggle Dark Theme from the Configure menu, Yes to its question: the run
// ends with 0 and the program starts again by itself, in the other theme.
TEST(ProgramStart, toggleDarkThemeEndsTheRunAndStartsItAgainInTheOtherTheme)
{
    Home home;
    const ProgramRun run{{}, {}, {}, true};
    const pid_t first = korr::testing::startProgram(home.path(), run, home / "first-stderr.txt");
    // A run the test gives up on does not outlive it.
    pid_t second = 0;
    const std::shared_ptr<void> ending(nullptr, [&](void*) {
        for (const pid_t pid : {first, second})
            if (pid > 0 && running(pid))
                kill(pid, SIGKILL);
        korr::testing::waitForProgram(first);
    });
    DisplayPtr display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    const korr::testing::XErrorsIgnored vanishingWindows;
    const Window window = korr::testing::waitForMainWindow(display.get(), first);
    ASSERT_NE(window, 0u) << korr::testing::readFile(home / "first-stderr.txt");
    const std::string id = std::to_string(window);
    // The splash has gone: the frame is the run's only window.
    ASSERT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return shownWindows(display.get(), first).size() == 1;
        },
        std::chrono::seconds(60)));
    const std::string question =
        "<Info> :AppMessageBox: Message: Changing the theme will reset your colour settings";
    // Configure > Toggle Dark Theme: the menu opens on its first enabled
    // entry, which is the theme command or the Preferences above it.
    Window box = 0;
    for (int downs = 0; downs < 2 && !box; ++downs) {
        ASSERT_NE(korr::testing::xdotoolOpeningWindow(display.get(), first,
                                                      "windowfocus --sync " + id + " key alt+c"),
                  0u)
            << "the Configure menu did not open";
        std::string keys = "key";
        for (int i = 0; i < downs; ++i)
            keys += " Down";
        const std::vector<Window> before = shownWindows(display.get(), first);
        ASSERT_EQ(std::system(("xdotool " + keys + " Return").c_str()), 0);
        // The entry's command runs once the menu has closed.
        const Window shown = waitForNewWindow(display.get(), first, before);
        // The question's line reaches the trace log when the log is next
        // flushed, which a loaded machine may delay.
        korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return korr::testing::traceLogs(home.path()).find(question) != std::string::npos;
            },
            std::chrono::seconds(30));
        ASSERT_NE(shown, 0u) << "the entry opened nothing" << korr::testing::traceLogs(home.path());
        if (korr::testing::traceLogs(home.path()).find(question) != std::string::npos) {
            box = shown;
            break;
        }
        korr::testing::sendCloseRequest(display.get(), shown);
        ASSERT_TRUE(korr::testing::waitUntilGone(display.get(), first, shown));
    }
    ASSERT_NE(box, 0u) << korr::testing::traceLogs(home.path());
    // Yes, by the mouse: the first of the two buttons at its bottom right.
    const Geometry g = geometryOf(display.get(), box);
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + std::to_string(g.x + g.width - 196) +
                           " " + std::to_string(g.y + g.height - 30) + " click 1")
                              .c_str()),
              0);
    EXPECT_EQ(korr::testing::waitForEnd(first), 0)
        << korr::testing::readFile(home / "first-stderr.txt");
    const auto [again, restarted] = waitForRestartedWindow(display.get(), home.path(), first);
    second = restarted;
    ASSERT_NE(again, 0u) << "the program did not start again\n"
                         << korr::testing::traceLogs(home.path());
    korr::testing::sendCloseRequest(display.get(), again);
    const bool ended = korr::testing::waitUntil(
        [pid = second] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return !running(pid);
        },
        std::chrono::seconds(60));
    // The second run read the theme the first stored.
    const std::string log = korr::testing::traceLogs(home.path());
    const std::size_t dark = log.find("<Info> :App::OnInit: theme dark\r\n");
    ASSERT_NE(dark, std::string::npos) << log;
    EXPECT_NE(log.find("<Info> :App::OnInit: theme light\r\n", dark), std::string::npos) << log;
    EXPECT_TRUE(ended) << "the second run did not end";
}

// The calibration and the layout named on the command line open together;
// a new tab gets a grid of the unit's fuel map from the View menu; File >
// Exit writes the workspace and the unit's working layout, and a second run,
// given the calibration alone, comes back with the tabs, the added one
// selected, and at the window's place and size of the first.
TEST(ProgramStart, aCalibrationAndALayoutOpenAndTheWorkSurvivesARestart)
{
    korr::testing::TempDir dir;
    const fs::path home = dir.path();
    std::string setupErr;
    ASSERT_EQ(prepareDemo(home, setupErr), 0) << setupErr;
    const fs::path calibration = home / "demo.cal";
    const fs::path layout = home / "demo-work.qxt";
    fs::copy_file(fs::path(korr::testing::inBuildTree(KORR_DEMO_FOLDER)) / "DEMO16.cal",
                  calibration);
    // The demo's layout with its first tab renamed: the unit's installed
    // working layout has the tab by its first name.
    {
        std::string text = korr::testing::readFile(
            fs::path(korr::testing::inBuildTree(KORR_DEMO_FOLDER)) / "demo-layout.qxt");
        const std::string from = "name=\"Fuel\"";
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "name=\"Fuel Work\"");
        korr::testing::writeFile(layout, text);
    }
    const fs::path data = home / "data" / "KORR" / "TXv4";

    DisplayPtr display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    const Geometry placed{40, 30, 900, 640};
    {
        const ProgramRun run{{calibration.string(), layout.string()}, {}, {}, true};
        const pid_t pid = korr::testing::startProgram(home, run, home / "first-stderr.txt");
        const Window window = korr::testing::waitForMainWindow(display.get(), pid);
        ASSERT_NE(window, 0u) << korr::testing::readFile(home / "first-stderr.txt");
        // The layout replaces the tabs the calibration came with.
        const Window question =
            waitForNewWindow(display.get(), pid, shownWindows(display.get(), pid));
        ASSERT_NE(question, 0u) << korr::testing::traceLogs(home);
        // Its first button, "&Replace", by the mouse (the box takes no keys
        // without a window manager): the buttons sit at the bottom right.
        const Geometry box = geometryOf(display.get(), question);
        ASSERT_EQ(
            std::system(("xdotool mousemove --sync " + std::to_string(box.x + box.width - 219) +
                         " " + std::to_string(box.y + box.height - 25) + " click 1")
                            .c_str()),
            0);
        ASSERT_TRUE(korr::testing::waitUntil(
            [&] {
                const std::vector<Window> shown = shownWindows(display.get(), pid);
                return std::find(shown.begin(), shown.end(), question) == shown.end();
            },
            std::chrono::seconds(30)))
            << "the layout question stayed";
        // Both opened: the title names the calibration.
        std::string title;
        ASSERT_TRUE(korr::testing::waitUntil(
            [&] {
                char* name = nullptr;
                if (XFetchName(display.get(), window, &name) && name) {
                    title = name;
                    XFree(name);
                }
                return title.find("demo.cal") != std::string::npos;
            },
            std::chrono::seconds(60)))
            << title << "\n"
            << korr::testing::traceLogs(home);
        const std::string id = std::to_string(window);
        // The layout's tabs are in: its current tab is selected.
        ASSERT_TRUE(korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return korr::testing::traceLogs(home).find("<Info> :Tab Selected: Fuel Work\r\n") !=
                       std::string::npos;
            },
            std::chrono::seconds(60)))
            << korr::testing::traceLogs(home);
        // A new tab (Layout > New Tab..., Ctrl+B): its dialog starts with the
        // name selected and Enter accepts it.
        std::vector<Window> before = shownWindows(display.get(), pid);
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key ctrl+b").c_str()), 0);
        const Window newTab = waitForNewWindow(display.get(), pid, before);
        ASSERT_NE(newTab, 0u) << korr::testing::traceLogs(home);
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(newTab) +
                               " type --delay 30 \"Map Work\"")
                                  .c_str()),
                  0);
        ASSERT_EQ(
            std::system(
                ("xdotool windowfocus --sync " + std::to_string(newTab) + " key Return").c_str()),
            0);
        ASSERT_TRUE(korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return korr::testing::traceLogs(home).find("<Info> :Tab Selected: Map Work\r\n") !=
                       std::string::npos;
            },
            std::chrono::seconds(30)))
            << "the new tab was not selected\n"
            << korr::testing::traceLogs(home);
        // A grid of the unit's first map in it: View > Maps (the fifth
        // entry), past its four "Add Map ..." commands to the first map
        // ("Fuel Map"), and that map's first entry, "Grid". Each menu's keys
        // go once it shows (it takes them from then on).
        {
            const std::vector<Window> before = shownWindows(display.get(), pid);
            ASSERT_NE(korr::testing::xdotoolOpeningWindow(
                          display.get(), pid, "windowfocus --sync " + id + " key alt+v"),
                      0u)
                << "the View menu did not open";
            for (const char* level : {"Maps", "Fuel Map"})
                ASSERT_NE(korr::testing::xdotoolOpeningWindow(display.get(), pid,
                                                              "key Down Down Down Down Right"),
                          0u)
                    << "the " << level << " submenu did not open";
            ASSERT_EQ(std::system("xdotool key Return"), 0);
            // The menus close as the command runs.
            ASSERT_TRUE(korr::testing::waitUntil(
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return shownWindows(display.get(), pid).size() <= before.size();
                },
                std::chrono::seconds(30)))
                << "the menus stayed open";
        }
        ASSERT_EQ(
            std::system(("xdotool windowsize --sync " + id + " " + std::to_string(placed.width) +
                         " " + std::to_string(placed.height) + " windowmove --sync " + id + " " +
                         std::to_string(placed.x) + " " + std::to_string(placed.y))
                            .c_str()),
            0);
        // The program takes the new size when GTK next lays the frame out.
        korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return korr::testing::opaqueRegionSize(display.get(), window) ==
                       std::pair<long, long>(placed.width, placed.height);
            },
            std::chrono::seconds(30));
        korr::testing::chooseFileExit(display.get(), pid, window);
        EXPECT_EQ(korr::testing::waitForEnd(pid), 0)
            << korr::testing::readFile(home / "first-stderr.txt");
    }
    ASSERT_TRUE(fs::exists(data / "workspace.xml"));
    const fs::path working = findFile(data, "default.DEMO16");
    ASSERT_FALSE(working.empty()) << "no working layout was written";
    const std::string tabs = korr::testing::readFile(working);
    EXPECT_NE(tabs.find("name=\"Fuel Work\""), std::string::npos) << tabs.substr(0, 2000);
    EXPECT_NE(tabs.find("MapGridPanel"), std::string::npos);
    EXPECT_NE(tabs.find("name=\"PC Logging\""), std::string::npos);
    // The added tab holds the map's grid.
    const std::string added = tabText(tabs, "Map Work");
    ASSERT_FALSE(added.empty()) << tabs.substr(0, 4000);
    EXPECT_NE(added.find("MapGridPanel"), std::string::npos) << added.substr(0, 4000);
    const std::string workspace = korr::testing::readFile(data / "workspace.xml");
    EXPECT_NE(workspace.find("<tool_windows"), std::string::npos) << workspace.substr(0, 2000);
    fs::remove(layout);
    const std::vector<fs::path> firstLogs = traceLogFiles(home);

    {
        const ProgramRun run{{calibration.string()}, {}, {}, true};
        const pid_t pid = korr::testing::startProgram(home, run, home / "second-stderr.txt");
        const Window window = korr::testing::waitForMainWindow(display.get(), pid);
        ASSERT_NE(window, 0u) << korr::testing::readFile(home / "second-stderr.txt");
        // The program itself has the added tab back: it selects it, the tab
        // that was current when the first run ended.
        EXPECT_TRUE(korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return newTraceLogs(home, firstLogs).find("<Info> :Tab Selected: Map Work\r\n") !=
                       std::string::npos;
            },
            std::chrono::seconds(30)))
            << newTraceLogs(home, firstLogs);
        // The frame at the first run's place and size.
        Geometry restored;
        korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                restored = geometryOf(display.get(), window);
                return restored.x == placed.x && restored.y == placed.y &&
                       restored.width == placed.width && restored.height == placed.height;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(restored.x, placed.x);
        EXPECT_EQ(restored.y, placed.y);
        EXPECT_EQ(restored.width, placed.width);
        EXPECT_EQ(restored.height, placed.height);
        korr::testing::chooseFileExit(display.get(), pid, window);
        EXPECT_EQ(korr::testing::waitForEnd(pid), 0)
            << korr::testing::readFile(home / "second-stderr.txt");
    }
    // The second run came back with the first run's tabs and wrote them
    // again as the unit's working layout.
    const std::string tabsAgain = korr::testing::readFile(working);
    EXPECT_NE(tabsAgain.find("name=\"Fuel Work\""), std::string::npos);
    EXPECT_NE(tabsAgain.find("name=\"PC Logging\""), std::string::npos);
    EXPECT_NE(tabText(tabsAgain, "Map Work").find("MapGridPanel"), std::string::npos);
}
