// The column folds of the trace reduction against the plain fold they stand
// for (one std::min and one std::max after the other, sample by sample),
// bit for bit, on random windows with NaN, infinities, both zeros, repeated
// and unordered times, and starts of every kind.
#include "app/analysis_views/ColumnFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace columnfoldtest {

using lumo::TimeValue;

// What one fold leaves behind: the index one past the last sample taken, the running bounds, and
// in other the number of samples whose time differs from the first time.
struct Fold
{
    std::size_t end = 0;
    double low = 0;
    double high = 0;
    std::uint64_t other = 0;

    // Compares the doubles by their bits, since == would call a NaN unequal to itself and take
    // -0.0 for 0.0.
    friend bool operator==(const Fold& a, const Fold& b)
    {
        return a.end == b.end &&
               std::bit_cast<std::uint64_t>(a.low) == std::bit_cast<std::uint64_t>(b.low) &&
               std::bit_cast<std::uint64_t>(a.high) == std::bit_cast<std::uint64_t>(b.high) &&
               a.other == b.other;
    }
};

// The reference result. It stops at the first time not below hi, even if an unordered later time
// is below it again. Times 1, 2, 2, 5 from index 0 with hi 5 and first 1 give end 3 and other 2.
Fold plainFold(const std::vector<TimeValue>& times, const std::vector<double>& values,
               std::size_t from, TimeValue hi, TimeValue first, double low, double high)
{
    Fold out{from, low, high, 0};
    for (; out.end < times.size() && times[out.end] < hi; ++out.end) {
        out.other += times[out.end] != first ? 1 : 0;
        // The running bound must be the first argument: std::min and std::max return it unless the
        // sample is strictly beyond it. So a NaN sample is passed over, a NaN start stays to the
        // end, and of two zeros the earlier one keeps its sign.
        out.low = std::min(out.low, values[out.end]);
        out.high = std::max(out.high, values[out.end]);
    }
    return out;
}

TEST(ColumnFold, EveryFoldEqualsThePlainFoldBitForBit)
{
    // A fixed seed repeats the same windows on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(3);
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               -0.0,
                               0.0,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               1.0,
                               -1.0};
    // Some windows whose low or high is zero, where the zeros' order
    // decides the bits.
    const double aboveZero[] = {0.0, -0.0, 1.0, 2.0, std::numeric_limits<double>::quiet_NaN()};
    const double belowZero[] = {0.0, -0.0, -1.0, -2.0, std::numeric_limits<double>::quiet_NaN()};
    // Declared ahead of the loop because pick reads it by reference to choose the kind of values
    // for the round.
    int round = 0;
    const auto pick = [&](int mix) {
        if (round % 4 == 1)
            return aboveZero[random() % std::size(aboveZero)];
        if (round % 4 == 2)
            return belowZero[random() % std::size(belowZero)];
        // Reached when round % 4 is 0 or 3; mix is the percentage of special values here and has
        // no effect in the other rounds.
        if (int(random() % 100) < mix)
            return specials[random() % std::size(specials)];
        return std::uniform_real_distribution<double>(-100.0, 100.0)(random);
    };
    using Folder = std::size_t (*)(const TimeValue*, const double*, std::size_t, std::size_t,
                                   TimeValue, TimeValue, double&, double&, std::uint64_t&);
    std::vector<std::pair<const char*, Folder>> folds{{"portable", &lumo::foldColumn},
                                                      {"fast", &lumo::foldColumnFast}};
    // The wide fold is called only where it reports itself available; elsewhere the other two are
    // still checked.
    if (lumo::hasWideColumnFold())
        folds.emplace_back("wide", &lumo::foldColumnWide);
    for (; round < 3000; ++round) {
        const std::size_t n = random() % 40;
        // Mostly rising times with repeats; now and then out of order.
        std::vector<TimeValue> times(n);
        std::vector<double> values(n);
        TimeValue t = 0;
        const int mix = round % 3 == 0 ? 60 : 10;
        for (std::size_t i = 0; i < n; ++i) {
            t += TimeValue(random() % 3);
            // A stray time replaces only this sample's; t keeps rising from where it was.
            times[i] = round % 7 == 0 && random() % 5 == 0 ? TimeValue(random() % 40) : t;
            values[i] = pick(mix);
        }
        // May equal n, which leaves nothing to fold: end stays at from and the starting bounds
        // must come back unchanged.
        const std::size_t from = n == 0 ? 0 : random() % (n + 1);
        const TimeValue hi = TimeValue(random() % 45);
        const TimeValue first = from < n ? times[from] : 0;
        const double low = pick(mix);
        // Every fifth round starts with both bounds the same, bit for bit, NaN included.
        const double high = round % 5 == 0 ? low : pick(mix);
        const Fold want = plainFold(times, values, from, hi, first, low, high);
        for (const auto& [name, fold] : folds) {
            Fold got{0, low, high, 0};
            got.end =
                fold(times.data(), values.data(), from, n, hi, first, got.low, got.high, got.other);
            ASSERT_TRUE(got == want)
                << name << " round " << round << ": end " << got.end << " for " << want.end
                << ", low " << got.low << " for " << want.low << ", high " << got.high << " for "
                << want.high << ", other " << got.other << " for " << want.other;
        }
    }
}

} // namespace columnfoldtest
