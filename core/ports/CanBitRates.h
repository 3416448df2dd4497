#pragma once
// The CAN bit rates an adapter kind offers, ascending and without duplicate
// rates: PCAN the PEAK list, Kvaser the Kvaser list, every other kind (none
// included) both, the first label of a rate kept. nearestCanBitRate picks
// the entry nearest a wanted rate, the lower one on a tie. Plain functions.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace txcore {

struct CanBitRate
{
    korr::String label;
    std::uint32_t rate = 0;
};

std::vector<CanBitRate> canBitRateTable(int kind);

// The index of the entry nearest `wanted`; -1 for an empty table.
int nearestCanBitRate(const std::vector<CanBitRate>& table, std::uint32_t wanted);

} // namespace txcore
