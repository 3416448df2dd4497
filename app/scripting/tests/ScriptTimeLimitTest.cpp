// The time limit of synchronous scripts: a script that never returns is
// ended with a message and the engine stays usable; time spent in the
// application's side of a host function or in a modal dialog is not counted;
// the limit comes from the user settings.
#include "app/scripting/ScriptTimeLimit.h"
#include "ScriptTestHosts.h"
#include "app/scripting/AsyncScript.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ScriptRun.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using txcore::ScriptTimeLimit;

// A host whose trace takes longer than the limit, as a host function that
// asks the user something would.
class SlowHost : public txcore::testing::FakeScriptHost
{
public:
    // One call takes 400 ms against the fixture's limit of 150 ms, so counting it would end the
    // script. The trace is recorded after the wait.
    void trace(const korr::String& message, int level, bool showPanel) override
    {
        std::this_thread::sleep_for(400ms);
        FakeScriptHost::trace(message, level, showPanel);
    }
};

class ScriptTimeLimitTest : public ::testing::Test
{
protected:
    // The context takes the host's address, so the host must be declared before it. The handle
    // scope is opened in the body, once the context has been entered.
    ScriptTimeLimitTest()
        : context(std::make_unique<JScriptContext>(mainJavaScriptIsolate(), &host)),
          scope(std::make_unique<JScriptContextScope>(*context))
    {
        handles.emplace(scripttest::isolate());
        txcore::takeQueuedScriptErrors();
        // The limit is static and outlasts the fixture, so the destructor puts the default back
        // for later tests.
        ScriptTimeLimit::setLimit(150ms);
    }
    ~ScriptTimeLimitTest() override
    {
        ScriptTimeLimit::setLimit(ScriptTimeLimit::kDefaultLimit);
        // These go in the reverse order of their creation. They are reset by hand because the pump
        // and the emptying of the queue must follow the end of the context, while the host is
        // still alive.
        handles.reset();
        scope.reset();
        context.reset();
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
    }

    // The result says whether the script ran to its end; the text of a failure goes to the error
    // queue, where errorTexts finds it.
    bool run(const char* source)
    {
        jscript::Script script(*context, korr::String(source));
        return script.run();
    }
    // Reading empties the queue, so a second call returns just what was queued since the first.
    std::vector<korr::String> errorTexts()
    {
        std::vector<korr::String> out;
        for (const txcore::JSError& error : txcore::takeQueuedScriptErrors())
            out.push_back(error.message());
        return out;
    }

    SlowHost host;
    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<JScriptContextScope> scope;
    std::optional<v8::HandleScope> handles;
};

TEST_F(ScriptTimeLimitTest, EndlessScriptsAreEndedWithAMessageAndLaterScriptsRun)
{
    // The 150 ms limit appears as 0.15 seconds. The queued text ends in two newlines, which the
    // message obtained through takeExpiry does not have.
    const korr::String expected(
        "The script was stopped after running for more than 0.15 seconds.\n\n");
    // The second and third sources catch whatever is thrown and loop again, the third after
    // overflowing the stack. An ordinary exception would not stop them; V8's termination cannot be
    // caught by script code.
    for (const char* source :
         {"while (true) {}", "for (;;) { try { while (true) {} } catch (e) {} }",
          "function f() { return f() + 1 } while (true) { try { f() } "
          "catch (e) {} }"}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(run(source));
        EXPECT_EQ(errorTexts(), std::vector<korr::String>{expected});
        // This fails if the termination is still pending or the time used up carries over. The
        // variable is a var because the same context runs this line three times, and a repeated
        // top-level const would be a syntax error.
        EXPECT_TRUE(run("var later = 1 + 1; if (later != 2) throw 'wrong'"));
        EXPECT_TRUE(errorTexts().empty());
    }
}

TEST_F(ScriptTimeLimitTest, AnEndlessFunctionCallIsEndedToo)
{
    ASSERT_TRUE(run("function spin() { while (true) {} }"));
    v8::Local<v8::Context> local = context->localContext();
    v8::Local<v8::Value> spin =
        local->Global()
            ->Get(local, v8::String::NewFromUtf8Literal(scripttest::isolate(), "spin"))
            .ToLocalChecked();
    // The function is called through the context instead of a Script, so this entry needs the
    // limit as well. An empty handle is the sign that it did not return.
    EXPECT_TRUE(context->call(spin.As<v8::Function>(), local->Global(), 0, nullptr).IsEmpty());
    EXPECT_EQ(errorTexts().size(), 1u);
    // Were the termination still in force, the next script in this isolate would be ended too.
    EXPECT_FALSE(scripttest::isolate()->IsExecutionTerminating());
}

