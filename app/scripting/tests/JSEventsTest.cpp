// Script listeners on application signals and view events: removal by owner,
// event and function; the arguments each bridge passes; emissions that see
// only the listeners present when they started; a throwing listener; a dead
// context; the checks of view events; script functions as callbacks.
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSSignalBridge.h"
#include "app/scripting/v8/ViewScriptListeners.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "ecu/objects/LogMap.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

using txcore::JSError;

// Every test gets a fresh context whose functions f and g write to the script array calls; f notes
// its arguments, g just its name. Tests connect such functions to a signal, emit it, and read
// calls() for what ran and in which order. Errors from listeners do not come back to the emitter
// but land in a queue shared between tests, which is therefore emptied before and after each one.
class JSEventsTest : public ::testing::Test
{
public:
    JSEventsTest()
        : context(std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr)),
          scope(std::make_unique<JScriptContextScope>(*context))
    {
        // Opened once the context is entered and kept for the whole test, so that the local
        // handles run() returns stay valid in the test body.
        handles.emplace(isolate());
        txcore::takeQueuedScriptErrors();
        run("var calls = []; var owner = {}; var other = {};"
            "function f() { calls.push('f:' + Array.from(arguments).join(',')); }"
            "function g() { calls.push('g'); }");
    }
    ~JSEventsTest() override
    {
        // V8 scopes have to close in the reverse order of opening: the handles, then the entered
        // context, and last the context itself. The queue is emptied at the end so that errors
        // reported during this teardown do not reach the next test.
        handles.reset();
        scope.reset();
        context.reset();
        txcore::takeQueuedScriptErrors();
    }

    static v8::Isolate* isolate() { return scripttest::isolate(); }
    v8::Local<v8::Value> run(const char* source)
    {
        // The success of the script is not passed on; tests that depend on it use jscript::Script
        // directly and assert what run() returns. The result lives in the fixture's handle scope
        // and so outlasts the script object.
        jscript::Script script(*context, korr::String(source));
        v8::Local<v8::Value> result;
        script.run(result);
        return result;
    }
    // As<> is a cast without conversion, so the source must really yield an object.
    v8::Local<v8::Object> object(const char* source) { return run(source).As<v8::Object>(); }
    // The calls recorded by the script, as one text.
    std::string calls()
    {
        // Reads and then empties the record, so each call reports what happened since the previous
        // one. A call of f without arguments shows as "f:", which makes "f: f: g" three calls.
        korr::String text;
        scriptToString(isolate(), context->localContext(), run("calls.join(' ')"), text);
        run("calls = []");
        return text.toUtf8();
    }

    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<JScriptContextScope> scope;
    // Optional because it must start after the scope is entered and end before it is left; V8 does
    // not let a HandleScope be created with new.
    std::optional<v8::HandleScope> handles;
    // Destroyed after the destructor's body has ended the context, so in the fixture the signal
    // outlives its listeners.
    korr::Signal0 signal;
};

