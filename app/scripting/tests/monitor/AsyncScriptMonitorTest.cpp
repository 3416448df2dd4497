// The asynchronous-script monitor alone, without the engine: a stand-in for
// the engine's interrupt marks a flag that the "running script" (a busy loop
// on the main thread) polls, as the engine polls its interrupt requests. The
// program holds nothing but the monitor, so the ThreadSanitizer build runs it
// cheaply.
#include "app/scripting/AsyncScriptMonitor.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::atomic<int> interruptsAsked{0};
std::atomic<bool> interruptPending{false};

// Called on the monitor thread, under its mutex, as the engine's request is.
void fakeInterrupt()
{
    ++interruptsAsked;
    interruptPending.store(true);
}

struct QuietScript : txcore::IAsyncScript
{
    bool cancelRequested() const override { return cancel.load(); }
    void serveEvents() override { ++served; }
    int served = 0;
    std::atomic<bool> cancel{false};
};

class AsyncScriptMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        interruptsAsked = 0;
        interruptPending = false;
        txcore::AsyncScriptMonitorThread::setInterruptRequest(&fakeInterrupt);
    }
    void TearDown() override
    {
        txcore::AsyncScriptMonitorThread::setInterruptRequest(nullptr);
        EXPECT_EQ(txcore::AsyncScriptMonitorThread::existing(), nullptr);
        EXPECT_EQ(txcore::AsyncScriptMonitorScope::current(), nullptr);
    }

    // The engine's side of a run: the script works until `until`, and each
    // interrupt the monitor asked for is answered on this thread. False once
    // the yield says the script was cancelled.
    static bool runBusyScript(std::chrono::steady_clock::time_point until, int& yields)
    {
        while (std::chrono::steady_clock::now() < until) {
            if (interruptPending.exchange(false)) {
                ++yields;
                if (!txcore::AsyncScriptMonitorScope::onInterrupt())
                    return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
};

// The tick comes a slice after a scope opens (the wake-up that came before
// the monitor waited is kept), and scopes that open and close while it ticks
// are never reached once closed.
TEST_F(AsyncScriptMonitorTest, TicksTheOpenScopesOnlyAndKeepsAnEarlyWakeUp)
{
    QuietScript script;
    {
        auto monitor = txcore::AsyncScriptMonitorThread::instance();
        EXPECT_EQ(txcore::AsyncScriptMonitorThread::existing(), monitor);
        txcore::AsyncScriptMonitorScope scope(&script);
        // Well before the idle wait of 5 s ends.
        ASSERT_TRUE(
            korr::testing::waitUntil([&] { return scope.tickPending(); }, std::chrono::seconds(3)));
        EXPECT_EQ(interruptsAsked.load(), 1);
        // The interrupt's yield ends the tick; the next comes a slice later.
        EXPECT_TRUE(txcore::AsyncScriptMonitorScope::onInterrupt());
        EXPECT_GE(script.served, 1);
        EXPECT_FALSE(scope.tickPending());
        ASSERT_TRUE(
            korr::testing::waitUntil([&] { return scope.tickPending(); }, std::chrono::seconds(3)));
        EXPECT_TRUE(txcore::AsyncScriptMonitorScope::yieldIfDue());
        EXPECT_FALSE(scope.tickPending());
        const unsigned long before = monitor->ticks();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < until) {
            txcore::AsyncScriptMonitorScope brief(&script);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GT(monitor->ticks(), before);
    }
    // No scope: the interrupt finds no target.
    const int served = script.served;
    EXPECT_TRUE(txcore::AsyncScriptMonitorScope::onInterrupt());
    EXPECT_EQ(script.served, served);
}

// A script that runs on: the monitor keeps interrupting it, each interrupt
// yields on the main thread while the monitor waits for the yield's end, and
// a cancel from another thread ends the run at its next yield.
TEST_F(AsyncScriptMonitorTest, ABusyScriptIsInterruptedUntilACancelFromAnotherThreadEndsIt)
{
    QuietScript script;
    int yields = 0;
    {
        txcore::AsyncScriptMonitorScope scope(&script);
        EXPECT_TRUE(runBusyScript(std::chrono::steady_clock::now() + std::chrono::milliseconds(700),
                                  yields));
        EXPECT_GE(yields, 2);
        EXPECT_GE(script.served, yields);

        std::thread canceller([&] { script.cancel.store(true); });
        canceller.join();
        EXPECT_FALSE(
            runBusyScript(std::chrono::steady_clock::now() + std::chrono::seconds(20), yields));
    }
    // Asked once per tick, answered once per interrupt (the last one may
    // still be unanswered when the scope closed).
    EXPECT_GE(interruptsAsked.load(), yields);
}

// Nested scopes on the main thread, an outer one without a script: ticks go
// to the scripted scope only, and closing the inner scope while a tick may
// be under way leaves the monitor with nothing to reach.
TEST_F(AsyncScriptMonitorTest, ScopesWithoutAScriptAreNotTickedAndEndedScopesAreNotReached)
{
    QuietScript script;
    {
        txcore::AsyncScriptMonitorScope plain(nullptr);
        EXPECT_TRUE(plain.sleep(1000));
        EXPECT_EQ(txcore::AsyncScriptMonitorThread::existing(), nullptr);
        for (int round = 0; round < 20; ++round) {
            txcore::AsyncScriptMonitorScope inner(&script);
            EXPECT_EQ(txcore::AsyncScriptMonitorScope::current(), &inner);
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 7 % 110));
        }
        EXPECT_EQ(txcore::AsyncScriptMonitorScope::current(), &plain);
        EXPECT_FALSE(plain.tickPending());
        // A request left from a tick on a closed scope answers nothing.
        EXPECT_TRUE(txcore::AsyncScriptMonitorScope::onInterrupt());
    }
    EXPECT_EQ(script.served, 0);
}

} // namespace
