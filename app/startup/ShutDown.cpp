/*
 * Holds a flat list of actions, each tagged with its step, and runs those of one step at a time.
 * The two public sequences only fix the order and the early ends after a crash; the work itself
 * lies in the registered actions.
 */
#include "app/startup/ShutDown.h"

#include "core/foundation/base/Logger.h"

#include <exception>

namespace txcore {

const char* shutDownStepName(ShutDownStep step)
{
    switch (step) {
    case ShutDownStep::closeSplash:
        return "closeSplash";
    case ShutDownStep::shutDownControllers:
        return "shutDownControllers";
    case ShutDownStep::closeConnection:
        return "closeConnection";
    case ShutDownStep::stopSimulatorThreads:
        return "stopSimulatorThreads";
    case ShutDownStep::removeGuiLogTarget:
        return "removeGuiLogTarget";
    case ShutDownStep::toolkitExit:
        return "toolkitExit";
    case ShutDownStep::releaseAutomation:
        return "releaseAutomation";
    case ShutDownStep::revokeClassObject:
        return "revokeClassObject";
    case ShutDownStep::tearDownJavaScript:
        return "tearDownJavaScript";
    case ShutDownStep::uninstallCrashReporter:
        return "uninstallCrashReporter";
    }
    return "";
}

void ShutDown::add(ShutDownStep step, std::function<void()> action)
{
    // Calling an empty std::function throws std::bad_function_call, so an empty action is dropped
    // here.
    if (action)
        entries_.push_back({step, std::move(action)});
}

void ShutDown::clear()
{
    entries_.clear();
}

void ShutDown::run(ShutDownStep step)
{
    // A copy: an action may register or clear meanwhile.
    std::vector<std::function<void()>> actions;
    for (const Entry& entry : entries_)
        if (entry.step == step)
            actions.push_back(entry.action);
    // Actions stay registered after they ran, so running the same step twice repeats them until
    // clear() is called.
    for (const auto& action : actions) {
        // The try block lies inside the loop, so a throw ends one action and not the step.
        try {
            action();
        } catch (const std::exception& e) {
            korr::logging::logError("App::OnExit: ", shutDownStepName(step), " failed: ", e.what());
        } catch (...) {
            korr::logging::logError("App::OnExit: ", shutDownStepName(step), " failed");
        }
    }
}

void ShutDown::runExit(bool crashed)
{
    korr::logging::logInfo("App::OnExit");
    run(ShutDownStep::closeSplash);
    if (crashed) {
        // std::current_exception() is null outside a handler, so the exception travels on only
        // when runExit(true) is called from within a catch block, and it then leaves this method.
        if (std::exception_ptr pending = std::current_exception())
            std::rethrow_exception(pending);
        return;
    }
    run(ShutDownStep::shutDownControllers);
    run(ShutDownStep::closeConnection);
    run(ShutDownStep::stopSimulatorThreads);
    run(ShutDownStep::removeGuiLogTarget);
    run(ShutDownStep::toolkitExit);
}

void ShutDown::runDestruction(bool crashed)
{
    run(ShutDownStep::releaseAutomation);
    run(ShutDownStep::revokeClassObject);
    if (crashed)
        return;
    run(ShutDownStep::tearDownJavaScript);
    run(ShutDownStep::uninstallCrashReporter);
}

} // namespace txcore
