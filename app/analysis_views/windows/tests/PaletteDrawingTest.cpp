// Layer icons, palette cells and colour swatches: their geometry, colours
// and pixels, and a picture of a palette grid with its brightness readout
// and the layer icons for a reviewer.
#include "app/analysis_views/windows/LayerIcons.h"
#include "app/analysis_views/windows/PaletteCells.h"

#include "analysis/logdata/Palette.h"
#include "analysis/logdata/PaletteDefaults.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/settings.h>

#include <string>

namespace palettedrawingtest {

using korr::RgbaColour;

TEST(LayerIcon, GeometryByScale)
{
    // Sizes are in pixels at the scale that scaleForDpi gives for the dpi, 150 for 144. The rows
    // are not plain multiples of the first: 1.5 times 9 is 13.5 and 14 is expected, while 1.5
    // times 3 is 4.5 and 4 is expected.
    struct Case
    {
        int dpi, size, inset, numberHeight, opaqueInset;
    };
    const Case cases[] = {{96, 16, 2, 9, 3}, {144, 24, 3, 14, 4}, {192, 32, 4, 19, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const lumo::LayerIconGeometry g = lumo::layerIconGeometry(lumo::scaleForDpi(c.dpi));
        EXPECT_EQ(g.size, c.size);
        EXPECT_EQ(g.inset, c.inset);
        // The corner radius has no column of its own: it must equal the inset at all three scales.
        EXPECT_EQ(g.radius, c.inset);
        EXPECT_EQ(g.numberHeight, c.numberHeight);
        EXPECT_EQ(g.opaqueInset, c.opaqueInset);
    }
}

// The answer says whether the number is drawn in black; false stands for white ink, which the
// pixel test below looks for on navy.
TEST(LayerIcon, NumberContrastsWithTheColour)
{
    EXPECT_TRUE(lumo::blackTextOn(RgbaColour{255, 255, 0, 255}));   // yellow
    EXPECT_FALSE(lumo::blackTextOn(RgbaColour{0, 0, 128, 255}));    // navy
    EXPECT_TRUE(lumo::blackTextOn(RgbaColour{255, 255, 255, 255})); // white
    EXPECT_FALSE(lumo::blackTextOn(RgbaColour{0, 0, 0, 255}));
}

// The darkest and the lightest pixel inside the opaque inset.
std::pair<int, int> inkRange(const wxImage& image, int inset)
{
    // Sums of red, green and blue run from 0 to 765. Both start at the opposite end, so the first
    // pixel replaces them; an inset that leaves no pixels gives {765, 0}.
    int darkest = 255 * 3, lightest = 0;
    for (int y = inset; y < image.GetHeight() - inset; ++y)
        for (int x = inset; x < image.GetWidth() - inset; ++x) {
            const int sum = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
            darkest = std::min(darkest, sum);
            lightest = std::max(lightest, sum);
        }
    return {darkest, lightest};
}

// Scale 150 gives 24 pixel icons. An inset of 6 is more than the opaque inset of 4 at that scale,
// so inkRange sees just the fill and the number, in columns and rows 6 to 17, and not the colours
// stored under transparent corner pixels.
TEST(LayerIcon, PixelsOfNumberedAndPlainIcons)
{
    const wxImage yellow =
        lumo::drawLayerIcon(RgbaColour{255, 255, 0, 255}, 1, 150).ConvertToImage();
    ASSERT_EQ(yellow.GetWidth(), 24);
    ASSERT_TRUE(yellow.HasAlpha());
    EXPECT_EQ(yellow.GetAlpha(0, 0), 0); // outside the rounded square
    EXPECT_EQ(yellow.GetAlpha(12, 12), 255);
    // A black number on yellow: some pixel inside is dark.
    EXPECT_LT(inkRange(yellow, 6).first, 100);

    const wxImage navy = lumo::drawLayerIcon(RgbaColour{0, 0, 128, 255}, 10, 150).ConvertToImage();
    // The navy fill sums to 128, so a sum above 600 can come only from the number.
    EXPECT_GT(inkRange(navy, 6).second, 600); // white ink

    // Number 0 means an icon without a number: nothing inside is much lighter than the fill's 128,
    // and the centre pixel is the bare fill.
    const wxImage plain = lumo::drawLayerIcon(RgbaColour{0, 0, 128, 255}, 0, 150).ConvertToImage();
    EXPECT_LT(inkRange(plain, 6).second, 200);
    EXPECT_EQ(plain.GetRed(12, 12), 0);
    EXPECT_EQ(plain.GetBlue(12, 12), 128);
}

TEST(LayerIcon, TheMakerServesEveryScale)
{
    lumo::WxLayerIconMaker maker;
    // One icon is asked for two scales, so the maker may not fix a size when it makes the icon: 16
    // pixels at 100 and 32 at 200, as in the geometry table.
    const korr::gui::wx::Icon icon(maker.layerIcon(0xff00ffffu, 3));
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_EQ(icon.bitmap(100).GetWidth(), 16);
    EXPECT_EQ(icon.bitmap(200).GetWidth(), 32);
}

TEST(PaletteCells, BrightnessOfThePrimaries)
{
    // Alpha 0 still gives 255: brightness goes by the colour parts and ignores alpha.
    EXPECT_EQ(lumo::brightness(RgbaColour{255, 255, 255, 0}), 255);
    EXPECT_EQ(lumo::brightness(RgbaColour{255, 0, 0, 255}), 76);
    // Fractions are cut, not rounded: with the usual luma weight of 0.587, green comes to 149.685.
    // The three primaries therefore add up to 254, though white gives 255.
    EXPECT_EQ(lumo::brightness(RgbaColour{0, 255, 0, 255}), 149);
    EXPECT_EQ(lumo::brightness(RgbaColour{0, 0, 255, 255}), 29);
}

TEST(PaletteCells, LayoutWithAndWithoutBrightness)
{
    const wxRect cell(10, 5, 43, 20);
    const lumo::PaletteCellLayout with = lumo::paletteCellLayout(cell, true);
    // The square takes the cell's height as its side, 20.
    EXPECT_EQ(with.brightnessSquare, wxRect(10, 5, 20, 20));
    // The swatch starts 3 pixels after the square, 10 + 20 + 3 = 33, and is 19 wide. It ends at
    // 52, one pixel short of the cell's end at 53.
    EXPECT_EQ(with.swatch, wxRect(33, 5, 19, 20));
    const lumo::PaletteCellLayout without = lumo::paletteCellLayout(cell, false);
    EXPECT_EQ(without.swatch, cell);
    EXPECT_TRUE(without.brightnessSquare.IsEmpty());
    // A fully transparent colour leaves just the background, and the result is opaque.
    EXPECT_EQ(lumo::blendedSwatchColour(RgbaColour{255, 0, 0, 0}, RgbaColour{0, 0, 255, 255}),
              (RgbaColour{0, 0, 255, 255}));
}

TEST(ColourSwatch, RoundedOutlinedAndTransparentOutside)
{
    const wxImage swatch =
        lumo::colourSwatchBitmap(RgbaColour{0, 200, 0, 255}, 100).ConvertToImage();
    ASSERT_EQ(swatch.GetWidth(), 16);
    EXPECT_EQ(swatch.GetAlpha(0, 0), 0);
    EXPECT_EQ(swatch.GetAlpha(8, 8), 255);
    EXPECT_EQ(swatch.GetGreen(8, 8), 200);
    // The outline at the swatch's edge, 2 pixels in: black.
    EXPECT_LT(swatch.GetGreen(8, 2), 60);
    // Only the size counts here: 16 pixels at 100 become 24 at 150.
    EXPECT_EQ(lumo::colourSwatchBitmap(RgbaColour{}, 150).GetWidth(), 24);

    // Drawn over what the buffer holds: the corner keeps it.
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 255);
    // The buffer is 16 x 16 RGBA pixels, all opaque white, and byte 3 is the alpha of the top left
    // pixel. It must stay 255, where colourSwatchBitmap has 0 in the same corner.
    lumo::drawColourSwatch(rgba, 16, RgbaColour{0, 0, 0, 255}, 100, false);
    EXPECT_EQ(rgba[3], 255);
}

// A palette grid as the palette dialog shows it, with the brightness
// readout, and the icons of the first layers beside it: in the light and
// the dark theme (its own palette defaults, its window and text colours),
// at 100 % and 150 %.
TEST(PaletteCells, ScreenshotOfAPaletteGrid)
{
    // Saving as PNG needs this handler. wxImage owns it once added, and the lookup keeps a second
    // one from being added when another test came first.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The theme must be set before the window and text colours are read, as both are taken
        // from the theme in force.
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        const wxColour window = korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOW);
        const wxColour text = korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOWTEXT);
        for (const int scale : {100, 150}) {
            lumo::Palette palette(dark);
            // All measures follow the scale in whole pixels. At 150 a cell is 90 x 30, the titles
            // take 120, the icons are 24 and the grid starts at 32.
            const int cellW = 60 * scale / 100;
            const int cellH = 20 * scale / 100;
            const int iconSize = lumo::layerIconGeometry(scale).size;
            const int left = 80 * scale / 100;
            const int top = iconSize + 8;
            wxBitmap canvas(left + cellW * palette.layerCount() + 8,
                            top + cellH * palette.channelCount() + 8, 24);
            {
                // The inner block ends the dc before the canvas is converted and saved: a bitmap
                // should not be read while it is still selected into a dc.
                wxMemoryDC dc(canvas);
                dc.SetBackground(wxBrush(window));
                dc.Clear();
                wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
                // The font is scaled by hand, since a memory dc knows nothing of the loop's scale:
                // 11 pixels high at 100, 16 at 150. Width 0 leaves the width to the font.
                font.SetPixelSize(wxSize(0, 11 * scale / 100));
                dc.SetFont(font);
                const RgbaColour background{window.Red(), window.Green(), window.Blue(), 255};
                for (int layer = 0; layer < palette.layerCount(); ++layer) {
                    // The three layers take entries 2, 9 and 16 of the defaults. The icon's number
                    // is layer + 1, because 0 would draw none.
                    const RgbaColour layerColour =
                        korr::gui::wx::rgbaColour(lumo::paletteEntryDefault(layer * 7 + 2, dark));
                    // Centred over its column: at 100 the first icon starts at 80 + (60 - 16) / 2
                    // = 102.
                    dc.DrawBitmap(lumo::drawLayerIcon(layerColour, layer + 1, scale),
                                  left + layer * cellW + (cellW - iconSize) / 2, 4, true);
                }
                for (int row = 0; row < palette.channelCount(); ++row) {
                    // Set again for each row, so that a title does not depend on what drawing the
                    // previous row's cells left in the dc.
                    dc.SetFont(font);
                    dc.SetTextForeground(text);
                    dc.DrawText(palette.rowTitle(row), 4, top + row * cellH + 2);
                    for (int layer = 0; layer < palette.layerCount(); ++layer) {
                        // One pixel less each way leaves a line of the window colour between the
                        // cells.
                        const wxRect cell(left + layer * cellW, top + row * cellH, cellW - 1,
                                          cellH - 1);
                        lumo::drawPaletteCell(dc, cell, palette.colour(row, layer).value(),
                                              background, true);
                    }
                }
            }
            const auto path =
                korr::testing::screenshotPath(std::string("palette_grid_") + (dark ? "dark_" : "") +
                                              std::to_string(scale) + ".png");
            ASSERT_TRUE(
                canvas.ConvertToImage().SaveFile(wxString(path.string()), wxBITMAP_TYPE_PNG));
            // This also pins the palette to three layers: at 100 the width is 80 + 180 + 8 = 268.
            EXPECT_EQ(canvas.GetWidth(), left + cellW * 3 + 8);
            // The row titles stand out from the window: light text on the
            // dark theme's window, dark text on the light one.
            const int windowSum = window.Red() + window.Green() + window.Blue();
            const int textSum = text.Red() + text.Green() + text.Blue();
            EXPECT_EQ(dark, windowSum < textSum);
        }
    }
}

} // namespace palettedrawingtest
