/*
 * Checks the text conversion of the ScaleMode enumeration: a known name converts both ways, an
 * unknown one gives ScaleDefault instead of leaving the earlier value, and the registry holds four
 * entries with ScaleEvenSpace third.
 */
#include "app/graphs/ScaleMode.h"

#include <gtest/gtest.h>

using txcore::ScaleDefault;
using txcore::ScaleEvenSpace;
using txcore::ScaleFit;
using txcore::ScaleMode;
using txcore::ScaleNonLinear;

TEST(ScaleModeTest, NamesAndDefault)
{
    using Policy = korr::EnumPolicy<ScaleMode>;
    ScaleMode mode = ScaleNonLinear;
    Policy::fromText("ScaleFit", mode);
    EXPECT_EQ(mode, ScaleFit);
    EXPECT_EQ(Policy::toText(ScaleNonLinear), "ScaleNonLinear");
    Policy::fromText("ScaleLogarithmic", mode);
    EXPECT_EQ(mode, ScaleDefault);

    const auto& entries = korr::EnumRegistry<ScaleMode>::instance().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].first, "ScaleEvenSpace");
    EXPECT_EQ(entries[2].second, ScaleEvenSpace);
}
