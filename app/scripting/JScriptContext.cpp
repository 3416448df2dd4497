/*
 * Sets up an engine context with its global functions, and compiles and runs scripts in it. A
 * global function converts its arguments, finds the script host through the current engine context
 * and does its work in runGuarded, which afterwards gives an asynchronous script its chance to
 * yield. Exceptions from calls and runs end in reportCaught, which queues them as script errors or
 * swallows those of a cancelled script. The context also owns the signal registrations, view
 * listeners and animation callback, and releases them before the engine context goes.
 */
#include "app/scripting/JScriptContext.h"

#include "gui/widgets/AnimTimer.h"

#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ScriptGlobals.h"
#include "app/scripting/ScriptRun.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"
#include "app/scripting/v8/ViewScriptListeners.h"
#include "app/scripting/v8/ViewScriptTypes.h"
#include "app/views/AppView.h"
#include "gui/widgets/AnimTimer.h"

#include <v8.h>

namespace {

using txcore::JSError;

// After each global function: the yield of a running asynchronous script
// whose monitor tick is pending. A cancelled script ends with the
// silent-abort marker, its execution terminated.
void pauseAsyncScript(v8::Isolate* isolate)
{
    // A native exception must not unwind through the engine's frames, so it is turned into a
    // script exception here.
    try {
        if (!txcore::AsyncScriptMonitorScope::yieldIfDue()) {
            // An External holding a null pointer is the marker that reportCaught recognises and
            // drops without a report.
            isolate->ThrowException(v8::External::New(isolate, nullptr));
            // A script could catch the marker with try and catch and carry on; termination cannot
            // be caught by script code.
            isolate->TerminateExecution();
        }
    } catch (const korr::Exception& e) {
        throwScriptException(isolate, e.message());
    }
}

// The argument as text; false (the exception pending) when its conversion threw.
bool argumentText(const v8::FunctionCallbackInfo<v8::Value>& info, int index, korr::String& out)
{
    v8::Isolate* isolate = info.GetIsolate();
    return scriptToString(isolate, isolate->GetCurrentContext(), info[index], out);
}

// The script host of the context the global function runs in (an API
// function runs in the context that made it); null once that context went.
txcore::IScriptHost* callingHost(v8::Isolate* isolate)
{
    return JScriptContext::callingHost(isolate);
}

// The order matters: the inner block ends the pause of the time limit before the script may yield,
// so the pause covers the work alone.
void runGuarded(v8::Isolate* isolate, const std::function<void()>& work)
{
    {
        // The application's side of the call (a wizard, an action) is not
        // the script's time.
        txcore::ScriptTimeLimitPause pause;
        jsGuard(isolate, work);
    }
    // Tested after the work, which may itself have led to the script being terminated. Such a
    // script is on its way out and must not be put to sleep again.
    if (!isolate->IsExecutionTerminating())
        pauseAsyncScript(isolate);
}

void globalPrint(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    korr::String text;
    // Without an argument the call does nothing and does not yield either.
    if (info.Length() < 1 || !argumentText(info, 0, text))
        return;
    v8::Isolate* isolate = info.GetIsolate();
    runGuarded(isolate, [&] { txcore::scriptPrint(callingHost(isolate), text); });
}

void globalTraceAt(const v8::FunctionCallbackInfo<v8::Value>& info, txcore::ScriptTraceLevel level)
{
    korr::String text;
    if (info.Length() < 1 || !argumentText(info, 0, text))
        return;
    v8::Isolate* isolate = info.GetIsolate();
    // The panel is shown unless the script says otherwise: trace("x") shows it, trace("x", false)
    // does not. An explicit undefined counts as false, because the argument is then present.
    const bool showPanel = info.Length() < 2 || info[1]->BooleanValue(isolate);
    runGuarded(isolate, [&] { txcore::scriptTrace(callingHost(isolate), text, level, showPanel); });
}

void globalTrace(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    globalTraceAt(info, txcore::ScriptTraceLevel::Trace);
}

void globalTraceDetail(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    globalTraceAt(info, txcore::ScriptTraceLevel::Detail);
}

void globalTraceError(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    globalTraceAt(info, txcore::ScriptTraceLevel::Error);
}

void globalInvokeAction(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    korr::Variant options;
    // The options are converted before the id, and a failure in either stops the call before any
    // action is invoked. Without a second argument the options stay a default Variant.
    if (info.Length() >= 2 &&
        !scriptToVariant(isolate, isolate->GetCurrentContext(), info[1], options))
        return;
    korr::String id;
    if (info.Length() < 1 || !argumentText(info, 0, id))
        return;
    runGuarded(isolate, [&] { txcore::scriptInvokeAction(callingHost(isolate), id, options); });
}

void globalRunWizard(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    korr::String id;
    if (info.Length() < 1 || !argumentText(info, 0, id))
        return;
    v8::Isolate* isolate = info.GetIsolate();
    runGuarded(isolate, [&] { txcore::scriptRunWizard(callingHost(isolate), id); });
}

// The message hook: an engine message as a script error of its text only.
void reportMessage(void*, v8::Local<v8::Message> message, v8::Local<v8::Value>)
{
    v8::Isolate* isolate = message->GetIsolate();
    // The source is null and line and column are 0, so the queued error carries no position.
    txcore::queueScriptError(JSError(nullptr, 0, 0, fromScriptString(isolate, message->Get())));
    pauseAsyncScript(isolate);
}

// The checked conversions end the process on failure instead of raising a script error. That suits
// the constructor, where no script has yet had a chance to alter the global object; it would not
// suit names or objects that come from scripts.
void setFunction(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* name,
                 v8::FunctionCallback callback)
{
    v8::Local<v8::Function> function =
        v8::FunctionTemplate::New(isolate, callback)->GetFunction(context).ToLocalChecked();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), function)
        .Check();
}

} // namespace

