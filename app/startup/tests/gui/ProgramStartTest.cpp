// The program itself started as a child on the test display: the steps of a
// start in order as its trace log shows them, the main frame shown until its
// close box or File > Exit ends the run with the shut-down's line last and
// the run's folder gone, two instances at once and the help-generation
// switch.
#include "app/settings/UserSettings.h"
#include "app/startup/tests/RunProgram.h"
#include "platform/process/NamedMutex.h"

#include <csignal>
#include <memory>

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// Last: the X headers' macros would change the headers after them.
#include "app/startup/tests/gui/MainWindowDriver.h"

namespace fs = std::filesystem;
using korr::testing::ProgramRun;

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
// would: the exit code (-1 when no main frame showed or it did not end).
korr::testing::ChildResult runAndClose(const fs::path& home, const ProgramRun& run,
                                       Ending ending = Ending::CloseBox,
                                       const std::string& name = "run")
{
    korr::testing::ChildResult result;
    const fs::path errPath = home / (name + "-stderr.txt");
    const pid_t pid = korr::testing::startProgram(home, run, errPath);
    DisplayPtr display(XOpenDisplay(nullptr));
    Window window = display ? korr::testing::waitForMainWindow(display.get(), pid) : 0;
    if (window) {
        if (ending == Ending::CloseBox)
            korr::testing::sendCloseRequest(display.get(), window);
        else
            korr::testing::chooseFileExit(window);
        result.exitCode = korr::testing::waitForEnd(pid);
    } else {
        kill(pid, SIGKILL);
        korr::testing::waitForProgram(pid);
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
            "Startup: registerMetaObjectModel",
            "JSInitialize",
            "Startup: makeAnalysisServices",
            "Startup: installLoggerSetupContent",
            "Startup: installScreenTextMeasurer",
            "Startup: installColourPickerDialog",
            "Startup: installGradientPickerDialog",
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
        const std::string last = "<Info> :App::OnExit\r\n";
        ASSERT_GE(log.size(), last.size());
        EXPECT_EQ(log.substr(log.size() - last.size()), last);
    }
}

TEST(ProgramStart, anAbsolutePathIsAFileAndTheSlashOptionsStillWork)
{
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
        const auto r = runAndClose(home.path(), run);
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
        std::vector<std::string> environment = {std::string("KORR_HELPGEN_AUTOMATED=") + c.value};
        // The child looks for the lock where this process keeps it.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            environment.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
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