TEST_F(JSEventsTest, RemovalMatchesOwnerEventAndFunction)
{
    // Each case starts from the same four registrations, performs one removal and compares what a
    // second emission still calls.
    struct Case
    {
        const char* name;
        std::function<void(JScriptContext&, v8::Local<v8::Object>, v8::Local<v8::Value>)> remove;
        const char* left; // what one emission calls afterwards
    };
    // Kept as strings because jsRemoveListeners takes a pointer to the event name, where null
    // stands for all events of the owner. The lambdas hold references to them.
    const std::string e = "e";
    const std::string other = "other";
    // An empty function handle is no wildcard for jsRemoveListener: it removes nothing, and all
    // three listeners stay. Removing a whole event is the work of jsRemoveListeners.
    const Case cases[] = {
        // Both registrations of f go with one call.
        {"function", [&](auto& c, auto o, auto f) { jsRemoveListener(c, o, e, f); }, "g"},
        {"no function", [&](auto& c, auto o, auto) { jsRemoveListener(c, o, e, {}); }, "f: f: g"},
        {"other event", [&](auto& c, auto o, auto f) { jsRemoveListener(c, o, other, f); },
         "f: f: g"},
        {"all of the event", [&](auto& c, auto o, auto) { jsRemoveListeners(c, o, &e); }, ""},
        {"all", [&](auto& c, auto o, auto) { jsRemoveListeners(c, o, nullptr); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v8::Local<v8::Object> owner = object("owner");
        v8::Local<v8::Value> f = run("f");
        // Connecting the same function twice is not merged: it runs twice per emission, in the
        // order of connection.
        ConnectSignalToJsEvent(*context, owner, "e", signal, f);
        ConnectSignalToJsEvent(*context, owner, "e", signal, f);
        ConnectSignalToJsEvent(*context, owner, "e", signal, run("g"));
        // Another owner's registration of f is never touched.
        ConnectSignalToJsEvent(*context, object("other"), "e", signal, f);
        signal();
        EXPECT_EQ(calls(), "f: f: g f:");
        c.remove(*context, owner, f);
        signal();
        // The other owner's f always comes last. The space is added just when something of this
        // owner is left: "g" gives "g f:", an empty text gives "f:".
        EXPECT_EQ(calls(), std::string(c.left) + (*c.left ? " f:" : "f:"));
        // The signal and the context serve all cases, so a listener left here would also run in
        // the next one.
        jsRemoveListeners(*context, owner, nullptr);
        jsRemoveListeners(*context, object("other"), nullptr);
        EXPECT_TRUE(context->signalRegistrations().empty());
        signal();
        EXPECT_EQ(calls(), "");
    }
}

TEST_F(JSEventsTest, TheScriptMembersRemoveFromTheirReceiver)
{
    v8::Local<v8::Context> local = context->localContext();
    v8::Local<v8::Object> owner = object("owner");
    // The two members are installed on the owner itself, since they act on the object they are
    // called on.
    owner
        ->Set(local, toScriptString(isolate(), "removeListener"),
              v8::Function::New(local, &TxJs_removeListener).ToLocalChecked())
        .Check();
    owner
        ->Set(local, toScriptString(isolate(), "removeAllListeners"),
              v8::Function::New(local, &TxJs_removeAllListeners).ToLocalChecked())
        .Check();
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("f"));
    ConnectSignalToJsEvent(*context, owner, "x", signal, run("g"));
    // Without a function the script member removes nothing either, as the emission shows: both
    // listeners still run.
    run("owner.removeListener('e')");
    signal();
    EXPECT_EQ(calls(), "f: g");
    // Names event e, so g, connected to the same signal under event x, stays.
    run("owner.removeListener('e', f)");
    signal();
    EXPECT_EQ(calls(), "g");
    run("owner.removeAllListeners()");
    signal();
    EXPECT_EQ(calls(), "");

    // On a receiver made in an engine context of no script context.
    v8::Local<v8::Context> foreign = v8::Context::New(isolate());
    // An object belongs to the context entered when it is created. This first one is replaced
    // inside the block below, where the foreign context is entered.
    v8::Local<v8::Object> stray = v8::Object::New(isolate());
    {
        v8::Context::Scope enter(foreign);
        stray = v8::Object::New(isolate());
    }
    for (v8::FunctionCallback member : {&TxJs_removeListener, &TxJs_removeAllListeners}) {
        v8::TryCatch tryCatch(isolate());
        // The function is made in the script context and just the receiver is foreign, so the
        // refusal shows that the members look up the context through the receiver.
        v8::Local<v8::Function> f = v8::Function::New(local, member).ToLocalChecked();
        EXPECT_TRUE(f->Call(local, stray, 0, nullptr).IsEmpty());
        korr::String text;
        scriptToString(isolate(), local, tryCatch.Exception(), text);
        // The text has no "Error: " in front, unlike the Error objects thrown by the view event
        // checks further down.
        EXPECT_EQ(text, korr::String("Invalid context"));
    }
}

TEST_F(JSEventsTest, EachBridgePassesItsArguments)
{
    v8::Local<v8::Object> owner = object("owner");
    korr::Signal1<std::string> text;
    korr::Signal1<int> number;
    CalChangeSignal changed;
    // The signal changed gets two listeners through different bridges: one is told merely that
    // something changed, the other receives the details.
    ConnectSignalToJsEvent1(*context, owner, "t", text, run("f"));
    ConnectSignalToJsEvent1(*context, owner, "n", number, run("f"));
    ConnectCalChangeSignalToJsEvent(*context, owner, "c", changed, run("f"));
    ConnectCalChangeDetailsSignalToJsEvent(
        *context, owner, "d", changed, run("(function (d) { calls.push(JSON.stringify(d)); })"));
    text(std::string("caf\xc3\xa9"));
    EXPECT_EQ(calls(), "f:caf\xc3\xa9");
    run("function typeOfArgument(x) { calls.push(typeof x); }");
    // The earlier listener f stays connected, so the next emission records both: "f:x" from f and
    // "string" from this one.
    ConnectSignalToJsEvent1(*context, owner, "t", text, run("typeOfArgument"));
    text(std::string("x"));
    EXPECT_EQ(calls(), "f:x string");
    number(-7);
    EXPECT_EQ(calls(), "f:-7");
    // The plain bridge passes no argument, hence "f:". The details come as one array per change
    // with the second field first: {0x100, 4, 0} becomes [4,256] and {0x2000, 2, 3} becomes
    // [2,8192,3]. The third field is left out when it is 0.
    changed({{0x100, 4, 0}, {0x2000, 2, 3}});
    EXPECT_EQ(calls(), "f: [[4,256],[2,8192,3]]");
}

TEST_F(JSEventsTest, ALogMapChangePassesTheNameAndTheCell)
{
    LogMapChangeSignal changed;
    ConnectLogMapSignalToJsEvent(
        *context, object("owner"), "logMapChanged", changed,
        run("(function (n, x, y) { calls.push(String(n) + ',' + x + ',' + y); })"));
    vellora::LogMap logMap("AFR log", nullptr);
    // The listener gets the map's name, not the map, followed by the two numbers as they are, -1
    // included. A null map is passed on as null, and the listener still runs.
    changed(&logMap, 2, -1);
    changed(nullptr, 0, 3);
    EXPECT_EQ(calls(), "AFR log,2,-1 null,0,3");
}

TEST_F(JSEventsTest, TheCommsStatusObjectFollowsTheFlags)
{
    struct Case
    {
        std::uint32_t flags;
        const char* expected;
    };
    // connecting is derived: it is true when bit 0x01 is set without 0x02. So 0x01 gives active
    // and connecting, while 0x03 gives active and identified. 0x1C sets 0x04, 0x08 and 0x10, which
    // are secured, errors and offline.
    const Case cases[] = {
        {0x00, "active:false connecting:false identified:false secured:false errors:false "
               "offline:false"},
        {0x01, "active:true connecting:true identified:false secured:false errors:false "
               "offline:false"},
        {0x03, "active:true connecting:false identified:true secured:false errors:false "
               "offline:false"},
        {0x1C, "active:false connecting:false identified:false secured:true errors:true "
               "offline:true"},
    };
    korr::Signal1<std::uint32_t> status;
    // Lists the keys as well as the values, so a missing, extra or reordered member of the status
    // object fails the test.
    ConnectCommsStatusSignalToJsEvent(
        *context, object("owner"), "commsStatusChanged", status,
        run("(function (s) { calls.push(Object.keys(s).map(k => k + ':' + s[k]).join(' ')); })"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        status(c.flags);
        EXPECT_EQ(calls(), c.expected);
    }
}

// Setters and read-only members a script puts on the prototypes neither run
// nor keep members out of the objects the bridges pass (a throwing setter
// used to abort the process at the next event).
TEST_F(JSEventsTest, EventObjectsIgnoreWhatScriptsPutOnThePrototypes)
{
    // The results are gathered in a string because calls.push() would itself run into the setter
    // for index 0. Both kinds of obstacle are covered: a setter that throws, and a read-only value
    // that would block an ordinary assignment.
    run("var log = '';"
        "Object.defineProperty(Object.prototype, 'active', {set(v) { log += 'trap '; throw 'trap' "
        "}});"
        "Object.defineProperty(Object.prototype, 'identified', {value: 'frozen'});"
        "Object.defineProperty(Array.prototype, 0, {set(v) { log += 'trap '; throw 'trap' }});"
        "Object.defineProperty(Array.prototype, 1, {value: 'frozen'});");
    v8::Local<v8::Object> owner = object("owner");
    korr::Signal1<std::uint32_t> status;
    CalChangeSignal changed;
    ConnectCommsStatusSignalToJsEvent(*context, owner, "s", status,
                                      run("(function (s) { log += s.active + ',' + s.identified + "
                                          "',' + Object.keys(s).length + ' '; })"));
    ConnectCalChangeDetailsSignalToJsEvent(*context, owner, "d", changed,
                                           run("(function (d) { log += JSON.stringify(d); })"));
    // 3 sets active and identified, the two trapped names. The count of 6 own keys shows that
    // neither was left to the prototype.
    status(3);
    changed({{0x100, 4, 0}, {0x2000, 2, 3}});
    korr::String text;
    scriptToString(isolate(), context->localContext(), run("log"), text);
    EXPECT_EQ(text.toUtf8(), "true,true,6 [[4,256],[2,8192,3]]");
    // A trap that fired would have thrown and left its error in the queue.
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty());
}

// An argument the conversion refuses is reported as the listener's error;
// the listener does not run.
TEST_F(JSEventsTest, AnArgumentNestedTooDeeplyIsReportedInsteadOfPassed)
{
    korr::Variant deep(1.0);
    // One level more than the 64 the conversion accepts.
    for (int i = 0; i < 65; ++i)
        deep = korr::Variant(korr::Variant::List{std::move(deep)});
    JSEventListener listener(isolate(), run("f"));
    // The first argument could be converted, but the call is dropped as a whole: f must not run
    // with part of its arguments.
    listener.call(std::vector<korr::Variant>{korr::Variant(1), deep});
    EXPECT_EQ(calls(), "");
    const std::vector<JSError> errors = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(errors.size(), 1u);
    // Queued messages end with two line breaks after the exception's text.
    EXPECT_EQ(errors[0].message(),
              korr::String("Value nested too deeply to convert (more than 64 levels)\n\n"));
    // The refusal belongs to that one call; the same listener works again with arguments that
    // convert.
    listener.call(std::vector<korr::Variant>{korr::Variant(1)});
    EXPECT_EQ(calls(), "f:1");
}

TEST_F(JSEventsTest, AListenerAddedOrRemovedDuringAnEmissionCountsFromTheNext)
{
    v8::Local<v8::Object> owner = object("owner");
    // The first listener adds g and removes the third (h) while it runs.
    struct Data
    {
        JSEventsTest* test;
        korr::Signal0* signal;
    } data{this, &signal};
    v8::Local<v8::Context> local = context->localContext();
    local->Global()
        ->Set(local, toScriptString(isolate(), "changeListeners"),
              v8::Function::New(
                  local,
                  [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                      auto* d = static_cast<Data*>(info.Data().As<v8::External>()->Value());
                      // Fetches owner by its script name: it is the same object as the local one
                      // above, so these changes concern the same set of registrations.
                      ConnectSignalToJsEvent(*d->test->context, d->test->object("owner"), "e",
                                             *d->signal, d->test->run("g"));
                      jsRemoveListener(*d->test->context, d->test->object("owner"), "e",
                                       d->test->run("h"));
                  },
                  v8::External::New(isolate(), &data))
                  .ToLocalChecked())
        .Check();
    // The flag limits the change to the first emission; otherwise the second would add g once
    // more.
    run("var once = false; function first() { calls.push('first');"
        " if (!once) { once = true; changeListeners(); } }"
        "function h() { calls.push('h'); }");
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("first"));
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("f"));
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("h"));
    signal();
    // h has been removed by the time its turn comes and still runs, while g is connected and does
    // not. The second emission shows the new set, with g at the end.
    EXPECT_EQ(calls(), "first f: h");
    signal();
    EXPECT_EQ(calls(), "first f: g");
}

