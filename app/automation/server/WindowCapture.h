#pragma once
// The pieces of the automation object's screenshots that need no screen:
// the shadow recovery from two captures over a white and a black matte, the
// pointer's cursor laid over a capture, the image type a file name asks for,
// and the saving of a capture.
//
// Shadow recovery: a top-level window is captured twice, once over a white
// and once over a black window laid behind it. A pixel outside the window's
// own rectangle that differs between the two captures belongs to something
// translucent (its shadow): with w the white capture and b the black one
// (channels 0 to 255),
//   m = ((b_r - w_r)/255 + 1 + (b_g - w_g)/255 + 1 + (b_b - w_b)/255 + 1) / 3
// and, when m > 0, every channel becomes (w/255 - 1 + m) * 255 truncated
// and the alpha m * 255 truncated. Every other pixel (the window's own, those
// equal in both captures, those with m <= 0) stays as the white capture has
// it, opaque.
//
// Main thread (images and files of the GUI library).
#include "core/foundation/base/String.h"

#include <cstdint>
#include <optional>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace korr::automation {

struct MattePixel
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// The recovered pixel of a white and a black capture; none when m is not
// above 0 (the pixel is left as it is).
std::optional<MattePixel> recoverMattePixel(const MattePixel& white, const MattePixel& black);

// Gives `white` an alpha channel and recovers every pixel outside `window`
// (in the image's coordinates) that differs from `black`. Images of
// different sizes leave `white` opaque and otherwise untouched.
void recoverMatte(wxImage& white, const wxImage& black, const wxRect& window);

// Draws a cursor picture into the image with the picture's top-left pixel
// at `at` (image coordinates, either may be negative): `argb` holds width ×
// height pixels, rows top down, each 0xAARRGGBB with the colour
// premultiplied by its alpha. Each pixel is laid over the image's (the
// picture's colour plus the image's scaled by 255 - alpha, rounded, at most
// 255); what falls outside the image is left out. An image with an alpha
// channel gains the picture's coverage the same way. A picture whose pixel
// count does not match its size draws nothing.
void drawCursor(wxImage& image, const std::vector<std::uint32_t>& argb, int width, int height,
                const wxPoint& at);

// The type a file name asks for, by its lower-cased ending: "png", "bmp",
// "jpg" or "jpeg"; otherwise the type of the GUI library's handler for the
// extension, or wxBITMAP_TYPE_INVALID when it has none.
wxBitmapType imageTypeForFileName(const String& path);

// Saves the image in the type its name asks for, through a temporary file
// renamed over the target; false when there is no type for the name or the
// file could not be written (an earlier file then stays as it was).
bool saveImageFile(const wxImage& image, const String& path);

} // namespace korr::automation
