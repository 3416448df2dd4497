#pragma once
// korr::gui::wx::AxisRenderer: paints a numeric axis along one side of a
// rectangle (below or left of it, above or right when the style says
// opposite): minor then major grid lines across the rectangle, ticks that
// point away from it, and the labels of the labelled ticks in the DC's font
// and text colour. The range drawn is the second one when useSecondRange is
// set. A range that is empty or reversed, or a rectangle without length
// along the axis, draws nothing. Every pass configures the tick generator
// afresh, so nothing is kept between paints. Main thread only.
#include "gui/controls/AxisStyle.h"
#include "gui/controls/AxisTickGen.h"

#include <wx/gdicmn.h>

class wxDC;

namespace korr::gui::wx {

struct AxisRange
{
    double minimum = 0.0;
    double maximum = 1.0;
};

class AxisRenderer
{
public:
    AxisRenderer() = default;
    virtual ~AxisRenderer() = default;

    void draw(wxDC& dc, const wxRect& rect);
    // The union of the label boxes `draw` places, widened towards the axis
    // by majorTickLength + labelGap.
    wxRect extent(wxDC& dc, const wxRect& rect);

    // The first range, logarithmic and second range off, log scale default.
    void setRange(const AxisRange& range);

    void setMinorGridColour(const SmartColour& colour) { style.minorGridColour = colour; }
    void setMajorGridColour(const SmartColour& colour) { style.majorGridColour = colour; }
    void setTickColour(const SmartColour& colour) { style.tickColour = colour; }
    bool isHorizontal() const { return style.horizontal; }
    void setHorizontal(bool horizontal) { style.horizontal = horizontal; }
    void setStyle(const AxisStyle& newStyle) { style = newStyle; }

    bool useSecondRange = false;
    bool logarithmic = false;
    AxisRange firstRange{0.0, 1.0};
    AxisRange secondRange{0.0, 0.0};
    LogScale logScale;
    bool timeFormat = false;
    AxisStyle style;
    String labelText;
    AxisTickGen ticks;

private:
    // Configures the generator for the rectangle; false when nothing draws.
    bool prepare(wxDC& dc, const wxRect& rect);
    // Where a tick lies across the axis: x (horizontal) or y; false when it
    // falls beyond the rectangle.
    bool tickCoordinate(const wxRect& rect, int position, int& coordinate) const;
    // The tick's start on the rectangle's side.
    int tickStart(const wxRect& rect) const;
    wxRect labelBox(const wxRect& rect, int coordinate, bool minor, const wxSize& size) const;
    void drawGrid(wxDC& dc, const wxRect& rect, bool minorPass);
    void drawTicks(wxDC& dc, const wxRect& rect);
};

} // namespace korr::gui::wx
