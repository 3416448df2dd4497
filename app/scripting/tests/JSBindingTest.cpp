// Wrapped objects and member callbacks: argument, context and receiver
// checks, the private cast's messages, application exceptions as plain-text
// script exceptions, and wrappers that outlive their objects.
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/v8/JSBinding.h"

#include "ecu/objects/Category.h"
#include "ecu/objects/Option.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using scripttest::isolate;

class Gauge : public korr::GuardedObject
{
public:
    int value = 7;
    int twice(int x) const { return 2 * x; }
};

class Dial : public korr::GuardedObject
{
public:
    korr::String label = L"dial";
};

void TxJs_Gauge_twice(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 1, [](Gauge& self, const JSCall& call) {
        call.result(self.twice(call.toInt(0)));
    });
}

void TxJs_Gauge_fail(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 1, [](Gauge&, const JSCall& call) {
        std::string kind = call.utf8(0);
        if (kind == "korr")
            throw korr::Exception(L"Gauge is off line");
        if (kind == "std")
            throw std::runtime_error("out of range: 12");
        if (kind == "other")
            throw 42;
        call.result(true);
    });
}

void TxJs_Gauge_add(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 1, [](Gauge& self, const JSCall& call) {
        int x = call.toInt(0);
        call.result(self.value + x);
    });
}

// The number argument back as a double, and argument 0 as unsigned.
void TxJs_Gauge_number(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 1, [](Gauge&, const JSCall& call) {
        call.result(call.value(0).As<v8::Number>()->Value());
    });
}

void TxJs_Gauge_unsigned(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 1, [](Gauge&, const JSCall& call) { call.result(call.toUInt(0)); });
}

// Runs a script of its own that is terminated, then fails.
void TxJs_Gauge_nested(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 0, [](Gauge&, const JSCall& call) {
        v8::Isolate* iso = call.isolate();
        iso->TerminateExecution();
        v8::Local<v8::Script> script;
        if (v8::Script::Compile(call.current(), toScriptString(iso, L"for (;;) {}")).ToLocal(&script))
            (void)script->Run(call.current()).IsEmpty();
        throw korr::Exception(L"nested run failed");
    });
}

void TxJs_Gauge_value_get(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    jsGetter<Gauge>(info, [](Gauge& self, const JSCall& call) { call.result(self.value); });
}

void TxJs_Gauge_value_set(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                          const v8::PropertyCallbackInfo<void>& info)
{
    jsSetter<Gauge>(value, info, [](Gauge& self, const JSCall& call) {
        self.value = call.toInt(0);
    });
}

struct GaugeScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst;
    static inline int registrations = 0;
    static void registerMembers(v8::Isolate* iso, v8::Local<v8::ObjectTemplate> t)
    {
        ++registrations;
        jsAddMethod(iso, t, "twice", TxJs_Gauge_twice);
        jsAddMethod(iso, t, "fail", TxJs_Gauge_fail);
        jsAddMethod(iso, t, "add", TxJs_Gauge_add);
        jsAddMethod(iso, t, "nested", TxJs_Gauge_nested);
        jsAddMethod(iso, t, "number", TxJs_Gauge_number);
        jsAddMethod(iso, t, "unsigned", TxJs_Gauge_unsigned);
        jsAddAccessor(iso, t, "value", TxJs_Gauge_value_get, TxJs_Gauge_value_set);
        jsAddAccessor(iso, t, "reading", TxJs_Gauge_value_get);
    }
};

void TxJs_Dial_label_get(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    jsGetter<Dial>(info, [](Dial& self, const JSCall& call) { call.result(self.label); });
}

struct DialScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst + 1;
    static void registerMembers(v8::Isolate* iso, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddAccessor(iso, t, "label", TxJs_Dial_label_get);
    }
};

void TxJs_Gauge_flags(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 0, [](Gauge&, const JSCall& call) {
        korr::String text;
        for (int i = 0; i < 3; ++i)
            text += korr::String(std::to_wstring(call.optionalFlag(i)));
        call.result(text);
    });
}

struct FlagsScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst + 2;
    static void registerMembers(v8::Isolate* iso, v8::Local<v8::ObjectTemplate> t)
    {
        GaugeScript::registerMembers(iso, t); // a derived type carries its base's members
        jsAddMethod(iso, t, "flags", TxJs_Gauge_flags);
    }
};

