#pragma once
// Rows of pixels in memory that the toolkit draws into directly (a bitmap's
// pixel data, a canvas's buffer): the first row's address, the size in
// pixels and the distance in bytes from one row to the next (negative for a
// buffer stored bottom row first). The buffers do not own their bytes.
//
// PixelBuffer32 holds 32-bit pixels, each the native word alpha << 24 |
// red << 16 | green << 8 | blue (so the bytes blue, green, red, alpha in
// memory). Rgb24Canvas holds 24-bit pixels as the bytes blue, green, red.
//
// Nothing is checked beyond the rectangle clipping: the caller vouches that
// the rows and the stride describe memory it may write. Any thread, one
// writer per buffer.
#include "core/foundation/ui/ColourText.h"

#include <cstddef>
#include <cstdint>

namespace korr::gui::wx {

struct PixelRows
{
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint8_t* row(int y) const { return data + stride * y; }
};

class PixelBuffer32
{
public:
    PixelBuffer32() = default;
    explicit PixelBuffer32(const PixelRows& rows) : rows_(rows) {}
    void attach(const PixelRows& rows) { rows_ = rows; }
    const PixelRows& rows() const { return rows_; }

    // Sets the pixels of columns left..right-1 and rows top..bottom-1 to
    // `colour` (copied, not blended). The corners may come in either order;
    // they are clipped to the buffer, and an empty span fills nothing.
    void fillRect(int x1, int y1, int x2, int y2, const RgbaColour& colour);

    // The native word of a colour in this buffer.
    static std::uint32_t pixelWord(const RgbaColour& colour)
    {
        return std::uint32_t(colour.alpha) << 24 | std::uint32_t(colour.red) << 16 |
               std::uint32_t(colour.green) << 8 | std::uint32_t(colour.blue);
    }

private:
    PixelRows rows_;
};

class Rgb24Canvas
{
public:
    Rgb24Canvas() = default;
    explicit Rgb24Canvas(const PixelRows& rows) : rows_(rows) {}
    void attach(const PixelRows& rows) { rows_ = rows; }
    const PixelRows& rows() const { return rows_; }

    // Every pixel of every row becomes `colour` (alpha is not stored); the
    // bytes between a row's end and the next row are left alone, and so is
    // a buffer of width 0.
    void clear(const RgbaColour& colour);

private:
    PixelRows rows_;
};

} // namespace korr::gui::wx
