#pragma once
// The script error queue: every uncaught script exception, from any script of
// the application, is queued here and shown later, on the main thread, by the
// sink the script error dialog installs.
//
// queueScriptError may be called from any thread: it copies the error into a
// process-wide list under a lock and posts one main-thread call (a call that
// is still waiting is not posted again). The call hands every queued error, in
// order, to the installed sink and empties the list. The sink is the one of
// the innermost live ScriptErrorSinkScope. While no sink is installed the
// errors wait; installing a sink posts the call again. At most
// kMaxQueuedScriptErrors wait: beyond that the oldest are dropped (a listener
// that throws on every data change must not fill the memory while no dialog
// drains the list).
#include "app/scripting/JSError.h"
#include "platform/hooks/GlobalHook.h"

#include <cstddef>
#include <vector>

namespace txcore {

inline constexpr std::size_t kMaxQueuedScriptErrors = 1000;

class IScriptErrorSink
{
public:
    virtual ~IScriptErrorSink() = default;
    // Main thread; the errors in the order they were queued.
    virtual void showScriptErrors(const std::vector<JSError>& errors) = 0;
};

void queueScriptError(const JSError& error);

// The sink while a guard holds one (not owned).
struct ScriptErrorSinkTag;
using ScriptErrorSinkHook = korr::GlobalHook<ScriptErrorSinkTag, IScriptErrorSink*>;

// The guard of the sink: installs it for its life (null: no sink), and posts
// the main-thread call when errors wait for it. Main thread only.
class ScriptErrorSinkScope
{
public:
    explicit ScriptErrorSinkScope(IScriptErrorSink* sink);
    ScriptErrorSinkScope(const ScriptErrorSinkScope&) = delete;
    ScriptErrorSinkScope& operator=(const ScriptErrorSinkScope&) = delete;

private:
    ScriptErrorSinkHook::Scope scope_;
};

// The installed sink, null for none.
IScriptErrorSink* scriptErrorSink();

// The main-thread call: hands the queued errors to the sink, when one is
// installed. Main thread only.
void drainScriptErrors();

// Takes the waiting errors without a sink (tests, and a dialog that polls).
std::vector<JSError> takeQueuedScriptErrors();
std::size_t queuedScriptErrorCount();

} // namespace txcore
