#pragma once
// SVG text drawn two ways for comparison: by librsvg (the reference) and by
// the toolkit's SvgDocument into a 32-bit wxBitmap with alpha. Both fit the
// drawing's view box into the whole image, scaled uniformly and centred, on
// a transparent background, and give premultiplied RGBA pixels, so that
// colours under low alpha do not dominate a comparison.
//
// Errors: a text librsvg refuses throws std::runtime_error with its message;
// SvgDocument's errors pass as korr::Exception. Main thread only (wxBitmap).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class wxBitmap;

namespace korr::testing {

// Premultiplied red, green, blue and alpha, four bytes a pixel, row by row.
struct RgbaPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    const std::uint8_t* at(int x, int y) const { return &bytes[(std::size_t(y) * width + x) * 4]; }
};

RgbaPixels renderWithLibrsvg(std::string_view svg, int width, int height);
RgbaPixels renderWithSvgDocument(std::string_view svg, int width, int height);

// The pixels of a bitmap (with or without alpha; without, alpha is 255),
// premultiplied.
RgbaPixels bitmapPixels(const wxBitmap& bitmap);

// How far two images of one size are apart, channel by channel.
struct PixelDifference
{
    int largest = 0;        // the largest difference of one channel
    int x = -1, y = -1;     // the first pixel with that difference
    std::size_t beyond = 0; // pixels with a channel beyond the tolerance
    double mean = 0.0;      // mean difference over every channel
};
PixelDifference comparePixels(const RgbaPixels& a, const RgbaPixels& b, int tolerance);

// The pixels as a binary PPM-like text for a failure message: "P7" (PAM)
// with RGB_ALPHA, to write next to a failing test for a look.
std::string toPam(const RgbaPixels& pixels);

} // namespace korr::testing
