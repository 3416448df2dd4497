/*
 * Drives a step's condition with a fake script, so a test decides when the condition ends and with
 * what. FakeMaker, set on the model, makes a FakeScript when a step gets its condition text.
 * runAll() starts that script and leaves the step Running until the test emits finished(): a
 * non-zero code fails the step, otherwise the value decides between running and skipping it.
 */
#include "app/sequencer/SeqScriptRunner.h"
#include "app/sequencer/tests/SeqTestSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korr::Variant;
using seqtest::Behaviour;
using seqtest::Sequence;
using seqtest::TestStep;
using txcore::SeqItemState;

namespace {

// A condition script the test ends by hand.
class FakeScript : public txcore::SeqScriptRunner
{
public:
    void setSource(const korr::String& text) override { source = text.toUtf8(); }
    void start() override { ++starts; }
    void cancel() override { ++cancels; }

    std::string source;
    int starts = 0;
    int cancels = 0;
};

class FakeMaker : public txcore::SeqScriptMaker
{
public:
    // The caller owns the script; made keeps plain pointers in the order of creation, valid only
    // while the owner keeps its script.
    std::unique_ptr<txcore::SeqScriptRunner> makeConditionScript(txcore::SeqItem&) override
    {
        auto script = std::make_unique<FakeScript>();
        made.push_back(script.get());
        return script;
    }
    std::vector<FakeScript*> made;
};

struct Conditioned : Sequence
{
    Conditioned() { model.setScriptMaker(&maker); }
    FakeMaker maker;
};

} // namespace

TEST(SeqConditionTest, TheResultDecidesTheRun)
{
    struct Case
    {
        const char* name;
        int code;
        Variant result;
        SeqItemState state;
        int runs;
        const char* lastTrace;
    };
    // With code 0 the value is read as true or false: 2 runs the step, an empty Variant skips it.
    // Codes 3 and 1 fail it before a value counts.
    const Case cases[] = {
        {"true", 0, Variant(true), SeqItemState::Passed, 1, "step"},
        {"number", 0, Variant(2), SeqItemState::Passed, 1, "step"},
        {"false", 0, Variant(false), SeqItemState::Skipped, 0, "step"},
        {"nothing", 0, Variant(), SeqItemState::Skipped, 0, "step"},
        {"no run", 3, Variant(), SeqItemState::Failed, 0,
         "Failed: Script does not have a 'run' function."},
        {"compile", 1, Variant(), SeqItemState::Failed, 0, "Failed: Script compilation failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conditioned s;
        TestStep* step = s.add("a");
        step->setConditionScript("function run() { return x; }");
        ASSERT_EQ(s.maker.made.size(), 1u);
        FakeScript* script = s.maker.made.front();
        EXPECT_EQ(script->source, "function run() { return x; }");
        // Lets the run go on to "b" after a failed condition, so all rows can expect the same end
        // of the run.
        step->setFailMode(txcore::SeqItemFailMode::Continue);
        s.add("b");
        s.controller.runAll();
        EXPECT_EQ(script->starts, 1);
        EXPECT_EQ(step->state(), SeqItemState::Running);
        EXPECT_EQ(step->runs, 0);
        script->finished(c.code, c.result);
        EXPECT_EQ(step->state(), c.state);
        EXPECT_EQ(step->runs, c.runs);
        EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
        EXPECT_EQ(s.runLog.back(), "b");
        // The last line belongs to "b", so the one before it is checked. The size test keeps the
        // index from wrapping below zero on a short trace.
        EXPECT_EQ(s.trace.size() >= 2 ? s.trace[s.trace.size() - 2] : "", c.lastTrace);
    }
}

TEST(SeqConditionTest, ClearedConditionKeepsItsScriptUnstarted)
{
    Conditioned s;
    TestStep* step = s.add("a");
    step->setConditionScript("function run() { return false; }");
    // An empty text removes the condition but not the runner, so the object stays and is simply
    // not started.
    step->setConditionScript("");
    ASSERT_EQ(s.maker.made.size(), 1u);
    EXPECT_NE(step->conditionRunner(), nullptr);
    s.controller.runAll();
    EXPECT_EQ(s.maker.made.front()->starts, 0);
    EXPECT_EQ(step->state(), SeqItemState::Passed);
    // No maker: no script object, and the step runs.
    Sequence plain;
    TestStep* other = plain.add("a");
    other->setConditionScript("function run() { return false; }");
    EXPECT_EQ(other->conditionRunner(), nullptr);
    plain.controller.runAll();
    EXPECT_EQ(other->state(), SeqItemState::Passed);
}

TEST(SeqConditionTest, CancelReachesThePendingCondition)
{
    Conditioned s;
    TestStep* step = s.add("a");
    step->setConditionScript("function run() { return true; }");
    s.controller.runAll();
    s.controller.cancel();
    FakeScript* script = s.maker.made.front();
    EXPECT_EQ(script->cancels, 1);
    EXPECT_EQ(step->state(), SeqItemState::Canceled);
    EXPECT_EQ(s.controller.state(), SeqItemState::Canceled);
    // The script's late end finds the step ended.
    script->finished(5, Variant());
    EXPECT_EQ(step->state(), SeqItemState::Canceled);
    EXPECT_EQ(step->runs, 0);
}

TEST(SeqConditionTest, AFalseConditionMakesAGotoJumpNowhere)
{
    Conditioned s;
    s.add("a");
    auto* go = s.add<txcore::SeqItemGoto>("go");
    go->setGotoName("a");
    go->setConditionScript("function run() { return false; }");
    s.add("after");
    s.controller.runAll();
    // Only the Goto step has a condition, so the first script made is its own.
    s.maker.made.front()->finished(0, Variant(false));
    EXPECT_EQ(go->state(), SeqItemState::Skipped);
    // A jump would have logged "a" a second time and kept "after" from running next.
    EXPECT_EQ(s.runLog, (std::vector<std::string>{"a", "after"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}