// ECU items and windows: the script object reads the item's class through
// the matching checker.
template <class T>
void TxJs_Item_kind(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<T>(info, 0, [](T&, const JSCall& call) { call.result(jsTypeName<T>()); });
}

struct OptionScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst + 3;
    static void registerMembers(v8::Isolate* iso, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddMethod(iso, t, "option", TxJs_Item_kind<vellora::Option>);
        jsAddMethod(iso, t, "item", TxJs_Item_kind<vellora::MetaObject>);
        jsAddMethod(iso, t, "category", TxJs_Item_kind<vellora::Category>);
        jsAddMethod(iso, t, "panel", TxJs_Item_kind<wxPanel>);
    }
};

class JSBindingTest : public scripttest::ScriptContextTest
{
protected:
    void install(const char* name, korr::GuardedObject* object,
                 v8::Local<v8::ObjectTemplate> t)
    {
        context().installObject({}, object, name, t);
    }
    template <class Script>
    void installAs(const char* name, korr::GuardedObject* object)
    {
        install(name, object, context().templates().get<Script>());
    }
};

TEST_F(JSBindingTest, MembersReachTheObject)
{
    Gauge gauge;
    installAs<GaugeScript>("gauge", &gauge);
    EXPECT_EQ(runText("gauge.twice(21)"), "42");
    EXPECT_EQ(runText("gauge.value"), "7");
    EXPECT_EQ(runText("gauge.value = 12; gauge.reading"), "12");
    EXPECT_EQ(gauge.value, 12);
    // A read-only property has no setter: the assignment changes nothing.
    EXPECT_EQ(runText("gauge.reading = 3; gauge.value"), "12");
}

TEST_F(JSBindingTest, TemplateIsBuiltOncePerContext)
{
    int before = GaugeScript::registrations;
    v8::Local<v8::ObjectTemplate> a = context().templates().get<GaugeScript>();
    v8::Local<v8::ObjectTemplate> b = context().templates().get<GaugeScript>();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(GaugeScript::registrations, before + 1);
}

