#include "app/views/AppViewScriptEventTarget.h"

#include "app/views/ScriptFunction.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using txcore::AppView;
using txcore::AppViewScriptEventTarget;
using txcore::ScriptFunction;

namespace {

// A script function that logs its calls under its name and runs an optional
// action inside the call (the listener's own script code).
class FakeFunction : public ScriptFunction
{
public:
    FakeFunction(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log)
    {}

    void call(AppView* view, const korr::Variant* args, std::size_t count) override
    {
        std::string entry = name_;
        for (std::size_t i = 0; i < count; ++i)
            entry += ":" + args[i].toString().toUtf8();
        log_.push_back(entry);
        lastView = view;
        if (action)
            action();
    }

    std::function<void()> action;
    AppView* lastView = nullptr;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

AppView* const someView = reinterpret_cast<AppView*>(0x1000);

struct Listeners : ::testing::Test
{
    std::vector<std::string> log;
    AppViewScriptEventTarget target;
    FakeFunction a{"a", log};
    FakeFunction b{"b", log};
};

TEST_F(Listeners, CallsEveryListenerOfTheNameInOrderWithTheViewAndTheArguments)
{
    target.addScriptListener("change", &a);
    target.addScriptListener("change", &b);
    target.addScriptListener("click", &b);
    const korr::Variant value(12.5);
    target.fireScriptEvent(someView, "change", value);
    EXPECT_EQ(log, (std::vector<std::string>{"a:12.5", "b:12.5"}));
    EXPECT_EQ(a.lastView, someView);
    log.clear();
    // Names are exact: another case is another name; an unknown one fires
    // nothing.
    target.fireScriptEvent(someView, "Change");
    target.fireScriptEvent(someView, "checked");
    EXPECT_TRUE(log.empty());
    target.fireScriptEvent(someView, "click");
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST_F(Listeners, OneFunctionAddedTwiceRunsTwiceAndOneRemovalLeavesOne)
{
    target.addScriptListener("click", &a);
    target.addScriptListener("click", &a);
    target.fireScriptEvent(someView, "click");
    EXPECT_EQ(log.size(), 2u);
    target.removeScriptListener("click", &a);
    EXPECT_EQ(target.entryCount("click"), 1u);
    log.clear();
    target.fireScriptEvent(someView, "click");
    EXPECT_EQ(log.size(), 1u);
    // The last removal takes the name; firing it afterwards does nothing.
    target.removeScriptListener("click", &a);
    EXPECT_FALSE(target.hasListeners("click"));
    log.clear();
    target.fireScriptEvent(someView, "click");
    EXPECT_TRUE(log.empty());
    // Removing from an unknown name or a function that is not listed changes
    // nothing.
    target.addScriptListener("change", &a);
    target.removeScriptListener("nothing", &a);
    target.removeScriptListener("change", &b);
    EXPECT_EQ(target.entryCount("change"), 1u);
}

TEST_F(Listeners, RemovalEverywhereTakesOneEntryOfEachName)
{
    target.addScriptListener("change", &a);
    target.addScriptListener("change", &a);
    target.addScriptListener("click", &a);
    target.addScriptListener("click", &b);
    target.addScriptListener("checked", &a);
    target.removeScriptListenerEverywhere(&a);
    EXPECT_EQ(target.entryCount("change"), 1u);
    EXPECT_EQ(target.entryCount("click"), 1u);
    EXPECT_FALSE(target.hasListeners("checked"));
    EXPECT_EQ(target.nameCount(), 2u);
}

TEST_F(Listeners, AListenerRemovingItselfFinishesThatFiringOnly)
{
    a.action = [&] { target.removeScriptListener("change", &a); };
    target.addScriptListener("change", &a);
    target.addScriptListener("change", &b);
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST_F(Listeners, AListenerAddedDuringAFiringRunsFromTheNextOne)
{
    a.action = [&] {
        a.action = nullptr;
        target.addScriptListener("change", &b);
    };
    target.addScriptListener("change", &a);
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    log.clear();
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Listeners, ACollectedFunctionIsSkippedAndPrunedAfterTheNextFiring)
{
    auto collected = std::make_unique<FakeFunction>("gone", log);
    target.addScriptListener("change", &a);
    target.addScriptListener("change", collected.get());
    target.addScriptListener("change", &b);
    collected.reset();
    EXPECT_EQ(target.entryCount("change"), 3u);
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(target.entryCount("change"), 2u);
    log.clear();
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

// A nested firing of the same event prunes while the outer one still holds
// the list: the outer firing goes on over its own list.
TEST_F(Listeners, PruningDuringANestedFiringLeavesTheOuterFiringIntact)
{
    auto collected = std::make_unique<FakeFunction>("gone", log);
    int depth = 0;
    a.action = [&] {
        if (depth++ == 0)
            target.fireScriptEvent(someView, "change");
    };
    target.addScriptListener("change", &a);
    target.addScriptListener("change", collected.get());
    target.addScriptListener("change", &b);
    collected.reset();
    target.fireScriptEvent(someView, "change");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b", "b"}));
    EXPECT_EQ(target.entryCount("change"), 2u);
}

TEST(ListenersLifetime, AListenerMayDestroyTheTargetWhileItIsFired)
{
    std::vector<std::string> log;
    auto target = std::make_unique<AppViewScriptEventTarget>();
    FakeFunction a("a", log);
    FakeFunction b("b", log);
    auto collected = std::make_unique<FakeFunction>("gone", log);
    a.action = [&] { target.reset(); };
    target->addScriptListener("close", collected.get());
    target->addScriptListener("close", &a);
    target->addScriptListener("close", &b);
    collected.reset();
    target->fireScriptEvent(someView, "close");
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(target, nullptr);
}

} // namespace
