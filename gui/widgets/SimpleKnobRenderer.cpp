#include "gui/widgets/SimpleKnobRenderer.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Knob.h"

#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_gamma_functions.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace korr::gui::gfx {

namespace {

using Base = agg::renderer_base<agg::pixfmt_rgb24>;

constexpr KnobRgba kValueColour{1.0, 0.2, 0.2, 1};

using korr::RgbaColour;

RgbaColour toRgba(const KnobRgba& c)
{
    const auto channel = [](double v) {
        return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return RgbaColour{channel(c.red), channel(c.green), channel(c.blue), 255};
}

KnobRgba fromRgba(const RgbaColour& c)
{
    return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0};
}

agg::rgba8 aggColour(const KnobRgba& c)
{
    return agg::rgba8(agg::rgba(c.red, c.green, c.blue, c.alpha));
}

KnobRgba fromWindowColour(const wxColour& colour)
{
    return {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
}

void stroke(Base& base, agg::rasterizer_scanline_aa<>& rasterizer, agg::path_storage& path,
            double width, const KnobRgba& colour)
{
    agg::conv_curve<agg::path_storage> curve(path);
    agg::conv_stroke<agg::conv_curve<agg::path_storage>> outline(curve);
    outline.width(width);
    rasterizer.reset();
    rasterizer.add_path(outline);
    agg::scanline_u8 scanline;
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, aggColour(colour));
}

} // namespace

std::array<KnobRgba, 4> knobPalette(const KnobRgba& background)
{
    const RgbaColour ground = toRgba(background);
    const RgbaColour black{0, 0, 0, 255};
    const RgbaColour white{255, 255, 255, 255};
    const RgbaColour pointer =
        korr::ui::contrastRatio(black, ground) >= korr::ui::contrastRatio(white, ground) ? black
                                                                                         : white;
    // A grey between the background and the pointer when there is room for
    // one; on a middle grey, the other way from the pointer.
    constexpr double kTrackContrast = 3.0;
    RgbaColour track = korr::ui::mixWithContrast(ground, pointer, 0.05, kTrackContrast);
    if (korr::ui::contrastRatio(track, pointer) < kTrackContrast)
        track = korr::ui::mixWithContrast(ground, pointer == black ? white : black, 0.05,
                                          kTrackContrast);
    std::array<KnobRgba, 4> palette;
    palette[SimpleKnobRenderer::kBackground] = fromRgba(ground);
    palette[SimpleKnobRenderer::kPointer] = fromRgba(pointer);
    palette[SimpleKnobRenderer::kTrack] = fromRgba(track);
    palette[SimpleKnobRenderer::kValue] = kValueColour;
    return palette;
}

SimpleKnobRenderer::SimpleKnobRenderer() : palette_(knobPalette(KnobRgba{1, 1, 1, 1})) {}

void SimpleKnobRenderer::attach(wx::Canvas& canvas, wx::Knob* knob)
{
    knob_ = knob;
    canvas.attach(knob, wx::Canvas::painter<&SimpleKnobRenderer::draw>(this));
    updateColours(knob);
}

void SimpleKnobRenderer::updateColours(wxWindow* window)
{
    if (window)
        palette_ = knobPalette(fromWindowColour(window->GetBackgroundColour()));
}

void SimpleKnobRenderer::draw(wxBitmap& bitmap)
{
    if (!knob_ || !bitmap.IsOk())
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (width <= 0 || height <= 0)
        return;
    palette_ = knobPalette(fromWindowColour(knob_->backgroundColour()));
    // The figure is drawn on a copy of the knob's background: the canvas's
    // bitmap may be larger than it says, and AGG needs plain RGB rows.
    wxBitmap copy(width, height, 24);
    {
        wxMemoryDC dc(copy);
        knob_->drawBackground(dc);
    }
    wxImage image = copy.ConvertToImage();
    render(image, knob_->position());
    wxMemoryDC target(bitmap);
    target.DrawBitmap(wxBitmap(image), 0, 0);
}

void SimpleKnobRenderer::render(wxImage& image, double v) const
{
    if (!image.IsOk())
        return;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const double cx = w * 0.5;
    const double cy = h * 0.5;
    if (cx <= 1 || cy <= 1)
        return;
    agg::rendering_buffer rows(image.GetData(), w, h, w * 3);
    agg::pixfmt_rgb24 pixels(rows);
    Base base(pixels);
    agg::rasterizer_scanline_aa<> rasterizer;

    const double R = std::min(cx - 1, cy - 1);
    const double t = R * 0.5;
    const double r = R - t * 0.5;
    const auto x = [&](double radius, double angle) { return cx - radius * std::sin(angle); };
    const auto y = [&](double radius, double angle) { return cy + radius * std::cos(angle); };
    constexpr double kStart = std::numbers::pi / 6;
    constexpr double kEnd = 11 * std::numbers::pi / 6;

    {
        agg::path_storage track;
        track.move_to(x(r, kStart), y(r, kStart));
        track.arc_to(r, r, 0, true, true, x(r, kEnd), y(r, kEnd));
        stroke(base, rasterizer, track, t, palette_[kTrack]);
    }
    const double theta = v * 5.235987755982989 + 0.5235987755982987;
    if (v > 0 && v <= 1) {
        agg::path_storage arc;
        arc.move_to(x(r, kStart), y(r, kStart));
        if (theta > std::numbers::pi)
            arc.arc_to(r, r, 0, false, true, cx, cy - r);
        arc.arc_to(r, r, 0, false, true, x(r, theta), y(r, theta));
        stroke(base, rasterizer, arc, t + 1, palette_[kValue]);
    }
    rasterizer.gamma(agg::gamma_power(1.0));
    agg::path_storage pointer;
    pointer.move_to(cx, cy);
    pointer.line_to(x(R, theta), y(R, theta));
    stroke(base, rasterizer, pointer, 2.0, palette_[kPointer]);
}

} // namespace korr::gui::gfx
