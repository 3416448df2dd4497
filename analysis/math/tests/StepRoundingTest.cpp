/*
 * Checks how a step is chosen and a value rounded to it under a StepPolicy, and how range
 * conditions are compared and joined into a filter. chooseStep yields the step that roundToStep
 * takes, and a policy with a zero first field makes both hand back their input. Integer and Real
 * versions are tested apart because they treat negative values differently. For filters, the order
 * in which conditions are tested counts as part of the result, so a helper records it.
 */
#include "analysis/math/StepRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lumo {
namespace {

constexpr StepPolicy kOn{1, 0, 0};
// The other two fields are nonzero on purpose: they would change a step if the zero in front did
// not switch the whole policy off.
constexpr StepPolicy kOff{0, 1, 3};

// Half the step is added, then the remainder taken off: 14 + 5 = 19 drops 9 and gives 10, while 15
// + 5 = 20 stays. For -16 the sum is -11, its remainder -1, and the answer -10.
TEST(StepRoundingTest, IntegerRoundingGoesToTheNearestMultipleHalvesUp)
{
    struct Case
    {
        std::int64_t value, step, expected;
    };
    // The remainder keeps the sign of the sum: below zero the answer is not
    // the nearest multiple (-14 gives 0).
    for (const Case& c : {Case{14, 10, 10}, Case{15, 10, 20}, Case{20, 10, 20}, Case{0, 10, 0},
                          Case{-14, 10, 0}, Case{-16, 10, -10}, Case{7, 1, 7}})
        EXPECT_EQ(roundToStep(kOn, c.value, c.step), c.expected) << c.value << " by " << c.step;
}

TEST(StepRoundingTest, IntegerRoundingWrapsWithoutUndefinedArithmetic)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // max + 5 wraps to min + 4; its remainder by 10 is -8 (min rem 10 is -8).
    EXPECT_EQ(roundToStep(kOn, max, 10), min + 4 - ((min + 4) % 10));
    // In C++ the smallest integer % -1 is undefined, as is any % 0. Both steps therefore have to
    // bring the value back without that division.
    EXPECT_EQ(roundToStep(kOn, min, -1), min);
    EXPECT_EQ(roundToStep(kOn, std::int64_t(1234), std::int64_t(0)), 1234);
}

