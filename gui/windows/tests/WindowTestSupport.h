#pragma once
// Support for the window tests: on-screen captures of a window (the pixels
// the display shows in its rectangle of the screen); the pixel lookup, the
// colour comparison and the waits for the display come with the toolkit's
// test support, the pending events and idle handlers with testing/.
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <wx/image.h>

class wxWindow;

namespace korr::testing {

// The window as it shows on the screen (its whole screen rectangle), read
// afresh from the display each time.
wxImage captureWindow(wxWindow* window);

} // namespace korr::testing
