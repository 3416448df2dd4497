#include "gui/widgets/testsupport/SettledCapture.h"

#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/window.h>

namespace korr::testing {

wxImage settledCapture(wxWindow* window, int steady, std::chrono::milliseconds still)
{
    using Clock = std::chrono::steady_clock;
    wxImage last;
    int same = 0;
    Clock::time_point since = Clock::now();
    pumpUntil([&] {
        wxTheApp->Yield(true);
        wxImage now = gui::wx::captureScreen(window->GetScreenRect());
        const bool equal =
            window->IsShownOnScreen() && now.IsOk() && last.IsOk() &&
            now.GetSize() == last.GetSize() &&
            std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                       last.GetData());
        if (!equal) {
            same = 0;
            since = Clock::now();
        } else {
            ++same;
        }
        last = now;
        return same >= steady && Clock::now() - since >= still;
    });
    return last;
}

} // namespace korr::testing
