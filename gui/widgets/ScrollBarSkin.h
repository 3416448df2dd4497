#pragma once
// korr::gui::wx::ScrollBarSkin: the flat look the toolkit draws scroll bars
// in under a custom theme: a track in the theme's colour, an arrow button at
// each end with a vector glyph, and a thumb narrowed across the bar. The
// geometry is pure integer arithmetic (products in 64 bits, divisions
// truncating toward zero, a zero or negative divisor giving 0); the colours
// and glyphs are tables; the painter draws one skin on a device context.
//
// The colour table and the glyph caches are made on first use, for the theme
// in force then, and kept for the life of the program. Main thread only (the
// caches and the painter); the geometry and the tables are plain functions.
#include "gui/graphics/Icon.h"

#include <array>
#include <cstdint>
#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;

namespace korr::gui::wx {

// Roles in the colour table.
enum ScrollBarColour
{
    kScrollBarTrack = 0, // also the corner between two bars
    kScrollBarThumb = 1,
    kScrollBarThumbHover = 2,
    kScrollBarThumbPressed = 3,
    kScrollBarArrow = 4,
    kScrollBarArrowHover = 5,
};

using ScrollBarColours = std::array<wxColour, 6>;

// The table for the dark theme or for every other theme. The thumb in every
// state and the arrows stand out from the track by at least 3:1.
ScrollBarColours scrollBarColourTable(bool dark);
// The table of the theme in force (the dark one while isDarkTheme holds),
// each built once: a bar painted after a change of theme takes the new one.
const ScrollBarColours& scrollBarColours();

enum class ScrollBarGlyph
{
    Left,
    Right,
    Up,
    Down
};

// The glyph's path data in a 16 x 16 box.
const char* scrollBarGlyphPath(ScrollBarGlyph glyph);
// The glyph filled in a colour: a 16 x 16 vector icon drawn at any display
// scale, transparent around the path. Each glyph keeps one icon per colour.
Icon scrollBarGlyphIcon(ScrollBarGlyph glyph, const wxColour& colour);

struct ScrollBarSkin
{
    // The whole bar in the drawing window's coordinates.
    wxRect rect;
    // wxHORIZONTAL (4) or wxVERTICAL (8).
    int orientation = wxVERTICAL;
    int position = 0;
    int minimum = 0;
    int maximum = 0;
    int page = 100;
    // The thumb is being dragged: drawn pressed, at dragOffset.
    bool pressed = false;
    // The thumb's pixel offset along the track while dragging.
    int dragOffset = -1;

    bool isVertical() const { return orientation == wxVERTICAL; }
    // The arrows are squares as wide as the bar is thick.
    int arrowSize() const;
    wxRect decrementArrow() const;
    wxRect incrementArrow() const;
    // The bar without the arrows; a bar too short for that gets a track of
    // min(length, arrow size) + 1 centred in it.
    wxRect track() const;
    // Positions the range counts (maximum - minimum + 1, at least 1).
    std::int64_t count() const;
    int trackLength() const;
    // The track length in proportion to the page, at least half the rect's
    // width (of a horizontal bar: half its length).
    int thumbLength() const;
    int thumbOffset() const;
    wxRect thumb() const;
    // The track from its start to the thumb's first pixel, and from the
    // thumb's last pixel to its end (both inclusive).
    wxRect pageBefore() const;
    wxRect pageAfter() const;
    // The drag arithmetic, in the thumb length without its lower bound.
    int positionToPixel(int position) const;
    int pixelToPosition(int pixel) const;
    int maxPixel() const;
    bool scrollable() const;
};

// Draws the skin; `mouse` is the pointer in the same coordinates (hover
// looks), `scalePercent` the resolution the arrow glyphs are drawn at (they
// keep their 16 x 16 logical box). A skin that cannot scroll draws nothing.
void paintScrollBarSkin(wxDC& dc, const ScrollBarSkin& skin, const wxPoint& mouse,
                        int scalePercent);

} // namespace korr::gui::wx
