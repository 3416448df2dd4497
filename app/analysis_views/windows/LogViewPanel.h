#pragma once
// lumo::LogViewPanel: the log view as a view of the workspace ("LogViewPanel"
// in the view registry of the logging front end). It hosts a LogViewImpl
// and attaches it to the log context the program hands out through
// LogViewContextHook (none: the view shows its empty one-second axis). Its
// stored content is the log view's (lumo::StoredLogView); the view starts
// without its lap and segment strips. With a context, a right click on the
// lanes offers a new math channel
// (lumo::MathChannelCommand), with the lane under the pointer highlighted
// while that menu is open. A right click on a row of a lane's legend opens
// the legend menu: the channel's removal, its properties, its flashing and
// limits, and the lane's deletion or a new lane before or after it.
//
// Main thread only.
#include "app/views/AppViewPanel.h"
#include "platform/hooks/GlobalHook.h"

#include "core/foundation/base/String.h"

#include <memory>

class wxMenu;

namespace lumo {

class LogContextImpl;
class LogLane;
class LogTrace;
class LogViewImpl;
class MathChannelCommand;

struct LogViewContextHookTag;
// The log context a new log view panel shows; null for none.
using LogViewContextHook = korr::GlobalHook<LogViewContextHookTag, LogContextImpl*>;

class LogViewPanel : public txcore::AppViewPanel
{
public:
    explicit LogViewPanel(wxWindow* parent);
    ~LogViewPanel() override;

    LogViewImpl& view() const { return *view_; }
    void setLogContext(LogContextImpl* context);

    // A host with a context menu of its own: a right click on the lanes off
    // their legends goes to the parent window as a context-menu event (the
    // lane under it highlighted until that returns), and the math channel
    // command answers through the host's menu (mathCommand()) instead of a
    // menu of its own.
    void setMenuFromHost(bool on);
    MathChannelCommand* mathCommand() const { return maths_.get(); }

    // ---- The legend menu ----
    enum LegendMenuId
    {
        kRemoveId = 6000,
        kRemoveAllButThisId = 6001,
        kChannelPropertiesId = 6003,
        kLatchFlashId = 6004,
        kShowLimitsId = 6005,
        kShowLimitBoundariesId = 6006,
        kDeleteLaneId = 6007,
        kInsertLaneBeforeId = 6008,
        kInsertLaneAfterId = 6009,
    };
    // One row of a lane's legend: its channel and, when it plots one, the
    // trace.
    struct LegendEntry
    {
        LogLane* lane = nullptr;
        korr::String channel;
        LogTrace* trace = nullptr;
    };
    // The entry of trace `index` of the lane.
    static LegendEntry legendEntry(LogLane* lane, int index);
    // The menu for an entry; a korr::Exception for an entry without a lane.
    std::unique_ptr<wxMenu> legendMenu(const LegendEntry& entry) const;
    void legendMenuChosen(int id, const LegendEntry& entry);
    // Shows the menu at the point (client coordinates of the lanes) and
    // carries out the choice.
    void onLegendContextMenu(const LegendEntry& entry, const wxPoint& at);

    // Hiding stops a channel's flashing; showing repaints the lanes.
    bool Show(bool show = true) override;

    void serialize(korr::Archive& archive) override;
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

private:
    std::unique_ptr<LogViewImpl> view_;
    // The lanes' "Add Math Channel..." while a context is shown.
    std::unique_ptr<MathChannelCommand> maths_;
    bool menuFromHost_ = false;
};

} // namespace lumo
