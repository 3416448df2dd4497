#include "app/sequencer/SeqItemScript.h"
#include "app/sequencer/SeqItemSetVariable.h"
#include "app/sequencer/SeqItemWait.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/runtime/threads/TimerService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using korr::ModelIndex;
using korr::String;
using korr::Variant;
using seqtest::Sequence;
using txcore::SeqItemSetVariable;
using txcore::SeqItemState;
using txcore::SeqItemWait;

namespace {

// A timer service on a clock the test moves.
struct ManualTimers
{
    struct Driver : korr::TimerDriver
    {
        void startOnce(std::uint32_t) override { running = true; }
        bool isRunning() const override { return running; }
        bool running = false;
    };

    ManualTimers()
    {
        auto d = std::make_unique<Driver>();
        driver = d.get();
        service = std::make_unique<korr::TimerService>(std::move(d), [this] { return now; });
    }
    void advance(std::uint64_t ms)
    {
        now += ms;
        driver->running = false;
        service->tick();
    }

    std::uint64_t now = 1000;
    Driver* driver = nullptr;
    std::unique_ptr<korr::TimerService> service;
};

} // namespace

TEST(SeqItemSetVariableTest, StoresOneJsonValue)
{
    struct Case
    {
        const char* text;
        const char* json; // the stored value as JSON; empty: the step fails
        const char* failure;
    };
    const Case cases[] = {
        {"{\"a\": [1, 2]}", "{\"a\":[1,2]}", ""},
        {"$(x)", "5", ""},
        {"\"abc\"", "\"abc\"", ""},
        {"true", "true", ""},
        {" 1.5 ", "1.5", ""},
        {"abc", "", "Parse failure of variable value.  Line 1, col 0"},
        {"\"abc", "", "Parse failure of variable value.  Line 1, col 4"},
        {"1,\n2", "", "Parse failure of variable value.  Line 2, col 1"},
        {"", "", "Parse failure of variable value.  Line 1, col 0"},
        {"$(x", "", "Macro processing failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Sequence s;
        s.env.setVariable("x", Variant(5));
        auto* set = s.add<SeqItemSetVariable>("set");
        set->setVariableName("v");
        set->setValueText(c.text);
        s.controller.runAll();
        if (*c.json) {
            EXPECT_EQ(set->state(), SeqItemState::Passed);
            EXPECT_EQ(s.env.variable("v").toJson(), String(c.json));
        } else {
            EXPECT_EQ(set->state(), SeqItemState::Failed);
            EXPECT_EQ(s.trace.back(), std::string("Failed: ") + c.failure);
            EXPECT_FALSE(s.env.hasVariable("v"));
        }
    }
}

// A step run again reads its text again only when the text changed: what
// it stores follows its macros, its own text and a failure in between.
TEST(SeqItemSetVariableTest, ARunAgainStoresWhatItsTextNowSays)
{
    Sequence s;
    auto* set = s.add<SeqItemSetVariable>("set");
    set->setVariableName("v");
    set->setValueText("[$(x)]");
    const struct
    {
        const char* x;    // the macro's variable before the run
        const char* text; // the step's text, when it changes
        const char* json; // stored; empty: the step fails
    } runs[] = {
        {"1", nullptr, "[1]"}, {"2", nullptr, "[2]"}, {"2", nullptr, "[2]"},
        {"}", nullptr, ""},    {"2", nullptr, "[2]"}, {"3", "{\"a\": $(x)}", "{\"a\":3}"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.x);
        s.env.setVariable("x", Variant(String(run.x)));
        if (run.text)
            set->setValueText(run.text);
        s.env.setVariable("v", Variant());
        s.controller.runAll();
        if (*run.json) {
            EXPECT_EQ(set->state(), SeqItemState::Passed);
            EXPECT_EQ(s.env.variable("v").toJson(), String(run.json));
        } else {
            EXPECT_EQ(set->state(), SeqItemState::Failed);
        }
    }
}

TEST(SeqItemSetVariableTest, DescribesItsAssignment)
{
    Sequence s;
    auto* set = s.add<SeqItemSetVariable>("set");
    EXPECT_EQ(set->description(), "Set Variable");
    set->setVariableName("x");
    set->setValueText("5");
    EXPECT_EQ(set->description(), "Set x = 5");
}

TEST(SeqItemWaitTest, PassesWhenItsTimerFires)
{
    ManualTimers timers;
    Sequence s;
    s.model.setTimerService(timers.service.get());
    auto* wait = s.add<SeqItemWait>("wait");
    EXPECT_EQ(wait->description(), "Wait for 1000ms");
    wait->setDuration(100);
    s.add("after");
    s.controller.runAll();
    EXPECT_EQ(wait->state(), SeqItemState::Running);
    timers.advance(99);
    EXPECT_EQ(wait->state(), SeqItemState::Running);
    timers.advance(1);
    EXPECT_EQ(wait->state(), SeqItemState::Passed);
    EXPECT_EQ(s.runLog, (std::vector<std::string>{"after"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);

    // No time at all: the next tick passes it.
    wait->setDuration(0);
    s.controller.runAll();
    EXPECT_EQ(wait->state(), SeqItemState::Running);
    timers.advance(0);
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}

TEST(SeqItemWaitTest, CancelReleasesTheTimer)
{
    ManualTimers timers;
    Sequence s;
    s.model.setTimerService(timers.service.get());
    auto* g = s.add<txcore::SeqItemGroup>("g");
    auto* wait = s.add<SeqItemWait>(s.at(g), "wait");
    s.controller.runAll();
    s.controller.cancel();
    EXPECT_EQ(wait->state(), SeqItemState::Canceled);
    EXPECT_EQ(s.trace.back(), "Failed: Canceled.");
    EXPECT_FALSE(wait->isTimerPending());
    EXPECT_EQ(g->state(), SeqItemState::Canceled);
    EXPECT_EQ(s.controller.state(), SeqItemState::Canceled);
    timers.advance(5000);
    EXPECT_EQ(wait->state(), SeqItemState::Canceled);
}

// Without a script maker a Script step has no script: it fails when run, and
// a cancel still ends it.
TEST(SeqStepKindsTest, AScriptStepWithoutAScriptFails)
{
    seqtest::Sequence s;
    auto* step = s.add<txcore::SeqItemScript>("script");
    EXPECT_EQ(step->description(), "Run Script");
    EXPECT_EQ(step->scriptable(), nullptr);
    s.controller.runAll();
    EXPECT_EQ(step->state(), txcore::SeqItemState::Failed);
    ASSERT_FALSE(s.trace.empty());
    EXPECT_EQ(s.trace.back(), "Failed: Internal Error.");
}
