// The unsigned integer edit value of spin, knob and slider edits: steps
// held to the range, typed text and set values taken as given.
#include "app/object_views/UIntEditValue.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace korr::uint_edit_value_test {

TEST(UIntEditValueTest, StepsClampOtherChangesDoNot)
{
    struct Case
    {
        std::uint32_t minimum, maximum, start;
        int step;
        std::uint32_t expected;
    };
    // Both ends are covered: 3 - 5 is held at 1 and 3 + 20 at 10. In 32 bits, 0xFFFFFFF0 + 100
    // would wrap to 84 and 0 - 1 to the largest value, so the sum has to be clamped without
    // wrapping.
    const Case cases[] = {
        {1, 10, 3, -5, 1}, {1, 10, 3, 20, 10},
        {1, 10, 3, 2, 5},  {0, 0xFFFFFFFFu, 0xFFFFFFF0u, 100, 0xFFFFFFFFu},
        {0, 5, 0, -1, 0},
    };
    for (const Case& c : cases) {
        UIntEditValue value(c.minimum, c.maximum);
        value.setValue(c.start);
        value.step(c.step);
        EXPECT_EQ(value.rawValue(), c.expected) << c.start << " + " << c.step;
    }

    // With minimum equal to maximum the position is the plain distance from the minimum: 7 - 5
    // gives 2.
    UIntEditValue flat(5, 5);
    flat.setValue(5);
    EXPECT_EQ(flat.position(), 0.0);
    flat.setValue(7);
    EXPECT_EQ(flat.position(), 2.0) << "span 0: no division";

    UIntEditValue nine(0, 9);
    // Half of 9 is 4.5, which becomes 4. Recomputing from 4 would give 0.444, so the position must
    // be remembered separately.
    nine.setPosition(0.5);
    EXPECT_EQ(nine.rawValue(), 4u);
    EXPECT_EQ(nine.position(), 0.5) << "a set position is kept as set";

    UIntEditValue ten(0, 10);
    ten.setText(String("42"));
    EXPECT_EQ(ten.rawValue(), 42u) << "only steps clamp";
    EXPECT_EQ(ten.text(), "42");
    // 42 / 10, so a position may exceed 1.
    EXPECT_DOUBLE_EQ(ten.position(), 4.2);
    // Rejected text leaves value and position alone; the last one exceeds 4294967295, the 32-bit
    // limit.
    for (const char* bad : {"abc", "", "-3", "4x", "99999999999"}) {
        ten.setText(String(bad));
        EXPECT_EQ(ten.rawValue(), 42u) << bad;
        EXPECT_DOUBLE_EQ(ten.position(), 4.2) << bad;
    }
}

TEST(UIntEditValueTest, DoublesOutOfRangeSaturateAndNaNChangesNothing)
{
    UIntEditValue value(0, 100);
    // The fraction is cut off; rounding would give 51.
    value.setValue(50.9);
    EXPECT_EQ(value.rawValue(), 50u);
    value.setValue(std::nan(""));
    EXPECT_EQ(value.rawValue(), 50u);
    value.setValue(-7.0);
    EXPECT_EQ(value.rawValue(), 0u);
    value.setValue(1e20);
    // Saturation is at the limit of the type, not at the maximum of 100.
    EXPECT_EQ(value.rawValue(), 0xFFFFFFFFu);
    value.setValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(value.rawValue(), 0xFFFFFFFFu);

    value.setValue(10);
    value.setPosition(std::nan(""));
    EXPECT_EQ(value.rawValue(), 10u);
    EXPECT_DOUBLE_EQ(value.position(), 0.1);
    value.setPosition(-3.0);
    EXPECT_EQ(value.rawValue(), 0u);
    value.setPosition(1e12);
    EXPECT_EQ(value.rawValue(), 0xFFFFFFFFu);
}

} // namespace korr::uint_edit_value_test
