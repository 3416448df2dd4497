#pragma once
// How application objects become script objects and script calls reach them.
//
// A wrapped object is an instance of its script type's template with two
// internal fields: field 0 an external value holding a JSWrapperLink (a
// guarded link to the application object), field 1 an external value
// holding the JSCastChecker of the object's base class. The link goes dead
// with its object, so a script that keeps a wrapper past the object's life
// gets "JSPrivateCast<%0> failed: Null internal field." instead of freed
// memory. Links belong to the context the wrapper was made in: collected
// wrappers free theirs, and the context cuts the rest when it is destroyed.
//
// Member callbacks (TxJs_<Type>_<member>) go through jsMethod, jsGetter and
// jsSetter, which check the arguments, the context and the receiver and turn
// application exceptions into plain-text script exceptions. Only the
// scripting host's own files include this.
#include "app/scripting/JSContext.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"

#include <v8.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// ---------------------------------------------------------------------------
// Cast checkers
// ---------------------------------------------------------------------------
enum class JSCastKind : int
{
    None = 0,
    GuardedObject = 1,
    Window = 2,
    MetaObject = 3,
};

struct JSCastResult
{
    void* pointer = nullptr;
    JSCastKind kind = JSCastKind::None;
};

// Refuses every cast.
class JSCastChecker
{
public:
    virtual ~JSCastChecker();
    virtual JSCastResult check(void* pointer) const;
    static const JSCastChecker& refusing();
};

// The stored pointer is a B; one checker per B for the whole process.
template <class B>
class JSCastCheckerDynamic;

#define KORR_JS_CAST_CHECKER(Base, Kind)                                                   \
    template <>                                                                            \
    class JSCastCheckerDynamic<Base> : public JSCastChecker                                \
    {                                                                                      \
    public:                                                                                \
        JSCastResult check(void* pointer) const override { return {pointer, Kind}; }      \
        static const JSCastCheckerDynamic& instance();                                    \
    }
KORR_JS_CAST_CHECKER(korr::GuardedObject, JSCastKind::GuardedObject);
KORR_JS_CAST_CHECKER(wxWindow, JSCastKind::Window);
KORR_JS_CAST_CHECKER(vellora::MetaObject, JSCastKind::MetaObject);
#undef KORR_JS_CAST_CHECKER

// ---------------------------------------------------------------------------
// The link in field 0
// ---------------------------------------------------------------------------
struct JSWrapperLink
{
    // What a member call reads comes first, within one cache line.
    JSCastKind kind = JSCastKind::None;
    // The object as its base class (GuardedObject, wxWindow or MetaObject),
    // valid while the guard or the weak reference says it lives. A link of
    // kind None holds an untracked pointer.
    void* base = nullptr;
    korr::GuardedPtr<korr::GuardedObject> guard;
    // The context the wrapper was made in (its creation context).
    jscript::Context* owner = nullptr;
    // What field 1 of the wrapper holds (the refusing checker when it holds
    // none), kept here so that a cast reads one field, not two.
    const JSCastChecker* checker = nullptr;
    // The last cast that passed, by the key of its type (jsCastKey), the
    // object's class when it passed (the vtable pointer at `base`) and its
    // result. The object and checker stay for the life of the link, but the
    // class does not: while the object is destroyed, its derived parts are
    // gone before the guard dies, and a script run from a destructor must not
    // reach them through a cast made before.
    mutable const void* castType = nullptr;
    mutable const void* castClass = nullptr;
    mutable void* cast = nullptr;

    wxWeakRef<wxWindow> window;
    v8::Global<v8::Object> wrapper; // weak: the engine's collection frees the link
    JSWrapperLink* previous = nullptr;
    JSWrapperLink* next = nullptr;

    // The base-class pointer; null once the object died.
    void* target() const
    {
        switch (kind) {
        case JSCastKind::GuardedObject:
        case JSCastKind::MetaObject:
            return guard.isValid() ? base : nullptr;
        case JSCastKind::Window:
            return window.get() ? base : nullptr;
        case JSCastKind::None:
            return base;
        }
        return nullptr;
    }
};

