/*
 * Looks up a value in a table with one or more axes by linear interpolation between neighbouring
 * grid points. Each input is first placed in a cell of its axis, with inputs beyond the ends held
 * at the end breakpoint; a recursion from the last axis down to the first then blends the corners
 * of that cell. The caller's work object carries positions and indexes between the two steps, so
 * concurrent lookups need one each. An axis must be analysed again after its breakpoints change,
 * because the search relies on its stored direction and ends.
 */
#include "analysis/math/LookupTable.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace lumo {

namespace lookup_table {
namespace {

// The breakpoints an axis has: its count, never more than it holds.
std::uint32_t usableCount(const LookupAxis& axis)
{
    return std::uint32_t(std::min<std::size_t>(axis.count, axis.breakpoints.size()));
}

void clampTo(AxisPosition& position, std::uint32_t index, double value)
{
    position.lowerIndex = index;
    position.upperIndex = index;
    position.fraction = 0.0;
    position.lower = value;
    position.upper = value;
}

void between(AxisPosition& position, const double* b, std::uint32_t lo, std::uint32_t hi, double x)
{
    position.lowerIndex = lo;
    position.upperIndex = hi;
    position.lower = b[lo];
    position.upper = b[hi];
    // Equal neighbours would divide by zero. On a falling axis both differences are negative and
    // the signs cancel: between 10 and 0, x = 4 gives -6 / -10 = 0.6.
    position.fraction = b[hi] == b[lo] ? 0.0 : (x - b[lo]) / (b[hi] - b[lo]);
}

// c + (f - c) * fraction over dimension d and the ones below it; every
// corner of the cell is one read of a grid point.
double interpolate(const LookupTable& table, LookupWork& work, std::size_t d)
{
    const std::uint32_t count = usableCount(table.axes[d]);
    const std::uint32_t top = count == 0 ? 0 : count - 1;
    const AxisPosition& position = work.positions[d];
    const std::size_t n = table.axes.size();

    // Two reads per level make 2^n grid reads for n axes, 4 for two axes. Each level sets its own
    // index before descending, and the levels below overwrite only theirs.
    work.indices[d] = std::min(position.lowerIndex, top);
    const double c =
        d == 0 ? valueAt(table, work.indices.data(), n) : interpolate(table, work, d - 1);
    // The last breakpoint has no upper neighbour, so the same point is read again.
    work.indices[d] = position.lowerIndex < top ? position.lowerIndex + 1 : top;
    const double f =
        d == 0 ? valueAt(table, work.indices.data(), n) : interpolate(table, work, d - 1);
    return c + (f - c) * position.fraction;
}

} // namespace
} // namespace lookup_table

// The count is taken from breakpoints because values has been moved from, so breakpoints must be
// declared ahead of it. The ends are set before the analysis, which returns early for a single
// breakpoint, the value locate() then clamps to.
LookupAxis::LookupAxis(std::vector<double> values)
    : breakpoints(std::move(values)), count(std::uint32_t(breakpoints.size()))
{
    if (!breakpoints.empty()) {
        first = breakpoints.front();
        last = breakpoints.back();
    }
    analyseAxis(*this);
}

// The result tells whether a rising step was seen, not whether the axis can be searched: 3, 2, 1
// answers false but sets descending. Both flags together mean that the direction changes, and the
// scan stops there.
bool analyseAxis(LookupAxis& axis)
{
    axis.ascending = false;
    axis.descending = false;
    const std::uint32_t n = lookup_table::usableCount(axis);
    if (n < 2)
        return false;
    const double* b = axis.breakpoints.data();
    axis.first = b[0];
    axis.last = b[n - 1];
    bool rising = false;
    for (std::uint32_t i = 1; i < n; ++i) {
        if (b[i] > b[i - 1]) {
            axis.ascending = true;
            rising = true;
        } else if (b[i] < b[i - 1]) {
            axis.descending = true;
        }
        if (axis.ascending && axis.descending)
            return true;
    }
    return rising;
}

// Also true for an axis that is flat or has fewer than two breakpoints, as neither flag is set.
bool isMonotonic(const LookupAxis& axis)
{
    return !(axis.ascending && axis.descending);
}

void locate(const LookupAxis& axis, double x, AxisPosition& position)
{
    using lookup_table::between;
    using lookup_table::clampTo;
    const std::uint32_t n = lookup_table::usableCount(axis);
    if (n < 2) {
        clampTo(position, 0, axis.first);
        return;
    }
    const double* b = axis.breakpoints.data();
    if (axis.ascending) {
        if (x >= axis.last) {
            clampTo(position, n - 1, axis.last);
            return;
        }
        if (x < axis.first) {
            clampTo(position, 0, axis.first);
            return;
        }
        std::uint32_t lo = 0;
        std::uint32_t hi = n - 1;
        // Keeps b[lo] <= x < b[hi]. For breakpoints 0, 10, 20, 30 and x = 12 the range 0..3
        // narrows to 1..3 and then 1..2, a fraction of 0.2. An x equal to a repeated breakpoint
        // lands on its last copy.
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (x < b[mid])
                hi = mid;
            else
                lo = mid;
        }
        between(position, b, lo, hi, x);
        return;
    }
    if (axis.descending) {
        if (x > axis.first) {
            clampTo(position, 0, axis.first);
            return;
        }
        if (x <= axis.last) {
            clampTo(position, n - 1, axis.last);
            return;
        }
        std::uint32_t lo = 0;
        std::uint32_t hi = n - 1;
        // Mirrors the rising search and keeps b[lo] >= x > b[hi].
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (x > b[mid])
                hi = mid;
            else
                lo = mid;
        }
        between(position, b, lo, hi, x);
    }
    // Every breakpoint equal: the position stays as it was.
}

// The first axis varies fastest: with counts 3 and 4, indexes (2, 1) give 2 + 1 * 3 = 5. Only the
// flat index is checked against the values, so callers must keep each index inside its own axis.
double valueAt(const LookupTable& table, const std::uint32_t* indices, std::size_t n)
{
    n = std::min(n, table.axes.size());
    std::uint64_t flat = 0;
    std::uint64_t stride = 1;
    for (std::size_t k = 0; k < n; ++k) {
        std::uint64_t offset = 0;
        if (__builtin_mul_overflow(std::uint64_t(indices[k]), stride, &offset) ||
            __builtin_add_overflow(flat, offset, &flat))
            return 0.0;
        if (k + 1 < n &&
            __builtin_mul_overflow(stride, std::uint64_t(lookup_table::usableCount(table.axes[k])),
                                   &stride)) {
            // Only a zero index can lie within the values from here on.
            for (std::size_t j = k + 1; j < n; ++j) {
                if (indices[j] != 0)
                    return 0.0;
            }
            break;
        }
    }
    return flat < table.values.size() ? table.values[std::size_t(flat)] : 0.0;
}

double lookup(const LookupTable& table, const double* values, std::size_t n, LookupWork& work)
{
    if (n != table.axes.size() || n > kLookupMaxAxes)
        return std::numeric_limits<double>::quiet_NaN();
    // The recursion starts at axis n - 1, which would wrap around for 0. A table without axes
    // stands for its first value, or 0 when it holds none.
    if (n == 0)
        return valueAt(table, nullptr, 0);
    work.positions.resize(n);
    work.indices.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Cleared because locate() leaves the position untouched on an axis of equal breakpoints,
        // where a reused work object would still hold the previous lookup's.
        work.positions[i] = AxisPosition{};
        locate(table.axes[i], values[i], work.positions[i]);
    }
    return lookup_table::interpolate(table, work, n - 1);
}

} // namespace lumo
