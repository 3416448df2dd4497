#pragma once
// DockTabStrip: the row of tabs under a docked window's view while the
// window holds more than one visible tab. It paints itself (double-buffered,
// never erasing separately) in the colour set of its owner's area
// (DockTabColours), shows which tab is current, makes a tab current on a
// press and lets the user drag one tab out of the window to dock it
// elsewhere. Its geometry is that of DockTabLayout.h at the window's DPI.
//
// Dragging: a press on a tab starts a drag through the drag handler of the
// owner's area, while the area allows moves. When the drag starts, the
// current tab becomes the dragged tab (it is no longer drawn and the other
// tabs close up) and the first other visible tab becomes current. At a drop
// the owner makes a new docked window for the dragged tab; when the drag
// ends the tab leaves the owner after a successful drop, and becomes current
// again after a cancelled or refused one.
//
// A strip destroyed during its own drag cancels the drag first.
//
// Hit tests use the rectangles of the last paint; a tab that was not drawn
// has the empty rectangle, which no point hits.
//
// Main thread only.
#include "app/docking/DockTabColours.h"
#include "app/docking/IDockTabStripOwner.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindowTabList.h"
#include "app/docking/model/IDragDockSource.h"
#include "core/foundation/base/GuardedObject.h"

#include <wx/window.h>

#include <vector>

class wxDC;

namespace txcore {

class DockTabStrip : public wxWindow,
                     public IDragDockSource,
                     public IDraggable,
                     public korr::GuardedObject
{
public:
    static constexpr int kBottomMargin = 5;

    // A child of `parent` for the owner's tabs; the owner places it.
    DockTabStrip(wxWindow* parent, DockedWindowTabList& tabs, IDockTabStripOwner* owner);
    ~DockTabStrip() override;

    // ---- IDraggable ---------------------------------------------------------------
    // With the owner's area, while it allows moves: a drag of this strip
    // through the area's drag handler; otherwise nothing.
    void startDrag(int button, const wxPoint& screenPoint) override;

    // ---- IDragDockSource ------------------------------------------------------------
    // The end of the drag: a dragged tab that was not taken becomes current
    // again; one that was taken leaves the owner.
    void dragDone(bool notTaken) override;
    // Unless previewOnly: the docked window made for the dragged tab (made
    // once per drag).
    void appendDraggedComponents(DockComponent* area, bool previewOnly,
                                 DockComponentList& list) override;
    // Null when `area` is no dock area that allows moves, or there is no
    // current tab; otherwise the drag starts (see above) and a DragFrame
    // with the dragged tab's title and icon is answered, on the area's
    // window.
    wxWindow* beginDrag(DockComponent* area) override;
    // The initial geometry; with a dragged tab its best size is the best
    // extent of both axes and, where 0 or more, the size.
    void dragGeometry(ComponentGeometry& geometry) override;

    // Forgets the dragged tab (the owner took it back by a drop onto itself).
    void resetDrag();
    // The tab whose rectangle of the last paint holds the point (client
    // coordinates), the first in list order; null for none.
    DockedWindowInfo* tabAt(const wxPoint& point) const;

    const std::vector<wxRect>& tabRects() const { return tabRects_; }
    DockedWindowInfo* draggedTab() const { return draggedTab_.get(); }
    int bottomMargin() const { return bottomMargin_; }
    // The colour set of the next paint.
    DockTabColours& colours() const;

    // The whole strip into `dc` (the paint handler's work; tests paint into
    // a memory context).
    void paintTabs(wxDC& dc);

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onActiveTabChanged(DockedWindowInfo* previous, DockedWindowInfo* current);
    DockedWindowInfo* firstOtherVisible(const DockedWindowInfo* tab) const;

    DockedWindowTabList* tabs_;
    IDockTabStripOwner* owner_;
    std::vector<wxRect> tabRects_;
    // The entry of each rectangle; only compared, never followed.
    std::vector<DockedWindowInfo*> paintedTabs_;
    DockedWindowInfoPtr draggedTab_;
    // The window made for the dragged tab during this drag.
    DockComponentPtr madeWindow_;
    int bottomMargin_ = kBottomMargin;
};

} // namespace txcore