// The link in field 0 of an object with at least one internal field; null
// when the field holds none (never wrapped, or cut with its context).
inline JSWrapperLink* jsWrapperLink(v8::Local<v8::Object> object)
{
    v8::Local<v8::Value> field = object->GetInternalField(0);
    if (field.IsEmpty() || !field->IsExternal())
        return nullptr;
    return static_cast<JSWrapperLink*>(field.As<v8::External>()->Value());
}

// Field 0 of a wrapper (given its field count is at least 1): the live
// object's base-class pointer, or null for a null or dead link.
inline void* jsLinkTarget(v8::Local<v8::Object> object)
{
    JSWrapperLink* link = jsWrapperLink(object);
    return link ? link->target() : nullptr;
}
// The checker in field 1 (the refusing one when the field holds none).
const JSCastChecker& jsCastChecker(v8::Local<v8::Object> object);

// The links of the wrappers met lately, by the object's address (what two
// handles hold when they are ==), so that calls on them (a script loop on
// one object) read no engine field. The engine moves objects only in its
// garbage collections; jsLinkEpoch changes with each collection, each write
// of a field 0 and each freed link, and ends every entry made before. Main
// thread only, as all scripting.
struct JSWrapperCacheEntry
{
    std::uintptr_t object = 0;
    v8::Isolate* isolate = nullptr;
    JSWrapperLink* link = nullptr;
    int fields = 0;
    std::uint64_t epoch = 0;
};
inline constexpr std::size_t kJSWrapperCacheSize = 16;
extern JSWrapperCacheEntry jsWrapperCache[kJSWrapperCacheSize];
extern std::uint64_t jsLinkEpoch; // never 0, which no entry holds
inline void jsLinksChanged()
{
    ++jsLinkEpoch;
}

// The object's internal field count in `fields` and the link in its field 0:
// null when it has no field or the field holds none.
JSWrapperLink* jsReadReceiverLink(v8::Isolate* isolate, v8::Local<v8::Object> object, int& fields);
[[gnu::always_inline]] inline JSWrapperLink*
jsReceiverLink(v8::Isolate* isolate, v8::Local<v8::Object> object, int& fields)
{
    const std::uintptr_t address = *reinterpret_cast<const std::uintptr_t*>(*object);
    const JSWrapperCacheEntry& entry = jsWrapperCache[(address >> 3) % kJSWrapperCacheSize];
    if (entry.object == address && entry.epoch == jsLinkEpoch && entry.isolate == isolate) {
        fields = entry.fields;
        return entry.link;
    }
    return jsReadReceiverLink(isolate, object, fields);
}

// Stores a link to the object in field 0 and the checker of its base class
// in field 1 (when the instance has two fields). The instance must have been
// made in a context of a jscript::Context (korr::InternalException otherwise).
void wrapGuardedObject(v8::Local<v8::Object> instance, korr::GuardedObject* object);
void wrapWindow(v8::Local<v8::Object> instance, wxWindow* window);
void wrapMetaObject(v8::Local<v8::Object> instance, vellora::MetaObject* item);
// An untracked pointer in field 0 and nothing in field 1 (objects with one
// internal field; the cast returns the pointer unchecked).
void wrapPlainPointer(v8::Local<v8::Object> instance, void* object);

// ---------------------------------------------------------------------------
// Script exceptions
// ---------------------------------------------------------------------------
// Throws the text itself (a string value, not an error object).
void throwScriptException(v8::Isolate* isolate, const korr::String& text);
inline void throwScriptException(const v8::FunctionCallbackInfo<v8::Value>& info,
                                 const korr::String& text)
{
    throwScriptException(info.GetIsolate(), text);
}

// Unwinds a member callback after a script exception was thrown; the
// callback wrappers catch it and return with the exception pending.
struct JSPendingException
{};

// Throws the script exception and unwinds with JSPendingException.
[[noreturn]] void raiseScriptException(v8::Isolate* isolate, const korr::String& text);

// The readable name of a C++ type ("vellora::EcuChannel").
korr::String jsDemangledTypeName(const char* mangled);
template <class T>
const korr::String& jsTypeName()
{
    static const korr::String name = jsDemangledTypeName(typeid(T).name());
    return name;
}

// ---------------------------------------------------------------------------
// Private cast
// ---------------------------------------------------------------------------
korr::String jsPrivateCastMessage(const korr::String& typeName, const char* reason);
// Throws the private cast's script exception (kept out of the casts' code).
[[gnu::cold]] void throwPrivateCastFailure(v8::Isolate* isolate, const korr::String& typeName,
                                           const char* reason);

