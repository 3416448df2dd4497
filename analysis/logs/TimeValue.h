#pragma once
// Points in time of log data: signed counts of nanoseconds, and ranges of
// them.
#include <cstdint>

namespace lumo {

using TimeValue = std::int64_t;

constexpr TimeValue kNanosecondsPerSecond = 1'000'000'000;

template <class T>
struct TRange
{
    T start{};
    T end{};

    friend bool operator==(const TRange&, const TRange&) = default;
};

} // namespace lumo
