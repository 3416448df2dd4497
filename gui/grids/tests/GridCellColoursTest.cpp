// The choice of a cell's colours from the grid's ten colours, its row, its
// state and the grid's look; the colour of the toolkit's tree expander.
#include "gui/grids/GridCellColours.h"

#include "core/foundation/ui/ColourContrast.h"

#include <gtest/gtest.h>
#include <string>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// State bits that a case joins with |, so one cell can be, say, grayed and selected at once.
constexpr int kGrayed = 0x20;
constexpr int kSelected = 0x40;
constexpr int kHover = 0x80;

// The ten colours differ from one another in red, green and blue, so picking a wrong entry changes
// the result. The bytes stay in range up to the last entry, 225,30,63, and entry 4 is 100,155,28.
// Focus is on unless a test turns it off.
GridCellColourInput baseInput()
{
    GridCellColourInput in;
    for (int i = 0; i < 10; ++i)
        in.colours[i] =
            RgbaColour{std::uint8_t(i * 25), std::uint8_t(255 - i * 25), std::uint8_t(i * 7), 255};
    in.focusWithin = true;
    return in;
}

// Decimal channels in one string, so that a failed comparison prints the bytes of both colours.
std::string text(const RgbaColour& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
           "," + std::to_string(c.alpha);
}

} // namespace

// Each row of the table sets the input anew and names the expected pair by index into the base
// colours, so the table can be read as the rules of choice.
TEST(GridCellColours, ChoiceByRowStateFocusAndLook)
{
    const GridCellColourInput in = baseInput();
    const RgbaColour* c = in.colours;
    // The expected blends come from the same even mix as the selection's: entries 1 and 4,
    // 25,230,7 and 100,155,28, give 62,192,17 once the halves are cut off.
    const auto mix = [](const RgbaColour& a, const RgbaColour& b) {
        return RgbaColour::mix(a, b, 0.5);
    };
    struct Case
    {
        const char* name;
        int row;
        int state;
        bool shading;
        bool focus;
        bool dimSelection;
        bool hideSelection;
        bool dimmed;
        RgbaColour background;
        RgbaColour text;
    };
    // Rules the rows pin down: shading changes odd rows only; hiding an unfocused selection takes
    // effect only while dimming is on, else the full selection colours stay. The dimmed look
    // passes over shading and hover, and there hiding applies even with the focus. Gray changes
    // the text, not the background.
    const Case cases[] = {
        {"plain", 0, 0, false, true, true, false, false, c[2], c[3]},
        {"odd row without shading", 1, 0, false, true, true, false, false, c[2], c[3]},
        {"odd row shaded", 1, 0, true, true, true, false, false, c[1], c[3]},
        {"even row shaded", 2, 0, true, true, true, false, false, c[2], c[3]},
        {"selected, focused", 0, kSelected, false, true, true, false, false, c[4], c[5]},
        {"selected, unfocused", 0, kSelected, false, false, true, false, false, mix(c[2], c[4]),
         c[5]},
        {"selected, unfocused, hidden", 0, kSelected, false, false, true, true, false, c[2], c[3]},
        {"selected, unfocused, no dimming", 0, kSelected, false, false, false, true, false, c[4],
         c[5]},
        {"grayed", 0, kGrayed, false, true, true, false, false, c[2], c[7]},
        {"grayed, selected", 0, kGrayed | kSelected, false, true, true, false, false, c[4], c[9]},
        {"hover", 0, kHover, false, true, true, false, false, mix(c[2], c[4]), c[3]},
        {"hover, odd row shaded", 3, kHover, true, true, true, false, false, mix(c[1], c[4]), c[3]},
        {"hover, selected", 0, kHover | kSelected, false, true, true, false, false, mix(c[4], c[2]),
         c[5]},
        {"dimmed", 1, 0, true, true, true, false, true, c[6], c[7]},
        {"dimmed, selected", 0, kSelected, false, true, true, false, true, c[8], c[9]},
        {"dimmed, selected, hidden", 0, kSelected, false, true, true, true, true, c[6], c[7]},
        {"dimmed, hover and grayed", 0, kHover | kGrayed, false, true, true, false, true, c[6],
         c[7]},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh copy for each case, so no setting carries over to the next one.
        GridCellColourInput input = in;
        input.row = k.row;
        input.state = k.state;
        input.alternateRowShading = k.shading;
        input.focusWithin = k.focus;
        input.dimSelectionWhenUnfocused = k.dimSelection;
        input.hideSelectionWhenUnfocused = k.hideSelection;
        input.dimmedLook = k.dimmed;
        const GridCellColourChoice out = chooseCellColours(input);
        EXPECT_EQ(text(out.background), text(k.background));
        EXPECT_EQ(text(out.text), text(k.text));
    }
}

