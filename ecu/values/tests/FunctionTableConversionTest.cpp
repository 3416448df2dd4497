#include "ecu/values/ByteWriter.h"
#include "ecu/values/FunctionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vellora;

namespace functiontableconversiontest {

using Bytes = std::vector<std::uint8_t>;

// Points given as (real, raw).
FunctionTable tableOf(std::initializer_list<std::pair<Var, Var>> points, bool interpolate = true)
{
    FunctionTable table;
    for (const auto& [real, raw] : points)
        table.append(raw, real);
    table.setInterpolates(interpolate);
    return table;
}

TEST(FunctionTableConversion, RealFromRaw)
{
    const FunctionTable linear = tableOf({{Var::ofInt32(0), Var::ofInt32(0)},
                                          {Var::ofInt32(100), Var::ofInt32(10)}});
    const FunctionTable snapped = tableOf({{Var::ofInt32(0), Var::ofInt32(0)},
                                           {Var::ofInt32(100), Var::ofInt32(10)}},
                                          false);
    // Raw values falling, as a definition may list them.
    const FunctionTable falling = tableOf({{Var::ofInt32(7), Var::ofInt32(30)},
                                           {Var::ofInt32(5), Var::ofInt32(20)},
                                           {Var::ofInt32(1), Var::ofInt32(10)}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        const FunctionTable& table;
        Var raw;
        double real;
    } cases[] = {
        {"between", linear, Var::ofInt32(5), 50},
        {"above", linear, Var::ofInt32(20), 100},
        {"below", linear, Var::ofInt32(-3), 0},
        {"on the last point", linear, Var::ofInt32(10), 100},
        {"fractional raw", linear, Var::ofDouble(2.5), 25},
        {"one half snaps low", snapped, Var::ofInt32(5), 0},
        {"above one half snaps high", snapped, Var::ofInt32(6), 100},
        {"falling, between", falling, Var::ofInt32(15), 3},
        {"falling, beyond the first", falling, Var::ofInt32(40), 7},
        {"falling, beyond the last", falling, Var::ofInt32(0), 1},
        {"NaN gives the first point", linear, Var::ofDouble(nan), 0},
        {"infinity gives the end point", linear, Var::ofDouble(inf), 100},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.table.realFromRaw(c.raw).toDouble(), c.real) << c.name;

    EXPECT_TRUE(FunctionTable().realFromRaw(Var::ofInt32(3)).isIdentical(Var::ofInt32(0)));
    // One point, or the first point's raw value: the first real as it is.
    const FunctionTable one = tableOf({{Var::ofInt32(42), Var::ofInt32(1)}});
    EXPECT_TRUE(one.realFromRaw(Var::ofInt32(9)).isIdentical(Var::ofInt32(42)));
    EXPECT_TRUE(linear.realFromRaw(Var::ofInt32(0)).isIdentical(Var::ofInt32(0)));
}

// Neighbours with the same raw value have no slope between them: they never
// divide by zero and every result is a number.
TEST(FunctionTableConversion, EqualRawNeighboursGiveDefinedResults)
{
    const FunctionTable steps = tableOf({{Var::ofInt32(1), Var::ofInt32(5)},
                                         {Var::ofInt32(2), Var::ofInt32(5)},
                                         {Var::ofInt32(3), Var::ofInt32(10)},
                                         {Var::ofInt32(4), Var::ofInt32(10)}});
    const FunctionTable flat = tableOf({{Var::ofInt32(1), Var::ofInt32(5)},
                                        {Var::ofInt32(9), Var::ofInt32(5)}});
    const struct
    {
        const FunctionTable& table;
        double raw;
        double real;
    } cases[] = {
        {steps, 5, 1},   {steps, 7.5, 2.5}, {steps, 10, 4}, {steps, 12, 4},
        {steps, 4, 1},   {flat, 5, 1},      {flat, 6, 1},   {flat, -6, 1},
    };
    for (const auto& c : cases) {
        const Var real = c.table.realFromRaw(Var::ofDouble(c.raw));
        ASSERT_TRUE(std::isfinite(real.toDouble())) << c.raw;
        EXPECT_DOUBLE_EQ(real.toDouble(), c.real) << c.raw;
    }
}

TEST(FunctionTableConversion, RawMinimumAndMaximum)
{
    FunctionTable table = tableOf({{Var::ofInt32(0), Var::ofInt32(4)},
                                   {Var::ofInt32(1), Var::ofInt32(-2)},
                                   {Var::ofInt32(2), Var::ofDouble(9.5)}});
    EXPECT_DOUBLE_EQ(table.rawMinimum().toDouble(), -2);
    EXPECT_DOUBLE_EQ(table.rawMaximum().toDouble(), 9.5);
    EXPECT_TRUE(FunctionTable().rawMinimum().isUndefined());
}

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

float leFloat(const Bytes& b, std::size_t at)
{
    const std::uint32_t bits = le32(b, at);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(FunctionTableConversion, ByteForm)
{
    ByteWriter empty;
    FunctionTable().writeBinary(empty);
    EXPECT_EQ(empty.bytes(), Bytes(18, 0)); // the count and four zero bounds

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FunctionTable table = tableOf({{Var::ofDouble(-2.9), Var::ofInt32(-1)},
                                         {Var::ofInt32(100), Var::ofDouble(10.25)},
                                         {Var::ofDouble(1e20), Var::ofInt32(20)},
                                         {Var::ofDouble(nan), Var::ofInt32(30)},
                                         {Var::ofFloat(-3e10f), Var::ofInt32(40)}});
    ByteWriter writer;
    table.writeBinary(writer);
    const Bytes& b = writer.bytes();
    ASSERT_EQ(b.size(), 2u + 4 * (2 + 5) + 4 * (2 + 5));
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(b[1], 0);
    // lowreal, highreal, then the reals, truncated toward zero and held to
    // the int32 range.
    const std::int32_t reals[] = {std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(),
                                  -2,
                                  100,
                                  std::numeric_limits<std::int32_t>::max(),
                                  0,
                                  std::numeric_limits<std::int32_t>::min()};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(std::int32_t(le32(b, 2 + 4 * i)), reals[i]) << i;
    const float raws[] = {-1, 40, -1, 10.25f, 20, 30, 40};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(leFloat(b, 30 + 4 * i), raws[i]) << i;
}

} // namespace functiontableconversiontest
