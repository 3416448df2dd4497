#include "app/views/AppViewCommandTable.h"

#include "gui/widgets/Action.h"

namespace txcore {

namespace {

using Kind = ViewCommandEntry::Kind;

constexpr ViewCommandEntry plain(const char* helpId, AppView::Handler handler)
{
    return {helpId, Kind::Plain, handler, nullptr, nullptr, 0};
}

constexpr ViewCommandEntry state(const char* helpId, AppView::StateHandler handler,
                                 vellora::CalState value)
{
    return {helpId, Kind::State, nullptr, handler, nullptr, static_cast<int>(value)};
}

constexpr ViewCommandEntry colour(const char* helpId, ColourMode value)
{
    return {helpId,  Kind::Colour,           nullptr,
            nullptr, &AppView::onColourMode, static_cast<int>(value)};
}

using S = vellora::CalState;
using C = ColourMode;

const ViewCommandEntry kTable[] = {
    plain("actions/context/rename", &AppView::onRename),
    plain("actions/context/floatWindow", &AppView::onFloat),
    plain("actions/context/screenshot", &AppView::onScreenshot),
    plain("actions/context/interpolate", &AppView::onInterpolate),
    plain("actions/context/interpolateRows", &AppView::onInterpolateRows),
    plain("actions/context/interpolateCols", &AppView::onInterpolateCols),
    plain("actions/context/siteLock", &AppView::onToggleSiteLock),
    plain("actions/context/siteUnlock", &AppView::onUnlockAllSites),
    plain("actions/context/sortAscending", &AppView::onSortAscending),
    plain("actions/context/sortDescending", &AppView::onSortDescending),
    plain("actions/context/sortNone", &AppView::onSortNone),
    plain("actions/context/percentChange", &AppView::onPercentChange),
    plain("actions/context/absoluteChange", &AppView::onAbsoluteChange),
    plain("actions/context/function", &AppView::onFunction),
    plain("actions/context/smooth", &AppView::onSmooth),
    plain("actions/context/copyFill", &AppView::onCopyFill),
    plain("actions/context/fill", &AppView::onFill),
    plain("actions/context/showRawValues", &AppView::onShowRawValues),
    plain("actions/context/setLimits", &AppView::onSetLimits),
    plain("actions/context/insert", &AppView::onInsert),
    plain("actions/context/lockGrid", &AppView::onLockGrid),
    plain("actions/context/maptableMenu", &AppView::onMaptableMenu),
    plain("actions/context/followHard", &AppView::onToggleFollowHard),
    plain("actions/context/followSoft", &AppView::onToggleFollowSoft),
    plain("actions/context/resetTrails", &AppView::onResetTrails),
    plain("actions/context/configureTrails", &AppView::onConfigureTrails),
    plain("actions/context/defaultsReset", &AppView::onDefaultsReset),
    plain("actions/context/applyCorrections", &AppView::onApplyCorrections),
    plain("actions/context/importLog", &AppView::onImportLog),
    plain("actions/context/selectSiteAtCursor", &AppView::onSelectSiteAtCursor),
    plain("actions/context/zoomInFine", &AppView::onZoomInFine),
    plain("actions/context/zoomInCoarse", &AppView::onZoomInCoarse),
    plain("actions/context/zoomOutFine", &AppView::onZoomOutFine),
    plain("actions/context/zoomOutCoarse", &AppView::onZoomOutCoarse),
    plain("actions/context/rotationMode", &AppView::onToggleRotationMode),
    state("actions/context/setStateUnchanged", &AppView::onSetState, S::Unchanged),
    state("actions/context/setStateCalibrated", &AppView::onSetState, S::Calibrated),
    state("actions/context/setStateChanged", &AppView::onSetState, S::Changed),
    state("actions/context/setStateCalculated", &AppView::onSetState, S::Calculated),
    state("actions/context/setStatePasted", &AppView::onSetState, S::Pasted),
    state("actions/context/setStateOptimized", &AppView::onSetState, S::Optimized),
    state("actions/context/selectStateUnchanged", &AppView::onSelectState, S::Unchanged),
    state("actions/context/selectStateCalibrated", &AppView::onSelectState, S::Calibrated),
    state("actions/context/selectStateChanged", &AppView::onSelectState, S::Changed),
    state("actions/context/selectStateCalculated", &AppView::onSelectState, S::Calculated),
    state("actions/context/selectStatePasted", &AppView::onSelectState, S::Pasted),
    state("actions/context/selectStateOptimized", &AppView::onSelectState, S::Optimized),
    colour("actions/context/colourModeDefault", C::Default),
    colour("actions/context/colourModeNone", C::None),
    colour("actions/context/colourModeState", C::State),
    colour("actions/context/colourModeStateText", C::StateText),
    colour("actions/context/colourModeGradient", C::Gradient),
    colour("actions/context/colourModeStateAndGradient", C::StateAndGradient),
    plain("actions/context/configure", &AppView::onConfigure),
    plain("actions/context/editPalette", &AppView::onEditPalette),
    plain("actions/context/zoomToSelection", &AppView::onZoomToSelection),
    plain("actions/context/zoomToMainLayer", &AppView::onZoomToMainLayer),
    plain("actions/context/zoomToAll", &AppView::onZoomToAll),
    plain("actions/context/verticalExpandAll", &AppView::onVerticalExpandAll),
    plain("actions/context/verticalUnExpandAll", &AppView::onVerticalUnExpandAll),
    plain("actions/context/closeLog", &AppView::onCloseLog),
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
        const char* helpId;
        void (AppView::*operation)();
    };
    static const Plain plainOperations[] = {
        {"actions/selectAll", &AppView::selectAll}, {"actions/selectNone", &AppView::selectNone},
        {"actions/editCut", &AppView::cut},         {"actions/editCopy", &AppView::copy},
        {"actions/editPaste", &AppView::paste},
    };
    struct Answering
    {
        const char* helpId;
        bool (AppView::*operation)();
    };
    static const Answering answeringOperations[] = {
        {"actions/selectRow", &AppView::selectRow},
        {"actions/selectColumn", &AppView::selectColumn},
        {"actions/editDelete", &AppView::deleteSelection},
    };
    for (const Plain& p : plainOperations)
        if (helpId == p.helpId) {
            (view->*p.operation)();
            return true;
        }
    for (const Answering& a : answeringOperations)
        if (helpId == a.helpId) {
            args.handled = (view->*a.operation)();
            return true;
        }
    if (!workPageOpen)
        return false;
    if (helpId == "actions/nextObject" || helpId == "actions/prevObject") {
        if (!view->canChangeObject())
            return false;
        view->changeObject(helpId == "actions/nextObject" ? 1 : -1);
        return true;
    }
    if (helpId == "actions/switchGraphGrid" && view->canSwitchGraphGrid()) {
        view->switchGraphGrid();
        return true;
    }
    return false;
}

} // namespace txcore
