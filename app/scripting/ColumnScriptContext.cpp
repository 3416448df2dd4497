#include "app/scripting/ColumnScriptContext.h"

#include "app/scripting/JSPlatform.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptRun.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"

#include <v8.h>

#include <exception>

namespace txcore {

namespace {

enum class Reading
{
    Real,
    Raw,
    Text,
};

template <Reading kind>
void readTarget(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    ColumnScriptArgHolder* holder = JSPrivateCast<ColumnScriptArgHolder>(isolate, info.Holder());
    if (!holder)
        return;
    const ColumnScriptTarget& target = holder->target;
    if (!target.object) {
        info.GetReturnValue().SetUndefined();
        return;
    }
    try {
        switch (kind) {
        case Reading::Real:
            info.GetReturnValue().Set(
                toScript(isolate, target.object->readScaled(target.sites, target.calibration)));
            break;
        case Reading::Raw:
            info.GetReturnValue().Set(
                toScript(isolate, target.object->readRaw(target.sites, target.calibration)));
            break;
        case Reading::Text:
            info.GetReturnValue().Set(toScriptString(
                isolate, target.object->valueText(target.sites, target.calibration)));
            break;
        }
    } catch (const std::exception& e) {
        throwScriptException(isolate, korr::String::fromUtf8(e.what()));
    }
}

} // namespace

struct ColumnScriptContext::Engine
{
    explicit Engine(JScriptContext&) {}
    v8::Global<v8::Script> script;
};

ColumnScriptContext::ColumnScriptContext(IScriptHost* host)
    : context_(std::make_unique<JScriptContext>(JSMainThreadIsolate(), host)),
      engine_(std::make_unique<Engine>(*context_))
{
    // Entered per call: the columns' contexts come and go in any order.
    const JScriptContextScope entered(*context_);
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    const v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate);
    shape->SetInternalFieldCount(2);
    jsAddAccessor(isolate, shape, "real", readTarget<Reading::Real>);
    jsAddAccessor(isolate, shape, "raw", readTarget<Reading::Raw>);
    jsAddAccessor(isolate, shape, "string", readTarget<Reading::Text>);
    const auto install = [&](const char* name, ColumnScriptArgHolder& holder) {
        v8::Local<v8::Object> object;
        if (!shape->NewInstance(local).ToLocal(&object))
            return;
        wrapGuardedObject(object, &holder);
        local->Global()
            ->DefineOwnProperty(local, toScriptString(isolate, korr::String(name)), object,
                                v8::PropertyAttribute(v8::ReadOnly | v8::DontDelete))
            .FromMaybe(false);
    };
    install("src", source_);
    install("dst", destination_);
}

ColumnScriptContext::~ColumnScriptContext()
{
    engine_.reset();
    context_.reset();
}

bool ColumnScriptContext::compile(const korr::String& text)
{
    // Entered per call: the columns' contexts come and go in any order.
    const JScriptContextScope entered(*context_);
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    engine_->script.Reset();
    stopped_ = false;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Script> compiled;
    if (!v8::Script::Compile(local, toScriptString(isolate, text)).ToLocal(&compiled))
        return false;
    engine_->script.Reset(isolate, compiled);
    return true;
}

bool ColumnScriptContext::isCompiled() const
{
    return !engine_->script.IsEmpty();
}

bool ColumnScriptContext::evaluate(const ColumnScriptTarget& source,
                                   const ColumnScriptTarget& destination, korr::String& text)
{
    text.clear();
    if (engine_->script.IsEmpty()) {
        text = korr::translate("Compile Error");
        return false;
    }
    if (stopped_) {
        text = korr::translate("Runtime Error");
        return false;
    }
    source_.target = source;
    destination_.target = destination;
    // Entered per call: the columns' contexts come and go in any order.
    const JScriptContextScope entered(*context_);
    v8::Isolate* isolate = context_->isolate();
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context_->localContext();
    const v8::Local<v8::Script> script = engine_->script.Get(isolate);
    bool ended = false;
    bool done = false;
    {
        ScriptRun run;
        v8::TryCatch tryCatch(isolate);
        v8::Local<v8::Value> value;
        if (script->Run(local).ToLocal(&value)) {
            v8::TryCatch inner(isolate);
            done = scriptToString(isolate, local, value, text);
        }
        if (tryCatch.HasTerminated() || ScriptTimeLimit::expired()) {
            ended = true;
            done = false;
        }
        if (ended) {
            // The column shows the stop itself; the message stays out of
            // the error queue.
            korr::String message;
            (void)ScriptTimeLimit::takeExpiry(message);
        }
    }
    if (ended)
        stopped_ = true;
    if (!done) {
        text = korr::translate("Runtime Error");
        return false;
    }
    return true;
}

} // namespace txcore
