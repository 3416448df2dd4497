// The engine as the build links it: the headers and libnode.so.108 agree on
// the version and on the configuration, so the platform, an isolate and a
// context come up and scripts run (also through collections of garbage,
// under the sanitizers).
#include "app/scripting/JSPlatform.h"

#include <v8.h>
#include <libplatform/libplatform.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#if defined(V8_COMPRESS_POINTERS) || defined(V8_31BIT_SMIS_ON_64BIT_ARCH) || \
    defined(V8_SANDBOX) || defined(V8_SANDBOXED_POINTERS) ||                    \
    defined(V8_SANDBOXED_EXTERNAL_POINTERS) || defined(V8_SANDBOX_IS_AVAILABLE)
#error "Node 18's V8 is built without pointer compression, 31-bit Smis and the sandbox"
#endif

namespace {

TEST(V8Engine, LibraryVersionMatchesHeaders) {
    EXPECT_EQ(std::string(v8::V8::GetVersion()).rfind("10.2.", 0), 0u) << v8::V8::GetVersion();
}

TEST(V8Engine, RunsScriptsInNewContexts) {
    struct Case {
        const char* source;
        int expected;
    };
    const Case cases[] = {
        {"1 + 2", 3},
        // About 50 MB of short-lived objects: the young generation is
        // collected many times while the script runs.
        {"let n = 0; for (let i = 0; i < 1000000; ++i) { const o = {i, s: 'x' + i}; n += o.s.length > 0; } n",
         1000000},
    };
    v8::Isolate* isolate = mainJavaScriptIsolate()->isolate();
    ASSERT_NE(isolate, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        v8::Isolate::Scope isolateScope(isolate);
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        ASSERT_FALSE(context.IsEmpty());
        v8::Context::Scope contextScope(context);

        v8::TryCatch tryCatch(isolate);
        v8::Local<v8::String> source =
            v8::String::NewFromUtf8(isolate, c.source).ToLocalChecked();
        v8::Local<v8::Script> script;
        ASSERT_TRUE(v8::Script::Compile(context, source).ToLocal(&script));
        v8::Local<v8::Value> result;
        ASSERT_TRUE(script->Run(context).ToLocal(&result));
        ASSERT_TRUE(result->IsInt32());
        EXPECT_EQ(result->Int32Value(context).FromJust(), c.expected);
    }
}

}  // namespace
