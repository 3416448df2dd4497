/*
 * Checks the animation timer and its worker thread, the settings-changed broadcast and the
 * deferred destruction of windows. Timer tests either call the tick methods directly on the test's
 * own thread, so nothing depends on timing, or let the worker run and wait for its state. A tick
 * posted by the worker, a broadcast and a destruction request all stay queued until the main
 * thread dispatches events, so tests check that nothing happened, call pumpEvents and check again.
 * Default rates and shared timers outlive a single test, hence the scopes and the stopShared
 * calls.
 */
#include "gui/widgets/AnimTimer.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

TEST(AnimTimer, DefaultFrameRateIgnoresZeroAndCapsAtAThousand)
{
    EXPECT_EQ(AnimTimer::defaultFrameRate(), 24);
    struct Case
    {
        int rate;
        int expected;
    };
    {
        // Each guard on top of the ones before.
        std::vector<std::unique_ptr<AnimTimer::DefaultFrameRateScope>> rates;
        // A rate of zero or below keeps the rate in force, so 0 leaves 24 and -3 leaves the 1000
        // that 5000 was cut to.
        for (const Case& c :
             {Case{0, 24}, Case{5000, 1000}, Case{-3, 1000}, Case{30, 30}, Case{0, 30}}) {
            SCOPED_TRACE(c.rate);
            // Held by pointer in the vector, because each scope has to outlive its turn of the
            // loop for the next one to nest in it.
            rates.push_back(std::make_unique<AnimTimer::DefaultFrameRateScope>(c.rate));
            EXPECT_EQ(AnimTimer::defaultFrameRate(), c.expected);
        }
        // Drops the scope that asked for 0, which found 30 in force; the next pop undoes 30 and
        // brings back 1000.
        rates.pop_back();
        EXPECT_EQ(AnimTimer::defaultFrameRate(), 30);
        rates.pop_back();
        EXPECT_EQ(AnimTimer::defaultFrameRate(), 1000);
    }
    EXPECT_EQ(AnimTimer::defaultFrameRate(), 24);
}

namespace {

bool gExiting = false;

// Lets a test decide what the loop-exiting query answers. The destructor body runs before the hook
// member goes, so the flag is false again for the next test.
struct ExitingSeam
{
    ~ExitingSeam() { gExiting = false; }
    AnimTimer::LoopExitingQueryHook::Scope query{[] { return gExiting; }};
};

} // namespace

TEST(AnimTimer, PeriodsInMillisecondsThenMicrosecondsAfterASlowdown)
{
    // Declared before the timer, so that the timer is destroyed first and the hook is there for
    // its whole life.
    ExitingSeam seam;
    AnimTimer timer(24);
    // 1000 / 24 ms = 41 ms, kept as 100-ns units.
    EXPECT_EQ(timer.thread().requestedPeriod(), -410000);
    int ticks = 0;
    timer.connect([&] { ++ticks; });

    // A tick during exit slows the timer to 100 ms, 1,000,000 units of 100 ns, and does not reach
    // the receivers.
    gExiting = true;
    timer.onThreadTick();
    EXPECT_TRUE(timer.slowed());
    EXPECT_EQ(timer.thread().requestedPeriod(), -1000000);
    EXPECT_EQ(ticks, 0);

    // The first tick after that both restores the rate and is delivered. The restored period is
    // finer than the first one: 416,660 units instead of 410,000.
    gExiting = false;
    timer.onThreadTick();
    EXPECT_FALSE(timer.slowed());
    // 1,000,000 / 24 = 41,666 microseconds.
    EXPECT_EQ(timer.thread().requestedPeriod(), -416660);
    EXPECT_EQ(ticks, 1);

    timer.stop();
    EXPECT_EQ(timer.thread().requestedPeriod(), 0);
    EXPECT_FALSE(timer.thread().isRunning());
}

