// Raw type ranges of channel descriptions and the integer text of a value.
#include "ecu/values/RawTypeLimits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using vellora::rawTypeLimits;
using vellora::Var;

TEST(RawTypeLimitsTest, RangesOfEveryRawType)
{
    struct Case
    {
        std::uint32_t code;
        double minimum;
        double maximum;
        std::uint32_t limitCode; // the code the limits carry
    };
    const Case cases[] = {
        {0x01, 0, 255, 0x01},
        {0x81, -128, 127, 0x81},
        {0x03, 0, 16777215, 0x03},
        {0x83, -8388608, 8388607, 0x83},
        {0x84, -2147483648.0, 2147483647.0, 0x84},
        {0x88, -9223372036854775808.0, 9223372036854775807.0, 0x88},
        {0x08, 0, 18446744073709551615.0, 0x08},
        {0x42, -65504, 65504, 0x44},
        {0x8001, 0, 255, 0x08},
        {0x8003, 0, 16777215, 0x08},
        {0x8005, 0, 1099511627775.0, 0x08},
        {0x8008, 0, 18446744073709551615.0, 0x08},
        {0x8000, 0, 18446744073709551615.0, 0x08},
    };
    for (const Case& c : cases) {
        const auto limits = rawTypeLimits(c.code);
        EXPECT_EQ(limits.minimum.toDouble(), c.minimum) << c.code;
        EXPECT_EQ(limits.maximum.toDouble(), c.maximum) << c.code;
        EXPECT_EQ(limits.minimum.code(), c.limitCode) << c.code;
        EXPECT_EQ(limits.maximum.code(), c.limitCode) << c.code;
    }
    EXPECT_EQ(rawTypeLimits(0x48).maximum.asDouble(), DBL_MAX);
    EXPECT_EQ(rawTypeLimits(0x44).minimum.asFloat(), -FLT_MAX);
}

TEST(RawTypeLimitsTest, CodesThatAreNoRawTypeHaveNoLimits)
{
    for (std::uint32_t code : {0x00u, 0x05u, 0x07u, 0x85u, 0x87u, 0x11u, 0x22u, 0x8009u, 0x9000u}) {
        EXPECT_TRUE(rawTypeLimits(code).minimum.isUndefined()) << code;
        EXPECT_TRUE(rawTypeLimits(code).maximum.isUndefined()) << code;
    }
}

TEST(RawTypeLimitsTest, IntegerTexts)
{
    EXPECT_EQ(vellora::integerValueText(rawTypeLimits(0x88).minimum).toStdString(),
              "-9223372036854775808");
    EXPECT_EQ(vellora::integerValueText(rawTypeLimits(0x08).maximum).toStdString(),
              "18446744073709551615");
    // The same bits unsigned: no sign.
    EXPECT_EQ(vellora::integerValueText(Var(~0ull, 0x04)).toStdString(), "18446744073709551615");
    EXPECT_EQ(vellora::integerValueText(Var::ofDouble(-2.75)).toStdString(), "-2");
    EXPECT_EQ(vellora::integerValueText(Var::ofDouble(std::nan(""))).toStdString(), "0");
    EXPECT_EQ(vellora::integerValueText(Var::ofDouble(1e300)).toStdString(), "9223372036854775807");
    EXPECT_EQ(vellora::integerValueText(Var()).toStdString(), "");
}

} // namespace
