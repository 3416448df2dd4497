#pragma once
// Seconds held as an exact fraction, in whole microseconds.
#include "core/foundation/values/Rational.h"

#include <cstdint>

namespace lumo {

// numerator × 1,000,000 / denominator, truncated toward zero. The product is
// formed in 128 bits, so it never wraps; a zero denominator, or a result
// beyond the signed 64-bit range, throws korr::Exception "Invalid time value
// (%0/%1 s).".
std::int64_t ToMicroseconds(const korr::RationalS64& time);

} // namespace lumo
