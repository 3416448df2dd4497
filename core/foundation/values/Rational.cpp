#include "core/foundation/values/Rational.h"

#include <stdexcept>

namespace korr::rational_detail {

void throwNotPositive()
{
    throw std::runtime_error("gcd: x and y must be positive");
}

void throwCannotReduce()
{
    throw std::domain_error("Rational: Can't reduce terms");
}

} // namespace korr::rational_detail
