#pragma once
// AppScript: the application-side object behind the script object "app". The
// main frame makes it first among its parts and keeps it for its whole life;
// scripts reach it through their context's script host (IScriptHost).
//
// Connect and verify never run inside the script call: requestConnect and
// requestVerify post a signal to the main thread's call queue and return, so
// the mediator's long operations start after the script has returned to the
// event loop. disconnect closes the connection at once.
//
// Undo scopes group a script's changes into one undo step: beginUndoScope
// opens a named group in the host's command history, endUndoScope closes the
// innermost one. The depth is one count for the whole application; scopes of
// different scripts nest. A scope belongs to the script run that opened it
// (ScriptRun): when that run ends with the scope still open (the script threw
// before its endUndoScope, or forgot it) the scope is closed then, so a
// failed script never swallows later edits of the user into its step. A scope
// opened outside any script run stays open until it is ended.
//
// endUndoScope without an open scope raises korr::Exception
// "app.endUndoScope() called without matching app.beginUndoScope()"; the
// depth stays 0. Main thread only.
#include "app/scripting/ScriptRun.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <vector>

namespace txcore {

class IAppScriptHost;

class AppScript : public korr::GuardedObject, private ScriptRunObserver
{
public:
    explicit AppScript(IAppScriptHost& host);
    ~AppScript() override;
    AppScript(const AppScript&) = delete;
    AppScript& operator=(const AppScript&) = delete;

    IAppScriptHost& host() const { return *host_; }

    // Posts the connect (verify) call to the main thread's queue; returns at
    // once.
    void requestConnect();
    void requestVerify();
    // Closes the ECU connection before it returns.
    void disconnect();

    void beginUndoScope(const korr::String& name);
    void endUndoScope();
    unsigned undoScopeDepth() const { return static_cast<unsigned>(scopeRuns_.size()); }

private:
    void scriptRunEnded(unsigned depth) override;
    void closeInnermostScope();

    IAppScriptHost* host_;
    korr::Signal0 connectCall_;
    korr::Signal0 verifyCall_;
    // The run depth each open scope was opened at, innermost last.
    std::vector<unsigned> scopeRuns_;
};

} // namespace txcore
