#pragma once
// The application's shut-down in its fixed order (the application object
// keeps its list). The owners of the steps
// (the splash, the external controllers, the main frame's connection, the
// simulator, the GUI library's log target, the toolkit, the automation
// server, the script platform, the crash handler) register what their step
// does; a step nobody registered does nothing, so shut-down works while the
// owners join one by one.
//
// The exit (the application's OnExit):
//   1. Info line "App::OnExit" (when the trace log exists)
//   2. closeSplash
//   3. after a crash: the exception being handled is thrown again, and the
//      steps below do not run (without one being handled, they are skipped)
//   4. shutDownControllers   5. closeConnection   6. stopSimulatorThreads
//   7. removeGuiLogTarget    8. toolkitExit
// The destruction of the application object:
//   1. releaseAutomation  2. revokeClassObject
//   3. tearDownJavaScript and 4. uninstallCrashReporter, both skipped after a
//      crash (the crashed process keeps its crash handler to the end)
//
// An action that throws is logged as an Error line and the shut-down goes on
// with the next one: a failing step must not leave the later ones (the
// simulator's threads, the connection) running. Actions of one step run in
// the order they were added.
//
// Main thread only.
#include <functional>
#include <vector>

namespace txcore {

enum class ShutDownStep
{
    closeSplash,
    shutDownControllers,
    closeConnection,
    stopSimulatorThreads,
    removeGuiLogTarget,
    toolkitExit,
    releaseAutomation,
    revokeClassObject,
    tearDownJavaScript,
    uninstallCrashReporter,
};

// The step's name as the trace log shows it ("stopSimulatorThreads").
const char* shutDownStepName(ShutDownStep step);

class ShutDown
{
public:
    void add(ShutDownStep step, std::function<void()> action);
    // Forgets every registered action.
    void clear();

    // The exit, steps 1 to 8 above.
    void runExit(bool crashed);
    // The destruction, steps 1 to 4 above.
    void runDestruction(bool crashed);

private:
    void run(ShutDownStep step);

    struct Entry
    {
        ShutDownStep step;
        std::function<void()> action;
    };
    std::vector<Entry> entries_;
};

} // namespace txcore
