/*
 * Runs one script on the main thread's engine, at once or from a posted trigger, and turns the
 * outcome into an error code. A run compiles the source when nothing is compiled, installs the
 * session's globals, executes the top level and converts its value. A long script gives way either
 * through its own sleep or through the interrupt the monitor thread requests; both reach the
 * monitor scope, which calls back serveEvents. Events served there can destroy the object, so a
 * run holds the shared Runtime and checks a guarded pointer once the engine returns.
 */
#include "app/scripting/AsyncScript.h"

#include "app/scripting/AppScriptObject.h"
#include "app/scripting/AsyncScriptCancelDialog.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/EcuScript.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <v8.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace txcore {

namespace {

// The isolate the monitor's interrupt goes to: the main thread's, set by the
// first AsyncScript (on the main thread) and read by the monitor thread.
std::atomic<v8::Isolate*> interruptedIsolate{nullptr};

// Ends the running script without an error report: the silent-abort marker
// thrown (where a function call can throw) and its execution terminated.
void endCancelled(v8::Isolate* isolate, bool throwMarker)
{
    if (throwMarker)
        isolate->ThrowException(v8::External::New(isolate, nullptr));
    // Script code cannot catch a termination, so a try/catch around a sleep does not swallow the
    // cancel.
    isolate->TerminateExecution();
}

// On the main thread, inside the running script at its next interrupt check.
void onEngineInterrupt(v8::Isolate* isolate, void*)
{
    try {
        if (!AsyncScriptMonitorScope::onInterrupt())
            endCancelled(isolate, false);
    } catch (const korr::Exception&) {
        // A script that an outer sleep's events started: it is not made to
        // yield while the outer one serves events; it runs on.
    }
}

// On the monitor thread, under its mutex: the engine's thread-safe request.
void requestEngineInterrupt()
{
    // Null until the first AsyncScript is built. The callback does not run here but on the thread
    // that executes the isolate.
    if (v8::Isolate* isolate = interruptedIsolate.load())
        isolate->RequestInterrupt(&onEngineInterrupt, nullptr);
}

// The script function `sleep(milliseconds)`.
void globalSleep(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    if (info.Length() < 1) {
        throwScriptException(isolate, korr::String("Invalid number of arguments"));
        return;
    }
    const v8::Local<v8::Context> context = isolate->GetCurrentContext();
    if (!dynamic_cast<JScriptContext*>(jscript::contextOf(context))) {
        throwScriptException(isolate, korr::String("Invalid context"));
        return;
    }
    std::uint32_t milliseconds = 0;
    // An empty answer means the conversion itself threw, and that exception is already pending.
    // The conversion wraps: undefined becomes 0, which still serves events once inside an open
    // scope, and -1 becomes 4294967295, about 49 days.
    if (!info[0]->Uint32Value(context).To(&milliseconds))
        return;
    try {
        if (!AsyncScriptMonitorScope::sleepCurrent(milliseconds))
            endCancelled(isolate, true);
    } catch (const korr::Exception& e) {
        // A nested sleep reaches the script as an ordinary script error, because a C++ exception
        // must not unwind through the engine's frames.
        throwScriptException(isolate, e.message());
    }
}

} // namespace

struct AsyncScript::Runtime
{
    // The compiled script holds engine handles, so it is released with its context entered and
    // before that context goes. Plain member destruction would release it without entering the
    // context.
    ~Runtime()
    {
        if (AsyncScriptCancelDialog* dialog = cancelDialog.get())
            dialog->Destroy();
        if (compiled) {
            JScriptContextScope scope(*context);
            compiled.reset();
        }
        context.reset();
    }

    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<jscript::Script> compiled;
    korr::Signal0 runTrigger;
    // Held for the script's whole life, so the scopes of successive runs find a live monitor
    // instead of starting a thread each time.
    std::shared_ptr<AsyncScriptMonitorThread> monitor;
    wxWeakRef<AsyncScriptCancelDialog> cancelDialog;
    // Whether a compiled script exists, for cancel from other threads.
    std::atomic<bool> hasCompiled{false};
};

