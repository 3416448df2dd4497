#pragma once
// Where a log view shows the markers of its main layer, without windows:
// the ruler's marker shapes with their colours by kind, the dashed marker
// lines of the lanes, and the columns a lane shades because they lie
// outside the main layer's range. The view and its lanes call these with
// the markers the view thread placed (lumo::PlacedMarkers); the tests drive
// them without a display.
//
// Threads: any (plain functions and small value types).
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/LogViewMath.h"

#include <vector>

namespace lumo {

// A marker as the ruler draws it: its axis value, its colour and its index
// in the view's marker list (for the tooltip).
struct RulerMarker
{
    AxisValue position;
    MarkerRgb colour;
    int index = 0;
    friend bool operator==(const RulerMarker&, const RulerMarker&) = default;
};

// The ruler's markers of a view range: walking the markers in order, one
// after the view's end stops the walk and one not before its start is
// taken with its position (a time or a distance, of the view's kind). Each
// keeps its index among all markers walked.
std::vector<RulerMarker> rulerMarkers(const PlacedMarkers& markers, const RangeVariant& view);

// The columns of the marker lines of a lane `width` columns wide: every
// marker placed inside [0, width).
std::vector<int> markerLineColumns(const PlacedMarkers& markers, int width);

// The shaded parts of a lane: columns [0, leftEnd) before the main layer's
// start and [rightStart, rightStart + rightWidth) after its end. Both empty
// when no marker tells where the main layer starts or ends.
struct NonPrimaryShading
{
    int leftEnd = 0;
    int rightStart = 0;
    int rightWidth = 0;
    friend bool operator==(const NonPrimaryShading&, const NonPrimaryShading&) = default;
};

// Walks the markers in order: one at the main layer's start time gives the
// left edge (its column, unless negative); one at its end time starts the
// right part there and ends the walk; one after the end makes the right part
// the whole width, from column 0 unless an end marker follows.
NonPrimaryShading nonPrimaryShading(const PlacedMarkers& markers, TimeValue mainStart,
                                    TimeValue mainEnd, int width);

} // namespace lumo
