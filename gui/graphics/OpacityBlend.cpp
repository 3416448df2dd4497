/*
 * Both blends share one walk over the pixels common to the two areas and differ only in the
 * source's pixel size and the function that mixes one pixel. Opacity becomes an integer weight
 * once, before the loops, so the mixing is integer arithmetic.
 */
#include "gui/graphics/OpacityBlend.h"

#include <algorithm>

namespace korr::gui {

namespace {

unsigned opacityLevel(double opacity)
{
    // Negated so that NaN, which fails every ordering comparison, also gives 0.
    if (!(opacity > 0))
        return 0;
    // Truncates: 0.5 gives 127.5 and so 127; only 1 and above reach 255.
    return static_cast<unsigned>(std::min(opacity, 1.0) * 255);
}

template <int SourceBytes, class Pixel>
void blend(PixelArea destination, ConstPixelArea source, double opacity, Pixel pixel)
{
    if (!destination.data || !source.data)
        return;
    const unsigned h = opacityLevel(opacity);
    const int width = std::min(destination.width, source.width);
    const int height = std::min(destination.height, source.height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* d = destination.data + y * destination.stride;
        const std::uint8_t* s = source.data + y * source.stride;
        for (int x = 0; x < width; ++x, d += 3, s += SourceBytes)
            pixel(d, s, h);
    }
}

} // namespace

void blendRgb(PixelArea destination, ConstPixelArea source, double opacity)
{
    blend<3>(destination, source, opacity, [](std::uint8_t* d, const std::uint8_t* s, unsigned h) {
        for (int i = 0; i < 3; ++i)
            d[i] = static_cast<std::uint8_t>((s[i] * h + d[i] * (255 - h)) / 255);
    });
}

void blendPremultiplied(PixelArea destination, ConstPixelArea source, double opacity)
{
    blend<4>(destination, source, opacity, [](std::uint8_t* d, const std::uint8_t* s, unsigned h) {
        // Alpha 128 at weight 127 gives 16256 / 255 = 63, leaving the destination 192 of 255.
        const unsigned a = s[3] * h / 255;
        for (int i = 0; i < 3; ++i) {
            // A premultiplied colour byte above its alpha would carry the
            // sum past 255: keep the byte within range.
            const unsigned value = (d[i] * (255 - a) + 127) / 255 + s[i] * h / 255;
            d[i] = static_cast<std::uint8_t>(std::min(value, 255u));
        }
    });
}

} // namespace korr::gui
