/*
 * Fills the borderless frame with black and, where the platform can blend windows, gives it an
 * alpha of 127 out of 255; elsewhere the bar stays solid black.
 */
#include "gui/widgets/SplitterHint.h"

namespace korr::gui::wx {

SplitterHint::SplitterHint(wxWindow* parent, int x, int y, int width, int height,
                           const wxString& name)
    : wxFrame(parent, wxID_ANY, wxString(), wxPoint(x, y), wxSize(width, height),
              wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
              name)
{
    SetBackgroundColour(*wxBLACK);
    if (CanSetTransparent())
        SetTransparent(127);
}

bool SplitterHint::Show(bool show)
{
    return wxWindow::Show(show);
}

} // namespace korr::gui::wx