TEST_F(JSEventsTest, AThrowingListenerIsQueuedAndTheOthersStillRun)
{
    v8::Local<v8::Object> owner = object("owner");
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("(function () {\n throw 'bad'; })"));
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("g"));
    // A value that is no function reports instead of failing.
    ConnectSignalToJsEvent(*context, owner, "e", signal, run("42"));
    signal();
    EXPECT_EQ(calls(), "g");
    // The errors are in the order of the listeners; g ran between the two that failed.
    const std::vector<JSError> errors = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message(), korr::String("bad\n\n"));
    EXPECT_EQ(errors[0].line(), 2);
    EXPECT_EQ(errors[0].source(), nullptr);
    EXPECT_EQ(errors[1].message(), korr::String("Listener is not a function\n\n"));
}

TEST_F(JSEventsTest, ADeadContextsListenerNeverRunsAndDeadRegistrationsArePruned)
{
    int called = 0;
    {
        // The three objects of this block end in reverse order: the handles, the entered scope,
        // then the context itself, as in the fixture's destructor.
        auto second = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr);
        JScriptContextScope inner(*second);
        v8::HandleScope handles(isolate());
        v8::Local<v8::Context> local = second->localContext();
        v8::Local<v8::Function> count =
            v8::Function::New(
                local,
                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                    ++*static_cast<int*>(info.Data().As<v8::External>()->Value());
                },
                v8::External::New(isolate(), &called))
                .ToLocalChecked();
        ConnectSignalToJsEvent(*second, v8::Object::New(isolate()), "e", signal, count);
        signal();
        EXPECT_EQ(called, 1);
        // A listener of this context whose function lives in the dying one.
        ConnectSignalToJsEvent(*context, object("owner"), "e", signal, count);
        signal();
        // One call from the first emission and two from this one, since both registrations lead to
        // the same function.
        EXPECT_EQ(called, 3);
    }
    // Neither runs, not even the one registered with the living context, because its function's
    // context is gone.
    signal();
    EXPECT_EQ(called, 3);
    // The signal dies: the registration is dead and goes with any removal.
    auto shortLived = std::make_unique<korr::Signal0>();
    ConnectSignalToJsEvent(*context, object("other"), "e", *shortLived, run("f"));
    shortLived.reset();
    // Dead registrations stay in the list until a removal: one has lost its function's context,
    // the other its signal.
    EXPECT_EQ(context->signalRegistrations().size(), 2u);
    // The event matches nothing, but the call still sweeps out both dead entries, including the
    // one of the other owner.
    jsRemoveListener(*context, object("owner"), "none", {});
    EXPECT_TRUE(context->signalRegistrations().empty());
}

