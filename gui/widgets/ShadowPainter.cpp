#include "gui/widgets/ShadowPainter.h"

#include "gui/graphics/PixelBuffers.h"

#include "gui/graphics/StackBlur.h"

#include <algorithm>
#include <wx/dc.h>
#include <wx/dcmemory.h>

namespace korr::gui::wx {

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
    withBitmapPixels(image, [&](const PixelRows& rows) {
        PixelBuffer32 pixels(rows);
        pixels.fillRect(0, 0, rows.width, rows.height, RgbaColour{0, 0, 0, 0});
        pixels.fillRect(size, size, 3 * size, 3 * size, RgbaColour{0, 0, 0, alpha});
    });
}

void ShadowPainter::blur(wxBitmap& image, std::int32_t size)
{
    blurBitmap(image, size, size);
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
