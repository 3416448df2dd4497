#pragma once
// The CANlib bit-rate constants that Kvaser channels are opened with, and the
// choice of the constant for a requested bit rate.
#include <cstdint>

namespace korr {

struct KvaserBitrateRow
{
    int constant;          // CANlib's predefined constant (canBITRATE_1M = -1, ...)
    std::uint64_t bitrate; // bit/s
};

// The row for a requested bit rate: the row of exactly that rate; otherwise
// the nearer of the two rows around it (a tie goes to the lower rate); the
// fastest row above the table and the slowest below it.
const KvaserBitrateRow& kvaserBitrateLookup(std::uint64_t bitrate);

} // namespace korr
