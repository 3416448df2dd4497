#pragma once
// korr::gui::wx::TabSidebar: the vertical alternative to the tab bar, a list
// of pages shown as rows (icon and caption, TabSidebarItemRenderer) in a grid
// without labels or lines. Choosing an enabled row emits itemActivated;
// selectPage marks a page's row.
//
// The grid lives on an overlay: a panel on the sidebar's parent placed over
// the sidebar. Collapsed, the strip is one row height wide and shows only the
// icons; when the pointer rests on it for the hover delay (100 ms) the
// overlay slides out over 150 ms to the full width (the widest of
// "Tab Sidebar Item" and the captions, plus 1.5 row heights), its width
// growing by the square of the progress after the delay. While expanded an
// application event filter collapses it again when the pointer leaves it, on
// a press outside it and on deactivation. Pinned keeps the strip at full
// width and never slides; locked only stops the slide-out.
//
// Items whose hidden flag is set take no row and are never drop targets.
// Rows can be dragged to new places: a drop on the upper half of a row goes
// before it, on the lower half after it.
//
// The model is not owned (TabSidebarWidget owns one); the sidebar follows its
// changes and shows nothing once it is gone. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "gui/widgets/Animation.h"
#include "gui/widgets/AutoScroller.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/TabSidebarItemModel.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/event.h>

namespace korr::gui::wx {

class BitmapButton;
class ModelGrid;

class TabSidebar : public Panel, public IDragSource, public IDragHandler
{
public:
    static constexpr int kSlideOutMs = 150;
    static constexpr int kHoverDelayMs = 100;

    TabSidebar(wxWindow* parent, TabSidebarItemModel* model);
    ~TabSidebar() override;

    bool Enable(bool enable = true) override;
    bool Show(bool show = true) override;
    bool Reparent(wxWindowBase* parent) override;

    void setModel(TabSidebarItemModel* model);
    TabSidebarItemModel* model() const { return model_.get(); }
    ModelGrid* grid() const { return grid_; }
    // The rows the grid shows: the model without its hidden items.
    const ModelProxyHide& visibleItems() const { return visibleItems_; }
    // A model row's grid row and back; -1 for none.
    int gridRowOf(int modelRow) const;
    int modelRowOf(int gridRow) const;
    Panel* overlay() const { return overlay_; }
    // Two square buttons at the bottom of the strip: the lock toggles
    // locked, the expand button pinned.
    BitmapButton* lockButton() const { return lockButton_; }
    BitmapButton* expandButton() const { return expandButton_; }
    void setButtonsShown(bool shown);

    int indexOf(const TabPage& page) const;
    TabSidebarItem* itemOf(const TabPage& page) const;
    TabSidebarItem* currentItem() const;
    // Marks the page's row as the current one; false for an unknown page.
    bool selectPage(const TabPage& page);
    TabPage currentPage() const;
    int rowHeight() const;
    // The widest of "Tab Sidebar Item" and the captions plus 1.5 row heights.
    int fullWidth() const;
    // Recomputes the strip's width and places the overlay.
    void updateLayout();
    // updateLayout later, through the main thread's queue, once for any
    // number of requests before it runs.
    void updateLayoutDeferred();
    bool layoutPending() const { return layoutPending_; }

    void setPinned(bool pinned);
    bool pinned() const { return pinned_; }
    void setLocked(bool locked);
    bool locked() const { return locked_; }
    void setAllowDrag(bool allow) { allowDrag_ = allow; }
    bool expanded() const { return expanded_; }
    bool filterRegistered() const { return filter_ != nullptr; }

    // The pointer entered the strip or the overlay: starts the slide-out.
    void onHover();
    // Applies the slide-out at progress p (0 to 1); the slide-out
    // animation (on the shared animation timer) calls it.
    void slideOutStep(double progress);
    bool slidingOut() const { return slideOut_->isRunning(); }
    void collapse();
    // The application filter's work on one event; never consumes it.
    void filterEvent(wxEvent& event);

    // Seam: the pointer's screen position.
    void setPointerSource(std::function<wxPoint()> source) { pointer_ = std::move(source); }

    // Dragging rows.
    void onDragStart(const DragInfo* info) override;
    void onDragMove(const DragInfo* info) override;
    bool onDragEnd(bool cancelled, const DragInfo* info) override;
    void onDragFinished(bool notTaken, const DragInfo* info) override;
    // Sets the drop target from a point in screen coordinates; false when
    // no row lies there or nothing is dragged.
    bool updateDropTarget(const wxPoint& screenPosition);
    const TabPage& dragTarget() const { return dragTarget_; }
    bool dropBefore() const { return dropBefore_; }
    // Whether a drop at grid y goes before the row spanning [top, top + height).
    static bool isBeforeRow(int y, int top, int height) { return y < top + (height - 1) / 2; }

    // An enabled row was chosen.
    Signal<TabSidebarItem*> itemActivated;
    // A context menu was asked for over the grid (the row under it, if any,
    // is current then); without slots the event goes on to the grid.
    Signal<wxContextMenuEvent&> contextMenuRequested;
    // The event's work; public for the tests.
    void onContextMenu(wxContextMenuEvent& event);

    // The preference colour "Preferences/VerticalTabBackground" (unset when
    // the preferences have none): the grid's background and that of the
    // buttons, following its changes.
    const SmartColour& verticalTabBackground() const { return verticalTabBackground_; }
    // Panel's colour observation, plus the preference background.
    void onColourChanged(IColourSource* source) override;

private:
    class Filter;

    void onRowChosen(const ModelSelection& selection);
    void onSize(wxSizeEvent& event);
    void onPress(wxMouseEvent& event);
    void placeOverlay();
    void updateButtons();
    // The buttons' tooltips and labels from their help items, again whenever
    // the help texts change.
    void applyHelpTexts();
    void applyBackground();
    bool pointerInside() const;
    wxRect stripRect() const;

    GuardedPtr<TabSidebarItemModel> model_;
    ModelProxyHide visibleItems_;
    Panel* overlay_ = nullptr;
    GuardedPtr<Panel> overlayGuard_;
    ModelGrid* grid_ = nullptr;
    BitmapButton* lockButton_ = nullptr;
    BitmapButton* expandButton_ = nullptr;
    TabPage current_;
    SignalConnectionTemporary modelConnection_;
    SmartColour verticalTabBackground_;

    bool pinned_ = false;
    bool locked_ = false;
    bool expanded_ = false;
    bool layoutPending_ = false;
    bool allowDrag_ = true;
    // Set while the sidebar goes: the drag hooks then do nothing.
    bool destroying_ = false;
    std::unique_ptr<Filter> filter_;
    wxPoint lastMousePosition_{-1, -1};

    RefCountedGuardedPtr<Animation> slideOut_;
    wxRect slideFrom_, slideTo_;
    std::function<wxPoint()> pointer_;

    TabPage dragged_;
    TabPage dragTarget_;
    bool dropBefore_ = false;
    AutoScroller autoScroller_;
};

} // namespace korr::gui::wx