TEST_F(JSBindingTest, CallbackChecksAndExceptions)
{
    Gauge gauge;
    Dial dial;
    installAs<GaugeScript>("gauge", &gauge);
    installAs<DialScript>("dial", &dial);
    struct Case
    {
        const char* source;
        const char* expected;
    } cases[] = {
        {"gauge.twice()", "<threw: Invalid number of arguments>"},
        {"gauge.twice.call(dial, 1)", "<threw: Invalid object type, expected (anonymous namespace)::Gauge>"},
        {"gauge.twice.call({}, 1)", "<threw: Invalid object type, expected (anonymous namespace)::Gauge>"},
        {"gauge.fail('korr')", "<threw: Gauge is off line>"},
        {"gauge.fail('std')", "<threw: out of range: 12>"},
        {"gauge.fail('other')", "<threw: Unknown application exception>"},
        {"gauge.fail('none')", "true"},
        // The thrown value is the text itself, not an error object.
        {"try { gauge.fail('korr') } catch (e) { typeof e }", "string"},
        // A conversion that throws stops the call with that exception.
        {"gauge.twice({valueOf() { throw 'bad number' }})", "<threw: bad number>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runText(c.source), c.expected) << c.source;
}

// Arguments through the engine's conversions, numbers back whole or not.
TEST_F(JSBindingTest, NumbersInAndOut)
{
    Gauge gauge;
    installAs<GaugeScript>("gauge", &gauge);
    struct Case
    {
        const char* source;
        const char* expected;
    } cases[] = {
        {"gauge.twice(-21)", "-42"},
        {"gauge.twice(2.9)", "4"},
        {"gauge.twice('4')", "8"},
        {"gauge.twice(2 ** 32 + 3)", "6"},
        {"gauge.twice(null)", "0"},
        // Integers read inline: -0 and whole heap numbers as the engine
        // converts them.
        {"gauge.add(-0)", "7"},
        {"gauge.add(Math.sqrt(4))", "9"},
        {"gauge.add(-2147483648)", "-2147483641"},
        {"gauge.add({valueOf() { return 5 }})", "12"},
        {"gauge.unsigned(-0)", "0"},
        {"gauge.unsigned(2147483647)", "2147483647"},
        {"gauge.unsigned(2147483648)", "2147483648"},
        {"gauge.unsigned(2 ** 32)", "0"},
        {"gauge.unsigned(-1)", "4294967295"},
        {"gauge.unsigned(4294967295)", "4294967295"},
        {"gauge.unsigned(7.5)", "7"},
        {"gauge.number(3)", "3"},
        {"gauge.number(0.5)", "0.5"},
        {"1 / gauge.number(-0)", "-Infinity"},
        {"gauge.number(-2147483648)", "-2147483648"},
        {"gauge.number(2147483648)", "2147483648"},
        {"gauge.number(-2147483649)", "-2147483649"},
        {"gauge.number(2147483647)", "2147483647"},
        {"gauge.number(2147483647.5)", "2147483647.5"},
        {"gauge.number(-2147483648.5)", "-2147483648.5"},
        {"gauge.number(NaN)", "NaN"},
        {"gauge.number(-Infinity)", "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runText(c.source), c.expected) << c.source;
}

TEST_F(JSBindingTest, PrivateCastMessages)
{
    Gauge gauge;
    installAs<GaugeScript>("gauge", &gauge);
    v8::Local<v8::Object> wrapper = run("gauge").As<v8::Object>();
    struct Case
    {
        std::function<void()> cast;
        const char* expected;
    } cases[] = {
        {[&] { EXPECT_EQ(JSPrivateCast<Dial>(isolate(), wrapper), nullptr); },
         "JSPrivateCast<(anonymous namespace)::Dial> failed: Invalid object type."},
        {[&] { EXPECT_EQ(JSPrivateCast<Gauge>(isolate(), v8::Local<v8::Value>()), nullptr); },
         "JSPrivateCast<(anonymous namespace)::Gauge> failed: Value is not an object."},
        {[&] {
             v8::Local<v8::Object> empty = context().templates().get<DialScript>()
                                               ->NewInstance(local())
                                               .ToLocalChecked();
             EXPECT_EQ(JSPrivateCast<Dial>(isolate(), empty), nullptr);
         },
         "JSPrivateCast<(anonymous namespace)::Dial> failed: Null internal field."},
    };
    for (const auto& c : cases) {
        v8::TryCatch tryCatch(isolate());
        c.cast();
        ASSERT_TRUE(tryCatch.HasCaught()) << c.expected;
        korr::String text;
        scriptToString(isolate(), local(), tryCatch.Exception(), text);
        EXPECT_EQ(text.ToStdString(), c.expected);
    }
    {
        v8::TryCatch tryCatch(isolate());
        EXPECT_EQ(JSPrivateCast<Gauge>(isolate(), wrapper), &gauge);
        EXPECT_FALSE(tryCatch.HasCaught());
        // No internal field: null, and nothing thrown.
        EXPECT_EQ(JSPrivateCast<Gauge>(isolate(), v8::Object::New(isolate())), nullptr);
        EXPECT_FALSE(tryCatch.HasCaught());
    }
}

TEST_F(JSBindingTest, FixedMessagesPassTheTranslationHook)
{
    Gauge gauge;
    installAs<GaugeScript>("gauge", &gauge);
    std::string count;
    std::string type;
    std::string cast;
    {
        const korr::TranslationDelegateHook::Scope german([](const korr::String& text) {
            if (text == L"Invalid number of arguments")
                return korr::String(L"Falsche Anzahl von Argumenten");
            if (text == L"Invalid object type, expected %0")
                return korr::String(L"Falscher Objekttyp, erwartet %0");
            return text;
        });
        count = runText("gauge.twice()");
        type = runText("gauge.twice.call({}, 1)");
        cast = runText("gauge.twice.call(Object.create(gauge), 1)");
    }
    EXPECT_EQ(count, "<threw: Falsche Anzahl von Argumenten>");
    EXPECT_EQ(type, "<threw: Falscher Objekttyp, erwartet (anonymous namespace)::Gauge>");
    EXPECT_EQ(cast, type);
}

// Members on an object without internal fields: getters give null without an
// exception, methods refuse the receiver.
TEST_F(JSBindingTest, ObjectWithoutInternalFields)
{
    v8::Local<v8::ObjectTemplate> bare = v8::ObjectTemplate::New(isolate());
    GaugeScript::registerMembers(isolate(), bare);
    setGlobal("bare", bare->NewInstance(local()).ToLocalChecked());
    EXPECT_EQ(runText("bare.value === null"), "true");
    EXPECT_EQ(runText("bare.twice(1)"),
              "<threw: Invalid object type, expected (anonymous namespace)::Gauge>");
}

// With one internal field the pointer is taken as it is, without a checker.
TEST_F(JSBindingTest, OneInternalFieldIsUnchecked)
{
    Gauge gauge;
    v8::Local<v8::ObjectTemplate> t = v8::ObjectTemplate::New(isolate());
    t->SetInternalFieldCount(1);
    GaugeScript::registerMembers(isolate(), t);
    v8::Local<v8::Object> o = t->NewInstance(local()).ToLocalChecked();
    wrapPlainPointer(o, &gauge);
    setGlobal("plain", o);
    EXPECT_EQ(runText("plain.twice(4)"), "8");
    EXPECT_EQ(runText("plain.value"), "7");
}

// A script that keeps a wrapper past its object's life reads nothing freed:
// the link in field 0 is dead, so the cast reports a null field (which a
// method replaces by its receiver message).
TEST_F(JSBindingTest, WrapperOfADeadObject)
{
    auto gauge = std::make_unique<Gauge>();
    installAs<GaugeScript>("gauge", gauge.get());
    EXPECT_EQ(runText("var kept = gauge; kept.twice(2)"), "4");
    gauge.reset();
    EXPECT_EQ(runText("kept.twice(2)"),
              "<threw: Invalid object type, expected (anonymous namespace)::Gauge>");
    EXPECT_EQ(runText("kept.value"),
              "<threw: JSPrivateCast<(anonymous namespace)::Gauge> failed: Null internal field.>");
    EXPECT_EQ(runText("kept.value = 5"),
              "<threw: JSPrivateCast<(anonymous namespace)::Gauge> failed: Null internal field.>");
}

// An argument's valueOf ends the receiver's life in the middle of the call:
// the member does not run on the freed object.
std::unique_ptr<Gauge>* g_dropped = nullptr;

TEST_F(JSBindingTest, ArgumentConversionThatEndsTheReceiver)
{
    setGlobal("drop", v8::Function::New(local(), [](const v8::FunctionCallbackInfo<v8::Value>&) {
                          g_dropped->reset();
                      }).ToLocalChecked());
    const std::string dead =
        "<threw: JSPrivateCast<(anonymous namespace)::Gauge> failed: Null internal field.>";
    struct Case
    {
        const char* source;
        std::string expected;
    } cases[] = {
        {"gauge.add({valueOf() { return 1 }})", "8"},
        {"gauge.add({valueOf() { drop(); return 1 }})", dead},
        {"gauge.value = {valueOf() { drop(); return 1 }}", dead},
        {"gauge.fail({toString() { drop(); return 'none' }})", dead},
    };
    for (const auto& c : cases) {
        auto gauge = std::make_unique<Gauge>();
        g_dropped = &gauge;
        installAs<GaugeScript>("gauge", gauge.get());
        EXPECT_EQ(runText(c.source), c.expected) << c.source;
    }
    g_dropped = nullptr;
}

// A member failing while the run is being terminated (a watchdog ending a
// long script) does not turn the termination into a catchable exception.
TEST_F(JSBindingTest, TerminationIsNotReplacedByAnApplicationException)
{
    Gauge gauge;
    installAs<GaugeScript>("gauge", &gauge);
    {
        v8::TryCatch tryCatch(isolate());
        v8::Local<v8::Script> script =
            v8::Script::Compile(local(), toScriptString(isolate(),
                                                        L"try { gauge.nested() } catch (e) { 'caught' }"))
                .ToLocalChecked();
        EXPECT_TRUE(script->Run(local()).IsEmpty());
        EXPECT_TRUE(tryCatch.HasTerminated());
    }
    isolate()->CancelTerminateExecution();
    EXPECT_EQ(runText("gauge.twice(3)"), "6");
}

TEST_F(JSBindingTest, DerivedTypeAndOptionalFlags)
{
    Gauge gauge;
    installAs<FlagsScript>("gauge", &gauge);
    EXPECT_EQ(runText("gauge.twice(2)"), "4");
    EXPECT_EQ(runText("gauge.flags()"), "222");
    EXPECT_EQ(runText("gauge.flags(true, 0)"), "102");
}

TEST_F(JSBindingTest, ReceiverMadeOutsideAScriptContext)
{
    Gauge gauge;
    v8::Local<v8::ObjectTemplate> t = context().templates().get<GaugeScript>();
    // Made in an engine context of no jscript::Context: it cannot be wrapped,
    // and its members find no context.
    v8::Local<v8::Context> foreign = v8::Context::New(isolate());
    v8::Local<v8::Object> stray = t->NewInstance(foreign).ToLocalChecked();
    EXPECT_THROW(wrapGuardedObject(stray, &gauge), korr::InternalException);
    setGlobal("stray", stray);
    EXPECT_EQ(runText("stray.twice(1)"), "<threw: Invalid context>");
}

TEST_F(JSBindingTest, ItemWrappersAreKeptOnTheirHolder)
{
    vellora::Option option;
    v8::Local<v8::Object> holder = v8::Object::New(isolate());
    int made = 0;
    auto make = [&] {
        ++made;
        return jsWrapMetaObject<OptionScript>(context(), &option).As<v8::Value>();
    };
    v8::Local<v8::Value> first = jsReuseItemWrapper(isolate(), holder, 5, make);
    v8::Local<v8::Value> second = jsReuseItemWrapper(isolate(), holder, 5, make);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(made, 1);
    setGlobal("holder", holder);
    EXPECT_EQ(runText("Object.keys(holder).join()"), "_object_5");
    jsReuseItemWrapper(isolate(), holder, -1, make);
    EXPECT_EQ(runText("Object.keys(holder).join()"), "_object_5,_object_-1");
}

// Setters a script defined for the names the host uses cannot stop the host:
// the item wrapper is still kept on its holder, the object still wrapped.
TEST_F(JSBindingTest, ScriptSettersDoNotBreakWrapping)
{
    vellora::Option option;
    run("Object.defineProperty(Object.prototype, '_object_5', {set(v) { throw 'trap' }});"
        "Object.defineProperty(globalThis, 'gauge', {set(v) { throw 'no gauge' },"
        "                                             configurable: true});");
    v8::Local<v8::Object> holder = v8::Object::New(isolate());
    auto make = [&] { return jsWrapMetaObject<OptionScript>(context(), &option).As<v8::Value>(); };
    {
        v8::TryCatch tryCatch(isolate());
        v8::Local<v8::Value> first = jsReuseItemWrapper(isolate(), holder, 5, make);
        EXPECT_TRUE(first == jsReuseItemWrapper(isolate(), holder, 5, make));
        EXPECT_FALSE(tryCatch.HasCaught());
    }
    Gauge gauge;
    v8::TryCatch tryCatch(isolate());
    installAs<GaugeScript>("gauge", &gauge);
    EXPECT_TRUE(tryCatch.HasCaught());
}

TEST_F(JSBindingTest, MetaObjectsAndWindowsCastThroughTheirCheckers)
{
    auto option = std::make_unique<vellora::Option>();
    setGlobal("option", jsWrapMetaObject<OptionScript>(context(), option.get()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "script test");
    auto* panel = new wxPanel(frame);
    v8::Local<v8::Object> window = jsNewInstance<OptionScript>(context());
    wrapWindow(window, panel);
    setGlobal("window", window);
    const std::string notAnOption = "<threw: Invalid object type, expected vellora::Option>";
    struct Case
    {
        const char* source;
        std::string expected;
    } cases[] = {
        {"option.option()", "vellora::Option"},
        {"option.item()", "vellora::MetaObject"},
        {"option.category()", "<threw: Invalid object type, expected vellora::Category>"},
        {"option.panel()", "<threw: Invalid object type, expected wxPanel>"},
        {"window.panel()", "wxPanel"},
        {"window.option()", notAnOption},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runText(c.source), c.expected) << c.source;

    // A replaced definition or a closed window: the wrappers see dead links.
    option.reset();
    delete panel;
    frame->Destroy();
    EXPECT_EQ(runText("option.option()"), notAnOption);
    EXPECT_EQ(runText("window.panel()"), "<threw: Invalid object type, expected wxPanel>");
    v8::TryCatch tryCatch(isolate());
    EXPECT_EQ(JSPrivateCast<vellora::Option>(isolate(), run("option")), nullptr);
    korr::String text;
    scriptToString(isolate(), local(), tryCatch.Exception(), text);
    EXPECT_EQ(text, L"JSPrivateCast<vellora::Option> failed: Null internal field.");
}

// A wrapper handed to another context outlives the context it was made in:
// its link is cut, not freed under it.
TEST(JSBindingLifetime, WrapperOutlivesItsContext)
{
    v8::Isolate* iso = isolate();
    Gauge gauge;
    auto first = std::make_unique<jscript::Context>(iso);
    jscript::Context second(iso);
    v8::HandleScope handles(iso);
    {
        JScriptContextScope scope(*first);
        first->installObject({}, &gauge, "gauge", first->templates().get<GaugeScript>());
        v8::Local<v8::Value> wrapper =
            jscript::localContext(*first)->Global()->Get(jscript::localContext(*first),
                                                         toScriptString(iso, L"gauge")).ToLocalChecked();
        JScriptContextScope inner(second);
        jscript::localContext(second)->Global()
            ->Set(jscript::localContext(second), toScriptString(iso, L"kept"), wrapper)
            .Check();
        EXPECT_EQ(first->linkCount(), 1u);
    }
    first.reset();
    JScriptContextScope scope(second);
    v8::Local<v8::Context> local = jscript::localContext(second);
    v8::TryCatch tryCatch(iso);
    v8::Local<v8::Script> script =
        v8::Script::Compile(local, toScriptString(iso, L"kept.twice(1)")).ToLocalChecked();
    EXPECT_TRUE(script->Run(local).IsEmpty());
    ASSERT_TRUE(tryCatch.HasCaught());
    korr::String text;
    scriptToString(iso, local, tryCatch.Exception(), text);
    // The wrapper's creation context is gone: the receiver has no context.
    EXPECT_EQ(text, L"Invalid context");
}

// A script closes what owns its context (a view closing itself): the rest
// of the run finds no context instead of the freed one.
std::unique_ptr<jscript::Context>* g_closing = nullptr;

void TxJs_Gauge_close(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Gauge>(info, 0, [](Gauge&, const JSCall&) { g_closing->reset(); });
}

struct CloserScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst + 4;
    static void registerMembers(v8::Isolate* iso, v8::Local<v8::ObjectTemplate> t)
    {
        GaugeScript::registerMembers(iso, t);
        jsAddMethod(iso, t, "close", TxJs_Gauge_close);
    }
};

TEST(JSBindingLifetime, ContextDestroyedWhileItsScriptRuns)
{
    v8::Isolate* iso = isolate();
    Gauge gauge;
    auto context = std::make_unique<jscript::Context>(iso);
    g_closing = &context;
    // The runner's scope is left after the context is gone.
    JScriptContextScope scope(*context);
    v8::HandleScope handles(iso);
    v8::Local<v8::Context> local = jscript::localContext(*context);
    context->installObject({}, &gauge, "gauge", context->templates().get<CloserScript>());
    v8::TryCatch tryCatch(iso);
    v8::Local<v8::Script> script =
        v8::Script::Compile(local, toScriptString(iso, L"var kept = gauge; gauge.close(); kept.twice(1)"))
            .ToLocalChecked();
    EXPECT_TRUE(script->Run(local).IsEmpty());
    EXPECT_EQ(context, nullptr);
    ASSERT_TRUE(tryCatch.HasCaught());
    korr::String text;
    scriptToString(iso, local, tryCatch.Exception(), text);
    EXPECT_EQ(text, L"Invalid context");
    g_closing = nullptr;
}

// Scopes nest; the inner context is destroyed inside its scope, and the outer
// one is current again when the inner scope is left.
TEST(JSBindingLifetime, ScopeOfADestroyedContextLeavesTheEngineContext)
{
    v8::Isolate* iso = isolate();
    jscript::Context outer(iso);
    JScriptContextScope outerScope(outer);
    v8::HandleScope handles(iso);
    {
        auto inner = std::make_unique<jscript::Context>(iso);
        JScriptContextScope innerScope(*inner);
        inner.reset();
    }
    EXPECT_TRUE(iso->GetEnteredOrMicrotaskContext() == jscript::localContext(outer));
}

// A wrapper wrapped again reaches its new object, also right after a call
// on it.
TEST_F(JSBindingTest, WrapperWrappedAgain)
{
    Gauge first;
    Gauge second;
    second.value = 20;
    installAs<GaugeScript>("gauge", &first);
    EXPECT_EQ(runText("gauge.add(1)"), "8");
    wrapGuardedObject(run("gauge").As<v8::Object>(), &second);
    EXPECT_EQ(runText("gauge.add(1)"), "21");
    EXPECT_EQ(runText("gauge.value"), "20");
}

// Calls on many wrappers, with collections that move them and free some
// between the calls, each reach their own object.
TEST_F(JSBindingTest, WrappersReachTheirObjectsAcrossCollections)
{
    std::vector<std::unique_ptr<Gauge>> gauges;
    v8::Local<v8::ObjectTemplate> t = context().templates().get<GaugeScript>();
    auto wrapMore = [&](int count) {
        v8::Local<v8::Array> list = v8::Array::New(isolate(), count);
        for (int i = 0; i < count; ++i) {
            gauges.push_back(std::make_unique<Gauge>());
            gauges.back()->value = static_cast<int>(gauges.size());
            v8::Local<v8::Object> o = t->NewInstance(local()).ToLocalChecked();
            wrapGuardedObject(o, gauges.back().get());
            // What the object holds, as a plain property that no member reads.
            o->Set(local(), toScriptString(isolate(), L"expected"),
                   v8::Integer::New(isolate(), gauges.back()->value))
                .Check();
            list->Set(local(), std::uint32_t(i), o).Check();
        }
        return list;
    };
    setGlobal("kept", wrapMore(40));
    const char* check = "kept.every(g => g.add(0) === g.expected && g.value === g.expected)";
    EXPECT_EQ(runText(check), "true");
    {
        v8::HandleScope inner(isolate());
        wrapMore(200); // garbage at once
    }
    isolate()->LowMemoryNotification();
    EXPECT_EQ(runText(check), "true");
    run("kept = kept.filter((g, i) => i % 2)");
    isolate()->LowMemoryNotification();
    setGlobal("more", wrapMore(40));
    EXPECT_EQ(runText("kept = kept.concat(more); kept.length"), "60");
    EXPECT_EQ(runText(check), "true");
    // A collection moves a wrapper just called away, and an object that is
    // no wrapper is made where it was: calls on that object are refused.
    run("var all = []");
    for (int i = 0; i < 20; ++i) {
        isolate()->LowMemoryNotification();
        {
            v8::HandleScope inner(isolate());
            setGlobal("fresh", wrapMore(1)->Get(local(), 0).ToLocalChecked());
        }
        EXPECT_EQ(runText("all.push(fresh); fresh.add(0) === fresh.expected"), "true") << i;
        isolate()->LowMemoryNotification();
        {
            v8::HandleScope inner(isolate());
            // Made as the wrapper was: after an array of one.
            v8::Local<v8::Array> list = v8::Array::New(isolate(), 1);
            v8::Local<v8::Object> stray = t->NewInstance(local()).ToLocalChecked();
            list->Set(local(), 0, stray).Check();
            setGlobal("stray", stray);
        }
        EXPECT_EQ(runText("fresh.add.call(stray, 0)"),
                  "<threw: Invalid object type, expected (anonymous namespace)::Gauge>")
            << i;
    }
    EXPECT_EQ(runText("kept = all; " + std::string(check)), "true");
}

// Collected wrappers free their links.
TEST_F(JSBindingTest, CollectedWrappersReleaseTheirLinks)
{
    Gauge gauge;
    v8::Local<v8::ObjectTemplate> t = context().templates().get<GaugeScript>();
    {
        v8::HandleScope inner(isolate());
        for (int i = 0; i < 100; ++i) {
            v8::Local<v8::Object> o = t->NewInstance(local()).ToLocalChecked();
            wrapGuardedObject(o, &gauge);
        }
    }
    EXPECT_EQ(context().linkCount(), 100u);
    isolate()->LowMemoryNotification();
    EXPECT_LT(context().linkCount(), 100u);
}

// The address an object has now (what the binding notes wrappers by).
std::uintptr_t addressOf(v8::Local<v8::Object> object)
{
    return *reinterpret_cast<const std::uintptr_t*>(*object);
}

void countScavenge(v8::Isolate*, v8::GCType, v8::GCCallbackFlags, void* data)
{
    ++*static_cast<int*>(data);
}

// A young wrapper, just called, is moved by a collection of the young
// generation; plain objects are then made until one sits where the wrapper
// was. The binding takes that object for what it is, not for the wrapper.
TEST_F(JSBindingTest, ObjectAtTheOldPlaceOfAWrapperMovedByAScavenge)
{
    Gauge gauge;
    isolate()->LowMemoryNotification(); // no earlier wrapper dies meanwhile
    int scavenges = 0;
    isolate()->AddGCPrologueCallback(countScavenge, &scavenges, v8::kGCTypeScavenge);
    bool found = false;
    // The engine does not always make an object at that place again soon
    // (a wrapper may be promoted, a page given back): then another wrapper.
    for (int attempt = 0; attempt < 20 && !found; ++attempt) {
        v8::HandleScope attemptScope(isolate());
        v8::Local<v8::Object> wrapper = jsNewInstance<GaugeScript>(context());
        wrapGuardedObject(wrapper, &gauge);
        EXPECT_EQ(JSPrivateCast<Gauge>(isolate(), wrapper), &gauge);
        const std::uintptr_t was = addressOf(wrapper);
        for (int i = 0; i < 1'000'000 && !found; ++i) {
            v8::HandleScope inner(isolate());
            if (i % 7 == 0) // shifts the next objects by a word now and then
                (void)v8::Array::New(isolate(), i % 5);
            v8::Local<v8::Object> plain = v8::Object::New(isolate());
            if (addressOf(wrapper) == was || addressOf(plain) != was)
                continue;
            found = true;
            v8::TryCatch tryCatch(isolate());
            EXPECT_EQ(JSPrivateCast<Gauge>(isolate(), plain), nullptr);
            EXPECT_FALSE(tryCatch.HasCaught());
            EXPECT_EQ(JSPrivateCast<Gauge>(isolate(), wrapper), &gauge);
        }
    }
    isolate()->RemoveGCPrologueCallback(countScavenge, &scavenges);
    EXPECT_GE(scavenges, 1);
    EXPECT_TRUE(found) << "no object was made at a wrapper's old place";
}

// A guarded object whose base class runs a script while it is destroyed,
// when the derived parts are already gone but the guard still lives.
class Announcer : public korr::GuardedObject
{
public:
    std::function<void()> gone;
    ~Announcer() override
    {
        if (gone)
            gone();
    }
};

class Meter : public Announcer
{
public:
    std::vector<int> readings{4, 5, 6};
};

void TxJs_Meter_first(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<Meter>(info, 0, [](Meter& self, const JSCall& call) {
        call.result(self.readings.front());
    });
}

struct MeterScript
{
    static constexpr int kTemplateSlot = JSTemplateSlot::TestFirst + 5;
    static void registerMembers(v8::Isolate* iso, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddMethod(iso, t, "first", TxJs_Meter_first);
    }
};

// The cast a link keeps from an earlier call does not reach the derived
// object once its destructor has run.
TEST_F(JSBindingTest, CallFromADestructorAfterTheDerivedPartIsGone)
{
    auto meter = std::make_unique<Meter>();
    installAs<MeterScript>("meter", meter.get());
    EXPECT_EQ(runText("meter.first() + meter.first()"), "8");
    std::string during;
    meter->gone = [&] { during = runText("meter.first()"); };
    meter.reset();
    EXPECT_EQ(during, "<threw: Invalid object type, expected (anonymous namespace)::Meter>");
    EXPECT_EQ(runText("meter.first()"),
              "<threw: Invalid object type, expected (anonymous namespace)::Meter>");
}

} // namespace
