// The engine as the build links it: the headers and libnode.so.108 agree on
// the version and on the configuration, so the platform, an isolate and a
// context come up and a script runs.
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

TEST(V8Engine, RunsAScriptInANewContext) {
    // The header's version is what the build checked; the library's must match.
    EXPECT_EQ(std::string(v8::V8::GetVersion()).rfind("10.2.", 0), 0u) << v8::V8::GetVersion();

    std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(platform.get());
    ASSERT_TRUE(v8::V8::Initialize());

    v8::Isolate::CreateParams params;
    std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(
        v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    params.array_buffer_allocator = allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    ASSERT_NE(isolate, nullptr);
    {
        v8::Isolate::Scope isolateScope(isolate);
        v8::HandleScope handles(isolate);
        v8::Local<v8::Context> context = v8::Context::New(isolate);
        ASSERT_FALSE(context.IsEmpty());
        v8::Context::Scope contextScope(context);

        v8::Local<v8::String> source =
            v8::String::NewFromUtf8Literal(isolate, "1 + 2");
        v8::Local<v8::Script> script;
        ASSERT_TRUE(v8::Script::Compile(context, source).ToLocal(&script));
        v8::Local<v8::Value> result;
        ASSERT_TRUE(script->Run(context).ToLocal(&result));
        ASSERT_TRUE(result->IsInt32());
        EXPECT_EQ(result->Int32Value(context).FromJust(), 3);
    }
    isolate->Dispose();
    v8::V8::Dispose();
    v8::V8::DisposePlatform();
}

}  // namespace
