// The fatal signals caught for a crash report: the handler is told of each
// and ends the process with the signal's default action; alternate stacks,
// backtraces and the other calls a handler makes.
#include "platform/crashsignals/CrashSignals.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace korr::platform;

namespace {

constexpr std::size_t kStackSize = 256 * 1024;

// Writes "<name> (<number>) at-address|no-address" to the standard error,
// then lets the default action end the process.
void reportAndEnd(const FatalSignal& signal)
{
    char line[64];
    // snprintf is no async-signal-safe call; the test's handler may use it,
    // since nothing else runs in the crashing child.
    std::snprintf(line, sizeof line, "%s (%d) %s\n", signal.name, signal.number,
                  signal.hasAddress ? "at-address" : "no-address");
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, std::strlen(line));
    endWithDefaultAction(signal.number);
}

volatile bool deeper = true;

[[gnu::noinline]] int overflow(int depth)
{
    volatile char pad[1024];
    pad[0] = char(depth);
    if (!deeper)
        return pad[0];
    return overflow(depth + 1) + pad[0];
}

std::atomic<int> usr1Count{0};

void countUsr1(int)
{
    ++usr1Count;
}

} // namespace

TEST(CrashSignalsDeathTest, EveryFatalSignalReachesTheHandlerAndEndsTheProcess)
{
    struct Case
    {
        const char* what;
        int signal;
        const char* report;
        std::function<void()> crash;
    };
    const Case cases[] = {
        {"null write", SIGSEGV, "SIGSEGV \\(11\\) at-address",
         [] { *static_cast<volatile int*>(nullptr) = 1; }},
        {"stack overflow", SIGSEGV, "SIGSEGV \\(11\\) at-address", [] { overflow(0); }},
        {"abort", SIGABRT, "SIGABRT \\(6\\) no-address", [] { std::abort(); }},
        {"trap", SIGILL, "SIGILL \\(4\\) at-address", [] { __builtin_trap(); }},
        {"bus error", SIGBUS, "SIGBUS \\(7\\) at-address", [] { raise(SIGBUS); }},
        {"arithmetic", SIGFPE, "SIGFPE \\(8\\) at-address", [] { raise(SIGFPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                installAlternateSignalStack(kStackSize);
                if (!installFatalSignalHandler(&reportAndEnd))
                    _exit(90);
                c.crash();
                _exit(91);
            },
            ::testing::KilledBySignal(c.signal), c.report);
    }
}

TEST(CrashSignals, RestoringPutsBackTheActionsFound)
{
    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    struct sigaction before[5]{};
    for (int i = 0; i < 5; ++i)
        sigaction(signals[i], nullptr, &before[i]);
    ASSERT_TRUE(installFatalSignalHandler(&reportAndEnd));
    // A second install changes only the handler: the first one's finds stay.
    ASSERT_TRUE(installFatalSignalHandler(&reportAndEnd));
    for (int i = 0; i < 5; ++i) {
        struct sigaction now
        {};
        sigaction(signals[i], nullptr, &now);
        EXPECT_NE(now.sa_sigaction, before[i].sa_sigaction) << signals[i];
        EXPECT_TRUE(now.sa_flags & SA_ONSTACK);
        EXPECT_TRUE(sigismember(&now.sa_mask, SIGABRT)) << "fatal signals wait while one runs";
    }
    restoreFatalSignalHandlers();
    restoreFatalSignalHandlers(); // nothing installed: nothing done
    for (int i = 0; i < 5; ++i) {
        struct sigaction after
        {};
        sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(after.sa_sigaction, before[i].sa_sigaction) << signals[i];
    }
}

TEST(CrashSignals, AlternateStacksArePerThreadAndPutBack)
{
    // The sanitizers may give each thread a stack of their own: it comes back.
    std::thread([] {
        stack_t found{};
        sigaltstack(nullptr, &found);
        ASSERT_TRUE(installAlternateSignalStack(kStackSize));
        stack_t ours{};
        sigaltstack(nullptr, &ours);
        EXPECT_FALSE(ours.ss_flags & SS_DISABLE);
        EXPECT_EQ(ours.ss_size, kStackSize);
        EXPECT_TRUE(installAlternateSignalStack(kStackSize)) << "idempotent";
        stack_t again{};
        sigaltstack(nullptr, &again);
        EXPECT_EQ(again.ss_sp, ours.ss_sp);

        // Another thread's stack is its own.
        std::thread([&] {
            ASSERT_TRUE(installAlternateSignalStack(kStackSize));
            stack_t other{};
            sigaltstack(nullptr, &other);
            EXPECT_NE(other.ss_sp, ours.ss_sp);
            removeAlternateSignalStack();
        }).join();

        removeAlternateSignalStack();
        stack_t after{};
        sigaltstack(nullptr, &after);
        EXPECT_EQ(after.ss_flags & SS_DISABLE, found.ss_flags & SS_DISABLE);
        if (!(found.ss_flags & SS_DISABLE)) {
            EXPECT_EQ(after.ss_sp, found.ss_sp);
        }
        removeAlternateSignalStack(); // none of ours: nothing done
    }).join();
}

TEST(CrashSignals, TheBacktraceHasALineAFrame)
{
    prepareBacktrace();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    writeBacktrace(ends[1]);
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(ends[0]);
    // This test, the test framework and main at least.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find("platform_crashsignals_tests"), std::string::npos) << text;
}

TEST(CrashSignalsDeathTest, TheDefaultActionEndsTheProcessOutsideAHandler)
{
    EXPECT_EXIT(
        {
            signal(SIGTERM, SIG_IGN);
            endWithDefaultAction(SIGTERM);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(CrashSignalsDeathTest, WaitingForeverOutlastsHandledSignals)
{
    // Three handled signals reach the waiting thread and go; only the last,
    // unhandled one ends the wait (and the process).
    EXPECT_EXIT(
        {
            signal(SIGUSR1, countUsr1);
            std::thread([] {
                sigset_t usr1;
                sigemptyset(&usr1);
                sigaddset(&usr1, SIGUSR1);
                pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
                for (int i = 1; i <= 3; ++i) {
                    kill(getpid(), SIGUSR1);
                    // Without the count the process is not ended: the death
                    // test then fails on its exit.
                    if (!korr::testing::waitUntil([i] { return usr1Count.load() >= i; }))
                        std::_Exit(3);
                }
                kill(getpid(), SIGTERM);
            }).detach();
            waitForever();
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(CrashSignals, FatalSignalsHaveTheirNames)
{
    struct Case
    {
        int signal;
        const char* name;
    };
    const Case cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
                          {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"}, {SIGTERM, "signal"},
                          {0, "signal"}};
    for (const Case& c : cases)
        EXPECT_STREQ(fatalSignalName(c.signal), c.name) << c.signal;
}
