/*
 * Keeps a panel one pixel high through both its minimum and its current size, leaving the width to
 * the layout.
 */
#include "gui/windows/CategorySeparator.h"

#include "gui/graphics/SystemColours.h"

#include <wx/settings.h>

namespace korr::gui::wx {

CategorySeparator::CategorySeparator(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL)
{
    SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNSHADOW));
    SetMinSize(wxSize(-1, 1));
    SetSize(wxSize(-1, 1));
    SetToolTip(wxString());
}

} // namespace korr::gui::wx
