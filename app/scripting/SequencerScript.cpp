/*
 * Binds the sequencer's environment and the item running the script to two script globals. A
 * script call enters a static callback, which has the receiver and argument count checked by the
 * shared method wrapper, converts the arguments and then calls the native interface. Item
 * properties are reached through a property model built anew for each call, so no property pointer
 * is kept between calls. Errors inside a callback travel as C++ exceptions over a pending V8
 * exception.
 */
#include "app/scripting/SequencerScript.h"

#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/scripting/v8/ViewScriptTypes.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"

using txcore::ISequencerScriptEnv;
using txcore::ISequencerScriptItem;

namespace {

// The pause after a trace: an asynchronous script sleeps 50 ms serving the
// user interface; a script cancelled meanwhile ends silently.
void pauseAfterTrace(v8::Isolate* isolate)
{
    // Without a monitor scope the script is synchronous, and there is nothing to wait for.
    if (!txcore::AsyncScriptMonitorScope::current())
        return;
    // A false answer means the script was cancelled. Script code cannot catch a termination, so a
    // try block around the trace call does not keep the script going. The C++ exception then
    // leaves the callback body at once.
    if (!txcore::AsyncScriptMonitorScope::sleepCurrent(txcore::AsyncScriptMonitorScope::kYieldMs)) {
        isolate->ThrowException(v8::External::New(isolate, nullptr));
        isolate->TerminateExecution();
        throw JSPendingException();
    }
}

void TxJs_Sequencer_trace(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptEnv>(info, 1, [](ISequencerScriptEnv& env, const JSCall& call) {
        env.trace(call.string(0));
        pauseAfterTrace(call.isolate());
    });
}
void TxJs_Sequencer_clearTrace(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptEnv>(info, 0, [](ISequencerScriptEnv& env, const JSCall& call) {
        env.clearTrace();
        pauseAfterTrace(call.isolate());
    });
}
void TxJs_Sequencer_get(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptEnv>(info, 1, [](ISequencerScriptEnv& env, const JSCall& call) {
        const korr::String name = call.string(0);
        // The variable is looked up by existence first, so a script gets undefined for an unknown
        // name instead of whatever the environment returns for one.
        if (env.hasVariable(name))
            call.result(env.variable(name));
        else
            call.setResult(v8::Undefined(call.isolate()));
    });
}
void TxJs_Sequencer_has(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptEnv>(info, 1, [](ISequencerScriptEnv& env, const JSCall& call) {
        call.result(env.hasVariable(call.string(0)));
    });
}
void TxJs_Sequencer_set(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // The name is converted before the value, in argument order, and the variable is touched only
    // after both have succeeded.
    jsMethod<ISequencerScriptEnv>(info, 2, [](ISequencerScriptEnv& env, const JSCall& call) {
        const korr::String name = call.string(0);
        env.setVariable(name, call.variant(1));
    });
}
void TxJs_Sequencer_unset(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptEnv>(info, 1, [](ISequencerScriptEnv& env, const JSCall& call) {
        env.unsetVariable(call.string(0));
    });
}
void TxJs_Sequencer_gotoItem(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptEnv>(info, 1, [](ISequencerScriptEnv& env, const JSCall& call) {
        const korr::String name = call.string(0);
        // A jump target is stored by name, so the name has to identify exactly one item. A count
        // of 0 and a count of 2 or more raise different messages, and both are checked while the
        // script can still handle the error. Storing the target does not itself stop the script.
        const int count = env.countItemsNamed(name);
        if (count == 0)
            raiseScriptException(
                call.isolate(),
                korr::String(korr::translate(L"Goto: Item '%0' not found.")).arg(name).str());
        if (count > 1)
            raiseScriptException(
                call.isolate(),
                korr::String(korr::translate(L"There are multiple items named '%0'."))
                    .arg(name)
                    .str());
        env.setGotoTarget(name);
    });
}

// Searches depth first, a node before its children, so with duplicate ids the first one in tree
// order wins. A node without a property is still descended into, which lets grouping nodes appear
// anywhere. The result belongs to the model and must not be used after the model is gone.
korr::Property* findById(const korr::PropertyNode* node, const korr::String& id)
{
    if (!node)
        return nullptr;
    if (korr::Property* p = node->property.get())
        if (p->id() == id)
            return p;
    for (const auto& child : node->children)
        if (korr::Property* found = findById(child.get(), id))
            return found;
    return nullptr;
}

void TxJs_SequencerItem_getProperty(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptItem>(info, 1, [](ISequencerScriptItem& item, const JSCall& call) {
        const korr::String id = call.string(0);
        // The item fills a local model that lives until the end of the call, so the value has to
        // be handed to the result here. An unknown id gives undefined, not an exception.
        korr::PropertyModel model;
        item.defineProperties(model);
        if (korr::Property* p = findById(model.root(), id))
            call.result(p->value());
        else
            call.setResult(v8::Undefined(call.isolate()));
    });
}
void TxJs_SequencerItem_setProperty(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptItem>(info, 2, [](ISequencerScriptItem& item, const JSCall& call) {
        const korr::String id = call.string(0);
        // The value is converted before the model is built, so a failing conversion leaves the
        // item untouched. Writing goes through the property the item defined, and an unknown id is
        // ignored without an exception.
        const korr::Variant value = call.variant(1);
        korr::PropertyModel model;
        item.defineProperties(model);
        if (korr::Property* p = findById(model.root(), id))
            p->setValue(value);
    });
}
// Unlike the environment's trace, this one does not pause afterwards, so it is no cancellation
// point for an asynchronous script.
void TxJs_SequencerItem_trace(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<ISequencerScriptItem>(info, 1, [](ISequencerScriptItem& item, const JSCall& call) {
        item.trace(call.string(0));
    });
}

struct JSSequencerScriptType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::Sequencer;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
    {
        // The View members meet the cast failure here: the environment is
        // no view (its view is the global "view").
        JSViewScriptType::registerMembers(isolate, t);
        jsAddMethod(isolate, t, "trace", &TxJs_Sequencer_trace);
        jsAddMethod(isolate, t, "clearTrace", &TxJs_Sequencer_clearTrace);
        jsAddMethod(isolate, t, "get", &TxJs_Sequencer_get);
        jsAddMethod(isolate, t, "has", &TxJs_Sequencer_has);
        jsAddMethod(isolate, t, "set", &TxJs_Sequencer_set);
        jsAddMethod(isolate, t, "unset", &TxJs_Sequencer_unset);
        jsAddMethod(isolate, t, "gotoItem", &TxJs_Sequencer_gotoItem);
    }
};