template <class T>
T* jsCastFrom(const JSCastResult& r)
{
    switch (r.kind) {
    case JSCastKind::GuardedObject:
        return dynamic_cast<T*>(static_cast<korr::GuardedObject*>(r.pointer));
    case JSCastKind::Window:
        return dynamic_cast<T*>(static_cast<wxWindow*>(r.pointer));
    case JSCastKind::MetaObject:
        return dynamic_cast<T*>(static_cast<vellora::MetaObject*>(r.pointer));
    case JSCastKind::None:
        break;
    }
    return nullptr;
}

// One key per type, for the casts a link remembers.
template <class T>
const void* jsCastKey()
{
    static char key;
    return &key;
}

// The cast of an object with `fields` internal fields (at least 1) whose
// field 0 holds `link` (null when it holds none).
template <class T>
[[gnu::always_inline]] inline T* jsPrivateCastLink(v8::Isolate* isolate, const JSWrapperLink* link,
                                                   int fields)
{
    void* base = link ? link->target() : nullptr;
    if (!base) [[unlikely]] {
        throwPrivateCastFailure(isolate, jsTypeName<T>(), "Null internal field.");
        return nullptr;
    }
    if (fields == 1)
        return static_cast<T*>(base);
    // A checker passes only polymorphic bases (GuardedObject, wxWindow,
    // MetaObject): the first word is the vtable pointer, which changes with
    // the dynamic type. An untracked pointer never has a kept cast, so its
    // memory is not read.
    auto objectClass = [base] { return *static_cast<const void* const*>(base); };
    if (link->castType == jsCastKey<T>() && link->castClass == objectClass())
        return static_cast<T*>(link->cast);
    const JSCastChecker& checker = link->checker ? *link->checker : JSCastChecker::refusing();
    T* typed = jsCastFrom<T>(checker.check(base));
    if (!typed) [[unlikely]] {
        throwPrivateCastFailure(isolate, jsTypeName<T>(), "Invalid object type.");
        return nullptr;
    }
    link->castType = jsCastKey<T>();
    link->castClass = objectClass();
    link->cast = typed;
    return typed;
}

// The application object of a wrapper: null without an exception when the
// object has no internal field; a script exception and null for a null or
// dead link ("Null internal field.") or a checker or cast that refuses T
// ("Invalid object type.").
template <class T>
[[gnu::always_inline]] inline T* JSPrivateCast(v8::Isolate* isolate, v8::Local<v8::Object> object)
{
    int fields = 0;
    JSWrapperLink* link = jsReceiverLink(isolate, object, fields);
    if (fields < 1)
        return nullptr;
    return jsPrivateCastLink<T>(isolate, link, fields);
}

// As above for a value: "Value is not an object." for an empty handle or a
// value that is no object.
template <class T>
T* JSPrivateCast(v8::Isolate* isolate, v8::Local<v8::Value> value)
{
    if (value.IsEmpty() || !value->IsObject()) {
        throwPrivateCastFailure(isolate, jsTypeName<T>(), "Value is not an object.");
        return nullptr;
    }
    return JSPrivateCast<T>(isolate, value.As<v8::Object>());
}

// ---------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------
// The template slots of the script types. A script type is a class with
//     static constexpr int kTemplateSlot = JSTemplateSlot::...;
//     static void registerMembers(v8::Isolate*, v8::Local<v8::ObjectTemplate>);
// whose registration first calls its base type's registerMembers.
namespace JSTemplateSlot {
enum : int
{
    App,
    Window,
    View,
    Wizard,
    Sequencer,
    SequencerItem,
    Scope,
    Ecu,
    EcuDefinition,
    EcuItemCollection,
    EcuItem,
    EcuItemIndexed,
    EcuObject,
    EcuObjectScaled,
    EcuChannel,
    EcuOption,
    EcuTable,
    EcuMap,
    EcuChannelTable,
    EcuString,
    EcuRegion,
    EcuLogMap,
    EcuLogMapTarget,
    EcuCategory,
    EcuUserScalar,
    // The collections of the definition's item kinds beside the maps' (the
    // slot EcuItemCollection); channels and parameters share one.
    EcuTableCollection,
    EcuOptionCollection,
    EcuChannelCollection,
    EcuChannelTableCollection,
    EcuStringCollection,
    EcuLogMapCollection,
    EcuLogMapTargetCollection,
    EcuRegionCollection,
    EcuCategoryCollection,
    EcuUserScalarCollection,
    // The view kinds with members of their own.
    WizardListView,
    UnitPreferenceView,
    UnitSelector,
    Label,
    Dial,
    OptionEditor,
    NumberEdit,
    SignalGenerator,
    SensorCalibrationView,
    Notes,
    ComboBox,
    CheckBox,
    RadioButton,
    ToggleButton,
    Button,
    MetaModelView,
    // Further script types add their line here; tests use the last slots.
    TestFirst = 60,
    Count = 66,
};
}

