// The Script step and the conditions on the real script engine: what run()
// returns decides the step, script errors fail it with their texts, the
// globals reach the environment and the step, a condition skips, a cancel in
// a sleeping script ends the run Canceled, and the editor's side of the step.
#include "app/sequencer/script/SeqScript.h"

#include "app/scripting/IScriptable.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/sequencer/SeqController.h"
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SeqItemScript.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/values/Variant.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace {

using korr::String;
using txcore::SeqItemScript;
using txcore::SeqItemState;

// GoogleTest calls SetUp() once before the first test and TearDown() once after the last, so the
// engine's platform is there while the tests below build and run their scripts.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
// The initializer runs before the tests start, early enough to register. GoogleTest owns the
// object from then on and deletes it, so nothing here may; the variable exists only to have the
// call made.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// A sequence wired as the view wires it, with scripts from the factory.
struct ScriptedSequence
{
    // The kinds are registered and the maker is set before a test can add a step, so a condition
    // text finds its maker. The trace slot captures this, so a ScriptedSequence must stay where it
    // was built and not be copied or moved.
    ScriptedSequence()
    {
        txcore::registerSequencer(kinds);
        model.setScriptMaker(&factory);
        env.setModel(&model);
        model.setController(&controller);
        controller.setModel(&model);
        model.traced.connect([this](const String& text, bool) { trace.push_back(text.toUtf8()); });
    }
    // Empties the shared error queue, so that the failing scripts of one case don't leave their
    // errors to the next.
    ~ScriptedSequence() { txcore::takeQueuedScriptErrors(); }

    // The step has its name and text before it joins the top level. The tests only look at it
    // through the returned pointer and never delete it.
    SeqItemScript* addScript(const char* name, const String& text)
    {
        auto* step = new SeqItemScript(&model);
        step->setName(name);
        step->setScriptText(text);
        model.appendItem(korr::ModelIndex::root(), step);
        return step;
    }
    // A run with real scripts need not be over when runAll() returns, so the main thread is served
    // until the controller's state is final. Callers assert on the result before they look at a
    // step, since false means the run didn't end.
    bool runToEnd()
    {
        controller.runAll();
        return korr::testing::pumpUntil([this] { return isFinalState(controller.state()); });
    }

    // Members are built in this order. The model's initializer takes the addresses of env and
    // kinds, so both have to be declared before it, which also makes them outlive it.
    txcore::SeqItemKindRegistry kinds;
    txcore::SeqScriptFactory factory{nullptr, {}};
    txcore::SequencerEnv env;
    txcore::SequencerModel model{&env, &kinds};
    txcore::SeqController controller;
    std::vector<std::string> trace;
};

TEST(SeqScriptTest, TheRunFunctionDecidesTheStep)
{
    struct Case
    {
        const char* name;
        const char* script;
        SeqItemState state;
        const char* failure; // the last trace line when it fails
    };
    // A run() without a return value passes, while 0 fails just like false: undefined isn't taken
    // for a false result. A missing function, a syntax error and a thrown error each have a text
    // of their own.
    const Case cases[] = {
        {"true", "function run() { return sequencer.get('x') == 5; }", SeqItemState::Passed, ""},
        {"nothing", "function run() {}", SeqItemState::Passed, ""},
        {"false", "function run() { return false; }", SeqItemState::Failed,
         "Failed: run() returned false"},
        {"zero", "function run() { return 0; }", SeqItemState::Failed,
         "Failed: run() returned false"},
        {"no run", "var a = 1;", SeqItemState::Failed,
         "Failed: Script does not have a 'run' function."},
        {"syntax", "function run( {", SeqItemState::Failed, "Failed: Script compilation failed."},
        {"throws", "function run() { throw new Error('no'); }", SeqItemState::Failed,
         "Failed: Script run() call failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSequence s;
        // Has to be set before the run: the "true" row compares x with 5 and would fail without
        // it.
        s.env.setVariable("x", korr::Variant(5));
        SeqItemScript* step = s.addScript("check", String::fromUtf8(c.script));
        ASSERT_TRUE(s.runToEnd());
        EXPECT_EQ(step->state(), c.state);
        EXPECT_EQ(s.controller.state(), c.state);
        if (c.state == SeqItemState::Failed) {
            ASSERT_FALSE(s.trace.empty());
            EXPECT_EQ(s.trace.back(), c.failure);
        }
    }
}

TEST(SeqScriptTest, ScriptsReachTheEnvironmentAndTheirStep)
{
    ScriptedSequence s;
    // The step's own name is "writer", so y becomes "writer!", which shows that item is the
    // running step and that set() writes to the environment.
    s.addScript("writer", "function run() { sequencer.set('y', item.getProperty('name') + '!');"
                          " sequencer.trace('wrote'); return true; }");
    SeqItemScript* skipped = s.addScript("skipped", "function run() { sequencer.set('z', 1); }");
    // Nobody sets the variable 'nothing', so has() returns false and the step is skipped. Its
    // script never sets z, and the run still ends Passed.
    skipped->setConditionScript("function run() { return sequencer.has('nothing'); }");
    ASSERT_TRUE(s.runToEnd());
    EXPECT_EQ(s.controller.state(), SeqItemState::Passed);
    EXPECT_EQ(s.env.variable("y").toString().toUtf8(), "writer!");
    EXPECT_EQ(skipped->state(), SeqItemState::Skipped);
    EXPECT_FALSE(s.env.hasVariable("z"));
}

TEST(SeqScriptTest, ACancelEndsTheRunCanceled)
{
    // Before the queued run starts, and inside the script's sleep.
    for (const bool waitForSleep : {false, true}) {
        SCOPED_TRACE(waitForSleep ? "sleeping" : "queued");
        ScriptedSequence s;
        // Setting 'asleep' right before the sleep gives the test its signal. The sleep is far
        // longer than the test means to wait, so a prompt end can only come from the cancel.
        SeqItemScript* step = s.addScript(
            "sleeper", "function run() { sequencer.set('asleep', 1); sleep(20000); return true; }");
        s.addScript("after", "function run() { sequencer.set('after', 1); }");
        // The cancel in the sleep comes from the queue the sleeping script
        // serves.
        korr::Signal0 cancelLater;
        cancelLater.connect([&] { s.controller.cancel(); });
        // The cancel is posted because this slot runs inside sequencer.set(), before the sleep has
        // begun; a direct call would cancel too early for this case.
        s.env.variableChanged.connect([&](const String& name, const korr::Variant&) {
            if (name == String("asleep"))
                korr::postSignalToMainThread(cancelLater);
        });
        s.controller.runAll();
        if (!waitForSleep)
            s.controller.cancel();
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return isFinalState(s.controller.state()); }));
        EXPECT_EQ(step->state(), SeqItemState::Canceled);
        EXPECT_EQ(s.controller.state(), SeqItemState::Canceled);
        // In the queued case the cancel comes before the script's first line, so the variable must
        // be missing; in the other it must be there. This proves that each case cancelled where it
        // meant to.
        EXPECT_EQ(s.env.hasVariable("asleep"), waitForSleep);
        EXPECT_FALSE(s.env.hasVariable("after"));
    }
}