TEST(AnimTimerThread, TheWorkerSleepsTheRequestedPeriodInWholeMillisecondsAtLeastOne)
{
    // No main thread takes the ticks here: each change of the period also
    // releases the worker's wait, so it goes round and applies it.
    AnimTimerThread thread;
    // Zero is kept as the requested period; only the sleep derived from it is raised to 1 ms.
    thread.setPeriodMs(0);
    EXPECT_EQ(thread.requestedPeriod(), 0);
    thread.start();
    ASSERT_TRUE(korr::testing::waitUntil([&] { return thread.sleepMs() == 1; }));
    struct Case
    {
        std::uint64_t us;
        std::int64_t requested;
        std::uint32_t sleep;
    };
    // The sleep drops the part below a millisecond: 41,666 microseconds give 41 ms, and 999 give
    // 0, raised to 1. Neighbouring cases differ in their sleep, so a value left from the previous
    // case cannot satisfy the wait.
    for (const Case c : {Case{40000, -400000, 40}, Case{41666, -416660, 41}, Case{999, -9990, 1},
                         Case{100000, -1000000, 100}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.us);
        thread.setPeriodUs(c.us);
        EXPECT_EQ(thread.requestedPeriod(), c.requested);
        EXPECT_TRUE(korr::testing::waitUntil([&] { return thread.sleepMs() == c.sleep; }));
    }
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
}

TEST(AnimTimerThread, ATickDispatchesAtMostAHundredPendingEventsAfterTheCallback)
{
    // The worker is never started: onTick runs on the test's thread, which makes the counts exact.
    AnimTimerThread thread;
    std::vector<std::string> order;
    thread.setCallback(&order, [](void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back("callback");
    });
    int waiting = 250;
    int dispatched = 0;
    // The first callable tells whether an event is waiting, the second dispatches one.
    thread.setEventPump({[&] { return waiting > 0; },
                         [&] {
                             // Logs only the first dispatch after a callback, so a batch of a
                             // hundred leaves one entry. Reading back() relies on the callback
                             // having filled the vector first.
                             if (order.back() == "callback")
                                 order.push_back("dispatch");
                             --waiting;
                             ++dispatched;
                         }});
    // The 250 events go as 100, 100 and 50; the fourth tick finds none and the total stays.
    for (const int total : {100, 200, 250, 250}) {
        thread.onTick();
        EXPECT_EQ(dispatched, total);
        EXPECT_FALSE(thread.tickInFlight());
    }
    EXPECT_EQ(order.front(), "callback");
    EXPECT_EQ(order.at(1), "dispatch");
}

TEST(AnimTimerThread, ATickStopsDispatchingWhenAnEventDestroysTheThread)
{
    auto* thread = new AnimTimerThread;
    int dispatched = 0;
    // Events never run out here, so only noticing the destruction can end the loop at three rather
    // than at the limit of a hundred. The delete is the callable's last act, as it may not touch
    // the thread afterwards.
    thread->setEventPump({[] { return true; },
                          [&] {
                              if (++dispatched == 3)
                                  delete thread;
                          }});
    thread->onTick(); // the sanitizer build reports any later use
    EXPECT_EQ(dispatched, 3);
}

TEST(AnimTimer, OneTickInFlightWhileTheMainThreadIsBusy)
{
    // Shared timers that earlier tests left running would post ticks of
    // their own meanwhile; entries they left go first.
    AnimTimer::stopShared();
    korr::testing::pumpEvents();
    // The later count of one proves a single tick only if the queue starts empty.
    ASSERT_EQ(MainThreadQueue::instance().waitingCount(), 0u);
    AnimTimer timer(1000);
    int ticks = 0;
    timer.connect([&] { ++ticks; });
    // The worker posts one tick, then waits for the main thread to take it.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return timer.thread().tickInFlight(); },
                                         std::chrono::seconds(10)));
    // The main thread stays busy for thirty of the timer's periods, taking no
    // events: the pause is what the test is about, and the worker posts no
    // second tick meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(MainThreadQueue::instance().waitingCount(), 1u);
    EXPECT_EQ(ticks, 0);
    korr::testing::pumpEvents();
    EXPECT_EQ(ticks, 1);
    // Released, the worker ticks again.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return ticks >= 3; }, std::chrono::seconds(10)));
    timer.stop();
}

