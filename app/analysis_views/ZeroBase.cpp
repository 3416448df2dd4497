/*
 * Negates whichever alternative the reading holds, widening a float to double first, so both
 * floating-point kinds give a double and both integer kinds a signed 64-bit number.
 */
#include "app/analysis_views/ZeroBase.h"

#include <cmath>
#include <limits>

namespace lumo {

std::optional<BaseOffset> zeroBaseOffset(const BaseReading& reading)
{
    using Limits = std::numeric_limits<std::int64_t>;
    if (const double* value = std::get_if<double>(&reading))
        return std::isnan(*value) ? std::nullopt : std::optional<BaseOffset>(-*value);
    if (const float* value = std::get_if<float>(&reading))
        return std::isnan(*value) ? std::nullopt : std::optional<BaseOffset>(-double(*value));
    // Negating -(2^63) would overflow, which is undefined for signed integers, so it becomes 2^63
    // - 1.
    if (const std::int64_t* value = std::get_if<std::int64_t>(&reading))
        return BaseOffset(*value == Limits::min() ? Limits::max() : -*value);
    if (const std::uint64_t* value = std::get_if<std::uint64_t>(&reading)) {
        // -(2^63) is the smallest signed value; anything larger saturates.
        constexpr std::uint64_t limit = std::uint64_t(Limits::max()) + 1;
        // 2^63 itself also stops here; 2^63 - 1 still fits the cast below.
        if (*value >= limit)
            return BaseOffset(Limits::min());
        return BaseOffset(-std::int64_t(*value));
    }
    return std::nullopt;
}

} // namespace lumo
