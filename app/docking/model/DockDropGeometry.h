#pragma once
// The rules and the geometry of the drop feedback of a docking drag, as
// plain functions over the component tree: where the dock buttons go, which
// component and position a pointer away from every button points at, and
// the rectangle a dropped component would take. The drop tracker's windows
// follow them; they need no display.
//
// Positions are DockPosition values; a dock button's kind (its image) is the
// value of its position (1 top, 2 left, 3 right, 4 bottom, 5 inside, 6
// insert). Rectangles are in the coordinates the caller gives (the tracker
// gives screen coordinates for the buttons, area coordinates for previews).
// Nothing here throws. Main thread only.
#include "app/docking/model/DockGeometry.h"

#include <vector>

namespace korr::gui::wx {
struct DragInfo;
}

namespace txcore {

class DockComponent;
class IDragDockSource;

struct DockSiteSize
{
    int width = 0;
    int height = 0;

    bool operator==(const DockSiteSize&) const = default;
};

// One dock button: its position (and so its kind) and its top-left corner.
struct DockSitePlacement
{
    int position = 0;
    int x = 0;
    int y = 0;

    bool operator==(const DockSitePlacement&) const = default;
};

// The room between buttons and between a button and the area's edge: 5 % of
// the DPI percentage, integer division (5 pixels at 96 dots per inch).
int dockSiteGap(int dpiPercent);

// The four buttons at the edges of the whole area (screen rectangle
// `area`), in the order Left, Right, Above, Below. `button` is the size of
// the dock-button image; `own` gives each button's own size by position
// (index 1..6; the Right and Below buttons keep their own extent inside the
// area).
std::vector<DockSitePlacement> edgeSitePlacements(const DockRect& area, DockSiteSize button,
                                                  const DockSiteSize (&own)[7], int gap);

// The buttons around a component (screen rectangle `component`), one per
// accepted position, in the order of `accepted` (a subset of Left, Right,
// Above, Below, Center, Into in that order). The Center button sits at the
// component's centre, the side buttons beside it; Into goes diagonally below
// right of the centre, or below it when there is no Below button.
std::vector<DockSitePlacement> componentSitePlacements(const DockRect& component,
                                                       DockSiteSize button,
                                                       const DockSiteSize (&own)[7],
                                                       const std::vector<int>& accepted, int gap);

// The positions the component takes a drop at, out of Left, Right, Above,
// Below, Center and Into, in that order (its queryDrop without a rectangle).
std::vector<int> acceptedSitePositions(DockComponent& component,
                                       const korr::gui::wx::DragInfo* drag);

// The component a pointer over the area must never point at: the dragged
// component when the source drags exactly one (asked in preview mode), else
// null.
DockComponent* draggedExclusion(IDragDockSource* source, DockComponent& area);

// The deepest component of the area under the point (area coordinates),
// skipping `excluded`; the area itself when none is hit.
DockComponent* dockComponentAt(DockComponent& area, int x, int y, DockComponent* excluded);

// What a pointer away from every button points at.
struct DockDropChoice
{
    // The component whose buttons are shown (null: only the edge buttons, or
    // none).
    DockComponent* siteTarget = nullptr;
    // The drop target and position; null and None (0) when nothing takes
    // the drop there.
    DockComponent* target = nullptr;
    int position = 0;
};

// `candidate` is the component under the pointer (null when the pointer is
// over no area, or over another area). An empty candidate that takes Center
// gives Center. `edgeSites` is set for every area but a placed one: there the
// area itself gets the buttons when nothing else is under the pointer; on a
// placed area the area itself is no target and has no buttons. A candidate
// without a position is no target (nothing would take the drop).
DockDropChoice chooseDropWithoutSite(DockComponent& area, bool edgeSites, DockComponent* candidate,
                                     const korr::gui::wx::DragInfo* drag);

// The rectangle of a drop target in area coordinates: the component's own;
// for an area not yet given one, its client room.
DockRect dockTargetRect(DockComponent& target);

// The rectangle a component of geometry `source` would take when dropped at
// `position` on `target` (area coordinates, the target's as dockTargetRect
// gives it): Center covers the target; Into
// is the rectangle the target's queryDrop fills (moved by the target's
// position) when it is not empty, else the target's; a side lays the two
// out in a throw-away splitter without area (so without sash) and answers
// the source's place there. Any other position gives the target's
// rectangle.
DockRect dockPreviewRect(const ComponentGeometry& source, DockComponent& target, int position,
                         const korr::gui::wx::DragInfo* drag);

} // namespace txcore
