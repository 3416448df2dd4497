// The engine's process-wide state: one platform, the main isolate, its
// array-buffer allocator, and contexts made and destroyed in it.
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/v8/JSIsolateArrayBufferAllocator.h"
#include "core/foundation/base/Exception.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using scripttest::isolate;

// Relies on the platform having been brought up before the first test runs, so the call here is
// the second one. It has to throw korr::InternalException: a plain return reaches ADD_FAILURE, and
// another exception type leaves the test body and fails it. The checks after the catch show that
// the refused call left the main isolate in place.
TEST(JSPlatform, SecondInitialisationIsRefusedAndThePlatformStays)
{
    try {
        initJavaScriptPlatform();
        ADD_FAILURE() << "initialised twice";
    } catch (const korr::InternalException& e) {
        EXPECT_EQ(e.message(), L"V8 Platform already initialized");
    }
    EXPECT_NE(mainJavaScriptIsolate(), nullptr);
    EXPECT_EQ(JSMainThreadIsolate(), mainJavaScriptIsolate());
}

TEST(JSPlatform, MainIsolateOnlyOnTheMainThread)
{
    std::string error;
    JSIsolate* got = nullptr;
    // The worker catches the exception itself, because one that leaves a thread function ends the
    // whole process through std::terminate.
    std::thread worker([&] {
        try {
            got = JSMainThreadIsolate();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    });
    // Both got and error are written through references by the worker, so they may be read only
    // after the join.
    worker.join();
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(error, "Can only get JSMainThreadIsolate from the main thread");
}

TEST(JSPlatform, IdleResultIsTheGuiLibrarysWithoutEngineTasks)
{
    // Drains engine tasks left by earlier tests. A queued task would make the idle call below
    // return true even where the callback returned false.
    while (pumpJavaScriptPlatform()) {
    }
    // With no engine task waiting, the result is the callback's own: false gives false, true gives
    // true. The count shows that the callback runs once per idle pass.
    for (bool gui : {false, true}) {
        int calls = 0;
        EXPECT_EQ(processIdleWithJavaScript([&] {
                      ++calls;
                      return gui;
                  }),
                  gui);
        EXPECT_EQ(calls, 1);
    }
}

TEST(JSIsolateArrayBufferAllocator, ZeroFillsOnlyAllocate)
{
    JSIsolateArrayBufferAllocator allocator;
    // Allocate(0) hands back what malloc(0) gives and writes nothing.
    void* none = allocator.Allocate(0);
    allocator.Free(none, 0);
    auto* bytes = static_cast<unsigned char*>(allocator.Allocate(64));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 64), std::vector<unsigned char>(64, 0));
    // The length given to Free is not used.
    allocator.Free(bytes, 12345);
}

class JSContextTest : public scripttest::ScriptContextTest
{};

TEST_F(JSContextTest, ArrayBuffersComeFromTheIsolatesAllocator)
{
    // The typed array views the whole buffer, so every() looks at all 1024 bytes. The script's
    // boolean result is compared in its text form.
    EXPECT_EQ(runText("new Uint8Array(new ArrayBuffer(1024)).every(b => b === 0)"), "true");
}

TEST_F(JSContextTest, EngineContextKnowsItsContext)
{
    EXPECT_EQ(jscript::contextOf(local()), &context());
    // A new object belongs to the context that is entered when it is made, here the fixture's.
    EXPECT_EQ(jscript::contextOfObject(v8::Object::New(isolate())), &context());
    // A context made without this host has nothing in slot 1.
    v8::Local<v8::Context> foreign = v8::Context::New(isolate());
    EXPECT_EQ(jscript::contextOf(foreign), nullptr);
}

TEST(JSContextLifetime, DestroyedContextLeavesTheIsolateUsable)
{
    v8::Isolate* iso = isolate();
    // Each round has a new global object, so x starts undefined again and 40 + 2 gives 42 three
    // times. At the end of a round the handles go first, then the scope leaves the context, and
    // the context is destroyed last. This declaration order must stay.
    for (int round = 0; round < 3; ++round) {
        jscript::Context context(iso);
        JScriptContextScope scope(context);
        v8::HandleScope handles(iso);
        v8::Local<v8::Context> local = jscript::localContext(context);
        v8::Local<v8::Script> script =
            v8::Script::Compile(local, toScriptString(iso, L"var x = 40; x + 2")).ToLocalChecked();
        EXPECT_EQ(script->Run(local).ToLocalChecked()->Int32Value(local).FromJust(), 42);
    }
}

// Shutting the engine down under a live context would free the isolate the
// context still uses: the engine stays up until the contexts are gone.
TEST(JSContextLifetime, ShutdownWaitsForLiveContexts)
{
    v8::Isolate* iso = isolate();
    auto context = std::make_unique<jscript::Context>(iso);
    // The exact count also requires that earlier tests have destroyed the contexts they made in
    // this isolate.
    EXPECT_EQ(jscript::liveContextCount(iso), 1u);
    shutdownJavaScriptPlatform();
    ASSERT_NE(mainJavaScriptIsolate(), nullptr);
    // Comparing with the saved pointer shows that the isolate is the same one, not a replacement
    // made after a shutdown.
    EXPECT_EQ(mainJavaScriptIsolate()->isolate(), iso);
    context.reset();
    EXPECT_EQ(jscript::liveContextCount(iso), 0u);
    // Once the count is back to 0 the isolate still takes a new context, so the earlier shutdown
    // call is not carried out late by the last context's end.
    jscript::Context again(iso);
    JScriptContextScope scope(again);
    v8::HandleScope handles(iso);
    v8::Local<v8::Context> local = jscript::localContext(again);
    v8::Local<v8::Script> script =
        v8::Script::Compile(local, toScriptString(iso, L"6 * 7")).ToLocalChecked();
    EXPECT_EQ(script->Run(local).ToLocalChecked()->Int32Value(local).FromJust(), 42);
}

TEST(JSContextLifetime, EnteringNests)
{
    v8::Isolate* iso = isolate();
    jscript::Context outer(iso);
    jscript::Context inner(iso);
    JScriptContextScope outerScope(outer);
    v8::HandleScope handles(iso);
    {
        JScriptContextScope innerScope(inner);
        // Comparing two Local handles with == compares the objects they refer to, not the handles,
        // so a freshly made handle for the same context matches.
        EXPECT_TRUE(iso->GetEnteredOrMicrotaskContext() == jscript::localContext(inner));
    }
    EXPECT_TRUE(iso->GetEnteredOrMicrotaskContext() == jscript::localContext(outer));
}

} // namespace
