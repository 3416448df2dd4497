/*
 * Exercises a table of script listeners keyed by event name: order, duplicates, removal, and
 * changes made while an event is being fired. The listeners are fakes that append their name and
 * arguments to a shared log, so a test proves who ran, and in which order, by comparing that log.
 * A fake's optional action runs inside its call, which lets a test alter, re-enter or destroy the
 * target in the middle of a firing. A function that dies while listed still counts as an entry
 * until a firing prunes it.
 */
#include "app/views/AppViewScriptEventTarget.h"

#include "app/views/testsupport/ViewTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/frame.h>

using txcore::AppView;
using txcore::AppViewScriptEventTarget;
using txcore::IViewScriptFunction;
using txcore::testing::TestView;

namespace {

// A script function that logs its calls under its name and runs an optional
// action inside the call (the listener's own script code).
class FakeFunction : public IViewScriptFunction
{
public:
    FakeFunction(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log)
    {}

    void call(AppView& view, const korr::Variant* args, int count) override
    {
        // The entry is the name followed by a colon and the text of each argument: "a" called with
        // 12.5 logs "a:12.5", and without arguments just "a".
        std::string entry = name_;
        for (int i = 0; i < count; ++i)
            entry += ":" + args[i].toString().toUtf8();
        // Logged before the action runs, so in a nested firing the outer call's entry comes ahead
        // of the inner ones.
        log_.push_back(entry);
        lastView = &view;
        if (action)
            action();
    }

    std::function<void()> action;
    AppView* lastView = nullptr;

private:
    std::string name_;
    // Held by reference: the log has to outlive the function.
    std::vector<std::string>& log_;
};

// The view the events are fired for.
struct ViewFixture : ::testing::Test
{
    ViewFixture() : frame(new wxFrame(nullptr, wxID_ANY, "listeners")), view(new TestView(frame)) {}
    // The view is a child window of the frame and goes with it, so no test deletes it.
    ~ViewFixture() override { frame->Destroy(); }

    wxFrame* frame;
    TestView* view;
};

struct Listeners : ViewFixture
{
    // Declared ahead of the functions that refer to it, because members are built in this order
    // and destroyed in reverse.
    std::vector<std::string> log;
    AppViewScriptEventTarget target;
    FakeFunction a{"a", log};
    FakeFunction b{"b", log};
};

TEST_F(Listeners, CallsEveryListenerOfTheNameInOrderWithTheViewAndTheArguments)
{
    target.add("change", &a);
    target.add("change", &b);
    target.add("click", &b);
    const korr::Variant value(12.5);
    target.fire(*view, "change", &value, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:12.5", "b:12.5"}));
    EXPECT_EQ(a.lastView, view);
    log.clear();
    // Names are exact: another case is another name; an unknown one fires
    // nothing.
    target.fire(*view, "Change", nullptr, 0);
    target.fire(*view, "checked", nullptr, 0);
    EXPECT_TRUE(log.empty());
    target.fire(*view, "click", nullptr, 0);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST_F(Listeners, OneFunctionAddedTwiceRunsTwiceAndOneRemovalLeavesOne)
{
    target.add("click", &a);
    target.add("click", &a);
    target.fire(*view, "click", nullptr, 0);
    EXPECT_EQ(log.size(), 2u);
    // One removal takes a single entry, not all entries of the function: the count goes from 2 to
    // 1.
    target.remove("click", &a);
    EXPECT_EQ(target.entryCount("click"), 1u);
    log.clear();
    target.fire(*view, "click", nullptr, 0);
    EXPECT_EQ(log.size(), 1u);
    // The last removal takes the name; firing it afterwards does nothing.
    target.remove("click", &a);
    EXPECT_FALSE(target.hasName("click"));
    log.clear();
    target.fire(*view, "click", nullptr, 0);
    EXPECT_TRUE(log.empty());
    // Removing from an unknown name or a function that is not listed changes
    // nothing.
    target.add("change", &a);
    target.remove("nothing", &a);
    target.remove("change", &b);
    EXPECT_EQ(target.entryCount("change"), 1u);
}

TEST_F(Listeners, RemovalEverywhereTakesOneEntryOfEachName)
{
    target.add("change", &a);
    target.add("change", &a);
    target.add("click", &a);
    target.add("click", &b);
    target.add("checked", &a);
    // "change" goes from two entries to one, "click" keeps b, and "checked" loses its only entry
    // and with it the name, so two of three names remain.
    target.removeEverywhere(&a);
    EXPECT_EQ(target.entryCount("change"), 1u);
    EXPECT_EQ(target.entryCount("click"), 1u);
    EXPECT_FALSE(target.hasName("checked"));
    EXPECT_EQ(target.nameCount(), 2u);
}

TEST_F(Listeners, AListenerRemovingItselfFinishesThatFiringOnly)
{
    a.action = [&] { target.remove("change", &a); };
    target.add("change", &a);
    target.add("change", &b);
    target.fire(*view, "change", nullptr, 0);
    // b comes after the entry being removed and must still run in this same firing.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    target.fire(*view, "change", nullptr, 0);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST_F(Listeners, AListenerAddedDuringAFiringRunsFromTheNextOne)
{
    a.action = [&] {
        a.action = nullptr;
        target.add("change", &b);
    };
    target.add("change", &a);
    target.fire(*view, "change", nullptr, 0);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    log.clear();
    target.fire(*view, "change", nullptr, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Listeners, ACollectedFunctionIsSkippedAndPrunedAfterTheNextFiring)
{
    auto collected = std::make_unique<FakeFunction>("gone", log);
    target.add("change", &a);
    target.add("change", collected.get());
    target.add("change", &b);
    // The function dies without being removed, so its entry stays behind and the count is still 3.
    collected.reset();
    EXPECT_EQ(target.entryCount("change"), 3u);
    target.fire(*view, "change", nullptr, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(target.entryCount("change"), 2u);
    log.clear();
    target.fire(*view, "change", nullptr, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

// A nested firing of the same event prunes while the outer one still holds
// the list: the outer firing goes on over its own list.
TEST_F(Listeners, PruningDuringANestedFiringLeavesTheOuterFiringIntact)
{
    auto collected = std::make_unique<FakeFunction>("gone", log);
    int depth = 0;
    a.action = [&] {
        // Only the first call of a fires again; without the depth check the nesting would never
        // end.
        if (depth++ == 0)
            target.fire(*view, "change", nullptr, 0);
    };
    target.add("change", &a);
    target.add("change", collected.get());
    target.add("change", &b);
    collected.reset();
    target.fire(*view, "change", nullptr, 0);
    // The outer a logs, then the inner firing logs a and b and prunes the dead entry, and the
    // outer firing finishes with its own b.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b", "b"}));
    EXPECT_EQ(target.entryCount("change"), 2u);
}

TEST_F(ViewFixture, AListenerMayDestroyTheListenersWhileTheyAreFired)
{
    std::vector<std::string> log;
    auto target = std::make_unique<AppViewScriptEventTarget>();
    FakeFunction a("a", log);
    FakeFunction b("b", log);
    auto collected = std::make_unique<FakeFunction>("gone", log);
    a.action = [&] { target.reset(); };
    // The dead function is listed first, so the firing has already met an entry to prune when a
    // destroys the target.
    target->add("close", collected.get());
    target->add("close", &a);
    target->add("close", &b);
    collected.reset();
    target->fire(*view, "close", nullptr, 0);
    // b was listed after a but must not run once the target is gone.
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(target, nullptr);
}

} // namespace
