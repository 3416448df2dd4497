/*
 * Turns the markers placed by the view thread into what a ruler or lane draws: axis positions with
 * colours, line columns and shaded edges. The functions share no state and walk the list once, and
 * the early exits of the ruler and shading walks rely on the markers being in ascending order.
 */
#include "app/analysis_views/LogMarkerLayout.h"

#include <algorithm>
#include <cmath>

namespace lumo {

std::vector<RulerMarker> rulerMarkers(const PlacedMarkers& markers, const RangeVariant& view)
{
    std::vector<RulerMarker> out;
    int index = 0;
    for (const PlacedMarker& marker : markers) {
        if (!std::isfinite(marker.position)) {
            // A marker without a finite position still uses up its index, so the ones after it
            // keep pointing at their own entries.
            ++index;
            continue;
        }
        const AxisValue position =
            view.isTime() ? AxisValue(static_cast<TimeValue>(std::llround(marker.position)))
                          : AxisValue(marker.position);
        if (view.end() < position)
            break;
        if (!(position < view.start()))
            out.push_back({position, markerColour(marker.kind), index});
        ++index;
    }
    return out;
}

std::vector<int> markerLineColumns(const PlacedMarkers& markers, int width)
{
    std::vector<int> columns;
    for (const PlacedMarker& marker : markers)
        if (marker.column >= 0 && marker.column < width)
            columns.push_back(marker.column);
    return columns;
}

NonPrimaryShading nonPrimaryShading(const PlacedMarkers& markers, TimeValue mainStart,
                                    TimeValue mainEnd, int width)
{
    NonPrimaryShading out;
    bool afterEnd = false;
    bool endFound = false;
    for (const PlacedMarker& marker : markers) {
        if (marker.time == mainStart && marker.column >= 0)
            out.leftEnd = marker.column;
        if (marker.time == mainEnd) {
            out.rightStart = marker.column;
            endFound = true;
            break;
        }
        if (marker.time > mainEnd)
            afterEnd = true;
    }
    // A start marker right of the lane shades it all: column 900 at width 600 gives leftEnd 600.
    out.leftEnd = std::clamp(out.leftEnd, 0, std::max(0, width));
    if (endFound) {
        out.rightStart = std::clamp(out.rightStart, 0, std::max(0, width));
        // An end marker at column 450 of 600 leaves 150 shaded columns.
        out.rightWidth = width - out.rightStart;
    } else if (afterEnd) {
        out.rightStart = 0;
        out.rightWidth = std::max(0, width);
    }
    return out;
}

} // namespace lumo
