// The cell painting rules: contrast, bold states, hits, shadows and bars by
// scale, the corner mark, the gradient position (flat ranges among them)
// and the style flags' archived names.
#include "app/grids/CellPainting.h"

#include "core/foundation/archive/Archive.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace korr;
using namespace korr::cell_painting;

namespace cell_painting_test {

TEST(CellPainting, ContrastBoldAndStateColours)
{
    const Colour black{0, 0, 0, 255};
    const Colour white{255, 255, 255, 255};
    struct Case
    {
        Colour background;
        Colour text;
    };
    const Case cases[] = {
        {{128, 128, 128, 255}, white}, // the weighted sum truncates to 127
        {{129, 129, 129, 255}, black}, {{255, 255, 0, 255}, black},
        {{0, 0, 255, 255}, white},     {{255, 255, 255, 0}, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.background.red));
        EXPECT_EQ(contrastingText(c.background), c.text);
    }
    for (int state = 0; state < 256; ++state) {
        const int code = state & 0x1F;
        EXPECT_EQ(isBoldState(std::uint8_t(state), true), code != 0 && code != 7) << state;
        EXPECT_FALSE(isBoldState(std::uint8_t(state), false));
    }
    EXPECT_EQ(stateColourIndex(0x82), 2);
    EXPECT_EQ(stateColourIndex(31), 0);
    EXPECT_EQ(stateColourIndex(0x47), 7);
}

TEST(CellPainting, HitsAndBlends)
{
    const Colour grey{200, 200, 200, 255};
    EXPECT_EQ(hitsColour(grey, 0.0), grey);
    EXPECT_EQ(hitsColour(grey, std::nan("")), grey);
    EXPECT_EQ(hitsColour(grey, 2.5), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(hitsColour(grey, 0.5), (Colour{227, 100, 100, 255}));
    EXPECT_EQ(blend(Colour{0, 0, 0, 10}, Colour{255, 255, 255, 10}, 0.5),
              (Colour{127, 127, 127, 255}));
}

TEST(CellPainting, ShadowsAndBarsFollowTheScale)
{
    EXPECT_EQ(shadowSize(100), 32);
    EXPECT_EQ(shadowSize(150), 48);
    EXPECT_EQ(scrollBarThickness(100), 3);
    EXPECT_EQ(scrollBarThickness(150), 4);
    EXPECT_EQ(textMargin(150), 6);
    EXPECT_EQ(shadowAlphaFromEdge(0, 48), 120);
    EXPECT_EQ(shadowAlphaFromEdge(47, 48), 2);
    EXPECT_EQ(shadowAlphaFromInnerEnd(0, 48), 0);
    EXPECT_EQ(shadowAlphaFromInnerEnd(47, 48), 120 * 47 / 48);
    EXPECT_EQ(premultiplied(255, kScrollBarAlpha), 180);
    EXPECT_EQ(premultiplied(100, 120), 47);
}

TEST(CellPainting, CornerMarkHasLegsOfHalfTheHeight)
{
    const auto mark = cornerMark(10, 20, 40, 16);
    EXPECT_EQ(mark[0], (Point{49, 27}));
    EXPECT_EQ(mark[1], (Point{41, 35}));
    EXPECT_EQ(mark[2], (Point{49, 35}));
}

TEST(CellPainting, GradientPositionStaysInsideTheGradient)
{
    struct Case
    {
        double value, minimum, maximum;
        double expected; // NaN: the missing-value colour
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {5, 0, 10, 0.5},  {-5, 0, 10, 0.0}, {50, 0, 10, 1.0},
        {3, 3, 3, nan},   {2, 3, 3, 0.0},   {4, 3, 3, 1.0},
        {nan, 0, 1, nan}, {1, 10, 0, 0.9},  {1e308, -1e308, 1e308, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " in " << c.minimum << ".." << c.maximum);
        const double t = gradientPosition(c.value, c.minimum, c.maximum);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(t));
        } else {
            EXPECT_DOUBLE_EQ(t, c.expected);
        }
    }
}

TEST(CellPainting, StyleFlagsArchiveAsNames)
{
    EXPECT_EQ(gridStyleText(5), String("MetaGridStyleDisplayAxes|MetaGridStyleAutoSize"));
    EXPECT_EQ(gridStyleText(0), String());
    EXPECT_EQ(gridStyleFromText("MetaGridStyleAutoSize|Unknown|MetaGridStyleGradient"), 6);
    EXPECT_EQ(gridStyleFromText(""), 0);

    std::ostringstream out;
    {
        Archive archive(out, ArchiveWrite | ArchiveNoByteOrderMark);
        int flags = 5;
        archiveGridStyle(archive, flags);
    }
    std::istringstream in(out.str());
    Archive archive(in, ArchiveRead | ArchiveNoByteOrderMark);
    int flags = 0;
    archiveGridStyle(archive, flags);
    EXPECT_EQ(flags, 5);
}

TEST(CellPainting, SecuredMemoryHidesTheCellsOfAnOpenUnitOnly)
{
    const std::vector<MemorySpan> regions{{0x4000, 0x4100}, {0x5000, 0x5040}};
    const std::vector<MemorySpan> pages{{0x4000, 0x4010}};
    struct Case
    {
        std::uint32_t status;
        int state;
        std::uint32_t address;
        bool hidden;
    };
    const Case cases[] = {
        {1, 1, 0x40A0, true},  // connected, open, secured region
        {1, 1, 0x5010, true},  // the other region
        {1, 1, 0x4008, false}, // an unsecure page
        {1, 1, 0x6000, false}, // in no region
        {1, 2, 0x40A0, false}, // identified: the memory was read
        {0, 1, 0x40A0, false}, // not connected
        {3, 1, 0x40FF, true},  // other status bits do not matter; the last byte
        {1, 1, 0x4100, false}, // one past the region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(hidesSecuredCells(c.status, c.state, c.address, regions, pages), c.hidden);
    }
}