class JSObjectTemplateCache
{
public:
    static constexpr int kSlotCount = JSTemplateSlot::Count;

    explicit JSObjectTemplateCache(v8::Isolate* isolate) : isolate_(isolate) {}
    ~JSObjectTemplateCache() { reset(); }
    JSObjectTemplateCache(const JSObjectTemplateCache&) = delete;
    JSObjectTemplateCache& operator=(const JSObjectTemplateCache&) = delete;

    // The type's template, built on first use: two internal fields, then the
    // type's members. Needs a handle scope.
    template <class ScriptType>
    v8::Local<v8::ObjectTemplate> get()
    {
        static_assert(ScriptType::kTemplateSlot >= 0 && ScriptType::kTemplateSlot < kSlotCount);
        v8::Global<v8::ObjectTemplate>& slot = slots_[ScriptType::kTemplateSlot];
        if (!slot.IsEmpty())
            return slot.Get(isolate_);
        v8::Local<v8::ObjectTemplate> t = v8::ObjectTemplate::New(isolate_);
        t->SetInternalFieldCount(2);
        ScriptType::registerMembers(isolate_, t);
        slot.Reset(isolate_, t);
        return t;
    }
    bool has(int slot) const { return !slots_[slot].IsEmpty(); }
    void reset()
    {
        for (auto& slot : slots_)
            slot.Reset();
    }

private:
    v8::Isolate* isolate_;
    v8::Global<v8::ObjectTemplate> slots_[kSlotCount];
};

// A method (engine defaults: no data, no signature, length 0).
void jsAddMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* name,
                 v8::FunctionCallback callback);
// An accessor property; read-only without a setter.
void jsAddAccessor(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* name,
                   v8::AccessorNameGetterCallback getter,
                   v8::AccessorNameSetterCallback setter = nullptr);

// A new instance of the script type's template in the context (entered).
// When the engine makes none (its stack is exhausted, the run is being
// terminated) its exception is pending and JSPendingException unwinds.
template <class ScriptType>
v8::Local<v8::Object> jsNewInstance(jscript::Context& context)
{
    v8::Local<v8::Context> local = jscript::localContext(context);
    v8::Local<v8::Object> instance;
    if (!context.templates().get<ScriptType>()->NewInstance(local).ToLocal(&instance))
        throw JSPendingException();
    return instance;
}

// A wrapper of an ECU item of the script type.
template <class ScriptType>
v8::Local<v8::Object> jsWrapMetaObject(jscript::Context& context, vellora::MetaObject* item)
{
    v8::Local<v8::Object> o = jsNewInstance<ScriptType>(context);
    wrapMetaObject(o, item);
    return o;
}

// The wrapper kept on `holder` for an item with that definition index
// (property "_object_<index>"), made by `make` and stored on first request.
template <class Make>
v8::Local<v8::Value> jsReuseItemWrapper(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                                        int index, Make&& make);

// ---------------------------------------------------------------------------
// Member callbacks
// ---------------------------------------------------------------------------
// The arguments and the result of one call. Conversions that fail leave a
// script exception pending and unwind with JSPendingException.
class JSCall
{
public:
    // A method call: the arguments are the call's.
    JSCall(const v8::FunctionCallbackInfo<v8::Value>& info, jscript::Context* context,
           v8::ReturnValue<v8::Value>* result)
        : isolate_(info.GetIsolate()), context_(context), info_(&info), count_(info.Length()),
          result_(result)
    {}
    // An accessor: `count` values at `args`.
    JSCall(v8::Isolate* isolate, jscript::Context* context, const v8::Local<v8::Value>* args,
           int count, v8::ReturnValue<v8::Value>* result)
        : isolate_(isolate), context_(context), args_(args), count_(count), result_(result)
    {}

