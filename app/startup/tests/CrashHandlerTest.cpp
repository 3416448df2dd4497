// The crash handler: the version rule, and the reports that crashing child
// processes leave.
#include "app/startup/CrashHandler.h"

#include "app/startup/App.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/Thread.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using korr::String;
using namespace txcore;

TEST(CrashReporterVersion, OnlyTheThirdComponentIsFree)
{
    struct Case
    {
        CrashReporterVersion version;
        bool accepted;
    };
    const Case cases[] = {
        {{1, 4, 0, 3}, true},  {{1, 4, 3, 0}, false},           {{1, 4, 9, 3}, true},
        {{1, 4, 0, 4}, false}, {{1, 3, 0, 3}, false},           {{0, 14, 0, 3}, true},
        {{0, 0, 0, 0}, false}, {{4294967295u, 4, 0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version.major) + "." + std::to_string(c.version.minor) + "." +
                     std::to_string(c.version.patch) + "." + std::to_string(c.version.revision));
        EXPECT_EQ(crashReporterVersionAccepted(c.version), c.accepted);
    }
    EXPECT_TRUE(checkCrashReporterVersion());
}

namespace {

// Waits until the flag is set, for the lock-holding writer below.
struct Gate
{
    std::atomic<bool> entered{false};
};

// A log policy whose writes never return: the writer keeps the logger's mutex.
class StuckPolicy : public korr::logging::LoggerPolicy
{
public:
    explicit StuckPolicy(Gate& gate) : gate_(gate) {}
    void write(const std::string&) override
    {
        gate_.entered = true;
        for (;;)
            pause();
    }
    void flush() override {}

private:
    Gate& gate_;
};

volatile bool deeper = true;

[[gnu::noinline]] int overflow(int depth)
{
    volatile char pad[1024];
    pad[0] = char(depth);
    if (!deeper)
        return pad[0];
    return overflow(depth + 1) + pad[0];
}

// Runs `body` in a child process with the crash handler installed and the
// trace log at `log`; the child's wait status. A child that hangs is ended by
// its alarm.
int runCrashingChild(const fs::path& reports, const fs::path& log,
                     const std::function<void()>& body, const fs::path& errors = fs::path())
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        if (!errors.empty()) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDERR_FILENO);
        }
        // The child's logger, until the child ends.
        static const korr::logging::ScopedGlobalLogger childLog(
            std::make_unique<korr::logging::Logger>(
                std::make_unique<korr::logging::FileLoggerPolicy>(log.string())));
        korr::logging::logInfo("before the crash");
        addCrashReportLogFile(String(log.wstring()));
        // Until the child ends: _exit runs no destructor.
        const CrashReporterScope reporter(String(reports.wstring()));
        if (!reporter)
            _exit(90);
        body();
        _exit(91);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

// A worker whose body overflows its stack: reported only when the worker
// got its own alternate signal stack through the thread hooks (under
// AddressSanitizer, which gives every thread one, only in the plain build).
class OverflowingWorker : public korr::Thread
{
public:
    ~OverflowingWorker() override { stop(); }

protected:
    void run() override { overflow(0); }
};

void overflowOnWorker()
{
    OverflowingWorker worker;
    worker.start();
    worker.join();
}

std::vector<fs::path> reportFolders(const fs::path& reports)
{
    std::vector<fs::path> found;
    if (fs::is_directory(reports))
        for (const auto& entry : fs::directory_iterator(reports))
            found.push_back(entry.path());
    return found;
}

unsigned modeOf(const fs::path& p)
{
    struct stat st
    {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0);
    return st.st_mode & 0777;
}

} // namespace