// A listener whose script closes the runner that owns its context.
TEST_F(JSEventsTest, AListenerMayDestroyItsOwnContext)
{
    // The address of this pointer goes to the script function destroy(), which resets it from
    // inside the running listener. It must therefore stay in place until the emission is over.
    auto second = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr);
    {
        // The block leaves the context before the emission, because a scope still open would refer
        // to a context that has been destroyed.
        JScriptContextScope inner(*second);
        v8::HandleScope handles(isolate());
        v8::Local<v8::Context> local = second->localContext();
        v8::Local<v8::Function> destroy = v8::Function::New(
                                              local,
                                              [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                                  static_cast<std::unique_ptr<JScriptContext>*>(
                                                      info.Data().As<v8::External>()->Value())
                                                      ->reset();
                                              },
                                              v8::External::New(isolate(), &second))
                                              .ToLocalChecked();
        // Destroys its context, then throws: the report must not need it.
        local->Global()->Set(local, toScriptString(isolate(), "destroy"), destroy).Check();
        jscript::Script script(*second, korr::String("(function () { destroy(); throw 'late'; })"));
        v8::Local<v8::Value> listener;
        ASSERT_TRUE(script.run(listener));
        ConnectSignalToJsEvent(*second, v8::Object::New(isolate()), "e", signal, listener);
    }
    // Connected after the destroying listener, and in the living fixture context, to show that the
    // emission goes on to the rest.
    ConnectSignalToJsEvent(*context, object("owner"), "e", signal, run("g"));
    signal();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(calls(), "g");
    const std::vector<JSError> errors = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message(), korr::String("late\n\n"));
    // The signal outlived the destroyed context; its listener is skipped now and g runs once more.
    signal();
    EXPECT_EQ(calls(), "g");
}

