// The filter sum: the window convolved with the kernel taken last tap first,
// every product rounded before it is added.
#include "analysis/math/MathFilterSum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace mathfiltersumtest {

using lumo::applyFilterKernel;

TEST(ApplyFilterKernel, takesTheTapsLastFirst)
{
    struct Case
    {
        std::vector<double> kernel;
        std::vector<double> window;
        double sum;
    };
    const double e = std::ldexp(1.0, -30);
    const Case cases[] = {
        {{1, 2, 3}, {10, 20, 30}, 100},
        {{1, 2, 3}, {10, 20, 30, 1000}, 100}, // values past the kernel are not read
        {{0.25, 0.5, 0.25}, {4, 8, 12}, 0.25 * 4 + 0.5 * 8 + 0.25 * 12},
        {{-1}, {2}, -2},
        // A fused multiply-add would keep the 2^-60 that rounding the
        // product drops.
        {{1 + e, 1}, {-(1 + 2 * e), 1 + e}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyFilterKernel(c.kernel, c.window), c.sum);
}

TEST(ApplyFilterKernel, anEmptyKernelGivesPositiveZero)
{
    const double sum = applyFilterKernel({}, {});
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sum), 0u);
}

} // namespace mathfiltersumtest