JScriptContext::JScriptContext(JSIsolate* isolate, txcore::IScriptHost* host)
    : jscript::Context(isolate->isolate()), jsIsolate_(isolate), host_(host)
{
    // The context is entered before any handle is made or function installed, and stays entered to
    // the end of the constructor.
    JScriptContextScope scope(*this);
    v8::HandleScope handles(this->isolate());
    setMessageHook(&reportMessage, this);
    v8::Local<v8::Context> context = localContext();
    setFunction(this->isolate(), context, "print", &globalPrint);
    setFunction(this->isolate(), context, "trace", &globalTrace);
    setFunction(this->isolate(), context, "traceError", &globalTraceError);
    setFunction(this->isolate(), context, "traceDetail", &globalTraceDetail);
    setFunction(this->isolate(), context, "InvokeAction", &globalInvokeAction);
    setFunction(this->isolate(), context, "RunWizard", &globalRunWizard);
    // A context may have no host. It then starts with no texts, and callingHost answers null for
    // its scripts.
    if (host_)
        for (const korr::String& text : host_->contextTexts())
            texts().push_back(text);
}

// Releases in a fixed order: first the templates and kept values, inside the engine context, then
// the animation tick, then the listeners. The base class, which was built with the isolate, is
// destroyed only after this body.
JScriptContext::~JScriptContext()
{
    {
        JScriptContextScope scope(*this);
        v8::HandleScope handles(isolate());
        viewTemplate_.reset();
        kindTemplates_.clear();
        keptViewValues_.reset();
    }
    // Disconnected before the callback is cleared, so no tick is left that could reach this object
    // through the captured pointer.
    animationConnection_.disconnect();
    animation_ = nullptr;
    // The listeners go before the engine context: none may call into it.
    signalRegistrations().clear();
    viewListeners().clear();
    templates().reset();
}

txcore::IScriptHost* JScriptContext::callingHost(v8::Isolate* isolate)
{
    // Outside any context there is no current one to look up, so this has to be asked first.
    if (!isolate->InContext())
        return nullptr;
    // The cast also gives null when contextOf finds nothing, so a missing context and one of
    // another type end the same way.
    auto* context = dynamic_cast<JScriptContext*>(jscript::contextOf(isolate->GetCurrentContext()));
    return context ? context->scriptHost() : nullptr;
}

txcore::AppScript* JScriptContext::callingAppScript(v8::Isolate* isolate)
{
    txcore::IScriptHost* host = callingHost(isolate);
    return host ? host->appScript() : nullptr;
}

// Gives null for an object whose context is not a JScriptContext. Callers must test for it, as
// receiverContext does before it throws.
JScriptContext* JScriptContext::ofObject(v8::Local<v8::Object> object)
{
    return dynamic_cast<JScriptContext*>(jscript::contextOfObject(object));
}

v8::Local<v8::Context> JScriptContext::localContext() const
{
    return jscript::localContext(*this);
}

// Sets, replaces or, with an empty function, removes the callback. There is at most one connection
// to the shared timer, and it exists only while a callback is set, so an idle context costs no
// ticks.
void JScriptContext::setAnimationCallback(std::function<void()> callback)
{
    animation_ = std::move(callback);
    if (!animation_) {
        animationConnection_.disconnect();
        return;
    }
    // When a callback is replaced the connection stays: the lambda reads animation_ at each tick
    // and so picks up the new one.
    if (!animationConnection_.isConnected())
        animationConnection_ = korr::gui::wx::AnimTimer::shared()->tick.connect([this] {
            // Its own copy: the callback may replace or clear itself.
            const std::function<void()> callback = animation_;
            if (callback)
                callback();
        });
}

