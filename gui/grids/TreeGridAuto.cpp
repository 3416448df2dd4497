/*
 * Configures a tree grid entirely in its constructor; the caller's style bits are added to the
 * built-in ones and cannot remove them.
 */
#include "gui/grids/TreeGridAuto.h"

#include "gui/grids/axes/GridAxisAutoVariable.h"

#include <wx/window.h>

namespace korr::gui::wx {

TreeGridAuto::TreeGridAuto(wxWindow* parent, long windowStyle)
    : AbstractTreeGrid(parent, windowStyle | wxVSCROLL | wxHSCROLL | wxBORDER_THEME)
{
    setColumnAxis(new gui::GridAxisAutoVariable);
    enableAutoRowHeight();
    updateRowHeightFromRenderer();
    setEllipsize(true);
}

} // namespace korr::gui::wx
