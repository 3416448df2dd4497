/*
 * Exposes a native site handle to a script as an object with one reading and one writing method,
 * and places that object in the context's global scope under a given name. Both methods pass
 * through a shared wrapper that checks the call before their bodies convert arguments and reach
 * the native object. The handle is wrapped by reference, so it has to outlive the script calls
 * that are meant to succeed.
 */
#include "app/scripting/v8/ScriptedMetaObjectScript.h"

#include "app/scripting/ScriptedMetaObject.h"
#include "app/scripting/v8/JSBinding.h"

namespace txcore {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Checks the argument count and the receiver, then runs body(self, call),
// whose argument conversions are checked; a failed check leaves its
// exception pending.
template <class Body>
void scriptedMethod(const Info& info, int required, Body&& body)
{
    // The argument count is tested before the receiver, so a short call on a wrong object reports
    // the count. Only a minimum is enforced, and at most three arguments are passed on: a fourth
    // is ignored.
    v8::Isolate* isolate = info.GetIsolate();
    if (info.Length() < required) {
        throwScriptException(
            isolate, korr::String(korr::translate(
                                      L"Invalid number of arguments. got %0, expected at least %1"))
                         .arg(info.Length())
                         .arg(required)
                         .str());
        return;
    }
    const korr::String& typeName = jsTypeName<ScriptedMetaObject>();
    ScriptedMetaObject* self = JSPrivateCast<ScriptedMetaObject>(isolate, info.Holder());
    if (!self) {
        // An object without internal fields is of no native class at all.
        if (info.Holder()->InternalFieldCount() < 1)
            throwScriptException(isolate, jsPrivateCastMessage(typeName, "Invalid object type."));
        return; // otherwise the cast's exception stands
    }
    v8::Local<v8::Value> args[3];
    const int count = std::min(info.Length(), 3);
    for (int i = 0; i < count; ++i)
        args[i] = info[i];
    v8::ReturnValue<v8::Value> result = info.GetReturnValue();
    JSCall call(isolate, jscript::contextOfObject(info.Holder()), args, count, &result);
    call.watchReceiver(info.Holder(), &typeName);
    jsGuard(isolate, [&] { body(*self, call); });
}

void TxJs_ScriptedMetaObject_getReal(const Info& info)
{
    // The indices are converted in statements of their own because C++ leaves the evaluation order
    // of function arguments open. Conversion can run script code, so x has to come before y.
    scriptedMethod(info, 2, [](ScriptedMetaObject& self, const JSCall& call) {
        const std::int32_t x = call.toInt(0);
        const std::int32_t y = call.toInt(1);
        call.result(self.valueAt(x, y));
    });
}

void TxJs_ScriptedMetaObject_setReal(const Info& info)
{
    // All three conversions precede the write, so one that throws leaves the site unchanged. The
    // script gets the object's own answer, false for a refused site.
    scriptedMethod(info, 3, [](ScriptedMetaObject& self, const JSCall& call) {
        const vellora::Var value = call.var(0);
        const std::int32_t x = call.toInt(1);
        const std::int32_t y = call.toInt(2);
        call.result(self.setValueAt(value, x, y));
    });
}

} // namespace

v8::Local<v8::Object> newScriptedMetaObject(jscript::Context& context, ScriptedMetaObject& object)
{
    v8::Isolate* isolate = context.isolate();
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::ObjectTemplate> t = v8::ObjectTemplate::New(isolate);
    // An instance's field count is fixed when it is created, so the fields are reserved on the
    // template before NewInstance.
    t->SetInternalFieldCount(2);
    jsAddMethod(isolate, t, "getReal", TxJs_ScriptedMetaObject_getReal);
    jsAddMethod(isolate, t, "setReal", TxJs_ScriptedMetaObject_setReal);
    v8::Local<v8::Object> instance;
    if (!t->NewInstance(jscript::localContext(context)).ToLocal(&instance))
        throw JSPendingException();
    wrapGuardedObject(instance, &object);
    return scope.Escape(instance);
}

bool installScriptedMetaObject(jscript::Context& context, ScriptedMetaObject& object,
                               const char* name)
{
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> local = jscript::localContext(context);
    v8::Local<v8::String> key;
    if (!v8::String::NewFromUtf8(isolate, name).ToLocal(&key))
        return false;
    // CreateDataProperty defines the property directly, without running a setter the script may
    // have put on that name. The C++ exception is turned into false here; a V8 exception behind it
    // stays pending for the caller's TryCatch.
    try {
        return local->Global()
            ->CreateDataProperty(local, key, newScriptedMetaObject(context, object))
            .FromMaybe(false);
    } catch (const JSPendingException&) {
        return false;
    }
}

} // namespace txcore
