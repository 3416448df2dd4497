#pragma once
// korr::gui::wx::ShadowPainter: the soft drop shadow of a shadow decorator.
// It renders one small blurred square once per size and opacity (the cache)
// and stretches it, in nine pieces, around any rectangle: the four corners
// keep their blur unscaled (2r - 1 pixels each way), the edges and the
// centre are stretched from the 2-pixel middle band of the image.
//
// render: a 32-bit image of 4r x 4r pixels with alpha, cleared to
// transparent black; the square [r, 3r) x [r, 3r) becomes black with alpha
// opacity x 255 (truncated, at most 255); then a stack blur of radius r
// (capped at 254) runs across and down. A size of 0 or less renders nothing,
// and paint then draws nothing.
//
// Main thread only (the cache is a bitmap of the GUI library).
#include <array>
#include <cstdint>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

namespace korr::gui::wx {

// One piece of the nine-piece copy: the source rectangle in the cache and
// the destination rectangle on the target.
struct ShadowPiece
{
    std::int32_t sourceX = 0;
    std::int32_t sourceY = 0;
    std::int32_t sourceWidth = 0;
    std::int32_t sourceHeight = 0;
    std::int32_t destX = 0;
    std::int32_t destY = 0;
    std::int32_t destWidth = 0;
    std::int32_t destHeight = 0;

    friend bool operator==(const ShadowPiece&, const ShadowPiece&) = default;
};

class ShadowPainter
{
public:
    explicit ShadowPainter(std::int32_t size = 0, double opacity = 0.5);

    // Fills the cache.
    void render();
    // Copies the shadow around `rect` onto the target (the cache must be
    // rendered).
    void draw(wxDC& target, const wxRect& rect);
    // Renders when the cache is empty, then draws; draws nothing when the
    // cache stays empty.
    void paint(wxDC& target, const wxRect& rect);
    // Drops the cache: the next paint renders again.
    void invalidate();
    void setSize(std::int32_t size);

    std::int32_t size() const { return size_; }
    double opacity() const { return opacity_; }
    const wxBitmap& cache() const { return cache_; }

    // The alpha of the square before the blur.
    static int squareAlpha(double opacity);
    // Fills a 4r x 4r 32-bit bitmap as render does before the blur, and the
    // blur on its own.
    static void drawSquare(wxBitmap& image, std::int32_t size, double opacity);
    static void blur(wxBitmap& image, std::int32_t size);
    // The nine pieces (row by row, top first; the tenth stays zero) that
    // copy an image of width `imageSize` around `rect`. Pieces with a width
    // or height of 0 or less are not drawn.
    static std::array<ShadowPiece, 10> pieces(const wxRect& rect, std::int32_t size,
                                              std::int32_t imageSize);

private:
    std::int32_t size_;
    double opacity_;
    wxBitmap cache_;
};

// The shadow description a shadow decorator copies: radius (size) and
// strength (opacity), rendering and drawing itself.
using DropShadow = ShadowPainter;

} // namespace korr::gui::wx
