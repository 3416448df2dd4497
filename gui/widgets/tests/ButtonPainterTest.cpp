// The button painter without a window: state colours, the classic and dark
// frames as pixel pictures, the layouts of bitmap and label, the best size.
#include "gui/widgets/ButtonPainter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/anybutton.h>
#include <wx/defs.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

// A system colour whose red channel names the entry.
wxColour entry(int n)
{
    // Only the red channel carries the number, and that is what picture reads back. Green and blue
    // stay 0, so entry(17) can also be compared directly with a resulting colour.
    return wxColour(n, 0, 0);
}

// Takes the place of the system palette, so the expected colours do not depend on the desktop
// theme the tests run under.
const SystemColourLookup kSystem = [](int n) { return entry(n); };

// The frame drawn into a picture: one character per pixel, named by the
// system colour entry ('D' 21, 'S' 16, 'L' 22, 'H' 20, 'A' 13, '.' none).
std::vector<std::string> picture(const ButtonFrame& frame, int width, int height)
{
    // Spans are painted in their order, so where two overlap the later one wins, as it would on a
    // screen. The at calls throw for a span that reaches outside the given size, which fails the
    // test instead of hiding the overrun, and an entry without a letter shows as '?'.
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (const ButtonSpan& span : frame.spans)
        for (int y = span.pixels.y; y < span.pixels.y + span.pixels.height; ++y)
            for (int x = span.pixels.x; x < span.pixels.x + span.pixels.width; ++x) {
                const int n = span.colour.Red();
                rows.at(y).at(x) = n == 21   ? 'D'
                                   : n == 16 ? 'S'
                                   : n == 22 ? 'L'
                                   : n == 20 ? 'H'
                                   : n == 13 ? 'A'
                                             : '?';
            }
    return rows;
}

} // namespace

TEST(ButtonPainter, StateOrderIsDisabledPressedHoverFocused)
{
    struct Case
    {
        bool disabled, pressed, hover, focused;
        ButtonImageState expected;
    };
    // From the second row on, each row clears the flag that won in the row above: all four give
    // disabled, without disabled the press wins, without the press hover wins over focus, and
    // focus counts only when it is alone.
    const Case cases[] = {
        {false, false, false, false, State_Normal}, {true, true, true, true, State_Disabled},
        {false, true, true, true, State_Pressed},   {false, false, true, true, State_Current},
        {false, false, false, true, State_Focused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.expected));
        EXPECT_EQ(buttonState(c.disabled, c.pressed, c.hover, c.focused), c.expected);
    }
}

