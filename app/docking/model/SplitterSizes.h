#pragma once
// txcore::splitter: the size maths of the dock splitter, free of windows so
// that tables of cases check it. Lengths are pixels along the split axis;
// the splitter's panes share its length less the sash's thickness
// ("available"). Every result is an int without overflow: sums and shares
// are taken in 64 bits and saturate at the int range, and a non-finite
// double truncates to 0.
//
// Thread-safe (pure functions).
#include "app/docking/model/DockGeometry.h"

#include <cstdint>

namespace txcore::splitter {

// What the maths reads of a pane along the split axis. A `min` or `best` of
// -1 (or less) means none.
struct PaneAxis
{
    bool present = false;
    // Present and in the state "Docked".
    bool visible = false;
    // The pane's current length along the axis.
    int length = 0;
    int min = -1;
    int best = -1;
    int priority = 0;
};

struct Sizes
{
    int size1 = 0;
    int size2 = 0;
    bool operator==(const Sizes&) const = default;
};

// Truncates towards zero, saturating at the int range; NaN gives 0.
int toPixels(double value);

// The share of pane 1: size1 / (size1 + size2), a negative length counting
// 0; 0.5 when the sum is 0, where the division has no result.
double proportionOf(int size1, int size2);

// A stored proportion as read from a layout: one that is not finite or lies
// outside 0..1 is computed again from the sizes (and is 0.5 when that, too,
// lies outside 0..1).
double checkedProportion(double proportion, int size1, int size2);

// available = length - sash (0 when negative); size1 = available x
// proportion (truncated; a product within rounding error below a whole
// pixel counts as that pixel), size2 = the rest.
Sizes sizesFromProportion(int length, int sash, double proportion);

// Keeps the pair inside the length: negatives become 0; with both panes
// visible, a pane below its minimum gets it (pane 1 first) and the other the
// rest, pane 1 keeping its minimum when both do not fit (so that clamping
// again changes nothing); then pane 2 no longer than available, or pane 1 no longer than
// available when it exceeds the whole length.
Sizes clampSizes(Sizes sizes, int length, int sash, const PaneAxis& first, const PaneAxis& second);

// The pane lengths after the splitter's length along the axis changed from
// `oldLength` to `newLength` (both panes present). `leadingEdgeMoved` is
// true when the position along the axis changed. In Resize mode the moved
// edge's pane takes the change; otherwise the pane of higher priority takes
// it, and equal priorities share by the proportion.
Sizes shareLengthChange(Sizes sizes, double proportion, int oldLength, int newLength, int sash,
                        DockLayoutMode mode, bool leadingEdgeMoved, int priority1, int priority2);

// The lengths the splitter starts from when its panes are set. With both
// panes present, each starts from its field, or from its best size when its
// own length is not above 0 and it has one. When the splitter did not have
// both panes before and their priorities differ, the pane of lower priority
// gets its best size and the other the rest of the old fields' sum; a pane
// of lower priority without a best size keeps the lengths found so far.
Sizes settlePanes(Sizes fields, const PaneAxis& first, const PaneAxis& second, bool hadBoth);

// The sash's leading coordinate kept between pane 1's minimum after the
// splitter's position and pane 2's minimum before its end (a minimum of -1
// or less counts 0).
int constrainSash(int coordinate, int position, int length, int sash, int min1, int min2);

} // namespace txcore::splitter
