/*
 * Computes where a value's bar and its two markers lie in a cell, then paints them with the label.
 * The geometry is worked out first in whole pixels and without a device context; the drawing takes
 * all bar and marker positions from it. The label is drawn up to twice at the same place, clipped
 * to the bar and then to the rest, so its colour changes exactly at the bar's edge.
 */
#include "app/telemetry_windows/ValueBarCell.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace korr {

namespace {

// A pixel position of a double, held to what an int of the cell can take;
// none for a value that is no number.
std::optional<int> pixel(double x)
{
    // Tested before the clamp, which would hand a NaN through, and converting that to int is
    // undefined. Infinities end at the limits.
    if (std::isnan(x))
        return std::nullopt;
    return int(std::clamp(x, -1e6, 1e6));
}

} // namespace

ValueBarGeometry valueBarGeometry(const ui::Rect& cell, bool zeroCentred, double minimum,
                                  double maximum, double value, std::optional<double> firstMarker,
                                  std::optional<double> secondMarker)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    // Example: -20 to 50 becomes -50 to 50, so in a cell at x 10, 100 wide, the value 0 gives a
    // bar of 50 pixels and a marker at 0 stands at 59, the bar's last column.
    if (zeroCentred && minimum < 0 && maximum > 0) {
        const double m = std::max(std::fabs(minimum), std::fabs(maximum));
        minimum = -m;
        maximum = m;
    }
    const bool flat = minimum == maximum;
    const auto fraction = [&](double v) { return flat ? 1.0 : (v - minimum) / (maximum - minimum); };

    ValueBarGeometry g;
    g.bar = cell;
    const std::optional<int> width = pixel(fraction(value) * cell.width);
    g.bar.width = width ? std::clamp(*width, 0, cell.width) : 0;
    g.filled = g.bar.width >= 1 && g.bar.height >= 1;
    // In a flat range every fraction is 1.0, which says nothing about where a marker belongs.
    if (!flat) {
        const std::optional<double> values[2] = {firstMarker, secondMarker};
        for (int i = 0; i < 2; ++i)
            if (values[i])
                g.markers[i] = pixel(fraction(*values[i]) * cell.width + cell.x - 1);
    }
    return g;
}

void drawValueBarCell(wxDC& dc, const wxRect& cell, const wxColour& bar,
                      const wxColour& background, const wxColour& text, bool zeroCentred,
                      double minimum, double maximum, double value, const String& label,
                      std::optional<double> firstMarker, std::optional<double> secondMarker)
{
    const ValueBarGeometry g =
        valueBarGeometry({cell.x, cell.y, cell.width, cell.height}, zeroCentred, minimum, maximum,
                         value, firstMarker, secondMarker);
    const wxRect barRect(g.bar.x, g.bar.y, g.bar.width, g.bar.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(cell);
    if (g.filled) {
        dc.SetBrush(wxBrush(bar));
        dc.DrawRectangle(barRect);
    }

    const wxSize extent = dc.GetTextExtent(label);
    const wxPoint at(cell.GetRight() - 1 - extent.x + 1, cell.y);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (g.filled) {
        dc.SetClippingRegion(barRect);
        dc.SetTextForeground(background);
        dc.DrawText(label, at);
        // wx intersects a new clipping region with the current one, so without this the second
        // pass would draw nothing.
        dc.DestroyClippingRegion();
    }
    // A full bar leaves a rest of width 0, and the second pass is skipped. Bar at 10, 50 wide, in
    // a cell of 100: the rest starts at 60 and is 50 wide.
    const wxRect rest(barRect.GetRight() + 1, cell.y, cell.GetRight() - barRect.GetRight(),
                      cell.height);
    if (!g.filled || rest.width > 0) {
        dc.SetClippingRegion(g.filled ? rest : cell);
        dc.SetTextForeground(text);
        dc.DrawText(label, at);
        dc.DestroyClippingRegion();
    }

    const wxColour shade(255 - bar.Red(), 255 - bar.Green(), 255 - bar.Blue());
    for (int i = 0; i < 2; ++i) {
        if (!g.markers[i])
            continue;
        const int x = *g.markers[i];
        // The first marker takes the inverse of the bar colour to stand out on the bar. At the
        // range's minimum it falls one pixel left of the bar and takes the bar colour, as the
        // second marker does everywhere.
        const wxColour& colour = i == 1 || x < barRect.x ? bar : shade;
        dc.SetPen(wxPen(colour, 1));
        // DrawLine leaves out its end point, so each tick covers two pixels.
        dc.DrawLine(x, barRect.y, x, barRect.y + 2);
        dc.DrawLine(x, barRect.GetBottom() - 1, x, barRect.GetBottom() + 1);
    }
}

} // namespace korr
