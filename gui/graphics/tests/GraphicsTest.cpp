/*
 * Checks the conversions between screen resolution and percent and between the colour forms used
 * for drawing. Colours pass through wxColour, packed words and byte arrays, and the tests compare
 * these forms with each other. In a word the red byte is lowest and alpha highest, and this order
 * has to agree in all the conversions.
 */
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/PackedColour.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>

using namespace korr;
using namespace korr::gui::wx;

TEST(DcDpi, PercentOf96Rounded)
{
    struct Case
    {
        int ppi;
        int percent;
    };
    // 96 pixels per inch is 100 percent, so 97 gives 101.04 and thus 101. Zero or a negative
    // resolution counts as 100.
    const Case cases[] = {{96, 100}, {144, 150}, {192, 200}, {120, 125},
                          {72, 75},  {97, 101},  {0, 100},   {-5, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        EXPECT_EQ(dpiPercent(c.ppi), c.percent);
    }
}

TEST(DcDpi, ContextAnswersItsOwnResolution)
{
    wxBitmap bitmap(8, 8, 24);
    wxMemoryDC dc(bitmap);
    // Compares with what the context itself reports, so the test holds on any display.
    const wxSize ppi = dc.GetPPI();
    const wxSize percent = dcDpiPercent(dc);
    EXPECT_EQ(percent.x, dpiPercent(ppi.x));
    EXPECT_EQ(percent.y, dpiPercent(ppi.y));
    EXPECT_GT(percent.x, 0);
}

TEST(Colours, AttributeWordsAreAlphaBlueGreenRed)
{
    struct Case
    {
        std::uint32_t attribute;
        RgbaColour colour;
    };
    // The usage colours of pins: red, orange and yellow, opaque.
    const Case cases[] = {
        {0xFF0000FFu, {0xFF, 0x00, 0x00, 0xFF}},
        {0xFF007FFFu, {0xFF, 0x7F, 0x00, 0xFF}},
        {0xFF00FFFFu, {0xFF, 0xFF, 0x00, 0xFF}},
        {0x80332211u, {0x11, 0x22, 0x33, 0x80}},
        {0x00000000u, {0, 0, 0, 0}},
    };
    // 0xFF007FFF splits into alpha FF, blue 00, green 7F and red FF. Each colour is converted both
    // ways, and a wxColour that was never set gives the default value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        const wxColour colour = toColour(c.attribute);
        EXPECT_EQ(toRgba(colour), c.colour);
        EXPECT_EQ(toColour(c.colour), colour);
    }
    EXPECT_EQ(toRgba(wxColour()), RgbaColour{});
}

TEST(PackedColours, BytesReplaceOpaqueBlackInOrder)
{
    struct Case
    {
        const char* what;
        PackedColour colour;
        std::array<std::uint8_t, 4> bytes;
        std::uint32_t word;
    };
    // Bytes left out keep their value from opaque black, so 200 alone gives 200, 0, 0, 255.
    const Case cases[] = {
        {"none", PackedColour::fromBytes({}), {0, 0, 0, 255}, 0xFF000000u},
        {"red only", PackedColour::fromBytes({200}), {200, 0, 0, 255}, 0xFF0000C8u},
        {"three: opaque", PackedColour::fromBytes({1, 2, 3}), {1, 2, 3, 255}, 0xFF030201u},
        {"four", PackedColour::fromBytes({1, 2, 3, 4}), {1, 2, 3, 4}, 0x04030201u},
        {"a fifth is ignored", PackedColour::fromBytes({1, 2, 3, 4, 5}), {1, 2, 3, 4}, 0x04030201u},
        {"chart red", kChartRed, {255, 0, 0, 255}, 0xFF0000FFu},
        {"chart black", kChartBlack, {0, 0, 0, 255}, 0xFF000000u},
        {"chart white", kChartWhite, {255, 255, 255, 255}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.colour.bytes, c.bytes);
        EXPECT_EQ(c.colour.word(), c.word);
        // The same colour as the attribute word of the models.
        EXPECT_EQ(toColour(c.colour), toColour(c.word));
    }
    static_assert(PackedColour() == kChartBlack);
}
