#pragma once
// txcore::SelectedWindowsFrame: the translucent frame over the selected
// windows of a placed area. A borderless, shaped tool frame floating on the
// area's window, in the system highlight colour (system colour 13) with
// alpha 159 where the window system can blend windows, carrying the
// four-way sizing cursor; its area shapes it to the selected windows
// (setShape) and places it over its window.
//
// Its mouse and keys act on the area's selection: a left press starts a
// drag that moves the selection in steps of 5 pixels (SelectionMoveSteps),
// the area lowering moves that would pass its left or top edge; with
// Control held the press deselects the window under it instead. A double
// click or Escape clears the selection; the context menu is the area's.
// The area hears setMoveSuspended (true) when the first of any nested drags
// begins and (false) when the last ends.
//
// The area's link is weak: with the area gone the frame does nothing.
// Destroyed during its drag, it ends the drag (cancelled). The area
// destroys it with Destroy(), deferred, also from inside the frame's own
// events. Main thread only.
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/SelectionMoveSteps.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/IDragHandler.h"

#include <vector>
#include <wx/frame.h>
#include <wx/region.h>

class wxContextMenuEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace txcore {

class PlacedDockArea;

class SelectedWindowsFrame : public wxFrame, public korr::gui::wx::IDragHandler
{
public:
    static constexpr int kAlpha = 159;

    // The parent window is the area's window.
    explicit SelectedWindowsFrame(PlacedDockArea* area);
    ~SelectedWindowsFrame() override;

    PlacedDockArea* area() const;
    // The shape: the union of the rectangles (frame coordinates). An empty
    // list hides the frame.
    void setShape(const std::vector<DockRect>& rects);
    const wxRegion& shape() const { return shape_; }
    int alpha() const { return alpha_; }
    const SelectionMoveSteps& steps() const { return steps_; }
    int dragDepth() const { return dragDepth_; }

    // ---- IDragHandler -----------------------------------------------------------
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool, const korr::gui::wx::DragInfo*) override { return true; }
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;
    bool startsDragImmediately(const korr::gui::wx::DragInfo*) override { return true; }

private:
    // A screen point in the area window's client coordinates.
    wxPoint toAreaWindow(const wxPoint& screen) const;

    void onLeftDown(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onContextMenu(wxContextMenuEvent& event);

    korr::GuardedPtr<PlacedDockArea> area_;
    SelectionMoveSteps steps_;
    int dragDepth_ = 0;
    wxRegion shape_;
    int alpha_ = 255;
};

} // namespace txcore