TEST(CellPainting, TheModelGridCellLookByModeHitsAndOverlay)
{
    const Colour white{255, 255, 255, 255};
    const Colour black{0, 0, 0, 255};
    const Colour red{255, 0, 0, 255};
    const Colour yellow{255, 255, 0, 255};
    const Colour blue{0, 0, 255, 255};
    ModelGridCell base;
    base.background = white;
    base.valueColour = yellow;
    base.stateTextColour = blue;
    base.overlayColour = black;

    // Any other mode: the value colour, contrasting text, no frame.
    ModelGridCellLook look = modelGridCellLook(base);
    EXPECT_EQ(look.cell, yellow);
    EXPECT_EQ(look.text, black);
    EXPECT_FALSE(look.mark || look.lockFrame || look.overlayFrame);

    // Hits 2.5 are pure red, hits 0 the plain background.
    ModelGridCell hits = base;
    hits.hitsShown = true;
    hits.hits = 2.5;
    EXPECT_EQ(modelGridCellLook(hits).cell, red);
    EXPECT_EQ(modelGridCellLook(hits).text, white);
    hits.hits = 0.0;
    EXPECT_EQ(modelGridCellLook(hits).cell, white);

    // Mode 5: the value colour and the corner mark in the state's colour.
    ModelGridCell five = base;
    five.colourMode = 5;
    look = modelGridCellLook(five);
    EXPECT_EQ(look.cell, yellow);
    EXPECT_TRUE(look.mark);
    EXPECT_EQ(look.markColour, blue);

    // Mode 3: the state's colour as text, as the cell when selected; a text
    // in the cell's own colour takes the contrast.
    ModelGridCell three = base;
    three.colourMode = 3;
    look = modelGridCellLook(three);
    EXPECT_EQ(look.cell, white);
    EXPECT_EQ(look.text, blue);
    three.selected = true;
    look = modelGridCellLook(three);
    EXPECT_EQ(look.cell, blue);
    EXPECT_EQ(look.text, white);
    three.selected = false;
    three.stateTextColour = white;
    EXPECT_EQ(modelGridCellLook(three).text, black);

    // A locked cell has its frames even without an overlay weight; a
    // weighted one the white frame.
    ModelGridCell locked = base;
    locked.state = 0x82;
    EXPECT_TRUE(modelGridCellLook(locked).lockFrame);
    EXPECT_FALSE(modelGridCellLook(locked).overlayFrame);
    ModelGridCell weighted = base;
    weighted.overlayWeight = 0.5;
    EXPECT_TRUE(modelGridCellLook(weighted).overlayFrame);
}


TEST(CellPainting, FinishingColoursBySoftWeightContrastAndWindowState)
{
    const Colour yellow{255, 255, 0, 255};
    const Colour navy{0, 0, 128, 255};
    CellFinishColours colours;
    colours.selection = Colour{0, 0, 255, 255};
    colours.selectedText = Colour{255, 255, 255, 255};
    colours.gridText = Colour{10, 20, 30, 255};
    colours.disabledFill = Colour{200, 200, 200, 255};
    colours.disabledText = Colour{100, 100, 100, 255};
    struct Case
    {
        const char* name;
        Colour fill;
        double weight;
        double intensity;
        bool contrast;
        bool enabled;
        Colour wantFill;
        Colour wantText;
    };
    const Colour black{0, 0, 0, 255};
    const Case cases[] = {
        {"plain text colour", yellow, 0.0, 0.75, false, true, yellow, colours.gridText},
        {"contrast on a light fill", yellow, 0.0, 0.75, true, true, yellow, black},
        {"contrast on a dark fill", navy, 0.0, 0.75, true, true, navy, colours.selectedText},
        // Disabled: no contrast, then half-way to the disabled colours.
        {"disabled", yellow, 0.0, 0.75, true, false, blend(yellow, colours.disabledFill, 0.5),
         blend(colours.gridText, colours.disabledText, 0.5)},
        // Soft weight 0.5 x intensity 0.5: a quarter of the way, the text
        // (black here) a quarter toward the selected-text colour.
        {"soft weight", yellow, 0.5, 0.5, false, true, blend(yellow, colours.selection, 0.25),
         blend(black, colours.selectedText, 0.25)},
        {"weight above one holds to one", yellow, 3.0, 1.0, false, true, colours.selection,
         colours.selectedText},
        {"weight not a number is none", yellow, std::nan(""), 1.0, false, true, yellow,
         colours.gridText},
        {"soft and disabled", yellow, 1.0, 1.0, false, false,
         blend(colours.selection, colours.disabledFill, 0.5),
         blend(colours.selectedText, colours.disabledText, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Colour fill = c.fill;
        Colour text = black;
        finishCellColours(fill, text, c.weight, c.intensity, c.contrast, c.enabled, colours);
        EXPECT_EQ(fill, c.wantFill);
        EXPECT_EQ(text, c.wantText);
    }
}

} // namespace cell_painting_test
