/*
 * Runs the docked tool windows from one table: a command's text picks a row, and the row gives the
 * class, title, icon, size and manner of reveal. Showing a panel goes in a fixed order: find the
 * live one, reveal it or make a new one, choose its place from what is docked already, dock it,
 * then settle the focus. Registry panels are remembered by weak reference, so a destroyed window
 * reads as absent and is searched for again or made anew. The session reaches a panel when it is
 * made and again whenever the frame replaces it.
 */
#include "app/frame/FrameTools.h"

#include "app/comms_monitor/CommsMonitorPanel.h"
#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockedWindow.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/session/Session.h"
#include "app/views/AppView.h"
#include "app/views/CommandIds.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "gui/graphics/LoadIcon.h"

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// A docked tool window: its command's id text (the import messages' panel
// has a key of its own, which names no command), the class of its panel,
// its title and icon, its default size at 96 DPI (0: the panel's own) and
// whether a second call ends with the reveal from an auto-hide strip
// whatever it found.
struct ToolPanelRow
{
    const char* command;
    const char* panelClass;
    const char* title;
    const char* icon;
    int width;
    int height;
    bool revealOnly;
};

// The order here is the order commands() returns. A size of 0 is filled from the panel's best size
// when it is first docked.
constexpr ToolPanelRow kToolPanels[] = {
    {cmd::calibrationChecker.text, "ValidateCalPane", "Calibration Checker", "tick.png", 0, 0,
     false},
    {cmd::calibrationNotes.text, "CalibrationNotesPanel", "Calibration Notes", "notes.png", 0, 300,
     true},
    {cmd::undoHistory.text, "UndoHistoryPanel", "Undo History", "history.png", 0, 0, false},
    {cmd::viewSelector.text, "ViewsPanel", "View Explorer", "view-explorer.png", 300, 0, true},
    {cmd::viewProperties.text, "PropertiesPanel", "Properties", "properties.png", 240, 0, false},
    {cmd::commsMonitor.text, "CommsMonitorPanel", "Comms Monitor", "comms-monitor.png", 0, 0,
     false},
    {cmd::descriptions.text, "DescriptionsPanel", "Description", "help.png", 300, 0, false},
    {cmd::layoutHierarchy.text, "LayoutHierarchyPanel", "Layout Hierarchy", "windows.png", 300, 0,
     false},
    {FrameTools::kA2LMessages, "A2LMessagesPanel", "A2L Messages", "info.png", 0, 0, false},
    {cmd::ecuStatus.text, "StatusPane", "Status", "status.png", 0, 0, false},
};

const ToolPanelRow* toolPanelRow(std::string_view command)
{
    // Compares the characters, not the pointers, so an id built elsewhere still finds its row.
    for (const ToolPanelRow& row : kToolPanels)
        if (command == row.command)
            return &row;
    return nullptr;
}

// The panels of this library's own classes are made directly; the others
// come from the view registry, where their libraries enter them.
bool isFramePanel(const ToolPanelRow& row)
{
    const std::string_view name(row.panelClass);
    return name == "PropertiesPanel" || name == "CommsMonitorPanel";
}

// The first window of the tree under `window` whose class is registered
// under `name`.
wxWindow* findRegistered(wxWindow* window, const korr::String& name)
{
    if (!window)
        return nullptr;
    const korr::ViewRegistry& views = korr::ViewRegistry::instance();
    // A window already on its way to destruction must not be handed out as live. The names are
    // compared without regard to ASCII case.
    if (!window->IsBeingDeleted() && korr::lowerAscii(views.nameOf(window)) == korr::lowerAscii(name))
        return window;
    for (wxWindow* child : window->GetChildren())
        if (wxWindow* found = findRegistered(child, name))
            return found;
    return nullptr;
}

bool panelAvailable(const ToolPanelRow& row)
{
    // The registry is asked on each call, so the answer changes once a library enters its class.
    return isFramePanel(row) ||
           korr::ViewRegistry::instance().isRegistered(korr::String(row.panelClass));
}

// Keeps a window frozen until the scope ends, so every early return of show() thaws it again. Null
// means nothing to freeze. A copy would thaw twice, hence no copying.
class FrozenScope
{
public:
    explicit FrozenScope(wxWindow* window) : window_(window)
    {
        if (window_)
            window_->Freeze();
    }
    ~FrozenScope()
    {
        if (window_)
            window_->Thaw();
    }
    FrozenScope(const FrozenScope&) = delete;
    FrozenScope& operator=(const FrozenScope&) = delete;

private:
    wxWindow* window_;
};

} // namespace

