/*
 * Answers the status bar's panes by passing each call to the main frame or to a process-wide
 * instance, with no state kept here besides the reference to the frame. The signals are handed out
 * by reference and carry no value, so a listener reads the new state with isFrozen or isCoarse.
 */
#include "app/frame/FrameStatePaneSource.h"

#include "app/calmodel/HoldMode.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/settings/KeyModeConfig.h"

namespace txcore {

EcuMediator* FrameStatePaneSource::mediator()
{
    return frame_.mediator();
}

korr::HoldModeHandler& FrameStatePaneSource::holdMode()
{
    return korr::HoldModeHandler::instance();
}

korr::KeyModeConfig& FrameStatePaneSource::keyMode()
{
    return korr::KeyModeConfig::instance();
}

bool FrameStatePaneSource::isFrozen()
{
    return frame_.isFrozen();
}

void FrameStatePaneSource::toggleFrozen()
{
    frame_.toggleFrozen();
}

korr::String FrameStatePaneSource::freezeShortcutText()
{
    // The action table can be null and may lack the freeze action; both give an empty text. The
    // action is looked up on each call, so no pointer into the table is kept.
    const korr::gui::wx::Action* freeze =
        frame_.actions() ? frame_.actions()->find(cmd::toggleFreeze) : nullptr;
    return freeze ? freeze->shortcutText() : korr::String();
}

const korr::Signal<>& FrameStatePaneSource::freezeChanged()
{
    return frame_.freezeChanged;
}

const korr::Signal<>& FrameStatePaneSource::startupFinished()
{
    return frame_.startupFinished;
}

const korr::Signal<>& FrameStatePaneSource::shortcutsChanged()
{
    return frame_.shortcutsChanged;
}

bool FrameStatePaneSource::isCoarse()
{
    return frame_.coarseEdit();
}

void FrameStatePaneSource::toggleCoarse()
{
    frame_.onToggleCoarseEdit();
}

const korr::Signal<>& FrameStatePaneSource::coarseChanged()
{
    return frame_.coarseEditChanged;
}

void FrameStatePaneSource::startPcLogging()
{
    frame_.startPCLogging();
}

void FrameStatePaneSource::stopPcLogging()
{
    frame_.stopPCLogging();
}

} // namespace txcore
