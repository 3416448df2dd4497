/*
 * Ties application objects to script objects through a link in internal field 0 and a cast checker
 * in field 1. The wrap functions build a link and storeLink hands it to the script context the
 * object was made in; the link is freed when the wrapper is collected, is wrapped again or loses
 * its context. Whatever changes a field 0 also announces it through jsLinksChanged, because
 * receivers are cached by address. The JSCall conversions turn a failed conversion into a
 * JSPendingException and then check that the receiver survived any script code the conversion ran.
 */
#include "app/scripting/v8/JSBinding.h"

#include "app/scripting/v8/JSConvert.h"

#include <cxxabi.h>

#include <cstdlib>

// ---------------------------------------------------------------------------
// Cast checkers
// ---------------------------------------------------------------------------
JSCastChecker::~JSCastChecker() = default;

// Ignores the pointer and answers an empty result, which is what makes the plain base class usable
// as the refusing checker.
JSCastResult JSCastChecker::check(void*) const
{
    return {};
}

const JSCastChecker& JSCastChecker::refusing()
{
    // Wrappers keep the bare address of a checker in field 1 and never free it, so the checkers
    // handed out are statics that live on between calls.
    static const JSCastChecker checker;
    return checker;
}

const JSCastCheckerDynamic<korr::GuardedObject>& JSCastCheckerDynamic<korr::GuardedObject>::instance()
{
    static const JSCastCheckerDynamic checker;
    return checker;
}

const JSCastCheckerDynamic<wxWindow>& JSCastCheckerDynamic<wxWindow>::instance()
{
    static const JSCastCheckerDynamic checker;
    return checker;
}

const JSCastCheckerDynamic<vellora::MetaObject>& JSCastCheckerDynamic<vellora::MetaObject>::instance()
{
    static const JSCastCheckerDynamic checker;
    return checker;
}

// ---------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------
JSWrapperCacheEntry jsWrapperCache[kJSWrapperCacheSize];
// jsReadReceiverLink stamps the current value into every entry it writes, so entries noted before
// a change of the links can be told from later ones.
std::uint64_t jsLinkEpoch = 1;

namespace {

// Runs inside a collection, where the engine demands that the handle be reset and allows no other
// calls into it. Only the link is deleted here, not the application object it points to.
void onWrapperCollected(const v8::WeakCallbackInfo<JSWrapperLink>& info)
{
    JSWrapperLink* link = info.GetParameter();
    jsLinksChanged();
    link->wrapper.Reset();
    // releaseLink clears the owner, so a link already taken out of its context's list is not
    // unlinked a second time.
    if (link->owner)
        link->owner->releaseLink(link);
    delete link;
}

// Takes over the link: each way out either deletes it or leaves it in the owner's list, so callers
// must not touch it afterwards.
void storeLink(v8::Local<v8::Object> instance, JSWrapperLink* link, const JSCastChecker* checker)
{
    v8::Isolate* isolate = instance->GetIsolate();
    jscript::Context* owner = jscript::contextOfObject(instance);
    if (!owner) {
        delete link;
        throw korr::InternalException(L"A wrapped object must be made in a script context");
    }
    int fields = instance->InternalFieldCount();
    // An object without internal fields has no place for a link; it stays unwrapped and no error
    // is raised.
    if (fields < 1) {
        delete link;
        return;
    }
    jsLinksChanged(); // field 0 changes
    // A wrapper wrapped again drops its old link.
    v8::Local<v8::Value> old = instance->GetInternalField(0);
    // Both tests are needed: a fresh object's field is undefined and not an External, while a
    // wrapper that cutLinks left behind holds an External with a null pointer.
    if (old->IsExternal()) {
        if (auto* previous = static_cast<JSWrapperLink*>(old.As<v8::External>()->Value())) {
            // The weak handle goes first, so that the collection callback cannot come later with a
            // deleted link.
            previous->wrapper.Reset();
            if (previous->owner)
                previous->owner->releaseLink(previous);
            delete previous;
        }
    }
    // From here on cutLinks can find the link, should the context go before the wrapper does.
    owner->adoptLink(link);
    link->wrapper.Reset(isolate, instance);
    // Weak, so the link does not keep the wrapper alive; the link itself is the callback's
    // parameter.
    link->wrapper.SetWeak(link, onWrapperCollected, v8::WeakCallbackType::kParameter);
    instance->SetInternalField(0, v8::External::New(isolate, link));
    if (fields >= 2) {
        // Field 1 is written only here, so the link's copy stays exact.
        if (checker)
            instance->SetInternalField(
                1, v8::External::New(isolate, const_cast<JSCastChecker*>(checker)));
        // Read back from the field and not taken from the argument: for a fresh object wrapped
        // without a checker this gives the refusing one instead of null.
        link->checker = &jsCastChecker(instance);
    }
}

} // namespace