FrameTools::FrameTools(Context context) : frame_(context.frame), host_(context.host) {}

bool FrameTools::available(std::string_view command)
{
    const ToolPanelRow* row = toolPanelRow(command);
    return row && panelAvailable(*row);
}

std::vector<std::string_view> FrameTools::commands()
{
    std::vector<std::string_view> commands;
    // The views point into the table's static text and stay valid after the return.
    for (const ToolPanelRow& row : kToolPanels)
        commands.emplace_back(row.command);
    return commands;
}

wxWindow* FrameTools::panel(std::string_view command) const
{
    const ToolPanelRow* row = toolPanelRow(command);
    if (!row)
        return nullptr;
    if (std::string_view(row->panelClass) == "PropertiesPanel")
        return PropertiesPanel::instance();
    if (std::string_view(row->panelClass) == "CommsMonitorPanel")
        return CommsMonitorPanel::instance();
    // An entry whose window has been destroyed holds null and falls through to the search, which
    // overwrites it when a restored panel turns up. This caching is why the map is mutable.
    const auto found = panels_.find(command);
    if (found != panels_.end() && found->second)
        return found->second.get();
    // A panel a layout brought back is the frame's too.
    wxWindow* restored = findRegistered(&frame_, korr::String(row->panelClass));
    if (restored)
        panels_[std::string(command)] = restored;
    return restored;
}

void FrameTools::giveSession(Session* session)
{
    for (const ToolPanelRow& row : kToolPanels) {
        if (isFramePanel(row))
            continue;
        // A panel that is not live gives null, which the cast passes on as null, so nothing is
        // made here. A null session is handed on too.
        if (auto* view = dynamic_cast<AppView*>(panel(row.command)))
            view->setSession(session);
    }
}

wxWindow* FrameTools::showStatusPanel()
{
    WorkspaceDockArea* area = host_.dockArea();
    // Tried before show() because it leaves the panel where the user has put it; show() would
    // detach a placed one and dock it at the command's own place.
    if (wxWindow* live = panel(cmd::ecuStatus.id()); live && area && area->showWindow(live, false))
        return live;
    return show(cmd::ecuStatus.id());
}

