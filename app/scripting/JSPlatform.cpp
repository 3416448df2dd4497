#include "app/scripting/JSPlatform.h"

#include "app/scripting/v8/JSContextHandles.h"
#include "app/scripting/v8/JSIsolateArrayBufferAllocator.h"
#include "app/scripting/v8/JSPlatformAccess.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/Thread.h"

#include <libplatform/libplatform.h>
#include <v8.h>

#include <stdexcept>

namespace {

std::unique_ptr<v8::Platform>& platformSlot()
{
    static std::unique_ptr<v8::Platform> platform;
    return platform;
}

// The engine's library carries no ThreadSanitizer instrumentation: its own
// worker threads (background compiles, concurrent marking and sweeping) hand
// work over in ways the sanitizer cannot see. A ThreadSanitizer build runs
// the engine on the main thread alone, so what it checks is this program's
// own threads against the scripts.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORR_ENGINE_WITHOUT_WORKERS 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(KORR_ENGINE_WITHOUT_WORKERS)
#define KORR_ENGINE_WITHOUT_WORKERS 1
#endif

JSIsolate* g_mainIsolate = nullptr;
// The engine cannot be initialised again once it was disposed.
bool g_platformWasInitialized = false;
// Start-up asked for the engine to start at its first use; cleared when it
// starts or is shut down.
bool g_startOnFirstUse = false;

// Starts the engine asked for on first use, on the main thread only.
void startIfAskedFor()
{
    if (g_startOnFirstUse && korr::isMainThread()) {
        g_startOnFirstUse = false;
        initJavaScriptPlatform();
    }
}

std::unique_ptr<JSIsolate>& mainThreadIsolateSlot()
{
    static std::unique_ptr<JSIsolate> isolate;
    return isolate;
}

} // namespace

JSIsolate::JSIsolate() : allocator_(std::make_unique<JSIsolateArrayBufferAllocator>())
{
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator_.get();
    isolate_ = v8::Isolate::New(params);
}

JSIsolate::~JSIsolate()
{
    if (isolate_)
        isolate_->Dispose();
}

void initJavaScriptPlatform()
{
    std::unique_ptr<v8::Platform>& slot = platformSlot();
    if (slot || g_platformWasInitialized)
        throw korr::InternalException(L"V8 Platform already initialized");
    g_platformWasInitialized = true;
    g_startOnFirstUse = false;
#ifdef KORR_ENGINE_WITHOUT_WORKERS
    v8::V8::SetFlagsFromString("--single-threaded");
    constexpr int workerThreads = 1; // the platform's pool, never given a task
#else
    constexpr int workerThreads = 0; // the engine sizes its pool to the processors
#endif
    slot =
        v8::platform::NewDefaultPlatform(workerThreads, v8::platform::IdleTaskSupport::kDisabled,
                                         v8::platform::InProcessStackDumping::kDisabled, nullptr);
    v8::V8::InitializePlatform(slot.get());
    v8::V8::Initialize();
    g_mainIsolate = JSMainThreadIsolate();
}

void startJavaScriptPlatformOnFirstUse()
{
    if (!g_platformWasInitialized)
        g_startOnFirstUse = true;
}

void startJavaScriptPlatformIfLeft()
{
    startIfAskedFor();
}

void shutdownJavaScriptPlatform()
{
    // An engine never used is not started any more.
    g_startOnFirstUse = false;
    if (!platformSlot())
        return; // never started, or shut down already
    // Disposing the isolate under a live context would leave that context
    // (and every handle its owner holds) on freed engine memory: the engine
    // stays up instead, and a later call can tear it down.
    if (g_mainIsolate) {
        if (std::size_t live = jscript::liveContextCount(g_mainIsolate->isolate())) {
            korr::logging::logError("JavaScript engine not shut down: ", live,
                                    " script context(s) still alive");
            return;
        }
    }
    mainThreadIsolateSlot().reset();
    g_mainIsolate = nullptr;
    v8::V8::Dispose();
    v8::V8::DisposePlatform();
    std::unique_ptr<v8::Platform> platform = std::move(platformSlot());
    platform.reset();
}

bool pumpJavaScriptPlatform()
{
    v8::Platform* platform = platformSlot().get();
    if (!platform || !g_mainIsolate)
        return false;
    return v8::platform::PumpMessageLoop(platform, g_mainIsolate->isolate(),
                                         v8::platform::MessageLoopBehavior::kDoNotWait);
}

bool processIdleWithJavaScript(const std::function<bool()>& guiIdle)
{
    bool gui = guiIdle ? guiIdle() : false;
    if (pumpJavaScriptPlatform())
        return true;
    return gui;
}

JSIsolate* JSMainThreadIsolate()
{
    if (!korr::isMainThread())
        throw std::runtime_error("Can only get JSMainThreadIsolate from the main thread");
    startIfAskedFor();
    std::unique_ptr<JSIsolate>& slot = mainThreadIsolateSlot();
    if (!slot)
        slot.reset(new JSIsolate);
    return slot.get();
}

JSIsolate* mainJavaScriptIsolate()
{
    startIfAskedFor();
    return g_mainIsolate;
}

v8::Platform* javaScriptPlatform()
{
    return platformSlot().get();
}
