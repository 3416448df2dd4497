/*
 * Collects channels into lists by rate code and spreads four of those lists over the ten ticks of
 * a record table. recordTable reads the lists as they stand at the call, so a table has to be
 * built again after a later add or clear.
 */
#include "analysis/logger/setup/RateLists.h"

#include "analysis/logger/RecordTypes.h"

#include <algorithm>

namespace lumo {
namespace {

// Appends group g of `groups` consecutive groups of the list: q = n / groups
// entries each, the first n mod groups of them one more.
void appendGroup(std::vector<std::uint16_t>& table, const std::vector<RateListEntry>& list,
                 std::size_t groups, std::size_t g)
{
    const std::size_t q = list.size() / groups;
    const std::size_t r = list.size() % groups;
    // min(g, r) shifts the start by the longer groups before this one. Seven entries in five
    // groups give q = 1 and r = 2: groups 0 and 1 take entries 0-1 and 2-3, groups 2 to 4 take
    // entries 4, 5 and 6.
    const std::size_t start = g * q + std::min(g, r);
    const std::size_t count = g < r ? q + 1 : q;
    for (std::size_t k = start; k < start + count; ++k)
        table.push_back(list[k].recordId());
}

} // namespace

bool RateLists::add(std::uint8_t rateCode, const korr::String& name, std::uint8_t recordType,
                    std::uint8_t recordIndex)
{
    if (rateCode >= kCodeCount)
        return false;
    std::vector<RateListEntry>& list = lists_[rateCode];
    const bool present = std::any_of(
        list.begin(), list.end(), [&](const RateListEntry& entry) { return entry.name == name; });
    if (!present)
        list.push_back(RateListEntry{name, recordType, recordIndex});
    return true;
}

const std::vector<RateListEntry>& RateLists::list(std::uint8_t rateCode) const
{
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<RateListEntry> none;
    return rateCode < kCodeCount ? lists_[rateCode] : none;
}

void RateLists::clear()
{
    for (auto& list : lists_)
        list.clear();
}

std::vector<std::uint16_t> RateLists::recordTable() const
{
    const auto& every = lists_[3];
    const auto& half = lists_[4];
    const auto& fifth = lists_[5];
    const auto& tenth = lists_[6];
    std::vector<std::uint16_t> table;
    table.reserve(kTicks * every.size() + 5 * half.size() + 2 * fifth.size() + tenth.size() +
                  kTicks + 1);
    // List 4: entries 0 to n/2 on even ticks, the others on odd ticks.
    const std::size_t evenCount = std::min(half.size(), half.size() / 2 + 1);
    for (int tick = 0; tick < kTicks; ++tick) {
        for (const RateListEntry& entry : every)
            table.push_back(entry.recordId());
        const bool even = tick % 2 == 0;
        // Four entries give evenCount = 3: even ticks carry entries 0 to 2, odd ticks entry 3. The
        // min above matters for an empty list, where n/2 + 1 would run past the end.
        for (std::size_t k = even ? 0 : evenCount; k < (even ? evenCount : half.size()); ++k)
            table.push_back(half[k].recordId());
        appendGroup(table, fifth, 5, static_cast<std::size_t>(tick % 5));
        appendGroup(table, tenth, 10, static_cast<std::size_t>(tick));
        table.push_back(logger::kTickSeparator);
    }
    table.push_back(logger::kEndOfTable);
    return table;
}

} // namespace lumo
