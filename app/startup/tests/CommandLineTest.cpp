// The two passes over the command line, the packing of a definition archive,
// and the one-shot roles of the program itself run as a child process.
#include "app/startup/CommandLine.h"

#include "app/startup/EcuServicesSetup.h"
#include "app/startup/tests/RunProgram.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/services/EcuServices.h"
#include "platform/registry/Registry.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <cwchar>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using korr::String;
using txcore::Arguments;
using txcore::CommandLineRole;
using Action = CommandLineRole::Action;

namespace {

// Puts a program name in front, because the parser treats element 0 as the program path and never
// as an option. A case therefore lists only what a user would type after the name: {"--help"}
// becomes the two arguments "txv4" and "--help".
Arguments argumentsOf(std::initializer_list<const char*> texts)
{
    Arguments arguments{String("txv4")};
    for (const char* text : texts)
        arguments.emplace_back(text);
    return arguments;
}

// The brackets keep empty arguments and argument borders visible in a failure trace: {"a.cal", ""}
// gives [txv4][a.cal][].
std::string joined(const Arguments& arguments)
{
    std::string text;
    for (const String& a : arguments)
        text += "[" + a.toStdString() + "]";
    return text;
}

} // namespace

// Sends the same arguments through both passes, helpGenRequested and parseCommandLine, and
// compares every result with one table row. Most rows differ from a neighbour in one spelling or
// in the order of two options, so a failing row points at the matching rule that changed.
TEST(CommandLine, passesDecideTheRole)
{
    const struct Case
    {
        // The list only refers to an array held elsewhere. That array lives as long as `cases`,
        // because the braces initialise the member in place; a list assigned later from a braced
        // temporary would dangle.
        std::initializer_list<const char*> arguments;
        // Expected from the first pass alone, which matches by prefix: "--helpgenerate-all"
        // counts, while "--help" and "--helpx" do not. It is independent of the action, so
        // {"--helpgen", "--help"} expects true together with Help.
        bool helpGen;
        Action action;
        // Stays set when a later option changes the action: "-embedding" followed by "/unregister"
        // is still COM started, although the action is Unregister.
        bool comStarted;
        // Holds the line of a COM start, if there is one, followed by the line of the registration
        // role that won. {"/regserver", "-unregister"} logs "COM Unregister" alone, since the
        // later option replaces the earlier one.
        std::vector<std::string> logLines;
        // The defaults let short rows stop after the log lines. Members are filled by position, so
        // a row that expects files must first spell out both packing texts as "".
        const char* packSource = "";
        const char* packDestination = "";
        std::vector<std::string> files = {};
    } cases[] = {
        {{}, false, Action::Start, false, {}},
        {{"plain", "", "x-embedding"},
         false,
         Action::Start,
         false,
         {},
         "",
         "",
         {"plain", "x-embedding"}},
        // A slash starts an option only for the exact names: every other
        // argument that starts with one is an absolute path.
        {{"/srv/cals/a.cal"}, false, Action::Start, false, {}, "", "", {"/srv/cals/a.cal"}},
        {{"/embedding", "/srv/a.cal", "/", "/Embedding", "/regserverX", "/automated/x.cal"},
         false,
         Action::Start,
         true,
         {"COM Embedding"},
         "",
         "",
         {"/srv/a.cal", "/", "/Embedding", "/regserverX", "/automated/x.cal"}},
        {{"/unregister", "a.cal"},
         false,
         Action::Unregister,
         false,
         {"COM Unregister"},
         "",
         "",
         {"a.cal"}},
        // A dash always starts one, named or not: no file.
        {{"-x.cal", "--other"}, false, Action::Start, false, {}},
        // The printing options end the pass where they stand.
        {{"--help"}, false, Action::Help, false, {}},
        {{"--version", "-regserver"}, false, Action::Version, false, {}},
        {{"-regserver", "--help", "--version"}, false, Action::Help, false, {}},
        {{"--version", "--pack-ecudef", "a", "b"}, false, Action::Version, false, {}},
        {{"--pack-ecudef", "a", "--help"}, false, Action::Pack, false, {}, "a", "--help"},
        // Only the two exact spellings.
        {{"-help", "--Help", "--helpx", "-version", "/help", "--versions"},
         false,
         Action::Start,
         false,
         {},
         "",
         "",
         {"/help"}},
        {{"--helpgen", "--help"}, true, Action::Help, false, {}},
        {{"-embedding"}, false, Action::Start, true, {"COM Embedding"}},
        {{"/automated"}, false, Action::Start, true, {"COM Automated"}},
        // Names are exact: two dashes or a capital do not match.
        {{"--embedding", "-Embedding", "-embeddingX"}, false, Action::Start, false, {}},
        {{"-Regserver"}, false, Action::Start, false, {}},
        {{"-regserver"}, false, Action::Register, false, {"COM Regserver"}},
        {{"/regserver", "-unregister"}, false, Action::Unregister, false, {"COM Unregister"}},
        {{"-embedding", "/unregister"},
         false,
         Action::Unregister,
         true,
         {"COM Embedding", "COM Unregister"}},
        {{"--helpgen"}, true, Action::Start, false, {}},
        {{"x", "--helpgenerate-all"}, true, Action::Start, false, {}, "", "", {"x"}},
        {{"--helpgen", "-automated"}, true, Action::Start, true, {"COM Automated"}},
        {{"--pack-ecudef", "a.vdf", "b.ecudef", "-regserver"},
         false,
         Action::Pack,
         false,
         {},
         "a.vdf",
         "b.ecudef"},
        // Options before the packing are still seen; nothing after it is.
        {{"-embedding", "--pack-ecudef", "a.vdf"},
         false,
         Action::InvalidArguments,
         true,
         {"COM Embedding"}},
        {{"--pack-ecudef"}, false, Action::InvalidArguments, false, {}},
        {{"--pack-ecudef", "only", "-regserver"},
         false,
         Action::Pack,
         false,
         {},
         "only",
         "-regserver"},
    };
    for (const Case& c : cases) {
        const Arguments arguments = argumentsOf(c.arguments);
        SCOPED_TRACE(joined(arguments));
        // Asked of the arguments and not of the role, because the first pass runs on its own and
        // parseCommandLine's result is not consulted for it.
        EXPECT_EQ(txcore::helpGenRequested(arguments), c.helpGen);
        const CommandLineRole role = txcore::parseCommandLine(arguments);
        EXPECT_EQ(role.action, c.action);
        EXPECT_EQ(role.comStarted(), c.comStarted);
        // Interactive is the exact opposite of COM started for all actions, so a printing, packing
        // or registration role without a COM option counts as interactive too.
        EXPECT_EQ(role.interactive(), !c.comStarted);
        EXPECT_EQ(role.logLines, c.logLines);
        EXPECT_EQ(role.packSource, c.packSource);
        EXPECT_EQ(role.packDestination, c.packDestination);
        // Converted to plain strings so that they compare with the table. An empty argument is no
        // file: {"plain", "", "x-embedding"} leaves two entries.
        std::vector<std::string> files;
        for (const String& f : role.files)
            files.push_back(f.toStdString());
        EXPECT_EQ(files, c.files);
    }
}

