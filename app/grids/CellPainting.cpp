/*
 * Computes the colours, sizes and style flags for painting grid cells from plain arguments, with
 * no state kept between calls. All mixing rests on channel, which blend runs per colour channel;
 * hitsColour, modelGridCellLook and finishCellColours build on blend and contrastingText.
 * modelGridCellLook picks a cell's colours and frames from its mode, while finishCellColours
 * changes a fill and text in place. Writing and reading the style text share one name table, so
 * the two directions agree.
 */
#include "app/grids/CellPainting.h"

#include "core/foundation/archive/Archive.h"

#include <algorithm>
#include <cmath>

namespace korr::cell_painting {

namespace {

struct StyleName
{
    int flag;
    const char* name;
};
// These strings are what text archives contain, so renaming one makes its flag drop out of files
// saved earlier. The row order sets the order in the written text.
constexpr StyleName kStyleNames[] = {
    {GridStyleDisplayAxes, "MetaGridStyleDisplayAxes"},
    {GridStyleGradient, "MetaGridStyleGradient"},
    {GridStyleAutoSize, "MetaGridStyleAutoSize"},
};

std::uint8_t channel(double a, double b, double t)
{
    const double v = a + (b - a) * t;
    // The negated test also catches a NaN, whose conversion to an integer would be undefined.
    // Fractions are cut off: 10 to 20 at 0.55 gives 15.5, stored as 15.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return std::uint8_t(v);
}

} // namespace

Colour contrastingText(const Colour& c)
{
    const double lum = (0.587 * c.green + 0.299 * c.red) + 0.114 * c.blue;
    const int truncated = int(lum);
    // Pure green truncates to 149, and 255 - 149 = 106 gives black text; pure red truncates to 76,
    // and 179 gives white.
    if (255 - truncated < 128)
        return Colour{0, 0, 0, 255};
    return Colour{255, 255, 255, 255};
}

bool isBoldState(std::uint8_t state, bool boldSetting)
{
    // The mask drops the lock bit 0x80, so states 0x03 and 0x83 are treated alike.
    const int code = state & 0x1F;
    return boldSetting && code != 0 && code != 7;
}

int stateColourIndex(std::uint8_t state)
{
    const int code = state & 0x1F;
    return code >= 1 && code <= 7 ? code : 0;
}

Colour blend(const Colour& a, const Colour& b, double t)
{
    // t is not limited here: above 1 it overshoots b until a channel stops at 0 or 255, which is
    // why callers cap their weights first.
    return Colour{channel(a.red, b.red, t), channel(a.green, b.green, t),
                  channel(a.blue, b.blue, t), 255};
}

Colour hitsColour(const Colour& background, double hits)
{
    if (!(hits > 0.0))
        return Colour{background.red, background.green, background.blue, 255};
    return blend(background, Colour{255, 0, 0, 255}, std::min(1.0, hits));
}

int shadowSize(int dpiPercent)
{
    return dpiPercent * 32 / 100;
}

int shadowAlphaFromEdge(int i, int size)
{
    // With size 32 the alpha falls from 120 at pixel 0 to 3 at pixel 31. A size of 0 must not
    // reach the division.
    return size > 0 ? 120 * (size - i) / size : 0;
}

int shadowAlphaFromInnerEnd(int i, int size)
{
    return size > 0 ? 120 * i / size : 0;
}

int scrollBarThickness(int dpiPercent)
{
    return dpiPercent * 3 / 100;
}

std::array<Point, 3> cornerMark(int x, int y, int width, int height)
{
    const int right = x + width - 1;
    const int bottom = y + height - 1;
    // Both legs come from the height: a 40 x 20 cell at (0, 0) gives (39, 9), (29, 19) and (39,
    // 19).
    const int leg = height / 2;
    return {Point{right, bottom - leg}, Point{right - leg, bottom}, Point{right, bottom}};
}

double gradientPosition(double value, double minimum, double maximum)
{
    if (std::isnan(value) || std::isnan(minimum) || std::isnan(maximum))
        return std::nan("");
    const double span = maximum - minimum;
    if (span == 0.0) {
        // 0/0 names the missing value; any other value lies off one end.
        if (value == minimum)
            return std::nan("");
        return value < minimum ? 0.0 : 1.0;
    }
    // Halved when the span overflows, so that a range across the whole
    // double range still places its values.
    const double t = std::isfinite(span) && std::isfinite(value - minimum)
                         ? (value - minimum) / span
                         : (value * 0.5 - minimum * 0.5) / (maximum * 0.5 - minimum * 0.5);
    // Infinite limits can still end as infinity over infinity, and clamp would not turn that NaN
    // into a position.
    if (std::isnan(t))
        return std::nan("");
    return std::clamp(t, 0.0, 1.0);
}

String gridStyleText(int flags)
{
    String text;
    for (const StyleName& style : kStyleNames) {
        if (!(flags & style.flag))
            continue;
        if (!text.empty())
            text += "|";
        text += style.name;
    }
    return text;
}

int gridStyleFromText(const String& text)
{
    int flags = 0;
    const std::string utf8 = text.toUtf8();
    std::size_t start = 0;
    // The <= lets an empty last piece through, which matches no name; the loop ends because start
    // then becomes size + 1.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('|', start);
        if (end == std::string::npos)
            end = utf8.size();
        const std::string name = utf8.substr(start, end - start);
        for (const StyleName& style : kStyleNames)
            if (name == style.name)
                flags |= style.flag;
        start = end + 1;
    }
    return flags;
}

