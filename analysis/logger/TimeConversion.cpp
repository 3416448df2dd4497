#include "analysis/logger/TimeConversion.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <limits>

namespace lumo {

std::int64_t ToMicroseconds(const korr::RationalS64& time)
{
    if (time.denominator != 0) {
        const __int128 microseconds = __int128(time.numerator) * 1'000'000 / time.denominator;
        if (microseconds >= std::numeric_limits<std::int64_t>::min() &&
            microseconds <= std::numeric_limits<std::int64_t>::max())
            return std::int64_t(microseconds);
    }
    throw korr::Exception(korr::String(korr::translate("Invalid time value (%0/%1 s)."))
                              .arg(static_cast<long long>(time.numerator))
                              .arg(static_cast<long long>(time.denominator)));
}

} // namespace lumo
