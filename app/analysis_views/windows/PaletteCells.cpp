/*
 * Paints the cells of the palette grid and renders rounded colour swatches into memory. A cell
 * gets its rectangles from paletteCellLayout and an opaque fill from blendedSwatchColour, then
 * goes straight to the wxDC. A swatch bitmap takes another path: colourSwatchBitmap picks the
 * size, drawColourSwatch rasterises into an RGBA buffer and rgbaBitmap copies that into a wxImage.
 * No state is kept between calls.
 */
#include "app/analysis_views/windows/PaletteCells.h"

#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_rounded_rect.h>
#include <agg2/agg_scanline_u.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>

namespace lumo {

int brightness(const korr::RgbaColour& c)
{
    // The weights add up to 1000, so the result stays within 0 to 255 and can serve as a grey
    // level: (200, 100, 50) gives 124200 / 1000 = 124.
    return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
}

PaletteCellLayout paletteCellLayout(const wxRect& cell, bool showBrightness)
{
    PaletteCellLayout layout;
    if (!showBrightness) {
        layout.swatch = cell;
        return layout;
    }
    const int squareWidth = (cell.width - 3) / 2;
    layout.brightnessSquare = wxRect(cell.x, cell.y, squareWidth, cell.height);
    const int swatchX = cell.x + squareWidth + 3;
    // Measured from the cell's right edge, so the pixel lost in halving goes to the swatch: a
    // 44-pixel cell has a square of 20 and a swatch of 44 - 23 - 1 = 20.
    layout.swatch = wxRect(swatchX, cell.y, cell.x + cell.width - swatchX - 1, cell.height);
    return layout;
}

korr::RgbaColour blendedSwatchColour(const korr::RgbaColour& colour,
                                     const korr::RgbaColour& background)
{
    if (colour.alpha == 255)
        return colour;
    // The two weights add up to 255, so the result fits a byte: 200 over 100 at alpha 128 gives
    // 38300 / 255 = 150.
    const auto mix = [&](int a, int b) {
        return std::uint8_t((a * colour.alpha + b * (255 - colour.alpha)) / 255);
    };
    return korr::RgbaColour{mix(colour.red, background.red), mix(colour.green, background.green),
                            mix(colour.blue, background.blue), 255};
}

void drawPaletteCell(wxDC& dc, const wxRect& cell, const korr::RgbaColour& colour,
                     const korr::RgbaColour& background, bool showBrightness)
{
    const PaletteCellLayout layout = paletteCellLayout(cell, showBrightness);
    const korr::RgbaColour fill = blendedSwatchColour(colour, background);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(fill.red, fill.green, fill.blue)));
    dc.DrawRectangle(layout.swatch);
    if (!showBrightness)
        return;
    // Taken from the unblended colour: for a translucent one the number describes the colour
    // itself, not the mix seen in the swatch.
    const int b = brightness(colour);
    dc.SetPen(wxPen(wxColour(0, 0, 0), 1));
    dc.SetBrush(wxBrush(wxColour(b, b, b)));
    dc.DrawRectangle(layout.brightnessSquare);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The number in the contrasting colour, so that it reads on any grey.
    dc.SetTextForeground(b >= 128 ? wxColour(0, 0, 0) : wxColour(255, 255, 255));
    dc.DrawText(wxString::Format("%d", b), layout.brightnessSquare.GetTopLeft() + wxPoint(2, 1));
}

void drawColourSwatch(std::vector<std::uint8_t>& rgba, int size, const korr::RgbaColour& colour,
                      int scalePercent, bool clear)
{
    // Resizing keeps what the buffer held, so without `clear` the swatch is drawn over the earlier
    // pixels.
    rgba.resize(std::size_t(size) * std::size_t(size) * 4);
    agg::rendering_buffer rows(rgba.data(), unsigned(size), unsigned(size), size * 4);
    if (clear)
        for (int y = 0; y < size; ++y)
            std::fill_n(rows.row_ptr(y), std::size_t(size) * 4, std::uint8_t(0));
    agg::pixfmt_rgba32_plain pixels(rows);
    agg::renderer_base<agg::pixfmt_rgba32_plain> base(pixels);

    // The inset is cut to whole pixels while the corner radius below keeps its fraction: 125 %
    // gives an inset of 2 and a radius of 2.5.
    const int r = 2 * scalePercent / 100;
    const int x = r;
    const int y = r;
    const int w = size - 2 * r;
    const int h = size - 2 * r;
    // The edges on pixel centres (Anti-Grain Geometry's pixel i spans i to
    // i + 1), so that the 1-pixel outline covers whole pixels.
    double l = x + 0.5;
    double t = y + 0.5;
    // With size 16 and inset 2 the edges lie at 2.5 and 13.5, so the outline fills pixels 2 and
    // 13.
    double rr = x + w - 1 + 0.5;
    double b = y + h - 1 + 0.5;
    // A buffer too small for its insets would turn the rectangle inside out: size 4 at 100 % gives
    // 2.5 and 1.5.
    if (l > rr)
        std::swap(l, rr);
    if (t > b)
        std::swap(t, b);
    agg::rounded_rect shape(l, t, rr, b, 2.0 * scalePercent / 100.0);
    shape.normalize_radius();

    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    rasterizer.add_path(shape);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base,
                                   agg::rgba8(colour.red, colour.green, colour.blue, colour.alpha));
    // Stroked after the fill, which would otherwise paint over the inner half of the line.
    agg::conv_stroke<agg::rounded_rect> outline(shape);
    outline.width(1.0);
    rasterizer.reset();
    rasterizer.add_path(outline);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(0, 0, 0, 255));
}

wxBitmap colourSwatchBitmap(const korr::RgbaColour& colour, int scalePercent)
{
    const int size = 16 * scalePercent / 100;
    std::vector<std::uint8_t> rgba;
    drawColourSwatch(rgba, size, colour, scalePercent, true);
    return rgbaBitmap(rgba, size);
}

wxBitmap rgbaBitmap(const std::vector<std::uint8_t>& rgba, int size)
{
    wxImage image(size, size);
    // wxImage keeps alpha in a plane of its own, which has to be allocated before GetAlpha() can
    // be written to.
    image.InitAlpha();
    for (int i = 0; i < size * size; ++i) {
        image.GetData()[3 * i] = rgba[4 * std::size_t(i)];
        image.GetData()[3 * i + 1] = rgba[4 * std::size_t(i) + 1];
        image.GetData()[3 * i + 2] = rgba[4 * std::size_t(i) + 2];
        image.GetAlpha()[i] = rgba[4 * std::size_t(i) + 3];
    }
    return wxBitmap(image, 32);
}

} // namespace lumo
