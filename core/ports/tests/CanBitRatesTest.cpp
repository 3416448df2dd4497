#include "core/ports/CanBitRates.h"

#include "core/ports/PortType.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint32_t> rates(int kind)
{
    std::vector<std::uint32_t> out;
    for (const auto& e : txcore::canBitRateTable(kind))
        out.push_back(e.rate);
    return out;
}

} // namespace

TEST(CanBitRates, TablesByKind)
{
    EXPECT_EQ(rates(korr::PortPCAN),
              (std::vector<std::uint32_t>{5000, 10000, 20000, 33333, 47619, 50000, 83333, 95238,
                                          100000, 125000, 250000, 500000, 800000, 1000000}));
    EXPECT_EQ(rates(korr::PortKvaserCAN),
              (std::vector<std::uint32_t>{10000, 50000, 62000, 83000, 100000, 125000, 250000,
                                          500000, 1000000}));
    for (int kind : {-1, int(korr::PortZCanUdp), int(korr::PortVectorCAN)}) {
        const auto both = txcore::canBitRateTable(kind);
        ASSERT_EQ(both.size(), 16u) << kind;
        // A rate in both lists keeps the first list's label.
        EXPECT_EQ(both.back().label, korr::String(L"1 MBit/s"));
        EXPECT_EQ(both[6].rate, 62000u);
        EXPECT_EQ(both[6].label, korr::String(L"62 kBit/s"));
    }
}

TEST(CanBitRates, NearestRateWithTiesLower)
{
    struct Case
    {
        int kind;
        std::uint32_t wanted;
        std::uint32_t chosen;
    };
    const Case cases[] = {
        {korr::PortPCAN, 90000, 95238},          // 5238 against 6667
        {korr::PortKvaserCAN, 800000, 1000000},  // 200000 against 300000
        {korr::PortKvaserCAN, 750000, 500000},   // a tie: the lower rate
        {korr::PortPCAN, 0, 5000},
        {korr::PortPCAN, 4000000000u, 1000000},
        {-1, 83000, 83000},
    };
    for (const Case& c : cases) {
        const auto table = txcore::canBitRateTable(c.kind);
        const int n = txcore::nearestCanBitRate(table, c.wanted);
        ASSERT_GE(n, 0);
        EXPECT_EQ(table[n].rate, c.chosen) << c.kind << " " << c.wanted;
    }
    EXPECT_EQ(txcore::nearestCanBitRate({}, 500000), -1);
    EXPECT_EQ(txcore::canBitRateTable(korr::PortPCAN)[7].label, korr::String(L"95.238 kBit/s"));
}