// Reads the link from the object itself and notes it in the cache. The field count comes back
// separately, so a caller can tell an object that cannot hold a link from one whose link is null.
JSWrapperLink* jsReadReceiverLink(v8::Isolate* isolate, v8::Local<v8::Object> object, int& fields)
{
    fields = object->InternalFieldCount();
    JSWrapperLink* link = fields >= 1 ? jsWrapperLink(object) : nullptr;
    // Only objects with a link are kept: a link's context watches the
    // collections of its isolate (jscript::Context), so the entry cannot
    // outlive the object at that address unnoticed.
    if (link) {
        // The handle points to a slot that holds the object's current heap address. A collection
        // may move the object, so the address is good only as long as the epoch stands.
        const std::uintptr_t address = *reinterpret_cast<const std::uintptr_t*>(*object);
        // The low three bits are dropped because they hardly differ between aligned objects:
        // addresses 0x1008 and 0x1010 give 513 and 514 before the modulo. Objects that share a
        // slot overwrite each other, which costs only a fresh lookup.
        jsWrapperCache[(address >> 3) % kJSWrapperCacheSize] = {address, isolate, link, fields,
                                                                jsLinkEpoch};
    }
    return link;
}

// The object must have at least two internal fields, as the engine does not tolerate an index out
// of range. A field that was never set or holds null gives the refusing checker, so callers need
// no null test.
const JSCastChecker& jsCastChecker(v8::Local<v8::Object> object)
{
    v8::Local<v8::Value> field = object->GetInternalField(1);
    if (field.IsEmpty() || !field->IsExternal())
        return JSCastChecker::refusing();
    auto* checker = static_cast<const JSCastChecker*>(field.As<v8::External>()->Value());
    return checker ? *checker : JSCastChecker::refusing();
}

void wrapGuardedObject(v8::Local<v8::Object> instance, korr::GuardedObject* object)
{
    auto* link = new JSWrapperLink;
    // base is an untyped pointer, so the kind and the checker must both name the very type that
    // was stored in it.
    link->kind = JSCastKind::GuardedObject;
    link->base = object;
    link->guard = object;
    storeLink(instance, link, &JSCastCheckerDynamic<korr::GuardedObject>::instance());
}

void wrapWindow(v8::Local<v8::Object> instance, wxWindow* window)
{
    auto* link = new JSWrapperLink;
    link->kind = JSCastKind::Window;
    link->base = window;
    link->window = window;
    storeLink(instance, link, &JSCastCheckerDynamic<wxWindow>::instance());
}

void wrapMetaObject(v8::Local<v8::Object> instance, vellora::MetaObject* item)
{
    auto* link = new JSWrapperLink;
    link->kind = JSCastKind::MetaObject;
    link->base = item;
    // base keeps the MetaObject address and guard the GuardedObject one. The two may differ by an
    // offset inside the object, so neither can stand in for the other.
    link->guard = static_cast<korr::GuardedObject*>(item);
    storeLink(instance, link, &JSCastCheckerDynamic<vellora::MetaObject>::instance());
}

// Sets neither guard nor window, so nothing here notices the end of the object; the caller has to
// see to its lifetime.
void wrapPlainPointer(v8::Local<v8::Object> instance, void* object)
{
    auto* link = new JSWrapperLink;
    link->kind = JSCastKind::None;
    link->base = object;
    storeLink(instance, link, nullptr);
}

void jscript::Context::installObject(v8::Local<v8::Object> parent, korr::GuardedObject* object,
                                     const char* name,
                                     v8::Local<v8::ObjectTemplate> objectTemplate)
{
    v8::Local<v8::Context> context = localContext(*this);
    // Must come before NewInstance, since only instances made afterwards get the fields storeLink
    // needs.
    objectTemplate->SetInternalFieldCount(2);
    v8::Local<v8::Object> instance = objectTemplate->NewInstance(context).ToLocalChecked();
    if (parent.IsEmpty())
        parent = context->Global();
    // A setter of the script's on the parent may throw; the exception is
    // then pending and the object is wrapped all the same.
    parent->Set(context, v8::String::NewFromUtf8(isolate_, name).ToLocalChecked(), instance)
        .FromMaybe(false);
    wrapGuardedObject(instance, object);
}

// ---------------------------------------------------------------------------
// Exceptions and names
// ---------------------------------------------------------------------------
void throwScriptException(v8::Isolate* isolate, const korr::String& text)
{
    // A run being terminated stays terminated: an exception thrown now
    // would replace the termination with one the script can catch.
    if (isolate->IsExecutionTerminating())
        return;
    isolate->ThrowException(toScriptString(isolate, text));
}

void throwCallFailure(v8::Isolate* isolate, JSCallFailure failure,
                      const korr::String& (*typeName)())
{
    // The type name is passed as a function, so it is worked out only for the one failure that
    // prints it.
    switch (failure) {
    case JSCallFailure::ArgumentCount:
        throwScriptException(isolate, korr::translate(L"Invalid number of arguments"));
        return;
    case JSCallFailure::Context:
        throwScriptException(isolate, korr::translate(L"Invalid context"));
        return;
    case JSCallFailure::ReceiverType:
        throwScriptException(isolate,
                             korr::String(korr::translate(L"Invalid object type, expected %0"))
                                 .arg(typeName())
                                 .str());
        return;
    }
}

