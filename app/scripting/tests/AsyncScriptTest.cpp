// Asynchronous scripts on the real engine: their codes, the deferred run
// with its cancel dialog and `sleep`.
#include "app/scripting/AsyncScript.h"
#include "app/scripting/AsyncScriptCancelDialog.h"
#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/JSError.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/tests/ScriptTestHosts.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/timer.h>

namespace {

using txcore::AsyncScript;
using Code = txcore::AsyncScript::ErrorCode;

// Runs AsyncScript objects on the real engine and checks the code, the value and the queued errors
// that each run leaves behind. Direct calls to run and callFunction return their code at once,
// while start() defers the run and reports through the finished signal, so those tests pump events
// until the outcome arrives. Script errors collect in a queue shared by the scripts, which the
// fixture empties around each test and errorTexts empties on each call. The later tests nest one
// script in another's sleep, swap the session's definition and destroy a script during its own
// run.
class AsyncScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pump before emptying the queue: an event left pending could still queue an error, which
        // would otherwise be counted in this test.
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
    }
    void TearDown() override
    {
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
    }
    // Taking the texts also removes them, so a second call sees only errors queued since the
    // first. A bare call serves to discard errors that a test expects.
    static std::vector<std::string> errorTexts()
    {
        std::vector<std::string> texts;
        for (const txcore::JSError& e : txcore::takeQueuedScriptErrors())
            texts.push_back(e.message().toStdString());
        return texts;
    }
    // The outcome of one deferred run.
    static std::pair<Code, korr::Variant> startAndWait(AsyncScript& script)
    {
        // Stays empty until the signal fires, which keeps "no outcome yet" apart from every real
        // code.
        std::optional<std::pair<Code, korr::Variant>> outcome;
        auto connection = script.finished.connect(
            [&](Code code, const korr::Variant& value) { outcome.emplace(code, value); });
        script.start();
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return outcome.has_value(); },
                                             std::chrono::seconds(30)));
        // The slot refers to a local of this function, so it must be gone before the return; the
        // same script may be started again later.
        connection.disconnect();
        // Reached without an outcome only after the timeout, which the expectation above has
        // already recorded as a failure.
        return outcome.value_or(std::make_pair(Code::RunFailed, korr::Variant()));
    }
};

