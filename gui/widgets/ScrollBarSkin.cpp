/*
 * Computes where the parts of a scroll bar lie and paints them. The rectangles build on each
 * other: arrowSize gives the track, the track gives the thumb's length and offset, and the thumb
 * splits the track into two page regions. Painting and hit testing share these functions, so a
 * change to one moves both. Dragging has its own pair, positionToPixel and pixelToPosition, which
 * must keep using the same proportional length. Colours and glyph icons come from tables kept in
 * function statics.
 */
#include "gui/widgets/ScrollBarSkin.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/SvgDocument.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <wx/bitmap.h>
#include <wx/dc.h>

namespace korr::gui::wx {

// The entries stand in the order of the ScrollBarColour enumerators, which index the array: track,
// thumb, thumb hover, thumb pressed, arrow, arrow hover.
ScrollBarColours scrollBarColourTable(bool dark)
{
    // The thumb in every state and the arrow glyphs stand out from the track
    // by at least 3:1 (the contrast asked of the parts of a control), so the
    // bar reads at a glance; hover and pressed go further from the track.
    if (dark)
        return {wxColour(62, 62, 66),    wxColour(144, 144, 144), wxColour(176, 176, 176),
                wxColour(239, 235, 239), wxColour(176, 176, 176), wxColour(28, 151, 234)};
    return {wxColour(232, 232, 232), wxColour(128, 128, 128), wxColour(104, 104, 104),
            wxColour(80, 80, 80),    wxColour(104, 104, 104), wxColour(80, 80, 80)};
}

const ScrollBarColours& scrollBarColours()
{
    static const ScrollBarColours light = scrollBarColourTable(false);
    static const ScrollBarColours dark = scrollBarColourTable(true);
    // The theme is asked on each call while both tables stay in place, so a returned reference
    // remains valid after a theme change.
    return isDarkTheme() ? dark : light;
}

const char* scrollBarGlyphPath(ScrollBarGlyph glyph)
{
    switch (glyph) {
    case ScrollBarGlyph::Left:
        // Relative steps from a start point: 11,3 goes to 6,8 and then 11,13, a triangle with its
        // tip at the left. The other glyphs are built the same way.
        return "m 11,3 -5,5 5,5 z";
    case ScrollBarGlyph::Right:
        return "m 5,3 5,5 -5,5 z";
    case ScrollBarGlyph::Up:
        return "m 3,11 5,-5 5,5 z";
    case ScrollBarGlyph::Down:
        return "m 3,5 5,5 5,-5 z";
    }
    return "";
}

Icon scrollBarGlyphIcon(ScrollBarGlyph glyph, const wxColour& colour)
{
    static std::map<std::pair<int, std::uint32_t>, Icon> cache;
    // Packs the colour into one integer so it can be part of the map key: an opaque (80, 80, 80)
    // becomes 0x505050FF. Alpha is included, so colours differing only in opacity get separate
    // icons.
    const std::uint32_t rgba = (std::uint32_t(colour.Red()) << 24) |
                               (std::uint32_t(colour.Green()) << 16) |
                               (std::uint32_t(colour.Blue()) << 8) | colour.Alpha();
    const auto key = std::make_pair(int(glyph), rgba);
    auto found = cache.find(key);
    if (found == cache.end()) {
        auto document = std::make_unique<SvgDocument>();
        document->setViewBox(wxRect2DDouble(0, 0, 16, 16));
        document->setPathData(scrollBarGlyphPath(glyph), colour);
        // Names the drawing by its path and colour, the two things that change its pixels.
        const std::string identity = std::string("scroll-bar-glyph:") + scrollBarGlyphPath(glyph) +
                                     ":" + std::to_string(rgba);
        found =
            cache
                .emplace(key,
                         Icon(std::make_shared<IconSourceSvg>(std::move(document), 16, identity)))
                .first;
    }
    return found->second;
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// a * b / c in 64 bits, 0 for a divisor that is not positive.
int mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c <= 0)
        return 0;
    return int(a * b / c);
}

} // namespace

int ScrollBarSkin::arrowSize() const
{
    return isVertical() ? rect.width : rect.height;
}

wxRect ScrollBarSkin::decrementArrow() const
{
    const int s = arrowSize();
    return wxRect(rect.x, rect.y, s, s);
}

wxRect ScrollBarSkin::incrementArrow() const
{
    const int s = arrowSize();
    if (isVertical())
        return wxRect(rect.x, rect.y + rect.height - s, s, s);
    return wxRect(rect.x + rect.width - s, rect.y, s, s);
}