TEST_F(ScriptTimeLimitTest, TheRunnerCanTakeTheMessageForItself)
{
    v8::Local<v8::Context> local = context->localContext();
    korr::String taken;
    {
        // The script is run directly through V8, so this object supplies the limited run. The
        // message has to be taken before the block ends it.
        txcore::ScriptRun run;
        v8::TryCatch tryCatch(scripttest::isolate());
        v8::Local<v8::Script> script =
            v8::Script::Compile(
                local, v8::String::NewFromUtf8Literal(scripttest::isolate(), "while (true) {}"))
                .ToLocalChecked();
        EXPECT_TRUE(script->Run(local).IsEmpty());
        EXPECT_TRUE(ScriptTimeLimit::expired());
        EXPECT_TRUE(ScriptTimeLimit::takeExpiry(taken));
    }
    EXPECT_EQ(taken,
              korr::String("The script was stopped after running for more than 0.15 seconds."));
    // The run has ended by now, and since its message was taken, nothing was queued; the expired
    // state is gone as well.
    EXPECT_TRUE(errorTexts().empty());
    EXPECT_FALSE(ScriptTimeLimit::expired());
}

TEST_F(ScriptTimeLimitTest, HostFunctionsAndModalDialogsAreNotCounted)
{
    // Three host calls of 400 ms each: far beyond the limit, all of it
    // outside the script.
    EXPECT_TRUE(run("trace('a'); trace('b'); trace('c')"));
    // A trace is recorded after its wait, so three entries show that all the calls finished, about
    // 1200 ms in total.
    EXPECT_EQ(host.traces.size(), 3u);

    // A modal dialog held open for longer than the limit.
    context->localContext()
        ->Global()
        ->Set(context->localContext(), v8::String::NewFromUtf8Literal(scripttest::isolate(), "ask"),
              v8::Function::New(context->localContext(),
                                [](const v8::FunctionCallbackInfo<v8::Value>&) {
                                    wxDialog dialog(nullptr, wxID_ANY, "Question");
                                    wxTimer close;
                                    close.Bind(wxEVT_TIMER,
                                               [&](wxTimerEvent&) { dialog.EndModal(wxID_OK); });
                                    // The timer must be started before ShowModal, which blocks
                                    // until EndModal is called; the dialog's own event loop
                                    // delivers the timer event.
                                    close.StartOnce(400);
                                    dialog.ShowModal();
                                })
                  .ToLocalChecked())
        .Check();
    // Two dialogs of about 400 ms each keep the script waiting some 800 ms, yet it completes
    // without an error.
    EXPECT_TRUE(run("ask(); ask()"));
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(ScriptTimeLimitTest, AnAsynchronousScriptKeepsItsCancelDialogInstead)
{
    txcore::AsyncScript script;
    // The loop is busy in script code for 400 ms, so a synchronous script would be stopped at 150
    // ms. Here the outcome has to be Ok.
    script.setScript(korr::String("const end = Date.now() + 400; while (Date.now() < end) {} 7"));
    std::optional<txcore::AsyncScript::ErrorCode> code;
    script.finished.connect(
        [&](txcore::AsyncScript::ErrorCode done, const korr::Variant&) { code = done; });
    script.start();
    // The outcome arrives through the finished signal, so events are pumped until the code has a
    // value.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return code.has_value(); }));
    EXPECT_EQ(code, txcore::AsyncScript::ErrorCode::Ok);
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(ScriptTimeLimitTest, NoLimitLeavesALongScriptAlone)
{
    // Zero turns the limit off and does not mean that time is up at once: the script below runs
    // 300 ms, twice the fixture's usual limit.
    ScriptTimeLimit::setLimit(0ms);
    EXPECT_TRUE(run("const end = Date.now() + 300; while (Date.now() < end) {}"));
    EXPECT_TRUE(errorTexts().empty());
}

TEST(ScriptTimeLimitSettingsTest, TheLimitComesFromTheUserSettings)
{
    korr::MemorySettings settings;
    // Nothing is stored yet, so the default applies.
    ScriptTimeLimit::applySettings(settings);
    EXPECT_EQ(ScriptTimeLimit::limit(), ScriptTimeLimit::kDefaultLimit);
    settings.setValue(korr::String(ScriptTimeLimit::kSettingKey), korr::Variant(2500));
    ScriptTimeLimit::applySettings(settings);
    // The stored number is read as milliseconds.
    EXPECT_EQ(ScriptTimeLimit::limit(), 2500ms);
    settings.setValue(korr::String(ScriptTimeLimit::kSettingKey), korr::Variant(korr::String("x")));
    ScriptTimeLimit::applySettings(settings);
    // Text that is no number gives the default again and does not keep the 2500 ms set before. It
    // also leaves the static limit at its default for the tests that follow.
    EXPECT_EQ(ScriptTimeLimit::limit(), ScriptTimeLimit::kDefaultLimit);
}

} // namespace
