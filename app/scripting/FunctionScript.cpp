/*
 * Keeps one script context in which a text is compiled and run, then calls the functions that the
 * text defined. load() fills a table of function handles parallel to the list of names, and call()
 * and callForObjects() pick from it by the same index after hasFunction() has accepted it. Script
 * exceptions that arrive as C++ exceptions are caught at the call and queued through report(), so
 * callers see only a plain failure value. unload() empties the table but keeps the context, ready
 * for the next load().
 */
#include "app/scripting/FunctionScript.h"

#include "app/scripting/AppScript.h"
#include "app/scripting/AppScriptObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/EcuScript.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/JSError.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSConvert.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/MetaObject.h"

#include <v8.h>

namespace txcore {

// Members are destroyed in reverse order, so the handles and the compiled script go before the
// context they belong to.
struct FunctionScript::Engine
{
    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<jscript::Script> compiled;
    std::vector<v8::Global<v8::Function>> functions;
    v8::Global<v8::Array> sites;
};

FunctionScript::FunctionScript(std::vector<std::string> functionNames, IScriptable* source,
                               IScriptHost* host)
    : engine_(std::make_unique<Engine>()), names_(std::move(functionNames)), source_(source)
{
    engine_->context = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), host);
    // Sized once here and never resized: slot i belongs to names_[i] for the object's whole life,
    // and unload() only empties the slots.
    engine_->functions.resize(names_.size());
}

FunctionScript::~FunctionScript()
{
    // unload() leaves the index array alone, since that belongs to the context and not to a loaded
    // text; it is released separately.
    unload();
    engine_->sites.Reset();
}

JScriptContext* FunctionScript::context() const
{
    return engine_->context.get();
}

void FunctionScript::unload()
{
    JScriptContextScope scope(*engine_->context);
    for (v8::Global<v8::Function>& function : engine_->functions)
        function.Reset();
    engine_->compiled.reset();
}

bool FunctionScript::isLoaded() const
{
    return engine_->compiled != nullptr;
}

bool FunctionScript::load(const korr::String& text, bool installGlobals, vellora::Ecu* holder,
                          vellora::Vdf* definition)
{
    // Unloading first means that a load which fails leaves isLoaded() false and no function
    // callable, rather than the previous script still active.
    unload();
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    // The globals go in before the text runs, because its top level may already use them. They are
    // installed for an empty text too.
    if (installGlobals) {
        IScriptHost* host = context.scriptHost();
        installAppGlobal(context, host ? host->appScript() : nullptr);
        installEcuGlobal(context, holder);
        installEcuDefinition(context, definition);
    }
    if (text.empty())
        return false;
    try {
        auto compiled = std::make_unique<jscript::Script>(context, text, source_);
        if (!compiled->isCompiled() || !compiled->run(source_))
            return false;
        // The script is kept only once its top level has run without failure; until then the local
        // pointer owns it and destroys it on an early return.
        engine_->compiled = std::move(compiled);
    } catch (const korr::Exception& e) {
        report(e.message());
        return false;
    }
    const v8::Local<v8::Context> local = context.localContext();
    const v8::Local<v8::Object> global = local->Global();
    // With the names a and b and a text that defines only b in a new context, slot 0 stays empty
    // and slot 1 is filled, so hasFunction(0) is false and hasFunction(1) true.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        v8::Local<v8::Value> value;
        if (global->Get(local, toScriptString(isolate, korr::String(names_[i].c_str())))
                .ToLocal(&value) &&
            value->IsFunction())
            engine_->functions[i].Reset(isolate, value.As<v8::Function>());
    }
    return true;
}

bool FunctionScript::hasFunction(int index) const
{
    // The callers rely on this check alone before they index the table, so it covers negative and
    // too large indexes as well as empty slots.
    return index >= 0 && std::size_t(index) < engine_->functions.size() &&
           !engine_->functions[std::size_t(index)].IsEmpty();
}

