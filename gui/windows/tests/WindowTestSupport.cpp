#include "gui/windows/tests/WindowTestSupport.h"

#include "gui/widgets/WindowSnapshot.h"

#include <cstdlib>
#include <wx/app.h>
#include <wx/window.h>

namespace korr::testing {

void settleWindows()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

wxImage captureScreen(const wxRect& rect)
{
    return gui::wx::captureScreen(rect);
}

wxImage captureWindow(wxWindow* window)
{
    return captureScreen(window->GetScreenRect());
}

wxColour pixelAt(const wxImage& shot, wxWindow* root, wxWindow* window, wxPoint inside)
{
    const wxPoint at = window->GetScreenPosition() - root->GetScreenPosition() + inside;
    return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y));
}

bool nearColour(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

} // namespace korr::testing
