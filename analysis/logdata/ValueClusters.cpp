/*
 * Summarises a stream of values as a few sorted, disjoint intervals. insert() places each value by
 * binary search, and reduce() brings the list back to its limit by raising the tolerance, which
 * never falls again; merge() closes the gaps within it. prune() then drops narrow intervals, and
 * contains() tests against what is left.
 */
#include "analysis/logdata/ValueClusters.h"

#include <algorithm>
#include <cmath>

namespace lumo {

void ValueClusters::insert(double value)
{
    // A NaN or an infinity has no place in the order and would make gaps
    // that never merge.
    if (!std::isfinite(value))
        return;
    if (intervals_.empty()) {
        intervals_.push_back({value, value});
        return;
    }
    // The first interval whose high end is at or above the value.
    auto at = std::lower_bound(intervals_.begin(), intervals_.end(), value,
                               [](const Interval& i, double v) { return i.high < v; });
    if (at == intervals_.end()) {
        Interval& last = intervals_.back();
        if (value <= last.high + tolerance_)
            last.high = std::max(last.high, value);
        else
            intervals_.push_back({value, value});
    } else if (at == intervals_.begin()) {
        if (value >= at->low - tolerance_)
            at->low = std::min(at->low, value);
        else
            intervals_.insert(at, {value, value});
    } else {
        // Here the value is above previous.high and at or below at->high; when both neighbours are
        // within the tolerance, the upper one takes it.
        Interval& previous = *(at - 1);
        if (value >= at->low - tolerance_)
            at->low = std::min(at->low, value);
        else if (value <= previous.high + tolerance_)
            previous.high = std::max(previous.high, value);
        else
            intervals_.insert(at, {value, value});
    }
    if (intervals_.size() > kMaxIntervals)
        reduce();
}

void ValueClusters::reduce()
{
    merge();
    if (intervals_.size() >= 2) {
        double smallestGap = intervals_[1].low - intervals_[0].high;
        for (std::size_t i = 2; i < intervals_.size(); ++i)
            smallestGap = std::min(smallestGap, intervals_[i].low - intervals_[i - 1].high);
        // Closing the smallest gap joins at least one pair, so five intervals become at most four:
        // 0, 1, 3, 10 and 50 get a tolerance of 1 and become [0, 1], 3, 10 and 50.
        if (smallestGap > tolerance_) {
            tolerance_ = smallestGap;
            merge();
        }
    }
    double widest = 0;
    for (const Interval& i : intervals_)
        widest = std::max(widest, i.width());
    // Gaps up to half the widest interval close too: a width of 100 raises a smaller tolerance to
    // 50.
    if (widest / 2 > tolerance_) {
        tolerance_ = widest / 2;
        merge();
    }
}

void ValueClusters::merge()
{
    if (intervals_.size() < 2)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 1; i < intervals_.size(); ++i) {
        Interval& last = intervals_[kept];
        if (intervals_[i].low - last.high <= tolerance_)
            last.high = std::max(last.high, intervals_[i].high);
        else
            intervals_[++kept] = intervals_[i];
    }
    intervals_.resize(kept + 1);
}

void ValueClusters::prune(double width)
{
    merge();
    if (intervals_.size() < 2)
        return;
    double widest = 0;
    for (const Interval& i : intervals_)
        widest = std::max(widest, i.width());
    // Without a sufficiently wide interval everything is kept, so pruning never empties the list.
    if (widest < width)
        return;
    std::erase_if(intervals_, [width](const Interval& i) { return i.width() < width; });
}

bool ValueClusters::contains(double value) const
{
    return std::any_of(intervals_.begin(), intervals_.end(),
                       [value](const Interval& i) { return i.low <= value && value <= i.high; });
}

} // namespace lumo
