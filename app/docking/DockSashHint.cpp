/*
 * Supplies the toolkit's splitter hint with a sash's rectangle and a window name.
 */
#include "app/docking/DockSashHint.h"

namespace txcore {

DockSashHint::DockSashHint(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : SplitterHint(parent, position.x, position.y, size.x, size.y, "DockSashHint")
{}

} // namespace txcore
