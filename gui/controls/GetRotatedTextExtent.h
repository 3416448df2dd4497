#pragma once
// korr::gui::wx::GetRotatedTextExtent: the box a text takes when drawn turned
// by an angle (degrees, anticlockwise) in a device context's font, counted
// inclusively: at 90 degrees width and height swap and grow by one pixel
// each. At 0 degrees in a valid font it is the plain text extent. A context
// without a valid font measures in the stock Swiss font.
//
// The text is measured upright in the font and the four turned corners are
// enclosed, each coordinate truncated; no turned font is made. Main thread.
class wxDC;
class wxString;

namespace korr::gui::wx {

void GetRotatedTextExtent(wxDC& dc, const wxString& text, int& width, int& height, double angle);
void GetRotatedTextExtent(wxDC& dc, const wxString& text, int& width, int& height);

// The enclosing box of a w x h box turned by `angle` degrees, inclusive.
void rotatedBoxExtent(int w, int h, double angle, int& width, int& height);

} // namespace korr::gui::wx
