#include "analysis/math/SiteAxis.h"

namespace lumo {

void SiteAxis::setBreakpoints(std::vector<double> breakpoints)
{
    points_ = std::move(breakpoints);
    rising_ = false;
    falling_ = false;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        if (points_[i] > points_[i - 1])
            rising_ = true;
        else if (points_[i] < points_[i - 1])
            falling_ = true;
    }
}

SiteAxisLookup SiteAxis::lookup(double value) const
{
    SiteAxisLookup result;
    const std::size_t n = points_.size();
    if (n < 2)
        return result;
    // Work in the rising sense: a falling axis is looked up on the negated
    // values, which rise.
    const double sign = falling_ ? -1.0 : 1.0;
    const double v = sign * value;
    if (!(v > sign * points_.front())) {
        return result; // at or before the first end (a NaN lands here too)
    }
    if (v >= sign * points_.back()) {
        result.i0 = result.i1 = n - 1;
        return result;
    }
    // The last breakpoint at or below the value.
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (sign * points_[mid] <= v)
            lo = mid;
        else
            hi = mid;
    }
    result.i0 = lo;
    result.i1 = hi;
    const double span = points_[hi] - points_[lo];
    result.fraction = span != 0.0 ? (value - points_[lo]) / span : 0.0;
    return result;
}

} // namespace lumo