void archiveGridStyle(Archive& archive, int& flags)
{
    // The binary form keeps bits that have no name, whereas a text round trip loses them.
    if (archive.binary()) {
        std::int32_t value = flags;
        transfer(archive, value);
        flags = value;
        return;
    }
    String text = gridStyleText(flags);
    transferContent(archive, text);
    if (archive.loading())
        flags = gridStyleFromText(text);
}

ModelGridCellLook modelGridCellLook(const ModelGridCell& in)
{
    ModelGridCellLook out;
    const bool overlay = in.overlayWeight != 0.0;
    // Shown hits win over every colour mode, so neither the mode 5 mark nor the mode 3 selection
    // appears with them.
    if (in.hitsShown) {
        out.cell = hitsColour(in.background, in.hits);
        if (overlay)
            out.cell = blend(out.cell, in.overlayColour, std::min(1.0, in.overlayWeight));
        out.text = contrastingText(out.cell);
    } else if (in.colourMode == 5) {
        out.cell = in.valueColour;
        out.text = contrastingText(out.cell);
        out.mark = true;
        out.markColour = in.stateTextColour;
    } else if (in.colourMode == 3) {
        if (in.selected) {
            out.cell = in.stateTextColour;
            out.text = contrastingText(out.cell);
        } else {
            out.cell = overlay
                           ? blend(in.background, in.overlayColour, std::min(1.0, in.overlayWeight))
                           : in.background;
            out.text = in.stateTextColour;
            // A state colour equal to the fill, possibly only after the overlay blend, would make
            // the text invisible.
            if (out.text == out.cell)
                out.text = contrastingText(out.cell);
        }
    } else {
        out.cell = in.valueColour;
        out.text = contrastingText(out.cell);
    }
    out.lockFrame = (in.state & 0x80) != 0;
    out.overlayFrame = !out.lockFrame && overlay;
    return out;
}

bool hidesSecuredCells(std::uint32_t statusWord, int commsState, std::uint32_t address,
                       const std::vector<MemorySpan>& regions,
                       const std::vector<MemorySpan>& unsecurePages)
{
    if (!(statusWord & 1u) || commsState != 1)
        return false;
    const auto inside = [address](const MemorySpan& span) { return span.contains(address); };
    // An empty region list hides nothing, while an empty unsecure list exempts nothing.
    return std::any_of(regions.begin(), regions.end(), inside) &&
           std::none_of(unsecurePages.begin(), unsecurePages.end(), inside);
}

void finishCellColours(Colour& fill, Colour& text, double softWeight, double intensity,
                       bool contrast, bool enabled, const CellFinishColours& colours)
{
    const double weight = std::isfinite(softWeight) ? std::clamp(softWeight, 0.0, 1.0) : 0.0;
    // A positive weight takes this branch even at intensity 0, and the incoming text colour then
    // stays; the other branches replace it.
    if (weight > 0.0) {
        const double strength = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
        fill = blend(fill, colours.selection, weight * strength);
        text = blend(text, colours.selectedText, weight * strength);
    } else if (contrast && enabled) {
        text = contrastingText(fill);
    } else {
        text = colours.gridText;
    }
    // This runs last so that it also dims a soft selection.
    if (!enabled) {
        fill = blend(fill, colours.disabledFill, 0.5);
        text = blend(text, colours.disabledText, 0.5);
    }
}

} // namespace korr::cell_painting
