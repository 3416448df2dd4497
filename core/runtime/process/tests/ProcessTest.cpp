#include "core/runtime/process/Process.h"

#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/shell/ProgramPath.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace korr;
using korr::testing::pumpUntil;

namespace {

// Counts what a process tells the main thread.
struct Observer
{
    explicit Observer(Process& process)
    {
        process.outputAvailable.connect([this] { ++outputNotes; });
        process.errorAvailable.connect([this] { ++errorNotes; });
        process.statusSignal.connect([this](int code, ProcessStatus status) {
            ++endings;
            exitCode = code;
            finalStatus = status;
        });
    }
    bool waitForEnd() const
    {
        return pumpUntil([this] { return endings > 0; });
    }

    int outputNotes = 0;
    int errorNotes = 0;
    int endings = 0;
    int exitCode = -1;
    ProcessStatus finalStatus = ProcessStatus::NotStarted;
};

} // namespace

TEST(ProcessStatusMapping, FinalStatusFollowsTheRequestThenTheExitCode)
{
    struct Case
    {
        ProcessStatus before;
        std::uint32_t exitCode;
        ProcessStatus after;
    } const cases[] = {
        {ProcessStatus::Running, 0, ProcessStatus::Exited},
        {ProcessStatus::Running, 0x7FFFFFFF, ProcessStatus::Exited},
        {ProcessStatus::Running, 0x80000000, ProcessStatus::Crashed},
        {ProcessStatus::Running, 0xC0000005, ProcessStatus::Crashed},
        {ProcessStatus::Running, 0xCFFFFFFF, ProcessStatus::Crashed},
        {ProcessStatus::Running, 0xD0000000, ProcessStatus::Exited},
        {ProcessStatus::Running, 0xFFFFFFFF, ProcessStatus::Exited},
        {ProcessStatus::CloseRequested, 0xC0000005, ProcessStatus::Closed},
        {ProcessStatus::TerminateRequested, 0, ProcessStatus::Terminated},
        {ProcessStatus::TerminateRequested, kTerminatedExitCode, ProcessStatus::Terminated},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finalProcessStatus(c.before, c.exitCode), c.after)
            << int(c.before) << " " << std::hex << c.exitCode;
}

// A fresh process holds no child and nothing collected; asking it to end,
// or for its output, is harmless.
TEST(Process, AFreshProcessHasNoChildAndNothingCollected)
{
    RefCountedGuardedPtr<Process> process(new Process);
    EXPECT_EQ(process->status(), ProcessStatus::NotStarted);
    EXPECT_FALSE(process->isRunning());
    EXPECT_EQ(process->processId(), 0u);
    EXPECT_EQ(process->exitCode(), 0u);
    EXPECT_TRUE(process->commandLine().empty());
    EXPECT_TRUE(process->takeOutput().empty());
    EXPECT_TRUE(process->takeErrorOutput().empty());
    EXPECT_EQ(process->discardedOutputBytes(), 0u);
    int reports = 0;
    auto c = process->statusSignal.connect([&](int, ProcessStatus) { ++reports; });
    process->close();
    process->terminate();
    EXPECT_EQ(process->status(), ProcessStatus::NotStarted);
    EXPECT_EQ(reports, 0);
}

