#pragma once
// AsyncScript: one script with a context of its own on the main-thread
// isolate, run later from the main loop (start) or now (run, callFunction),
// under the monitor of long-running scripts (AsyncScriptMonitor.h). Its
// context has the global function `sleep(milliseconds)`, which serves the
// GUI for that long inside the current monitor scope (at once outside one).
//
// Outcomes are codes, never exceptions: the host has reported every script
// error (with its line) to the script error queue before the code returns. A
// cancelled run reports nothing and ends Cancelled, which wins over Ok,
// RunFailed and CallFailed. The compiled script is kept between runs and
// calls; a source change or a failed run drops it.
//
// Main thread only, but for cancel().
#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/IScriptHost.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"

#include <atomic>
#include <memory>

class JScriptContext;
class wxWindow;

namespace txcore {

class IScriptable;
class AsyncScriptCancelDialog;

class AsyncScript : public korr::GuardedObject, public IAsyncScript
{
public:
    enum class ErrorCode
    {
        Ok = 0,
        CompileFailed = 1,
        RunFailed = 2,
        NoSuchFunction = 3,
        CallFailed = 4,
        Cancelled = 5,
    };

    // `owner` (may be null) is the source of the script's reported errors;
    // `host` (may be null) is its context's script host and gives the
    // session the script sees. Both outlive the script.
    explicit AsyncScript(IScriptable* owner = nullptr, IScriptHost* host = nullptr);
    ~AsyncScript() override;
    AsyncScript(const AsyncScript&) = delete;
    AsyncScript& operator=(const AsyncScript&) = delete;

    // The session whose objects the script sees: the host's answer, none
    // without a host.
    virtual AsyncScriptSession session();
    IScriptHost* host() const { return host_; }
    // Globals after the standard ones and the session's ("vdf" and "def",
    // the same object, when the session has a definition; "ecu" and "app"
    // when it has those), once after each
    // compilation.
    virtual void addGlobals(JScriptContext& context);
    // Synchronous run of the script's top level into `result`.
    virtual ErrorCode run(korr::Variant& result);

    void setScript(const korr::String& source);
    const korr::String& script() const { return source_; }
    void reset();
    void setName(const korr::String& name) { name_ = name; }
    const korr::String& name() const { return name_; }
    IScriptable* owner() const { return owner_; }
    JScriptContext& context();
    bool isCompiled() const;

    // Posts one run to the main loop and returns at once; the run opens a
    // monitor scope and ends with `finished`.
    void start();
    // The slot of start's posted trigger.
    void runDeferred();
    // A global function of the script called without arguments (the caller
    // opens the monitor scope when it may run long).
    ErrorCode callFunction(const char* name, korr::Variant& result);
    // Asks a running script to stop at its next yield; nothing before the
    // script was compiled. Any thread.
    void cancel();

    // After each deferred run: the code and the result.
    korr::Signal<ErrorCode, const korr::Variant&> finished;

    // The dialog shown while the script yields, or null.
    AsyncScriptCancelDialog* cancelDialog() const;

    // IAsyncScript
    bool cancelRequested() const override { return cancelRequested_.load() != 0; }
    void serveEvents() override;

private:
    void dropCancelDialog();

    struct Runtime;
    IScriptable* owner_;
    IScriptHost* host_;
    korr::String name_;
    korr::String source_;
    // Shared with each run under way: a script destroyed by its own run (its
    // owner replaced it) keeps its context until the engine returns.
    std::shared_ptr<Runtime> runtime_;
    std::atomic<int> cancelRequested_{0};
};

} // namespace txcore
