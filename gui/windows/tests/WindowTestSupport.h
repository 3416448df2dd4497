#pragma once
// Support for the window tests: letting queued events and idle handlers run,
// on-screen captures (the pixels the display shows in a rectangle of the
// screen), and colours compared with a tolerance.
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

namespace korr::testing {

// Runs the application's pending events, then its idle handlers (deferred
// destruction, deferred layout).
void settleWindows();

// The screen's pixels in `rect`, read afresh from the display each time.
wxImage captureScreen(const wxRect& rect);

// The window as it shows on the screen (its whole screen rectangle).
wxImage captureWindow(wxWindow* window);

// The pixel of a capture of `root` at `inside` of `window` (a window in
// root's tree, or root itself).
wxColour pixelAt(const wxImage& shot, wxWindow* root, wxWindow* window, wxPoint inside);

// True when each channel differs by at most `tolerance`.
bool nearColour(const wxColour& a, const wxColour& b, int tolerance = 3);

} // namespace korr::testing
