// The application script object: undo scopes over the command history (one
// step per outermost scope, nested scopes inside it, a scope left open by a
// script closed when its run ends) and the connect and verify calls that run
// only after the script call.
#include "app/scripting/AppScript.h"
#include "ScriptTestHosts.h"
#include "app/scripting/ScriptRun.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using txcore::AppScript;
using txcore::ScriptRun;
using txcore::testing::FakeAppScriptHost;
using txcore::testing::WriteInt;

class AppScriptTest : public ::testing::Test
{
protected:
    void write(int& target, int value)
    {
        host.history.add(std::make_unique<WriteInt>(target, value));
    }

    FakeAppScriptHost host;
    AppScript app{host};
    int first = 0;
    int second = 0;
};

TEST_F(AppScriptTest, EndingAScopeThatWasNeverBegunFailsAndKeepsTheDepthAtZero)
{
    try {
        app.endUndoScope();
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(),
                  korr::String("app.endUndoScope() called without matching app.beginUndoScope()"));
    }
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    // Also after a matched pair.
    app.beginUndoScope("A");
    app.endUndoScope();
    EXPECT_THROW(app.endUndoScope(), korr::Exception);
    EXPECT_EQ(app.undoScopeDepth(), 0u);
}

TEST_F(AppScriptTest, AScopeMakesItsWritesOneUndoStepUnderItsName)
{
    app.beginUndoScope("A");
    EXPECT_EQ(app.undoScopeDepth(), 1u);
    write(first, 1);
    write(second, 2);
    app.endUndoScope();
    ASSERT_EQ(host.history.stepCount(), 1);
    EXPECT_EQ(host.history.text(host.history.index(1, 0), korr::DisplayRole), korr::String("A"));
    host.history.undo();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    host.history.redo();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(AppScriptTest, NestedScopesLeaveOneStepOfTheOuterScope)
{
    app.beginUndoScope("A");
    write(first, 1);
    app.beginUndoScope("B");
    EXPECT_EQ(app.undoScopeDepth(), 2u);
    write(second, 2);
    app.endUndoScope();
    write(first, 3);
    app.endUndoScope();
    ASSERT_EQ(host.history.stepCount(), 1);
    EXPECT_EQ(host.history.text(host.history.index(1, 0), korr::DisplayRole), korr::String("A"));
    host.history.undo();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

// A script that throws between begin and end: its run ends by the exception,
// and the scope closes with it, so the user's next edit is a step of its own.
TEST_F(AppScriptTest, AScopeLeftOpenByAFailingRunClosesWhenTheRunEnds)
{
    try {
        ScriptRun run;
        app.beginUndoScope("A");
        write(first, 1);
        throw std::runtime_error("script failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    EXPECT_FALSE(host.history.isMacroOpen());
    write(second, 2);
    EXPECT_EQ(host.history.stepCount(), 2);
    host.history.undo();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(first, 1);
}

TEST_F(AppScriptTest, AnInnerRunClosesOnlyTheScopesItOpened)
{
    {
        ScriptRun outer;
        app.beginUndoScope("A");
        {
            ScriptRun inner;
            EXPECT_EQ(ScriptRun::depth(), 2u);
            app.beginUndoScope("B");
            write(first, 1);
        }
        EXPECT_EQ(app.undoScopeDepth(), 1u);
        write(second, 2);
    }
    EXPECT_EQ(ScriptRun::depth(), 0u);
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    ASSERT_EQ(host.history.stepCount(), 1);
    EXPECT_EQ(host.history.text(host.history.index(1, 0), korr::DisplayRole), korr::String("A"));
}

TEST_F(AppScriptTest, AScopeOpenedOutsideAScriptOutlivesTheRunsInside)
{
    app.beginUndoScope("A");
    {
        ScriptRun run;
        write(first, 1);
    }
    EXPECT_EQ(app.undoScopeDepth(), 1u);
    app.endUndoScope();
    EXPECT_EQ(host.history.stepCount(), 1);
}

TEST_F(AppScriptTest, ConnectAndVerifyRunAfterTheCallDisconnectAtOnce)
{
    app.requestConnect();
    app.requestVerify();
    EXPECT_EQ(host.connects, 0);
    EXPECT_EQ(host.verifies, 0);
    app.disconnect();
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return host.connects == 1 && host.verifies == 1; }));
}

TEST_F(AppScriptTest, AConnectPostedByAnObjectThatDiedDoesNotRun)
{
    {
        AppScript shortLived(host);
        shortLived.requestConnect();
    }
    app.requestVerify();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return host.verifies == 1; }));
    EXPECT_EQ(host.connects, 0);
}

} // namespace
