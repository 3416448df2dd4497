#pragma once
// JSEventListener: a script function kept callable for an event. It holds the
// function persistently and a guarded link to the JScriptContext the function
// was made in; once that context is gone the listener is empty and calls do
// nothing. A call enters the function's context, calls it with null as the
// receiver (the global object stands in for `this`) and reports an exception
// it throws as a script error without source; it is a ScriptRun. A listener
// made from a value that is not a function reports "Listener is not a
// function" when called. Only the scripting host's own files include this.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Variant.h"

#include <v8.h>

#include <vector>

class JScriptContext;

class JSEventListener
{
public:
    static constexpr int kMaxVariantArguments = 32;

    // Links to the function's creation context, else to the isolate's
    // current one.
    JSEventListener(v8::Isolate* isolate, v8::Local<v8::Value> function);
    ~JSEventListener();
    JSEventListener(const JSEventListener&) = delete;
    JSEventListener& operator=(const JSEventListener&) = delete;

    bool isEmpty() const;
    JScriptContext* context() const { return context_.get(); }
    // Whether the listener holds that very function object.
    bool holds(v8::Local<v8::Value> function) const;

    void call(int argc, v8::Local<v8::Value>* argv);
    // Converted one by one; at most kMaxVariantArguments are passed.
    void call(const std::vector<korr::Variant>& arguments);
    void call(const korr::Variant* arguments, int count);

private:
    korr::GuardedPtr<JScriptContext> context_;
    v8::Global<v8::Value> function_;
    v8::Isolate* isolate_;
};
