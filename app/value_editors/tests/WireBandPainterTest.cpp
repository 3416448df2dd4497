#include "app/value_editors/WireBandPainter.h"

#include "ecu/pins/PinoutModel.h"

#include <gtest/gtest.h>

using namespace vellora;

namespace {

const wxColour kWirePainterBackground(240, 240, 240);
const wxColour kWirePainterRed(255, 0, 0);
const wxColour kWirePainterBlue(0, 0, 255);

wxColour pixelOf(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST(WireBandPainter, WithoutColoursOnlyTheBackground)
{
    WireBandLayout layout;
    layout.angle = 90;
    layout.period = 30;
    const wxImage image =
        paintWireBands(wxSize(40, 10), kWirePainterBackground, {}, wireBandTable(0, {}), layout);
    ASSERT_TRUE(image.IsOk());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(pixelOf(image, x, y), kWirePainterBackground) << x << "," << y;
    EXPECT_FALSE(paintWireBands(wxSize(0, 10), kWirePainterBackground, {kWirePainterRed},
                                wireBandTable(1, {}), layout)
                     .IsOk());
}

// Widths 3 and 1 start the colours at steps 0 and 192: across the band, each
// period of 30 pixels shows steps 0 to 192 red and 193 to 255 blue. Pixel
// centres sit at x + 0.5, so pixel 22 (step 192) is red and pixel 23 blue.
TEST(WireBandPainter, TransverseBandsRepeatTheStepTableWithHardEdges)
{
    WireBandLayout layout;
    layout.angle = 90;
    layout.period = 30;
    layout.outline = 1;
    const int width = 92, height = 12;
    const wxImage image =
        paintWireBands(wxSize(width, height), kWirePainterBackground,
                       {kWirePainterRed, kWirePainterBlue}, wireBandTable(2, {3, 1}), layout);
    const int y = height / 2;
    // Inside the outline (x = 1 to width - 3): the band's own pixels.
    for (int x = 1; x < width - 2; ++x) {
        const int inPeriod = x % 30;
        const wxColour expected = inPeriod <= 22 ? kWirePainterRed : kWirePainterBlue;
        ASSERT_EQ(pixelOf(image, x, y), expected) << "x " << x;
    }
}

TEST(WireBandPainter, LongitudinalAndLineRunAlongTheBand)
{
    WireBandLayout layout;
    layout.angle = 0;
    layout.period = 8;
    layout.outline = 1;
    const std::vector<wxColour> colours{kWirePainterRed, kWirePainterBlue};
    const auto table = wireBandTable(2, {});
    // Half and half: rows 1 to 3 red, 4 to 7 blue (row 4 is step 144).
    const wxImage plain =
        paintWireBands(wxSize(20, 17), kWirePainterBackground, colours, table, layout);
    for (int y = 1; y < 15; ++y) {
        const wxColour expected = y % 8 < 4 ? kWirePainterRed : kWirePainterBlue;
        EXPECT_EQ(pixelOf(plain, 10, y), expected) << "y " << y;
    }
    // Line starts the pattern at the outline's width.
    layout.offset = 1;
    const wxImage line =
        paintWireBands(wxSize(20, 17), kWirePainterBackground, colours, table, layout);
    for (int y = 1; y < 15; ++y) {
        const wxColour expected = (y - 1) % 8 < 4 ? kWirePainterRed : kWirePainterBlue;
        EXPECT_EQ(pixelOf(line, 10, y), expected) << "y " << y;
    }
}

TEST(WireBandPainter, SolidFillsTheBandWithTheFirstColourInsideTheOutline)
{
    WireBandLayout layout;
    layout.solid = true;
    layout.outline = 1;
    const wxImage image =
        paintWireBands(wxSize(10, 6), kWirePainterBackground, {kWirePainterBlue, kWirePainterRed},
                       wireBandTable(2, {}), layout);
    EXPECT_EQ(pixelOf(image, 5, 3), kWirePainterBlue);
    EXPECT_EQ(pixelOf(image, 2, 2), kWirePainterBlue);
    // The outline on a light background is black; on its line the band's
    // colour is covered (fully or blended towards black).
    const wxColour edge = pixelOf(image, 5, 0);
    EXPECT_LT(edge.Blue(), 200);
    EXPECT_EQ(edge.Red(), edge.Green());
    EXPECT_EQ(wireOutlineColour(wxColour(128, 128, 128)), *wxBLACK);
    EXPECT_EQ(wireOutlineColour(wxColour(127, 127, 127)), *wxWHITE);
    EXPECT_EQ(wireOutlineColour(wxColour(0, 0, 255)), *wxWHITE);
}

TEST(WireBandPainter, DiagonalBandsShiftAlongBothAxes)
{
    WireBandLayout layout;
    layout.angle = 45;
    layout.period = 20;
    layout.outline = 0;
    const wxImage image =
        paintWireBands(wxSize(40, 40), kWirePainterBackground, {kWirePainterRed, kWirePainterBlue},
                       wireBandTable(2, {}), layout);
    // Along a diagonal x + y = constant every pixel shows the same step.
    for (int x = 5; x < 30; ++x)
        EXPECT_EQ(pixelOf(image, x, 30 - x), pixelOf(image, 15, 15)) << "x " << x;
    // Along a row both colours appear.
    bool red = false, blue = false;
    for (int x = 0; x < 40; ++x) {
        red = red || pixelOf(image, x, 20) == kWirePainterRed;
        blue = blue || pixelOf(image, x, 20) == kWirePainterBlue;
    }
    EXPECT_TRUE(red && blue);
}
