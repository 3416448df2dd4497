#pragma once
// The engine of the test program (started once per process by the global
// environment in ScriptTestSupport.cpp) and a fixture that runs scripts in a
// fresh context.
#include "app/scripting/JSContext.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSConvert.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>

namespace scripttest {

inline v8::Isolate* isolate()
{
    return mainJavaScriptIsolate()->isolate();
}

// A context entered for the test, with a handle scope open.
class ScriptContextTest : public ::testing::Test
{
protected:
    ScriptContextTest()
        : context_(std::make_unique<jscript::Context>(isolate())),
          scope_(std::make_unique<JScriptContextScope>(*context_))
    {
        handles_.emplace(isolate());
    }
    ~ScriptContextTest() override
    {
        handles_.reset();
        scope_.reset();
        context_.reset();
    }

    v8::Local<v8::Context> local() const { return jscript::localContext(*context_); }
    jscript::Context& context() const { return *context_; }

    // The completion value; empty when the script threw (its text in
    // lastException).
    v8::Local<v8::Value> run(const std::string& source)
    {
        v8::TryCatch tryCatch(isolate());
        lastException.clear();
        v8::Local<v8::String> text =
            v8::String::NewFromUtf8(isolate(), source.c_str()).ToLocalChecked();
        v8::Local<v8::Script> script;
        v8::Local<v8::Value> result;
        if (!v8::Script::Compile(local(), text).ToLocal(&script) ||
            !script->Run(local()).ToLocal(&result)) {
            korr::String message;
            if (tryCatch.HasCaught())
                scriptToString(isolate(), local(), tryCatch.Exception(), message);
            lastException = std::string(message.utf8_str());
            return {};
        }
        return result;
    }
    // The completion value as text ("<threw: ...>" when the script threw).
    std::string runText(const std::string& source)
    {
        v8::Local<v8::Value> value = run(source);
        if (value.IsEmpty())
            return "<threw: " + lastException + ">";
        korr::String text;
        scriptToString(isolate(), local(), value, text);
        return std::string(text.utf8_str());
    }
    void setGlobal(const char* name, v8::Local<v8::Value> value)
    {
        local()
            ->Global()
            ->Set(local(), v8::String::NewFromUtf8(isolate(), name).ToLocalChecked(), value)
            .Check();
    }

    std::string lastException;

private:
    std::unique_ptr<jscript::Context> context_;
    std::unique_ptr<JScriptContextScope> scope_;
    std::optional<v8::HandleScope> handles_;
};

} // namespace scripttest
