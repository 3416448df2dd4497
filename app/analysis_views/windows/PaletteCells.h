#pragma once
// The cells of the palette grid and the small colour swatches of colour
// buttons.
//
// A cell without the brightness readout is all swatch. With it, its left
// part ((w - 3) / 2 wide) is a grey square of the colour's brightness with
// that number at its top left, and the swatch starts 3 pixels to the right
// and ends a pixel short of the cell's right edge (a 43-pixel cell: square
// 20, swatch from 23, 19 wide). A translucent colour is blended with the
// grid's background by its alpha.
//
// A swatch bitmap is 16 pixels at 100 % scale, a rounded rectangle inset
// and rounded by 2 % of that, filled with the colour and outlined in black,
// drawn with Anti-Grain Geometry.
//
// Geometry and brightness are plain functions; drawing runs on the main
// thread.
#include "core/foundation/ui/ColourText.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxDC;

namespace lumo {

// (299 red + 587 green + 114 blue) / 1000, truncated; alpha ignored.
int brightness(const korr::RgbaColour& colour);

struct PaletteCellLayout
{
    wxRect swatch;
    // Empty without the brightness readout.
    wxRect brightnessSquare;
};
PaletteCellLayout paletteCellLayout(const wxRect& cell, bool showBrightness);

// The swatch colour: blended with the background by alpha / 255 below 255.
korr::RgbaColour blendedSwatchColour(const korr::RgbaColour& colour,
                                     const korr::RgbaColour& background);

// Draws a cell's swatch and, when shown, its brightness square.
void drawPaletteCell(wxDC& dc, const wxRect& cell, const korr::RgbaColour& colour,
                     const korr::RgbaColour& background, bool showBrightness);

// Draws the rounded swatch into a 32-bit RGBA buffer of size x size pixels
// (rows of 4 x size bytes); `clear` first makes the buffer transparent.
void drawColourSwatch(std::vector<std::uint8_t>& rgba, int size, const korr::RgbaColour& colour,
                      int scalePercent, bool clear);
// The swatch as a bitmap with alpha, 16 x scale / 100 pixels square.
wxBitmap colourSwatchBitmap(const korr::RgbaColour& colour, int scalePercent);
// A 32-bit RGBA buffer of size x size pixels (as the drawing functions
// fill it) as a bitmap with alpha.
wxBitmap rgbaBitmap(const std::vector<std::uint8_t>& rgba, int size);

} // namespace lumo
