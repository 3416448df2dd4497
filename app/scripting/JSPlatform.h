#pragma once
// The JavaScript engine of the process: its platform, the one isolate of the
// main thread in which every script runs, and the pumping of the platform's
// pending tasks from the application's idle processing.
//
// Start-up calls initJavaScriptPlatform once, or startJavaScriptPlatformOnFirstUse
// to have the engine start when a script first needs it; the application's
// end calls shutdownJavaScriptPlatform after every script context is gone.
// Main thread only (JSMainThreadIsolate refuses other threads).
#include <functional>
#include <memory>

namespace v8 {
class Isolate;
}

class JSIsolateArrayBufferAllocator;

// One engine isolate with its own array-buffer allocator.
class JSIsolate
{
public:
    JSIsolate();
    virtual ~JSIsolate(); // disposes the engine isolate
    JSIsolate(const JSIsolate&) = delete;
    JSIsolate& operator=(const JSIsolate&) = delete;

    v8::Isolate* isolate() const { return isolate_; }
    JSIsolateArrayBufferAllocator& allocator() const { return *allocator_; }

private:
    // Held through a pointer: its class derives from the engine's, which only
    // the scripting host's own files see.
    std::unique_ptr<JSIsolateArrayBufferAllocator> allocator_;
    v8::Isolate* isolate_ = nullptr;
};

// Creates the engine platform, initialises the engine and the main isolate.
// A second call raises korr::InternalException "V8 Platform already
// initialized" and leaves the running platform alone; so does a call after
// shutdown (the engine cannot start twice in one process).
void initJavaScriptPlatform();
// Has the engine start (as initJavaScriptPlatform does) at the first call of
// JSMainThreadIsolate or mainJavaScriptIsolate on the main thread, not now:
// a process that runs no script never starts it. Does nothing once the
// engine was started.
void startJavaScriptPlatformOnFirstUse();
// Starts the engine left for its first use now, on the main thread, for
// work that makes isolates of its own on other threads (which cannot start
// it). Does nothing elsewhere, when it was not left for later, or once
// started.
void startJavaScriptPlatformIfLeft();
// Disposes the main isolate, the engine and the platform. Every script
// context must be destroyed first: while one lives, nothing is torn down
// (an error is logged) and a later call can finish. Does nothing when the
// engine is not running.
void shutdownJavaScriptPlatform();
// Runs at most one pending foreground task of the main isolate without
// waiting; whether one ran. False before initialisation and after shutdown.
bool pumpJavaScriptPlatform();
// The application's idle step: the GUI library's own idle processing first,
// then one engine task. More idle time is asked for while engine tasks come;
// otherwise the answer is the GUI library's own.
bool processIdleWithJavaScript(const std::function<bool()>& guiIdle);

// The process's isolate of the main thread, created on first use. Off the
// main thread: std::runtime_error "Can only get JSMainThreadIsolate from the
// main thread", and nothing is created.
JSIsolate* JSMainThreadIsolate();
// The isolate that initJavaScriptPlatform set up; null before and after. A
// start asked for on first use happens here (on the main thread; another
// thread gets null until then).
JSIsolate* mainJavaScriptIsolate();
