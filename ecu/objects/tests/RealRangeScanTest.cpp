#include "ecu/objects/RealRangeScan.h"

#include <gtest/gtest.h>

#include <map>

namespace realrange_scan_test {

using namespace vellora;
using namespace vellora::realrange;

// Per-site values of rawMin and rawMax, keyed by the site's flat text.
struct SiteTable
{
    std::vector<std::uint32_t> lengths;
    std::map<std::vector<std::uint32_t>, std::pair<Var, Var>> values;
};

std::vector<std::uint32_t> key(const AxisPositions& site)
{
    return std::vector<std::uint32_t>(site.index.begin(), site.index.begin() + site.count);
}

TEST(RealRangeScanTest, ExtremesOverEverySite)
{
    struct Case
    {
        const char* name;
        SiteTable table;
        double low, high;
    };
    const Var zero = Var::ofDouble(0);
    auto d = [](double v) { return Var::ofDouble(v); };
    const std::vector<Case> cases = {
        {"one axis",
         {{4},
          {{{0}, {d(0), d(10)}}, {{1}, {d(-5), d(30)}}, {{2}, {d(1), d(20)}}, {{3}, {d(2), d(5)}}}},
         -5,
         30},
        {"maximum in the first row of two",
         {{2, 2},
          {{{0, 0}, {d(0), d(50)}},
           {{0, 1}, {d(0), d(1)}},
           {{1, 0}, {d(0), d(1)}},
           {{1, 1}, {d(0), d(1)}}}},
         0,
         50},
        {"maximum in the last row of two",
         {{2, 2},
          {{{0, 0}, {d(0), d(1)}},
           {{0, 1}, {d(0), d(1)}},
           {{1, 0}, {d(0), d(1)}},
           {{1, 1}, {d(-3), d(70)}}}},
         -3,
         70},
        // rawMin converts to the larger value at the first site: swapped.
        {"decreasing scaling", {{2}, {{{0}, {d(9), d(-9)}}, {{1}, {d(8), d(-8)}}}}, -9, 9},
        // An axis of no sites is still visited at index 0.
        {"empty axis", {{0}, {{{0}, {d(4), d(6)}}}}, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int visits = 0;
        auto length = [&](int depth) { return c.table.lengths[std::size_t(depth)]; };
        auto convert = [&](const Var& raw, const AxisPositions& site) {
            ++visits;
            const auto& pair = c.table.values.at(key(site));
            return raw.toDouble() == 0 ? pair.first : pair.second;
        };
        const auto [low, high] =
            scanRealRange(int(c.table.lengths.size()), length, convert, zero, Var::ofDouble(1));
        EXPECT_DOUBLE_EQ(low.toDouble(), c.low);
        EXPECT_DOUBLE_EQ(high.toDouble(), c.high);
        EXPECT_EQ(visits, 2 * int(c.table.values.size()));
    }
}

TEST(RealRangeScanTest, OrderAndTies)
{
    std::vector<std::vector<std::uint32_t>> order;
    visitSites(
        2, [](int depth) { return depth == 0 ? 2u : 3u; },
        [&](const AxisPositions& site) { order.push_back(key(site)); });
    const std::vector<std::vector<std::uint32_t>> expected = {{0, 0}, {0, 1}, {0, 2},
                                                              {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(order, expected);

    // Equal extremes of different types: the later one wins.
    auto length = [](int) { return 2u; };
    auto largest = [](const AxisPositions& site) {
        return site.index[0] == 0 ? Var(5, VarType::UInt16) : Var::ofDouble(5.0);
    };
    EXPECT_EQ(scanLargestReal(1, length, largest).type(), VarType::Double);
    EXPECT_EQ(scanSmallestReal(1, length, largest).type(), VarType::Double);
    auto smaller = [](const AxisPositions& site) {
        return site.index[0] == 0 ? Var::ofDouble(5.0) : Var::ofDouble(7.0);
    };
    EXPECT_DOUBLE_EQ(scanLargestReal(1, length, smaller).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(scanSmallestReal(1, length, smaller).toDouble(), 5.0);
}

} // namespace realrange_scan_test
