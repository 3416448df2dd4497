#pragma once
// The drawing of a wire in the pinout grid: a band of colour stripes with an
// outline, painted with AGG into an RGB image.
//
// The stripes come from a table of 256 steps (the index of the colour each
// step shows, see vellora::wireBandTable): one period of the pattern shows the
// steps in order, repeated across the band with hard edges. The band fills the
// image shrunk by half the outline width on every side (truncated to whole
// pixels); the outline is black on a light background (luminance above 127)
// and white on a dark one. It touches no window or device context, so any
// thread may paint images of its own.
#include <array>
#include <cstdint>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace vellora {

struct WireBandLayout
{
    // Every step shows the first colour (one colour, or the solid pattern).
    bool solid = false;
    // 0: the steps advance downwards (stripes run along the band); 90: they
    // advance to the right (stripes across it); 45: diagonally.
    double angle = 0;
    // Pixels of one period of the 256 steps; less than 1 counts as 1.
    double period = 1;
    // Where the first period starts, in pixels along the steps' direction.
    double offset = 0;
    // The outline's line width in pixels.
    double outline = 1;
};

// Paints the wire into an image of `size`, first cleared to the background.
// An image of no area, or no colours, gives the cleared image (nothing for no
// area). Step indexes beyond the colours show the last colour.
wxImage paintWireBands(const wxSize& size, const wxColour& background,
                       const std::vector<wxColour>& colours,
                       const std::array<std::uint16_t, 256>& steps, const WireBandLayout& layout);

// The outline colour on a background: black when its luminance
// (0.299 red + 0.587 green + 0.114 blue) is above 127, else white.
wxColour wireOutlineColour(const wxColour& background);

} // namespace vellora
