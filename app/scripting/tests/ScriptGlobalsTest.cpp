// The application side of the global functions: trace levels and the panel
// flag, InvokeAction's deferred and toggle options, an unknown action, and
// RunWizard with and without a user-wizard model; the asynchronous-script
// pause they take.
#include "app/scripting/ScriptGlobals.h"
#include "ScriptTestHosts.h"
#include "app/scripting/AsyncScriptMonitor.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using korr::Variant;
using txcore::ScriptTraceLevel;
using txcore::testing::FakeScriptHost;

Variant options(std::initializer_list<std::pair<const char*, Variant>> entries)
{
    Variant::Map map;
    for (const auto& [key, value] : entries)
        map[korr::String(key)] = value;
    return Variant(map);
}

class ScriptGlobalsTest : public ::testing::Test
{
protected:
    // Deferred calls sit in the event queue, so draining it here keeps one left by an earlier test
    // from reaching this test. The drain in TearDown runs while the host and the counters still
    // exist, as members are destroyed after it.
    void SetUp() override { korr::testing::pumpEvents(); }
    void TearDown() override { korr::testing::pumpEvents(); }

    // Counts the action's triggered emissions.
    void count(korr::gui::wx::Action& action)
    {
        // The slot writes into the fixture, so every action passed to this method adds to the same
        // counter.
        action.triggered.connect([this](bool checked) {
            ++triggered;
            lastChecked = checked;
        });
    }

    FakeScriptHost host;
    int triggered = 0;
    bool lastChecked = false;
};

TEST_F(ScriptGlobalsTest, TracesGoToTheStatusPanelAtTheirLevel)
{
    txcore::scriptTrace(&host, "t", ScriptTraceLevel::Trace, true);
    txcore::scriptTrace(&host, "d", ScriptTraceLevel::Detail, false);
    txcore::scriptTrace(&host, "e", ScriptTraceLevel::Error, true);
    ASSERT_EQ(host.traces.size(), 3u);
    // The numbers that reach the host are fixed here: Trace arrives as 0, Detail as 1 and Error as
    // 3, so the levels are not consecutive.
    EXPECT_EQ(host.traces[0].level, 0);
    EXPECT_TRUE(host.traces[0].showPanel);
    EXPECT_EQ(host.traces[1].level, 1);
    EXPECT_FALSE(host.traces[1].showPanel);
    EXPECT_EQ(host.traces[2].level, 3);
    EXPECT_EQ(host.traces[2].message, korr::String("e"));
}

TEST_F(ScriptGlobalsTest, AnActionRunsAfterTheCallUnlessNotDeferred)
{
    count(host.addAction("go"));
    txcore::scriptInvokeAction(&host, "go", Variant());
    // With empty options the action is deferred: the call returns with the count still at 0, and
    // pumping the events brings it to 1.
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return triggered == 1; }));

    txcore::scriptInvokeAction(&host, "go", options({{"deferred", false}}));
    // No pump is needed here, because the action ran inside the call and took the count from 1 to
    // 2.
    EXPECT_EQ(triggered, 2);
    // The option is read with the boolean conversion.
    txcore::scriptInvokeAction(&host, "go", options({{"deferred", Variant(korr::String("0"))}}));
    // The text "0" converts to false, so the action ran at once. Had any non-empty text counted as
    // true, it would have been deferred and the count would still be 2.
    EXPECT_EQ(triggered, 3);
}

TEST_F(ScriptGlobalsTest, ToggleSetsTheCheckedStateOfACheckableAction)
{
    struct Case
    {
        bool checkedBefore;
        // An empty Variant means that the toggle option is left out altogether, which differs from
        // a toggle of false.
        Variant toggle;
        bool checkedAfter;
        int emissions;
    };
    // A toggle names the wanted state. Checked before with toggle true gives no emission, while
    // unchecked before with toggle true gives one.
    const Case cases[] = {
        {false, true, true, 1},
        {true, true, true, 0},
        {true, false, false, 1},
        {false, false, false, 0},
        // No toggle: a trigger flips the state.
        {false, Variant(), true, 1},
        {true, Variant(), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.checkedBefore << " " << c.toggle.toBool());
        // Adding the same id again replaces the action in the host, so each case starts with a new
        // action that has no earlier connection to the counter.
        korr::gui::wx::Action& action = host.addAction("check");
        action.setCheckable();
        action.setChecked(c.checkedBefore);
        // The counter is reset and connected after the initial state is set, so an emission caused
        // by the preparation is not counted.
        triggered = 0;
        count(action);
        // The test is isEmpty and not toBool, since toBool could not tell a missing toggle from
        // false.
        const Variant opts = c.toggle.isEmpty()
                                 ? options({{"deferred", false}})
                                 : options({{"deferred", false}, {"toggle", c.toggle}});
        txcore::scriptInvokeAction(&host, "check", opts);
        EXPECT_EQ(action.isChecked(), c.checkedAfter);
        EXPECT_EQ(triggered, c.emissions);
    }
}