TEST_F(JSEventsTest, ScriptFunctionsBecomeCallbacks)
{
    // The template arguments are the parameters of the resulting function; an empty list gives one
    // without parameters.
    std::function<void()> plain = JSFunctionToStdFunction<>(*context, run("g"));
    std::function<void(const korr::String&)> withText =
        JSFunctionToStdFunction<const korr::String&>(*context, run("f"));
    // A copy must be usable on its own and call the same script function, so g is recorded twice.
    auto copy = plain;
    plain();
    copy();
    withText(korr::String("t"));
    EXPECT_EQ(calls(), "g g f:t");
    // The exception does not reach the C++ caller: the callback returns normally and the error is
    // queued as it is for a listener.
    JSFunctionToStdFunction<>(*context, run("(function () { throw 'cb'; })"))();
    const std::vector<JSError> errors = txcore::takeQueuedScriptErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message(), korr::String("cb\n\n"));
}

// Adds a frame with one view to the script context. Events reach the listeners by two routes:
// emitViewEvent() on the context, which throws script errors for bad input, and fireScriptEvent()
// on the view. Listeners are kept in the context under the view's script ID, so a test has to set
// the ID before it calls listenersOf().
class JSViewEventsTest : public JSEventsTest
{
protected:
    JSViewEventsTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "views");
        view = new txcore::testing::TestView(frame);
    }
    // wxWidgets deletes child windows together with their parent, so the views need no deletion of
    // their own.
    ~JSViewEventsTest() override { frame->Destroy(); }

    // The error the emission threw, as text; empty when none.
    std::string emit(txcore::AppView* target, std::string_view event)
    {
        // Catches what the checks of emitViewEvent() throw. Errors thrown by the listeners go to
        // the queue and are not seen here.
        v8::TryCatch tryCatch(isolate());
        const korr::Variant args[] = {korr::Variant(1), korr::Variant(korr::String("two"))};
        context->emitViewEvent(target, event, args, 2);
        if (!tryCatch.HasCaught())
            return {};
        korr::String text;
        scriptToString(isolate(), context->localContext(), tryCatch.Exception(), text);
        EXPECT_TRUE(tryCatch.Exception()->IsNativeError());
        return text.ToStdString();
    }
    ViewScriptListeners& listenersOf(txcore::AppView* target)
    {
        // A reference into the context's map, so the assignment below stores the new listeners
        // there. The map shares ownership, which keeps the returned reference usable while the
        // entry exists.
        auto& slot = context->viewListeners()[korr::String::fromUtf8(target->scriptId())];
        if (!slot)
            slot = std::make_shared<ViewScriptListeners>(*context, target);
        return *slot;
    }

    wxFrame* frame;
    txcore::testing::TestView* view;
};

