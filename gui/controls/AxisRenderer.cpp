/*
 * Paints the tick marks, labels and optional grid lines of a chart axis around a plot rectangle,
 * and measures the space its labels take. Drawing and measuring both walk the shared tick
 * generator: prepare() loads it with the range and pixel length and rewinds it, then next() yields
 * positions that tickCoordinate() turns into device coordinates. The walks share that one
 * generator, so they must run one after another, never nested. The font is taken from the device
 * context, so the caller selects it before drawing or measuring.
 */
#include "gui/controls/AxisRenderer.h"

#include <cstdlib>
#include <wx/dc.h>
#include <wx/pen.h>

namespace korr::gui::wx {

namespace {

wxColour toWx(const SmartColour& colour)
{
    const ColourRgba c = colour.colour();
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

} // namespace

// Puts the axis back to a plain linear one: a second range or logarithmic scale set earlier is
// dropped and has to be set again afterwards.
void AxisRenderer::setRange(const AxisRange& range)
{
    useSecondRange = false;
    logarithmic = false;
    firstRange = range;
    secondRange = AxisRange{0.0, 0.0};
    logScale = LogScale{};
}

bool AxisRenderer::prepare(wxDC& dc, const wxRect& rect)
{
    const AxisRange& range = useSecondRange ? secondRange : firstRange;
    // Written as a negated comparison so that a NaN bound is refused along with an empty or
    // reversed range.
    if (!(range.maximum - range.minimum > 0.0))
        return false;
    const int dimension = style.horizontal ? rect.width : rect.height;
    if (dimension <= 0)
        return false;
    AxisTickGenConfig config;
    // The largest offset inside the rectangle, not its size: 100 pixels give length 99, and
    // tickCoordinate() still accepts position 99.
    config.length = dimension - 1;
    config.font = dc.GetFont();
    config.timeFormat = timeFormat;
    config.horizontal = style.horizontal;
    config.logarithmic = logarithmic;
    config.minimum = range.minimum;
    config.maximum = range.maximum;
    ticks.configure(config);
    ticks.rewind();
    return true;
}

bool AxisRenderer::tickCoordinate(const wxRect& rect, int position, int& coordinate) const
{
    if (style.horizontal) {
        coordinate = rect.x + position;
        return coordinate <= rect.x + rect.width - 1;
    }
    // Positions count upwards from the bottom row: with y 10 and height 100, position 0 gives 109
    // and position 99 gives 10.
    coordinate = rect.y + rect.height - position - 1;
    return coordinate >= rect.y;
}

// The first pixel outside the rectangle on the axis side, so ticks of positive length never cover
// the plot.
int AxisRenderer::tickStart(const wxRect& rect) const
{
    if (style.horizontal)
        return style.opposite ? rect.y - 1 : rect.y + rect.height;
    return style.opposite ? rect.x + rect.width : rect.x - 1;
}

wxRect AxisRenderer::labelBox(const wxRect& rect, int coordinate, bool minor,
                              const wxSize& size) const
{
    const int start = tickStart(rect);
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    if (style.horizontal) {
        const int left = coordinate - w / 2;
        // Minor labels also use the major length here, which keeps all labels of a horizontal axis
        // on one line. With start 110, tick length 5 and gap 2 the top is 117.
        const int top = style.opposite ? start - h - style.majorTickLength - style.labelGap
                                       : start + style.majorTickLength + style.labelGap;
        return wxRect(left, top, w, h);
    }
    const int length = std::abs(minor ? style.minorTickLength : style.majorTickLength);
    const int top = coordinate - h / 2;
    const int left =
        style.opposite ? start + length + style.labelGap : start - length - style.labelGap - w;
    return wxRect(left, top, w, h);
}

void AxisRenderer::drawGrid(wxDC& dc, const wxRect& rect, bool minorPass)
{
    if (!prepare(dc, rect))
        return;
    dc.SetPen(wxPen(toWx(minorPass ? style.minorGridColour : style.majorGridColour), 1));
    bool minor = false;
    bool labelled = false;
    int position = 0;
    while (ticks.next(minor, labelled, position)) {
        int c = 0;
        if (minor != minorPass || !tickCoordinate(rect, position, c))
            continue;
        if (style.horizontal)
            dc.DrawLine(c, rect.y, c, rect.y + rect.height);
        else
            dc.DrawLine(rect.x, c, rect.x + rect.width, c);
    }
}

void AxisRenderer::drawTicks(wxDC& dc, const wxRect& rect)
{
    if (!prepare(dc, rect))
        return;
    dc.SetPen(wxPen(toWx(style.tickColour), 1));
    const int start = tickStart(rect);
    bool minor = false;
    bool labelled = false;
    int position = 0;
    while (ticks.next(minor, labelled, position)) {
        int c = 0;
        if (!tickCoordinate(rect, position, c))
            continue;
        int length = minor ? style.minorTickLength : style.majorTickLength;
        if (style.opposite)
            length = -length;
        if (style.horizontal)
            dc.DrawLine(c, start, c, start + length);
        else
            dc.DrawLine(start - length, c, start, c);
        if (!labelled || !style.showLabels)
            continue;
        ticks.currentLabel(labelText);
        if (labelText.empty())
            continue;
        const wxRect box = labelBox(rect, c, minor, dc.GetTextExtent(labelText));
        dc.DrawText(labelText, box.x, box.y);
    }
}

void AxisRenderer::draw(wxDC& dc, const wxRect& rect)
{
    if (style.showGrid) {
        // Minor lines go first so that major lines, and then the ticks, are painted over them.
        drawGrid(dc, rect, true);
        drawGrid(dc, rect, false);
    }
    drawTicks(dc, rect);
}

wxRect AxisRenderer::extent(wxDC& dc, const wxRect& rect)
{
    wxRect result;
    if (style.showLabels && prepare(dc, rect)) {
        bool minor = false;
        bool labelled = false;
        int position = 0;
        while (ticks.next(minor, labelled, position)) {
            int c = 0;
            if (!labelled || !tickCoordinate(rect, position, c))
                continue;
            ticks.currentLabel(labelText);
            if (labelText.empty())
                continue;
            const wxRect box = labelBox(rect, c, minor, dc.GetTextExtent(labelText));
            if (box.IsEmpty())
                continue;
            // The first box replaces the default rectangle, so the origin does not get into the
            // union.
            result = result.IsEmpty() ? box : result.Union(box);
        }
    }
    // Stretches the label area back over gap and tick to the axis: a bottom label top of 117 with
    // grow 7 becomes 110, the tick start.
    const int grow = style.majorTickLength + style.labelGap;
    if (style.horizontal) {
        result.height += grow;
        if (!style.opposite)
            result.y -= grow;
    } else {
        // Towards the axis, as for a horizontal one: the labels of a left
        // axis grow rightwards, those of a right axis leftwards.
        result.width += grow;
        if (style.opposite)
            result.x -= grow;
    }
    return result;
}

} // namespace korr::gui::wx
