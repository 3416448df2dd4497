// Script contexts: the global functions as scripts call them, scripts that
// throw or do not compile, the silent-abort marker, calls and global
// lookups, and the undo scopes a throwing script leaves open.
#include "app/scripting/JScriptContext.h"
#include "ScriptTestHosts.h"
#include "app/scripting/AppScript.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JsMessageDialog.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSSignalBridge.h"
#include "testing/TestSupport.h"

#include "gui/widgets/AnimTimer.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace {

using txcore::JSError;
using txcore::testing::FakeAppScriptHost;
using txcore::testing::FakeScriptHost;

// The undo members of the application object, enough to drive scopes from
// scripts here.
struct TestAppType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddMethod(isolate, t, "beginUndoScope", [](const v8::FunctionCallbackInfo<v8::Value>& i) {
            jsMethod<txcore::AppScript>(i, 1, [](txcore::AppScript& app, const JSCall& call) {
                app.beginUndoScope(call.string(0));
            });
        });
        jsAddMethod(isolate, t, "endUndoScope", [](const v8::FunctionCallbackInfo<v8::Value>& i) {
            jsMethod<txcore::AppScript>(
                i, 0, [](txcore::AppScript& app, const JSCall&) { app.endUndoScope(); });
        });
        jsAddMethod(isolate, t, "write", [](const v8::FunctionCallbackInfo<v8::Value>& i) {
            jsMethod<txcore::AppScript>(i, 1, [](txcore::AppScript& app, const JSCall& call) {
                // Static because the history takes ownership of the command and keeps it after
                // this callback has returned. The value carries over from one test to the next,
                // which does no harm as the tests count history steps and do not read it.
                static int target = 0;
                app.host().commandHistory().add(
                    std::make_unique<txcore::testing::WriteInt>(target, call.toInt(0)));
            });
        });
    }
};

// Gives each test its own host and an entered context. The members are declared in the order they
// depend on each other: the context gets the host's address, the scope enters the context, and the
// handle scope is opened last.
class JScriptContextTest : public ::testing::Test
{
protected:
    JScriptContextTest()
        : context(std::make_unique<JScriptContext>(mainJavaScriptIsolate(), &host)),
          scope(std::make_unique<JScriptContextScope>(*context))
    {
        // V8 forbids creating a HandleScope with new, so it sits in an optional and is built in
        // place. The optional also lets a test close it before the fixture ends.
        handles.emplace(scripttest::isolate());
    }
    ~JScriptContextTest() override
    {
        // Handles first, then the scope, then the context, so that the context is no longer
        // entered when it is destroyed. The resets are written out because the steps below have to
        // run after the context is gone. For a test that has already reset the three, they do
        // nothing.
        handles.reset();
        scope.reset();
        context.reset();
        // The dialog is found through a static function and outlives the fixture. Left open, it
        // would break the next test that expects no dialog before the first print. Destroy on a
        // top-level window defers the deletion, hence the event pump that follows.
        if (txcore::JsMessageDialog* dialog = txcore::JsMessageDialog::instance())
            dialog->Destroy();
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
    }
    void SetUp() override
    {
        // Runs after the constructor, so whatever earlier tests or the making of the context put
        // in the queue is dropped before the test body starts counting errors.
        korr::testing::pumpEvents();
        txcore::takeQueuedScriptErrors();
    }

    // Whether the script ran without an exception.
    bool run(const char* source)
    {
        // The source is compiled by the constructor and executed by run(), so false can mean
        // either a syntax error or an uncaught exception. The queued errors tell which.
        jscript::Script script(*context, korr::String(source));
        return script.run();
    }
    // The handle stays usable until the fixture's handle scope is reset. It starts out empty, so a
    // caller that needs an object should be sure that the script succeeds.
    v8::Local<v8::Value> value(const char* source)
    {
        jscript::Script script(*context, korr::String(source));
        v8::Local<v8::Value> result;
        script.run(result);
        return result;
    }
    // Taking the errors empties the queue. A second call returns just what was queued since the
    // first, so tests that look at several fields keep the returned vector.
    std::vector<JSError> errors() { return txcore::takeQueuedScriptErrors(); }

    FakeScriptHost host;
    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<JScriptContextScope> scope;
    std::optional<v8::HandleScope> handles;
};