wxRect ScrollBarSkin::track() const
{
    const int s = arrowSize();
    if (isVertical()) {
        // The arrows must leave at least one arrow's length between them. A vertical bar of 16 x
        // 200 gets a track of 168 from y 16. One of 16 x 40 would leave only 8, so it gets a
        // centred track from y 12, 17 high, which overlaps both arrows.
        if (rect.height - 2 * s >= s)
            return wxRect(rect.x, rect.y + s, rect.width, rect.height - 2 * s);
        const int length = std::min(rect.height, s);
        return wxRect(rect.x, rect.y + (rect.height - length) / 2, rect.width, length + 1);
    }
    if (rect.width - 2 * s >= s)
        return wxRect(rect.x + s, rect.y, rect.width - 2 * s, rect.height);
    const int length = std::min(rect.width, s);
    return wxRect(rect.x + (rect.width - length) / 2, rect.y, length + 1, rect.height);
}

std::int64_t ScrollBarSkin::count() const
{
    // Widened before subtracting, since the span of two ints may not fit an int. 0 to 100 counts
    // 101; an empty or reversed range counts 1, which keeps the divisor in thumbLength positive.
    return minimum < maximum ? std::int64_t(maximum) - minimum + 1 : 1;
}

int ScrollBarSkin::trackLength() const
{
    const wxRect t = track();
    return isVertical() ? t.height : t.width;
}

int ScrollBarSkin::thumbLength() const
{
    // With a track of 168, a page of 20 and a count of 101 the thumb is 33 long. With a count of
    // 10001 the proportion truncates to 0, and a bar 16 wide falls back to 8.
    return std::max(mulDiv(trackLength(), page, count()), rect.width / 2);
}

int ScrollBarSkin::thumbOffset() const
{
    // A pressed skin ignores position altogether, so code that wants the thumb at its position has
    // to clear the flag first.
    if (pressed)
        return dragOffset;
    // Spreads the free track over the positions the thumb can take: with 168 - 33 = 135 free
    // pixels and 101 - 20 = 81 steps, position 40 lies at 66. A page as large as the count makes
    // the divisor 0 and the offset 0.
    return mulDiv(trackLength() - thumbLength(), std::int64_t(position) - minimum, count() - page);
}

wxRect ScrollBarSkin::thumb() const
{
    wxRect t = track();
    if (isVertical()) {
        t.y += thumbOffset();
        t.height = thumbLength();
    } else {
        t.x += thumbOffset();
        t.width = thumbLength();
    }
    return t;
}

wxRect ScrollBarSkin::pageBefore() const
{
    wxRect t = track();
    const wxRect th = thumb();
    if (isVertical())
        t.height = th.y - t.y + 1;
    else
        t.width = th.x - t.x + 1;
    return t;
}

wxRect ScrollBarSkin::pageAfter() const
{
    wxRect t = track();
    const wxRect th = thumb();
    if (isVertical()) {
        // The region starts on the thumb's last pixel. For a track from 16 to 183 and a thumb from
        // 82 to 114 it covers 114 to 183, 70 pixels. The length is worked out before the start is
        // overwritten, because it needs the old start.
        const int last = th.y + th.height - 1;
        t.height = t.y + t.height - last;
        t.y = last;
    } else {
        const int last = th.x + th.width - 1;
        t.width = t.x + t.width - last;
        t.x = last;
    }
    return t;
}

int ScrollBarSkin::positionToPixel(int p) const
{
    const int length = trackLength();
    // The proportional thumb length without the minimum that thumbLength applies. pixelToPosition
    // uses the same value, so the two conversions undo each other apart from truncation.
    const int e0 = mulDiv(length, page, count());
    return mulDiv(length - e0, std::int64_t(p) - minimum, count() - page);
}

int ScrollBarSkin::pixelToPosition(int pixel) const
{
    const int length = trackLength();
    const int e0 = mulDiv(length, page, count());
    // A page that fills the track leaves no pixels to drag over, so there is nothing to divide by.
    if (length - e0 <= 0)
        return 0;
    return mulDiv(count() - page, pixel, length - e0) + minimum;
}

int ScrollBarSkin::maxPixel() const
{
    // At this position the numerator and the divisor in positionToPixel are equal, so the result
    // is the whole free length: for 0 to 100 with a page of 20, position 81 gives 135 of 135
    // pixels.
    return positionToPixel(maximum - page + 1);
}

bool ScrollBarSkin::scrollable() const
{
    return maximum != minimum && maximum >= page;
}

// ---------------------------------------------------------------------------
// Painting

