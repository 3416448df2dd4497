#pragma once
// txcore::StatePaneSource: where the status bar's state panes find the
// states they show and the operations their double clicks run. The main
// frame implements it (its freeze and coarse flags, its PC logging, its ECU
// mediator); the hold mode and the key mode are the process-wide objects the
// frame hands on, so that tests can give their own.
//
// Every object handed out outlives the panes' use of it: the signals are
// the frame's and end with it, the panes connect to them through guarded
// slots. mediator() is asked again at each use and may be null (before the
// frame made it and after it let go of it). Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

class EcuMediator;

namespace korr {
class HoldModeHandler;
class KeyModeConfig;
} // namespace korr

namespace txcore {

class StatePaneSource
{
public:
    virtual ~StatePaneSource() = default;

    // The ECU mediator: extended limits, automatic storing, the EE state.
    virtual EcuMediator* mediator() = 0;
    virtual korr::HoldModeHandler& holdMode() = 0;
    virtual korr::KeyModeConfig& keyMode() = 0;

    // The freeze flag of the ECU object and the freeze command's shortcut
    // in the toolkit's localised text (empty without one).
    virtual bool isFrozen() = 0;
    virtual void toggleFrozen() = 0;
    virtual korr::String freezeShortcutText() = 0;
    virtual const korr::Signal<>& freezeChanged() = 0;
    // Start-up finished (the user's shortcuts are in force from then on),
    // and the shortcuts changed later.
    virtual const korr::Signal<>& startupFinished() = 0;
    virtual const korr::Signal<>& shortcutsChanged() = 0;

    // The main frame's coarse adjustment of values.
    virtual bool isCoarse() = 0;
    virtual void toggleCoarse() = 0;
    virtual const korr::Signal<>& coarseChanged() = 0;

    // PC logging: start it when its page exists and may start, otherwise
    // offer to set it up; stop it when its page exists and may stop.
    virtual void startPcLogging() = 0;
    virtual void stopPcLogging() = 0;
};

} // namespace txcore
