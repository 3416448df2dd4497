#pragma once
// korr::testing::settledCapture: a window as the screen shows it once it has
// settled, for pictures and pixel checks: turns of the event loop until the
// window is shown on the screen and its screen rectangle has given the same
// picture for `steady` captures in a row over at least `still` (a few
// frames of GTK's frame clock, so that a paint it has queued for its next
// frame is seen). After the shared waits' bound it returns the last
// capture. GTK's animations are off in the GUI test programs, so a settled
// picture is the one a user sees once the window stands still. Main thread
// only; needs a display.
#include <chrono>
#include <wx/image.h>

class wxWindow;

namespace korr::testing {

wxImage settledCapture(wxWindow* window, int steady = 3,
                       std::chrono::milliseconds still = std::chrono::milliseconds(60));

} // namespace korr::testing
