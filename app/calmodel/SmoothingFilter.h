#pragma once
// The smoothing of a table's or map's values: a separable low-pass filter
// with a Hann-windowed sinc kernel of 2 x depth + 1 taps (depth truncated
// to 1..40) whose cut-off falls from half the site rate (smoothness 0: the
// data stay as they are) toward zero (smoothness 1: the plain normalised
// window). Rows are filtered first, then columns, each from a copy, the
// edges extended by repeating the end sites; the taps sum to 1, so a
// constant grid stays constant.
//
// Fixing the selection corners adds to every site the bilinear correction
// that brings the four corners of the selection's bounding box back to
// their values before smoothing (sites outside the box get the correction
// extrapolated); a selection without a selected index has no corners to
// keep, and then nothing changes. Applied to the selection, each site
// moves toward its smoothed value by its selection weight (weight 0: left
// unchanged). Grids are row-major: site (r, c) is element r x columns + c.
#include "ecu/values/Var.h"

#include <vector>

namespace korr {

class SiteSelection;

struct SmoothingSettings
{
    double depth = 8.0;
    double smoothness = 0.9;
    bool applyToSelection = true;
    bool fixSelectionCorners = true;
};

// The taps for a depth and smoothness; they sum to 1.
std::vector<double> smoothingKernel(double depth, double smoothness);

// The row pass, then the column pass, in place.
void smoothGrid(std::vector<double>& data, int rows, int columns,
                const std::vector<double>& kernel);

// The corner correction over the box minRow..maxRow x minColumn..maxColumn
// (inside the grid), in place.
void fixCorners(std::vector<double>& smoothed, const std::vector<double>& original, int rows,
                int columns, int minRow, int maxRow, int minColumn, int maxColumn);

// The proposal per site from the current values: empty Vars for sites left
// unchanged, doubles otherwise. `selection` may be null (no corners, and
// with applyToSelection nothing changes).
std::vector<vellora::Var> smoothValues(const std::vector<double>& current, int rows, int columns,
                                       const SmoothingSettings& settings,
                                       const SiteSelection* selection);

} // namespace korr