bool JScriptContext::reportException(v8::TryCatch& tryCatch, txcore::IScriptable* source)
{
    v8::HandleScope handles(isolate());
    return reportCaught(isolate(), localContext(), tryCatch, source);
}

// True means that an exception was caught and dealt with, not that an error was queued. It is
// static and works from the engine handles alone, so it can still be called when the script has
// destroyed its JScriptContext.
bool JScriptContext::reportCaught(v8::Isolate* isolate, v8::Local<v8::Context> context,
                                  v8::TryCatch& tryCatch, txcore::IScriptable* source)
{
    if (!tryCatch.HasCaught())
        return false;
    // A terminated script (a cancelled asynchronous one) reports nothing.
    if (tryCatch.HasTerminated()) {
        tryCatch.Reset();
        return true;
    }
    v8::HandleScope handles(isolate);
    v8::Local<v8::Value> exception = tryCatch.Exception();
    // The silent-abort marker thrown by pauseAsyncScript. An External with any other pointer is
    // reported like a normal exception.
    if (!exception.IsEmpty() && exception->IsExternal() &&
        exception.As<v8::External>()->Value() == nullptr) {
        tryCatch.Reset();
        return true;
    }
    korr::String text;
    {
        // Turning the exception into text may run a script's own toString, which may throw in
        // turn. The inner catch swallows that, so the first error is still reported, if need be
        // without its text.
        v8::TryCatch inner(isolate);
        if (!exception.IsEmpty())
            scriptToString(isolate, context, exception, text);
    }
    text += korr::String("\n\n");
    v8::Local<v8::Message> message = tryCatch.Message();
    // The position comes from the message, not from the exception value. If there is no message
    // nothing is queued; if only the line or column cannot be read, it becomes 0.
    if (!message.IsEmpty())
        txcore::queueScriptError(JSError(source, message->GetLineNumber(context).FromMaybe(0),
                                         message->GetStartColumn(context).FromMaybe(0), text));
    tryCatch.Reset();
    return true;
}

// Returns the function's result, or an empty handle if the function is empty or threw. Callers
// must test for empty before use; a function that returns undefined gives a handle that is not
// empty.
v8::Local<v8::Value> JScriptContext::call(v8::Local<v8::Function> function,
                                          v8::Local<v8::Value> receiver, int argc,
                                          v8::Local<v8::Value>* argv, txcore::IScriptable* source)
{
    if (function.IsEmpty())
        return {};
    v8::Isolate* isolate = this->isolate();
    // Frees the handles made during the call but moves the result out to the caller's scope, which
    // must therefore be open.
    v8::EscapableHandleScope handles(isolate);
    // Nothing of this object or the source is touched after the call: the
    // function may destroy them.
    const v8::Local<v8::Context> context = localContext();
    // The guarded pointer is made before the call and read after it, because the raw source
    // pointer may dangle by then.
    const korr::GuardedPtr<txcore::IScriptable> guardedSource(source);
    txcore::ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> result;
    if (!function->Call(context, receiver, argc, argv).ToLocal(&result)) {
        reportCaught(isolate, context, tryCatch, guardedSource.get());
        return {};
    }
    return handles.Escape(result);
}

// Stores the current value of a global, or empties the handle when there is none or reading it
// fails. An old value never survives a failed lookup.
void JScriptContext::lookupGlobal(const char* name, v8::Global<v8::Value>& persistent)
{
    v8::Isolate* isolate = this->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = localContext();
    v8::Local<v8::String> key = v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
    v8::Local<v8::Object> global = context->Global();
    v8::Local<v8::Value> value;
    // Has tells a missing global from one whose value is undefined: the first leaves the handle
    // empty, the second stores undefined. Get may run a getter, so it can fail even after Has said
    // yes.
    if (global->Has(context, key).FromMaybe(false) && global->Get(context, key).ToLocal(&value))
        persistent.Reset(isolate, value);
    else
        persistent.Reset();
}

std::vector<korr::String> JScriptContext::globalPropertyNames()
{
    std::vector<korr::String> out;
    v8::Isolate* isolate = this->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = localContext();
    v8::Context::Scope scope(context);
    v8::Local<v8::Array> names;
    // Inherited names are included, but only enumerable ones. Symbols are skipped, since the
    // result is a list of texts. A failure gives an empty list.
    if (!context->Global()
             ->GetPropertyNames(
                 context, v8::KeyCollectionMode::kIncludePrototypes,
                 static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                 v8::IndexFilter::kIncludeIndices)
             .ToLocal(&names))
        return out;
    out.reserve(names->Length());
    for (std::uint32_t i = 0; i < names->Length(); ++i) {
        v8::Local<v8::Value> name;
        v8::Local<v8::String> text;
        // Index keys can arrive as numbers, hence the conversion: a global property 0 is listed as
        // "0". A name that cannot be read is left out and the others are still returned.
        if (names->Get(context, i).ToLocal(&name) && name->ToString(context).ToLocal(&text))
            out.push_back(fromScriptString(isolate, text));
    }
    return out;
}