    v8::Isolate* isolate() const { return isolate_; }
    // The receiver's context (null in accessors: they do not look it up).
    jscript::Context* context() const { return context_; }
    v8::Local<v8::Context> current() const { return isolate_->GetCurrentContext(); }

    int count() const { return count_; }
    // Undefined at or past the argument count.
    v8::Local<v8::Value> value(int i) const
    {
        if (info_)
            return (*info_)[i]; // undefined past the count
        return i < count_ ? args_[i] : v8::Local<v8::Value>(v8::Undefined(isolate_));
    }
    korr::String string(int i) const;
    std::string utf8(int i) const;
    std::int32_t toInt(int i) const
    {
        // An integer converts to itself and runs no script code.
        v8::Local<v8::Value> v = value(i);
        return v->IsInt32() ? v.As<v8::Int32>()->Value() : convertedInt(v);
    }
    std::uint32_t toUInt(int i) const
    {
        v8::Local<v8::Value> v = value(i);
        return v->IsUint32() ? v.As<v8::Uint32>()->Value() : convertedUInt(v);
    }
    bool toBool(int i) const;
    // 2 when absent, else 0 or 1.
    int optionalFlag(int i) const;
    vellora::Var var(int i) const;
    korr::Variant variant(int i) const;
    korr::automation::Variant automationVariant(int i) const;

    void setResult(v8::Local<v8::Value> value) const
    {
        if (result_)
            result_->Set(value);
    }
    template <class T>
    void result(const T& value) const
    {
        if constexpr (std::is_same_v<T, double>)
            resultNumber(value);
        else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                           std::is_same_v<T, std::uint32_t>) {
            // The engine's own setters: small integers and booleans need no
            // handle.
            if (result_)
                result_->Set(value);
        } else
            setResult(toScript(isolate_, value));
    }
    // A number; one with an integer value that fits 32 bits (not -0) is set
    // as that integer, which is the same script value without a heap number.
    void resultNumber(double value) const
    {
        if (!result_)
            return;
        if (value >= -2147483648.0 && value <= 2147483647.0) {
            const auto integer = static_cast<std::int32_t>(value);
            if (integer == value && (integer != 0 || !std::signbit(value))) {
                result_->Set(integer);
                return;
            }
        }
        result_->Set(value);
    }
    void resultNull() const
    {
        if (result_)
            result_->SetNull();
    }

    // The wrapper the call works on. Converting an object argument runs the
    // script's code (valueOf, toString, getters), which may end the object's
    // life: the conversions then raise "JSPrivateCast<%0> failed: Null
    // internal field." before the member can touch it.
    // `typeName` is the receiver's expected type for the message, or gives
    // it (looked up only when the message is made).
    void watchReceiver(v8::Local<v8::Object> holder, const korr::String* typeName)
    {
        holder_ = holder;
        typeName_ = typeName;
    }
    void watchReceiver(v8::Local<v8::Object> holder, const korr::String& (*typeName)())
    {
        holder_ = holder;
        typeNameOf_ = typeName;
    }

private:
    void checkReceiver(v8::Local<v8::Value> converted) const;
    std::int32_t convertedInt(v8::Local<v8::Value> v) const;
    std::uint32_t convertedUInt(v8::Local<v8::Value> v) const;

    v8::Isolate* isolate_;
    jscript::Context* context_;
    const v8::FunctionCallbackInfo<v8::Value>* info_ = nullptr;
    const v8::Local<v8::Value>* args_ = nullptr;
    int count_;
    v8::ReturnValue<v8::Value>* result_;
    v8::Local<v8::Object> holder_;
    const korr::String* typeName_ = nullptr;
    const korr::String& (*typeNameOf_)() = nullptr;
};

// Runs fn; a korr::Exception or another std::exception becomes a script
// exception of its message, JSPendingException returns quietly. Nothing
// thrown crosses into the engine's frames: anything else becomes the script
// exception "Unknown application exception".
template <class Fn>
void jsGuard(v8::Isolate* isolate, Fn&& fn)
{
    try {
        fn();
    } catch (const JSPendingException&) {
    } catch (const korr::Exception& e) {
        throwScriptException(isolate, e.message());
    } catch (const std::exception& e) {
        throwScriptException(isolate, korr::String(e.what()));
    } catch (...) {
        throwScriptException(isolate, L"Unknown application exception");
    }
}

