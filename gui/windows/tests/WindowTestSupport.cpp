#include "gui/windows/tests/WindowTestSupport.h"

#include "gui/widgets/WindowSnapshot.h"

#include <wx/window.h>

namespace korr::testing {

wxImage captureWindow(wxWindow* window)
{
    return gui::wx::captureScreen(window->GetScreenRect());
}

} // namespace korr::testing
