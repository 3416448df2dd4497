#pragma once
// One-pass accumulators that every value of a channel passes through when
// the channel is rebuilt or its limits are computed: count, mean and spread
// (ValueStatistics), and the decimal places the values need for display
// (DecimalsEstimate); and the per-sample value cache of a channel.
//
// Plain value types; one thread at a time. Constant work per value, no
// allocation.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace lumo {

class ValueStatistics
{
public:
    // Welford's running mean and sum of squared deviations; a NaN is
    // skipped, and then the result is true.
    bool add(double x);
    // The population standard deviation: sqrt(sum / count), 0 without
    // values.
    void finish();

    std::int64_t count = 0;
    double mean = 0;
    double standardDeviation = 0; // valid after finish()
    double sumOfSquares = 0;      // of the deviations from the mean
};

class DecimalsEstimate
{
public:
    // Grows `decimals` until the fractional part of |x|, in units of 1e-8,
    // is a multiple of the divisor, dividing the divisor by 10 per place.
    // Nothing for NaN, a repeat of the last value, or once the divisor is 1
    // or less; a magnitude between 1e-12 and 1e-8 stops the estimate
    // (divisor 0). The fraction is rounded to the nearest 1e-8, so that 2.3
    // (stored as 2.2999999999999998) needs 1 place, not 8.
    void add(double x);

    std::int32_t decimals = 0;
    double last = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t divisor = 0; // a power of ten set by the owner
};

// One entry per sample: the value as a float and a word of the channel's.
struct CachedValue
{
    float value = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t word = 0;
};

class ValueCache
{
public:
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    CachedValue& operator[](std::size_t i) { return entries_[i]; }
    const CachedValue& operator[](std::size_t i) const { return entries_[i]; }

    // Beyond the capacity: a new array of exactly n entries, all NaN and 0,
    // the old entries dropped. Otherwise only the count changes and the
    // entries stay as they are.
    void resize(std::size_t n);

private:
    std::unique_ptr<CachedValue[]> entries_;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace lumo
