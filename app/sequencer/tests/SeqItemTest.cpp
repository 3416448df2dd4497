/*
 * Checks what the steps share: their state changes, trace lines, texts and property page, together
 * with the Goto step and the registry that creates steps by name. The steps live in a Sequence,
 * which supplies the environment and model and collects the trace. A Hold step stays where it is
 * put, so a test can drive it by setState(), pass(), fail() and requestCancel(), while a Pass step
 * ends by itself. State and layout changes are watched through signals of the model.
 */
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"

#include <gtest/gtest.h>

using korr::String;
using seqtest::Behaviour;
using seqtest::Sequence;
using seqtest::TestStep;
using txcore::SeqItem;
using txcore::SeqItemFailMode;
using txcore::SeqItemState;

TEST(SeqItemTest, TextsOfStatesFailModesAndScriptErrors)
{
    EXPECT_EQ(SeqItem::stateText(SeqItemState::Canceling), "Canceling");
    EXPECT_EQ(SeqItem::stateText(SeqItemState::Skipped), "Skipped");
    // A value without a text of its own gives an empty string.
    EXPECT_EQ(SeqItem::stateText(static_cast<SeqItemState>(7)), "");
    struct Case
    {
        const char* text;
        SeqItemFailMode mode;
    };
    // Case is ignored when reading, and a text that names no mode falls back to FailSequence, as
    // "Retry" does.
    const Case modes[] = {{"Continue", SeqItemFailMode::Continue},
                          {"fail sequence", SeqItemFailMode::FailSequence},
                          {"GOTO", SeqItemFailMode::Goto},
                          {"Retry", SeqItemFailMode::FailSequence}};
    for (const Case& c : modes)
        EXPECT_EQ(SeqItem::failModeFromText(c.text), c.mode) << c.text;
    EXPECT_EQ(SeqItem::failModeText(SeqItemFailMode::FailSequence), "Fail Sequence");
    EXPECT_EQ(SeqItem::scriptErrorText(3), "Script does not have a 'run' function.");
    // Codes without their own message share this general one.
    EXPECT_EQ(SeqItem::scriptErrorText(9), "Internal Error.");
    EXPECT_EQ(SeqItem::macroHelp(),
              "\n\nThis field is subject to macro expansion.\n"
              "Variables enclosed in $(name) are replaced with the variable value.\n"
              "To get the length of a variable value, use $(@size(varname)).");
}

TEST(SeqItemTest, EachStateChangeNotifiesOnceAndFinishesOnce)
{
    Sequence s;
    TestStep* step = s.add("a", Behaviour::Hold);
    std::vector<SeqItemState> seen;
    s.model.itemStateChanged.connect([&](SeqItem*, SeqItemState st) { seen.push_back(st); });
    step->setState(SeqItemState::Running);
    // Setting the same state again is not a change: the four calls that follow the connection to
    // the signal and set a state give three notifications.
    step->setState(SeqItemState::Running);
    step->setState(SeqItemState::Canceling);
    // Canceling is still on the way; only the final state counts as finished.
    EXPECT_EQ(step->finished, 0);
    step->setState(SeqItemState::Canceled);
    EXPECT_EQ(step->finished, 1);
    EXPECT_EQ(seen, (std::vector<SeqItemState>{SeqItemState::Running, SeqItemState::Canceling,
                                               SeqItemState::Canceled}));
}

TEST(SeqItemTest, PassAndFailEndOnlyARunningStep)
{
    Sequence s;
    TestStep* step = s.add("a", Behaviour::Hold);
    // The step was never started, so neither call may move it out of Stopped. fail() still traces
    // its message, which keeps a late error visible.
    step->pass();
    EXPECT_EQ(step->state(), SeqItemState::Stopped);
    step->fail("late");
    EXPECT_EQ(step->state(), SeqItemState::Stopped);
    EXPECT_EQ(s.trace, (std::vector<std::string>{"Failed: late"}));

    step->start();
    step->requestCancel();
    EXPECT_EQ(step->state(), SeqItemState::Canceled);
    // A result that arrives after the cancel must not turn Canceled into Failed.
    step->fail("again");
    EXPECT_EQ(step->state(), SeqItemState::Canceled);
}

