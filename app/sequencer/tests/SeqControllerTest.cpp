/*
 * Checks how SeqController walks a sequence: order, repeats, fail modes, jumps, partial runs,
 * cancel and the hand-over to the main-thread queue. The tests build a Sequence of TestSteps that
 * pass, fail, throw or hold. The walk runs inside runAll(), so its outcome can be checked on
 * return, unless a step holds or the walk has gone to the queue; then pass(), cancel() or
 * emitQueuedSignals() moves it on. runLog, states and trace grow from run to run until a test
 * clears them.
 */
#include "app/sequencer/SeqController.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korr::ModelIndex;
using korr::String;
using seqtest::Behaviour;
using seqtest::Sequence;
using seqtest::TestStep;
using txcore::SeqItemFailMode;
using txcore::SeqItemGoto;
using txcore::SeqItemGroup;
using txcore::SeqItemState;

using Log = std::vector<std::string>;
using States = std::vector<SeqItemState>;

TEST(SeqControllerTest, EmptySequenceStartsNothing)
{
    // With no step to run the controller doesn't even enter Running, so no state change is
    // recorded.
    Sequence s;
    s.controller.runAll();
    EXPECT_EQ(s.controller.state(), SeqItemState::Stopped);
    EXPECT_TRUE(s.states.empty());
}

TEST(SeqControllerTest, PassingStepsEndPassedInOrder)
{
    Sequence s;
    for (const char* name : {"a", "b", "c"})
        s.add(name);
    s.controller.runAll();
    EXPECT_EQ(s.runLog, (Log{"a", "b", "c"}));
    EXPECT_EQ(s.states, (States{SeqItemState::Running, SeqItemState::Passed}));
    EXPECT_FALSE(s.controller.isBusy());
}

TEST(SeqControllerTest, RepeatsRunStepsAndGroupsAgain)
{
    Sequence s;
    TestStep* a = s.add("a");
    // The count is the number of extra runs: 2 gives three runs of "a", and 1 on the group gives
    // two passes through both children.
    a->setRepeatCount(2);
    auto* g = s.add<SeqItemGroup>("g");
    g->setRepeatCount(1);
    s.add(s.at(g), "c1");
    s.add(s.at(g), "c2");
    s.controller.runAll();
    EXPECT_EQ(s.runLog, (Log{"a", "a", "a", "c1", "c2", "c1", "c2"}));
    EXPECT_EQ(g->state(), SeqItemState::Passed);
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}