TEST(CrashHandler, ACrashingChildLeavesAReport)
{
    struct Case
    {
        const char* name;
        int signal;
        std::function<void()> crash;
    };
    const Case cases[] = {
        {"null write", SIGSEGV, [] { *static_cast<volatile int*>(nullptr) = 1; }},
        {"stack overflow", SIGSEGV, [] { overflow(0); }},
        {"stack overflow on a worker", SIGSEGV, [] { overflowOnWorker(); }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"trap", SIGILL, [] { __builtin_trap(); }},
        {"bus error", SIGBUS, [] { raise(SIGBUS); }},
        {"arithmetic", SIGFPE, [] { raise(SIGFPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::testing::TempDir dir;
        const fs::path reports = dir / "crashes";
        const int status = runCrashingChild(reports, dir / "trace.log", c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal) << "the default action ends the process";

        EXPECT_EQ(modeOf(reports), 0700u);
        const std::vector<fs::path> folders = reportFolders(reports);
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(modeOf(folders[0]), 0700u);
        EXPECT_NE(folders[0].filename().string().find('-'), std::string::npos);

        const std::string stack = korr::testing::readFile(folders[0] / "stack.txt");
        EXPECT_NE(stack.find("TXv4 "), std::string::npos) << stack;
        EXPECT_NE(stack.find(std::string("(") + std::to_string(c.signal) + ")"), std::string::npos)
            << stack;
        // The backtrace: one line per frame after the heading.
        EXPECT_GE(std::count(stack.begin(), stack.end(), '\n'), 3) << stack;

        // The Info line was still in the log's buffer: the handler flushed it.
        const std::string log = korr::testing::readFile(folders[0] / "trace.log");
        EXPECT_NE(log.find("<Info> :before the crash"), std::string::npos) << log;
    }
}

TEST(CrashHandler, AnExceptionThatLeftTheMainLoopEndsTheRunWithAReport)
{
    korr::testing::TempDir dir;
    const fs::path reports = dir / "crashes";
    const int status = runCrashingChild(reports, dir / "trace.log", [] {
        try {
            throw std::runtime_error("from a handler");
        } catch (...) {
            txcore::App::endAfterUnhandledException();
        }
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::vector<fs::path> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    const std::string log = korr::testing::readFile(folders[0] / "trace.log");
    EXPECT_NE(log.find("<Error> :Unhandled exception: from a handler"), std::string::npos) << log;
}

TEST(CrashHandler, ALockedLogDoesNotStopTheReport)
{
    korr::testing::TempDir dir;
    const fs::path reports = dir / "crashes";
    const int status = runCrashingChild(reports, dir / "trace.log", [&] {
        // Another logger, whose writer is stuck holding its mutex, is the
        // process's logger when the crash comes.
        static Gate gate;
        korr::logging::flushLog();
        static const korr::logging::ScopedGlobalLogger stuckLog(
            std::make_unique<korr::logging::Logger>(std::make_unique<StuckPolicy>(gate)));
        std::thread([] { korr::logging::logInfo("stuck"); }).detach();
        if (!korr::testing::waitUntil([] { return gate.entered.load(); }))
            _exit(93);
        *static_cast<volatile int*>(nullptr) = 1;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "no wait for the logger's mutex (SIGALRM: it hung)";
    const std::vector<fs::path> folders = reportFolders(reports);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_NE(korr::testing::readFile(folders[0] / "stack.txt").find("SIGSEGV"), std::string::npos);
    EXPECT_NE(korr::testing::readFile(folders[0] / "trace.log").find("before the crash"),
              std::string::npos);
}

TEST(CrashHandler, InstallAndUninstallRestoreTheHandlers)
{
    korr::testing::TempDir dir;
    struct sigaction before
    {};
    sigaction(SIGSEGV, nullptr, &before);
    {
        const CrashReporterScope reporter(String((dir / "crashes").wstring()));
        ASSERT_TRUE(reporter);
        EXPECT_TRUE(crashReporterInstalled());
        EXPECT_EQ(crashReportsFolder(), String((dir / "crashes").wstring()));
        struct sigaction during
        {};
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
        stack_t stack{};
        sigaltstack(nullptr, &stack);
        EXPECT_FALSE(stack.ss_flags & SS_DISABLE) << "the thread has its alternate stack";
        EXPECT_EQ(onCrash(), 1);
        {
            // A guard within sends the reports elsewhere for its life; the
            // handlers stay until the outer one ends.
            const CrashReporterScope inner(String((dir / "inner").wstring()));
            ASSERT_TRUE(inner);
            EXPECT_EQ(crashReportsFolder(), String((dir / "inner").wstring()));
        }
        EXPECT_EQ(crashReportsFolder(), String((dir / "crashes").wstring()));
        struct sigaction afterInner
        {};
        sigaction(SIGSEGV, nullptr, &afterInner);
        EXPECT_EQ(afterInner.sa_sigaction, during.sa_sigaction);
        sigaltstack(nullptr, &stack);
        EXPECT_FALSE(stack.ss_flags & SS_DISABLE) << "the inner guard left the stack";
    }
    EXPECT_FALSE(crashReporterInstalled());
    EXPECT_EQ(crashReportsFolder(), String());
    struct sigaction after
    {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    EXPECT_TRUE(fs::is_empty(dir / "crashes"));
}

TEST(CrashHandler, TheInnermostReporterGetsTheReport)
{
    korr::testing::TempDir dir;
    const fs::path outer = dir / "crashes";
    const fs::path inner = dir / "inner";
    const int status = runCrashingChild(outer, dir / "trace.log", [&] {
        const CrashReporterScope within(String(inner.wstring()));
        if (!within)
            _exit(92);
        std::abort();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_EQ(reportFolders(inner).size(), 1u);
    EXPECT_TRUE(reportFolders(outer).empty());
}

TEST(CrashHandler, AReportsFolderNotPrivatelyOursGetsNothing)
{
    // Each turns the reports folder, made private at installation, into
    // something else before the crash; the report then goes to the standard
    // error and nothing is written in that place.
    struct Case
    {
        const char* what;
        std::function<void(const fs::path& reports, const fs::path& elsewhere)> plant;
    };
    const Case cases[] = {
        {"a link to another folder",
         [](const fs::path& reports, const fs::path& elsewhere) {
             fs::remove(reports);
             fs::create_directory_symlink(elsewhere, reports);
         }},
        {"a folder of ours open to others",
         [](const fs::path& reports, const fs::path&) {
             fs::permissions(reports, fs::perms::owner_all | fs::perms::group_all |
                                          fs::perms::others_read | fs::perms::others_exec);
         }},
        {"a file in its place",
         [](const fs::path& reports, const fs::path&) {
             fs::remove(reports);
             std::ofstream(reports) << "x";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::TempDir dir;
        const fs::path reports = dir / "crashes";
        const fs::path elsewhere = dir / "elsewhere";
        fs::create_directory(elsewhere);
        const int status = runCrashingChild(
            reports, dir / "trace.log",
            [&] {
                c.plant(reports, elsewhere);
                std::abort();
            },
            dir / "stderr.txt");
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGABRT);
        EXPECT_TRUE(fs::is_empty(elsewhere));
        if (fs::is_directory(reports) && !fs::is_symlink(reports))
            EXPECT_TRUE(fs::is_empty(reports));
        const std::string errors = korr::testing::readFile(dir / "stderr.txt");
        EXPECT_NE(errors.find("crashed: SIGABRT"), std::string::npos) << errors;
    }
}
