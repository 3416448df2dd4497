#pragma once
// Support for the window tests: letting queued events and idle handlers run,
// and on-screen captures of a window (the pixels the display shows in its
// rectangle of the screen); the pixel lookup and the colour comparison come
// with the toolkit's test support.
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <wx/image.h>

class wxWindow;

namespace korr::testing {

// Runs the application's pending events, then its idle handlers (deferred
// destruction, deferred layout).
void settleWindows();

// The window as it shows on the screen (its whole screen rectangle), read
// afresh from the display each time.
wxImage captureWindow(wxWindow* window);

} // namespace korr::testing
