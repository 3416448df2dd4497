#include "app/scripting/AutomationScript.h"

#include "app/scripting/AppScriptObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/EcuScript.h"
#include "app/scripting/JSError.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/v8/JSConvert.h"
#include "core/foundation/base/Exception.h"

#include <v8.h>

namespace txcore {

using AVariant = korr::automation::Variant;

struct AutomationScript::Engine
{
    std::unique_ptr<JScriptContext> context;
    std::unique_ptr<jscript::Script> compiled;
};

struct AutomationScript::Function::Handle
{
    v8::Global<v8::Function> function;
};

AutomationScript::Function::Function() : handle_(std::make_unique<Handle>()) {}

AutomationScript::Function::~Function()
{
    handle_->function.Reset();
}

bool AutomationScript::Function::isBound() const
{
    return !handle_->function.IsEmpty();
}

namespace {

void report(IScriptable* source, const korr::String& text)
{
    queueScriptError(JSError(source, 0, 0, text));
}

} // namespace

bool AutomationScript::engineRunning()
{
    return mainJavaScriptIsolate() != nullptr;
}

AutomationScript::AutomationScript(IScriptHost* host, Globals globals, IScriptable* source)
    : engine_(std::make_unique<Engine>()), globals_(std::move(globals)), source_(source)
{
    engine_->context = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), host);
}

AutomationScript::~AutomationScript()
{
    JScriptContextScope scope(*engine_->context);
    engine_->compiled.reset();
}

JScriptContext* AutomationScript::context() const
{
    return engine_->context.get();
}

bool AutomationScript::isCompiled() const
{
    return engine_->compiled && engine_->compiled->isCompiled();
}

bool AutomationScript::compile(const korr::String& text)
{
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::HandleScope handles(context.isolate());
    engine_->compiled.reset();
    bool compiled = false;
    try {
        engine_->compiled = std::make_unique<jscript::Script>(context, text, source_);
        compiled = engine_->compiled->isCompiled();
    } catch (const korr::Exception& e) {
        engine_->compiled.reset();
        report(source_, e.message());
    }
    // The globals are bound whether or not the text compiled, so that a
    // script compiled again later finds them.
    const AsyncScriptSession session = globals_ ? globals_() : AsyncScriptSession();
    installAppGlobal(context, session.app);
    if (session.ecu)
        installEcuGlobal(context, session.ecu);
    if (session.definition)
        installEcuDefinition(context, session.definition);
    return compiled;
}

bool AutomationScript::execute(AVariant& result)
{
    if (!isCompiled())
        return false;
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Value> value;
    try {
        if (!engine_->compiled->run(value, source_))
            return false;
    } catch (const korr::Exception& e) {
        report(source_, e.message());
        return false;
    }
    v8::TryCatch tryCatch(isolate);
    AVariant converted;
    if (!scriptToAutomationVariant(isolate, context.localContext(), value, converted)) {
        context.reportException(tryCatch, source_);
        return false;
    }
    result = std::move(converted);
    return true;
}

bool AutomationScript::bind(const std::string& name, Function& function)
{
    function.handle_->function.Reset();
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    v8::TryCatch tryCatch(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    v8::Local<v8::Value> value;
    if (!local->Global()
             ->Get(local, toScriptString(isolate, korr::String::fromUtf8(name)))
             .ToLocal(&value)) {
        // A getter on the global object threw.
        context.reportException(tryCatch, source_);
        return false;
    }
    if (!value->IsFunction())
        return false;
    function.handle_->function.Reset(isolate, value.As<v8::Function>());
    return true;
}

void AutomationScript::release(Function& function)
{
    JScriptContextScope scope(*engine_->context);
    function.handle_->function.Reset();
}

bool AutomationScript::call(Function& function, const std::vector<AVariant>& args, AVariant& result)
{
    if (!function.isBound())
        return false;
    JScriptContext& context = *engine_->context;
    JScriptContextScope scope(context);
    v8::Isolate* isolate = context.isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    std::vector<v8::Local<v8::Value>> arguments;
    arguments.reserve(args.size());
    {
        v8::TryCatch tryCatch(isolate);
        for (const AVariant& arg : args) {
            arguments.push_back(toScript(isolate, arg));
            if (tryCatch.HasCaught()) {
                context.reportException(tryCatch, source_);
                return false;
            }
        }
    }
    const v8::Local<v8::Function> callee = function.handle_->function.Get(isolate);
    v8::Local<v8::Value> answer;
    try {
        answer = context.call(callee, local->Global(), int(arguments.size()), arguments.data(),
                              source_);
    } catch (const korr::Exception& e) {
        report(source_, e.message());
        return false;
    }
    if (answer.IsEmpty())
        return false;
    v8::TryCatch tryCatch(isolate);
    AVariant converted;
    if (!scriptToAutomationVariant(isolate, local, answer, converted)) {
        context.reportException(tryCatch, source_);
        return false;
    }
    result = std::move(converted);
    return true;
}

} // namespace txcore