TEST(ButtonPainter, StateColoursFallBackInOrder)
{
    // Each colour has its own grey value from 1 to 10, so a result tells which member it came
    // from.
    const wxColour windowBack(1, 1, 1), windowText(2, 2, 2);
    const wxColour hover(3, 3, 3), hoverText(4, 4, 4), hoverPushed(5, 5, 5),
        hoverPushedText(6, 6, 6), pushed(7, 7, 7), pushedText(8, 8, 8), disabled(9, 9, 9),
        disabledText(10, 10, 10);
    ButtonStateColours none;
    ButtonStateColours hoverOnly;
    hoverOnly.backgroundHover = hover;
    hoverOnly.foregroundHover = hoverText;
    ButtonStateColours all = hoverOnly;
    all.backgroundHoverPushed = hoverPushed;
    all.foregroundHoverPushed = hoverPushedText;
    all.backgroundPushed = pushed;
    all.foregroundPushed = pushedText;
    all.backgroundDisabled = disabled;
    all.foregroundDisabled = disabledText;
    // No row expects 99, so this value would stand out if the normal background were taken from
    // the state colours and not from the window.
    all.backgroundNormal = wxColour(99, 99, 99);

    struct Case
    {
        const char* name;
        ButtonStateColours colours;
        bool disabled, hover, pushed;
        ButtonLook look;
        wxColour background, foreground;
    };
    // A colour pair is chosen in the order disabled, hover with push, hover, push. An unset
    // hover-pushed colour falls back to the hover one, but a push without hover does not borrow
    // it: with hoverOnly the last row gets the window's colours. What an unset colour becomes also
    // depends on the look, since the dark look takes system entry 16 for the hover background
    // where the classic one keeps the window's.
    const Case cases[] = {
        // The normal colours are the window's (the members only set them).
        {"all unset", none, false, false, false, ButtonLook::Classic, windowBack, windowText},
        {"normal", all, false, false, false, ButtonLook::Classic, windowBack, windowText},
        {"disabled unset", none, true, true, true, ButtonLook::Classic, windowBack, entry(17)},
        {"disabled set", all, true, true, true, ButtonLook::Classic, disabled, disabledText},
        {"hover", all, false, true, false, ButtonLook::Classic, hover, hoverText},
        {"hover pushed", all, false, true, true, ButtonLook::Classic, hoverPushed, hoverPushedText},
        {"hover pushed falls back to hover", hoverOnly, false, true, true, ButtonLook::Classic,
         hover, hoverText},
        {"hover pushed unset", none, false, true, true, ButtonLook::Classic, windowBack,
         windowText},
        {"dark hover unset", none, false, true, false, ButtonLook::Dark, entry(16), windowText},
        {"dark hover set", hoverOnly, false, true, false, ButtonLook::Dark, hover, hoverText},
        {"dark hover pushed unset", none, false, true, true, ButtonLook::Dark, entry(16),
         windowText},
        {"pushed", all, false, false, true, ButtonLook::Native, pushed, pushedText},
        {"pushed unset", hoverOnly, false, false, true, ButtonLook::Native, windowBack, windowText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonColourInput input;
        input.windowBackground = windowBack;
        input.windowForeground = windowText;
        input.colours = c.colours;
        input.disabled = c.disabled;
        input.hover = c.hover;
        input.pushed = c.pushed;
        input.look = c.look;
        const ButtonColours out = buttonColours(input, kSystem);
        EXPECT_EQ(out.background, c.background);
        EXPECT_EQ(out.foreground, c.foreground);
    }
}

TEST(ButtonPainter, ClassicFramesAreRaisedSelectedOrSunken)
{
    struct Case
    {
        const char* name;
        bool selected, pushed;
        std::vector<std::string> expected;
    };
    // The selected row is the raised frame drawn one pixel further in: the dark ring takes the
    // outer pixels, and the H and L edges start at x = 1 and x = 2. The pushed frame has no H or L
    // edge, just a D ring with an S ring inside it.
    const Case cases[] = {
        {"raised",
         false,
         false,
         {
             "HHHHHHHHHD",
             "HLLLLLLLSD",
             "HL......SD",
             "HL......SD",
             "HL......SD",
             "HL......SD",
             "HSSSSSSSSD",
             "DDDDDDDDDD",
         }},
        {"selected: a dark ring around the raised frame",
         true,
         false,
         {
             "DDDDDDDDDD",
             "DHHHHHHHDD",
             "DHLLLLLSDD",
             "DHL....SDD",
             "DHL....SDD",
             "DHSSSSSSDD",
             "DDDDDDDDDD",
             "DDDDDDDDDD",
         }},
        // Pushed wins over selected.
        {"pushed",
         true,
         true,
         {
             "DDDDDDDDDD",
             "DSSSSSSSSD",
             "DS......SD",
             "DS......SD",
             "DS......SD",
             "DS......SD",
             "DSSSSSSSSD",
             "DDDDDDDDDD",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonFrame frame =
            buttonFrame(wxRect(0, 0, 10, 8), c.selected, c.pushed, false, kSystem);
        EXPECT_EQ(picture(frame, 10, 8), c.expected);
        // The inner rectangle is the same in all three rows, 4 pixels in from each side: 10 - 8 =
        // 2 wide and 8 - 8 = 0 high. Content laid out in it therefore does not move when the
        // button is selected or pushed, and a height of 0 is a valid result for a button this low.
        EXPECT_EQ(frame.inner, wxRect(4, 4, 2, 0));
    }
}

TEST(ButtonPainter, DarkFrameIsOneRingInTheStateColour)
{
    struct Case
    {
        bool selected, pushed;
        int colour;
    };
    // Pushed decides before selected: both rows with a push give entry 13, and selected matters
    // only without one, 20 against 16.
    const Case cases[] = {
        {false, false, 16}, {true, false, 20}, {true, true, 13}, {false, true, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // The rectangle starts at (2, 1) in a picture of 8 x 5, so the empty top row and the two
        // empty left columns show that the ring follows the rectangle's origin.
        const ButtonFrame frame =
            buttonFrame(wxRect(2, 1, 6, 4), c.selected, c.pushed, true, kSystem);
        const char ring = c.colour == 16 ? 'S' : c.colour == 20 ? 'H' : 'A';
        const std::string full(6, ring), sides = ring + std::string(4, '.') + ring;
        // clang-format off
        const std::vector<std::string> expected = {
            "........",
            ".." + full,
            ".." + sides,
            ".." + sides,
            ".." + full,
        };
        // clang-format on
        EXPECT_EQ(picture(frame, 8, 5), expected);
    }
}

TEST(ButtonPainter, BitmapAndLabelLayoutsForEachDirection)
{
    // Character width 6 gives a gap of 4; the bitmap 16 x 16 with a vertical
    // margin of 3; the label 30 x 12.
    const wxRect r(10, 20, 100, 40);
    struct Case
    {
        const char* name;
        bool hasImage;
        bool labelShown;
        int direction;
        wxPoint bitmapAt;
        wxRect labelRect;
        bool invalid;
    };
    // Side by side, the group is 16 + 4 + 30 = 50 wide and centred in 100. It starts at 10 + 25 =
    // 35, and the second part follows at 35 + 16 + 4 = 55 or 35 + 30 + 4 = 69. With the bitmap on
    // top, it starts 3 below the edge at 23, and the label gets what is left under 16 + 2 × 3 = 22
    // pixels: from 42, with a height of 18.
    const Case cases[] = {
        {"left", true, true, wxLEFT, {35, 32}, {55, 21, 30, 40}, false},
        {"right", true, true, wxRIGHT, {69, 32}, {35, 20, 30, 40}, false},
        {"top", true, true, wxTOP, {52, 23}, {10, 42, 100, 18}, false},
        {"bottom", true, true, wxBOTTOM, {52, 40}, {10, 20, 100, 18}, false},
        {"any other side is the left", true, true, wxALL, {35, 32}, {55, 21, 30, 40}, true},
        {"no label: the bitmap centred", true, false, wxTOP, {52, 32}, r, false},
        // Without a bitmap the group is the label alone.
        {"no bitmap", false, true, wxLEFT, {45, 39}, {45, 21, 30, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonLayoutInput input;
        input.rect = r;
        input.hasImage = c.hasImage;
        // The bitmap size is set in the row without an image too. The label still lands at 10 +
        // (100 - 30) / 2 = 45, centred alone, which shows that the size counts only together with
        // hasImage.
        input.bitmap = wxSize(16, 16);
        input.marginY = 3;
        input.charWidth = 6;
        input.direction = c.direction;
        input.labelShown = c.labelShown;
        input.labelExtent = wxSize(30, 12);
        const ButtonLayout layout = layoutButton(input);
        EXPECT_EQ(layout.drawBitmap, c.hasImage);
        if (c.hasImage) {
            EXPECT_EQ(layout.bitmapAt, c.bitmapAt);
        }
        EXPECT_EQ(layout.labelRect, c.labelRect);
        // An unknown side is not a failure: the layout falls back to the left one and reports it
        // in this flag, so the result can still be drawn.
        EXPECT_EQ(layout.invalidDirection, c.invalid);
    }
    // A label of several lines is drawn as a block centred in its rectangle.
    EXPECT_EQ(centredLabelRect(r, wxSize(30, 24)), wxRect(45, 28, 30, 24));
}

TEST(ButtonPainter, AlignmentStylesPlaceTheLabel)
{
    struct Case
    {
        long style;
        int alignment;
        wxRect block; // a 30 x 24 block in (10, 20, 100, 40)
    };
    // In the 100 x 40 rectangle, right gives 10 + 100 - 30 = 80 and bottom 20 + 40 - 24 = 36. A
    // style that names one axis leaves the other centred, and wxBU_EXACTFIT, which says nothing
    // about position, gives the same result as 0.
    const Case cases[] = {
        {0, wxALIGN_CENTER, wxRect(45, 28, 30, 24)},
        {wxBU_EXACTFIT, wxALIGN_CENTER, wxRect(45, 28, 30, 24)},
        {wxBU_LEFT, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, wxRect(10, 28, 30, 24)},
        {wxBU_RIGHT, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, wxRect(80, 28, 30, 24)},
        {wxBU_TOP, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP, wxRect(45, 20, 30, 24)},
        {wxBU_BOTTOM, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM, wxRect(45, 36, 30, 24)},
        {wxBU_RIGHT | wxBU_TOP, wxALIGN_RIGHT | wxALIGN_TOP, wxRect(80, 20, 30, 24)},
    };
    const wxRect r(10, 20, 100, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(buttonLabelAlignment(c.style), c.alignment);
        EXPECT_EQ(alignedLabelRect(r, wxSize(30, 24), c.alignment), c.block);
    }
    // Side by side, the group of bitmap and label goes to the side named.
    struct Group
    {
        int alignment;
        bool hasImage;
        int bitmapX;
        int labelX;
    };
    // Aligned right, the group starts at 10 + 100 - 52 = 58 and its label at 58 + 16 + 6 = 80, the
    // same place a label without a bitmap gets. Aligned left, the bitmap takes 10 and moves the
    // label to 32.
    const Group groups[] = {
        {wxALIGN_CENTER, false, 0, 45},
        {wxALIGN_LEFT, false, 0, 10},
        {wxALIGN_RIGHT, false, 0, 80},
        // 16-px bitmap, gap 6 (char width 9), label 30: 52 wide.
        {wxALIGN_LEFT, true, 10, 32},
        {wxALIGN_RIGHT, true, 58, 80},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(::testing::Message() << g.alignment << " " << g.hasImage);
        ButtonLayoutInput input;
        input.rect = r;
        input.labelShown = true;
        input.labelExtent = wxSize(30, 12);
        input.labelAlignment = g.alignment;
        if (g.hasImage) {
            input.hasImage = true;
            input.bitmap = wxSize(16, 16);
            input.charWidth = 9;
            input.direction = wxLEFT;
        }
        const ButtonLayout layout = layoutButton(input);
        EXPECT_EQ(layout.labelRect.x, g.labelX);
        if (g.hasImage) {
            EXPECT_EQ(layout.bitmapAt.x, g.bitmapX);
        }
    }
}

// The focus rectangle of buttons at their best size at 100 % and 150 %, in
// every look: around the content with its gap, inside the face, never
// crossing the bitmap; a button too small for it squeezes it, and its dots
// still leave the bitmap alone.
TEST(ButtonPainter, TheFocusRectangleGoesAroundTheContent)
{
    // A display scale with the text and bitmap measures that go with it. The painter gets these as
    // plain numbers, so no screen at 150 % is needed; percent itself serves just the gap and the
    // trace text.
    struct Scale
    {
        int percent;
        int charWidth;
        int charHeight;
        wxSize label;
        wxSize bitmap;
    };
    // "Focused" beside a square icon, as in the screenshots.
    const Scale scales[] = {
        {100, 7, 17, {50, 17}, {16, 16}},
        {150, 10, 25, {74, 25}, {24, 24}},
    };
    const ButtonLook looks[] = {ButtonLook::Native, ButtonLook::Classic, ButtonLook::Dark};
    const int directions[] = {wxLEFT, wxRIGHT, wxTOP};
    // Runs 2 scales × 3 looks × 3 directions, each with and without label and exact fit: 72
    // combinations. The checks inside are shared, so the trace text is what tells which
    // combination failed.
    for (const Scale& scale : scales)
        for (ButtonLook look : looks)
            for (int direction : directions)
                for (bool label : {true, false})
                    for (bool exactFit : {false, true}) {
                        SCOPED_TRACE(std::to_string(scale.percent) + " % look " +
                                     std::to_string(int(look)) + " direction " +
                                     std::to_string(direction) + (label ? " with label" : "") +
                                     (exactFit ? " exact fit" : ""));
                        ButtonBestSizeInput best;
                        best.labelShown = label;
                        best.labelExtent = scale.label;
                        best.charWidth = scale.charWidth;
                        best.exactFit = exactFit;
                        // For the 100 % scale this is the 100 x 30 that BestSizeFormulas expects
                        // for a 7 x 17 character, so the 50 pixel label does not make the button
                        // narrower unless exactFit is set.
                        best.defaultSize = defaultButtonSize(scale.charWidth, scale.charHeight);
                        best.hasImage = true;
                        best.bitmap = scale.bitmap;
                        best.direction = direction;
                        best.look = look;
                        best.nativeContentMargins = wxSize(6, 6);
                        // A wxRect made from a size alone starts at (0, 0), so layout, bounds and
                        // focus rectangle share one origin.
                        const wxRect rect(buttonBestSize(best));
                        const wxRect bounds = buttonFocusBounds(rect, look, false);
                        ButtonLayoutInput input;
                        // The content area the painter lays out in (the
                        // native face's and the frames' inside alike).
                        input.rect = wxRect(rect).Deflate(4);
                        // The layout must get the same bitmap, label, character width and
                        // direction as the best size above. If the two inputs differed, the button
                        // would be measured for one content and laid out with another, and the
                        // checks below would prove nothing.
                        input.hasImage = true;
                        input.bitmap = scale.bitmap;
                        input.charWidth = scale.charWidth;
                        input.direction = direction;
                        input.labelShown = label;
                        input.labelExtent = scale.label;
                        const ButtonLayout layout = layoutButton(input);
                        // The gap grows with the scale in whole pixels: 2 at 100 % and 2 × 150 /
                        // 100 = 3 at 150 %.
                        const int gap = 2 * scale.percent / 100;
                        const wxRect focus = buttonFocusRect(input, layout, bounds, gap);
                        const wxRect icon(layout.bitmapAt, input.bitmap);
                        // Inside the face, one pixel clear of the frame.
                        EXPECT_TRUE(bounds.Contains(focus));
                        // The label rectangle can be much larger than the text, so the content is
                        // measured from the aligned block inside it. Without a label the icon
                        // takes the place of the text, and the union below is just the icon.
                        const wxRect text =
                            label ? alignedLabelRect(layout.labelRect, input.labelExtent,
                                                     input.labelAlignment)
                                  : icon;
                        const wxRect content = icon.Union(text);
                        // A button with the bitmap beside its label has
                        // room for the rectangle around bitmap and text,
                        // clear of both (a bitmap alone fills its best size,
                        // one above the label starts at the face's top: no
                        // room around them).
                        if (label && direction != wxTOP) {
                            EXPECT_TRUE(wxRect(focus).Deflate(1).Contains(content));
                        }
                        // Where the face has room, the whole gap.
                        const wxRect wanted = wxRect(content).Inflate(gap + 1);
                        // The wanted rectangle is one pixel more than the gap on each side,
                        // because the outline itself takes a pixel: 3 at 100 % and 4 at 150 %.
                        // Where that does not fit into the bounds, the exact size is left open and
                        // only the other checks apply.
                        if (bounds.Contains(wanted)) {
                            EXPECT_EQ(focus, wanted);
                        }
                        // Never through the bitmap.
                        for (const ButtonSpan& dot : focusDots(focus, icon, *wxBLACK))
                            EXPECT_FALSE(dot.pixels.Intersects(icon));
                    }

    // A button smaller than its bitmap: the rectangle is squeezed into the
    // face, and the dots that would fall on the bitmap are left out.
    const wxRect tiny(0, 0, 20, 20);
    ButtonLayoutInput input;
    // Deflate with one argument changes the rectangle it is called on, so it works on a copy and
    // tiny keeps its 20 x 20 for the bounds further down. The content area becomes (4, 4, 12, 12),
    // smaller than the 16 x 16 bitmap.
    input.rect = wxRect(tiny).Deflate(4);
    input.hasImage = true;
    input.bitmap = wxSize(16, 16);
    const ButtonLayout layout = layoutButton(input);
    const wxRect icon(layout.bitmapAt, input.bitmap);
    const wxRect focus =
        buttonFocusRect(input, layout, buttonFocusBounds(tiny, ButtonLook::Classic, true), 2);
    // With the gap of 2 and the outline itself, the bitmap would need 16 + 2 × 3 = 22 pixels, more
    // than the 20 the button has, so the rectangle shrinks to 12 x 12.
    EXPECT_EQ(focus, wxRect(4, 4, 12, 12));
    for (const ButtonSpan& dot : focusDots(focus, icon, *wxBLACK))
        EXPECT_FALSE(dot.pixels.Intersects(icon));
    // Nothing to go around: no rectangle.
    ButtonLayoutInput empty;
    // Image and label stay at their defaults here, so there is no content to surround. The result
    // must be empty although the bounds have plenty of room; otherwise a focus mark would appear
    // on a blank button.
    empty.rect = wxRect(0, 0, 80, 20);
    EXPECT_TRUE(buttonFocusRect(empty, layoutButton(empty), wxRect(0, 0, 80, 20), 2).IsEmpty());
}

TEST(ButtonPainter, FocusDotsAreEveryOtherPixelOfTheOutline)
{
    // A dot goes where x + y is even, counted from the origin of the coordinates and not from the
    // rectangle's corner. The corner (2, 3) has the sum 5 and stays empty, so the top row starts
    // at x = 3, while (2, 4) and (2, 6) are drawn. The empty wxRect means that no bitmap is cut
    // out.
    const std::vector<ButtonSpan> dots = focusDots(wxRect(2, 3, 5, 4), wxRect(), *wxRED);
    std::vector<std::string> rows(8, std::string(9, '.'));
    for (const ButtonSpan& dot : dots) {
        EXPECT_EQ(dot.pixels.GetSize(), wxSize(1, 1));
        EXPECT_EQ(dot.colour, *wxRED);
        rows[std::size_t(dot.pixels.y)][std::size_t(dot.pixels.x)] = '#';
    }
    // clang-format off
    const std::vector<std::string> expected = {
        ".........",
        ".........",
        ".........",
        "...#.#...",
        "..#...#..",
        ".........",
        "..#.#.#..",
        ".........",
    };
    // clang-format on
    EXPECT_EQ(rows, expected);
    // A one-pixel rectangle is one dot (or none, off the pattern).
    EXPECT_EQ(focusDots(wxRect(2, 2, 1, 1), wxRect(), *wxRED).size(), 1u);
    // Here 2 + 3 is odd, so the single pixel falls between the dots; at (2, 2) the sum is 4 and it
    // is drawn.
    EXPECT_TRUE(focusDots(wxRect(2, 3, 1, 1), wxRect(), *wxRED).empty());
    // The bitmap's pixels are left out.
    for (const ButtonSpan& dot : focusDots(wxRect(0, 0, 10, 10), wxRect(0, 0, 10, 4), *wxRED))
        EXPECT_GE(dot.pixels.y, 4);
}

TEST(ButtonPainter, IconsThatVanishOnTheDarkFaceTakeTheirLightForm)
{
    // The mean luminance: transparent pixels and masked ones do not count.
    wxImage black(4, 4);
    // An image with neither alpha nor mask counts in full, on a scale from 0 for black to 1 for
    // white.
    black.SetRGB(wxRect(0, 0, 4, 4), 0, 0, 0);
    EXPECT_NEAR(meanIconLuminance(black), 0.0, 1e-9);
    wxImage half(4, 4);
    half.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
    half.InitAlpha();
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            half.SetAlpha(x, y, x < 2 ? 255 : 0);
    // The transparent right half is black: counted in, its 8 pixels would pull the mean from 1.0
    // down to 0.5.
    half.SetRGB(wxRect(2, 0, 2, 4), 0, 0, 0);
    EXPECT_NEAR(meanIconLuminance(half), 1.0, 1e-9);
    wxImage masked(4, 4);
    masked.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
    masked.SetRGB(wxRect(0, 0, 2, 4), 1, 2, 3);
    // The left half holds exactly the mask colour. If it were counted, its nearly black pixels
    // would about halve the mean; without it only the white half remains.
    masked.SetMaskColour(1, 2, 3);
    EXPECT_NEAR(meanIconLuminance(masked), 1.0, 1e-9);
    wxImage none(2, 2);
    none.InitAlpha();
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            none.SetAlpha(x, y, 0);
    // With no visible pixel there is no mean, and the result is negative because 0 already means
    // black. The "nothing visible" row below passes -1 for such an icon and expects no light form.
    EXPECT_LT(meanIconLuminance(none), 0.0);

    const wxColour darkFace(0x2D, 0x2D, 0x30);
    const wxColour hoverFace(0x3F, 0x3F, 0x46);
    struct Case
    {
        const char* name;
        ButtonLook look;
        // The mean luminance of the icon as it is, followed by that of its light form, both on the
        // scale of meanIconLuminance.
        double icon;
        double light;
        wxColour face;
        bool expected;
    };
    // The classic and native rows repeat the numbers of the first row, so the look alone decides
    // there. In the mid grey row both forms are close to the face, whose sRGB relative luminance
    // is about 0.026: 0.05 stands out a little more than 0.03, so the icon stays as it is.
    const Case cases[] = {
        // A near-black glyph (RGB 0, 20, 30) and its light form.
        {"dark glyph on the dark face", ButtonLook::Dark, 0.006, 0.88, darkFace, true},
        {"dark glyph on the hover face", ButtonLook::Dark, 0.006, 0.88, hoverFace, true},
        // An icon made for the dark theme already reads.
        {"light glyph", ButtonLook::Dark, 0.88, 0.006, darkFace, false},
        // The light looks keep every icon as it is.
        {"classic", ButtonLook::Classic, 0.006, 0.88, darkFace, false},
        {"native", ButtonLook::Native, 0.006, 0.88, darkFace, false},
        // A face the user made light keeps a dark glyph.
        {"light face", ButtonLook::Dark, 0.006, 0.88, *wxWHITE, false},
        // Low contrast both ways: the light form only when it is better.
        {"mid grey", ButtonLook::Dark, 0.05, 0.03, darkFace, false},
        {"nothing visible", ButtonLook::Dark, -1, -1, darkFace, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(useLightIconForm(c.look, c.icon, c.light, c.face), c.expected);
    }
}

TEST(ButtonPainter, BestSizeFormulas)
{
    // The standard size depends on the character cell alone; 6 x 13 gives the 87 x 23 that the
    // rows below use as defaultSize.
    EXPECT_EQ(defaultButtonSize(6, 13), wxSize(87, 23));
    EXPECT_EQ(defaultButtonSize(7, 17), wxSize(100, 30));

    struct Case
    {
        const char* name;
        bool label;
        bool exactFit;
        bool image;
        int direction;
        wxSize margin;
        bool borderless;
        ButtonLook look;
        wxSize expected;
    };
    // Margins count on both sides. With the bitmap left of the label, the width is 87 + 16 - 6 =
    // 97 and the height 23 - 6 = 17; with it above, the width is 87 + 4 = 91 and the height 23 +
    // 16 + 2 = 41. The frame then adds 4 each way, giving 101 x 21 and 95 x 45, so a negative
    // margin can make a button lower than the standard size.
    const Case cases[] = {
        // A short label grows to the standard size, then the frame's 4.
        {"text", true, false, false, wxLEFT, {0, 0}, false, ButtonLook::Classic, {91, 27}},
        // (40 + 3 × 6) × (13 + 8) × 11 / 10.
        {"exact fit", true, true, false, wxLEFT, {0, 0}, false, ButtonLook::Dark, {62, 27}},
        {"native frame", true, false, false, wxLEFT, {0, 0}, false, ButtonLook::Native, {95, 31}},
        {"borderless", true, true, false, wxLEFT, {0, 0}, true, ButtonLook::Native, {58, 23}},
        {"bitmap alone", false, false, true, wxLEFT, {0, 0}, false, ButtonLook::Classic, {20, 20}},
        {"bitmap alone, native",
         false,
         false,
         true,
         wxLEFT,
         {0, 0},
         false,
         ButtonLook::Native,
         {24, 24}},
        {"bitmap left of the label",
         true,
         false,
         true,
         wxLEFT,
         {-3, -3},
         false,
         ButtonLook::Classic,
         {101, 21}},
        {"bitmap above the label",
         true,
         false,
         true,
         wxTOP,
         {2, 1},
         false,
         ButtonLook::Classic,
         {95, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonBestSizeInput input;
        input.labelShown = c.label;
        input.labelExtent = wxSize(40, 13);
        input.charWidth = 6;
        input.exactFit = c.exactFit;
        input.defaultSize = wxSize(87, 23);
        input.hasImage = c.image;
        input.bitmap = wxSize(16, 16);
        input.direction = c.direction;
        input.margin = c.margin;
        input.borderless = c.borderless;
        input.look = c.look;
        // These margins matter only for a native button with a border. There the frame adds 8
        // instead of 4, so 87 x 23 becomes 95 x 31 and a bare bitmap 24 x 24, while the borderless
        // row adds nothing and keeps its exact-fit 58 x 23.
        input.nativeContentMargins = wxSize(6, 6);
        EXPECT_EQ(buttonBestSize(input), c.expected);
    }
}
