#pragma once
// Tables of breakpoints and their interpolation, shared by the math
// language's table functions, the XY plot's site tables and the fill tools
// of calibration tables: an axis with the analysis of its direction, the
// search that places a value on an axis, and the N-dimensional table read
// by multilinear interpolation.
//
// An axis is ascending when some step between neighbouring breakpoints
// rises, descending when some step falls; an axis that does both (rises
// then falls) is not monotonic but is placed as an ascending one. Values
// beyond the ends of an axis are clamped to the end breakpoints: nothing
// is extrapolated.
//
// The value of the grid point (i0, i1, ..., i(n-1)) sits at the flat index
// i0 + i1 * count0 + i2 * count0 * count1 + ... (the first axis varies
// fastest); grid points beyond the values read as 0.
//
// Plain computation on 64-bit reals: a lookup allocates nothing beyond the
// caller's work record, which keeps its size from one lookup to the next.
// Tables are plain values; any thread may read one that nobody changes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

struct LookupAxis
{
    // The axis values in index order. Only the first `count` are read
    // (never more than the vector holds).
    std::vector<double> breakpoints;
    std::uint32_t count = 0;
    // Set by analyseAxis.
    double first = 0.0;
    double last = 0.0;
    bool ascending = false;  // some step increases
    bool descending = false; // some step decreases

    LookupAxis() = default;
    // The breakpoints, their count, first and last, and the analysis done.
    explicit LookupAxis(std::vector<double> values);
};

// Where a value lies on an axis: the breakpoints below and above it and the
// weight of the upper one.
struct AxisPosition
{
    double lower = 0.0;
    double upper = 0.0;
    double fraction = 0.0;
    std::uint32_t lowerIndex = 0;
    std::uint32_t upperIndex = 0;
};

struct LookupTable
{
    // One axis per dimension, the first varying fastest in the values.
    std::vector<LookupAxis> axes;
    std::vector<double> values;
};

// What a lookup works in, owned by the caller and reused between lookups.
struct LookupWork
{
    std::vector<AxisPosition> positions;
    std::vector<std::uint32_t> indices;
};

// A lookup reads 2^n grid points for n axes; a table with more axes than
// this is not read (lookup answers NaN), and its caller reports it.
constexpr std::size_t kLookupMaxAxes = 16;

// Clears both direction flags; with two breakpoints or more sets first and
// last, then walks the steps from breakpoint 0 until both flags are set.
// True when an increasing step was seen. With fewer than two breakpoints:
// false, first and last as they were.
bool analyseAxis(LookupAxis& axis);
// False only when both direction flags are set.
bool isMonotonic(const LookupAxis& axis);
// Places x on the axis (analysed before): between two neighbouring
// breakpoints, with the fraction of the way from the lower to the upper
// index; clamped to an end with fraction 0. An axis of fewer than two
// breakpoints gives index 0 and the first value. An axis with neither flag
// (every breakpoint equal) writes nothing: the position keeps what it held.
void locate(const LookupAxis& axis, double x, AxisPosition& position);
// The value of a grid point given by `n` indices (n at most the number of
// axes; extra indices are ignored); 0 when its flat index lies beyond the
// values.
double valueAt(const LookupTable& table, const std::uint32_t* indices, std::size_t n);
// The multilinear interpolation at the point given by `n` values, one per
// axis in axis order. NaN, reading nothing, when n is not the number of
// axes or the table has more than kLookupMaxAxes axes.
double lookup(const LookupTable& table, const double* values, std::size_t n, LookupWork& work);

} // namespace lumo
