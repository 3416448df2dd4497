// Zero Base's offset from a base channel's reading: the negation in the
// reading's kind, none for an empty or NaN reading, saturated at the ends of
// the signed range.
#include "app/analysis_views/ZeroBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zerobasetest {

using lumo::BaseOffset;
using lumo::BaseReading;

TEST(ZeroBase, TheReadingIsNegatedInItsKindAndSaturates)
{
    using Limits = std::numeric_limits<std::int64_t>;
    struct Case
    {
        BaseReading reading;
        std::optional<BaseOffset> offset;
    };
    const Case cases[] = {
        {12.5, BaseOffset(-12.5)},
        {2.5f, BaseOffset(-2.5)},
        {std::uint64_t(7), BaseOffset(std::int64_t(-7))},
        {std::int64_t(-40), BaseOffset(std::int64_t(40))},
        {std::int64_t(Limits::min()), BaseOffset(std::int64_t(Limits::max()))},
        {std::int64_t(Limits::max()), BaseOffset(std::int64_t(Limits::min() + 1))},
        {std::uint64_t(Limits::max()) + 1, BaseOffset(std::int64_t(Limits::min()))},
        {std::numeric_limits<std::uint64_t>::max(), BaseOffset(std::int64_t(Limits::min()))},
        {std::nan(""), std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
        {std::monostate{}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lumo::zeroBaseOffset(cases[i].reading), cases[i].offset) << i;
}

} // namespace zerobasetest
