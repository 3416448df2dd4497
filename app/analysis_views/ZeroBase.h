#pragma once
// The offset the adjustment channel editor's "Zero Base" sets from a base
// channel's reading at the cursor: the reading negated, in its own kind (a
// floating-point reading changes its sign, an integer one is negated as a
// signed 64-bit number). An empty or NaN reading gives none. The negation
// saturates: the smallest signed reading gives the largest, an unsigned
// reading above the signed range the smallest.
#include <cstdint>
#include <optional>
#include <variant>

namespace lumo {

using BaseReading = std::variant<std::monostate, double, float, std::int64_t, std::uint64_t>;
using BaseOffset = std::variant<double, std::int64_t>;

std::optional<BaseOffset> zeroBaseOffset(const BaseReading& reading);

} // namespace lumo