TEST_F(AsyncScriptTest, RunsAndCallsEndWithTheirCodes)
{
    struct Case
    {
        const char* source;
        const char* function; // null: run the top level
        Code code;
        int errors;
    };
    // Empty source fails to compile without queuing an error, while a syntax error queues one.
    // With a function name the top level runs first, so "throw 'top'" gives RunFailed even when
    // "run" was asked for; CallFailed needs the throw to come from inside the function.
    const Case cases[] = {
        {"", nullptr, Code::CompileFailed, 0},
        {"", "run", Code::CompileFailed, 0},
        {"var x = ;", nullptr, Code::CompileFailed, 1},
        {"6 * 7", nullptr, Code::Ok, 0},
        {"throw 'top'", nullptr, Code::RunFailed, 1},
        {"throw 'top'", "run", Code::RunFailed, 1},
        {"var a = 1;", "run", Code::NoSuchFunction, 0},
        {"function run() { throw 'inner'; }", "run", Code::CallFailed, 1},
        {"function run() { return 5; }", "run", Code::Ok, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + std::string(" / ") + (c.function ? c.function : "top level"));
        AsyncScript script;
        script.setScript(korr::String(c.source));
        korr::Variant result;
        const Code code = c.function ? script.callFunction(c.function, result) : script.run(result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(errorTexts().size(), std::size_t(c.errors));
        // The Ok rows yield 42 and 5, so a nonzero number shows that the value came back and is
        // not the default of the fresh variant.
        if (code == Code::Ok)
            EXPECT_NE(result.toInt(), 0);
    }
}

TEST_F(AsyncScriptTest, TheCompiledScriptIsKeptUntilTheSourceChangesOrARunFails)
{
    AsyncScript script;
    // The script counts its own runs in a global. On the first run the hoisted n is undefined and
    // becomes 1; a second run in the same context finds 1 and makes it 2.
    script.setScript(korr::String("var n = (typeof n === 'number') ? n + 1 : 1; n"));
    korr::Variant result;
    ASSERT_EQ(script.run(result), Code::Ok);
    EXPECT_EQ(result.toInt(), 1);
    EXPECT_TRUE(script.isCompiled());
    // The same top level again, in the same context.
    ASSERT_EQ(script.run(result), Code::Ok);
    EXPECT_EQ(result.toInt(), 2);
    script.setScript(korr::String("throw 'x'"));
    EXPECT_FALSE(script.isCompiled());
    EXPECT_EQ(script.run(result), Code::RunFailed);
    EXPECT_FALSE(script.isCompiled());
    errorTexts();
    // Cancel before any compilation does nothing.
    AsyncScript fresh;
    fresh.setScript(korr::String("1"));
    // The early cancel must not be remembered, or the run that follows would not end with Ok.
    fresh.cancel();
    EXPECT_EQ(fresh.run(result), Code::Ok);
}

TEST_F(AsyncScriptTest, AnEndlessScriptShowsItsDialogAndItsCancelEndsIt)
{
    AsyncScript script;
    // Only the first run loops forever: n is set to 1 before the loop, so the next run in the same
    // context makes it 2, skips the loop and ends.
    script.setScript(korr::String(
        "var n = (typeof n === 'number') ? n + 1 : 1; if (n == 1) { while (true) {} } n"));
    // The user's click, once the dialog shows (served by the script's yield).
    bool dialogSeen = false;
    wxTimer click;
    // Ticks that arrive before the dialog exists find a null pointer and do nothing; the timer
    // repeats, so a later one does the click.
    click.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (txcore::AsyncScriptCancelDialog* dialog = script.cancelDialog()) {
            dialogSeen = dialog->IsShown();
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            wxBitmap picture;
            korr::gui::wx::renderWindowToBitmap(dialog, picture, 24);
            picture.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("async-script-cancel-dialog.png").string(),
                wxBITMAP_TYPE_PNG);
            // The event carries the button's id and the button as its source, as a real click
            // would, so handlers bound either way match it.
            wxCommandEvent pressed(wxEVT_BUTTON, dialog->cancelButton()->GetId());
            pressed.SetEventObject(dialog->cancelButton());
            dialog->cancelButton()->GetEventHandler()->ProcessEvent(pressed);
        }
    });
    click.Start(20);
    const auto [code, value] = startAndWait(script);
    // Stopped before the second start, so that no tick can press cancel in the run that is
    // expected to finish.
    click.Stop();
    EXPECT_EQ(code, Code::Cancelled);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(script.cancelDialog(), nullptr);
    EXPECT_TRUE(errorTexts().empty());
    // The next start runs the script from its top level again.
    const auto [again, second] = startAndWait(script);
    EXPECT_EQ(again, Code::Ok);
    // The value 2 shows that the context, and the n = 1 set before the cancel, outlived the
    // cancelled run.
    EXPECT_EQ(second.toInt(), 2);
}

TEST_F(AsyncScriptTest, SleepServesEventsAndASecondSleeperFails)
{
    AsyncScript inner;
    inner.setScript(korr::String("sleep(10); 'not reached'"));
    std::optional<Code> innerCode;
    bool servedWhileSleeping = false;
    bool dialogShown = false;
    AsyncScript outer;
    outer.setScript(korr::String("sleep(300); 'after'"));
    // A click that starts another watched script while the first one sleeps.
    wxTimer during;
    during.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        servedWhileSleeping = true;
        dialogShown = outer.cancelDialog() && outer.cancelDialog()->IsShown();
        // Makes the inner script a watched one. Without a scope its sleep would return at once and
        // the clash with the outer sleeper would never occur.
        txcore::AsyncScriptMonitorScope scope(&inner);
        korr::Variant ignored;
        innerCode = inner.run(ignored);
    });
    // Fires once, well inside the outer script's sleep of 300, so the inner run is nested in that
    // sleep.
    during.StartOnce(100);
    const auto [code, value] = startAndWait(outer);
    const std::vector<std::string> errors = errorTexts();
    EXPECT_EQ(code, Code::Ok);
    EXPECT_EQ(value.toString(), korr::String("after"));
    EXPECT_TRUE(servedWhileSleeping);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(outer.cancelDialog(), nullptr);
    // An empty optional never equals a code, so this also fails if the timer handler did not run.
    EXPECT_EQ(innerCode, Code::RunFailed);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Can't sleep in a script whilst another script is already sleeping."),
              std::string::npos)
        << errors[0];
}

