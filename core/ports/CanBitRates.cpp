#include "core/ports/CanBitRates.h"

#include "core/ports/PortType.h"

#include <algorithm>

namespace txcore {

namespace {

struct Rate
{
    const wchar_t* label;
    std::uint32_t rate;
};

constexpr Rate kPeakRates[] = {
    {L"1 MBit/s", 1000000},   {L"800 kBit/s", 800000},   {L"500 kBit/s", 500000},
    {L"250 kBit/s", 250000},  {L"125 kBit/s", 125000},   {L"100 kBit/s", 100000},
    {L"95.238 kBit/s", 95238}, {L"83.333 kBit/s", 83333}, {L"50 kBit/s", 50000},
    {L"47.619 kBit/s", 47619}, {L"33.333 kBit/s", 33333}, {L"20 kBit/s", 20000},
    {L"10 kBit/s", 10000},    {L"5 kBit/s", 5000},
};

constexpr Rate kKvaserRates[] = {
    {L"1 MBit/s", 1000000}, {L"500 kBit/s", 500000}, {L"250 kBit/s", 250000},
    {L"125 kBit/s", 125000}, {L"100 kBit/s", 100000}, {L"83 kBit/s", 83000},
    {L"62 kBit/s", 62000},  {L"50 kBit/s", 50000},   {L"10 kBit/s", 10000},
};

template <std::size_t N>
void add(std::vector<CanBitRate>& table, const Rate (&rates)[N])
{
    for (const Rate& r : rates) {
        const bool present = std::any_of(table.begin(), table.end(),
                                         [&](const CanBitRate& e) { return e.rate == r.rate; });
        if (!present)
            table.push_back({korr::translate(r.label), r.rate});
    }
}

} // namespace

std::vector<CanBitRate> canBitRateTable(int kind)
{
    std::vector<CanBitRate> table;
    if (kind != korr::PortKvaserCAN)
        add(table, kPeakRates);
    if (kind != korr::PortPCAN)
        add(table, kKvaserRates);
    std::stable_sort(table.begin(), table.end(),
                     [](const CanBitRate& a, const CanBitRate& b) { return a.rate < b.rate; });
    return table;
}

int nearestCanBitRate(const std::vector<CanBitRate>& table, std::uint32_t wanted)
{
    int best = -1;
    std::uint64_t bestDistance = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t rate = table[i].rate;
        const std::uint64_t distance = rate > wanted ? rate - wanted : wanted - rate;
        // Ascending table: on a tie the earlier, lower rate stays.
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace txcore
