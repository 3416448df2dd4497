#pragma once
// The start-up splash picture and the display it shows on. The display is
// the one that showed the main window when it was last closed
// ("display_index" of the user settings) while that display still exists,
// else the first. The picture is a dark panel (red 22, green 29, blue 31)
// with the product logo centred in its top quarter, the white title "TXv4"
// centred with its top at a quarter of the height, and the program's version
// near the bottom. It is at least 320 pixels wide at 100 % system scaling
// (480 at 150 %), wider when the title (measured with room for a version
// number) or the logo needs it, and 1.414 times as high as wide.
//
// The title's face "Segoe UI Light" (20 points) and the small face "Segoe UI
// SemiLight" (9 points) are used when the system has them; fontconfig would
// put any face in place of an unknown name, so a face counts only when
// wxFontEnumerator::IsValidFacename knows it. Otherwise the swiss family of
// the same size is used, light (300) for the title and normal (400) for the
// small text, which on Linux is DejaVu Sans.
//
// Main thread only (fonts and bitmaps of the GUI library).
#include "gui/graphics/Icon.h"

#include <functional>
#include <vector>
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

namespace txcore {

// The displays as the splash sees them: each one's client area (without task
// bars) and scale factor.
struct SplashDisplay
{
    wxRect clientArea;
    double scaleFactor = 1.0;
};
// The GUI library's displays, in its order.
std::vector<SplashDisplay> libraryDisplays();

// The display to use: 0 with fewer than two displays, for a negative stored
// index and for one not below the count; else the stored index.
int splashDisplayIndex(int displayCount, int storedIndex);

// The picture's size in physical pixels: the width is the largest of the
// title's width, the logo's width times 1.1 (truncated; 0 without a logo)
// and systemPercent * 320 / 100 (integer division); the height is the width
// times 1.414, truncated.
wxSize splashPictureSize(int titleWidth, int logoWidth, int systemPercent);

// A face of that size when `isValidFace` knows it, else the swiss family at
// that size, normal style, the given weight and the default face.
using FaceCheck = std::function<bool(const wxString& face)>;
wxFont splashFont(double points, const wxString& face, int fallbackWeight,
                  const FaceCheck& isValidFace);
// wxFontEnumerator::IsValidFacename.
bool systemKnowsFace(const wxString& face);

// The splash picture for a display of that scale factor at that system
// scaling: 32 bits with alpha, its logical size the physical one divided by
// the scale factor. `logo` may be empty (no logo is drawn).
wxBitmap buildSplashImage(double scaleFactor, int systemPercent, const korr::gui::wx::Icon& logo,
                          const FaceCheck& isValidFace = systemKnowsFace);

} // namespace txcore