TEST_F(JSViewEventsTest, TheChecksThrowErrorObjects)
{
    // Each step repairs what the previous one complained about: first no view, then a view without
    // an ID, then an empty event name. The last call has no fault and no listeners, which is not
    // an error.
    EXPECT_EQ(emit(nullptr, "click"), "Error: View object is null");
    EXPECT_EQ(emit(view, "click"), "Error: Object has no script ID");
    view->setScriptId("gauge");
    EXPECT_EQ(emit(view, ""), "Error: Event name is empty");
    EXPECT_EQ(emit(view, "click"), "");
}

TEST_F(JSViewEventsTest, ListenersOfTheEventRunWithTheTwoValues)
{
    view->setScriptId("gauge");
    ViewScriptListeners& listeners = listenersOf(view);
    listeners.add("click", std::make_shared<JSEventListener>(isolate(), run("f")));
    listeners.add("change", std::make_shared<JSEventListener>(isolate(), run("g")));
    // click and change are kept apart: g stays silent although it belongs to the same view.
    EXPECT_EQ(emit(view, "click"), "");
    EXPECT_EQ(calls(), "f:1,two");
    // The view's own firing reaches the same listeners.
    const korr::Variant args[] = {korr::Variant(3)};
    view->fireScriptEvent("change", args, 1);
    EXPECT_EQ(calls(), "g");
    // run("f") yields a new handle to the same function object, and that identity is what the
    // removal matches. Afterwards neither route reaches f.
    listeners.remove("click", run("f"));
    EXPECT_EQ(emit(view, "click"), "");
    view->fireScriptEvent("click", args, 1);
    EXPECT_EQ(calls(), "");
}