bool FunctionScript::hasGlobal(const char* name) const
{
    if (!engine_->compiled)
        return false;
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    // An exception raised by the lookup is swallowed here and answers false, without a report.
    v8::TryCatch tryCatch(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    bool has = false;
    if (!local->Global()->Has(local, toScriptString(isolate, korr::String(name))).To(&has))
        return false;
    return has;
}

// The returned pointers are borrowed: the list neither owns the objects nor keeps them alive.
FunctionScript::ObjectList FunctionScript::callForObjects(int index)
{
    ObjectList answer;
    if (!hasFunction(index))
        return answer;
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    const v8::Local<v8::Function> function = engine_->functions[std::size_t(index)].Get(isolate);
    // Set before the call, so a function that throws and one that returns undefined both read as
    // NoResult; NoFunction means that nothing was called. A null result is no array and gives
    // NotArray.
    answer.kind = ObjectList::Kind::NoResult;
    v8::Local<v8::Value> result;
    try {
        result = context.call(function, local->Global(), 0, nullptr, source_);
    } catch (const korr::Exception& e) {
        report(e.message());
        return answer;
    }
    if (result.IsEmpty() || result->IsUndefined())
        return answer;
    if (!result->IsArray()) {
        answer.kind = ObjectList::Kind::NotArray;
        return answer;
    }
    answer.kind = ObjectList::Kind::Array;
    const v8::Local<v8::Array> array = result.As<v8::Array>();
    const std::uint32_t length = array->Length();
    // The array's length is the script's to choose; the objects it holds
    // are bounded by what an object can have as axes.
    constexpr std::uint32_t kMostElements = 64;
    // An array of 100 elements gives 64 entries and the rest is not looked at. Entries start as
    // null, so after a bad element at 3 the entries from 3 on are null.
    answer.objects.assign(std::min(length, kMostElements), nullptr);
    for (std::uint32_t i = 0; i < answer.objects.size(); ++i) {
        // Reading an element can run script code, such as a getter, and so can throw; that is
        // reported and marks the element as bad.
        v8::TryCatch tryCatch(isolate);
        v8::Local<v8::Value> element;
        if (!array->Get(local, i).ToLocal(&element)) {
            context.reportException(tryCatch, source_);
            answer.badElement = int(i);
            return answer;
        }
        if (!element->IsObject()) {
            answer.badElement = int(i);
            return answer;
        }
        // Only wrappers of ECU objects count: their link is of the object
        // kind (an untracked pointer of another wrapper is never read).
        vellora::MetaObject* object = nullptr;
        int fields = 0;
        // The kind is tested before the cast, since the cast itself checks nothing. A wrapper
        // whose link has no target any more ends as a bad element too, with badIsObject set.
        const JSWrapperLink* link = jsReceiverLink(isolate, element.As<v8::Object>(), fields);
        if (fields >= 2 && link && link->kind == JSCastKind::MetaObject)
            object = static_cast<vellora::MetaObject*>(link->target());
        if (!object) {
            answer.badElement = int(i);
            answer.badIsObject = true;
            return answer;
        }
        answer.objects[i] = object;
    }
    return answer;
}

bool FunctionScript::call(int index, const vellora::Var* value, const std::vector<int>& sites,
                          vellora::Var& result)
{
    // Cleared first, so a call that fails early does not leave the caller's old value in place.
    result = vellora::Var();
    if (!hasFunction(index))
        return false;
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    // The index array, reused while the number of indexes stays.
    v8::Local<v8::Array> array;
    if (!engine_->sites.IsEmpty()) {
        array = engine_->sites.Get(isolate);
        // After a call with sites 2 and 5, one with 3 and 1 overwrites the same array, while one
        // with only 4 makes a new array of length 1. The array's own length is compared, so one
        // that a script has lengthened is replaced as well. A function that keeps the array sees
        // its elements change with later calls.
        if (array->Length() != sites.size())
            array = {};
    }
    if (array.IsEmpty()) {
        array = v8::Array::New(isolate, int(sites.size()));
        engine_->sites.Reset(isolate, array);
    }
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (!array->Set(local, std::uint32_t(i), v8::Integer::New(isolate, sites[i]))
                 .FromMaybe(false)) {
            // A script that froze the array gets a fresh one next time.
            engine_->sites.Reset();
            return false;
        }
    // With a value the function receives the value and then the array; without one the array is
    // its first and only argument.
    v8::Local<v8::Value> arguments[2];
    int count = 0;
    if (value)
        arguments[count++] = toScript(isolate, *value);
    arguments[count++] = array;
    const v8::Local<v8::Function> function = engine_->functions[std::size_t(index)].Get(isolate);
    v8::Local<v8::Value> answer;
    try {
        answer = context.call(function, local->Global(), count, arguments, source_);
    } catch (const korr::Exception& e) {
        report(e.message());
        return false;
    }
    if (answer.IsEmpty())
        return false;
    // The call succeeded but its answer may still not convert. That is reported like a failed
    // call, and whatever the conversion left in the result is discarded.
    v8::TryCatch tryCatch(isolate);
    if (!scriptToVar(isolate, local, answer, result)) {
        context.reportException(tryCatch, source_);
        result = vellora::Var();
        return false;
    }
    return true;
}

void FunctionScript::report(const korr::String& text) const
{
    queueScriptError(JSError(source_, 0, 0, text));
}

} // namespace txcore
