#pragma once
// The placement record of a dock component and its docking states.
//
// AxisGeometry is one axis of a component: its position and extent in pixels
// inside its container, the edges as fractions of the dock area's extent,
// and its size constraints. Fractions are written to layout files and used
// to rescale placed layouts, so they must stay finite: axisFraction keeps
// the previous fraction when the area's axis is shorter than 2 pixels (the
// edge would be divided by zero or a negative length).
//
// DockState values are fixed (they are stored as integers in numeric
// archives); dockStateFromInt maps anything outside 0..4 to Docked.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace txcore {

// A `max` of this value means unbounded.
constexpr std::int32_t kUnboundedExtent = 1000000000;

struct AxisGeometry
{
    std::int32_t position = 0;
    std::int32_t size = 0;
    // Not persisted: the end of the last child a box sizer placed along this axis.
    std::int32_t contentEnd = 0;
    double frac1 = 0.0;
    double frac2 = 0.0;
    std::int32_t min = 0;
    std::int32_t max = kUnboundedExtent;
    // Extent when shown out of an auto-hide strip; -1 while not known.
    std::int32_t autohide = -1;
    // Preferred extent; -1 for none.
    std::int32_t best = -1;
    std::int32_t priority = 0;
};

// A rectangle in pixels (position and extent).
struct DockRect
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const DockRect&) const = default;
};

struct ComponentGeometry
{
    AxisGeometry horz;
    AxisGeometry vert;
    std::int32_t priority = 0;
};

enum class DockState : std::int32_t
{
    Docked = 0,
    Dragging = 1,
    Floating = 2,
    Hidden = 3,
    AutoHide = 4,
};

// How a component takes a new rectangle (setRect, and arrange passes it on
// to the children).
enum class DockLayoutMode : int
{
    // A layout pass places it.
    Layout = 0,
    // The user moves it.
    Move = 1,
    // An interactive resize: in a splitter the pane at the moved edge takes
    // the change.
    Resize = 2,
    // Also records its edges as fractions of the area's client size.
    RecordFractions = 3,
};

// "Docked", "Dragging", "Floating", "Hidden", "AutoHide".
korr::String dockStateName(DockState state);
// The state of that name compared without regard to case; Docked otherwise.
DockState dockStateFromName(const korr::String& name);
// The state of that number; Docked outside 0..4.
DockState dockStateFromInt(std::int64_t value);

// The fraction of the area's extent at which `coordinate` lies:
// coordinate / (extent - 1). An extent below 2 pixels gives `previous`.
double axisFraction(double coordinate, std::int32_t extent, double previous);

} // namespace txcore
