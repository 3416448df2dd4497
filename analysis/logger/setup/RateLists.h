#pragma once
// The channels of a logger setup by rate code, and the record table that
// the logger's table decoder reads, built from them.
//
// Seven lists, one per rate code 0 to 6, hold {name, record type, record
// index}; a name appears at most once in a list. The record table describes
// 10 ticks: every tick carries all of list 3, half of list 4 (the first
// n/2 + 1 entries on even ticks, the rest on odd ones), one of five groups of
// list 5 (tick i and i + 5 carry the same group) and one of ten groups of
// list 6; each tick ends with the separator 0x00FF and the table with 0xFFFF.
// Lists 0 to 2 are kept but not placed in the table.
//
// Plain values; nothing throws.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumo {

struct RateListEntry
{
    korr::String name;
    std::uint8_t recordType = 0;
    std::uint8_t recordIndex = 0;

    // The record id: type x 256 + index.
    std::uint16_t recordId() const
    {
        return static_cast<std::uint16_t>(recordType << 8 | recordIndex);
    }
};

class RateLists
{
public:
    static constexpr std::uint8_t kCodeCount = 7;
    // The table's ticks.
    static constexpr int kTicks = 10;

    // Appends the entry to the code's list: false for a code above 6; true,
    // adding nothing, when the list holds the name already.
    bool add(std::uint8_t rateCode, const korr::String& name, std::uint8_t recordType,
             std::uint8_t recordIndex);
    // The list of a code 0 to 6 (an empty one for any other).
    const std::vector<RateListEntry>& list(std::uint8_t rateCode) const;
    void clear();

    // The record table: 10 x |list 3| + 5 x |list 4| + 2 x |list 5| +
    // |list 6| + 11 entries.
    std::vector<std::uint16_t> recordTable() const;

private:
    std::array<std::vector<RateListEntry>, kCodeCount> lists_;
};

} // namespace lumo