namespace {

// The part of a glyph's rectangle that stays off the track: an arrow's glyph
// never covers the track, so it is cut where it would.
wxRect offTrack(wxRect glyph, const wxRect& track, bool vertical, bool decrement)
{
    // Only the side facing the track is cut. A glyph lying wholly on the track comes back with a
    // zero or negative size, which the caller has to test for.
    if (vertical) {
        if (decrement)
            glyph.height = std::min(glyph.GetBottom(), track.y - 1) - glyph.y + 1;
        else {
            const int top = std::max(glyph.y, track.GetBottom() + 1);
            // GetBottom() depends on y, so the height is taken before y moves.
            glyph.height = glyph.GetBottom() - top + 1;
            glyph.y = top;
        }
    } else {
        if (decrement)
            glyph.width = std::min(glyph.GetRight(), track.x - 1) - glyph.x + 1;
        else {
            const int left = std::max(glyph.x, track.GetRight() + 1);
            glyph.width = glyph.GetRight() - left + 1;
            glyph.x = left;
        }
    }
    return glyph;
}

} // namespace

void paintScrollBarSkin(wxDC& dc, const ScrollBarSkin& skin, const wxPoint& mouse, int scalePercent)
{
    if (!skin.scrollable())
        return;
    const ScrollBarColours& colours = scrollBarColours();
    const bool vertical = skin.isVertical();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours[kScrollBarTrack]));
    // Fills the whole bar, including the ground behind the arrows; glyphs and thumb are then drawn
    // over it, the thumb last.
    dc.DrawRectangle(skin.rect);

    const wxRect track = skin.track();
    // A bar shorter than it is thick has no room for its square arrows and shows only track and
    // thumb.
    const bool longEnough =
        vertical ? skin.rect.height >= skin.rect.width : skin.rect.width >= skin.rect.height;
    if (track.width > 0 && track.height > 0 && longEnough) {
        struct Arrow
        {
            wxRect rect;
            ScrollBarGlyph glyph;
            bool decrement;
        };
        const Arrow arrows[] = {
            {skin.decrementArrow(), vertical ? ScrollBarGlyph::Up : ScrollBarGlyph::Left, true},
            {skin.incrementArrow(), vertical ? ScrollBarGlyph::Down : ScrollBarGlyph::Right,
             false}};
        for (const Arrow& arrow : arrows) {
            const wxColour& colour =
                colours[arrow.rect.Contains(mouse) ? kScrollBarArrowHover : kScrollBarArrow];
            const wxBitmap bitmap = scrollBarGlyphIcon(arrow.glyph, colour).bitmap(scalePercent);
            if (!bitmap.IsOk())
                continue;
            // The bitmap carries its scale: it covers its logical size.
            const wxSize size(int(bitmap.GetLogicalWidth()), int(bitmap.GetLogicalHeight()));
            // Centres the glyph, which may overhang a thin bar's arrow. In a vertical bar 12 wide
            // a 16 pixel glyph starts at -2 and ends at 13, while the track starts at 12, so
            // offTrack cuts two rows.
            const wxRect placed(arrow.rect.x + (arrow.rect.width - size.x) / 2,
                                arrow.rect.y + (arrow.rect.height - size.y) / 2, size.x, size.y);
            const wxRect visible = offTrack(placed, track, vertical, arrow.decrement);
            if (visible.width <= 0 || visible.height <= 0)
                continue;
            const bool trimmed = visible != placed;
            if (trimmed)
                dc.SetClippingRegion(visible);
            dc.DrawBitmap(bitmap, placed.x, placed.y, true);
            // Removed at once, or the next glyph and the thumb would be clipped too.
            if (trimmed)
                dc.DestroyClippingRegion();
        }
    }

    wxRect thumb = skin.thumb();
    // Takes a fifth of the thickness off each side: 16 wide gives 3 per side and a thumb 10 wide.
    // Hover is tested against this narrowed shape, while presses use the full thickness of
    // skin.thumb().
    if (vertical)
        thumb.Inflate(-skin.rect.width / 5, 0);
    else
        thumb.Inflate(0, -skin.rect.height / 5);
    // Pressed comes before hover, since the pointer can leave the thumb during a drag.
    const int role = skin.pressed            ? kScrollBarThumbPressed
                     : thumb.Contains(mouse) ? kScrollBarThumbHover
                                             : kScrollBarThumb;
    dc.SetBrush(wxBrush(colours[role]));
    dc.DrawRectangle(thumb);
}

} // namespace korr::gui::wx