TEST(AnimTimer, SharedTimersAreBuiltOnceAndStopped)
{
    AnimTimer* shared = AnimTimer::shared();
    EXPECT_EQ(AnimTimer::shared(), shared);
    // A frame rate of -1 marks a timer that follows the default rate, as the scope below shows.
    EXPECT_EQ(shared->frameRate(), -1);
    EXPECT_EQ(AnimTimer::shared60()->frameRate(), 60);
    // A newly built timer has whole milliseconds: 1000 / 60 = 16 ms, or 160,000 units.
    EXPECT_EQ(AnimTimer::shared60()->thread().requestedPeriod(), -(1000 / 60) * 10000);
    {
        const AnimTimer::DefaultFrameRateScope rate(50);
        EXPECT_EQ(shared->thread().requestedPeriod(), -200000);
    }
    // Going back to 24 is a change on a live timer, so the period is now computed in microseconds.
    EXPECT_EQ(shared->thread().requestedPeriod(), -(1000000 / 24) * 10);
    GuardedPtr<AnimTimer> guard(shared);
    AnimTimer::stopShared();
    EXPECT_FALSE(guard);
}

namespace {

// Logs its name when the event arrives and skips it, so that handling can continue elsewhere.
class Named : public wxPanel
{
public:
    Named(wxWindow* parent, std::vector<std::string>* log, std::string name) : wxPanel(parent)
    {
        Bind(KORR_EVT_SETTINGS_CHANGED, [log, name](SettingsChangedEvent& event) {
            log->push_back(name);
            event.Skip();
        });
    }
};

// Counts its destructions in an integer that has to outlive the panel.
class Counted : public wxPanel
{
public:
    Counted(wxWindow* parent, int* destroyed) : wxPanel(parent), destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }

private:
    int* destroyed_;
};

} // namespace

TEST(SettingsChangedEvent, ReachesTheTopWindowsTreeChildrenFirst)
{
    std::vector<std::string> log;
    auto* a = new wxFrame(nullptr, wxID_ANY, "A");
    a->Bind(KORR_EVT_SETTINGS_CHANGED, [&](SettingsChangedEvent& event) {
        log.push_back("A");
        event.Skip();
    });
    auto* b = new Named(a, &log, "B");
    new Named(a, &log, "C");
    new Named(b, &log, "D");
    // A second top-level window that is not the application's top window; its panel must stay out
    // of the log.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    new Named(other, &log, "other");
    wxTheApp->SetTopWindow(a);

    // A broadcast from another thread is only queued. The log is still empty after the join, and
    // the handlers run when the main thread pumps.
    std::thread worker([] { SettingsChangedEvent::broadcastDeferred(); });
    worker.join();
    EXPECT_TRUE(log.empty());
    korr::testing::pumpEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"D", "B", "C", "A"}));

    wxTheApp->SetTopWindow(nullptr);
    other->Destroy();
    a->Destroy();
    // Destroy only schedules a frame for deletion; idle processing deletes both while the log
    // their handlers refer to still exists.
    wxTheApp->ProcessIdle();
}

TEST(DestroyLater, OnceForTwoRequestsAndNeverAfterTheParentWent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    int destroyed = 0;
    auto* child = new Counted(frame, &destroyed);
    destroyLater(child);
    // The second request for the same window must not lead to a second deletion.
    destroyLater(child);
    EXPECT_EQ(destroyed, 0);
    korr::testing::pumpEvents();
    EXPECT_EQ(destroyed, 1);

    // The parent destroys the window first: the late request does nothing.
    auto* holder = new wxPanel(frame);
    auto* inner = new Counted(holder, &destroyed);
    destroyLater(inner);
    // Deletes the inner panel with its parent, so the count reaches 2 before the queued request is
    // dispatched.
    delete holder;
    EXPECT_EQ(destroyed, 2);
    korr::testing::pumpEvents();
    EXPECT_EQ(destroyed, 2);

    destroyLater(nullptr);

    // A native text field takes no child: it goes all the same, without the
    // toolkit's complaint, and not when its parent took it first.
    auto* field = new wxTextCtrl(frame, wxID_ANY, "name");
    // Becomes null when the field is destroyed, which shows the deletion without a class of the
    // test's own.
    wxWeakRef<wxWindow> fieldAlive(field);
    destroyLater(field);
    EXPECT_EQ(field->GetChildren().GetCount(), 0u);
    korr::testing::pumpEvents();
    EXPECT_FALSE(fieldAlive);
    auto* box = new wxPanel(frame);
    destroyLater(new wxTextCtrl(box, wxID_ANY, "inner"));
    delete box;
    korr::testing::pumpEvents();

    frame->Destroy();
    wxTheApp->ProcessIdle();
}
