#pragma once
// The page geometry of a logger's flash image: data bytes per page and the
// ECC bytes that follow them. Every route that hands page and ECC sizes to
// the page reader (the logger info text, the headers of ECU logs, the
// Ethernet container) checks them here first, so the reader never works on a
// page it could read past.
#include <cstdint>

namespace lumo::logger {

// Data bytes covered by one 3-byte ECC code.
inline constexpr std::uint32_t kEccBlockSize = 256;
inline constexpr std::uint32_t kEccCodeSize = 3;

// Throws korr::Exception unless the page size is a non-zero multiple of 256
// and the ECC size is 0 (no checking) or holds at least 3 bytes for every 256
// data bytes: "Invalid flash page size: %0 (must be a non-zero multiple of
// 256)." or "Invalid ECC size: %0 bytes for pages of %1 bytes (0, or at least
// 3 bytes per 256)."; also when page and ECC together do not fit 32 bits.
void checkPageGeometry(std::uint32_t pageSize, std::uint32_t eccSize);

// The number of 256-byte blocks of a page (the page size checked above).
inline constexpr std::uint32_t eccBlockCount(std::uint32_t pageSize)
{
    return pageSize / kEccBlockSize;
}

// The ECC size a page of `pageSize` bytes needs: 3 bytes per 256.
inline constexpr std::uint32_t expectedEccSize(std::uint32_t pageSize)
{
    return eccBlockCount(pageSize) * kEccCodeSize;
}

// Throws korr::Exception "Invalid logger tick period: %0 (must be positive)."
// for a tick period that is not positive (in nanoseconds).
void checkTickPeriod(std::int64_t tickNanoseconds);

} // namespace lumo::logger
