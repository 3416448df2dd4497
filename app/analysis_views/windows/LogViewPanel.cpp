/*
 * Wraps a LogViewImpl as a workspace panel and turns right clicks on its lanes into menus. A click
 * on a legend row becomes a LegendEntry, from which legendMenu builds the menu and
 * legendMenuChosen carries out the choice on the lane, the trace or the context. Other clicks on
 * the lanes go to the MathChannelCommand or, in host mode, to the parent window. setLogContext
 * makes that command anew for the context it is given; the command holds a reference to the view,
 * so it has to go before the view does.
 */
#include "app/analysis_views/windows/LogViewPanel.h"

#include "analysis/logdata/LogFileModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewOptionsPanel.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/SmartColour.h"

#include <wx/menu.h>

namespace lumo {

LogViewPanel::LogViewPanel(wxWindow* parent) : AppViewPanel(parent, "LogViewPanel")
{
    // The margins round the lanes in the scheme's margin colour; without a
    // scheme its default, the button face (system colour 15), so either
    // theme reads.
    korr::gui::wx::SmartColour margin;
    if (!margin.parse(korr::String("Preferences/GraphMarginBackground")))
        margin = korr::gui::wx::SmartColour(15);
    setBackgroundSmartColour(margin);
    view_ = std::make_unique<LogViewImpl>(this);
    // A panel's view starts without its lap and segment strips (the stored
    // view and the options turn them on).
    applyLogViewOption(*view_, LogViewOption::ShowLapStrip, false);
    applyLogViewOption(*view_, LogViewOption::ShowSegmentStrip, false);
    // Needs view_ in place, since it attaches the context to it. The lanes are counted only
    // afterwards, so a lane is added just when the view still has none.
    setLogContext(LogViewContextHook::get());
    if (view_->laneCount() == 0)
        view_->addLane();
    LogTracePanel* lanes = &view_->tracePanel();
    lanes->legendMenuRequested.connect(this, [this](LogLane* lane, int index, wxPoint at) {
        onLegendContextMenu(legendEntry(lane, index), at);
    });
    // This handler stays connected in both modes and does nothing unless host mode is on. A
    // context-menu event carries screen coordinates, hence the conversion, and ProcessEvent
    // returns only after the host's handlers have run.
    lanes->menuRequested.connect(this, [this, lanes](wxPoint at) {
        if (!menuFromHost_ || !GetParent())
            return;
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, GetId(), lanes->ClientToScreen(at));
        event.SetEventObject(this);
        GetParent()->GetEventHandler()->ProcessEvent(event);
    });
}

LogViewPanel::LegendEntry LogViewPanel::legendEntry(LogLane* lane, int index)
{
    LegendEntry entry;
    entry.lane = lane;
    // An index outside the traces still gives an entry with its lane: for a lane of two traces,
    // index 2 or -1 leaves trace null and channel empty, and the menu then lacks the trace items.
    if (lane && index >= 0 && std::size_t(index) < lane->traces()) {
        entry.trace = lane->trace(std::size_t(index));
        entry.channel = entry.trace->channel();
    }
    return entry;
}

std::unique_ptr<wxMenu> LogViewPanel::legendMenu(const LegendEntry& entry) const
{
    if (!entry.lane)
        throw korr::Exception("LogViewPanel::onLegendContextMenu invalid lane pointer");
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kRemoveId, "Remove");
    menu->Append(kRemoveAllButThisId, "Remove all but this");
    menu->Append(kChannelPropertiesId, "Channel Properties...");
    if (entry.trace) {
        // An entry with an empty channel stays unticked even when flashingChannel() is empty too.
        menu->AppendCheckItem(kLatchFlashId, "Latch Flash")
            ->Check(!entry.channel.empty() &&
                    view_->tracePanel().flashingChannel() == entry.channel);
        menu->AppendCheckItem(kShowLimitsId, "Show Limits")
            ->Check(entry.trace->info().limits != 0);
        menu->AppendCheckItem(kShowLimitBoundariesId, "Show Limit Boundaries")
            ->Check(entry.trace->info().limitBounds != 0);
    }
    menu->AppendSeparator();
    menu->Append(kDeleteLaneId, "Delete lane");
    menu->Append(kInsertLaneBeforeId, "Insert lane before");
    menu->Append(kInsertLaneAfterId, "Insert lane after");
    return menu;
}