TEST_F(AsyncScriptTest, SleepOutsideAScopeReturnsAtOnceAndChecksItsArguments)
{
    AsyncScript script;
    // The run is called directly with no monitor scope, so the huge argument costs no time; a real
    // wait would hang the test.
    script.setScript(korr::String("sleep(100000000); 3"));
    korr::Variant result;
    EXPECT_EQ(script.run(result), Code::Ok);
    EXPECT_EQ(result.toInt(), 3);
    EXPECT_EQ(script.cancelDialog(), nullptr);
    script.setScript(korr::String("sleep()"));
    EXPECT_EQ(script.run(result), Code::RunFailed);
    const std::vector<std::string> errors = errorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Invalid number of arguments"), std::string::npos) << errors[0];
}

TEST_F(AsyncScriptTest, AScriptEndingBeforeTheFirstTickIsNeverInterrupted)
{
    AsyncScript script;
    script.setScript(korr::String("var s = 0; for (var i = 0; i < 1000; ++i) s += i; s"));
    // Repeated because the outcome depends on timing against the first tick. The script resets s
    // each time, so every round gives 0 + 1 + ... + 999 = 499500.
    for (int i = 0; i < 20; ++i) {
        const auto [code, value] = startAndWait(script);
        EXPECT_EQ(code, Code::Ok);
        EXPECT_EQ(value.toInt(), 499500);
        EXPECT_EQ(script.cancelDialog(), nullptr);
    }
}

TEST_F(AsyncScriptTest, TheSessionsDefinitionIsVdfAndDef)
{
    // typeof lets the probe test a name that may not exist without throwing. It yields the
    // definition's name only when both globals are the same object.
    const char* const probe = "typeof vdf === 'object' && vdf === def ? def.name : 'none'";
    korr::Variant result;
    {
        AsyncScript script;
        script.setScript(korr::String(probe));
        ASSERT_EQ(script.run(result), Code::Ok);
        EXPECT_EQ(result.toString(), korr::String("none"));
    }
    const std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    struct Case
    {
        bool exists;
        vellora::Vdf* definition;
        const char* seen;
    };
    // The definition shows only when the session exists and also has one; the last row supplies a
    // definition that must stay hidden because the session does not exist.
    const Case cases[] = {
        {true, vdf.get(), "TestEcu"},
        {true, nullptr, "none"},
        {false, vdf.get(), "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        txcore::testing::FakeScriptHost host;
        host.session = txcore::AsyncScriptSession{c.exists, c.definition};
        AsyncScript script(nullptr, &host);
        script.setScript(korr::String(probe));
        ASSERT_EQ(script.run(result), Code::Ok);
        EXPECT_EQ(result.toString(), korr::String(c.seen));
    }
}

// A V8 callback is a plain function pointer, so its lambda can't capture the test's local; the
// callback reaches the owner through this global instead.
std::unique_ptr<AsyncScript>* ownerOfTheScript = nullptr;

TEST_F(AsyncScriptTest, AScriptThatItsOwnRunDestroysRunsOnWithoutIt)
{
    auto script = std::make_unique<AsyncScript>();
    ownerOfTheScript = &script;
    {
        v8::Isolate* isolate = scripttest::isolate();
        // Creating the function and setting it on the global object need the script's context
        // entered and a handle scope open. The enclosing block leaves both before the script
        // starts.
        JScriptContextScope entered(script->context());
        v8::HandleScope handles(isolate);
        const v8::Local<v8::Context> local = script->context().localContext();
        // The owner replacing its script while that script runs.
        const v8::Local<v8::Function> destroy =
            v8::Function::New(local, [](const v8::FunctionCallbackInfo<v8::Value>&) {
                ownerOfTheScript->reset();
            }).ToLocalChecked();
        local->Global()
            ->Set(local, v8::String::NewFromUtf8Literal(isolate, "replaceMe"), destroy)
            .Check();
    }
    // Everything after replaceMe() runs when the AsyncScript object is already gone, including a
    // sleep that would look for a watched script.
    script->setScript(korr::String("replaceMe(); sleep(30); var after = 1; after"));
    bool finished = false;
    script->finished.connect([&](Code, const korr::Variant&) { finished = true; });
    script->start();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !script; }, std::chrono::seconds(30)));
    // Gives a late finished signal or a late error the chance to arrive before the checks below
    // rule them out.
    korr::testing::pumpEvents();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(errorTexts().empty());
    // The destroyed script must not remain as the current one, since later sleeps would then
    // follow a dangling pointer.
    EXPECT_EQ(txcore::AsyncScriptMonitorScope::current(), nullptr);
}

} // namespace
