#pragma once
// Unsigned tick counts scaled by a factor into times, each clamped to the
// largest time: scaleTimes over a run without 128-bit products, the value
// checked against the largest that scales without passing the limit, and
// scaleTimePlain, the 128-bit product of one value it gives bit for bit.
#include <cstddef>
#include <cstdint>
#include <limits>

namespace lumo {

inline std::int64_t scaleTimePlain(std::uint64_t value, std::uint64_t factor)
{
    constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
    const unsigned __int128 product = static_cast<unsigned __int128>(value) * factor;
    return product > static_cast<unsigned __int128>(kLargest) ? kLargest
                                                              : static_cast<std::int64_t>(product);
}

// `factor` not 0; `in` and `out` may be the same array.
inline void scaleTimes(const std::uint64_t* in, std::int64_t* out, std::size_t count,
                       std::uint64_t factor)
{
    constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
    // value × factor > kLargest exactly when value > kLargest / factor.
    const std::uint64_t limit = static_cast<std::uint64_t>(kLargest) / factor;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t value = in[i];
        out[i] = value > limit ? kLargest : static_cast<std::int64_t>(value * factor);
    }
}

} // namespace lumo
