#pragma once
// The resolution of a device context as the drawings of cells and controls
// scale by it: a percentage of 96 DPI, the resolution their sizes are given
// for (100 at 96 DPI, 150 at 144 DPI).
//
// Main thread only, like every device context.
class wxDC;
class wxSize;

namespace korr::gui::wx {

// The context's horizontal (x) and vertical (y) DPI as percentages of 96 DPI.
// A context that reports no resolution counts as 96 DPI.
wxSize dcDpiPercent(const wxDC& dc);

// One axis: `ppi` as a percentage of 96, rounded to the nearest whole
// percent; 100 for 0 or less.
int dpiPercent(int ppi);

} // namespace korr::gui::wx