TEST_F(JScriptContextTest, TheSixGlobalFunctionsAreInstalled)
{
    // A name that is not defined at all also fails the run, because evaluating the array literal
    // then throws a ReferenceError before any type is checked.
    EXPECT_TRUE(run("if ([print, trace, traceError, traceDetail, InvokeAction, RunWizard]"
                    ".some(f => typeof f != 'function')) throw 'missing';"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(JScriptContextTest, PrintAppendsLinesAndWithoutArgumentDoesNothing)
{
    EXPECT_TRUE(run("print()"));
    EXPECT_EQ(txcore::JsMessageDialog::instance(), nullptr);
    EXPECT_TRUE(run("print('A'); print('B')"));
    ASSERT_NE(txcore::JsMessageDialog::instance(), nullptr);
    // Each print puts a line break before its text, not after it, so the text begins with an empty
    // line.
    EXPECT_EQ(txcore::JsMessageDialog::instance()->text(), korr::String("\nA\nB"));
}

TEST_F(JScriptContextTest, TracesTakeTheirLevelAndThePanelFlag)
{
    // Five calls leave four traces, as trace() without an argument records nothing. The panel flag
    // defaults to true and is converted to a boolean, so the 0 given to traceError counts as
    // false. The number given to traceDetail arrives as the text "1".
    EXPECT_TRUE(run("trace('a'); trace('b', false); traceDetail(1); traceError('e', 0); trace()"));
    ASSERT_EQ(host.traces.size(), 4u);
    EXPECT_EQ(host.traces[0].message, korr::String("a"));
    EXPECT_TRUE(host.traces[0].showPanel);
    EXPECT_FALSE(host.traces[1].showPanel);
    EXPECT_EQ(host.traces[2].level, 1);
    EXPECT_EQ(host.traces[2].message, korr::String("1"));
    EXPECT_EQ(host.traces[3].level, 3);
    EXPECT_FALSE(host.traces[3].showPanel);
}

TEST_F(JScriptContextTest, InvokeActionRunsDeferredByDefaultAndAtOnceWhenAsked)
{
    int triggered = 0;
    host.addAction("go").triggered.connect([&] { ++triggered; });
    auto& check = host.addAction("check");
    check.setCheckable();
    int toggled = 0;
    check.triggered.connect([&] { ++toggled; });

    // An unknown action name is ignored in both modes. The check of the error queue at the end of
    // the test covers these calls too.
    EXPECT_TRUE(run("InvokeAction('nothing'); InvokeAction('nothing', {deferred: false})"));
    EXPECT_TRUE(run("InvokeAction('go')"));
    // Still 0 because the deferred action waits for the event loop. The immediate call further
    // down raises the count to 2 without any pumping.
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return triggered == 1; }));
    EXPECT_TRUE(run("InvokeAction('go', {deferred: false})"));
    EXPECT_EQ(triggered, 2);

    // The toggle option sets the checked state instead of flipping it. The first call checks the
    // action and triggers it; the second finds it checked already and triggers nothing. Flipping
    // would have ended unchecked with two triggers.
    EXPECT_TRUE(run("InvokeAction('check', {deferred: false, toggle: true});"
                    "InvokeAction('check', {deferred: false, toggle: true})"));
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(toggled, 1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(JScriptContextTest, RunWizardIsPostedToTheWizardModel)
{
    EXPECT_TRUE(run("RunWizard('setup')"));
    // Nothing has run when the script returns; the wizard starts from the event loop.
    EXPECT_TRUE(host.wizardsRun.empty());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return host.wizardsRun.size() == 1; }));
}

TEST_F(JScriptContextTest, UncaughtExceptionsAndSyntaxErrorsAreQueuedOnce)
{
    struct Case
    {
        const char* source;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"var a = 1;\nthrow 'x';", "x\n\n", 2},
        {"\n\n  null.f()", "TypeError: Cannot read properties of null (reading 'f')\n\n", 3},
        {"var = ;", "SyntaxError: Unexpected token '='\n\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // For the syntax error the one report comes from this constructor and run() adds none. For
        // the other two cases it comes from run().
        jscript::Script script(*context, korr::String(c.source));
        EXPECT_FALSE(script.run());
        const std::vector<JSError> queued = errors();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].message(), korr::String(c.message));
        EXPECT_EQ(queued[0].line(), c.line);
        EXPECT_EQ(queued[0].source(), nullptr);
    }
    // Not compiled: no second report when it is run.
    jscript::Script broken(*context, korr::String("}"));
    EXPECT_FALSE(broken.isCompiled());
    // Drops the report made by compiling, so that the check below sees just what run() adds.
    errors();
    EXPECT_FALSE(broken.run());
    EXPECT_TRUE(errors().empty());
}

