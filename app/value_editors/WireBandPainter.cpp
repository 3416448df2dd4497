/*
 * Paints a wire in layers straight into the pixel memory of a wxImage, so nothing is copied back
 * at the end: first the background, then the band, then the outline stroked over the band's edge.
 * The band is either one plain bar or a gradient that looks its colours up in the 256 steps.
 * paintWireBands drives this order, in which later layers cover earlier ones; the helpers convert
 * wxWidgets colours to AGG's, hold the steps as a colour table and trace the rectangle that band
 * and outline share.
 */
#include "app/value_editors/WireBandPainter.h"

#include <agg2/agg_basics.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>
#include <agg2/agg_span_allocator.h>
#include <agg2/agg_span_gradient.h>
#include <agg2/agg_span_interpolator_linear.h>
#include <agg2/agg_trans_affine.h>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

using PixelFormat = agg::pixfmt_rgb24;
using RendererBase = agg::renderer_base<PixelFormat>;

agg::rgba8 aggColour(const wxColour& colour)
{
    return agg::rgba8(colour.Red(), colour.Green(), colour.Blue(), 255);
}

// The 256 steps as the gradient span reads them: one colour per step.
class WireStepColours
{
public:
    // Clamps an index to the last colour: with three colours, a step of 7 shows colour 2. The
    // colour list must not be empty, because size() - 1 would wrap around; paintWireBands returns
    // before it gets here with an empty list.
    WireStepColours(const std::vector<wxColour>& colours,
                    const std::array<std::uint16_t, 256>& steps)
    {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const std::size_t i = std::min<std::size_t>(steps[s], colours.size() - 1);
            table_[s] = aggColour(colours[i]);
        }
    }
    static unsigned size() { return 256; }
    const agg::rgba8& operator[](unsigned step) const { return table_[step]; }

private:
    std::array<agg::rgba8, 256> table_;
};

void addRectangle(agg::path_storage& path, double x1, double y1, double x2, double y2)
{
    path.move_to(x1, y1);
    path.line_to(x2, y1);
    path.line_to(x2, y2);
    path.line_to(x1, y2);
    path.close_polygon();
}

} // namespace

wxColour wireOutlineColour(const wxColour& background)
{
    const double luminance =
        0.299 * background.Red() + 0.587 * background.Green() + 0.114 * background.Blue();
    return luminance > 127 ? *wxBLACK : *wxWHITE;
}

wxImage paintWireBands(const wxSize& size, const wxColour& background,
                       const std::vector<wxColour>& colours,
                       const std::array<std::uint16_t, 256>& steps, const WireBandLayout& layout)
{
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    // The false leaves the new pixels unset; the clear below fills them.
    wxImage image(size.x, size.y, false);
    // Three bytes per pixel with no padding between rows, which is how wxImage lays out its data.
    agg::rendering_buffer buffer(image.GetData(), size.x, size.y, size.x * 3);
    PixelFormat pixels(buffer);
    RendererBase base(pixels);
    base.clear(aggColour(background));
    if (colours.empty())
        return image;

    // The band: the image shrunk by half the outline on every side.
    const double half = layout.outline / 2;
    // With an outline of 3 and a width of 20, half is 1.5, so x1 becomes 1 and x2 becomes
    // int(18.5) = 18.
    const int x1 = static_cast<int>(half);
    const int y1 = static_cast<int>(half);
    const int x2 = static_cast<int>(size.x - half);
    const int y2 = static_cast<int>(size.y - half);

    if (layout.solid) {
        // copy_bar includes its right and bottom pixels, hence the - 1 on both.
        if (x2 > x1 && y2 > y1)
            base.copy_bar(x1, y1, x2 - 1, y2 - 1, aggColour(colours.front()));
    } else if (x2 > x1 && y2 > y1) {
        using Gradient = agg::gradient_repeat_adaptor<agg::gradient_y>;
        using Interpolator = agg::span_interpolator_linear<agg::trans_affine>;
        using SpanGenerator =
            agg::span_gradient<agg::rgba8, Interpolator, Gradient, WireStepColours>;
        // Pixel space to step space: the steps advance along (sin a, cos a)
        // from the offset on.
        const double r = layout.angle * agg::pi / 180;
        const double c = std::cos(r), s = std::sin(r);
        // A point's second coordinate becomes x * s + y * c - offset, the one gradient_y reads. At
        // 90 degrees with an offset of 4, x = 10 gives 6.
        agg::trans_affine toSteps(c, s, -s, c, 0, -layout.offset);
        Interpolator interpolator(toSteps);
        agg::gradient_y direction;
        Gradient repeated(direction);
        WireStepColours stepColours(colours, steps);
        // The range 0 to period is spread over the 256 steps and then wraps. With a period of 64,
        // a distance of 70 wraps to 6 and reads step 6 * 256 / 64 = 24.
        SpanGenerator spans(interpolator, repeated, stepColours, 0, std::max(1.0, layout.period));
        agg::span_allocator<agg::rgba8> allocator;
        agg::rasterizer_scanline_aa<> rasterizer;
        agg::scanline_u8 scanline;
        agg::path_storage band;
        addRectangle(band, x1, y1, x2, y2);
        rasterizer.add_path(band);
        agg::render_scanlines_aa(rasterizer, scanline, base, allocator, spans);
    }

    // The outline over the band's edge.
    if (layout.outline > 0) {
        agg::rasterizer_scanline_aa<> rasterizer;
        agg::scanline_u8 scanline;
        agg::path_storage outline;
        addRectangle(outline, x1, y1, x2, y2);
        // The stroke lies half inside and half outside the path: an outline of 2 around x1 = 1
        // covers 0 to 2.
        agg::conv_stroke<agg::path_storage> stroke(outline);
        stroke.width(layout.outline);
        rasterizer.add_path(stroke);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base,
                                       aggColour(wireOutlineColour(background)));
    }
    return image;
}

} // namespace vellora
