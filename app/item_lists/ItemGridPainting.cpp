/*
 * Computes pixel rectangles and tick positions from a cell's rectangle and, for the value bar, its
 * numbers, keeping no state between calls. The value bar sends the origin, the value and both
 * ticks through one linear mapping, so they line up. Widths are held at zero or more, so a tiny
 * cell gives empty parts.
 */
#include "app/item_lists/ItemGridPainting.h"

#include <algorithm>
#include <cmath>

namespace txcore::itemgrid {

using korr::ui::Rect;

namespace {

constexpr int kOptionInset = 4;
constexpr int kStateBarWidth = 4;

} // namespace

Rect optionBackground(const Rect& cell)
{
    return Rect{cell.x + kOptionInset, cell.y, std::max(0, cell.width - 2 * kOptionInset),
                cell.height};
}

Rect optionContent(const Rect& cell)
{
    return Rect{cell.x + 2 * kOptionInset, cell.y, std::max(0, cell.width - 2 * kOptionInset),
                cell.height};
}

StateBars optionStateBars(const Rect& cell)
{
    // A cell narrower than 4 pixels gets bars of its own width, which then cover each other.
    const int width = std::min(kStateBarWidth, std::max(0, cell.width));
    return StateBars{Rect{cell.x, cell.y, width, cell.height},
                     Rect{cell.x + cell.width - width, cell.y, width, cell.height}};
}

ValueBar valueBar(const Rect& cell, double lower, double upper, double value, bool centreZero,
                  std::optional<double> minimum, std::optional<double> maximum)
{
    ValueBar bar;
    const Rect inner{cell.x + 1, cell.y + 1, std::max(0, cell.width - 2),
                     std::max(0, cell.height - 2)};
    const double span = upper - lower;
    // Written as a negation so that a NaN span is caught too; this also keeps the division below
    // from a zero span.
    if (!(span > 0.0) || !std::isfinite(span) || inner.width == 0)
        return bar;
    // For a cell at x 0, 102 wide, and a range of 0 to 200, the value 50 gives 0.25 of 100 pixels,
    // so x is 1 + 25 = 26.
    const auto xOf = [&](double v) {
        if (std::isnan(v))
            v = lower;
        const double t = std::clamp((v - lower) / span, 0.0, 1.0);
        return inner.x + static_cast<int>(std::lround(t * inner.width));
    };
    const int origin = centreZero ? xOf(0.0) : inner.x;
    const int end = xOf(value);
    bar.fill = Rect{std::min(origin, end), inner.y, std::abs(end - origin), inner.height};
    if (minimum)
        bar.minimumTick = xOf(*minimum);
    if (maximum)
        bar.maximumTick = xOf(*maximum);
    return bar;
}

} // namespace txcore::itemgrid
