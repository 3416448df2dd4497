#pragma once
// Short makers of math values for the tables of the tests.
#include "analysis/logs/MathValue.h"

#include <cstdint>
#include <limits>

namespace mathtest {

inline lumo::MathValue I(std::int64_t v)
{
    return lumo::MathValue::ofInt(v);
}
inline lumo::MathValue U(std::uint64_t v)
{
    return lumo::MathValue::ofUInt(v);
}
inline lumo::MathValue R(double v)
{
    return lumo::MathValue::ofReal(v);
}

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace mathtest
