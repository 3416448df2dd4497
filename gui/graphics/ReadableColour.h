#pragma once
// Colours chosen against the surface they are drawn on rather than against
// the theme setting: a window's surface (what its content is painted over)
// and the more readable of two colours on a surface, with black or white
// when neither reads. Contrast is measured as readers of text measure it
// (core/foundation/ui/ColourContrast.h); 4.5 : 1 is the least for text.
//
// surfaceColour reads windows: main thread only. The rest are pure.
#include <wx/colour.h>

class wxWindow;

namespace korr::gui::wx {

// The least contrast of text against its surface.
inline constexpr double kLeastTextContrast = 4.5;

// The contrast ratio of two colours: 1 for equal ones, 21 for black on
// white; alpha is not looked at.
double colourContrast(const wxColour& a, const wxColour& b);

// Of `first` and `second` the one that stands out more from `surface` (the
// first on a tie); when that one stays below `least`, black or white,
// whichever stands out more.
wxColour readableColourOn(const wxColour& surface, const wxColour& first, const wxColour& second,
                          double least = kLeastTextContrast);

// The colour a window's content is painted over: the background colour of
// the nearest of the window and its parents (up to its top-level window)
// that has one of its own, else the window's background colour as the
// platform gives it. Native labels and generic links draw on their parent.
wxColour surfaceColour(const wxWindow& window);

} // namespace korr::gui::wx
