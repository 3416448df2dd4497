#include "gui/widgets/ShadowPainter.h"

#include "gui/graphics/PixelBuffers.h"

// g++ 12 takes the stack blur's buffer resizing for a use after free (its
// inlined pod_vector); the headers are AGG's own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
// agg_blur.h uses the renderer without including it.
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_rendering_buffer.h>

#include <agg2/agg_blur.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <algorithm>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

namespace korr::gui::wx {
namespace {

// The GUI library's 32-bit pixels keep alpha in the fourth byte on every
// platform it runs on here, as the pixel rows of the graphics library do; the
// colour order does not matter for a black shadow.
static_assert(wxAlphaPixelFormat::ALPHA == 3 && wxAlphaPixelFormat::SizePixel == 4);
using PixelFormat = agg::pixfmt_rgba32;

// Runs `paint` with the rows of the bitmap's raw pixels.
template <class Paint>
void onPixels(wxBitmap& image, Paint&& paint)
{
    wxAlphaPixelData data(image);
    if (!data)
        return;
    wxAlphaPixelData::Iterator origin(data);
    paint(PixelRows{reinterpret_cast<std::uint8_t*>(origin.m_ptr), data.GetWidth(),
                    data.GetHeight(), data.GetRowStride()});
}

} // namespace

ShadowPainter::ShadowPainter(std::int32_t size, double opacity) : size_(size), opacity_(opacity) {}

int ShadowPainter::squareAlpha(double opacity)
{
    const double alpha = opacity * 255.0;
    if (!(alpha > 0.0))
        return 0;
    return int(std::min(alpha, 255.0));
}

void ShadowPainter::drawSquare(wxBitmap& image, std::int32_t size, double opacity)
{
    const auto alpha = std::uint8_t(squareAlpha(opacity));
    onPixels(image, [&](const PixelRows& rows) {
        PixelBuffer32 pixels(rows);
        pixels.fillRect(0, 0, rows.width, rows.height, RgbaColour{0, 0, 0, 0});
        pixels.fillRect(size, size, 3 * size, 3 * size, RgbaColour{0, 0, 0, alpha});
    });
}

void ShadowPainter::blur(wxBitmap& image, std::int32_t size)
{
    const unsigned radius = unsigned(std::clamp(size, 0, 254));
    if (radius == 0)
        return;
    onPixels(image, [&](const PixelRows& rows) {
        agg::rendering_buffer buffer(rows.data, unsigned(rows.width), unsigned(rows.height),
                                     int(rows.stride));
        PixelFormat pixels(buffer);
        agg::stack_blur_rgba32(pixels, radius, radius);
    });
}

void ShadowPainter::render()
{
    cache_ = wxNullBitmap;
    if (size_ <= 0)
        return;
    wxBitmap image(4 * size_, 4 * size_, 32);
    if (!image.IsOk())
        return;
    image.UseAlpha();
    drawSquare(image, size_, opacity_);
    blur(image, size_);
    cache_ = image;
}

std::array<ShadowPiece, 10> ShadowPainter::pieces(const wxRect& rect, std::int32_t size,
                                                  std::int32_t imageSize)
{
    const std::int32_t r = size;
    const std::int32_t columns[4] = {rect.x - r, rect.x + r - 1, rect.x + rect.width - r,
                                     rect.x + rect.width + r - 1};
    const std::int32_t rows[4] = {rect.y - r, rect.y + r - 1, rect.y + rect.height - r,
                                  rect.y + rect.height + r - 1};
    const std::int32_t source[4] = {0, 2 * r - 1, imageSize - 2 * r + 1, imageSize};
    std::array<ShadowPiece, 10> result{};
    std::size_t next = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            ShadowPiece& piece = result[next++];
            piece.sourceX = source[column];
            piece.sourceY = source[row];
            piece.sourceWidth = source[column + 1] - source[column];
            piece.sourceHeight = source[row + 1] - source[row];
            piece.destX = columns[column];
            piece.destY = rows[row];
            piece.destWidth = columns[column + 1] - columns[column];
            piece.destHeight = rows[row + 1] - rows[row];
        }
    }
    return result;
}

void ShadowPainter::draw(wxDC& target, const wxRect& rect)
{
    if (!cache_.IsOk())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(cache_);
    for (const ShadowPiece& piece : pieces(rect, size_, cache_.GetWidth())) {
        if (piece.destWidth <= 0 || piece.destHeight <= 0)
            continue;
        target.StretchBlit(piece.destX, piece.destY, piece.destWidth, piece.destHeight, &source,
                           piece.sourceX, piece.sourceY, piece.sourceWidth, piece.sourceHeight,
                           wxCOPY, false);
    }
    source.SelectObjectAsSource(wxNullBitmap);
}

void ShadowPainter::paint(wxDC& target, const wxRect& rect)
{
    if (!cache_.IsOk())
        render();
    if (!cache_.IsOk())
        return;
    draw(target, rect);
}

void ShadowPainter::invalidate()
{
    cache_ = wxNullBitmap;
}

void ShadowPainter::setSize(std::int32_t size)
{
    size_ = size;
    invalidate();
}

} // namespace korr::gui::wx
