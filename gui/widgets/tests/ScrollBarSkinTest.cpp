// The skinned scroll bar's look: the geometry of track, arrows and thumb, the
// drag arithmetic, the colour tables and glyph paths (plain functions), and
// what the painter puts on a memory context.
#include "gui/widgets/ScrollBarSkin.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <limits>
#include <string>

using namespace korr::gui::wx;

namespace {

ScrollBarSkin makeSkin(int orientation, wxRect rect, int position, int maximum, int page)
{
    ScrollBarSkin s;
    s.orientation = orientation;
    s.rect = rect;
    s.position = position;
    s.maximum = maximum;
    s.page = page;
    return s;
}

} // namespace

TEST(ScrollBarSkinTest, ArrowsAreSquaresAtTheEndsAndTheTrackLiesBetween)
{
    struct Case
    {
        const char* name;
        ScrollBarSkin skin;
        wxRect decrement, increment, track;
    };
    const Case cases[] = {
        {"vertical 17 x 300",
         makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100, 10),
         {0, 0, 17, 17},
         {0, 283, 17, 17},
         {0, 17, 17, 266}},
        {"horizontal, offset",
         makeSkin(wxHORIZONTAL, {5, 7, 300, 17}, 0, 100, 10),
         {5, 7, 17, 17},
         {288, 7, 17, 17},
         {22, 7, 266, 17}},
        // Too short for the arrows: the track is as long as an arrow (or the
        // bar), centred, one pixel longer.
        {"vertical 17 x 40",
         makeSkin(wxVERTICAL, {0, 0, 17, 40}, 0, 100, 10),
         {0, 0, 17, 17},
         {0, 23, 17, 17},
         {0, 11, 17, 18}},
        {"vertical 17 x 10",
         makeSkin(wxVERTICAL, {0, 0, 17, 10}, 0, 100, 10),
         {0, 0, 17, 17},
         {0, -7, 17, 17},
         {0, 0, 17, 11}},
        {"horizontal 30 x 17",
         makeSkin(wxHORIZONTAL, {0, 0, 30, 17}, 0, 100, 10),
         {0, 0, 17, 17},
         {13, 0, 17, 17},
         {6, 0, 18, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.skin.decrementArrow(), c.decrement);
        EXPECT_EQ(c.skin.incrementArrow(), c.increment);
        EXPECT_EQ(c.skin.track(), c.track);
    }
}

TEST(ScrollBarSkinTest, ThumbFollowsThePositionAndKeepsItsLowerBound)
{
    struct Case
    {
        const char* name;
        ScrollBarSkin skin;
        wxRect thumb;
    };
    // Track 266 long; range 0..100 counts 101 positions.
    const Case cases[] = {
        {"top", makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100, 10), {0, 17, 17, 26}},
        // (266 - 26) * 50 / 91 = 131
        {"middle", makeSkin(wxVERTICAL, {0, 0, 17, 300}, 50, 100, 10), {0, 148, 17, 26}},
        {"last", makeSkin(wxVERTICAL, {0, 0, 17, 300}, 91, 100, 10), {0, 257, 17, 26}},
        // A tiny page still gives half the bar's thickness.
        {"tiny page", makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100000, 1), {0, 17, 17, 8}},
        // A horizontal bar's lower bound is half its length.
        {"horizontal 300", makeSkin(wxHORIZONTAL, {0, 0, 300, 17}, 0, 100, 10), {17, 0, 150, 17}},
        // The page covers the range: no divisor, the thumb stays at the start.
        {"page over range", makeSkin(wxVERTICAL, {0, 0, 17, 300}, 30, 100, 200), {0, 17, 17, 526}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.skin.thumb(), c.thumb);
    }

    // While pressed the thumb is where the drag put it.
    ScrollBarSkin dragged = makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100, 10);
    dragged.pressed = true;
    dragged.dragOffset = 77;
    EXPECT_EQ(dragged.thumb().y, 17 + 77);
}

TEST(ScrollBarSkinTest, PageRegionsIncludeTheThumbsEdgePixels)
{
    const ScrollBarSkin s = makeSkin(wxVERTICAL, {0, 0, 17, 300}, 50, 100, 10);
    ASSERT_EQ(s.thumb(), wxRect(0, 148, 17, 26));
    EXPECT_EQ(s.pageBefore(), wxRect(0, 17, 17, 132)); // 17 .. 148
    EXPECT_EQ(s.pageAfter(), wxRect(0, 173, 17, 110)); // 173 .. 282
    const ScrollBarSkin h = makeSkin(wxHORIZONTAL, {0, 0, 300, 17}, 0, 100, 10);
    EXPECT_EQ(h.pageBefore(), wxRect(17, 0, 1, 17));
    EXPECT_EQ(h.pageAfter(), wxRect(166, 0, 117, 17));
}