TEST(Process, ReportsTheEndOnceWithTheExitCodeAndStatus)
{
    struct Case
    {
        const char* commandLine;
        std::uint32_t exitCode;
        ProcessStatus status;
    } const cases[] = {
        {"true", 0, ProcessStatus::Exited},
        {"sh -c \"exit 3\"", 3, ProcessStatus::Exited},
        // A crash becomes the access violation's exception code.
        {"sh -c \"kill -SEGV $$\"", 0xC0000005, ProcessStatus::Crashed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Process process;
        Observer seen(process);
        process.start(c.commandLine);
        EXPECT_TRUE(process.isRunning());
        ASSERT_TRUE(seen.waitForEnd());
        korr::testing::pumpEvents();
        EXPECT_EQ(seen.endings, 1);
        EXPECT_EQ(seen.exitCode, static_cast<int>(c.exitCode));
        EXPECT_EQ(seen.finalStatus, c.status);
        EXPECT_EQ(process.status(), c.status);
        EXPECT_FALSE(process.isRunning());
        EXPECT_EQ(seen.outputNotes + seen.errorNotes, 0);
        EXPECT_EQ(process.processId(), 0u);
    }
}

TEST(Process, CloseAndTerminateEndARunningChildWithTheirStatus)
{
    for (bool terminate : {true, false}) {
        SCOPED_TRACE(terminate ? "terminate" : "close");
        Process process;
        Observer seen(process);
        process.start("sleep 30");
        if (terminate)
            process.terminate();
        else
            process.close();
        EXPECT_TRUE(process.isRunning());
        ASSERT_TRUE(seen.waitForEnd());
        if (terminate) {
            EXPECT_EQ(seen.finalStatus, ProcessStatus::Terminated);
            EXPECT_EQ(seen.exitCode, 64206);
        } else {
            EXPECT_EQ(seen.finalStatus, ProcessStatus::Closed);
        }
    }
}

TEST(Process, StartingAgainWhileRunningRaisesAndKeepsTheFirstChild)
{
    Process process;
    Observer seen(process);
    process.start("sleep 30");
    const std::uint32_t pid = process.processId();
    try {
        process.start("true");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Process already running");
    }
    EXPECT_EQ(process.status(), ProcessStatus::Running);
    EXPECT_EQ(process.processId(), pid);
    EXPECT_EQ(process.commandLine(), String("sleep 30"));
    process.terminate();
    ASSERT_TRUE(seen.waitForEnd());
    EXPECT_EQ(seen.finalStatus, ProcessStatus::Terminated);
}

TEST(Process, FailedStartRaisesLeavesFailedStatusAndCanStartAgain)
{
    struct Case
    {
        const char* commandLine;
        std::uint32_t error;
    } const cases[] = {
        {"korr-no-such-program-here --flag", platform::ERROR_FILE_NOT_FOUND},
        {"", platform::ERROR_INVALID_PARAMETER},
        {"  \"\" x", platform::ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Process process;
        Observer seen(process);
        try {
            process.start(c.commandLine);
            FAIL() << "no exception";
        } catch (const WinApiException& e) {
            EXPECT_EQ(e.errorCode(), c.error);
            EXPECT_TRUE(String(e.what()).StartsWith("CreateProcess\r\n")) << e.what();
        }
        EXPECT_EQ(process.status(), ProcessStatus::FailedToStart);
        EXPECT_FALSE(process.isRunning());

        process.start("sh -c \"exit 7\"");
        ASSERT_TRUE(seen.waitForEnd());
        EXPECT_EQ(seen.endings, 1);
        EXPECT_EQ(seen.exitCode, 7);
    }
}

TEST(Process, ArgumentsReachTheChildAsWrittenWithoutAShell)
{
    Process process;
    Observer seen(process);
    process.start(R"(printf "%s|%s|%s" "a b" c\"d $HOME;*)");
    ASSERT_TRUE(seen.waitForEnd());
    EXPECT_EQ(process.takeOutput(), R"(a b|c"d|$HOME;*)");
}

TEST(Process, OutputInSeveralChunksGivesOneNotificationUntilTaken)
{
    Process process;
    Observer seen(process);
    process.start("sh -c \"printf a; sleep 0.05; printf b; sleep 0.05; printf c\"");
    ASSERT_TRUE(seen.waitForEnd());
    korr::testing::pumpEvents();
    EXPECT_EQ(seen.outputNotes, 1);
    EXPECT_EQ(process.takeOutput(), "abc");
    EXPECT_EQ(process.takeOutput(), "");
}

TEST(Process, OutputAfterATakeNotifiesAgain)
{
    korr::testing::TempDir dir;
    const std::string flag = (dir / "go").string();
    Process process;
    Observer seen(process);
    process.start(String("sh -c \"printf first; while [ ! -e '") + String(flag) +
                  "' ]; do sleep 0.01; done; printf second\"");
    ASSERT_TRUE(pumpUntil([&] { return seen.outputNotes == 1; }));
    EXPECT_EQ(process.takeOutput(), "first");
    std::ofstream(flag).put('x');
    ASSERT_TRUE(seen.waitForEnd());
    korr::testing::pumpEvents();
    EXPECT_EQ(seen.outputNotes, 2);
    EXPECT_EQ(process.takeOutput(), "second");
}

TEST(Process, ErrorOutputIsKeptApartUnlessMerged)
{
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged" : "apart");
        Process process;
        process.setMergeErrorOutput(merge);
        Observer seen(process);
        process.start("sh -c \"printf out; printf err >&2\"");
        ASSERT_TRUE(seen.waitForEnd());
        korr::testing::pumpEvents();
        if (merge) {
            EXPECT_EQ(process.takeOutput(), "outerr");
            EXPECT_EQ(process.takeErrorOutput(), "");
            EXPECT_EQ(seen.errorNotes, 0);
        } else {
            EXPECT_EQ(process.takeOutput(), "out");
            EXPECT_EQ(process.takeErrorOutput(), "err");
            EXPECT_EQ(seen.outputNotes, 1);
            EXPECT_EQ(seen.errorNotes, 1);
        }
    }
}

TEST(Process, OutputNotTakenIsCappedKeepingTheNewestBytes)
{
    struct Case
    {
        const char* commandLine;
        std::size_t limit;
        std::size_t kept;
        std::uint64_t discarded;
        const char* tail;
    } const cases[] = {
        {"printf 0123456789abcdefghij", 8, 8, 12, "cdefghij"},
        // Far more than one read, from a child that must never be blocked.
        {"head -c 3145728 /dev/zero", 0x100000, 0x100000, 0x200000, ""},
        {"printf 0123", 8, 4, 0, "0123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Process process;
        process.setOutputLimit(c.limit);
        Observer seen(process);
        process.start(c.commandLine);
        ASSERT_TRUE(seen.waitForEnd());
        std::string text = process.takeOutput();
        EXPECT_EQ(text.size(), c.kept);
        EXPECT_EQ(process.discardedOutputBytes(), c.discarded);
        EXPECT_TRUE(text.ends_with(c.tail));
    }
}

TEST(Process, DestroyingARunningProcessKillsTheChildWithoutReporting)
{
    int endings = 0;
    std::uint32_t pid = 0;
    {
        auto process = std::make_unique<Process>();
        process->statusSignal.connect([&] { ++endings; });
        process->start("sleep 30");
        pid = process->processId();
        ASSERT_NE(pid, 0u);
        ASSERT_TRUE(std::filesystem::exists("/proc/" + std::to_string(pid)));
    }
    // Reaped as well: no zombie is left behind.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
    korr::testing::pumpEvents();
    EXPECT_EQ(endings, 0);
}

TEST(Process, ASlotMayDestroyTheProcessItIsTold)
{
    auto* process = new Process;
    RefCountedGuardedPtr<Process> holder(process);
    GuardedPtr<Process> watch(process);
    int status = -1;
    process->statusSignal.connect([&](int, ProcessStatus s) {
        status = static_cast<int>(s);
        holder.reset();
    });
    process->start("true");
    ASSERT_TRUE(pumpUntil([&] { return status >= 0; }));
    EXPECT_EQ(status, static_cast<int>(ProcessStatus::Exited));
    EXPECT_FALSE(watch.isValid());
}

TEST(Process, ElevatedStartsNeedTheHelperAndTheProgram)
{
    platform::setLastError(0);
    EXPECT_FALSE(runElevated(String("true"), String(), String()));
    EXPECT_EQ(platform::lastError(), platform::ERROR_NOT_SUPPORTED);
    platform::setLastError(0);
    EXPECT_FALSE(runElevated(String("korr-no-such-program-here"), String(), String("/bin/true")));
    EXPECT_EQ(platform::lastError(), platform::ERROR_FILE_NOT_FOUND);
}

TEST(Process, ElevatedStartsHandTheHelperAnArgumentVector)
{
    // A stand-in for pkexec that writes the arguments it was given, one a line.
    korr::testing::TempDir dir;
    const std::filesystem::path helper = dir / "helper";
    const std::filesystem::path record = dir / "helper.args";
    {
        std::ofstream script(helper);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
    }
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);

    ASSERT_TRUE(runElevated(String("sh"), String(L"-c \"touch $(id -u)\" 'a b' ; x"),
                            String::fromUtf8(helper.string())));
    ASSERT_TRUE(korr::testing::waitUntil([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The program by its absolute path, then each parameter as it stands.
    const std::string sh = platform::findOnPath("sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(lines, (std::vector<std::string>{sh, "-c", "touch $(id -u)", "'a", "b'", ";", "x"}));
}
