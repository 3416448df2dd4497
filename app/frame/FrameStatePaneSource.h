#pragma once
// txcore::FrameStatePaneSource: the main frame as the source of the status
// bar's state panes: its mediator, freeze and coarse flags, PC logging and
// signals, with the process-wide hold mode and key mode. The frame owns it;
// it outlives the status bar (the frame destroys its children first).
// Main thread only.
#include "app/status_panes/StatePaneSource.h"

namespace txcore {

class AppMainFrame;

class FrameStatePaneSource : public StatePaneSource
{
public:
    explicit FrameStatePaneSource(AppMainFrame& frame) : frame_(frame) {}

    EcuMediator* mediator() override;
    korr::HoldModeHandler& holdMode() override;
    korr::KeyModeConfig& keyMode() override;
    bool isFrozen() override;
    void toggleFrozen() override;
    korr::String freezeShortcutText() override;
    const korr::Signal<>& freezeChanged() override;
    const korr::Signal<>& startupFinished() override;
    const korr::Signal<>& shortcutsChanged() override;
    bool isCoarse() override;
    void toggleCoarse() override;
    const korr::Signal<>& coarseChanged() override;
    void startPcLogging() override;
    void stopPcLogging() override;

private:
    AppMainFrame& frame_;
};

} // namespace txcore
