#pragma once
// The nesting of script runs. Every entry of the engine from application code
// (running a compiled script, calling a script function, calling a listener)
// holds a ScriptRun for its duration; a script may start another run from a
// member it calls, so runs nest. Observers are told when a run ends, however
// it ends (completion, a script exception, an application exception passing
// through), with the run's depth: the first run has depth 1. AppScript closes
// the undo scopes a run left open this way. The outermost run is watched
// by the script time limit (ScriptTimeLimit.h).
//
// Main thread only.
#include <vector>

namespace txcore {

class ScriptRunObserver
{
public:
    virtual ~ScriptRunObserver() = default;
    // The run of `depth` ends; depth() still counts it while this is called.
    virtual void scriptRunEnded(unsigned depth) = 0;
};

class ScriptRun
{
public:
    ScriptRun();
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The number of runs open now; 0 outside any script.
    static unsigned depth();

    // Not owned; an observer removes itself before it dies. Adding one twice
    // adds it once. Removing during a notification is safe.
    static void addObserver(ScriptRunObserver* observer);
    static void removeObserver(ScriptRunObserver* observer);

private:
    unsigned depth_;
};

} // namespace txcore