wxWindow* FrameTools::show(std::string_view command)
{
    const ToolPanelRow* row = toolPanelRow(command);
    WorkspaceDockArea* area = host_.dockArea();
    if (!row || !area || !area->areaWindow() || !panelAvailable(*row))
        return nullptr;
    const std::string_view name(row->command);
    const bool hierarchy = name == cmd::layoutHierarchy.id();
    // The hierarchy starts at the window the user was in.
    wxWeakRef<wxWindow> focused(hierarchy ? wxWindow::FindFocus() : nullptr);
    // The focus was noted before anything is made or docked, as both can move it. The weak
    // reference gives null if that window has gone meanwhile.
    const auto prepareHierarchy = [&](wxWindow* shown) {
        if (auto* tree = dynamic_cast<LayoutHierarchyPanel*>(shown)) {
            tree->setModelHost(host_.layoutModelHost());
            tree->selectWindow(focused.get());
        }
    };
    FrozenScope frozen(hierarchy ? &frame_ : nullptr);
    FrozenScope areaFrozen(name == kA2LMessages ? area->areaWindow() : nullptr);

    const auto giveSession = [this](wxWindow* panel) {
        if (auto* view = dynamic_cast<AppView*>(panel))
            view->setSession(host_.session());
    };
    wxWindow* panel = this->panel(name);
    if (panel) {
        // 1. The live panel: out of its auto-hide strip, or docked again.
        if (name == cmd::calibrationChecker.id())
            giveSession(panel);
        if (hierarchy)
            prepareHierarchy(panel);
        // Only a panel found in one of the strips 1 to 4 counts as revealed. Live Properties
        // already placed in the workspace thus go on to be docked again, while live Calibration
        // Notes return here either way.
        bool revealed = false;
        for (int side = 1; side <= 4 && !revealed; ++side)
            if (DockAutoHideStrip* strip = area->strip(side); strip && strip->findByWindow(panel))
                revealed = area->showWindow(panel, true);
        if (row->revealOnly || revealed)
            return panel;
    } else {
        // 2 to 4. A new panel in the workspace, given the session.
        wxWindow* parent = area->areaWindow();
        if (name == cmd::viewProperties.id())
            panel = new PropertiesPanel(parent);
        else if (name == cmd::commsMonitor.id())
            panel = CommsMonitorPanel::obtain(parent);
        else
            panel = korr::ViewRegistry::instance().makeView(korr::String(row->panelClass), parent);
        if (!panel)
            return nullptr;
        // The panel has to be a child of the area's window before it is docked there.
        if (panel->GetParent() != parent)
            panel->Reparent(parent);
        if (!isFramePanel(*row))
            panels_[std::string(name)] = panel;
        giveSession(panel);
        if (hierarchy)
            prepareHierarchy(panel);
    }

    // 5. Where it goes.
    const auto dockedOf = [area](wxWindow* window) -> DockComponent* {
        return window ? area->findByWindow(window) : nullptr;
    };
    // A panel in an auto-hide strip is no use as a neighbour, so it counts as not docked.
    const auto placedNotHidden = [&](std::string_view other) -> DockComponent* {
        DockComponent* docked = dockedOf(this->panel(other));
        return docked && docked->state() != DockState::AutoHide ? docked : nullptr;
    };
    DockComponent* workArea = dockedOf(host_.documentPanel());
    int placement = 4;
    DockComponent* target = workArea;
    if (name == cmd::undoHistory.id()) {
        placement = 2;
        target = nullptr;
    } else if (name == cmd::viewSelector.id()) {
        // With Properties placed, the explorer goes to them with placement 1; otherwise it takes
        // placement 2 and no target.
        target = placedNotHidden(cmd::viewProperties.id());
        placement = target ? 1 : 2;
    } else if (name == cmd::viewProperties.id()) {
        target = placedNotHidden(cmd::viewSelector.id());
        placement = target ? 4 : 2;
    } else if (name == cmd::commsMonitor.id()) {
        DockComponent* description = dockedOf(this->panel(cmd::descriptions.id()));
        // Joins the container that holds the description, if there is one; otherwise placement 3
        // at the document panel.
        DockComponent* host = description ? description->parent() : nullptr;
        placement = host ? 1 : 3;
        target = host ? host : workArea;
    } else if (name == cmd::descriptions.id()) {
        placement = 3;
    } else if (hierarchy) {
        placement = 2;
    }

    // Held here so that the component is still there for add() after the detach.
    DockComponentPtr docked(dockedOf(panel));
    if (docked && docked.get() != target) {
        // Docked again: out of its place, into the command's.
        docked->detach();
    } else if (!docked) {
        auto* window = new DockedWindow(panel, korr::translate(korr::String(row->title)),
                                        gw::loadIcon(row->icon));
        docked = DockComponentPtr(window);
        const wxSize best = panel->GetBestSize();
        // The View Explorer's 300 by 0 gives a scaled width of 300 and the best height.
        docked->setRect(0, 0, row->width ? frame_.FromDIP(row->width) : best.x,
                        row->height ? frame_.FromDIP(row->height) : best.y, DockLayoutMode::Layout);
    }
    // A refused target is tried once more without one; if there was no target, the first refusal
    // is final.
    if (!area->add(docked.get(), placement, target) &&
        !(target && area->add(docked.get(), placement, nullptr))) {
        // A panel left outside the workspace would have no place to be seen, so it is forgotten
        // and destroyed, even one that was live before this call. For the two frame classes the
        // erase finds no entry.
        if (!dockedOf(panel)) {
            panels_.erase(std::string(name));
            panel->Destroy();
        }
        return nullptr;
    }
    // Floated only after add() has made it part of the workspace.
    if (hierarchy)
        docked->setState(DockState::Floating);

    // 6.
    if (row->revealOnly) {
        host_.updateTitle();
        (void)area->showWindow(panel, true);
    } else if (hierarchy || name == cmd::commsMonitor.id() || name == cmd::viewProperties.id()) {
        panel->SetFocus();
    }
    return panel;
}

PropertiesPanel* FrameTools::showProperties(bool activate)
{
    // Without activation this may be null, and no panel is made.
    if (!activate)
        return PropertiesPanel::instance();
    return dynamic_cast<PropertiesPanel*>(show(cmd::viewProperties.id()));
}

} // namespace txcore
