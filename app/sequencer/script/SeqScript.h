#pragma once
// The scripts of the test sequencer on the script engine: `SeqScript`, the
// asynchronous script that runs a step's script (a Script step's, or any
// step's condition) with the globals "view" and "window" of the sequencer's
// view when it has them, then "item" (the step) and "sequencer" (the
// environment); and `SeqScriptFactory`, the model's script maker that makes
// them. A run is posted to the main loop (requestRun) and calls the script's
// `run()` function inside a monitor scope (runNow); its end emits
// `runFinished` with the code and the returned value. Main thread only.
#include "app/scripting/AsyncScript.h"
#include "app/sequencer/SeqScriptRunner.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <memory>

namespace txcore {

class AppView;
class IScriptHost;
class SeqItem;
class SequencerEnv;

class SeqScript : public AsyncScript
{
public:
    // `view` (may be null) is the sequencer's view; it and the step outlive
    // the script.
    SeqScript(IScriptable* owner, SeqItem* item, SequencerEnv* env, IScriptHost* host,
              AppView* view);
    ~SeqScript() override;

    void addGlobals(JScriptContext& context) override;
    void requestRun();
    void runNow();
    // Cancels the running script, or the run still waiting in the queue:
    // that one then ends Cancelled without running.
    void cancelRun();

    korr::Signal<ErrorCode, const korr::Variant&> runFinished;

private:
    SeqItem* item_;
    SequencerEnv* env_;
    AppView* view_;
    korr::Signal0 runRequest_;
    bool runPending_ = false;
    bool cancelPending_ = false;
};

class SeqScriptFactory : public SeqScriptMaker
{
public:
    using HostSource = std::function<IScriptHost*()>;

    // `view` (may be null) gives the scripts "view" and "window"; `host`
    // (may be empty) the script host each new script takes.
    SeqScriptFactory(AppView* view, HostSource host);

    std::unique_ptr<SeqScriptRunner> makeConditionScript(SeqItem& item) override;
    std::unique_ptr<SeqScriptRunner> makeItemScript(SeqItemScript& item) override;

private:
    AppView* view_;
    HostSource host_;
};

} // namespace txcore
