#pragma once
// The script objects of the test sequencer's script items: "sequencer", the
// environment (`Sequencer`: the View members, then trace, clearTrace, get,
// has, set, unset, gotoItem over ISequencerScriptEnv) and "item", the item
// that runs the script (`SequencerItem`: getProperty, setProperty, trace
// over ISequencerScriptItem); ViewKindScripting.h. `Sequencer.trace` and
// `clearTrace` pause an asynchronous script for 50 ms so that the trace
// shows at once. Main thread only.
class JScriptContext;

namespace korr {
class GuardedObject;
}

namespace txcore {

// Sets the globals "sequencer" and "item" of the context; `environment`
// and `item` implement the interfaces (a null one installs nothing).
void installSequencerGlobals(JScriptContext& context, korr::GuardedObject* environment,
                             korr::GuardedObject* item);

} // namespace txcore
