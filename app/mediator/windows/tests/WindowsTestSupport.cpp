/*
 * Sends a button's command event straight to its handlers and photographs a window from the
 * screen, for which the top-level window is first shown, laid out and given time to paint.
 */
#include "app/mediator/windows/tests/WindowsTestSupport.h"

#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace txcore::testing {

void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void screenshot(wxWindow* window, const std::string& name)
{
    wxWindow* top = wxGetTopLevelParent(window);
    top->Show();
    top->Layout();
    top->Update();
    korr::testing::settle(10);
    // Saving as PNG needs a registered handler; the check keeps a second screenshot from adding
    // another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::gui::wx::captureScreen(top->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

} // namespace txcore::testing
