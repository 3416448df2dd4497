/*
 * Runs two optional yes-or-no scripts against a definition and its items, inside one script
 * context that lives as long as the object. compile() turns each text into a stored script and a
 * state that tells a filter not set from one that did not compile; definitionPasses() and
 * objectPasses() run the stored script again and convert its completion value. The scripts take no
 * arguments and read their subject from globals, so setDefinition() comes before the tests that
 * depend on it, while objectPasses() sets its own global on each run.
 */
#include "app/scripting/FindScripts.h"

#include "app/scripting/AppScriptObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptRun.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/scripting/v8/EcuScriptTypes.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"

#include <v8.h>

namespace txcore {

namespace {

enum class FilterState
{
    None,
    Compiled,
    Broken,
};

// The handle is filled only in the state Compiled, so the state is tested before the script is
// used.
struct Filter
{
    FilterState state = FilterState::None;
    v8::Global<v8::Script> script;
};

} // namespace

struct FindScripts::Engine
{
    Filter definition;
    Filter object;
};

// ownIsolate_ is declared ahead of context_ and so is initialised first; the context's initialiser
// relies on that when it picks the isolate.
FindScripts::FindScripts(bool ownIsolate, AppScript* app)
    : ownIsolate_(ownIsolate ? std::make_unique<JSIsolate>() : nullptr),
      context_(std::make_unique<JScriptContext>(ownIsolate_ ? ownIsolate_.get()
                                                            : JSMainThreadIsolate(),
                                                nullptr)),
      engine_(std::make_unique<Engine>())
{
    if (app) {
        const JScriptContextScope entered(*context_);
        installAppGlobal(*context_, app);
    }
}

FindScripts::~FindScripts()
{
    // The order matters: the script handles go while their isolate still exists, then the context,
    // and last the isolate it was made on.
    engine_.reset();
    context_.reset();
    ownIsolate_.reset();
}

void FindScripts::compile(const korr::String& definitionFilter, const korr::String& objectFilter)
{
    const JScriptContextScope entered(*context_);
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    const auto build = [&](Filter& filter, const korr::String& text) {
        // Resetting first keeps an earlier script from surviving when the new text is empty or
        // broken.
        filter.script.Reset();
        filter.state = FilterState::None;
        if (text.empty())
            return;
        v8::TryCatch tryCatch(isolate);
        v8::Local<v8::Script> compiled;
        if (!v8::Script::Compile(local, toScriptString(isolate, text)).ToLocal(&compiled)) {
            filter.state = FilterState::Broken;
            return;
        }
        filter.script.Reset(isolate, compiled);
        filter.state = FilterState::Compiled;
    };
    build(engine_->definition, definitionFilter);
    build(engine_->object, objectFilter);
}

bool FindScripts::hasObjectFilter() const
{
    // A broken filter counts as set: this answers true and objectPasses() then refuses each item.
    return engine_->object.state != FilterState::None;
}

void FindScripts::setDefinition(vellora::Vdf* vdf)
{
    const JScriptContextScope entered(*context_);
    installEcuDefinition(*context_, vdf);
}

namespace {

bool runFilter(JScriptContext& context, Filter& filter)
{
    if (filter.state == FilterState::None)
        return true;
    if (filter.state == FilterState::Broken)
        return false;
    v8::Isolate* isolate = context.isolate();
    const v8::Local<v8::Context> local = context.localContext();
    bool passes = false;
    ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> value;
    if (filter.script.Get(isolate)->Run(local).ToLocal(&value))
        passes = value->BooleanValue(isolate);
    // A script may finish with true just as its limit expires; the result is still false. The
    // expiry message is taken and dropped here.
    if (tryCatch.HasTerminated() || ScriptTimeLimit::expired()) {
        passes = false;
        korr::String message;
        (void)ScriptTimeLimit::takeExpiry(message);
    }
    return passes;
}

} // namespace

bool FindScripts::definitionPasses()
{
    const JScriptContextScope entered(*context_);
    v8::HandleScope handles(context_->isolate());
    return runFilter(*context_, engine_->definition);
}

bool FindScripts::objectPasses(vellora::MetaObject& object)
{
    // Without a filter no wrapper is made for the item.
    if (engine_->object.state == FilterState::None)
        return true;
    const JScriptContextScope entered(*context_);
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    v8::Local<v8::Value> wrapped = wrapEcuItem(*context_, &object);
    if (wrapped.IsEmpty())
        wrapped = v8::Undefined(isolate);
    // If the global cannot be set, the script could judge the item of an earlier call, so the item
    // is refused without a run.
    if (!local->Global()->Set(local, toScriptString(isolate, korr::String(L"object")), wrapped)
             .FromMaybe(false))
        return false;
    return runFilter(*context_, engine_->object);
}

} // namespace txcore