TEST(SeqItemTest, StartTracesTheExpandedDescription)
{
    Sequence s;
    s.env.setVariable("x", korr::Variant(5));
    TestStep* step = s.add("a", Behaviour::Pass);
    step->start();
    // Puts the step back to Stopped, so that each start begins from the same state.
    step->setState(SeqItemState::Stopped);
    step->setDescription("x is $(x)");
    step->start();
    step->setState(SeqItemState::Stopped);
    // The macro is not closed and cannot be expanded. The text is then traced as written and the
    // step runs all the same, which is why `runs` reaches 3.
    step->setDescription("broken $(x");
    step->start();
    EXPECT_EQ(s.trace, (std::vector<std::string>{"step", "x is 5", "broken $(x"}));
    EXPECT_EQ(step->runs, 3);

    // A missing name is an error that stops the step before its own work: it fails with `runs`
    // still 0.
    TestStep* nameless = s.add("", Behaviour::Pass);
    nameless->start();
    EXPECT_EQ(nameless->state(), SeqItemState::Failed);
    EXPECT_EQ(nameless->runs, 0);
    EXPECT_EQ(s.trace.back(), "Failed: Error: Test name not set.");

    TestStep* off = s.add("off", Behaviour::Pass);
    off->setEnabled(false);
    // A disabled step becomes Skipped without running.
    off->startIfEnabled();
    EXPECT_EQ(off->state(), SeqItemState::Skipped);
    EXPECT_EQ(off->runs, 0);
}

TEST(SeqItemTest, FailModeChangeRebuildsTheProperties)
{
    Sequence s;
    TestStep* step = s.add("a");
    int layouts = 0;
    s.model.itemLayoutChanged.connect([&](SeqItem*) { ++layouts; });
    // Whether fail_goto can be edited depends on the fail mode, so a change has to announce a new
    // layout for the page to be built again.
    step->setFailMode(SeqItemFailMode::Goto);
    EXPECT_EQ(layouts, 1);
}

TEST(SeqItemKindRegistryTest, CreatesByNameInAnyCase)
{
    txcore::SeqItemKindRegistry registry;
    txcore::registerSequencer(registry);
    Sequence s;
    for (const char* name : {"SeqItemGoto", "seqitemgoto", "SEQITEMGOTO"}) {
        // create() returns a raw pointer that the caller has to delete; here the deleter does it
        // even when an assertion leaves the test early.
        std::unique_ptr<SeqItem, void (*)(SeqItem*)> item(registry.create(name, &s.model),
                                                          [](SeqItem* i) { delete i; });
        ASSERT_NE(item, nullptr) << name;
        EXPECT_NE(dynamic_cast<txcore::SeqItemGoto*>(item.get()), nullptr);
        // Whatever case was asked for, the registry answers with the spelling it was registered
        // under.
        EXPECT_EQ(registry.kindName(*item), "SeqItemGoto");
    }
    EXPECT_EQ(registry.create("SeqItemNothing", &s.model), nullptr);
    // A step of a type that the registry does not know has an empty kind name, not an error.
    TestStep unregistered(&s.model);
    EXPECT_EQ(registry.kindName(unregistered), "");
    // The order is part of the check. SeqItemPrompt is listed although it cannot be created yet,
    // so a name from this list may still give a null pointer.
    EXPECT_EQ(registry.kindNames(),
              (std::vector<String>{"SeqItemGoto", "SeqItemGroup", "SeqItemPrompt",
                                   "SeqItemRunProcess", "SeqItemSetObjectValue",
                                   "SeqItemGetObjectValue", "SeqItemWaitObjectValue",
                                   "SeqItemSetVariable", "SeqItemScript", "SeqItemSerialCmd",
                                   "SeqItemSerialOpen", "SeqItemSerialClose", "SeqItemCanCmd",
                                   "SeqItemCanOpen", "SeqItemCanClose", "SeqItemFlushCan",
                                   "SeqItemWait"}));
    // The Prompt's place is kept for the windows library, which adds it.
    EXPECT_FALSE(registry.contains("SeqItemPrompt"));
    EXPECT_EQ(registry.create("SeqItemPrompt", &s.model), nullptr);
    SeqItem* wait = registry.create("seqitemWAIT", &s.model);
    EXPECT_EQ(registry.kindName(*wait), "SeqItemWait");
    delete wait;

    SeqItem* group = registry.create("SeqItemGroup", &s.model);
    EXPECT_TRUE(group->isContainer());
    EXPECT_EQ(group->description(), "Group");
    delete group;
}

