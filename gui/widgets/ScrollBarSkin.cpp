#include "gui/widgets/ScrollBarSkin.h"

#include "gui/graphics/AppGraphics.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace korr::gui::wx {

ScrollBarColours scrollBarColourTable(bool dark)
{
    if (dark)
        return {wxColour(62, 62, 66),    wxColour(104, 104, 104), wxColour(158, 158, 158),
                wxColour(239, 235, 239), wxColour(158, 158, 158), wxColour(28, 151, 234)};
    return {wxColour(232, 232, 232), wxColour(210, 210, 210), wxColour(134, 134, 134),
            wxColour(134, 134, 134), wxColour(134, 134, 134), wxColour(134, 134, 134)};
}

const ScrollBarColours& scrollBarColours()
{
    static const ScrollBarColours colours = scrollBarColourTable(isDarkTheme());
    return colours;
}

const char* scrollBarGlyphPath(ScrollBarGlyph glyph)
{
    switch (glyph) {
    case ScrollBarGlyph::Left:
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

std::vector<wxPoint2DDouble> glyphPathPoints(const char* data)
{
    std::vector<wxPoint2DDouble> points;
    if (!data)
        return points;
    const char* p = data;
    const char* const end = data + std::strlen(data);
    auto skipSeparators = [&] {
        while (p != end && (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    auto number = [&](double& value) {
        skipSeparators();
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || next == p)
            return false;
        p = next;
        return true;
    };
    char command = 0;
    wxPoint2DDouble current(0, 0);
    for (;;) {
        skipSeparators();
        if (p == end)
            return {}; // never closed
        const char c = *p;
        if (c == 'z' || c == 'Z') {
            ++p;
            skipSeparators();
            if (p != end || points.empty())
                return {};
            return points;
        }
        if (std::strchr("mMlL", c) && c != 0) {
            // One figure only: a second move starts another.
            if ((c == 'm' || c == 'M') && !points.empty())
                return {};
            command = c;
            ++p;
            continue;
        }
        if (!command)
            return {};
        double x = 0;
        double y = 0;
        if (!number(x) || !number(y))
            return {};
        const bool relative = command == 'm' || command == 'l';
        current = relative ? current + wxPoint2DDouble(x, y) : wxPoint2DDouble(x, y);
        points.push_back(current);
        // A move's further pairs are lines.
        if (command == 'm')
            command = 'l';
        else if (command == 'M')
            command = 'L';
    }
}

namespace {

wxBitmap drawGlyph(ScrollBarGlyph glyph, const wxColour& colour, int scalePercent)
{
    const int side = std::max(1, 16 * scalePercent / 100);
    wxImage image(side, side);
    image.SetRGB(wxRect(0, 0, side, side), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    std::memset(image.GetAlpha(), 0, std::size_t(side) * std::size_t(side));
    const std::vector<wxPoint2DDouble> points = glyphPathPoints(scrollBarGlyphPath(glyph));
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc && !points.empty()) {
            const double scale = scalePercent / 100.0;
            wxGraphicsPath path = gc->CreatePath();
            path.MoveToPoint(points[0].m_x * scale, points[0].m_y * scale);
            for (std::size_t i = 1; i < points.size(); ++i)
                path.AddLineToPoint(points[i].m_x * scale, points[i].m_y * scale);
            path.CloseSubpath();
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(colour));
            gc->FillPath(path);
        }
    } // the context writes the drawing back into the image here
    return wxBitmap(image, 32);
}

} // namespace

wxBitmap scrollBarGlyphBitmap(ScrollBarGlyph glyph, const wxColour& colour, int scalePercent)
{
    using Key = std::tuple<int, std::uint32_t, int>;
    static std::map<Key, wxBitmap> cache;
    const std::uint32_t rgba = (std::uint32_t(colour.Red()) << 24) |
                               (std::uint32_t(colour.Green()) << 16) |
                               (std::uint32_t(colour.Blue()) << 8) | colour.Alpha();
    const Key key(int(glyph), rgba, scalePercent);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, drawGlyph(glyph, colour, scalePercent)).first;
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
    return minimum < maximum ? std::int64_t(maximum) - minimum + 1 : 1;
}

int ScrollBarSkin::trackLength() const
{
    const wxRect t = track();
    return isVertical() ? t.height : t.width;
}

int ScrollBarSkin::thumbLength() const
{
    return std::max(mulDiv(trackLength(), page, count()), rect.width / 2);
}

int ScrollBarSkin::thumbOffset() const
{
    if (pressed)
        return dragOffset;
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
    const int e0 = mulDiv(length, page, count());
    return mulDiv(length - e0, std::int64_t(p) - minimum, count() - page);
}

int ScrollBarSkin::pixelToPosition(int pixel) const
{
    const int length = trackLength();
    const int e0 = mulDiv(length, page, count());
    if (length - e0 <= 0)
        return 0;
    return mulDiv(count() - page, pixel, length - e0) + minimum;
}

int ScrollBarSkin::maxPixel() const
{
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
    if (vertical) {
        if (decrement)
            glyph.height = std::min(glyph.GetBottom(), track.y - 1) - glyph.y + 1;
        else {
            const int top = std::max(glyph.y, track.GetBottom() + 1);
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

void paintScrollBarSkin(wxDC& dc, const ScrollBarSkin& skin, const wxPoint& mouse,
                        int scalePercent)
{
    if (!skin.scrollable())
        return;
    const ScrollBarColours& colours = scrollBarColours();
    const bool vertical = skin.isVertical();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours[kScrollBarTrack]));
    dc.DrawRectangle(skin.rect);

    const wxRect track = skin.track();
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
            const wxColour& colour = colours[arrow.rect.Contains(mouse) ? kScrollBarArrowHover
                                                                         : kScrollBarArrow];
            const wxBitmap bitmap = scrollBarGlyphBitmap(arrow.glyph, colour, scalePercent);
            const wxRect placed(arrow.rect.x + (arrow.rect.width - bitmap.GetWidth()) / 2,
                                arrow.rect.y + (arrow.rect.height - bitmap.GetHeight()) / 2,
                                bitmap.GetWidth(), bitmap.GetHeight());
            const wxRect visible = offTrack(placed, track, vertical, arrow.decrement);
            if (visible.width <= 0 || visible.height <= 0)
                continue;
            const bool trimmed = visible != placed;
            if (trimmed)
                dc.SetClippingRegion(visible);
            dc.DrawBitmap(bitmap, placed.x, placed.y, true);
            if (trimmed)
                dc.DestroyClippingRegion();
        }
    }

    wxRect thumb = skin.thumb();
    if (vertical)
        thumb.Inflate(-skin.rect.width / 5, 0);
    else
        thumb.Inflate(0, -skin.rect.height / 5);
    const int role = skin.pressed               ? kScrollBarThumbPressed
                     : thumb.Contains(mouse)     ? kScrollBarThumbHover
                                                 : kScrollBarThumb;
    dc.SetBrush(wxBrush(colours[role]));
    dc.DrawRectangle(thumb);
}

} // namespace korr::gui::wx
