/*
 * Runs a user's script in a context of its own and hands its outcome back as native values. A
 * caller installs the objects, compiles once, then for each evaluation sets the input globals,
 * runs the script and reads the results. Globals persist between runs until they are overwritten
 * or removed. Accesses that can execute script code are enclosed in a script run, so the time
 * limit covers them too. The error text is meaningful after a call that returned false, since
 * reading results successfully does not clear it.
 */
#include "app/scripting/SiteScript.h"

#include "app/scripting/AppScriptObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptRun.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"
#include "app/scripting/v8/ScriptedMetaObjectScript.h"

#include <v8.h>

#include <cmath>

namespace txcore {

// Members are destroyed in reverse order, so both persistent handles are released before the
// context scope ends. Keep the scope declared first.
struct SiteScript::Engine
{
    explicit Engine(JScriptContext& context) : scope(context) {}
    JScriptContextScope scope;
    v8::Global<v8::Script> script;
    v8::Global<v8::Value> completion;
};

namespace {

// Returns a local handle, so the caller needs an open HandleScope.
v8::Local<v8::String> key(v8::Isolate* isolate, const char* name)
{
    return v8::String::NewFromUtf8(isolate, name).ToLocalChecked();
}

// The caught exception's text; the time limit's message when the run was
// ended by it.
korr::String caughtText(v8::Isolate* isolate, v8::Local<v8::Context> context,
                        v8::TryCatch& tryCatch)
{
    korr::String text;
    // Termination is tested first because it has no script exception worth converting. Taking the
    // expiry also marks it as reported, which keeps the same message out of the script error
    // queue. A termination from another source gets the general text.
    if (tryCatch.HasTerminated()) {
        if (!ScriptTimeLimit::takeExpiry(text))
            text = korr::translate("The script was stopped.");
        return text;
    }
    // Converting a thrown object to text may call its own toString, which can throw again. The
    // inner TryCatch absorbs that second exception, and the general text is used.
    v8::TryCatch inner(isolate);
    if (!tryCatch.Exception().IsEmpty() &&
        scriptToString(isolate, context, tryCatch.Exception(), text))
        return text;
    return korr::translate("Unknown script exception");
}

} // namespace

// The engine is built from *context_, so context_ has to be declared before engine_ in the class:
// members are initialized in declaration order, not in the order written here.
SiteScript::SiteScript(IScriptHost* host)
    : context_(std::make_unique<JScriptContext>(JSMainThreadIsolate(), host)),
      engine_(std::make_unique<Engine>(*context_))
{}

SiteScript::~SiteScript()
{
    // The engine's handles and scope refer to the context, so they have to go first.
    engine_.reset();
    context_.reset();
}

bool SiteScript::installObject(ScriptedMetaObject& object)
{
    return installScriptedMetaObject(*context_, object, "object");
}

void SiteScript::installApp(AppScript* app)
{
    if (app)
        installAppGlobal(*context_, app);
}

void SiteScript::installDefinition(vellora::Vdf* vdf)
{
    if (!vdf)
        return;
    installEcuDefinition(*context_, vdf);
    // The same object under the name function scripts have always used.
    v8::Isolate* isolate = context_->isolate();
    // The wrapper is read back from the global just installed and stored again, so both names
    // refer to one object and compare equal in a script.
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    v8::Local<v8::Value> definition;
    if (local->Global()->Get(local, key(isolate, "vdf")).ToLocal(&definition))
        local->Global()->Set(local, key(isolate, "ecu"), definition).FromMaybe(false);
}

bool SiteScript::compile(const korr::String& source)
{
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    // The previous script is dropped before compiling, so after a syntax error the old one cannot
    // be run by mistake.
    engine_->script.Reset();
    error_.clear();
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Script> compiled;
    if (v8::Script::Compile(local, toScriptString(isolate, source)).ToLocal(&compiled)) {
        engine_->script.Reset(isolate, compiled);
        return true;
    }
    if (!tryCatch.HasCaught())
        return true;
    error_ = caughtText(isolate, local, tryCatch);
    return false;
}

bool SiteScript::isCompiled() const
{
    // Goes by the held script and not by the answer of compile(), which is also true when no
    // script came out and no exception was caught.
    return !engine_->script.IsEmpty();
}

void SiteScript::setNumber(const char* name, double value)
{
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    // A setter or getter the script defined runs here: it is script time.
    ScriptRun run;
    // Exceptions from a setter are dropped and error_ stays as it was. An expiry is not taken
    // here, so when this is the outermost run its message goes to the script error queue.
    v8::TryCatch ignored(isolate);
    local->Global()
        ->Set(local, key(isolate, name), v8::Number::New(isolate, value))
        .FromMaybe(false);
}

void SiteScript::setBoolean(const char* name, bool value)
{
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    // A setter or getter the script defined runs here: it is script time.
    ScriptRun run;
    v8::TryCatch ignored(isolate);
    local->Global()
        ->Set(local, key(isolate, name), v8::Boolean::New(isolate, value))
        .FromMaybe(false);
}

void SiteScript::remove(const char* name)
{
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    // A setter or getter the script defined runs here: it is script time.
    ScriptRun run;
    v8::TryCatch ignored(isolate);
    local->Global()->Delete(local, key(isolate, name)).FromMaybe(false);
}

bool SiteScript::run()
{
    // The old completion value goes first, so a failed run cannot pass off an earlier result as
    // its own. With no script held, the answer is false and the error text stays empty.
    engine_->completion.Reset();
    error_.clear();
    if (engine_->script.IsEmpty())
        return false;
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    const v8::Local<v8::Script> script = engine_->script.Get(isolate);
    // The run's own scope: the time limit's message is taken before it ends.
    ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> value;
    if (!script->Run(local).ToLocal(&value)) {
        error_ = caughtText(isolate, local, tryCatch);
        return false;
    }
    // The completion value is that of the last evaluated expression statement. It needs a
    // persistent handle because the local one ends with this method's handle scope.
    engine_->completion.Reset(isolate, value);
    return true;
}

bool SiteScript::newValue(std::optional<vellora::Var>& value)
{
    value.reset();
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> chosen;
    if (!local->Global()->Get(local, key(isolate, "result")).ToLocal(&chosen)) {
        error_ = caughtText(isolate, local, tryCatch);
        return false;
    }
    // The global wins over the completion value: "result = 5; 7" gives 5, while a plain "7" gives
    // 7 as long as result is unset. A result left by an earlier run still counts, so it has to be
    // removed before a run that should start afresh.
    if (chosen->IsNullOrUndefined())
        chosen = engine_->completion.IsEmpty() ? v8::Local<v8::Value>()
                                               : engine_->completion.Get(isolate);
    // Having no value is a success with an empty optional; false is kept for exceptions and failed
    // conversions.
    if (chosen.IsEmpty() || chosen->IsNullOrUndefined())
        return true;
    vellora::Var converted;
    if (!scriptToVar(isolate, local, chosen, converted)) {
        error_ = caughtText(isolate, local, tryCatch);
        return false;
    }
    value = converted;
    return true;
}

bool SiteScript::number(const char* name, std::optional<double>& value)
{
    value.reset();
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> found;
    if (!local->Global()->Get(local, key(isolate, name)).ToLocal(&found)) {
        error_ = caughtText(isolate, local, tryCatch);
        return false;
    }
    if (found->IsNullOrUndefined())
        return true;
    double number = 0.0;
    // The conversion follows JavaScript's rules and may call the object's valueOf, so it can fail
    // or run into the time limit. The string "12" gives 12.
    if (!found->NumberValue(local).To(&number)) {
        error_ = caughtText(isolate, local, tryCatch);
        return false;
    }
    // NaN and infinities are treated like an absent value: "abc" converts to NaN, so the call
    // succeeds and the optional stays empty.
    if (std::isfinite(number))
        value = number;
    return true;
}

bool SiteScript::boolean(const char* name, bool& value)
{
    value = false;
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> found;
    if (!local->Global()->Get(local, key(isolate, name)).ToLocal(&found)) {
        error_ = caughtText(isolate, local, tryCatch);
        return false;
    }
    // JavaScript truthiness applies and cannot throw: a missing global and 0 give false, but the
    // string "false" gives true because it is not empty.
    value = found->BooleanValue(isolate);
    return true;
}

} // namespace txcore
