#pragma once
// txcore::DockAutoHideStrip: the narrow strip along one edge of the
// workspace that shows the tabs of the docked windows auto-hidden on that
// side, one group per window in the order they were added. Pointing at a
// tab for 400 ms, or pressing it, shows that window as the workspace's
// flyout; a press also gives the tab's view the focus.
//
// Sides 1 (top) and 4 (bottom) make horizontal strips, 2 (left) and 3
// (right) vertical ones; a vertical strip turns its icons by 90 degrees
// clockwise and writes its titles reading from top to bottom.
//
// The strip draws into a back buffer only when something changed (size,
// groups, hovered tab); a plain repaint copies the buffer. Each drawing
// fills the groups' tab rectangles, which the mouse handling hits: a group
// whose rectangles do not match its window's tab list (a tab came since the
// last drawing) is not hit until the next one.
//
// The hover timer is the strip's own one-shot wxTimer (hoverTimer()); its
// Notify runs the hover handling at once, which is how tests drive it.
//
// Groups hold their windows weakly: a window that died is skipped when
// drawing and dropped by the next removeWindow. The hovered group is known
// by its window, so that no change of the groups leaves it dangling. Main
// thread only.
#include "app/docking/model/AutoHideGeometry.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Panel.h"

#include <wx/bitmap.h>
#include <wx/timer.h>

#include <vector>

class wxMouseEvent;
class wxPaintEvent;

namespace txcore {

class DockedWindow;
class IDockAutoHideHost;

class DockAutoHideStrip : public korr::gui::wx::Panel
{
public:
    static constexpr int kHoverDelayMs = 400;

    struct AutoHideGroup
    {
        korr::GuardedPtr<DockedWindow> window;
        std::vector<wxRect> rects;
    };

    // A child of `parent` (the workspace's window) for the given side.
    DockAutoHideStrip(wxWindow* parent, IDockAutoHideHost* workspace, int side);
    ~DockAutoHideStrip() override;

    // Appends a group for the window unless one holds it already.
    void addWindow(DockedWindow* window);
    // Drops every group of this window and every group whose window died.
    void removeWindow(DockedWindow* window);
    void clear();
    bool hasWindow(DockedWindow* window) const;
    // Tabs not hidden, over the live groups.
    int tabCount() const;
    // The window whose tab lies under the screen point, or null.
    DockedWindow* windowAt(const wxPoint& screenPoint) const;
    // The window of the first group with a tab showing `view`, or null.
    DockedWindow* findByWindow(wxWindow* view) const;
    // Shows the hovered tab's window as the flyout of this side (sliding in
    // unless a flyout is open on this side already).
    void showHovered();

    // Draws the groups into the back buffer and fills their rectangles.
    void redraw();

    int side() const { return side_; }
    bool isHorizontal() const { return side_ == 1 || side_ == 4; }
    const std::vector<AutoHideGroup>& groups() const { return groups_; }
    DockedWindowInfo* hoveredTab() const { return hoveredTab_.get(); }
    bool dirty() const { return dirty_; }
    bool animateOpen() const { return animateOpen_; }
    wxTimer& hoverTimer() { return hoverTimer_; }
    const wxBitmap& backBuffer() const { return backBuffer_; }

protected:
    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent&) override {}

private:
    void markDirty();
    void onSize(wxSizeEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onHoverTimer(wxTimerEvent& event);
    // The window and tab under a client point (null, null for none).
    std::pair<DockedWindow*, DockedWindowInfo*> hit(const wxPoint& point) const;

    IDockAutoHideHost* workspace_;
    std::vector<AutoHideGroup> groups_;
    // The window of the hovered group.
    korr::GuardedPtr<DockedWindow> hoveredGroup_;
    DockedWindowInfoPtr hoveredTab_;
    int side_;
    bool dirty_ = true;
    bool animateOpen_ = true;
    wxBitmap backBuffer_;
    wxTimer hoverTimer_;
};

} // namespace txcore
