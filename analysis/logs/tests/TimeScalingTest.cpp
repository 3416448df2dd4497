#include "analysis/logs/TimeScaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The run without 128-bit products gives what the product of each value
// gives: random values of every magnitude, those at and around the largest
// that scales without clamping, and the extremes, for several factors.
TEST(TimeScaling, RunMatchesThePlainProductOnRandomAndEdgeValues)
{
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::mt19937_64 random(134);
    for (std::uint64_t factor :
         std::vector<std::uint64_t>{1, 2, 1000, 1000000, 3, kLargest, kLargest + 2}) {
        SCOPED_TRACE(factor);
        std::vector<std::uint64_t> in;
        const std::uint64_t limit = kLargest / factor;
        for (std::uint64_t near : {limit, limit + 1, limit - 1})
            in.push_back(near);
        for (std::uint64_t edge : std::vector<std::uint64_t>{0, 1, kLargest, kLargest + 1, ~0ull})
            in.push_back(edge);
        for (int k = 0; k < 5000; ++k)
            in.push_back(random() >> (random() % 64));
        std::vector<std::int64_t> out(in.size());
        lumo::scaleTimes(in.data(), out.data(), in.size(), factor);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], lumo::scaleTimePlain(in[i], factor)) << "value " << in[i];
    }
}

} // namespace