TEST_F(JScriptContextTest, ErrorsNameTheirSourceAndTheMessageHookQueuesTextOnly)
{
    // Has no members of its own, as the test compares nothing but its address.
    struct Source : txcore::IScriptable
    {};
    Source source;
    jscript::Script script(*context, korr::String("throw 'x'"), &source);
    EXPECT_FALSE(script.run(&source));
    std::vector<JSError> queued = errors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].source(), &source);

    v8::Isolate* isolate = scripttest::isolate();
    // Catches the exception of a script run directly through V8, which bypasses jscript::Script
    // and its reporting. It also supplies the message and exception values that the hook is called
    // with by hand.
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Script> compiled =
        v8::Script::Compile(context->localContext(), toScriptString(isolate, "\nthrow 'm'"))
            .ToLocalChecked();
    EXPECT_TRUE(compiled->Run(context->localContext()).IsEmpty());
    ASSERT_NE(context->messageHook(), nullptr);
    context->messageHook()(context->messageInvoker(), tryCatch.Message(), tryCatch.Exception());
    queued = errors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message(), korr::String("Uncaught m"));
    EXPECT_EQ(queued[0].line(), 0);
    EXPECT_EQ(queued[0].source(), nullptr);
}

TEST_F(JScriptContextTest, TheContextCopiesTheSettingsTexts)
{
    // Set after the fixture's context was made. That context stays without texts while the new one
    // gets both, which shows that the copy is taken at construction.
    host.texts = {"first", "second"};
    JScriptContext another(mainJavaScriptIsolate(), &host);
    EXPECT_EQ(another.texts(), (std::list<korr::String>{"first", "second"}));
    EXPECT_TRUE(context->texts().empty());
}

TEST_F(JScriptContextTest, TheSilentAbortMarkerIsReportedAsNothing)
{
    v8::Isolate* isolate = scripttest::isolate();
    v8::Local<v8::Context> local = context->localContext();
    // The marker is an External holding a null pointer. Script source has no way to write such a
    // value, so a native function is installed that throws it.
    local->Global()
        ->Set(local, toScriptString(isolate, "abort"),
              v8::FunctionTemplate::New(isolate,
                                        [](const v8::FunctionCallbackInfo<v8::Value>& i) {
                                            i.GetIsolate()->ThrowException(
                                                v8::External::New(i.GetIsolate(), nullptr));
                                        })
                  ->GetFunction(local)
                  .ToLocalChecked())
        .Check();
    // The run still counts as failed; what is suppressed is the report.
    EXPECT_FALSE(run("abort()"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(JScriptContextTest, CallsReportWhatTheFunctionThrowsAndLookupFindsGlobals)
{
    EXPECT_TRUE(run("function twice(x) { return 2 * x; }\nfunction fail() { throw 'f'; }"));
    v8::Isolate* isolate = scripttest::isolate();
    v8::Global<v8::Value> found;
    context->lookupGlobal("twice", found);
    ASSERT_FALSE(found.IsEmpty());
    v8::Local<v8::Value> argv[] = {v8::Number::New(isolate, 21)};
    v8::Local<v8::Value> result =
        context->call(found.Get(isolate).As<v8::Function>(), v8::Null(isolate), 1, argv);
    ASSERT_FALSE(result.IsEmpty());
    EXPECT_EQ(result->NumberValue(context->localContext()).FromJust(), 42.0);

    context->lookupGlobal("fail", found);
    EXPECT_TRUE(context->call(found.Get(isolate).As<v8::Function>(), v8::Null(isolate), 0, nullptr)
                    .IsEmpty());
    const std::vector<JSError> queued = errors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message(), korr::String("f\n\n"));
    EXPECT_EQ(queued[0].line(), 2);

    // The handle still holds fail from the lookup before, so this also shows that an unsuccessful
    // lookup empties it and leaves no stale function behind.
    context->lookupGlobal("noSuchThing", found);
    EXPECT_TRUE(found.IsEmpty());
    // An empty function handle is accepted and gives an empty result.
    EXPECT_TRUE(context->call(v8::Local<v8::Function>(), v8::Null(isolate), 0, nullptr).IsEmpty());
}

// A runner (the error source) owning its context and script, closed by its
// own script before that script throws: as by a deferred action that runs
// while an asynchronous script sleeps.
TEST_F(JScriptContextTest, AScriptMayCloseTheRunnerThatOwnsItThenThrow)
{
    // The script is declared after the context and is therefore destroyed before it. The null host
    // shows that a context can be made without one.
    struct Runner : txcore::IScriptable
    {
        std::unique_ptr<JScriptContext> context =
            std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr);
        std::unique_ptr<jscript::Script> script;
    };
    auto runner = std::make_unique<Runner>();
    v8::Isolate* isolate = scripttest::isolate();
    {
        // This scope has to end before the script runs, because the script destroys the context
        // that the scope has entered.
        JScriptContextScope inner(*runner->context);
        v8::Local<v8::Context> local = runner->context->localContext();
        v8::Local<v8::Function> close =
            v8::Function::New(
                local,
                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                    // The External carries the address of the test's unique_ptr, not of the
                    // Runner. Resetting through it destroys the runner, its script and its
                    // context, and also leaves the variable null for the check below.
                    static_cast<std::unique_ptr<Runner>*>(info.Data().As<v8::External>()->Value())
                        ->reset();
                },
                v8::External::New(isolate, &runner))
                .ToLocalChecked();
        local->Global()->Set(local, toScriptString(isolate, "closeRunner"), close).Check();
    }
    runner->script = std::make_unique<jscript::Script>(
        *runner->context, korr::String("closeRunner();\nthrow 'after';"), runner.get());
    // The script object is destroyed while its own run() is still on the stack. What run() needs
    // after the script returns must therefore not live in the script or the runner.
    EXPECT_FALSE(runner->script->run(runner.get()));
    EXPECT_EQ(runner, nullptr);
    const std::vector<JSError> queued = errors();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message(), korr::String("after\n\n"));
    EXPECT_EQ(queued[0].line(), 2);
    // The runner was passed as the source but is gone by the time of the report. The error is
    // still queued with its text and line, with null in place of a dangling pointer.
    EXPECT_EQ(queued[0].source(), nullptr);
}

