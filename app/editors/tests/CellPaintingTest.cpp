// The cell painting rules: contrast, bold states, hits, shadows and bars by
// scale, the corner mark, the gradient position (flat ranges among them)
// and the style flags' archived names.
#include "app/editors/CellPainting.h"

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
    // Greys 128 and 129 lie on either side of the switch from white to black text. Blue counts as
    // dark and yellow as bright, and white still gets black text at alpha 0.
    const Case cases[] = {
        {{128, 128, 128, 255}, white}, // the weighted sum truncates to 127
        {{129, 129, 129, 255}, black}, {{255, 255, 0, 255}, black},
        {{0, 0, 255, 255}, white},     {{255, 255, 255, 0}, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.background.red));
        EXPECT_EQ(contrastingText(c.background), c.text);
    }
    // Runs through every byte value to show that only the low five bits count: 0x47 masks to 7 and
    // stays plain like 0, and a false second argument turns bold off for all states.
    for (int state = 0; state < 256; ++state) {
        const int code = state & 0x1F;
        EXPECT_EQ(isBoldState(std::uint8_t(state), true), code != 0 && code != 7) << state;
        EXPECT_FALSE(isBoldState(std::uint8_t(state), false));
    }
    // 0x82 masks to 2 and 0x47 to 7, whereas 31, with all five bits set, falls back to index 0.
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
    // Halfway to red, 200 + 55 * 0.5 = 227.5 truncates to 227 and the other channels halve to 100;
    // the 2.5 above is held at full red.
    EXPECT_EQ(hitsColour(grey, 0.5), (Colour{227, 100, 100, 255}));
    // The result is opaque although both inputs have alpha 10.
    EXPECT_EQ(blend(Colour{0, 0, 0, 10}, Colour{255, 255, 255, 10}, 0.5),
              (Colour{127, 127, 127, 255}));
}

TEST(CellPainting, ShadowsAndBarsFollowTheScale)
{
    EXPECT_EQ(shadowSize(100), 32);
    EXPECT_EQ(shadowSize(150), 48);
    EXPECT_EQ(scrollBarThickness(100), 3);
    // 3 * 150 / 100 is 4.5, cut to 4.
    EXPECT_EQ(scrollBarThickness(150), 4);
    EXPECT_EQ(textMargin(150), 6);
    EXPECT_EQ(shadowAlphaFromEdge(0, 48), 120);
    // The fade is linear over the 48 pixels: 120 * 1 / 48 is 2.5, cut to 2.
    EXPECT_EQ(shadowAlphaFromEdge(47, 48), 2);
    EXPECT_EQ(shadowAlphaFromInnerEnd(0, 48), 0);
    EXPECT_EQ(shadowAlphaFromInnerEnd(47, 48), 120 * 47 / 48);
    EXPECT_EQ(premultiplied(255, kScrollBarAlpha), 180);
    EXPECT_EQ(premultiplied(100, 120), 47);
}

TEST(CellPainting, CornerMarkHasLegsOfHalfTheHeight)
{
    const auto mark = cornerMark(10, 20, 40, 16);
    // The cell's last pixel is (49, 35), as 10 + 40 and 20 + 16 are exclusive ends; legs of 16 / 2
    // = 8 lead to y 27 and x 41.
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
    // A flat range has no position for its own value, but still sorts others to its ends. A
    // reversed range works too: (1 - 10) / (0 - 10) = 0.9. In the last case the width of 2e308
    // overflows a double, and the answer must still be 1.
    const Case cases[] = {
        {5, 0, 10, 0.5},  {-5, 0, 10, 0.0}, {50, 0, 10, 1.0},
        {3, 3, 3, nan},   {2, 3, 3, 0.0},   {4, 3, 3, 1.0},
        {nan, 0, 1, nan}, {1, 10, 0, 0.9},  {1e308, -1e308, 1e308, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.minimum << ".." << c.maximum);
        const double t = gradientPosition(c.value, c.minimum, c.maximum);
        // NaN compares unequal even to itself, so it needs its own check.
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
    // Unknown names are skipped without disturbing the flags around them.
    EXPECT_EQ(gridStyleFromText("MetaGridStyleAutoSize|Unknown|MetaGridStyleGradient"), 6);
    EXPECT_EQ(gridStyleFromText(""), 0);

    std::ostringstream out;
    {
        // The inner scope destroys the writing archive before the text is read back.
        Archive archive(out, ArchiveWrite | ArchiveNoByteOrderMark);
        int flags = 5;
        archiveGridStyle(archive, flags);
    }
    std::istringstream in(out.str());
    Archive archive(in, ArchiveRead | ArchiveNoByteOrderMark);
    // Starts at 0 so that the 5 can come only from the archive.
    int flags = 0;
    archiveGridStyle(archive, flags);
    EXPECT_EQ(flags, 5);
}

} // namespace cell_painting_test
