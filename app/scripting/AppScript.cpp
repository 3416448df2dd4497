/*
 * Carries script requests to the application host, some queued and some at once, and keeps the
 * host's undo macros balanced. Connect and verify travel through signals bound in the constructor,
 * and the observer registration lets the end of a script run reach this object. scopeRuns_ holds
 * one entry per undo macro still open.
 */
#include "app/scripting/AppScript.h"

#include "app/scripting/IAppScriptHost.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/threads/MainThreadQueue.h"

namespace txcore {

AppScript::AppScript(IAppScriptHost& host) : host_(&host)
{
    connectCall_.connect(this, [this] { host_->connectEcu(); });
    verifyCall_.connect(this, [this] { host_->verifyCalibration(); });
    ScriptRun::addObserver(this);
}

AppScript::~AppScript()
{
    ScriptRun::removeObserver(this);
}

void AppScript::requestConnect()
{
    korr::postSignalToMainThread(connectCall_);
}

void AppScript::requestVerify()
{
    korr::postSignalToMainThread(verifyCall_);
}

void AppScript::disconnect()
{
    host_->closeConnection();
}

void AppScript::beginUndoScope(const korr::String& name)
{
    host_->commandHistory().beginMacro(name);
    scopeRuns_.push_back(ScriptRun::depth());
}

void AppScript::endUndoScope()
{
    if (scopeRuns_.empty())
        throw korr::Exception("app.endUndoScope() called without matching app.beginUndoScope()");
    closeInnermostScope();
}

void AppScript::closeInnermostScope()
{
    // Popped before endMacro, so that if endMacro throws the entry is already gone and the loop in
    // scriptRunEnded still advances.
    scopeRuns_.pop_back();
    host_->commandHistory().endMacro();
}

// With scopeRuns_ at {0, 1, 2}, the end of run 1 closes 2, then 1, and keeps 0.
void AppScript::scriptRunEnded(unsigned depth)
{
    // Innermost first: the scopes the ending run (or a run inside it) opened
    // and left open.
    while (!scopeRuns_.empty() && scopeRuns_.back() >= depth && scopeRuns_.back() != 0) {
        try {
            closeInnermostScope();
        } catch (const std::exception& e) {
            korr::logging::logError("AppScript: closing an undo scope failed: ", e.what());
        }
    }
}

} // namespace txcore
