/*
 * Draws a layer's icon in two passes over one RGBA buffer: the rounded square and its outline
 * first, then the number blended in through a coverage mask. The pixel measures are worked out
 * again from the scale on each drawing, so the icon is redrawn for a scale and not stretched.
 * WxLayerIconMaker wraps colour and number in an icon source, which draws when a bitmap is asked
 * for and tells whether two sources would give the same picture.
 */
#include "app/analysis_views/windows/LayerIcons.h"

#include "app/analysis_views/windows/PaletteCells.h"
#include "gui/graphics/Icon.h"

#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_rounded_rect.h>
#include <agg2/agg_scanline_u.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumo {

// Integer division drops the fraction: 96 dpi gives 100, 120 gives 125 and 144 gives 150.
int scaleForDpi(int dpi)
{
    return dpi * 100 / 96;
}

// Each measure is cut to whole pixels on its own. At 150 % the size is 24, inset and radius are 3,
// the number is 14 high (24 * 60 / 100) and the opaque inset is 4 (450 / 100).
LayerIconGeometry layerIconGeometry(int scalePercent)
{
    LayerIconGeometry g;
    g.size = scalePercent * 16 / 100;
    g.inset = scalePercent * 2 / 100;
    g.radius = scalePercent * 2 / 100;
    g.numberHeight = g.size * 60 / 100;
    g.opaqueInset = scalePercent * 3 / 100;
    return g;
}

// Pure yellow weighs 225.9, which leaves 29.1 and gives black text; pure red weighs 76.2, which
// leaves 178.8 and gives white.
bool blackTextOn(const korr::RgbaColour& c)
{
    return 255.0 - (0.299 * c.red + 0.587 * c.green + 0.114 * c.blue) < 128.0;
}

namespace {

// The number's coverage: white text on black, measured in a plain bitmap.
std::vector<std::uint8_t> numberCoverage(int number, const LayerIconGeometry& g)
{
    wxBitmap canvas(g.size, g.size, 24);
    std::vector<std::uint8_t> coverage(std::size_t(g.size) * std::size_t(g.size), 0);
    {
        // The inner scope ends the memory DC, and with it its hold on the bitmap, before the
        // pixels are read back.
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetPixelSize(wxSize(0, std::max(1, g.numberHeight)));
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        const wxString text = wxString::Format("%d", number);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (g.size - extent.x) / 2, (g.size - extent.y) / 2);
    }
    const wxImage image = canvas.ConvertToImage();
    // The text is white on black, so the first of a pixel's three bytes serves as its coverage: 0
    // is untouched, 255 is fully inked.
    for (int i = 0; i < g.size * g.size; ++i)
        coverage[std::size_t(i)] = image.GetData()[3 * i];
    return coverage;
}

} // namespace

wxBitmap drawLayerIcon(const korr::RgbaColour& colour, int number, int scalePercent)
{
    const LayerIconGeometry g = layerIconGeometry(scalePercent);
    const int size = std::max(1, g.size);
    std::vector<std::uint8_t> rgba(std::size_t(size) * std::size_t(size) * 4, 0);
    {
        agg::rendering_buffer rows(rgba.data(), unsigned(size), unsigned(size), size * 4);
        agg::pixfmt_rgba32_plain pixels(rows);
        agg::renderer_base<agg::pixfmt_rgba32_plain> base(pixels);
        // The half pixel puts the one pixel wide outline on whole pixels: with size 16 and inset 2
        // the left edge is at 2.5, so the stroke fills column 2 exactly.
        const double l = g.inset + 0.5;
        const double t = g.inset + 0.5;
        const double r = size - g.inset - 0.5;
        const double b = size - g.inset - 0.5;
        agg::rounded_rect shape(l, t, std::max(l, r), std::max(t, b), g.radius);
        shape.normalize_radius();
        agg::rasterizer_scanline_aa<> rasterizer;
        agg::scanline_u8 scanline;
        rasterizer.add_path(shape);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base,
                                       agg::rgba8(colour.red, colour.green, colour.blue, 255));
        agg::conv_stroke<agg::rounded_rect> outline(shape);
        outline.width(1.0);
        // Without the reset the fill's path would still be in the rasterizer and be drawn again in
        // black with the outline.
        rasterizer.reset();
        rasterizer.add_path(outline);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(0, 0, 0, 255));
    }
    if (number > 0) {
        const std::vector<std::uint8_t> coverage = numberCoverage(number, g);
        const std::uint8_t ink = blackTextOn(colour) ? 0 : 255;
        for (int i = 0; i < size * size; ++i) {
            const int a = coverage[std::size_t(i)];
            std::uint8_t* p = &rgba[4 * std::size_t(i)];
            // A linear blend by coverage: white ink at coverage 128 over a channel of 100 gives
            // (32640 + 12700) / 255 = 177.
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t((ink * a + p[c] * (255 - a)) / 255);
            p[3] = std::uint8_t(std::max<int>(p[3], a));
        }
        // Inside the inset everything is opaque, so the number stays crisp.
        for (int y = g.opaqueInset; y < size - g.opaqueInset; ++y)
            for (int x = g.opaqueInset; x < size - g.opaqueInset; ++x)
                rgba[4 * (std::size_t(y) * std::size_t(size) + std::size_t(x)) + 3] = 255;
    }
    return rgbaBitmap(rgba, size);
}

namespace {

class LayerIconSource : public korr::gui::wx::IconSource
{
public:
    LayerIconSource(const korr::RgbaColour& colour, int number) : colour_(colour), number_(number)
    {}
    wxBitmap bitmap(int scalePercent) override
    {
        wxBitmap bitmap = drawLayerIcon(colour_, number_, scalePercent);
        // The scale factor keeps the logical size: at 200 % the bitmap has 32 pixels but still
        // counts as 16.
        bitmap.SetScaleFactor(scalePercent / 100.0);
        return bitmap;
    }
    int maxScale() const override { return 400; }
    bool equals(const korr::gui::wx::IconSource& other) const override
    {
        // The cast gives null for a source of another kind, which then compares as unequal.
        const auto* o = dynamic_cast<const LayerIconSource*>(&other);
        return o && o->colour_ == colour_ && o->number_ == number_;
    }

private:
    korr::RgbaColour colour_;
    int number_;
};

} // namespace

korr::ui::Icon WxLayerIconMaker::layerIcon(ColourWord colour, int number)
{
    return korr::gui::wx::Icon(
        std::make_shared<LayerIconSource>(korr::gui::wx::rgbaColour(colour), number),
        korr::String("layer:" + std::to_string(number)));
}

} // namespace lumo