TEST_F(ScriptGlobalsTest, ToggleOnAPlainActionTriggersIt)
{
    count(host.addAction("plain"));
    txcore::scriptInvokeAction(&host, "plain", options({{"deferred", false}, {"toggle", false}}));
    // On an unchecked checkable action a toggle of false emits nothing; an action without a
    // checked state is triggered all the same.
    EXPECT_EQ(triggered, 1);
}

TEST_F(ScriptGlobalsTest, AnUnknownActionOrOneRemovedBeforeItsTurnDoesNothing)
{
    txcore::scriptInvokeAction(&host, "nothing", options({{"deferred", false}}));
    txcore::scriptInvokeAction(&host, "nothing", Variant());
    count(host.addAction("gone"));
    txcore::scriptInvokeAction(&host, "gone", Variant());
    // The host owns the action, so erasing it destroys it while the call is still pending. The
    // pump below must then neither trigger it nor use a pointer to it.
    host.actions.erase(korr::String("gone"));
    korr::testing::pumpEvents();
    EXPECT_EQ(triggered, 0);
}

TEST_F(ScriptGlobalsTest, RunWizardIsPostedAndNeedsAWizardModel)
{
    txcore::scriptRunWizard(&host, "w1");
    // The wizard has not run when the call returns; the event loop runs it.
    EXPECT_TRUE(host.wizardsRun.empty());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return host.wizardsRun.size() == 1; }));
    EXPECT_EQ(host.wizardsRun[0], korr::String("w1"));
    // Without a model the fake refuses and records nothing, so the list keeps its one entry.
    host.hasWizardModel = false;
    txcore::scriptRunWizard(&host, "w2");
    korr::testing::pumpEvents();
    EXPECT_EQ(host.wizardsRun.size(), 1u);
}

TEST_F(ScriptGlobalsTest, WithoutAHostNothingHappens)
{
    txcore::scriptTrace(nullptr, "t", ScriptTraceLevel::Trace, true);
    txcore::scriptInvokeAction(nullptr, "go", Variant());
    txcore::scriptRunWizard(nullptr, "w");
    korr::testing::pumpEvents();
    EXPECT_TRUE(host.traces.empty());
    EXPECT_TRUE(host.wizardsRun.empty());
}

struct FakeAsyncScript : txcore::IAsyncScript
{
    bool cancelRequested() const override { return cancel; }
    void serveEvents() override
    {
        ++served;
        // With nested set, a sleep that serves events starts a second sleep from inside itself,
        // which is the case the monitor refuses.
        if (nested)
            txcore::AsyncScriptMonitorScope::sleepCurrent(10);
    }
    int served = 0;
    bool cancel = false;
    bool nested = false;
};

TEST(AsyncScriptMonitor, OnlyTheInnermostAsynchronousScriptSleeps)
{
    using Scope = txcore::AsyncScriptMonitorScope;
    // With no scope open the sleep still reports true, meaning that the script may go on.
    EXPECT_TRUE(Scope::sleepCurrent(50));
    // The script is declared outside the block so that it outlives the scope holding its pointer.
    FakeAsyncScript script;
    {
        Scope scope(&script);
        EXPECT_TRUE(Scope::sleepCurrent(20));
        // How often events are served during 20 ms depends on timing, so the test asks for at
        // least one.
        EXPECT_GE(script.served, 1);
        {
            // A scope with no script hides the outer one: sleeping in it succeeds, but the outer
            // script's events are not served.
            Scope plain(nullptr);
            const int before = script.served;
            EXPECT_TRUE(Scope::sleepCurrent(50));
            EXPECT_EQ(script.served, before);
        }
        // No tick pending: the global functions' yield serves nothing.
        const int before = script.served;
        EXPECT_TRUE(Scope::yieldIfDue());
        EXPECT_EQ(script.served, before);
        script.cancel = true;
        // False tells the caller that cancellation was requested.
        EXPECT_FALSE(Scope::sleepCurrent(50));
        script.cancel = false;
        script.nested = true;
        try {
            Scope::sleepCurrent(50);
            FAIL() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(
                e.message(),
                korr::String("Can't sleep in a script whilst another script is already sleeping."));
        }
        // The failed sleep leaves the monitor able to sleep again.
        script.nested = false;
        // The exception passed through the outer sleep as well, so the count must have been undone
        // on that path too.
        EXPECT_EQ(Scope::sleepers(), 0);
        EXPECT_TRUE(Scope::sleepCurrent(0));
    }
    EXPECT_EQ(Scope::current(), nullptr);
}

} // namespace