TEST(SeqItemGotoTest, DescriptionFollowsTheTarget)
{
    Sequence s;
    auto* go = s.add<txcore::SeqItemGoto>("g");
    EXPECT_EQ(go->description(), "Goto Test");
    // The description is made from the target until someone sets one. After that a new target
    // leaves the user's text alone.
    go->setGotoName("y");
    EXPECT_EQ(go->description(), "Goto Test: y");
    go->setDescription("mine");
    go->setGotoName("z");
    EXPECT_EQ(go->description(), "mine");
}

namespace {

// Searches depth first and returns the first match, or null when there is none. The page keeps
// ownership, so the pointer is valid only as long as the page is.
korr::Property* findProperty(const korr::PropertyNode* node, const char* id)
{
    if (!node)
        return nullptr;
    // A node may have no property of its own; its children are searched all the same.
    if (korr::Property* p = node->property.get(); p && p->id() == String(id))
        return p;
    for (const auto& child : node->children)
        if (korr::Property* found = findProperty(child.get(), id))
            return found;
    return nullptr;
}

// Adds a node before its children, so the list follows the page from top to bottom. Unlike
// findProperty(), it needs a node that is not null.
void collectIds(const korr::PropertyNode* node, std::vector<std::string>& ids)
{
    if (node->property)
        ids.push_back(node->property->id().toUtf8());
    for (const auto& child : node->children)
        collectIds(child.get(), ids);
}

} // namespace

TEST(SeqItemTest, PropertiesReadAndWriteTheStep)
{
    Sequence s;
    auto* go = s.add<txcore::SeqItemGoto>("g");
    {
        // Lives only in this block, so it is gone before the second page is built for the same
        // step.
        korr::PropertyModel page;
        go->defineProperties(page);
        std::vector<std::string> ids;
        collectIds(page.root(), ids);
        EXPECT_EQ(ids,
                  (std::vector<std::string>{"test", "name", "enabled", "description",
                                            "repeat_count", "condition_script", "fail_mode",
                                            "fail_goto", "vars", "result", "params", "goto_name"}));
        // Disabled because the fail mode is not Goto yet.
        EXPECT_FALSE(findProperty(page.root(), "fail_goto")->isEnabled());
        // Writing a property changes the step at once; the new target already shows in the
        // description.
        findProperty(page.root(), "goto_name")->setValue(korr::Variant(String("y")));
        EXPECT_EQ(go->description(), "Goto Test: y");
        // The text is read in any case, and the property then shows the mode's own spelling.
        findProperty(page.root(), "fail_mode")->setValue(korr::Variant(String("goto")));
        EXPECT_EQ(go->failMode(), SeqItemFailMode::Goto);
        EXPECT_EQ(findProperty(page.root(), "fail_mode")->valueText(), "Goto");
        // Text typed into a number field is converted: "3" becomes the count 3.
        findProperty(page.root(), "repeat_count")->setValueText("3");
        EXPECT_EQ(go->repeatCount(), 3u);
        // The hint of a field that expands macros ends with the shared macro help.
        EXPECT_EQ(findProperty(page.root(), "name")->hint(),
                  String("Test item display name.") + SeqItem::macroHelp());
        EXPECT_EQ(findProperty(page.root(), "condition_script")->hint(),
                  "Script to evaulate whether or not the script should run.  If the result of "
                  "the script is false, the test is skipped.");
    }
    // The page built again after the fail mode changed enables On Fail Goto.
    korr::PropertyModel page;
    go->defineProperties(page);
    EXPECT_TRUE(findProperty(page.root(), "fail_goto")->isEnabled());
}
