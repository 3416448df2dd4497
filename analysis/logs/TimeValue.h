#pragma once
// Points in time of log data: signed counts of nanoseconds, and ranges of
// them.
#include <cstdint>

namespace lumo {

using TimeValue = std::int64_t;

constexpr TimeValue kNanosecondsPerSecond = 1'000'000'000;

// A range from start to end. Made from two values it holds the smaller as
// its start and the other as its end (values that do not compare, a NaN
// among them, stay as given); its ends may be set one by one in any order.
template <class T>
struct TRange
{
    T start{};
    T end{};

    constexpr TRange() = default;
    constexpr TRange(T a, T b) : start(b < a ? b : a), end(b < a ? a : b) {}

    friend bool operator==(const TRange&, const TRange&) = default;
};

} // namespace lumo