TEST(SeqControllerTest, FailModesDecideWhatFollows)
{
    struct Case
    {
        const char* name;
        SeqItemFailMode mode;
        const char* target;
        Log runs;
        SeqItemState end;
        const char* lastTrace;
    };
    // The tree is g(f, after), t, t2, and f fails. Continue goes on to "after", FailSequence
    // stops, and a jump to "t" leaves the group and passes over "after". A target that is missing,
    // ambiguous or can't be expanded ends the run Failed with its own text.
    const Case cases[] = {
        {"continue",
         SeqItemFailMode::Continue,
         "",
         {"f", "after", "t", "t2"},
         SeqItemState::Passed,
         "step"},
        {"fail", SeqItemFailMode::FailSequence, "", {"f"}, SeqItemState::Failed, "Failed: broken"},
        {"goto", SeqItemFailMode::Goto, "t", {"f", "t", "t2"}, SeqItemState::Passed, "step"},
        {"goto macro",
         SeqItemFailMode::Goto,
         "$(target)",
         {"f", "t", "t2"},
         SeqItemState::Passed,
         "step"},
        {"goto missing",
         SeqItemFailMode::Goto,
         "nope",
         {"f"},
         SeqItemState::Failed,
         "Goto: Item 'nope' not found."},
        {"goto two",
         SeqItemFailMode::Goto,
         "after",
         {"f"},
         SeqItemState::Failed,
         "There are multiple items named 'after'."},
        {"goto broken macro",
         SeqItemFailMode::Goto,
         "$(",
         {"f"},
         SeqItemState::Failed,
         "Failed to format macros in On Fail Goto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s;
        // Makes "$(target)" expand to "t", so the macro row must behave like the plain "goto" row.
        s.env.setVariable("target", korr::Variant(String("t")));
        auto* g = s.add<SeqItemGroup>("g");
        TestStep* f = s.add(s.at(g), "f", Behaviour::Fail);
        f->setFailMode(c.mode);
        f->setFailGoto(c.target);
        s.add(s.at(g), "after");
        s.add("t");
        s.add("t2");
        // The group already holds an "after"; a second one makes the name ambiguous. It is added
        // in this row alone, as it would lengthen the run log of the others.
        if (String(c.target) == "after")
            s.add("after");
        s.controller.runAll();
        EXPECT_EQ(s.runLog, c.runs);
        EXPECT_EQ(s.controller.state(), c.end);
        ASSERT_FALSE(s.trace.empty());
        EXPECT_EQ(s.trace.back(), c.lastTrace);
        // A failed run marks the enclosing group.
        if (c.end == SeqItemState::Failed) {
            EXPECT_EQ(g->state(), SeqItemState::Failed);
        }
    }
}

TEST(SeqControllerTest, PartialRunsStayInTheirPart)
{
    Sequence s;
    TestStep* a = s.add("a");
    auto* g = s.add<SeqItemGroup>("g");
    s.add(s.at(g), "c1");
    TestStep* c2 = s.add(s.at(g), "c2");
    s.add(s.at(g), "c3");
    TestStep* b = s.add("b");

    // The run starts at c2 and ends with its siblings, so neither c1 nor "b" runs. The group
    // wasn't started itself and stays Stopped.
    s.controller.runFrom(s.at(c2));
    EXPECT_EQ(s.runLog, (Log{"c2", "c3"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
    EXPECT_EQ(g->state(), SeqItemState::Stopped);

    s.runLog.clear();
    s.controller.runOne(s.at(g));
    EXPECT_EQ(s.runLog, (Log{"c1", "c2", "c3"}));
    EXPECT_EQ(g->state(), SeqItemState::Passed);

    // Selected steps run in row order, each with its children; a selected
    // disabled step runs, its unselected disabled children are skipped.
    s.runLog.clear();
    g->setEnabled(false);
    c2->setEnabled(false);
    b->setEnabled(false);
    // "b" is given twice and out of order, yet it runs once and last. "a" comes first, then the
    // group with c1 and c3.
    s.controller.runSelected(std::vector<ModelIndex>{s.at(b), s.at(g), s.at(a), s.at(b)});
    EXPECT_EQ(s.runLog, (Log{"a", "c1", "c3", "b"}));
    EXPECT_EQ(c2->state(), SeqItemState::Skipped);
    EXPECT_EQ(g->state(), SeqItemState::Passed);
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);

    s.runLog.clear();
    s.controller.runSelected(std::vector<ModelIndex>{});
    EXPECT_TRUE(s.runLog.empty());
}

TEST(SeqControllerTest, CancelEndsTheHeldStepAndItsGroups)
{
    Sequence s;
    auto* g = s.add<SeqItemGroup>("g");
    TestStep* wait = s.add(s.at(g), "wait", Behaviour::Hold);
    s.add("after");
    s.controller.runAll();
    EXPECT_TRUE(s.controller.isBusy());
    // The held step keeps the walk inside the group, so step, group and controller are all
    // unfinished here.
    EXPECT_EQ(s.controller.currentItem(), wait);
    EXPECT_EQ(g->state(), SeqItemState::Running);

    // A second run while busy is ignored.
    s.controller.runAll();
    EXPECT_EQ(wait->runs, 1);

    s.controller.cancel();
    EXPECT_EQ(wait->state(), SeqItemState::Canceled);
    // The cancel must end the step exactly once; the list of states below shows that the ignored
    // second run added no Running of its own.
    EXPECT_EQ(wait->finished, 1);
    EXPECT_EQ(g->state(), SeqItemState::Canceled);
    EXPECT_EQ(s.states,
              (States{SeqItemState::Running, SeqItemState::Canceling, SeqItemState::Canceled}));
    EXPECT_EQ(s.runLog, (Log{"wait"}));

    // A held step that ends later moves the walk on.
    s.states.clear();
    s.controller.runAll();
    // The log wasn't cleared, so its first "wait" is from the canceled run.
    wait->pass();
    EXPECT_EQ(s.runLog, (Log{"wait", "wait", "after"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}

TEST(SeqControllerTest, GotoStepsJumpAndLoop)
{
    Sequence s;
    // The hold breaks the endless loop between "a" and "go" so that the test gets control back.
    // The first run and two passes make three entries, and the cancel ends the third.
    TestStep* a = s.add("a", Behaviour::Hold);
    auto* go = s.add<SeqItemGoto>("go");
    go->setGotoName("a");
    s.add("never");
    s.controller.runAll();
    a->pass();
    a->pass();
    EXPECT_EQ(s.runLog, (Log{"a", "a", "a"}));
    s.controller.cancel();
    EXPECT_EQ(s.controller.state(), SeqItemState::Canceled);

    // Two steps of the target's name: the Goto step fails.
    s.add("a");
    s.runLog.clear();
    // "a" must pass by itself now for the walk to reach "go". No loop follows, because the second
    // "a" makes the jump fail.
    a->behaviour = Behaviour::Pass;
    s.controller.runAll();
    EXPECT_EQ(go->state(), SeqItemState::Failed);
    EXPECT_EQ(s.trace.back(), "Failed: There are multiple items named 'a'.");
    EXPECT_EQ(s.controller.state(), SeqItemState::Failed);
}

TEST(SeqControllerTest, JumpIntoAGroupClimbsOutThroughIt)
{
    Sequence s;
    auto* go = s.add<SeqItemGoto>("go");
    go->setGotoName("c2");
    auto* g = s.add<SeqItemGroup>("g");
    s.add(s.at(g), "c1");
    s.add(s.at(g), "c2");
    s.add("b");
    s.controller.runAll();
    // c1 is passed over by the jump, and after c2 the walk leaves the group for its next sibling
    // "b", although it never entered the group from the top.
    EXPECT_EQ(s.runLog, (Log{"c2", "b"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}

// What a script's Sequencer.gotoItem reaches through the environment.
TEST(SeqControllerTest, EnvironmentSetsTheJumpOfTheRunningStep)
{
    Sequence s;
    TestStep* a = s.add("a", Behaviour::Hold);
    s.add("b");
    s.add("c");
    s.add("c2");
    // Only whole names count: "c2" isn't a second "c", so the jump below has one clear target.
    EXPECT_EQ(s.env.countItemsNamed("c"), 1);
    EXPECT_EQ(s.env.countItemsNamed("none"), 0);
    s.controller.runAll();
    // The target is set while "a" is held and takes effect when it passes, so "b" is left out.
    s.env.setGotoTarget("c");
    a->pass();
    EXPECT_EQ(s.runLog, (Log{"a", "c", "c2"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}

TEST(SeqControllerTest, ExceptionsFailTheStep)
{
    Sequence s;
    TestStep* t = s.add("t", Behaviour::Throw);
    t->setFailMode(SeqItemFailMode::Continue);
    s.add("b");
    s.controller.runAll();
    EXPECT_EQ(t->state(), SeqItemState::Failed);
    // Searched for in the whole trace, because "b" runs afterwards and adds lines of its own.
    EXPECT_NE(std::find(s.trace.begin(), s.trace.end(), "Failed: Exception: boom"), s.trace.end());
    EXPECT_EQ(s.runLog, (Log{"t", "b"}));
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
}

// An empty group has nothing to wait for: it passes and the run goes on. A
// group whose own start fails enters none of its children.
TEST(SeqControllerTest, GroupsThatCannotHoldTheRun)
{
    Sequence s;
    auto* empty = s.add<SeqItemGroup>("empty");
    s.add("b");
    s.controller.runAll();
    EXPECT_EQ(empty->state(), SeqItemState::Passed);
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
    EXPECT_EQ(s.runLog, (Log{"b"}));

    Sequence t;
    // The empty name is what makes the group's start fail, so "child" must not run.
    auto* nameless = t.add<SeqItemGroup>("");
    t.add(t.at(nameless), "child");
    t.controller.runAll();
    EXPECT_EQ(nameless->state(), SeqItemState::Failed);
    EXPECT_EQ(t.controller.state(), SeqItemState::Failed);
    EXPECT_TRUE(t.runLog.empty());
}

TEST(SeqControllerTest, InstantStepsDoNotNestTheWalk)
{
    Sequence s;
    // Large enough that a walk calling itself once per instant step would go very deep.
    constexpr int kSteps = 20000;
    for (int i = 0; i < kSteps; ++i)
        s.model.appendItem(ModelIndex::root(), new TestStep(&s.model));
    s.model.forEachItem([](txcore::SeqItem& item) { item.setName("x"); });
    TestStep* last = static_cast<TestStep*>(s.model.item(s.model.index(kSteps - 1, 0)));
    // The last step repeats as often as there are steps, giving 20001 runs, so repeating is tested
    // for nesting as well as advancing.
    last->setRepeatCount(kSteps);
    s.controller.runAll();
    // The walk may have handed itself to the main-thread queue.
    while (s.controller.isBusy() && korr::MainThreadQueue::instance().waitingCount() > 0)
        korr::MainThreadQueue::instance().emitQueuedSignals();
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
    EXPECT_EQ(last->runs, kSteps + 1);
    EXPECT_LE(s.controller.maxNesting(), 1);
}

// With the main-thread queue open the walk hands itself over between steps
// (after every advance here); a cancel in the meantime ends it Canceled.
TEST(SeqControllerTest, DeferredWalkResumesFromTheQueue)
{
    korr::MainThreadQueue& queue = korr::MainThreadQueue::instance();
    // The queue is shared by the whole program, so its state is remembered and put back at the
    // end. The inner block destroys the sequence before the queue may close.
    const bool wasOpen = queue.isOpen();
    queue.open();
    {
        Sequence s;
        s.controller.setYieldInterval(0);
        for (const char* name : {"a", "b", "c"})
            s.add(name);
        s.controller.runAll();
        // With interval 0 the walk runs "a", advances to "b" and then posts itself, so "c" waits
        // for the queue.
        EXPECT_EQ(s.runLog, (Log{"a", "b"}));
        EXPECT_TRUE(s.controller.isBusy());
        // Ten rounds at most, so a walk that never finishes fails the checks below and doesn't
        // hang the test.
        for (int i = 0; i < 10 && s.controller.isBusy(); ++i)
            queue.emitQueuedSignals();
        EXPECT_EQ(s.runLog, (Log{"a", "b", "c"}));
        EXPECT_EQ(s.controller.state(), SeqItemState::Passed);

        s.runLog.clear();
        s.controller.runAll();
        s.controller.cancel();
        // The walk is waiting in the queue at this point, so the cancel is only noted. The queued
        // call then ends the run before "c" starts.
        EXPECT_EQ(s.controller.state(), SeqItemState::Canceling);
        queue.emitQueuedSignals();
        EXPECT_EQ(s.controller.state(), SeqItemState::Canceled);
        EXPECT_EQ(s.runLog, (Log{"a", "b"}));
    }
    if (!wasOpen)
        queue.close();
}