TEST_F(JScriptContextTest, OfObjectFindsTheContextAnObjectWasMadeIn)
{
    v8::Local<v8::Value> object = value("({})");
    ASSERT_TRUE(object->IsObject());
    EXPECT_EQ(JScriptContext::ofObject(object.As<v8::Object>()), context.get());
    v8::Local<v8::Context> bare = v8::Context::New(scripttest::isolate());
    v8::Local<v8::Object> foreign = v8::Object::New(scripttest::isolate());
    {
        // Replaces the first object, which was made in the fixture's context, by one made in the
        // bare context. Context::Scope opens no handle scope, so the new handle is still valid
        // after the block.
        v8::Context::Scope enter(bare);
        foreign = v8::Object::New(scripttest::isolate());
    }
    EXPECT_EQ(JScriptContext::ofObject(foreign), nullptr);
}

// The animation callback runs on the shared animation timer's ticks while it
// is set; clearing it, or the context's end, cuts it off.
TEST_F(JScriptContextTest, TheAnimationCallbackFollowsTheSharedTimerWhileSet)
{
    korr::gui::wx::AnimTimer* timer = korr::gui::wx::AnimTimer::shared();
    ASSERT_NE(timer, nullptr);
    int ticks = 0;
    context->setAnimationCallback([&] { ++ticks; });
    EXPECT_TRUE(context->isAnimationConnected());
    // The tick is emitted by hand, so the counts do not depend on real time.
    timer->tick.emit();
    EXPECT_EQ(ticks, 1);
    // Another callback replaces it on the same connection.
    int others = 0;
    context->setAnimationCallback([&] { ++others; });
    timer->tick.emit();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(others, 1);
    // An empty function disconnects the callback; the tick that follows reaches nobody.
    context->setAnimationCallback({});
    EXPECT_FALSE(context->isAnimationConnected());
    timer->tick.emit();
    EXPECT_EQ(others, 1);

    // A callback that clears itself, then the context's end.
    context->setAnimationCallback([&] {
        // Clears the callback from within its own call, so the context has to cope with losing the
        // function while it runs. The count goes from 1 to 2 on the first tick and stays there on
        // the second.
        ++ticks;
        context->setAnimationCallback({});
    });
    timer->tick.emit();
    timer->tick.emit();
    EXPECT_EQ(ticks, 2);
    context->setAnimationCallback([&] { ++ticks; });
    // The same order as in the fixture's destructor. The callback is still set when the context
    // goes, so a count that stays at 2 shows that the context's end disconnects it.
    handles.reset();
    scope.reset();
    context.reset();
    timer->tick.emit();
    EXPECT_EQ(ticks, 2);
}

