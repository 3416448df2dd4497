#pragma once
// One-pass accumulators that every value of a channel passes through when
// the channel is rebuilt or its limits are computed: count, mean and spread
// (ValueStatistics), and the decimal places the values need for display
// (DecimalsEstimate); and the per-sample value cache of a channel.
//
// Plain value types; one thread at a time. Constant work per value, no
// allocation.
#include <cmath>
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

private:
    // The fractional part of a non-negative magnitude in units of 1e-8,
    // rounded to the nearest unit with halves away from zero (0 to
    // 100000000), as llround gives it.
    static std::uint32_t fractionIn1e8(double a);
    // f % divisor by two multiplications, exact for every 32-bit operand
    // and divisor above 0: a division per value costs more than the rest of
    // the estimate. The multiplier follows the divisor, which the owner
    // may set at any time.
    std::uint32_t remainderByDivisor(std::uint32_t f);

    std::uint32_t magicDivisor_ = 0;
    std::uint64_t magic_ = 0; // ceil(2^64 / magicDivisor_)
};

// Both accumulators see every sample of a channel scan: kept inline.

inline bool ValueStatistics::add(double x)
{
    if (std::isnan(x))
        return true;
    const std::int64_t next = count + 1;
    const double delta = x - mean;
    mean += delta / double(next);
    sumOfSquares += double(count) / double(next) * delta * delta;
    count = next;
    return false;
}

inline void DecimalsEstimate::add(double x)
{
    if (divisor <= 1 || x == last || std::isnan(x))
        return;
    last = x;
    const double a = std::fabs(x);
    if (a > 1e-12 && a < 1e-8) {
        divisor = 0;
        return;
    }
    const std::uint32_t f = fractionIn1e8(a);
    // In 32 bits: f is at most 100000000.
    while (remainderByDivisor(f) != 0) {
        ++decimals;
        divisor /= 10;
        if (divisor <= 1)
            break;
    }
}

inline std::uint32_t DecimalsEstimate::remainderByDivisor(std::uint32_t f)
{
    if (magicDivisor_ != divisor) {
        magicDivisor_ = divisor;
        magic_ = ~std::uint64_t(0) / divisor + 1;
    }
    // The fraction f / divisor in 64 bits below the point; times the
    // divisor, its upper 64 bits are the remainder.
    const std::uint64_t low = magic_ * f;
    return std::uint32_t((static_cast<unsigned __int128>(low) * divisor) >> 64);
}

inline std::uint32_t DecimalsEstimate::fractionIn1e8(double a)
{
    // From 2^52 on every double is whole, and so is an infinity.
    if (!(a < 4503599627370496.0))
        return 0;
    // Both differences are exact: a double's fraction, and the part of a
    // scaled fraction below 1e8 after its whole units.
    const double fraction = a - double(std::int64_t(a));
    const double scaled = fraction * 1e8;
    const auto units = std::uint32_t(scaled);
    // Without a branch: the halves fall either way at random.
    return units + std::uint32_t(scaled - double(units) >= 0.5);
}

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