TEST(ScrollBarSkinTest, DragArithmeticMapsPixelsAndPositionsAndSurvivesZeroDivisors)
{
    // Track 266, e0 = 266 * 10 / 101 = 26, 240 pixels for 91 steps.
    const ScrollBarSkin s = makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100, 10);
    struct Case
    {
        int position;
        int pixel;
    };
    const Case cases[] = {{0, 0}, {1, 2}, {45, 118}, {91, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(s.positionToPixel(c.position), c.pixel);
    }
    EXPECT_EQ(s.pixelToPosition(0), 0);
    EXPECT_EQ(s.pixelToPosition(118), 44);
    EXPECT_EQ(s.pixelToPosition(240), 91);
    EXPECT_EQ(s.maxPixel(), 240);

    // A minimum moves both scales.
    ScrollBarSkin shifted = s;
    shifted.minimum = 10;
    shifted.maximum = 110;
    EXPECT_EQ(shifted.positionToPixel(55), 118);
    EXPECT_EQ(shifted.pixelToPosition(118), 54);

    // count - page <= 0 and L - e0 <= 0 give 0, never a division.
    const ScrollBarSkin full = makeSkin(wxVERTICAL, {0, 0, 17, 300}, 5, 100, 101);
    EXPECT_EQ(full.positionToPixel(50), 0);
    EXPECT_EQ(full.thumbOffset(), 0);
    EXPECT_EQ(full.pixelToPosition(50), 0);
    // Extreme values stay in 64 bits.
    const ScrollBarSkin huge =
        makeSkin(wxVERTICAL, {0, 0, 17, 300}, std::numeric_limits<int>::max() / 2,
             std::numeric_limits<int>::max() - 1, 1000);
    EXPECT_GE(huge.positionToPixel(huge.position), 0);
    EXPECT_LE(huge.positionToPixel(huge.position), 266);
}

TEST(ScrollBarSkinTest, ScrollableNeedsARangeAtLeastAPageLong)
{
    struct Case
    {
        int minimum, maximum, page;
        bool scrollable;
    };
    const Case cases[] = {
        {0, 0, 0, false},     {0, 100, 10, true}, {0, 100, 100, true},
        {0, 100, 101, false}, {5, 5, 1, false},
    };
    for (const Case& c : cases) {
        ScrollBarSkin s;
        s.minimum = c.minimum;
        s.maximum = c.maximum;
        s.page = c.page;
        EXPECT_EQ(s.scrollable(), c.scrollable) << c.minimum << " " << c.maximum << " " << c.page;
    }
}

TEST(ScrollBarSkinTest, ThumbAndArrowsStandOutFromTheTrackInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ScrollBarColours table = scrollBarColourTable(dark);
        const wxColour& track = table[kScrollBarTrack];
        // The parts of a control read at 3:1 or more against what is
        // around them, in every state.
        for (const int role : {kScrollBarThumb, kScrollBarThumbHover, kScrollBarThumbPressed,
                               kScrollBarArrow, kScrollBarArrowHover}) {
            SCOPED_TRACE(role);
            EXPECT_GE(korr::testing::contrastRatio(table[role], track), 3.0);
        }
        // Hover and pressed move further from the track than the resting
        // thumb, so the state shows.
        const double resting = korr::testing::contrastRatio(table[kScrollBarThumb], track);
        EXPECT_GT(korr::testing::contrastRatio(table[kScrollBarThumbHover], track), resting);
        EXPECT_GT(korr::testing::contrastRatio(table[kScrollBarThumbPressed], track), resting);
        // The glyph takes the thumb's hover colour.
        EXPECT_EQ(table[kScrollBarArrow], table[kScrollBarThumbHover]);
    }
    // The dark theme keeps its dark track, the others their light one.
    EXPECT_EQ(scrollBarColourTable(true)[kScrollBarTrack], wxColour(62, 62, 66));
    EXPECT_EQ(scrollBarColourTable(false)[kScrollBarTrack], wxColour(232, 232, 232));
}

TEST(ScrollBarSkinTest, GlyphsAreFilledTrianglesInTheirColourOncePerColour)
{
    struct Case
    {
        ScrollBarGlyph glyph;
        const char* path;
        wxPoint inside;  // at 100 %
        wxPoint outside; // the mirrored point, off the triangle
    };
    const Case cases[] = {
        {ScrollBarGlyph::Left, "m 11,3 -5,5 5,5 z", {9, 8}, {13, 8}},
        {ScrollBarGlyph::Right, "m 5,3 5,5 -5,5 z", {6, 8}, {2, 8}},
        {ScrollBarGlyph::Up, "m 3,11 5,-5 5,5 z", {8, 9}, {8, 4}},
        {ScrollBarGlyph::Down, "m 3,5 5,5 5,-5 z", {8, 6}, {8, 12}},
    };
    const wxColour blue(28, 151, 234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(scrollBarGlyphPath(c.glyph), c.path);
        const Icon icon = scrollBarGlyphIcon(c.glyph, blue);
        EXPECT_EQ(icon.drawingSource(), scrollBarGlyphIcon(c.glyph, blue).drawingSource());
        EXPECT_NE(icon.drawingSource(),
                  scrollBarGlyphIcon(c.glyph, wxColour(134, 134, 134)).drawingSource());
        for (int scale : {100, 200}) {
            SCOPED_TRACE(scale);
            const wxBitmap bitmap = icon.bitmap(scale);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_EQ(bitmap.GetSize(), wxSize(16, 16) * scale / 100);
            wxImage image = bitmap.ConvertToImage();
            ASSERT_TRUE(image.HasAlpha());
            const wxPoint in = c.inside * scale / 100;
            const wxPoint out = c.outside * scale / 100;
            EXPECT_EQ(image.GetAlpha(in.x, in.y), 255);
            EXPECT_EQ(wxColour(image.GetRed(in.x, in.y), image.GetGreen(in.x, in.y),
                               image.GetBlue(in.x, in.y)),
                      blue);
            EXPECT_EQ(image.GetAlpha(out.x, out.y), 0);
        }
    }
}