class JScriptUndoScopeTest : public JScriptContextTest
{
protected:
    void SetUp() override
    {
        JScriptContextTest::SetUp();
        // The base SetUp must have run first. The empty object handle stands for the global
        // object, so scripts reach the object simply as app.
        context->installObject(v8::Local<v8::Object>(), &app, "app",
                               context->templates().get<TestAppType>());
    }
    // Declared before app, which is built on it. Both are members of the derived class and so are
    // destroyed before the base destructor releases the context.
    FakeAppScriptHost appHost;
    txcore::AppScript app{appHost};
};

TEST_F(JScriptUndoScopeTest, EndingAnUnbegunScopeThrowsThePlainText)
{
    // The strict comparison also checks the type: the thrown value has to be a plain string, and
    // an Error object with the same text would fail.
    EXPECT_TRUE(run("var caught; try { app.endUndoScope(); } catch (e) { caught = e; }\n"
                    "if (caught !== 'app.endUndoScope() called without matching "
                    "app.beginUndoScope()') throw 'wrong: ' + caught;"));
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(JScriptUndoScopeTest, AScriptThatThrowsInsideAScopeLeavesNoScopeOpen)
{
    // Both scopes are open at the throw. B lies inside A, so the two writes end up as one history
    // step. The write in the later run stands outside any scope and becomes the second step, which
    // it could not if A were still open.
    EXPECT_FALSE(run("app.beginUndoScope('A'); app.write(1); app.beginUndoScope('B');"
                     "app.write(2); throw 'boom';"));
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    EXPECT_FALSE(appHost.history.isMacroOpen());
    EXPECT_EQ(appHost.history.stepCount(), 1);
    EXPECT_TRUE(run("app.write(3)"));
    EXPECT_EQ(appHost.history.stepCount(), 2);
}

// Promise reactions run when the outermost script call returns; a scope
// they leave open closes with that run too.
TEST_F(JScriptUndoScopeTest, AScopeOpenedByAPromiseReactionClosesWithTheRun)
{
    EXPECT_TRUE(run("Promise.resolve().then(() => { app.beginUndoScope('P'); app.write(1); })"));
    korr::testing::pumpEvents();
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    EXPECT_FALSE(appHost.history.isMacroOpen());
    EXPECT_EQ(appHost.history.stepCount(), 1);
}

TEST_F(JScriptUndoScopeTest, AScopeInAFunctionCallClosesWhenTheCallEnds)
{
    // This run just defines the function. Reading a property of null throws after the write,
    // inside the open scope.
    EXPECT_TRUE(run("function edit() { app.beginUndoScope('A'); app.write(1); null.x; }"));
    v8::Global<v8::Value> edit;
    context->lookupGlobal("edit", edit);
    v8::Isolate* isolate = scripttest::isolate();
    EXPECT_TRUE(context->call(edit.Get(isolate).As<v8::Function>(), v8::Null(isolate), 0, nullptr)
                    .IsEmpty());
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    // Closing the scope keeps the finished write as a step; it is not rolled back.
    EXPECT_EQ(appHost.history.stepCount(), 1);
}

TEST_F(JScriptUndoScopeTest, AScopeOpenedByAListenerClosesWhenTheListenerReturns)
{
    korr::Signal0 changed;
    ConnectSignalToJsEvent(*context, value("({})").As<v8::Object>(), "e", changed,
                           value("(function () { app.beginUndoScope('L'); app.write(5); })"));
    // Emitted from C++ with no script running, so the listener is itself the outermost script call
    // and its return has to close the scope.
    changed();
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    EXPECT_EQ(appHost.history.stepCount(), 1);
    auto callback = JSFunctionToStdFunction<>(
        *context, value("(function () { app.beginUndoScope('C'); throw 'c'; })"));
    // The script's exception does not come out of the wrapper as a C++ exception. It is queued as
    // one error, and the scope is closed as well.
    callback();
    EXPECT_EQ(app.undoScopeDepth(), 0u);
    EXPECT_EQ(errors().size(), 1u);
}

} // namespace