// The checks of a method call that can refuse it, each with its message
// (passed through the translation hook): "Invalid number of arguments",
// "Invalid context", "Invalid object type, expected %0" (%0 the type name).
enum class JSCallFailure
{
    ArgumentCount,
    Context,
    ReceiverType,
};
[[gnu::cold]] void throwCallFailure(v8::Isolate* isolate, JSCallFailure failure,
                                    const korr::String& (*typeName)());

// A method callback of a script type on T with `required` arguments; `body`
// is called as body(T& self, const JSCall& call).
template <class T, class Body>
void jsMethod(const v8::FunctionCallbackInfo<v8::Value>& info, int required, Body&& body)
{
    v8::Isolate* isolate = info.GetIsolate();
    if (info.Length() < required) [[unlikely]] {
        throwCallFailure(isolate, JSCallFailure::ArgumentCount, jsTypeName<T>);
        return;
    }
    v8::Local<v8::Object> holder = info.Holder();
    // One read of field 0 serves the context check and the cast: a live link
    // knows the context its wrapper was made in. Without one the context is
    // looked up from the receiver's creation context.
    int fields = 0;
    JSWrapperLink* link = jsReceiverLink(isolate, holder, fields);
    jscript::Context* context =
        link && link->owner ? link->owner : jscript::contextOfObject(holder);
    if (!context) [[unlikely]] {
        throwCallFailure(isolate, JSCallFailure::Context, jsTypeName<T>);
        return;
    }
    T* self = fields >= 1 ? jsPrivateCastLink<T>(isolate, link, fields) : nullptr;
    if (!self) [[unlikely]] {
        throwCallFailure(isolate, JSCallFailure::ReceiverType, jsTypeName<T>);
        return;
    }
    v8::ReturnValue<v8::Value> rv = info.GetReturnValue();
    JSCall call(info, context, &rv);
    call.watchReceiver(holder, &jsTypeName<T>);
    jsGuard(isolate, [&] { body(*self, call); });
}

// An accessor getter on T: null when the cast yields nothing (its exception,
// if it threw one, stands); body(T& self, const JSCall& call) sets the value.
template <class T, class Body>
void jsGetter(const v8::PropertyCallbackInfo<v8::Value>& info, Body&& body)
{
    v8::Isolate* isolate = info.GetIsolate();
    T* self = JSPrivateCast<T>(isolate, info.Holder());
    if (!self) {
        info.GetReturnValue().SetNull();
        return;
    }
    v8::ReturnValue<v8::Value> rv = info.GetReturnValue();
    JSCall call(isolate, nullptr, nullptr, 0, &rv);
    jsGuard(isolate, [&] { body(*self, call); });
}

// An accessor setter on T; the value is argument 0 of the call.
template <class T, class Body>
void jsSetter(v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<void>& info, Body&& body)
{
    v8::Isolate* isolate = info.GetIsolate();
    T* self = JSPrivateCast<T>(isolate, info.Holder());
    if (!self)
        return;
    JSCall call(isolate, nullptr, &value, 1, nullptr);
    call.watchReceiver(info.Holder(), &jsTypeName<T>);
    jsGuard(isolate, [&] { body(*self, call); });
}

// ---------------------------------------------------------------------------
template <class Make>
v8::Local<v8::Value> jsReuseItemWrapper(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                                        int index, Make&& make)
{
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    std::string key = "_object_" + std::to_string(index);
    v8::Local<v8::String> name =
        v8::String::NewFromUtf8(isolate, key.c_str()).ToLocalChecked();
    v8::Local<v8::Value> stored;
    if (holder->HasOwnProperty(context, name).FromMaybe(false) &&
        holder->Get(context, name).ToLocal(&stored))
        return stored;
    v8::Local<v8::Value> made = make();
    // An own data property, whatever setters a script put on the holder's
    // prototypes; when that fails the exception stays pending.
    if (!made.IsEmpty())
        holder->CreateDataProperty(context, name, made).FromMaybe(false);
    return made;
}
