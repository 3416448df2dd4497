/*
 * Paints lanes into one packed 24-bit RGB pixel vector shared by the process. reset sizes and
 * fills it first; the other drawing operations then change those pixels in place, mostly through
 * short-lived AGG objects wrapped around the vector's memory, and return early when the buffer is
 * empty. Each lane must finish painting and have its picture copied out before the next reset,
 * since nothing separates one lane's pixels from another's.
 */
#include "app/analysis_views/windows/LaneDrawing.h"

#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_ellipse.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_outline_aa.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_outline_aa.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumo {

namespace lvdraw {

// A negative alpha keeps the alpha of the colour word; 0 to 255 replaces it, and larger values
// clamp to 255. So dot with alpha -1 draws at the colour's own opacity, while blendColumns clamps
// -1 to 0.
agg::rgba8 aggColour(ColourWord c, int alpha = -1)
{
    return agg::rgba8(korr::gui::wx::redOf(c), korr::gui::wx::greenOf(c), korr::gui::wx::blueOf(c),
                      alpha < 0 ? korr::gui::wx::alphaOf(c) : std::clamp(alpha, 0, 255));
}

} // namespace lvdraw
using namespace lvdraw;

LaneBuffer& LaneBuffer::shared()
{
    static LaneBuffer buffer;
    return buffer;
}

void LaneBuffer::reset(int width, int height, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    const std::size_t size = std::size_t(width_) * std::size_t(height_) * 3;
    pixels_.resize(size);
    // Needed for height 0 too: with width 10 the fill loop would still write 30 bytes into an
    // empty vector.
    if (size == 0)
        return;
    // One row filled pixel by pixel, the others copied from it.
    const std::size_t row = std::size_t(width_) * 3;
    for (std::size_t i = 0; i < row; i += 3) {
        pixels_[i] = red;
        pixels_[i + 1] = green;
        pixels_[i + 2] = blue;
    }
    for (int y = 1; y < height_; ++y)
        std::copy_n(pixels_.begin(), row, pixels_.begin() + std::ptrdiff_t(row) * y);
}

void LaneBuffer::blendColumns(int first, int last, ColourWord colour, int alpha)
{
    if (width_ <= 0 || height_ <= 0)
        return;
    // Wraps the vector without copying; the last argument is the row stride in bytes. The wrapper
    // must not outlive a resize of pixels_, which can move the memory.
    agg::rendering_buffer rows(pixels_.data(), unsigned(width_), unsigned(height_), width_ * 3);
    agg::pixfmt_rgb24 pixels(rows);
    agg::renderer_base<agg::pixfmt_rgb24> base(pixels);
    // The colour goes in opaque and alpha is passed as coverage, so the word's own alpha has no
    // effect. The renderer clips the bar to the buffer.
    base.blend_bar(first, 0, last, height_ - 1, aggColour(colour, 255),
                   static_cast<agg::int8u>(std::clamp(alpha, 0, 255)));
}

void LaneBuffer::blendColumnsGradient(int first, int last, std::uint8_t red, std::uint8_t green,
                                      std::uint8_t blue, int topAlpha, int bottomAlpha)
{
    // After clipping, last < first means that the band lies wholly outside: with width 100,
    // columns 120 to 130 become 120 to 99.
    first = std::max(first, 0);
    last = std::min(last, width_ - 1);
    if (width_ <= 0 || height_ <= 0 || last < first)
        return;
    agg::rendering_buffer rows(pixels_.data(), unsigned(width_), unsigned(height_), width_ * 3);
    agg::pixfmt_rgb24 pixels(rows);
    agg::renderer_base<agg::pixfmt_rgb24> base(pixels);
    const auto alpha = [](int a) { return static_cast<std::uint8_t>(std::clamp(a, 0, 255)); };
    const korr::RgbaColour top{red, green, blue, alpha(topAlpha)};
    const korr::RgbaColour bottom{red, green, blue, alpha(bottomAlpha)};
    for (int y = 0; y < height_; ++y) {
        const korr::RgbaColour row = gradientRowColour(top, bottom, y, height_);
        base.blend_hline(first, y, last, agg::rgba8(red, green, blue), row.alpha);
    }
}

