#include "app/docking/model/SplitterSizes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace txcore::splitter {

namespace {

int saturate(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int available(int length, int sash)
{
    return saturate(std::int64_t{length} - sash);
}

// Pane 1 takes the change of length; pane 2 keeps the rest of the room.
Sizes firstTakes(Sizes sizes, std::int64_t delta, int room)
{
    const int size1 = saturate(sizes.size1 + delta);
    return {size1, saturate(std::int64_t{room} - size1)};
}

Sizes secondTakes(Sizes sizes, std::int64_t delta, int room)
{
    const int size2 = saturate(sizes.size2 + delta);
    return {saturate(std::int64_t{room} - size2), size2};
}

} // namespace

int toPixels(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double proportionOf(int size1, int size2)
{
    const double one = std::max(size1, 0);
    const double two = std::max(size2, 0);
    if (one + two == 0.0)
        return 0.5;
    return one / (one + two);
}

double checkedProportion(double proportion, int size1, int size2)
{
    const auto inRange = [](double p) { return std::isfinite(p) && p >= 0.0 && p <= 1.0; };
    if (inRange(proportion))
        return proportion;
    const double computed = proportionOf(size1, size2);
    return inRange(computed) ? computed : 0.5;
}

Sizes sizesFromProportion(int length, int sash, double proportion)
{
    const int room = std::max(available(length, sash), 0);
    const double share = room * proportion;
    int size1 = toPixels(share);
    // A share that misses the next whole pixel only by rounding error (the
    // proportion of two lengths, times their sum) is that pixel: lengths
    // read back from a layout stay as they were written.
    if (std::isfinite(share) && size1 < room && share + 1e-9 * (1.0 + std::abs(share)) >= size1 + 1)
        ++size1;
    return {size1, saturate(std::int64_t{room} - size1)};
}

Sizes clampSizes(Sizes sizes, int length, int sash, const PaneAxis& first, const PaneAxis& second)
{
    // A splitter shorter than its sash has no room, never a negative one.
    const int room = std::max(available(length, sash), 0);
    int s1 = std::max(sizes.size1, 0);
    int s2 = std::max(sizes.size2, 0);
    if (first.present && first.visible && second.present && second.visible) {
        if (first.min > -1 && s1 < first.min) {
            s1 = first.min;
            s2 = saturate(std::int64_t{room} - s1);
        } else if (second.min > -1 && s2 < second.min) {
            s2 = second.min;
            s1 = saturate(std::int64_t{room} - s2);
            // Both minimums do not fit: pane 1 keeps its own, as above, so
            // that clamping again changes nothing.
            if (first.min > -1 && s1 < first.min) {
                s1 = first.min;
                s2 = saturate(std::int64_t{room} - s1);
            }
        }
    }
    s1 = std::max(s1, 0);
    s2 = std::max(s2, 0);
    if (s2 > room) {
        s1 = 0;
        s2 = room;
    } else if (s1 > length) {
        s2 = 0;
        s1 = room;
    }
    return {s1, s2};
}

Sizes shareLengthChange(Sizes sizes, double proportion, int oldLength, int newLength, int sash,
                        DockLayoutMode mode, bool leadingEdgeMoved, int priority1, int priority2)
{
    const std::int64_t delta = std::int64_t{newLength} - oldLength;
    const int room = available(newLength, sash);
    if (mode == DockLayoutMode::Resize)
        return leadingEdgeMoved ? firstTakes(sizes, delta, room) : secondTakes(sizes, delta, room);
    if (priority1 > priority2)
        return firstTakes(sizes, delta, room);
    if (priority2 > priority1)
        return secondTakes(sizes, delta, room);
    return sizesFromProportion(newLength, sash, proportion);
}

Sizes settlePanes(Sizes fields, const PaneAxis& first, const PaneAxis& second, bool hadBoth)
{
    if (!first.present || !second.present)
        return fields;
    Sizes sizes = fields;
    if (first.length <= 0 && first.best > -1)
        sizes.size1 = first.best;
    if (second.length <= 0 && second.best > -1)
        sizes.size2 = second.best;
    if (hadBoth || first.priority == second.priority)
        return sizes;
    const std::int64_t sum = std::int64_t{fields.size1} + fields.size2;
    // A lower-priority pane without a best size has nothing to claim: the
    // lengths found so far stand.
    if (first.priority < second.priority) {
        if (first.best > -1)
            sizes = {first.best, saturate(sum - first.best)};
    } else if (second.best > -1) {
        sizes = {saturate(sum - second.best), second.best};
    }
    return sizes;
}

int constrainSash(int coordinate, int position, int length, int sash, int min1, int min2)
{
    const std::int64_t lower = std::int64_t{position} + std::max(min1, 0);
    const std::int64_t upper = std::int64_t{position} + length - sash - std::max(min2, 0);
    if (coordinate <= lower)
        return saturate(lower);
    return saturate(std::min<std::int64_t>(coordinate, upper));
}

} // namespace txcore::splitter
