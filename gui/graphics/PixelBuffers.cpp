/*
 * Both fills write whole pixels row by row through the rows they were given, in the byte order
 * blue, green, red, with alpha following in the 32-bit buffer.
 */
#include "gui/graphics/PixelBuffers.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korr::gui::wx {

void PixelBuffer32::fillRect(int x1, int y1, int x2, int y2, const RgbaColour& colour)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // The inner max keeps the upper bound from falling below 0 for a negative size, which
    // std::clamp forbids.
    const int left = std::clamp(x1, 0, std::max(rows_.width, 0));
    const int right = std::clamp(x2, 0, std::max(rows_.width, 0));
    const int top = std::clamp(y1, 0, std::max(rows_.height, 0));
    const int bottom = std::clamp(y2, 0, std::max(rows_.height, 0));
    // An empty row span needs no test, as the loop then runs zero times.
    if (left == right)
        return;
    const std::uint32_t word = pixelWord(colour);
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* p = rows_.row(y) + std::ptrdiff_t(left) * 4;
        for (int x = left; x < right; ++x, p += 4)
            std::memcpy(p, &word, 4);
    }
}

void Rgb24Canvas::clear(const RgbaColour& colour)
{
    if (rows_.width <= 0)
        return;
    for (int y = 0; y < rows_.height; ++y) {
        std::uint8_t* p = rows_.row(y);
        for (int x = 0; x < rows_.width; ++x, p += 3) {
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
        }
    }
}

} // namespace korr::gui::wx