void LaneBuffer::scroll(int dx, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (width_ <= 0 || height_ <= 0 || dx == 0)
        return;
    // Nothing of the old picture would remain, and width_ - abs(dx) below could turn negative and
    // wrap when cast to size_t.
    if (std::abs(dx) >= width_) {
        reset(width_, height_, red, green, blue);
        return;
    }
    const std::size_t row = std::size_t(width_) * 3;
    // For width 100 and dx -3, kept is 291 bytes and moved is 9: each row slides 9 bytes left and
    // columns 97 to 99, from byte 291, are refilled.
    const std::size_t kept = std::size_t(width_ - std::abs(dx)) * 3;
    const std::size_t moved = std::size_t(std::abs(dx)) * 3;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* line = pixels_.data() + row * std::size_t(y);
        std::uint8_t* freed = dx < 0 ? line + kept : line;
        if (dx < 0)
            std::memmove(line, line + moved, kept);
        else
            std::memmove(line + moved, line, kept);
        for (std::size_t i = 0; i < moved; i += 3) {
            freed[i] = red;
            freed[i + 1] = green;
            freed[i + 2] = blue;
        }
    }
}

void LaneBuffer::strokePolylines(const std::vector<Polyline>& lines, ColourWord colour,
                                 double lineWidth, int firstColumn, int lastColumn)
{
    if (width_ <= 0 || height_ <= 0 || lines.empty())
        return;
    agg::rendering_buffer rows(pixels_.data(), unsigned(width_), unsigned(height_), width_ * 3);
    agg::pixfmt_rgb24 pixels(rows);
    using Base = agg::renderer_base<agg::pixfmt_rgb24>;
    Base base(pixels);
    if (firstColumn > 0 || lastColumn >= 0)
        base.clip_box(std::max(0, firstColumn), 0, lastColumn < 0 ? width_ - 1 : lastColumn,
                      height_ - 1);
    // The outline renderer draws anti-aliased lines of any width directly,
    // without building a stroke outline first.
    using Outline = agg::renderer_outline_aa<Base>;
    agg::line_profile_aa profile;
    profile.width(lineWidth);
    Outline renderer(base, profile);
    renderer.color(aggColour(colour));
    agg::rasterizer_outline_aa<Outline> rasterizer(renderer);
    rasterizer.round_cap(true);
    rasterizer.line_join(agg::outline_round_join);
    // A column's run from its minimum to its maximum, and a steep step to
    // the next column, is a vertical span: filled solid, one pixel wide, at
    // a fraction of an anti-aliased stroke's cost (a dense trace is almost
    // all such runs). The outline ends before the run and starts again
    // after it.
    const agg::rgba8 solid = aggColour(colour);
    // The shortcut below paints a single column, so wider lines must take the outline throughout.
    const bool thin = lineWidth <= 1.5;
    for (const Polyline& line : lines) {
        rasterizer.move_to_d(line.front().x, line.front().y);
        // Counts the vertices of the outline in progress; 1 is only a starting point, from which
        // there is nothing to draw.
        std::size_t open = 1;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const PathVertex& from = line[i - 1];
            const PathVertex& to = line[i];
            const double dx = std::abs(to.x - from.x);
            // From (9.8, 5) to (10.3, 40), dx is 0.5 and the height 35, so column 10 is filled
            // from row 5 to 40. The larger x picks the column; rising and falling runs work alike
            // because blend_vline orders its ends.
            if (thin && dx <= 1.0 && std::abs(to.y - from.y) > 2.0) {
                if (open > 1)
                    rasterizer.render(false);
                base.blend_vline(static_cast<int>(std::floor(std::max(from.x, to.x))),
                                 static_cast<int>(std::floor(from.y)),
                                 static_cast<int>(std::floor(to.y)), solid, agg::cover_full);
                rasterizer.move_to_d(to.x, to.y);
                open = 1;
                continue;
            }
            rasterizer.line_to_d(to.x, to.y);
            ++open;
        }
        // Draws what remains after the last vertical run; a line ending in such a run has nothing
        // pending.
        if (open > 1)
            rasterizer.render(false);
    }
}

void LaneBuffer::dot(double x, double y, ColourWord colour, int alpha)
{
    if (width_ <= 0 || height_ <= 0)
        return;
    agg::rendering_buffer rows(pixels_.data(), unsigned(width_), unsigned(height_), width_ * 3);
    agg::pixfmt_rgb24 pixels(rows);
    agg::renderer_base<agg::pixfmt_rgb24> base(pixels);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    agg::ellipse circle(x, y, 3, 3);
    rasterizer.add_path(circle);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, aggColour(colour, alpha));
}

} // namespace lumo
