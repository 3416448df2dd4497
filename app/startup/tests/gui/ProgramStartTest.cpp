// The program itself started as a child on the test display: the steps of a
// start in order as its trace log shows them, the shut-down's line last,
// two instances at once and the help-generation switch.
#include "app/settings/UserSettings.h"
#include "app/startup/tests/RunProgram.h"
#include "platform/process/NamedMutex.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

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

TEST(ProgramStart, aStartRunsItsStepsInOrderAndEndsWithTheExit)
{
    const struct
    {
        std::vector<std::string> arguments;
        bool splash;
    } cases[] = {{{"-embedding"}, false}, {{}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.splash ? "interactive" : "embedding");
        Home home;
        const fs::path tmp = home / "tmp";
        fs::create_directories(tmp);
        const auto r = korr::testing::runProgram(
            home.path(), {c.arguments, {}, {"TMPDIR=" + tmp.string()}, true});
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
            "Startup: setDefinitionVendorFilter",
            "Check for updates is disabled",
            "App::OnExit",
        };
        EXPECT_NE(positionsInOrder(log, steps, &missing), std::string::npos) << missing;
        EXPECT_EQ(log.find("App::OnInit: splash") != std::string::npos, c.splash);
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
        {{"/srv/cals/a.cal"}, false, {"/srv/cals/a.cal"}},
        {{"/embedding", "/srv/cals/b.cal", "rel/c.cal"}, true, {"/srv/cals/b.cal", "rel/c.cal"}},
        {{"/automated"}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Home home;
        const auto r = korr::testing::runProgram(home.path(), {c.arguments, {}, {}, true});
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
    const ProgramRun run{{"-embedding"}, {}, {}, true};
    const pid_t first = korr::testing::startProgram(home.path(), run, home / "err1.txt");
    const pid_t second = korr::testing::startProgram(home.path(), run, home / "err2.txt");
    EXPECT_EQ(korr::testing::waitForProgram(first), 0)
        << korr::testing::readFile(home / "err1.txt");
    EXPECT_EQ(korr::testing::waitForProgram(second), 0)
        << korr::testing::readFile(home / "err2.txt");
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
        const auto r =
            korr::testing::runProgram(home.path(), {{"-embedding"}, {}, environment, true});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string log = korr::testing::traceLogs(home.path());
        EXPECT_EQ(log.find("App::OnInit: help generation") != std::string::npos, c.on);
        EXPECT_EQ(log.find("help generation stays off") != std::string::npos, c.warned);
    }
}

} // namespace