// An unfocused selection is half way to the cells' colour; its text reads
// there in both themes as GTK gives their colours (white on GTK's light blue
// made paler would be 1.9 : 1).
TEST(GridCellColours, TheUnfocusedSelectionsTextReadsInBothThemes)
{
    const struct
    {
        const char* name;
        RgbaColour window, text, highlight, highlightText;
        // The text expected without the focus: the plain text colour in the light theme, where the
        // highlight's white no longer reads, and the highlight's own text in the dark one.
        RgbaColour expectedText;
    } themes[] = {
        {"light",
         {255, 255, 255, 255},
         {0, 0, 0, 255},
         {0x35, 0x84, 0xE4, 255},
         {255, 255, 255, 255},
         {0, 0, 0, 255}},
        {"dark",
         {0x25, 0x25, 0x26, 255},
         {0xF1, 0xF1, 0xF1, 255},
         {0x15, 0x53, 0x9E, 255},
         {255, 255, 255, 255},
         {255, 255, 255, 255}},
    };
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        GridCellColourInput in = baseInput();
        in.colours[2] = theme.window;
        in.colours[3] = theme.text;
        in.colours[4] = theme.highlight;
        in.colours[5] = theme.highlightText;
        in.state = kSelected;
        in.focusWithin = false;
        const GridCellColourChoice out = chooseCellColours(in);
        // In the light theme this is 154,193,241, in the dark one 29,60,98.
        EXPECT_EQ(text(out.background), text(RgbaColour::mix(theme.window, theme.highlight, 0.5)));
        EXPECT_EQ(text(out.text), text(theme.expectedText));
        EXPECT_GE(ui::contrastRatio(out.text, out.background), 4.5);
        // With the focus the selection keeps its own pair.
        in.focusWithin = true;
        EXPECT_EQ(text(chooseCellColours(in).text), text(theme.highlightText));
    }
}

// The even mix of each byte is truncated toward zero.
TEST(GridCellColours, MixTruncatesEachByte)
{
    // Red is (10 + 21) / 2 = 15.5, cut to 15; the other channels are 127.5, cut to 127. Alpha is
    // mixed like the colours, so an opaque and a fully transparent colour give 127.
    GridCellColourInput in = baseInput();
    in.colours[2] = RgbaColour{10, 0, 255, 255};
    in.colours[4] = RgbaColour{21, 255, 0, 0};
    in.focusWithin = false;
    in.state = kSelected;
    EXPECT_EQ(text(chooseCellColours(in).background), "15,127,127,127");
}

// The toolkit's expander on rows of the dark and the light theme, on a
// selection and on rows whose text itself is too faint: always 3 : 1 from
// the row, softer than the text where the text allows it.
TEST(GridCellColours, TheExpanderStandsThreeToOneFromItsRow)
{
    struct Case
    {
        const char* name;
        RgbaColour background;
        RgbaColour text;
        // False where even the opaque text stays under 3 : 1 from its row, as 150 on 128 grey does
        // at about 1.3 : 1, so no softened text colour could reach the limit.
        bool fromText;
    };
    const Case cases[] = {
        {"dark row", {0x25, 0x25, 0x26, 255}, {0xF1, 0xF1, 0xF1, 255}, true},
        {"dark selection", {0x26, 0x4F, 0x78, 255}, {0xFF, 0xFF, 0xFF, 255}, true},
        {"light row", {255, 255, 255, 255}, {0, 0, 0, 255}, true},
        {"translucent text", {0x25, 0x25, 0x26, 255}, {0xF1, 0xF1, 0xF1, 40}, true},
        {"faint text on grey", {128, 128, 128, 255}, {150, 150, 150, 255}, false},
        {"faint text on dark", {30, 30, 30, 255}, {40, 40, 40, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaColour ink = expanderColour(c.background, c.text);
        // The result is opaque even for the text with alpha 40.
        EXPECT_EQ(ink.alpha, 255);
        EXPECT_GE(ui::contrastRatio(ink, c.background), 3.0);
        RgbaColour text = c.text;
        // The text's contrast is measured as if it were opaque, since its alpha must not lower the
        // bound for the expander.
        text.alpha = 255;
        // The small tolerance allows for rounding when the expander is as strong as the text
        // itself.
        if (c.fromText) {
            // Between the row and its text.
            EXPECT_LE(ui::contrastRatio(ink, c.background),
                      ui::contrastRatio(text, c.background) + 1e-9);
        } else {
            // Either extreme is accepted here, but the 3 : 1 check above still decides: on 128
            // grey both pass, while on the row of 30 black reaches only about 1.3 : 1 and white is
            // needed.
            EXPECT_TRUE(ink == (RgbaColour{0, 0, 0, 255}) ||
                        ink == (RgbaColour{255, 255, 255, 255}))
                << text.red;
        }
    }
}
