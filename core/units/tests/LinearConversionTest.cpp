/*
 * Checks the linear map m·x + c: its inverse, its composition with another map, how NaN and a zero
 * scale are treated, and its trip through an archive. Most comparisons are exact, which works
 * because the numbers chosen give results that doubles hold exactly.
 */
#include "core/units/LinearConversion.h"

#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace korr;
using namespace korr::units;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A conversion and the inverse expected of it, each given as {m, c}.
struct InverseCase
{
    LinearConversion in;
    LinearConversion out;
};

class LinearInverse : public ::testing::TestWithParam<InverseCase>
{};

TEST_P(LinearInverse, Inverts)
{
    EXPECT_EQ(GetParam().in.inverse(), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearInverse,
                         ::testing::Values(InverseCase{{2, 10}, {0.5, -5}},
                                           InverseCase{{1, 0}, {1, 0}},
                                           // A zero scale counts as 1.
                                           InverseCase{{0, 4}, {1, -4}},
                                           InverseCase{{-4, 2}, {-0.25, 0.5}}));

TEST(LinearConversionTest, ComposeAppliesTheOperandFirst)
{
    const LinearConversion identity;
    const LinearConversion f{3, 1};
    EXPECT_EQ(identity.compose(f), f);
    EXPECT_EQ(f.compose(identity), f);
    // 2·(3·x + 4) + 1
    EXPECT_EQ((LinearConversion{2, 1}.compose({3, 4})), (LinearConversion{6, 9}));

    const LinearConversion g{2, 10};
    EXPECT_TRUE(g.compose(g.inverse()).isIdentity());
    EXPECT_TRUE(g.inverse().compose(g).isIdentity());
    EXPECT_TRUE(g.composeInverse(g).isIdentity());
    // Back through {2, 10}, then forward through {4, 0}: 4·(x - 10)/2.
    EXPECT_DOUBLE_EQ((LinearConversion{4, 0}.composeInverse(g).apply(30)), 40);
}

TEST(LinearConversionTest, NaNIsNeverTheIdentity)
{
    const LinearConversion nanScale{kNaN, 0};
    EXPECT_FALSE(nanScale.isIdentity());
    // NaN is carried through the inverse; it is not replaced by 1 as a zero scale is.
    EXPECT_TRUE(std::isnan(nanScale.inverse().m));
    EXPECT_FALSE((LinearConversion{1, kNaN}.isIdentity()));
    EXPECT_TRUE(std::isnan(nanScale.apply(2)));
    EXPECT_EQ(LinearConversion().apply(7.5), 7.5);
    EXPECT_EQ((LinearConversion{2, 1}.apply(3)), 7);
}

TEST(LinearConversionTest, ArchivesTheAttributesMAndC)
{
    korr::testing::ArchiveNode node;
    LinearConversion saved{1.8, 32};
    {
        // The inner scope ends the writing archive before the node's attributes are looked at.
        korr::testing::TreeArchive out(node, false);
        saved.serialize(out);
    }
    // The short decimal form is expected, which still reads back as exactly the same double below.
    EXPECT_EQ(node.attributes.at("m"), "1.8");
    EXPECT_EQ(node.attributes.at("c"), "32");
    LinearConversion loaded;
    korr::testing::TreeArchive in(node, true);
    loaded.serialize(in);
    EXPECT_EQ(loaded, saved);
}

} // namespace
