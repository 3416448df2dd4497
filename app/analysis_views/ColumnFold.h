#pragma once
// The inner loop of the raw trace reduction: one column's samples folded
// into its low and high, over a window of sample times and values.
//
// Every fold gives bit for bit what one std::min and one std::max after the
// other give, sample by sample from `from`: the column ends at the first
// sample at or after `hi` (times in any order), a NaN never replaces a
// number (and a NaN start stays), and of equal numbers the first in order
// wins (only the zeros differ in their bits). They also count the samples
// at another time than `first`. `foldColumn` is the portable form, four
// running values each so that no comparison waits for the one before;
// `foldColumnWide` the same in the vector unit of AVX2 (x86-64 only, on a
// processor that has it); `foldColumnFast` takes the wide one when the
// processor has it.
#include "analysis/logs/TimeValue.h"

#include <cstddef>
#include <cstdint>

namespace lumo {

// Where the column ends among samples [from, count): the first at or after
// hi (count when none is); `low` and `high` take in the samples before it,
// `other` becomes how many of them lie at another time than `first`.
std::size_t foldColumn(const TimeValue* times, const double* values, std::size_t from,
                       std::size_t count, TimeValue hi, TimeValue first, double& low, double& high,
                       std::uint64_t& other);
std::size_t foldColumnFast(const TimeValue* times, const double* values, std::size_t from,
                           std::size_t count, TimeValue hi, TimeValue first, double& low,
                           double& high, std::uint64_t& other);
// Whether foldColumnWide runs here.
bool hasWideColumnFold();
// foldColumn when the wide one does not run here.
std::size_t foldColumnWide(const TimeValue* times, const double* values, std::size_t from,
                           std::size_t count, TimeValue hi, TimeValue first, double& low,
                           double& high, std::uint64_t& other);

} // namespace lumo