TEST(SeqScriptTest, TheEditorEditsTheStepsText)
{
    ScriptedSequence s;
    SeqItemScript* step = s.addScript("Item1", SeqItemScript::kDefaultScript);
    txcore::IScriptable* editable = step->scriptable();
    ASSERT_NE(editable, nullptr);
    EXPECT_EQ(editable->scriptTitle().toUtf8(), "Item1 - Script");
    EXPECT_EQ(editable->scriptContext() != nullptr, true);
    int changes = 0;
    editable->changed.connect([&] { ++changes; });
    // The second call passes the same text and must not emit changed, hence one change for two
    // calls.
    editable->setScript("function run() { return false; }");
    editable->setScript("function run() { return false; }");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(step->scriptText().toUtf8(), "function run() { return false; }");

    // The text goes with the step through the saved form, and the copy runs it.
    String text;
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The inner block ends the element before the text is taken from the archive; writing
            // it out earlier would catch the element still open.
            korr::ArchiveElement items(L"items", out);
            s.model.serialize(out);
        }
        out.writeToString(text, false);
    }
    ScriptedSequence t;
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement items(L"items", in);
        t.model.serialize(in);
    }
    ASSERT_EQ(t.model.rowCount(korr::ModelIndex::root()), 1);
    // The cast fails unless loading made a script step again and not just some item.
    auto* copy = dynamic_cast<SeqItemScript*>(t.model.item(t.model.firstItem()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scriptText().toUtf8(), "function run() { return false; }");
    ASSERT_TRUE(t.runToEnd());
    // The loaded text returns false, so Failed is the proof that the copy ran it.
    EXPECT_EQ(copy->state(), SeqItemState::Failed);
}

// The script's property field carries the button that opens its editor.
TEST(SeqScriptTest, TheScriptPropertyOpensTheScriptEditor)
{
    // Declared first so that it outlives the frames created below.
    const korr::gui::wx::ProgramGraphicsScope graphics;
    ScriptedSequence s;
    SeqItemScript* step = s.addScript("Item1", SeqItemScript::kDefaultScript);
    korr::PropertyModel properties;
    step->defineProperties(properties);
    korr::Property* script = nullptr;
    // A std::function because the lambda calls itself by name. Nodes without a property are passed
    // over, but their children are still searched.
    std::function<void(const korr::PropertyNode*)> walk = [&](const korr::PropertyNode* node) {
        for (const auto& child : node->children) {
            if (child->property && child->property->id() == String("script"))
                script = child->property.get();
            walk(child.get());
        }
    };
    walk(properties.root());
    ASSERT_NE(script, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "properties");
    auto* field = dynamic_cast<txcore::ScriptEditorButtonEdit*>(script->createEditor(nullptr, frame));
    ASSERT_NE(field, nullptr) << "a plain text field";
    // The field holds the same IScriptable that find() uses below to look up the open editor.
    EXPECT_EQ(field->owner(), step->scriptable());
    field->openEditor();
    txcore::ScriptEditorFrame* editor = txcore::ScriptEditorFrame::find(step->scriptable());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetTitle().utf8_string(), "Item1 - Script");
    // wxWidgets deletes a top-level window some time after Destroy(), so the pending calls are run
    // while the step and the graphics scope still exist. The field goes with its parent frame.
    editor->Destroy();
    frame->Destroy();
    korr::testing::runPendingCalls();
}

} // namespace