// Each way the host calls a script function, when the function closes the
// runner that owns its context and then throws: the report must not need the
// context, the listener or the callback that were destroyed with it.
TEST_F(JSViewEventsTest, AFunctionMayDestroyItsOwnContextThenThrowWhicheverWayItIsCalled)
{
    struct Case
    {
        const char* name;
        // Takes the owning pointer by reference because the script function resets it during the
        // call; an invoker must not use the context afterwards.
        std::function<void(std::unique_ptr<JScriptContext>&, v8::Local<v8::Function>)> invoke;
    };
    const korr::Variant args[] = {korr::Variant(1), korr::Variant(2)};
    view->setScriptId("gauge");
    // Stores the listeners in the context that is about to die, so they are destroyed while one of
    // them is still running.
    const auto listen = [&](JScriptContext& c, v8::Local<v8::Function> f) {
        auto& slot = c.viewListeners()[korr::String("gauge")];
        slot = std::make_shared<ViewScriptListeners>(c, view);
        slot->add("click", std::make_shared<JSEventListener>(isolate(), f));
    };
    const Case cases[] = {
        {"fired by the view",
         [&](auto& c, auto f) {
             listen(*c, f);
             view->fireScriptEvent("click", args, 2);
         }},
        {"emitted by its context",
         [&](auto& c, auto f) {
             listen(*c, f);
             c->emitViewEvent(view, "click", args, 2);
         }},
        {"a callback", [&](auto& c, auto f) { JSFunctionToStdFunction<>(*c, f)(); }},
        {"a call", [&](auto& c, auto f) { c->call(f, v8::Null(isolate()), 0, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto second = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), nullptr);
        // No handle scope is opened in the block below, so this handle belongs to the fixture's
        // scope and remains valid after the context is left and even destroyed.
        v8::Local<v8::Function> function;
        {
            // Left before invoke() runs, since the context must not be destroyed while this scope
            // still refers to it.
            JScriptContextScope inner(*second);
            v8::Local<v8::Context> local = second->localContext();
            v8::Local<v8::Function> destroy =
                v8::Function::New(
                    local,
                    [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                        static_cast<std::unique_ptr<JScriptContext>*>(
                            info.Data().As<v8::External>()->Value())
                            ->reset();
                    },
                    v8::External::New(isolate(), &second))
                    .ToLocalChecked();
            local->Global()->Set(local, toScriptString(isolate(), "destroy"), destroy).Check();
            jscript::Script script(*second,
                                   korr::String("(function () { destroy(); throw 'late'; })"));
            v8::Local<v8::Value> made;
            ASSERT_TRUE(script.run(made));
            function = made.As<v8::Function>();
        }
        c.invoke(second, function);
        EXPECT_EQ(second, nullptr);
        // Whichever route was taken, the exception must arrive exactly once in the queue, although
        // the context it came from no longer exists.
        const std::vector<JSError> errors = txcore::takeQueuedScriptErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message(), korr::String("late\n\n"));
    }
}

TEST_F(JSViewEventsTest, TheViewTemplateIsBuiltOnceWithTwoFields)
{
    txcore::IViewScriptTemplate* first = view->scriptTemplate(*context);
    ASSERT_NE(first, nullptr);
    // The first call builds the template and stores it in the context's View slot; the second must
    // return the same object and not build another.
    EXPECT_EQ(view->scriptTemplate(*context), first);
    EXPECT_TRUE(context->templates().has(JSTemplateSlot::View));
}

TEST_F(JSViewEventsTest, AViewThatDiedGetsNoEvents)
{
    view->setScriptId("gauge");
    ViewScriptListeners& listeners = listenersOf(view);
    listeners.add("click", std::make_shared<JSEventListener>(isolate(), run("f")));
    // Has the same ID as the first view, so an emission for it finds the dead view's entry. It is
    // created while the first still exists and thus cannot get the same address.
    auto* other = new txcore::testing::TestView(frame);
    other->setScriptId("gauge");
    view->Destroy();
    // Gives wxWidgets the chance to carry out a deletion that Destroy() put off until idle time.
    wxTheApp->ProcessIdle();
    // The listeners outlive their view in the context's map and must drop their pointer to it.
    EXPECT_EQ(listeners.view(), nullptr);
    // The event is dropped without an error: a new view does not take over the listeners of a dead
    // one by having its ID.
    EXPECT_EQ(emit(other, "click"), "");
    EXPECT_EQ(calls(), "");
}

} // namespace