void LogViewPanel::legendMenuChosen(int id, const LegendEntry& entry)
{
    if (!entry.lane)
        return;
    LogTracePanel& lanes = view_->tracePanel();
    // Changes a copy of the trace's configuration and hands it back through setConfig; a nonzero
    // flag becomes 0, and 0 becomes 1.
    const auto flipTrace = [&](std::uint8_t LogTraceInfoConfig::*flag) {
        if (!entry.trace)
            return;
        LogTraceInfoConfig config = entry.trace->info();
        config.*flag = config.*flag ? 0 : 1;
        entry.trace->setConfig(config);
        lanes.invalidateBackground();
        lanes.refresh();
    };
    switch (id) {
    case kRemoveId:
        entry.lane->removeTracesOf(entry.channel);
        break;
    case kRemoveAllButThisId:
        entry.lane->keepOnlyTracesOf(entry.channel);
        break;
    case kChannelPropertiesId:
        if (LogContextImpl* context = view_->context())
            context->showChannelProperties(entry.channel);
        break;
    case kLatchFlashId: {
        if (!entry.trace)
            break;
        LogContextImpl* context = view_->context();
        // The item is a toggle: chosen for the channel that already flashes, it stops the
        // flashing, and so it does without a context. Otherwise the flashing starts even when the
        // model does not find the channel; then just the selection is left out.
        if (!context || lanes.flashingChannel() == entry.channel) {
            lanes.stopFlashing();
            break;
        }
        lanes.flashChannel(entry.channel);
        if (LogChannelPtr channel = context->logFileModel().findChannel(entry.channel))
            context->logFileModel().selectChannel(channel);
        break;
    }
    case kShowLimitsId:
        flipTrace(&LogTraceInfoConfig::limits);
        break;
    case kShowLimitBoundariesId:
        flipTrace(&LogTraceInfoConfig::limitBounds);
        break;
    case kDeleteLaneId:
        lanes.removeLane(entry.lane);
        break;
    case kInsertLaneBeforeId:
        lanes.insertLaneBefore(entry.lane);
        break;
    case kInsertLaneAfterId:
        lanes.insertLaneAfter(entry.lane);
        break;
    default:
        break;
    }
}

void LogViewPanel::onLegendContextMenu(const LegendEntry& entry, const wxPoint& at)
{
    const std::unique_ptr<wxMenu> menu = legendMenu(entry);
    LogTracePanel& lanes = view_->tracePanel();
    // The lane may go while the menu is open (a new log); only a lane still
    // in the view is acted on.
    korr::GuardedPtr<ILogTraceLane> alive(entry.lane);
    // Blocks until the menu closes. A dismissed menu gives wxID_NONE, which ends in the default
    // case of legendMenuChosen.
    const int id = lanes.GetPopupMenuSelectionFromUser(*menu, at);
    if (alive)
        legendMenuChosen(id, entry);
}

bool LogViewPanel::Show(bool show)
{
    const bool changed = AppViewPanel::Show(show);
    if (!view_)
        return changed;
    if (show)
        view_->tracePanel().refresh();
    else
        view_->tracePanel().stopFlashing();
    return changed;
}

LogViewPanel::~LogViewPanel()
{
    maths_.reset();
    view_.reset();
}

void LogViewPanel::setLogContext(LogContextImpl* context)
{
    maths_.reset();
    view_->setLogContext(context);
    if (context)
        maths_ = std::make_unique<MathChannelCommand>(*view_, *context);
    // The command connects itself to menuRequested in its constructor. In host mode that link is
    // cut again, or one click would bring up its menu as well as the host's.
    if (maths_ && menuFromHost_)
        view_->tracePanel().menuRequested.disconnect(maths_.get());
}

void LogViewPanel::setMenuFromHost(bool on)
{
    // Making the command anew drops its pending channels and closes its open dialogs, so an
    // unchanged setting must not get as far as setLogContext.
    if (menuFromHost_ == on)
        return;
    // Has to be set before setLogContext runs, which reads it to decide whether the new command
    // keeps its menu connection.
    menuFromHost_ = on;
    // The command connects itself again when it is made anew.
    setLogContext(view_->context());
}

void LogViewPanel::serialize(korr::Archive& archive)
{
    txcore::AppView::serialize(archive);
    view_->serialize(archive);
}

} // namespace lumo
