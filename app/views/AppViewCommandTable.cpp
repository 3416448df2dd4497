#include "app/views/AppViewCommandTable.h"

#include "app/views/CommandIds.h"

#include "gui/widgets/Action.h"

namespace txcore {

namespace {

using Kind = ViewCommandEntry::Kind;

constexpr ViewCommandEntry plain(CommandId id, AppView::Handler handler)
{
    return {id.text, Kind::Plain, handler, nullptr, nullptr, 0};
}

constexpr ViewCommandEntry state(CommandId id, AppView::StateHandler handler,
                                 vellora::CalState value)
{
    return {id.text, Kind::State, nullptr, handler, nullptr, static_cast<int>(value)};
}

constexpr ViewCommandEntry colour(CommandId id, ColourMode value)
{
    return {id.text, Kind::Colour,           nullptr,
            nullptr, &AppView::onColourMode, static_cast<int>(value)};
}

namespace context = cmd::context;

using S = vellora::CalState;
using C = ColourMode;

const ViewCommandEntry kTable[] = {
    plain(context::rename, &AppView::onRename),
    plain(context::floatWindow, &AppView::onFloat),
    plain(context::screenshot, &AppView::onScreenshot),
    plain(context::interpolate, &AppView::onInterpolate),
    plain(context::interpolateRows, &AppView::onInterpolateRows),
    plain(context::interpolateCols, &AppView::onInterpolateCols),
    plain(context::siteLock, &AppView::onToggleSiteLock),
    plain(context::siteUnlock, &AppView::onUnlockAllSites),
    plain(context::sortAscending, &AppView::onSortAscending),
    plain(context::sortDescending, &AppView::onSortDescending),
    plain(context::sortNone, &AppView::onSortNone),
    plain(context::percentChange, &AppView::onPercentChange),
    plain(context::absoluteChange, &AppView::onAbsoluteChange),
    plain(context::function, &AppView::onFunction),
    plain(context::smooth, &AppView::onSmooth),
    plain(context::copyFill, &AppView::onCopyFill),
    plain(context::fill, &AppView::onFill),
    plain(context::showRawValues, &AppView::onShowRawValues),
    plain(context::setLimits, &AppView::onSetLimits),
    plain(context::insert, &AppView::onInsert),
    plain(context::lockGrid, &AppView::onLockGrid),
    plain(context::maptableMenu, &AppView::onMaptableMenu),
    plain(context::followHard, &AppView::onToggleFollowHard),
    plain(context::followSoft, &AppView::onToggleFollowSoft),
    plain(context::resetTrails, &AppView::onResetTrails),
    plain(context::configureTrails, &AppView::onConfigureTrails),
    plain(context::defaultsReset, &AppView::onDefaultsReset),
    plain(context::applyCorrections, &AppView::onApplyCorrections),
    plain(context::importLog, &AppView::onImportLog),
    plain(context::selectSiteAtCursor, &AppView::onSelectSiteAtCursor),
    plain(context::zoomInFine, &AppView::onZoomInFine),
    plain(context::zoomInCoarse, &AppView::onZoomInCoarse),
    plain(context::zoomOutFine, &AppView::onZoomOutFine),
    plain(context::zoomOutCoarse, &AppView::onZoomOutCoarse),
    plain(context::rotationMode, &AppView::onToggleRotationMode),
    state(context::setStateUnchanged, &AppView::onSetState, S::Unchanged),
    state(context::setStateCalibrated, &AppView::onSetState, S::Calibrated),
    state(context::setStateChanged, &AppView::onSetState, S::Changed),
    state(context::setStateCalculated, &AppView::onSetState, S::Calculated),
    state(context::setStatePasted, &AppView::onSetState, S::Pasted),
    state(context::setStateOptimized, &AppView::onSetState, S::Optimized),
    state(context::selectStateUnchanged, &AppView::onSelectState, S::Unchanged),
    state(context::selectStateCalibrated, &AppView::onSelectState, S::Calibrated),
    state(context::selectStateChanged, &AppView::onSelectState, S::Changed),
    state(context::selectStateCalculated, &AppView::onSelectState, S::Calculated),
    state(context::selectStatePasted, &AppView::onSelectState, S::Pasted),
    state(context::selectStateOptimized, &AppView::onSelectState, S::Optimized),
    colour(context::colourModeDefault, C::Default),
    colour(context::colourModeNone, C::None),
    colour(context::colourModeState, C::State),
    colour(context::colourModeStateText, C::StateText),
    colour(context::colourModeGradient, C::Gradient),
    colour(context::colourModeStateAndGradient, C::StateAndGradient),
    plain(context::configure, &AppView::onConfigure),
    plain(context::editPalette, &AppView::onEditPalette),
    plain(context::zoomToSelection, &AppView::onZoomToSelection),
    plain(context::zoomToMainLayer, &AppView::onZoomToMainLayer),
    plain(context::zoomToAll, &AppView::onZoomToAll),
    plain(context::verticalExpandAll, &AppView::onVerticalExpandAll),
    plain(context::verticalUnExpandAll, &AppView::onVerticalUnExpandAll),
    plain(context::closeLog, &AppView::onCloseLog),
};

} // namespace

std::span<const ViewCommandEntry> viewCommandTable()
{
    return std::span<const ViewCommandEntry>(kTable);
}

const ViewCommandEntry* findViewCommand(std::string_view helpId)
{
    for (const ViewCommandEntry& entry : kTable)
        if (helpId == entry.helpId)
            return &entry;
    return nullptr;
}

bool runViewCommand(const ViewCommandEntry& entry, AppView& view, bool checked,
                    AppView::ActionEventArgs& args)
{
    bool handled = false;
    switch (entry.kind) {
    case Kind::Plain:
        handled = (view.*entry.handler)(checked, args);
        break;
    case Kind::State:
        handled =
            (view.*entry.stateHandler)(static_cast<vellora::CalState>(entry.value), checked, args);
        break;
    case Kind::Colour:
        handled = (view.*entry.colourHandler)(static_cast<ColourMode>(entry.value), checked, args);
        break;
    }
    args.handled = handled;
    return handled;
}

bool runViewEditCommand(std::string_view helpId, AppView* view, bool workPageOpen,
                        AppView::ActionEventArgs& args)
{
    if (!view)
        return false;
    struct Plain
    {
        CommandId id;
        void (AppView::*operation)();
    };
    static const Plain plainOperations[] = {
        {cmd::selectAll, &AppView::selectAll}, {cmd::selectNone, &AppView::selectNone},
        {cmd::editCut, &AppView::cut},         {cmd::editCopy, &AppView::copy},
        {cmd::editPaste, &AppView::paste},
    };
    struct Answering
    {
        CommandId id;
        bool (AppView::*operation)();
    };
    static const Answering answeringOperations[] = {
        {cmd::selectRow, &AppView::selectRow},
        {cmd::selectColumn, &AppView::selectColumn},
        {cmd::editDelete, &AppView::deleteSelection},
    };
    for (const Plain& p : plainOperations)
        if (helpId == p.id.id()) {
            (view->*p.operation)();
            return true;
        }
    for (const Answering& a : answeringOperations)
        if (helpId == a.id.id()) {
            args.handled = (view->*a.operation)();
            return true;
        }
    if (!workPageOpen)
        return false;
    if (helpId == cmd::nextObject.id() || helpId == cmd::prevObject.id()) {
        if (!view->canChangeObject())
            return false;
        view->changeObject(helpId == cmd::nextObject.id() ? 1 : -1);
        return true;
    }
    if (helpId == cmd::switchGraphGrid.id() && view->canSwitchGraphGrid()) {
        view->switchGraphGrid();
        return true;
    }
    return false;
}

} // namespace txcore