// Unlike the integer version, negative values do reach the nearest multiple: -0.8 goes to -1.0.
// Halves go up, so -0.25 gives 0. A zero step leaves the value alone.
TEST(StepRoundingTest, RealRoundingGoesToTheNearestMultipleForEitherSign)
{
    EXPECT_DOUBLE_EQ(roundToStep(kOn, 0.25, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(roundToStep(kOn, -0.25, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(roundToStep(kOn, 0.74, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(roundToStep(kOn, -0.8, 0.5), -1.0);
    EXPECT_DOUBLE_EQ(roundToStep(kOn, 3.3, 0.0), 3.3);
}

// A nonzero second field takes the default in place of the requested step, and the third divides
// the result unless it is 0: {1, 1, 2} with default 8 gives 8 / 2 = 4. An integer step that is not
// above 0 afterwards falls back to the default, as 2 / 3 = 0 gives 7.
TEST(StepRoundingTest, ChoosingAStep)
{
    const StepPolicy thirds{1, 0, 3};
    EXPECT_EQ(chooseStep(thirds, std::int64_t(10), 7), 3);
    EXPECT_EQ(chooseStep(thirds, std::int64_t(2), 7), 7);
    EXPECT_EQ(chooseStep(kOn, std::int64_t(-5), 7), 7);
    EXPECT_EQ(chooseStep(StepPolicy{1, 1, 0}, std::int64_t(10), 7), 7);
    EXPECT_EQ(chooseStep(StepPolicy{1, 1, 2}, std::int64_t(10), 8), 4);

    // The Real version has a fixed default of 0.001, used for zero and negative requests.
    EXPECT_DOUBLE_EQ(chooseStep(kOn, 0.0), 0.001);
    EXPECT_DOUBLE_EQ(chooseStep(kOn, -2.0), 0.001);
    EXPECT_DOUBLE_EQ(chooseStep(kOn, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(chooseStep(StepPolicy{1, 1, 0}, 2.5), 0.001);
    EXPECT_DOUBLE_EQ(chooseStep(StepPolicy{1, 0, 4}, 2.0), 0.5);
    // The divisor is unsigned: its top bit does not make it negative.
    EXPECT_GT(chooseStep(StepPolicy{1, 0, 0x80000000u}, 1.0), 0.0);
    // NaN is not replaced by the default; it comes through as NaN.
    EXPECT_TRUE(std::isnan(chooseStep(kOn, std::nan(""))));
}

// Even a negative step survives when the policy is off, so no default or divisor is applied.
TEST(StepRoundingTest, ADisabledPolicyLeavesEverythingUnchanged)
{
    EXPECT_EQ(chooseStep(kOff, std::int64_t(10), 7), 10);
    EXPECT_EQ(chooseStep(kOff, std::int64_t(-10), 7), -10);
    EXPECT_DOUBLE_EQ(chooseStep(kOff, -2.0), -2.0);
    EXPECT_EQ(roundToStep(kOff, std::int64_t(14), 10), 14);
    EXPECT_DOUBLE_EQ(roundToStep(kOff, 0.25, 0.5), 0.25);
}

TEST(RangeConditionTest, Comparisons)
{
    // The columns put 1.0, 2.0 and 3.0 on the left of a limit of 2.0. Codes 0 to 5 act as ==, !=,
    // <=, >=, < and >; a code outside that range is false for every value.
    struct Case
    {
        std::int32_t comparison;
        bool below, equal, above;
    };
    for (const Case& c :
         {Case{0, false, true, false}, Case{1, true, false, true}, Case{2, true, true, false},
          Case{3, false, true, true}, Case{4, true, false, false}, Case{5, false, false, true},
          Case{6, false, false, false}, Case{-1, false, false, false}}) {
        EXPECT_EQ(RangeCondition::compare(1.0, c.comparison, 2.0), c.below) << c.comparison;
        EXPECT_EQ(RangeCondition::compare(2.0, c.comparison, 2.0), c.equal) << c.comparison;
        EXPECT_EQ(RangeCondition::compare(3.0, c.comparison, 2.0), c.above) << c.comparison;
    }
}

TEST(RangeConditionTest, AnUnboundConditionFails)
{
    RangeCondition condition;
    condition.enabled = 1;
    // NotEqual is the telling choice: a missing value could pass as different from the limit, yet
    // an unbound condition must fail.
    condition.comparison = RangeCondition::NotEqual;
    EXPECT_FALSE(condition.test(0));
    // Binding an empty channel pointer leaves the condition unbound.
    condition.bind(LogChannelPtr());
    EXPECT_FALSE(condition.isBound());
    EXPECT_FALSE(condition.test(0));
}

// Runs the combination and records which tests it made, in order.
std::string combined(bool firstOn, bool secondOn, std::int32_t mode, bool a, bool b, bool* result)
{
    // Each callback adds its digit when it runs, so "21" means the second test ran first and ""
    // that neither ran.
    std::string made;
    *result = combineRangeTests(
        firstOn, secondOn, RangeFilterMode(mode),
        [&] {
            made += '1';
            return a;
        },
        [&] {
            made += '2';
            return b;
        });
    return made;
}

// With no condition on, the result is true in any mode; with one on, it is that condition's own
// answer. With both on, mode 0 is an or that stops at a true first test, and mode 2 an and that
// stops at a false one. Mode 3 wants the first without the second and skips the second if the
// first fails. Mode 1 starts with the second. Modes 4 and -1 fail without testing.
TEST(RangeFilterTest, CombinesEnabledConditionsByMode)
{
    struct Case
    {
        bool firstOn, secondOn;
        std::int32_t mode;
        bool a, b;
        bool expected;
        const char* made;
    };
    const Case cases[] = {
        {false, false, 4, false, false, true, ""},  {false, false, 2, false, false, true, ""},
        {true, false, 4, false, true, false, "1"},  {false, true, 3, false, true, true, "2"},
        {true, true, 0, true, false, true, "1"},    {true, true, 0, false, true, true, "12"},
        {true, true, 0, false, false, false, "12"}, {true, true, 1, true, true, false, "21"},
        {true, true, 1, true, false, true, "21"},   {true, true, 2, false, true, false, "1"},
        {true, true, 2, true, true, true, "12"},    {true, true, 3, true, false, true, "12"},
        {true, true, 3, true, true, false, "12"},   {true, true, 3, false, false, false, "1"},
        {true, true, 4, true, true, false, ""},     {true, true, -1, true, true, false, ""},
    };
    for (const Case& c : cases) {
        bool result = false;
        const std::string made = combined(c.firstOn, c.secondOn, c.mode, c.a, c.b, &result);
        EXPECT_EQ(result, c.expected) << "mode " << c.mode << " " << c.a << c.b;
        EXPECT_EQ(made, c.made) << "mode " << c.mode << " " << c.a << c.b;
    }
}

TEST(RangeFilterTest, PassesOverUnboundConditions)
{
    RangeFilter filter;
    // An unknown mode does no harm while both conditions are off: the filter still passes.
    filter.mode = RangeFilterMode(4);
    EXPECT_TRUE(passes(filter, 5));
    filter.first.enabled = 1;
    filter.second.enabled = 1;
    EXPECT_FALSE(passes(filter, 5));
    // Or needs just one success, so a failure here shows that neither unbound condition counts as
    // passed.
    filter.mode = RangeFilterMode::Or;
    EXPECT_FALSE(passes(filter, 5));
}

} // namespace
} // namespace lumo
