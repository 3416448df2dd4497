#pragma once
// The layout commands of a placed dock area: selected components are
// grouped into a row or column box sizer or a two-pane splitter, and
// selected sizers are dissolved again. AppendComponentLayoutMenu appends
// them to a context menu, in this order: the command that heads the layout
// menu (the first command of the main frame's "Layout" group, which the
// caller gives; nothing without one), a separator, "Layout
// &Horizontally", "Layout &Vertically", "Split &Columns", "Split &Rows"
// (both only while the selection holds exactly two entries), a separator
// and "Break Layout" (only while a selected component is a sizer).
//
// The selection is a shared list captured when the menu is built (it may be
// null); entries whose component is gone are skipped. Each command edits
// the tree, then the area updates its selection display and lays out.
// groupIntoBox gives null and changes nothing when the selected components
// have different parents. Nothing here throws. Main thread only.
#include "app/docking/model/DockComponent.h"

#include <cstdint>
#include <memory>

namespace korr::gui::wx {
class Action;
class MenuPopup;
} // namespace korr::gui::wx

namespace txcore {

class DockSizer;
class PlacedDockArea;

using DockSelection = std::shared_ptr<DockComponentRefs>;

// `head` (may be null) heads the menu.
void AppendComponentLayoutMenu(korr::gui::wx::MenuPopup& menu, PlacedDockArea& area,
                               const DockSelection& selection, korr::gui::wx::Action* head);

// Orientation 4 (a horizontal box, columns) or 8 (a vertical box, rows).
// With a live selection: its components, which must share one parent, go
// into a new box at the place of the first of them, sorted along the box's
// axis, and the box takes their bounding rectangle and is selected. With
// none: every window of the area's current page goes into a new box that
// fills the area, with "5dp" padding. The new sizer, or null.
DockSizer* groupIntoBox(PlacedDockArea& area, const DockSelection& selection,
                        std::int32_t orientation);
// Orientation 1 (rows) or 2 (columns): the first two live entries become
// the panes of a new splitter, ordered along its axis, at the place of the
// first; the splitter spans both plus its sash and is selected. Null when
// fewer than two entries live.
DockSizer* groupIntoSplitter(PlacedDockArea& area, const DockSelection& selection, int orientation);
// The children of the sizers go to each sizer's parent (nested selected
// sizers hand theirs on, pass by pass), then the sizers are dropped.
void breakLayout(PlacedDockArea& area, const std::vector<korr::GuardedPtr<DockSizer>>& sizers);

} // namespace txcore
