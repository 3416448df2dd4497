#pragma once
// The geometry of the definition-item lists' cells, as pure functions: the
// option cells' inset and state bars, and the parameter list's value bar
// (its filled part, its minimum and maximum ticks, centred on zero when
// asked). Rectangles in pixels; no window or device context is needed.
#include "core/foundation/ui/Rect.h"

#include <optional>

namespace txcore::itemgrid {

// An option cell's background and content: 4 pixels in from each side.
korr::ui::Rect optionBackground(const korr::ui::Rect& cell);
korr::ui::Rect optionContent(const korr::ui::Rect& cell);
// The two state bars, 4 pixels wide and the cell's full height, at the
// left and right edges.
struct StateBars
{
    korr::ui::Rect left;
    korr::ui::Rect right;
};
StateBars optionStateBars(const korr::ui::Rect& cell);

struct ValueBar
{
    // The filled part (empty when the value sits on the bar's origin).
    korr::ui::Rect fill;
    // The x of the minimum and maximum ticks, when tracked.
    std::optional<int> minimumTick;
    std::optional<int> maximumTick;
};

// The bar of `value` between `lower` and `upper` inside `cell` (1 pixel in
// from each edge): from the left edge, or from zero's position when
// `centreZero`; values beyond the range are held at its ends, a range
// without width (or not a number) draws nothing.
ValueBar valueBar(const korr::ui::Rect& cell, double lower, double upper, double value,
                  bool centreZero, std::optional<double> minimum = std::nullopt,
                  std::optional<double> maximum = std::nullopt);

} // namespace txcore::itemgrid