struct JSSequencerItemScriptType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::SequencerItem;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
    {
        jsAddMethod(isolate, t, "getProperty", &TxJs_SequencerItem_getProperty);
        jsAddMethod(isolate, t, "setProperty", &TxJs_SequencerItem_setProperty);
        jsAddMethod(isolate, t, "trace", &TxJs_SequencerItem_trace);
    }
};

// The caller must have entered the context and opened a handle scope, because the wrapper and the
// key are local handles. Failures of the key or of Set are fatal through ToLocalChecked and Check;
// only a JSPendingException from creating the wrapper can reach the caller's catch.
template <class Type>
void setWrapped(JScriptContext& context, const char* name, korr::GuardedObject* object)
{
    if (!object)
        return;
    v8::Isolate* isolate = context.isolate();
    v8::Local<v8::Object> wrapper = jsNewInstance<Type>(context);
    wrapGuardedObject(wrapper, object);
    const v8::Local<v8::Context> local = context.localContext();
    local->Global()
        ->Set(local, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), wrapper)
        .Check();
}

} // namespace

namespace txcore {

void installSequencerGlobals(JScriptContext& context, korr::GuardedObject* environment,
                             korr::GuardedObject* item)
{
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    // The TryCatch keeps V8's pending exception from reaching code outside, and the catch below
    // ends the matching C++ exception. Both globals share one try block, so when the first wrapper
    // fails the second is not attempted.
    v8::TryCatch tryCatch(isolate);
    try {
        setWrapped<JSSequencerScriptType>(context, "sequencer", environment);
        setWrapped<JSSequencerItemScriptType>(context, "item", item);
    } catch (const JSPendingException&) {
    }
}

} // namespace txcore
