#pragma once
// The application side of the global functions of every script context
// (print, trace, traceDetail, traceError, InvokeAction, RunWizard), after
// their arguments were converted. Each goes through the script host of the
// context that runs the script (IScriptHost.h), given as `host`, and does
// nothing without one.
//
// InvokeAction: the options "deferred" (default true) and "toggle" (absent by
// default) are read with the variant's boolean conversion. The action step:
// a checkable action given "toggle" takes that checked state (a change emits
// its triggered signal, no change does nothing); otherwise the action is
// triggered as by the user. Deferred, the step is posted to the main thread's
// message-delegate server and runs after the script returned; the action is
// looked up again then (in the same host, which outlives the step), so an
// action that was removed meanwhile is not touched. An unknown action does
// nothing.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"

namespace txcore {

class IScriptHost;

// The status-panel levels of trace, traceDetail and traceError.
enum class ScriptTraceLevel : int
{
    Trace = 0,
    Detail = 1,
    Error = 3,
};

// Appends a line break and the text to the script message dialog, creating
// it (over the host's top window) when there is none, and shows it.
void scriptPrint(IScriptHost* host, const korr::String& text);
void scriptTrace(IScriptHost* host, const korr::String& text, ScriptTraceLevel level,
                 bool showPanel);
// `options` is the converted second argument; an Empty variant when there was
// none.
void scriptInvokeAction(IScriptHost* host, const korr::String& actionId,
                        const korr::Variant& options);
// Posts the run of the user wizard with that id.
void scriptRunWizard(IScriptHost* host, const korr::String& wizardId);

} // namespace txcore