AsyncScript::AsyncScript(IScriptable* owner, IScriptHost* host)
    : owner_(owner), host_(host), name_("script"), runtime_(std::make_shared<Runtime>())
{
    JSIsolate* isolate = JSMainThreadIsolate();
    // Stored before the request is installed, so a tick that finds the request also finds an
    // isolate.
    interruptedIsolate.store(isolate->isolate());
    AsyncScriptMonitorThread::setInterruptRequest(&requestEngineInterrupt);
    runtime_->context = std::make_unique<JScriptContext>(isolate, host);
    runtime_->monitor = AsyncScriptMonitorThread::instance();
    {
        JScriptContextScope scope(*runtime_->context);
        v8::Isolate* engine = isolate->isolate();
        v8::HandleScope handles(engine);
        const v8::Local<v8::Context> local = runtime_->context->localContext();
        v8::Local<v8::Function> sleep;
        if (v8::Function::New(local, &globalSleep).ToLocal(&sleep))
            local->Global()
                ->Set(local, v8::String::NewFromUtf8Literal(engine, "sleep"), sleep)
                .Check();
    }
    runtime_->runTrigger.connect(this, &AsyncScript::runDeferred);
}

AsyncScript::~AsyncScript()
{
    // A run under way can keep the Runtime alive beyond this object, so the dialog is removed here
    // and not left to the Runtime's destructor.
    dropCancelDialog();
}

AsyncScriptSession AsyncScript::session()
{
    return host_ ? host_->scriptSession() : AsyncScriptSession();
}

void AsyncScript::addGlobals(JScriptContext&) {}

JScriptContext& AsyncScript::context()
{
    return *runtime_->context;
}

bool AsyncScript::isCompiled() const
{
    return runtime_->compiled != nullptr;
}

void AsyncScript::setScript(const korr::String& source)
{
    source_ = source;
    reset();
}

// Drops the compiled script but not the context: globals set by earlier runs are still there when
// the next run compiles into it.
void AsyncScript::reset()
{
    if (!runtime_->compiled)
        return;
    JScriptContextScope scope(*runtime_->context);
    runtime_->hasCompiled.store(false);
    runtime_->compiled.reset();
}

void AsyncScript::start()
{
    korr::postSignalToMainThread(runtime_->runTrigger);
}

void AsyncScript::runDeferred()
{
    const korr::GuardedPtr<AsyncScript> self(this);
    korr::Variant result;
    ErrorCode code;
    {
        // The block closes the monitor scope before `finished` is emitted, so its slots run
        // outside this run's scope. If the run destroyed the object, nothing is emitted.
        AsyncScriptMonitorScope scope(this);
        // A cancel of an earlier run does not stop this one.
        runtime_->context->isolate()->CancelTerminateExecution();
        code = run(result);
    }
    if (self.get())
        finished(code, result);
}

AsyncScript::ErrorCode AsyncScript::run(korr::Variant& result)
{
    cancelRequested_.store(0);
    const std::shared_ptr<Runtime> keep = runtime_;
    const korr::GuardedPtr<AsyncScript> self(this);
    JScriptContext& context = *keep->context;
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    bool compiledNow = false;
    // A failed compilation stores nothing, so the next run tries again. An empty source with
    // nothing compiled also ends as CompileFailed.
    if (!runtime_->compiled && !source_.empty()) {
        auto compiled = std::make_unique<jscript::Script>(context, source_, owner_);
        if (compiled->isCompiled()) {
            runtime_->compiled = std::move(compiled);
            runtime_->hasCompiled.store(true);
            compiledNow = true;
        }
    }
    if (!runtime_->compiled)
        return ErrorCode::CompileFailed;
    if (compiledNow) {
        // Asked only after a fresh compilation: a session that changes between runs is not seen
        // until the script is reset and compiled again.
        const AsyncScriptSession current = session();
        if (current.exists && current.definition) {
            installEcuDefinition(context, current.definition);
            // One object under both names.
            const v8::Local<v8::Context> local = context.localContext();
            v8::Local<v8::Value> def;
            if (local->Global()
                    ->Get(local, v8::String::NewFromUtf8Literal(isolate, "def"))
                    .ToLocal(&def))
                local->Global()
                    ->Set(local, v8::String::NewFromUtf8Literal(isolate, "vdf"), def)
                    .Check();
        }
        if (current.exists && current.ecu)
            installEcuGlobal(context, current.ecu);
        if (current.exists && current.app)
            installAppGlobal(context, current.app);
        addGlobals(context);
    }
    v8::Local<v8::Value> value;
    const bool ran = keep->compiled->run(value, owner_);
    // Destroyed by its own run: nothing of it is touched any more.
    if (!self.get()) {
        // Termination belongs to the isolate, which other scripts share; left set, it could end
        // the next one. Only locals and `keep` are used on this path.
        if (isolate->IsExecutionTerminating())
            isolate->CancelTerminateExecution();
        return ErrorCode::Cancelled;
    }
    dropCancelDialog();
    const bool cancelled = cancelRequested();
    if (isolate->IsExecutionTerminating())
        isolate->CancelTerminateExecution();
    if (!ran) {
        // A terminated run also lands here, so after a cancel that stopped the script the next run
        // compiles again and reinstalls the globals.
        reset();
        return cancelled ? ErrorCode::Cancelled : ErrorCode::RunFailed;
    }
    if (!value.IsEmpty())
        scriptToVariant(isolate, context.localContext(), value, result);
    // A cancel from another thread after the last yield lets the script finish: the code is
    // Cancelled, yet `result` holds the value and the compiled script stays.
    return cancelled ? ErrorCode::Cancelled : ErrorCode::Ok;
}

