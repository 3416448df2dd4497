#pragma once
// Drawing a bitmap with an opacity onto existing pixels. The destination has
// 3 bytes a pixel; the source starts at the top-left pixel of the rectangle
// to draw. The area drawn is as wide as the narrower and as high as the
// lower of the two rectangles. Opacity runs 0..1 (clamped; NaN is 0).
#include <cstddef>
#include <cstdint>

namespace korr::gui {

struct PixelArea
{
    std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    int width = 0;
    int height = 0;
};

struct ConstPixelArea
{
    const std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// Source of 3 bytes a pixel: each byte becomes
// (source × h + destination × (255 − h)) / 255 with h = opacity × 255.
void blendRgb(PixelArea destination, ConstPixelArea source, double opacity);

// Source of 4 bytes a pixel, blue, green, red, alpha, colour premultiplied:
// a = alpha × h / 255 and each colour byte becomes
// (destination × (255 − a) + 127) / 255 + source × h / 255.
void blendPremultiplied(PixelArea destination, ConstPixelArea source, double opacity);

} // namespace korr::gui
