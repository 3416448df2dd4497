// Progress reports of the analysis tasks: the per-mille of a report, step
// nodes carried into their parents, and reports that change nothing.
#include "analysis/logdata/TaskProgress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace taskprogresstest {

using lumo::TaskProgress;
using lumo::TaskProgressInfo;

TEST(TaskProgress, TheTaskNodeReportsDoneOfTotalInPerMille)
{
    struct Case
    {
        std::uint64_t done, total;
        std::int32_t perMille;
    } cases[] = {
        {0, 10, 0}, {1, 3, 333}, {10, 10, 1000}, {5, 0, 0}, {7, 2000, 3},
    };
    for (const Case& c : cases) {
        TaskProgressInfo task;
        TaskProgress root(task);
        root.report(c.done, c.total);
        EXPECT_EQ(task.perMille(), c.perMille) << c.done << "/" << c.total;
        EXPECT_EQ(root.lastPerMille(), std::uint32_t(c.perMille));
    }
}

TEST(TaskProgress, AnEqualPerMilleLeavesTheTaskAlone)
{
    TaskProgressInfo task;
    TaskProgress root(task);
    root.report(1, 1000);
    root.report(1, 1000);
    root.report(1999, 2'000'000); // still 0.999... -> 0
    EXPECT_EQ(task.changes(), 2u);
    root.report(2, 1000);
    EXPECT_EQ(task.changes(), 3u);
    EXPECT_EQ(task.perMille(), 2);
}

TEST(TaskProgress, StepsMoveTheirParentThroughItsShare)
{
    TaskProgressInfo task;
    TaskProgress root(task);
    TaskProgress step(root, 2);
    std::vector<std::int32_t> seen;
    for (std::uint64_t done = 0; done <= 4; ++done) {
        step.report(done, 4);
        seen.push_back(task.perMille());
    }
    step.nextStep();
    for (std::uint64_t done = 0; done <= 4; ++done) {
        step.report(done, 4);
        seen.push_back(task.perMille());
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 125, 250, 375, 500, 500, 625, 750, 875, 1000}));
    step.nextStep();
    step.nextStep();
    EXPECT_EQ(step.offset(), 2u) << "no further than the step count";

    // Step 0 of 1 follows done x 1000 / total.
    TaskProgressInfo single;
    TaskProgress top(single);
    TaskProgress only(top, 1);
    only.report(3, 7);
    EXPECT_EQ(single.perMille(), 428);
    // Zero steps or a zero total give 0.
    TaskProgressInfo none;
    TaskProgress noneRoot(none);
    TaskProgress empty(noneRoot, 0);
    empty.report(3, 7);
    EXPECT_EQ(none.perMille(), 0);
}

TEST(TaskProgress, NestedStepsLiftTheirValueThroughEveryParent)
{
    TaskProgressInfo task;
    TaskProgress root(task);
    TaskProgress outer(root, 2);
    outer.nextStep(); // the second half of the task
    TaskProgress inner(outer, 4);
    inner.nextStep(); // its second quarter
    inner.report(1, 2);
    // inner's parent value: 1000/8 + 250 = 375; outer lifts 375/2 + 500.
    EXPECT_EQ(outer.lastPerMille(), 375u);
    EXPECT_EQ(task.perMille(), 687);

    // A report on one of several steps of a node.
    TaskProgressInfo other;
    TaskProgress top(other);
    top.report(1, 4, 1, 2);
    EXPECT_EQ(other.perMille(), 375);
    TaskProgress half(top, 2);
    half.report(1, 4, 1, 2);
    EXPECT_EQ(half.lastPerMille(), 375u);
    EXPECT_EQ(other.perMille(), 187);
}

TEST(TaskProgress, HugeTotalsNeverDivideByZero)
{
    TaskProgressInfo task;
    TaskProgress root(task);
    TaskProgress step(root, 2);
    step.report(1, std::uint64_t(1) << 63); // total x steps wraps to 0
    EXPECT_EQ(task.perMille(), 0);
    EXPECT_EQ(TaskProgressInfo::perMilleOf(-0.5), -1);
    EXPECT_EQ(TaskProgressInfo::perMilleOf(0.9999), 999);
}

} // namespace taskprogresstest

namespace taskprogressregistrytest {

using lumo::TaskProgressHandler;
using lumo::TaskProgressHandlerHook;
using lumo::TaskProgressScope;

TEST(TaskProgressHandler, TasksInTheOrderBegunWithRevisions)
{
    TaskProgressHandler handler;
    EXPECT_EQ(handler.listRevision(), 1);
    const auto a = handler.begin(korr::String("Calculate Limits: RPM"));
    const auto b = handler.begin(korr::String("Plot Channel 'RPM'"));
    EXPECT_EQ(a->id() + 1, b->id());
    EXPECT_EQ(a->perMille(), -1);
    EXPECT_EQ(handler.listRevision(), 3);
    handler.setProgress(*b, 0.4567);
    EXPECT_EQ(b->perMille(), 456);
    handler.setProgress(*b, -0.5);
    EXPECT_EQ(b->perMille(), -1);
    EXPECT_EQ(handler.progressRevision(), 3);
    handler.end(a);
    ASSERT_EQ(handler.tasks().size(), 1u);
    EXPECT_EQ(handler.tasks()[0], b);
    EXPECT_EQ(handler.listRevision(), 4);
    // The revisions skip 0.
    EXPECT_EQ(TaskProgressHandler::nextRevision(-1), 1);
    EXPECT_EQ(TaskProgressHandler::nextRevision(0x7fffffff), std::int32_t(0x80000000u));
}

TEST(TaskProgressScope, TheLastScopeOnANameEndsItsTask)
{
    TaskProgressHandler handler;
    TaskProgressHandlerHook::Scope installed(&handler);
    {
        TaskProgressScope first(korr::String("Read Time Segments"));
        {
            TaskProgressScope second(korr::String("Read Time Segments"));
            EXPECT_EQ(&second.task(), &first.task());
            EXPECT_EQ(first.task().scopeCount(), 2);
            second.setProgress(0.5);
        }
        ASSERT_EQ(handler.tasks().size(), 1u);
        EXPECT_EQ(handler.tasks()[0]->perMille(), 500);
    }
    EXPECT_TRUE(handler.tasks().empty());
    // Without a registry a scope keeps its own task.
    TaskProgressHandlerHook::Scope none(nullptr);
    TaskProgressScope alone(korr::String("Plot Markers"));
    alone.setProgress(1.0);
    EXPECT_EQ(alone.task().perMille(), 1000);
}

} // namespace taskprogressregistrytest
