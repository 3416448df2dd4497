// A user wizard's page script on a running wizard: the page is the global
// "wizard", whose listeners hear the buttons and steps and may veto them.
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardUI.h"

#include "app/scripting/AsyncScript.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/script/WorkPageScript.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using korr::String;
using txcore::UserWizardButton;
using txcore::UserWizardMode;
using txcore::UserWizardUI;

// A host that does nothing: the lookups return null, false or an empty list. The test needs it
// because workPageScripts takes a script host.
class ScriptHost : public txcore::IScriptHost
{
public:
    void trace(const String&, int, bool) override {}
    wxWindow* topWindow() override { return nullptr; }
    korr::gui::wx::Action* findAction(const String&) override { return nullptr; }
    bool runUserWizard(const String&) override { return false; }
    korr::ISettings* settings() override { return nullptr; }
    std::vector<String> contextTexts() override { return {}; }
    txcore::AsyncScriptSession scriptSession() override { return {true, nullptr}; }
    bool openScriptEditor(txcore::IScriptable*) override { return false; }
};

// Starts the JavaScript platform once for the whole test program, before the first test, and shuts
// it down after the last, rather than around single tests.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership and deletes it; the variable exists just to make the call happen.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// Links are script ids, and an empty string means no neighbour on that side.
txcore::UserWizardStep step(const char* id, const char* prev, const char* next)
{
    txcore::UserWizardStep s;
    s.title = String(id);
    s.script_id = id;
    s.prev = prev;
    s.next = next;
    return s;
}

TEST(WizardPageScript, ListenersHearTheStepsAndAVetoedNextGoesWhereTheyChoose)
{
    const korr::gui::wx::ProgramGraphicsScope graphics;
    // Declared before the accessor that returns its address, so it outlives the accessor when the
    // test ends.
    korr::MemorySettings settings;
    const korr::UserSettingsAccessorHook::Scope accessor(
        [&]() -> korr::ISettings* { return &settings; });
    txcore::testing::FakeHost host;
    ScriptHost scripts;
    auto wizard = std::make_shared<txcore::UserWizard>();
    wizard->script_id = "fuel";
    // The links run a, b, c. A plain Next from "a" would therefore land on "b", and reaching "c"
    // proves that the listener chose the step.
    wizard->steps.append(step("a", "", "b"));
    wizard->steps.append(step("b", "a", "c"));
    wizard->steps.append(step("c", "b", ""));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Wizard", wxPoint(10, 10), wxSize(600, 400));
    frame->Show();
    {
        // The inner block ends the wizard's life before the frame that holds its panel is
        // destroyed.
        UserWizardUI ui(wizard, UserWizardMode::RunInView);
        ui.create(frame, txcore::testing::hostServices(host), txcore::workPageScripts(&scripts));
        ASSERT_NE(ui.panel(), nullptr);
        // The script vetoes Next on "a" alone and jumps to "c" instead; Back is vetoed on any
        // step. report() joins the steps heard and the run mode, as in "a,c|false".
        ui.panel()->setScript(String(
            "var seen = [];\n"
            "wizard.on('step', function(id) { seen.push(id); });\n"
            "wizard.on('next', function() {\n"
            "  if (wizard.getStep() == 'a') { wizard.vetoEvent(); wizard.gotoStep('c'); }\n"
            "});\n"
            "wizard.on('back', function() { wizard.vetoEvent(); });\n"
            "function report() { return seen.join(',') + '|' + wizard.isRunMode; }\n"));
        // The wizard reaches its first step through queued work. Pressing Next before that would
        // not test the listener's check for "a".
        korr::testing::pumpUntil([&] { return ui.currentStepId() == "a"; });
        korr::testing::runPendingCalls();
        // Button presses are followed by a run of the pending calls, because the step is read only
        // after the queued work is done.
        ui.pressButton(UserWizardButton::Next);
        korr::testing::runPendingCalls();
        EXPECT_EQ(ui.currentStepId(), "c") << "the listener's step, not the linked one";
        ui.pressButton(UserWizardButton::Back);
        korr::testing::runPendingCalls();
        EXPECT_EQ(ui.currentStepId(), "c") << "a vetoed Back stays";

        // The runner comes back as a general type; the cast gives access to the running script,
        // whose report function is called directly to read what the listeners saw.
        auto* runner = dynamic_cast<txcore::WorkPageScript*>(ui.panel()->scriptRunner());
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(runner->current(), nullptr);
        korr::Variant result;
        ASSERT_EQ(runner->current()->callFunction("report", result),
                  txcore::AsyncScript::ErrorCode::Ok);
        // The first step may come before the script listens; the vetoed
        // Next's step is heard, the vetoed Back's none.
        const std::string report = result.toString().toStdString();
        // "a,c" means the listener was there in time for the first step, "c" that it came later. A
        // "b" would mean the veto failed, and a further step that Back got through. The "false" is
        // isRunMode for a wizard run in a view.
        EXPECT_TRUE(report == "a,c|false" || report == "c|false") << report;
        // Closes the panel while the object and its script host still exist.
        ui.closePanel();
    }
    frame->Destroy();
    korr::testing::runPendingCalls();
    // Empties the error queue, so nothing queued here reaches a later test in the same program.
    txcore::takeQueuedScriptErrors();
}

} // namespace