// Two exceptions work together: the engine's is what the script sees, the C++ one unwinds the
// native frames up to the callback. In a run being terminated only the second is thrown.
void raiseScriptException(v8::Isolate* isolate, const korr::String& text)
{
    throwScriptException(isolate, text);
    throw JSPendingException();
}

korr::String jsDemangledTypeName(const char* mangled)
{
    int status = 0;
    // Returns a malloc'ed buffer, or null on failure, when the mangled name is used as it is. For
    // example, N4korr6StringE becomes korr::String. free accepts the null.
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    korr::String result(status == 0 && name ? name : mangled);
    std::free(name);
    return result;
}

korr::String jsPrivateCastMessage(const korr::String& typeName, const char* reason)
{
    // With type name X and the reason used by checkReceiver this reads "JSPrivateCast<X> failed:
    // Null internal field."
    return korr::String(L"JSPrivateCast<") + typeName + korr::String(L"> failed: ") +
           korr::String(reason);
}

void throwPrivateCastFailure(v8::Isolate* isolate, const korr::String& typeName, const char* reason)
{
    throwScriptException(isolate, jsPrivateCastMessage(typeName, reason));
}

// ---------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------
void jsAddMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* name,
                 v8::FunctionCallback callback)
{
    // Instances made from the template before this call do not gain the method.
    t->Set(isolate, name, v8::FunctionTemplate::New(isolate, callback));
}

void jsAddAccessor(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* name,
                   v8::AccessorNameGetterCallback getter, v8::AccessorNameSetterCallback setter)
{
    t->SetAccessor(v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), getter, setter);
}

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------
void JSCall::checkReceiver(v8::Local<v8::Value> converted) const
{
    // Only objects run code of the script's while they are converted.
    if (holder_.IsEmpty() || !converted->IsObject())
        return;
    // The toString or valueOf of an argument may destroy the application object behind the
    // receiver. The link is therefore looked up again after the conversion, and a null link or a
    // lost target raises before the caller can use the object. Receivers without internal fields
    // have nothing to check.
    int fields = 0;
    const JSWrapperLink* link = jsReceiverLink(isolate_, holder_, fields);
    if (fields < 1 || (link && link->target()))
        return;
    const korr::String name =
        typeName_ ? *typeName_ : (typeNameOf_ ? typeNameOf_() : korr::String());
    raiseScriptException(isolate_, jsPrivateCastMessage(name, "Null internal field."));
}

korr::String JSCall::string(int i) const
{
    // The conversion has left the engine's exception pending when it answers false, so only the
    // C++ exception is added. The order matters: checkReceiver must follow the conversion, whose
    // script code it guards against.
    korr::String out;
    if (!scriptToString(isolate_, current(), value(i), out))
        throw JSPendingException();
    checkReceiver(value(i));
    return out;
}

std::string JSCall::utf8(int i) const
{
    std::string out;
    if (!scriptToUtf8(isolate_, current(), value(i), out))
        throw JSPendingException();
    checkReceiver(value(i));
    return out;
}

std::int32_t JSCall::convertedInt(v8::Local<v8::Value> v) const
{
    std::int32_t out = 0;
    if (!scriptToInt(current(), v, out))
        throw JSPendingException();
    checkReceiver(v);
    return out;
}

std::uint32_t JSCall::convertedUInt(v8::Local<v8::Value> v) const
{
    std::uint32_t out = 0;
    if (!scriptToUInt(current(), v, out))
        throw JSPendingException();
    checkReceiver(v);
    return out;
}

// Truth conversion runs no script code and cannot fail, so neither an exception nor a receiver
// check is needed.
bool JSCall::toBool(int i) const
{
    return value(i)->BooleanValue(isolate_);
}

int JSCall::optionalFlag(int i) const
{
    // Three answers: 2 when the argument was not passed, otherwise 1 or 0. An undefined passed
    // explicitly counts as passed and gives 0.
    if (i >= count_)
        return 2;
    return toBool(i) ? 1 : 0;
}

vellora::Var JSCall::var(int i) const
{
    vellora::Var out;
    if (!scriptToVar(isolate_, current(), value(i), out))
        throw JSPendingException();
    checkReceiver(value(i));
    return out;
}

korr::Variant JSCall::variant(int i) const
{
    korr::Variant out;
    // Reading an object calls its getters, so here too the receiver may be gone afterwards.
    if (!scriptToVariant(isolate_, current(), value(i), out))
        throw JSPendingException();
    checkReceiver(value(i));
    return out;
}

korr::automation::Variant JSCall::automationVariant(int i) const
{
    // No receiver check, because this conversion only looks at the value's type and runs none of
    // the script's code.
    korr::automation::Variant out;
    if (!scriptToAutomationVariant(isolate_, current(), value(i), out))
        throw JSPendingException();
    return out;
}