AsyncScript::ErrorCode AsyncScript::callFunction(const char* name, korr::Variant& result)
{
    result = korr::Variant();
    cancelRequested_.store(0);
    if (!runtime_->compiled) {
        korr::Variant scratch;
        // The top level must run first, since it defines the functions; its value is discarded.
        // Returning on any other code also covers a run that destroyed this object, before any
        // member is read again.
        const ErrorCode code = run(scratch);
        if (code != ErrorCode::Ok)
            return code;
    }
    const std::shared_ptr<Runtime> keep = runtime_;
    const korr::GuardedPtr<AsyncScript> self(this);
    JScriptContext& context = *keep->context;
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    const v8::Local<v8::Object> global = local->Global();
    v8::Local<v8::String> key;
    if (!v8::String::NewFromUtf8(isolate, name).ToLocal(&key))
        return ErrorCode::NoSuchFunction;
    v8::Local<v8::Value> function;
    {
        // Swallows what a throwing getter raises, so such a lookup ends as NoSuchFunction without
        // leaving an exception pending.
        v8::TryCatch lookup(isolate);
        // Has tells a missing name from one that holds something else: with `var f = 5`, "f"
        // passes here and ends as CallFailed below. A top-level `let` or `const` is not a property
        // of the global object, so it is not found.
        if (!global->Has(local, key).FromMaybe(false) ||
            !global->Get(local, key).ToLocal(&function))
            return ErrorCode::NoSuchFunction;
    }
    if (!function->IsFunction())
        return ErrorCode::CallFailed;
    const v8::Local<v8::Value> value =
        context.call(function.As<v8::Function>(), global, 0, nullptr, owner_);
    if (!self.get()) {
        if (isolate->IsExecutionTerminating())
            isolate->CancelTerminateExecution();
        return ErrorCode::Cancelled;
    }
    dropCancelDialog();
    const bool cancelled = cancelRequested();
    if (isolate->IsExecutionTerminating())
        isolate->CancelTerminateExecution();
    // Tested before the empty value, because a terminated call returns no value either and would
    // otherwise count as CallFailed. Unlike in run, a cancelled call leaves `result` empty.
    if (cancelled)
        return ErrorCode::Cancelled;
    if (value.IsEmpty())
        return ErrorCode::CallFailed;
    scriptToVariant(isolate, local, value, result);
    return ErrorCode::Ok;
}

void AsyncScript::cancel()
{
    // Only raises a flag, which the scope's sleep reads around each pass of events; the next run
    // or call clears it.
    if (runtime_->hasCompiled.load())
        cancelRequested_.exchange(1);
}

AsyncScriptCancelDialog* AsyncScript::cancelDialog() const
{
    return runtime_->cancelDialog.get();
}

void AsyncScript::serveEvents()
{
    AsyncScriptCancelDialog* dialog = runtime_->cancelDialog.get();
    if (!dialog) {
        dialog = new AsyncScriptCancelDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, *this);
        runtime_->cancelDialog = dialog;
        dialog->Show();
    }
    // Handles pending events with every window but the dialog disabled, so the user can press
    // Cancel but not start other work. A handler may destroy this script, so no member is touched
    // afterwards.
    wxSafeYield(dialog, false);
}

void AsyncScript::dropCancelDialog()
{
    if (AsyncScriptCancelDialog* dialog = runtime_->cancelDialog.get()) {
        // Cleared by hand because Destroy may delete a top-level window only later, at idle time.
        // Until then the weak reference would still give the dying dialog, and a new run's first
        // yield would reuse it.
        runtime_->cancelDialog = nullptr;
        dialog->Destroy();
    }
}

} // namespace txcore