// False means that a script exception has been thrown for the caller to pass on, so a context must
// be entered. True covers the quiet cases too: a view without listeners is no error.
bool JScriptContext::emitViewEvent(txcore::AppView* view, std::string_view event,
                                   const korr::Variant* arguments, int count)
{
    v8::Isolate* isolate = this->isolate();
    v8::HandleScope handles(isolate);
    auto fail = [&](const wchar_t* text) {
        isolate->ThrowException(
            v8::Exception::Error(toScriptString(isolate, korr::translate(korr::String(text)))));
        return false;
    };
    if (!view)
        return fail(L"View object is null");
    const std::string id = view->scriptId();
    if (id.empty())
        return fail(L"Object has no script ID");
    if (event.empty())
        return fail(L"Event name is empty");
    const auto found = viewListeners().find(korr::String::fromUtf8(id));
    if (found == viewListeners().end())
        return true;
    // Its own reference: a listener may remove the view's listeners.
    const std::shared_ptr<ViewScriptListeners> listeners = found->second;
    // The listeners may still be registered although they have no view any more; the event is then
    // dropped.
    if (listeners->view())
        listeners->call(std::string(event), arguments, count);
    return true;
}

// Made at the first request and kept, so later calls return the same object. The context owns it
// and releases it in the destructor; callers must not delete the pointer or keep it longer than
// that.
txcore::IViewScriptTemplate* JScriptContext::viewTemplate()
{
    if (!viewTemplate_) {
        v8::HandleScope handles(isolate());
        viewTemplate_ =
            std::make_unique<JSViewTemplate>(isolate(), templates().get<JSViewScriptType>());
    }
    return viewTemplate_.get();
}

// ---------------------------------------------------------------------------
// jscript::Script
// ---------------------------------------------------------------------------
namespace jscript {

// Defined here and only declared in the header, which can then do without the engine's own header.
struct Script::Handle
{
    v8::Global<v8::Script> script;
};

Script::Script(JScriptContext& context, const korr::String& source,
               txcore::IScriptable* sourceObject)
    : context_(&context), handle_(std::make_unique<Handle>())
{
    v8::Isolate* isolate = context.isolate();
    // The script is compiled inside its context and bound to it, which is why run always uses
    // context_ and takes no other.
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Script> compiled;
    // On failure the handle stays empty, and that is the only record of it: isCompiled and run
    // both test for just that.
    if (v8::Script::Compile(context.localContext(), toScriptString(isolate, source))
            .ToLocal(&compiled))
        handle_->script.Reset(isolate, compiled);
    else
        context.reportException(tryCatch, sourceObject);
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Handle type.
Script::~Script() = default;

bool Script::isCompiled() const
{
    return !handle_->script.IsEmpty();
}

// The result is written only on success; on false the caller's handle is unchanged. The value
// lives in the caller's handle scope, as this method opens none of its own.
bool Script::run(v8::Local<v8::Value>& result, txcore::IScriptable* sourceObject)
{
    if (handle_->script.IsEmpty())
        return false;
    // Engine scopes only, and neither this object, its context nor the
    // source touched after the run: the script may close the runner that owns
    // them (a deferred action that runs while an asynchronous script sleeps).
    v8::Isolate* isolate = context_->isolate();
    const korr::GuardedPtr<txcore::IScriptable> source(sourceObject);
    v8::Isolate::Scope isolateScope(isolate);
    const v8::Local<v8::Context> context = context_->localContext();
    v8::Context::Scope contextScope(context);
    // Taken out of the member before the run. This local handle keeps the compiled script alive
    // even if the run destroys this object and with it the persistent handle.
    const v8::Local<v8::Script> script = handle_->script.Get(isolate);
    txcore::ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> value;
    if (!script->Run(context).ToLocal(&value)) {
        JScriptContext::reportCaught(isolate, context, tryCatch, source.get());
        return false;
    }
    result = value;
    return true;
}

bool Script::run(txcore::IScriptable* sourceObject)
{
    // The overload above relies on its caller for a handle scope. This one opens it and lets the
    // completion value go with it; closing the scope needs only the isolate, so it still works if
    // the run destroyed this object.
    v8::HandleScope handles(context_->isolate());
    v8::Local<v8::Value> ignored;
    return run(ignored, sourceObject);
}

} // namespace jscript
