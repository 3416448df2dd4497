#pragma once
// The one-byte rate codes the ZR80 loggers store per logged channel, and the
// one table that reads them. A code names one of the sixteen divisors of the
// logger's 1000-tick cycle: as a rate it is that many samples a second, and
// the compact channel-sequence decoder reads the same entry as the ticks
// between two samples. Codes 16 to 255 (255 is what a channel record holds
// before its code is read) are undefined and give 0; the caller decides what
// an undefined code means.

#include <array>
#include <cstdint>

namespace lumo::logger {

inline constexpr std::array<std::uint16_t, 16> kZr80RateTable = {
    1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 125, 200, 250, 500, 1000};

// Samples per second of a rate code; 0 for an undefined code.
constexpr std::uint32_t zr80SampleRate(std::uint32_t rateCode)
{
    return rateCode < kZr80RateTable.size() ? kZr80RateTable[rateCode] : 0;
}

} // namespace lumo::logger
