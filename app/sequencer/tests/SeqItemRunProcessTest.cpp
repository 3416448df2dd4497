// The Run Process step over real child processes: exit codes and how they
// are judged, the command line, output to the trace, the variable and the
// capture file, and cancel.
#include "app/sequencer/SeqItemRunProcess.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/process/CommandLine.h"
#include "core/runtime/process/Process.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using korr::String;
using korr::Variant;
using seqtest::Sequence;
using txcore::SeqItemRunProcess;
using txcore::SeqItemState;
using txcore::SeqValueCheckMethod;

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed at its end.
struct Folder
{
    // The name joins gtest's random seed with the address of this object, so two folders alive at
    // the same time in one process never share a path.
    Folder()
    {
        path = fs::temp_directory_path() /
               ("seq-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    // Gives the full path of `name` and writes the file only when `content` is not empty. A call
    // with the name alone therefore leaves an existing file as it is, which is how the tests below
    // read back what the step has written.
    String file(const std::string& name, const std::string& content = {}) const
    {
        if (!content.empty())
            std::ofstream(path / name) << content;
        return String::fromUtf8((path / name).string());
    }
    fs::path path;
};

// Binary mode keeps the byte count and the line breaks exact. A file that cannot be opened also
// gives an empty string, so an empty result alone does not prove that the file exists.
std::string readAll(const String& p)
{
    std::ifstream in(p.toUtf8(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the step to its end (or until it settles in `until`).
bool runToEnd(Sequence& s, SeqItemRunProcess* step)
{
    // runAll() may return while the child still runs; its end arrives through the event loop,
    // which has to be pumped. The result is false only when the step is still Running after 30
    // seconds, so a step that fails at once also gives true.
    s.controller.runAll();
    return korr::testing::pumpUntil(
        [&] { return step->state() != SeqItemState::Running; }, std::chrono::seconds(30));
}

} // namespace

TEST(SeqItemRunProcessTest, CommandLinesQuoteThePathAndKeepTheArguments)
{
    // The path is quoted and the arguments are appended exactly as given. The space between them
    // must come from the arguments: " -x 1" stays apart, while "-x" sticks to the closing quote.
    EXPECT_EQ(SeqItemRunProcess::commandLine(false, "/opt/a b/tool", " -x 1"),
              "\"/opt/a b/tool\" -x 1");
    EXPECT_EQ(SeqItemRunProcess::commandLine(false, "/opt/tool", "-x"), "\"/opt/tool\"-x");
    // The script is the shell's first argument, never a command text.
    EXPECT_EQ(SeqItemRunProcess::commandLine(true, "/tmp/a \"b\".sh", " 1"),
              "\"/bin/sh\" \"/tmp/a \\\"b\\\".sh\" 1");
    // Splitting the line again must give back the script path unchanged, even where a backslash
    // stands right before a quote. `$(x)` arrives as plain text because it is an argument of the
    // script and not shell code.
    const std::vector<String> args =
        korr::splitCommandLine(SeqItemRunProcess::commandLine(true, "/tmp/a \"b\\\".sh", " $(x)"));
    EXPECT_EQ(args, (std::vector<String>{"/bin/sh", "/tmp/a \"b\\\".sh", "$(x)"}));
    {
        korr::ApplicationFolderScope app(String("/opt/app"));
        EXPECT_EQ(SeqItemRunProcess::resolvePath("tools/../run.sh"), "/opt/app/run.sh");
        EXPECT_EQ(SeqItemRunProcess::resolvePath("/usr/bin/env"), "/usr/bin/env");
    }
}

TEST(SeqItemRunProcessTest, ExitCodesAreJudgedByTheCheck)
{
    struct Case
    {
        const char* script;
        SeqValueCheckMethod method;
        // The right-hand side of the comparison: with GreaterThan and 2, exit code 3 passes
        // because 3 > 2.
        int code;
        const char* failure; // the last trace line; empty: passes
    };
    // With None even exit code 200 passes. A script that ends itself by a signal still fails,
    // because the check only judges processes that finished normally.
    const Case cases[] = {
        {"exit 0", SeqValueCheckMethod::EqualTo, 0, ""},
        {"exit 1", SeqValueCheckMethod::EqualTo, 0,
         "Failed: Process returned an unexpected exit code: (1)"},
        {"exit 3", SeqValueCheckMethod::GreaterThan, 2, ""},
        {"exit 200", SeqValueCheckMethod::None, 0, ""},
        {"kill -SEGV $$", SeqValueCheckMethod::None, 0,
         "Failed: Process did not finish normally: process crashed, with exception code "
         "0xC0000005"},
    };
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Sequence s;
        auto* step = s.add<SeqItemRunProcess>("run");
        // As a batch step the file is handed to /bin/sh as an argument, so it needs no execute
        // permission.
        step->setBatch(true);
        step->setProgram(folder.file("exit.sh", std::string(c.script) + "\n"));
        step->setCheckMethod(c.method);
        step->setCheckCode(c.code);
        ASSERT_TRUE(runToEnd(s, step));
        EXPECT_EQ(step->state(), *c.failure ? SeqItemState::Failed : SeqItemState::Passed);
        if (*c.failure) {
            EXPECT_EQ(s.trace.back(), c.failure);
        }
    }
}

TEST(SeqItemRunProcessTest, ScriptOutputReachesTraceVariableAndFile)
{
    Folder folder;
    // One part goes to stdout and the other to stderr; both are expected in the same capture. The
    // brackets show exactly where the first argument starts and ends.
    folder.file("say.sh", "printf 'one\\ntwo\\n'\necho \"[$1]\" >&2\n");
    // Makes the relative script and output names below resolve inside the test's folder. No `logs`
    // folder exists there, so the output path has to be normalised before the file is opened.
    korr::ApplicationFolderScope app(String::fromUtf8(folder.path.string()));
    Sequence s;
    s.env.setVariable("x", Variant(String("$(y)")));
    auto* step = s.add<SeqItemRunProcess>("run");
    step->setBatch(true);
    step->setProgram("say.sh");
    step->setArguments(" $(x)");
    step->setOutputVariable("out");
    step->setOutputFile("logs/../out.txt");
    ASSERT_TRUE(runToEnd(s, step));
    EXPECT_EQ(step->state(), SeqItemState::Passed);
    // Expanded once: the variable's text is handed on, never expanded again.
    EXPECT_EQ(s.env.variable("out").toString(), "one\ntwo\n[$(y)]\n");
    EXPECT_EQ(readAll(folder.file("out.txt")), "one\ntwo\n[$(y)]\n");
    // One entry per chunk, without its last line break.
    bool joined = false;
    // How the output is cut into chunks depends on timing: both writes may arrive together or the
    // stdout part alone, so either entry counts.
    for (const std::string& line : s.trace)
        joined = joined || line == "one\ntwo\n[$(y)]" || line == "one\ntwo";
    EXPECT_TRUE(joined);
    for (const std::string& line : s.trace)
        EXPECT_NE(line.back(), '\n') << line;
}

TEST(SeqItemRunProcessTest, TheVariableStopsNearItsLimitWhileTheFileGetsAll)
{
    Folder folder;
    Sequence s;
    auto* step = s.add<SeqItemRunProcess>("run");
    step->setProgram("/bin/sh");
    // Each line of `yes` is 8 bytes with its line break, so `head` passes on 375000 lines, 3000000
    // bytes in all. The double quotes keep the pipeline one argument of -c.
    step->setArguments(" -c \"yes abcdefg | head -c 3000000\"");
    step->setOutputVariable("out");
    step->setTraceOutput(false);
    const String file = folder.file("big.txt");
    step->setOutputFile(file);
    ASSERT_TRUE(runToEnd(s, step));
    EXPECT_EQ(step->state(), SeqItemState::Passed);
    // This needs more output than the limit. With a limit above 3000000 the buffer would hold
    // everything and the next check would fail.
    const std::size_t kept = step->outputBuffer().size();
    EXPECT_EQ(kept, SeqItemRunProcess::kOutputVariableLimit);
    EXPECT_EQ(s.env.variable("out").toString().length(), kept);
    EXPECT_EQ(readAll(file).size(), 3000000u);
    EXPECT_TRUE(s.trace.size() < 5) << "no output traced";
}

TEST(SeqItemRunProcessTest, FailuresBeforeTheStartWriteNoVariable)
{
    Folder folder;
    struct Case
    {
        const char* program;
        const char* arguments;
        const char* file;
        const char* failure;
        // The capture file is opened before the process is started, so a program that cannot start
        // leaves an empty file behind. The other failures come before any file is made.
        bool fileMade;
    };
    const Case cases[] = {
        {"/nonexistent/tool", "", "made.txt", "Failed: Failed to start process: ", true},
        {"/bin/sh", " $(x", "", "Failed: Failed to process macros in arguments:  $(x", false},
        {"$(p", "", "", "Failed: Failed to process macros in program path: $(p", false},
        {"/bin/true", "", "$(f", "Failed: Failed to process macros in output file name: $(f",
         false},
        {"/bin/true", "", "no/such/folder/x.txt",
         "Failed: Failed to open process capture output file:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        Sequence s;
        auto* step = s.add<SeqItemRunProcess>("run");
        step->setProgram(c.program);
        step->setArguments(c.arguments);
        // Macro text must reach the step unchanged, and an empty name must stay empty: joined to
        // the folder it would name the folder itself, which exists and would upset the check on
        // `fileMade`.
        const String file = *c.file == '$' || !*c.file ? String(c.file) : folder.file(c.file);
        step->setOutputFile(file);
        step->setOutputVariable("out");
        // No pumping is needed, as these failures are settled before runAll() returns.
        s.controller.runAll();
        EXPECT_EQ(step->state(), SeqItemState::Failed);
        // Only the start of the line is compared, since some messages go on with further details.
        EXPECT_EQ(s.trace.back().rfind(c.failure, 0), 0u) << s.trace.back();
        EXPECT_FALSE(s.env.hasVariable("out"));
        EXPECT_EQ(fs::exists(fs::path(file.toUtf8())), c.fileMade);
        if (c.fileMade) {
            EXPECT_EQ(readAll(file), "");
        }
        // Nothing but the made file is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()),
                  c.fileMade ? 1 : 0);
        // Emptied for the next case, because the count above covers the whole folder.
        fs::remove_all(folder.path);
        fs::create_directories(folder.path);
    }
}

TEST(SeqItemRunProcessTest, CancelClosesTheProcessAndKillsOneThatStays)
{
    struct Case
    {
        const char* script;
        const char* failure;
    };
    const Case cases[] = {
        {"exec sleep 30", "Failed: Process closed"},
        {"trap '' TERM; echo ready; while :; do sleep 0.1; done", "Failed: Process killed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        Sequence s;
        auto* step = s.add<SeqItemRunProcess>("run");
        step->setProgram("/bin/sh");
        // The double quotes make the script one argument of -c, so the scripts in the table must
        // not contain any themselves.
        step->setArguments(String(" -c \"") + String(c.script) + String("\""));
        step->setOutputVariable("out");
        s.controller.runAll();
        ASSERT_EQ(step->state(), SeqItemState::Running);
        // The trap is set once the script has spoken.
        if (std::string(c.script).find("ready") != std::string::npos) {
            // A cancel that came before the trap was in place would end the shell on the first
            // signal, and "Process killed" would never be traced.
            ASSERT_TRUE(korr::testing::pumpUntil([&] { return !step->outputBuffer().empty(); }));
        }
        // The step is Canceled as soon as cancel() returns, before the process end has been
        // handled. That later end must not change the state again.
        s.controller.cancel();
        EXPECT_EQ(step->state(), SeqItemState::Canceled);
        EXPECT_NE(std::find(s.trace.begin(), s.trace.end(), c.failure), s.trace.end());
        // The end still arrives: the variable is written.
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return s.env.hasVariable("out"); }));
        EXPECT_EQ(step->state(), SeqItemState::Canceled);
    }
}