namespace {

// The skin painted on a bitmap first filled with a colour the skin never
// uses.
wxImage paintedSkin(const ScrollBarSkin& skin, wxPoint mouse = {-100, -100}, int scale = 100)
{
    wxBitmap bitmap(skin.rect.GetRight() + 1, skin.rect.GetBottom() + 1, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        paintScrollBarSkin(dc, skin, mouse, scale);
    }
    return bitmap.ConvertToImage();
}

wxColour skinPixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

int countSkinColour(const wxImage& image, const wxRect& area, const wxColour& colour)
{
    int n = 0;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            n += skinPixel(image, x, y) == colour;
    return n;
}

} // namespace

TEST(ScrollBarSkinTest, PainterDrawsTrackArrowsAndANarrowedThumb)
{
    const ScrollBarColours& colours = scrollBarColours();
    const ScrollBarSkin s = makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100, 10);
    const wxImage image = paintedSkin(s);
    // The thumb (y 17 .. 42) is 11 pixels wide, 3 pixels in from each side.
    EXPECT_EQ(skinPixel(image, 2, 30), colours[kScrollBarTrack]);
    EXPECT_EQ(skinPixel(image, 3, 30), colours[kScrollBarThumb]);
    EXPECT_EQ(skinPixel(image, 13, 30), colours[kScrollBarThumb]);
    EXPECT_EQ(skinPixel(image, 14, 30), colours[kScrollBarTrack]);
    EXPECT_EQ(skinPixel(image, 8, 100), colours[kScrollBarTrack]);
    // The up glyph's middle (8, 9) and the down glyph's (8, 290) in the arrow
    // colour.
    EXPECT_EQ(skinPixel(image, 8, 9), colours[kScrollBarArrow]);
    EXPECT_EQ(skinPixel(image, 8, 290), colours[kScrollBarArrow]);
    EXPECT_EQ(skinPixel(image, 1, 1), colours[kScrollBarTrack]);

    // Hover: the arrow under the mouse and the thumb under it.
    const wxImage hoverArrow = paintedSkin(s, {8, 2});
    EXPECT_EQ(skinPixel(hoverArrow, 8, 9), colours[kScrollBarArrowHover]);
    EXPECT_EQ(skinPixel(hoverArrow, 8, 290), colours[kScrollBarArrow]);
    const wxImage hoverThumb = paintedSkin(s, {8, 30});
    EXPECT_EQ(skinPixel(hoverThumb, 8, 30), colours[kScrollBarThumbHover]);

    // Pressed: drawn at the drag offset in the pressed colour.
    ScrollBarSkin pressed = s;
    pressed.pressed = true;
    pressed.dragOffset = 100;
    const wxImage dragged = paintedSkin(pressed, {8, 30});
    EXPECT_EQ(skinPixel(dragged, 8, 30), colours[kScrollBarTrack]);
    EXPECT_EQ(skinPixel(dragged, 8, 130), colours[kScrollBarThumbPressed]);

    // A glyph drawn for 200 % carries its scale: on a context of scale 1 it
    // covers the same 16 x 16 box, centred in the arrow.
    const wxImage doubled = paintedSkin(s, {-100, -100}, 200);
    EXPECT_EQ(skinPixel(doubled, 8, 9), colours[kScrollBarArrow]);
    EXPECT_EQ(skinPixel(doubled, 8, 290), colours[kScrollBarArrow]);
    EXPECT_EQ(skinPixel(doubled, 8, 4), colours[kScrollBarTrack]);
}

TEST(ScrollBarSkinTest, PainterLeavesAnUnscrollableSkinAndSkipsGlyphsOfAShortBar)
{
    const wxColour untouched(255, 0, 255);
    const wxImage none = paintedSkin(makeSkin(wxVERTICAL, {0, 0, 17, 300}, 0, 100, 101));
    EXPECT_EQ(countSkinColour(none, {0, 0, 17, 300}, untouched), 17 * 300);

    const ScrollBarColours& colours = scrollBarColours();
    const wxImage shortBar = paintedSkin(makeSkin(wxVERTICAL, {0, 0, 17, 10}, 0, 100, 10));
    EXPECT_EQ(countSkinColour(shortBar, {0, 0, 17, 10}, untouched), 0);
    if (colours[kScrollBarArrow] != colours[kScrollBarThumb]) {
        EXPECT_EQ(countSkinColour(shortBar, {0, 0, 17, 10}, colours[kScrollBarArrow]), 0);
    }
}