// An option nobody knows changes nothing and is named on the error stream,
// one line each in their order; files, known options and the first pass's
// option are not.
TEST(CommandLine, unknownOptionsAreIgnoredAndNamedOnTheErrorStream)
{
    const struct
    {
        std::initializer_list<const char*> arguments;
        // Names in command-line order. What follows "--pack-ecudef" is not looked at, so "-late"
        // after the two operands is absent while "-verbose" before them is listed.
        std::vector<std::string> unknown;
    } cases[] = {
        {{}, {}},
        {{"a.cal", "/srv/b.cal", "/Embedding", ""}, {}},
        {{"-embedding", "/automated", "--helpgen", "--helpgenerate-all"}, {}},
        {{"-x.cal", "--other"}, {"-x.cal", "--other"}},
        {{"-Regserver", "a.cal", "--embedding", "-automated"}, {"-Regserver", "--embedding"}},
        {{"-verbose", "--pack-ecudef", "a", "b", "-late"}, {"-verbose"}},
    };
    for (const auto& c : cases) {
        const Arguments arguments = argumentsOf(c.arguments);
        SCOPED_TRACE(joined(arguments));
        const CommandLineRole role = txcore::parseCommandLine(arguments);
        std::vector<std::string> unknown;
        // The exact error stream expected for the options the parser returned, one line each:
        // "-x.cal" and "--other" give two lines in that order.
        std::string lines;
        for (const String& option : role.unknownOptions) {
            unknown.push_back(option.toStdString());
            lines += "Unknown option \"" + option.toStdString() +
                     "\" ignored (--help lists the options)\n";
        }
        EXPECT_EQ(unknown, c.unknown);
        // Parsing is checked for all rows, but running the role only for a plain start. The
        // packing row would otherwise really try to pack "a" into "b" in the current folder.
        if (role.action != Action::Start)
            continue;
        std::ostringstream out;
        std::ostringstream err;
        // No exit code means that the start goes on: unknown options are reported without ending
        // the program.
        EXPECT_EQ(txcore::runCommandLineRole(role, nullptr, out, err), std::nullopt);
        EXPECT_EQ(err.str(), lines);
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
}

// Both ways to run a printing role must give the same text and exit code: runPrintingRole, which
// the entry point calls before anything else, and runCommandLineRole.
TEST(CommandLine, thePrintingRolesWriteOnlyTheirText)
{
    const std::string help = txcore::helpText();
    for (const char* option :
         {"--help", "--version", "--pack-ecudef SOURCE DESTINATION", "/embedding", "-automated",
          "/regserver", "-unregister", "--helpgen"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Spelled out here and again in the test that runs the program, so a new version number has to
    // be changed in both places.
    EXPECT_EQ(txcore::versionText(), "TXv4 4.0.0.0\n");
    for (const auto& [option, text] :
         {std::pair{"--help", help}, std::pair{"--version", txcore::versionText()}}) {
        SCOPED_TRACE(option);
        const CommandLineRole role = txcore::parseCommandLine(argumentsOf({option}));
        std::ostringstream out, err;
        // The result is an optional, so this also fails when the role is not taken as a printing
        // one: an empty optional does not equal 0.
        EXPECT_EQ(txcore::runPrintingRole(role, out), 0);
        EXPECT_EQ(out.str(), text);
        std::ostringstream again;
        EXPECT_EQ(txcore::runCommandLineRole(role, nullptr, again, err), 0);
        EXPECT_EQ(again.str(), text);
        EXPECT_TRUE(err.str().empty());
    }
    std::ostringstream out;
    // A role that prints nothing must yield no exit code, since the entry point returns at once on
    // any value it gets here.
    EXPECT_EQ(txcore::runPrintingRole(CommandLineRole{}, out), std::nullopt);
    EXPECT_TRUE(out.str().empty());
}

// Options placed at index 0 must have no effect in either pass. In `arguments` the "-regserver"
// stands where the program path belongs, so the action stays Start.
TEST(CommandLine, theProgramPathIsNeverAnOption)
{
    const Arguments arguments{String("-regserver"), String("--helpgen-no")};
    EXPECT_EQ(txcore::parseCommandLine({String("--helpgen")}).action, Action::Start);
    EXPECT_FALSE(txcore::helpGenRequested({String("--helpgen")}));
    EXPECT_EQ(txcore::parseCommandLine(arguments).action, Action::Start);
}

// The roles' exit codes: 0 when the last step succeeded, 1 when a step
// failed (here the store, whose folder is a file, takes no key).
TEST(CommandLine, registrationRolesEndWithTheirLastStepsOutcome)
{
    korr::testing::TempDir dir;
    for (const bool writable : {true, false}) {
        // The second round uses a path that is a regular file, so the store cannot keep anything
        // under it. This makes writing fail without relying on file permissions, which would not
        // stop a privileged user.
        const fs::path folder = dir / (writable ? "registry" : "file");
        if (!writable)
            korr::testing::writeFile(folder, "x");
        // Outlives the inner loop on purpose: "-unregister" works on the same store that
        // "-regserver" has just written.
        const korr::platform::RegistryFolderScope registry(folder.string());
        for (const char* option : {"-regserver", "-unregister"}) {
            SCOPED_TRACE(std::string(option) + (writable ? "" : " on a store that takes nothing"));
            std::ostringstream out, err;
            const auto exitCode = txcore::runCommandLineRole(
                txcore::parseCommandLine(argumentsOf({option})), nullptr, out, err);
            // Unregistering ignores what it cannot delete.
            const bool fails = !writable && std::string(option) == "-regserver";
            // Of the four runs only "-regserver" on the file expects 1.
            EXPECT_EQ(exitCode, fails ? 1 : 0);
            EXPECT_NE(out.str().find("COM server..."), std::string::npos) << out.str();
            EXPECT_EQ(err.str(), fails ? "ComRegisterServer failed!\n" : "") << err.str();
        }
    }
    std::ostringstream out, err;
    EXPECT_EQ(txcore::runCommandLineRole(CommandLineRole{}, nullptr, out, err), std::nullopt);
    EXPECT_TRUE(out.str().empty() && err.str().empty());
}

namespace {

// Each test gets a new fixture and so a fresh folder with one packable definition, one folder
// without a definition and one destination that is already taken. Packed files therefore never
// carry over from one test to the next.
class Packing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto vdf = std::make_unique<vellora::Vdf>();
        vdf->setName("KX9");
        vdf->setIdentity(vellora::EcuIdentity::legacy("KX9", "2.00"));
        vellora::saveVdfFile(*vdf, korr::testing::pathText(dir / "d.vdf"), 35);
        fs::create_directories(dir / "nodefinition");
        korr::testing::writeFile(dir / "nodefinition" / "notes.txt", "x");
        // The content is compared after the packing runs, to show that a refused destination was
        // not overwritten.
        korr::testing::writeFile(dir / "taken.ecudef", "someone else's");
    }

    String path(const char* name) const { return korr::testing::pathText(dir / name); }

    korr::testing::TempDir dir;
};

// One row serves two tests, the direct call of packEcuDefinition and the run of the whole program,
// so both must agree on exit code and message.
struct PackCase
{
    const char* source;
    const char* destination;
    // Both the function's return value and the exit status of the child process.
    int exitCode;
    const char* message; // on standard error
};

// The rows share one folder and run in order, so "out.ecudef" from the first row is there for the
// later ones and for the checks after the loop. An empty message beside exit code 1 means that
// some reason must be given but its wording is left open. A folder as destination counts as an
// existing file.
const PackCase kPackCases[] = {
    {"d.vdf", "out.ecudef", 0, ""},
    {"d.vdf", "taken.ecudef", 1, "Destination file already exists!\n"},
    {"d.vdf", "nodefinition", 1, "Destination file already exists!\n"},
    {"nodefinition", "none.ecudef", 1, ""},
    {"missing.vdf", "none.ecudef", 1, ""},
};

} // namespace

TEST_F(Packing, exitCodesAndMessages)
{
    const auto services = txcore::makeEcuServices(korr::Settings());
    for (const PackCase& c : kPackCases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        std::ostringstream err;
        EXPECT_EQ(txcore::packEcuDefinition(path(c.source), path(c.destination), *services, err),
                  c.exitCode);
        if (*c.message) {
            EXPECT_EQ(err.str(), c.message);
        } else if (c.exitCode != 0) {
            EXPECT_FALSE(err.str().empty()); // the reason
        }
    }
    // Checked after all rows: the refused destination keeps its bytes, and the two failed packings
    // leave no "none.ecudef" behind, not even a partial one.
    EXPECT_EQ(korr::testing::readFile(dir / "taken.ecudef"), "someone else's");
    EXPECT_FALSE(fs::exists(dir / "none.ecudef"));
    vellora::EcuDefArchive archive(path("out.ecudef"));
    // Stops the test here when the count is wrong, because the next line reads element 0.
    ASSERT_EQ(archive.identities().size(), 1u);
    EXPECT_EQ(archive.identities()[0].name(), "KX9");
}

// A check that follows the link would find nothing at its end and take the destination as free.
// The link itself has to count as existing.
TEST_F(Packing, aDanglingLinkIsAnExistingDestination)
{
    fs::create_symlink(dir / "nowhere", dir / "link.ecudef");
    std::ostringstream err;
    EXPECT_EQ(txcore::packEcuDefinition(path("d.vdf"), path("link.ecudef"),
                                        *txcore::makeEcuServices(korr::Settings()), err),
              1);
    EXPECT_EQ(err.str(), "Destination file already exists!\n");
    // Writing through the link would have created its target, so the missing file shows that
    // nothing was written.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

using korr::testing::ChildResult;

namespace {

// Runs the program without a display.
ChildResult runProgram(const fs::path& home, std::vector<std::string> arguments,
                       const fs::path& dataHome = {})
{
    return korr::testing::runProgram(home, {std::move(arguments), dataHome, {}, false});
}

} // namespace

// Repeats the packing table through the real entry point, which adds the command-line parsing, the
// one-shot start-up and the trace log to what the direct call covers.
TEST_F(Packing, theProgramExitsWithThePackingsCode)
{
    const fs::path home = dir / "home";
    fs::create_directories(home);
    for (const PackCase& c : kPackCases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        const ChildResult r = runProgram(
            home, {"--pack-ecudef", (dir / c.source).string(), (dir / c.destination).string()});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (*c.message) {
            // Searched for rather than compared whole, so other output on the error stream does
            // not fail the row.
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // One operand is too few for packing, which the parser reports as InvalidArguments. Only a
    // nonzero exit code is required, together with the message.
    const ChildResult invalid = runProgram(home, {"--pack-ecudef", (dir / "d.vdf").string()});
    EXPECT_NE(invalid.exitCode, 0);
    EXPECT_NE(invalid.err.find("Invalid number of arguments\n"), std::string::npos) << invalid.err;
    EXPECT_TRUE(fs::exists(dir / "out.ecudef"));
    // Each run kept its own trace log.
    std::size_t logs = 0;
    for (const auto& entry : fs::directory_iterator(home / "data" / "KORR" / "TXv4" / "log"))
        logs += entry.path().extension() == ".log";
    // Five rows and the invalid call make six logs. Failed runs count too, and a log name reused
    // by a later run would make the sum too small.
    EXPECT_EQ(logs, std::size(kPackCases) + 1);
}

TEST(ProgramRoles, helpAndVersionPrintAndExitWithoutALog)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"--help"}, txcore::helpText()},
        {{"--version"}, "TXv4 4.0.0.0\n"},
        {{"/srv/cals/a.cal", "--version", "-regserver"}, "TXv4 4.0.0.0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // A new home for each row, so a folder made by one run cannot be mistaken for the work of
        // another.
        korr::testing::TempDir home;
        const ChildResult r = runProgram(home.path(), c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.empty()) << r.err;
        // Nothing was made: no trace log, no program folder.
        EXPECT_FALSE(fs::exists(home / "data" / "KORR")) << "a folder was made";
    }
}

TEST(ProgramRoles, eachRunEndsWithItsExitCodeAndLogsItsRole)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* out;
        const char* err;
        // Must occur somewhere in the log; its position is not checked. The line ends in "\r\n",
        // so the text has to close the line.
        const char* logEnd;
    } cases[] = {
        {{"-regserver"},
         "Registering COM server...\nComRegisterServer succeeded\nComRegisterTypeLib succeeded\n",
         "",
         "<Info> :COM Regserver\r\n"},
        {{"-regserver", "/unregister"},
         "Unregistering COM server...\nComUnregisterServer succeeded\n"
         "ComUnRegisterTypeLib succeeded\n",
         "",
         "<Info> :COM Unregister\r\n"},
        // The program itself names an unknown option before its role.
        {{"-nope", "-regserver"},
         "Registering COM server...\nComRegisterServer succeeded\nComRegisterTypeLib succeeded\n",
         "Unknown option \"-nope\" ignored (--help lists the options)\n",
         "<Info> :COM Regserver\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // With a home of its own, the log folder holds this run's output alone, and a role logged
        // by an earlier row cannot satisfy the search.
        korr::testing::TempDir home;
        const ChildResult r = runProgram(home.path(), c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        std::string log;
        // The iterator throws when the folder does not exist, so a run that made no log fails the
        // test here.
        for (const auto& entry : fs::directory_iterator(home / "data" / "KORR" / "TXv4" / "log"))
            log += korr::testing::readFile(entry.path());
        EXPECT_NE(log.find(c.logEnd), std::string::npos);
    }
}

// Registering writes the server's keys into the user's own store (the
// program's path as its local server); unregistering in the same home
// leaves no key of it.
TEST(ProgramRoles, regserverThenUnregisterLeaveNoKey)
{
    korr::testing::TempDir home;
    // Both runs share this home. Without a successful registration the later check for missing
    // keys would pass on an empty store and prove nothing.
    ASSERT_EQ(runProgram(home.path(), {"-regserver"}).exitCode, 0);
    const fs::path store = home / "config" / "KORR" / "TXv4" / "registry";
    std::string written;
    for (const auto& entry : fs::directory_iterator(store))
        written += korr::testing::readFile(entry.path());
    // Shows that registering did write to this folder, which makes the absence of the keys
    // afterwards meaningful.
    EXPECT_FALSE(written.empty()) << "nothing in " << store;
    const ChildResult r = runProgram(home.path(), {"-unregister"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    {
        // Points this process at the store the child used, opened only after the unregistering run
        // has ended so that it sees the final state.
        const korr::platform::RegistryFolderScope registry(store.string());
        for (const wchar_t* key : {L"TXv4.Application", L"TXv4.Application.1",
                                   L"CLSID\\{8b176ecf-7613-4956-8021-630bd559c710}",
                                   L"TypeLib\\{2e9d4eaf-b05f-4826-b893-243eef29594d}"}) {
            korr::platform::RegKey open = 0;
            // A result of 0 means that the key was opened, so any other value is the wanted
            // outcome: the key is gone.
            EXPECT_NE(korr::platform::regOpenKey(korr::platform::HKEY_CLASSES_ROOT, key,
                                                 korr::platform::KEY_READ, open),
                      0u)
                << std::string(key, key + std::wcslen(key));
        }
    }
}
