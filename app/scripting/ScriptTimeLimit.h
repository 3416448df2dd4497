#pragma once
// The time limit of synchronous scripts. Scripts typed by the user (site
// functions, page and button scripts, listeners) run on the main thread: one
// that never returns would freeze the program. While the outermost script
// run (ScriptRun depth 1) is under way a watchdog thread counts its time;
// once the limit has passed it ends the script (the engine's
// TerminateExecution, again every tenth of a second until the run returns).
// When the run ends, the termination is cancelled, so that later scripts run,
// and the error "The script was stopped after running for more than %0
// seconds." goes to the script error queue unless the runner took it first
// (takeExpiry) to show it itself.
//
// Not counted: the time a host function of the script runs (print, trace,
// InvokeAction, RunWizard) and the time a modal dialog is shown during the
// run (ScriptTimeLimitPause). Not watched: a run inside the monitor scope of
// an asynchronous script, which the user can cancel from its dialog.
//
// The limit comes from the user setting kSettingKey (milliseconds; 0 or less
// switches the watchdog off), kDefaultLimit when absent.
//
// Main thread only, except for the watchdog's own thread.
#include "core/foundation/base/String.h"

#include <chrono>

namespace korr {
class ISettings;
}

namespace txcore {

class ScriptTimeLimit
{
public:
    static constexpr const char* kSettingKey = "script_time_limit_ms";
    static constexpr std::chrono::milliseconds kDefaultLimit{10000};

    // Zero or less: no limit.
    static void setLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds limit();
    // setLimit from the settings' key (the default when absent or not a number).
    static void applySettings(const korr::ISettings& settings);

    // ScriptRun's calls at the start and end of every run.
    static void runStarted(unsigned depth);
    static void runEnded(unsigned depth);

    // True once the watchdog ended the current outermost run; reset when the
    // next one starts.
    static bool expired();
    // The message of an ended run, and whether the run was ended; taking it
    // keeps it out of the script error queue.
    static bool takeExpiry(korr::String& message);
    // The text of an ended run for the limit in effect.
    static korr::String expiryMessage();
};

// Stops the clock of the current run while it lives (nests).
class ScriptTimeLimitPause
{
public:
    ScriptTimeLimitPause();
    ~ScriptTimeLimitPause();
    ScriptTimeLimitPause(const ScriptTimeLimitPause&) = delete;
    ScriptTimeLimitPause& operator=(const ScriptTimeLimitPause&) = delete;

private:
    // The run whose clock it stopped; 0 for none.
    unsigned long frameId_ = 0;
};

} // namespace txcore
