/*
 * Validates page sizes and tick periods before other code calculates with them. Both checks return
 * silently for good values and throw korr::Exception with the offending number otherwise.
 */
#include "analysis/logger/FlashPageGeometry.h"

#include "core/foundation/base/Exception.h"

#include <limits>

namespace lumo::logger {

void checkPageGeometry(std::uint32_t pageSize, std::uint32_t eccSize)
{
    if (pageSize == 0 || pageSize % kEccBlockSize != 0) {
        throw korr::Exception(
            korr::String(korr::translate(
                             "Invalid flash page size: %0 (must be a non-zero multiple of 256)."))
                .arg(static_cast<unsigned long long>(pageSize)));
    }
    // Relies on the page size having passed the check above. A page of 2048 bytes has 8 blocks and
    // needs 24 ECC bytes, so 23 is refused and 64 accepted.
    const bool tooSmall = eccSize != 0 && eccSize < expectedEccSize(pageSize);
    // Added in 64 bits, because a 32-bit sum would wrap and hide the excess.
    const bool tooLarge =
        std::uint64_t{pageSize} + eccSize > std::numeric_limits<std::uint32_t>::max();
    if (tooSmall || tooLarge) {
        throw korr::Exception(korr::String(korr::translate("Invalid ECC size: %0 bytes for "
                                                           "pages of %1 bytes (0, or at least "
                                                           "3 bytes per 256)."))
                                  .arg(static_cast<unsigned long long>(eccSize))
                                  .arg(static_cast<unsigned long long>(pageSize)));
    }
}

void checkTickPeriod(std::int64_t tickNanoseconds)
{
    // Zero also stands for a period under one nanosecond that was truncated on conversion.
    if (tickNanoseconds <= 0) {
        throw korr::Exception(
            korr::String(korr::translate("Invalid logger tick period: %0 (must be positive)."))
                .arg(static_cast<long long>(tickNanoseconds)));
    }
}

} // namespace lumo::logger
