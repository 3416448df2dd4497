#include "ecu/values/Var.h"
#include "ecu/memory/EcuComCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vellora::Var;
namespace T = vellora::VarType;

Var parse(const char* text)
{
    return Var::fromString(korr::String(text));
}

TEST(VarTest, TextsThatGiveUndefined)
{
    for (const char* text :
         {"", "@", "@4u", "@4u1", "@5u:1", "@1f:1", "@2f:2", "@4x:1", "abc", "0x", "$", "-"})
        EXPECT_TRUE(parse(text).isUndefined()) << text;
}

TEST(VarTest, NumbersReadIntoTheirTypes)
{
    struct Case
    {
        const char* text;
        std::uint32_t code;
        std::uint64_t payload;
    };
    const Case integers[] = {
        {"0x2A", T::UInt32, 42},
        {"$2A", T::UInt32, 42},
        {"2Ah", T::UInt32, 42},
        {"0b101010", T::UInt32, 42},
        {"b101010", T::UInt32, 42},
        {"0x100000000", T::UInt64, 4294967296ull},
        {"281474976710656", T::UInt64, 281474976710656ull},
        {"-281474976710656", T::Int64, std::uint64_t(-281474976710656ll)},
        {"@4u:100", T::UInt32, 100},
        {"@2i:-5", T::Int16, std::uint64_t(-5)},
        {"@1u:300", T::UInt8, 300},
        {"@4u:junk", T::UInt32, 0},
    };
    for (const Case& c : integers) {
        const Var v = parse(c.text);
        EXPECT_EQ(v.code(), c.code) << c.text;
        EXPECT_EQ(v.payload(), c.payload) << c.text;
    }
    struct DoubleCase
    {
        const char* text;
        double value;
    };
    const DoubleCase doubles[] = {{"42", 42.0},
                                  {"-1", -1.0},
                                  {"281474976710655", 281474976710655.0},
                                  {"-281474976710655", -281474976710655.0},
                                  {"@8f:1.25", 1.25}};
    for (const DoubleCase& c : doubles) {
        const Var v = parse(c.text);
        EXPECT_EQ(v.code(), T::Double) << c.text;
        EXPECT_EQ(v.asDouble(), c.value) << c.text;
    }
    // "f" takes the sizes 4 and 8.
    EXPECT_TRUE(parse("@4f:1").isIdentical(Var::ofFloat(1.0f)));
    const Var bits = parse("@4f:0x3F800000");
    EXPECT_EQ(bits.code(), T::Float);
    EXPECT_EQ(bits.asFloat(), 1.0f);
}

TEST(VarTest, DisplayAndTypedTexts)
{
    EXPECT_EQ(Var::ofDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Var::ofDouble(3.0).toString(), "3");
    EXPECT_EQ(Var::ofDouble(1.5).toString(), "1.5");
    EXPECT_EQ(Var(std::uint64_t(-1), T::Int8).toString(), "-1");
    EXPECT_EQ(Var::ofUInt64(~0ull).toString(), "18446744073709551615");
    EXPECT_EQ(Var(std::uint64_t(-5), T::Int16).toTypedString(), "@2i:-5");
    EXPECT_EQ(Var::ofFloat(1.5f).toTypedString(), "@4f:1.5");
    EXPECT_EQ(Var().toTypedString(), "@0u:undefined");
    const Var back = parse("@2i:-5");
    EXPECT_TRUE(back.isIdentical(Var(std::uint64_t(-5), T::Int16)));
    EXPECT_EQ(Var(255, T::UInt16).toHexString(), "0x00FF");
    EXPECT_EQ(Var(5, T::UInt8).toBinaryString(), "0b00000101");
}

TEST(VarTest, TypeNamesAndExtremes)
{
    EXPECT_STREQ(Var::typeName(0), "undefined");
    EXPECT_STREQ(Var::typeName(T::CC24), "cc24");
    EXPECT_STREQ(Var::typeName(T::Half), "half");
    EXPECT_STREQ(Var::typeName(T::Int24), "int24_t");
    EXPECT_STREQ(Var::typeName(0x05), "error");
    EXPECT_STREQ(Var::typeName(0x99), "error");

    struct Case
    {
        std::uint32_t code;
        double maximum;
        double minimum;
    };
    const Case cases[] = {{T::UInt8, 255, 0},
                          {T::UInt24, 16777215, 0},
                          {T::Bool, 1, 0},
                          {T::CC16, 65535, 0},
                          {T::CC32, 4294967295.0, 0},
                          {T::Int8, 127, -128},
                          {T::Int24, 8388607, -8388608},
                          {T::Int32, 2147483647, -2147483648.0},
                          {0x42, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Var::typeMaximum(c.code).toDouble(), c.maximum) << c.code;
        EXPECT_EQ(Var::typeMinimum(c.code).toDouble(), c.minimum) << c.code;
    }
    EXPECT_EQ(Var::typeMaximum(T::UInt64).payload(), ~0ull);
    EXPECT_EQ(Var::typeMinimum(T::Int64).payload(), 0x8000000000000000ull);
    EXPECT_EQ(Var::typeMaximum(T::Float).asFloat(), std::numeric_limits<float>::max());
    EXPECT_EQ(Var::typeMinimum(T::Double).asDouble(), -std::numeric_limits<double>::max());
}

TEST(VarTest, Arithmetic)
{
    const Var sum = Var(250, T::UInt8) + Var::ofInt32(10);
    EXPECT_EQ(sum.code(), T::UInt8);
    EXPECT_EQ(sum.payload(), 260u);
    const Var unsignedQuotient = Var::ofUInt32(7) / Var::ofInt32(2);
    EXPECT_EQ(unsignedQuotient.code(), T::UInt32);
    EXPECT_EQ(unsignedQuotient.payload(), 3u);
    EXPECT_EQ(std::int64_t((Var::ofInt32(-7) / Var::ofInt32(2)).payload()), -3);
    const Var promoted = Var::ofInt32(3) * Var::ofDouble(0.5);
    EXPECT_EQ(promoted.code(), T::Double);
    EXPECT_EQ(promoted.asDouble(), 1.5);
    const Var floatSum = Var::ofFloat(1.5f) + Var::ofInt32(2);
    EXPECT_EQ(floatSum.code(), T::Float);
    EXPECT_EQ(floatSum.asFloat(), 3.5f);
    // A comms code is counted as its plain number.
    EXPECT_EQ((Var(0x2010, T::CC16) + Var::ofInt32(1)).code(), T::UInt16);
}

TEST(VarTest, DivisionsWithoutAResultAreUndefined)
{
    EXPECT_TRUE((Var::ofInt32(5) / Var::ofInt32(0)).isUndefined());
    EXPECT_TRUE((Var::ofUInt64(5) / Var(0, T::UInt8)).isUndefined());
    EXPECT_TRUE(
        (Var::ofInt64(std::numeric_limits<std::int64_t>::min()) / Var::ofInt64(-1)).isUndefined());
    // Unsigned division of the same bits is defined.
    EXPECT_EQ((Var::ofUInt64(0x8000000000000000ull) / Var::ofInt64(-1)).payload(), 0u);
    EXPECT_TRUE(std::isinf((Var::ofDouble(1.0) / Var::ofInt32(0)).asDouble()));
}

TEST(VarTest, ComparisonAcrossTypes)
{
    EXPECT_TRUE(Var::ofInt32(-1) < Var::ofUInt64(~0ull));
    EXPECT_FALSE(Var::ofInt32(-1) > Var::ofUInt64(~0ull));
    EXPECT_TRUE(Var::ofUInt64(~0ull) > Var::ofInt32(-1));
    EXPECT_FALSE(Var::ofUInt64(~0ull) < Var::ofInt32(-1));
    EXPECT_TRUE(Var::ofUInt32(1) == Var::ofDouble(1.0));
    EXPECT_FALSE(Var::ofUInt32(1).isIdentical(Var::ofDouble(1.0)));
    EXPECT_FALSE(Var::ofDouble(NAN) == Var::ofDouble(NAN));
    EXPECT_TRUE(Var::ofInt32(-2) <= Var::ofInt32(-2));
    EXPECT_TRUE(Var(0x2010, T::CC16) == Var(0x02000010, T::CC32));
}

TEST(VarTest, Conversions)
{
    Var v = Var::ofInt32(-5);
    v.convertTo(T::Int24);
    EXPECT_EQ(std::int64_t(v.payload()), -5);
    v = Var::ofUInt32(0x01800000);
    v.convertTo(T::Int24);
    EXPECT_EQ(v.payload(), 0x800000u);
    v = Var::ofDouble(300.7);
    v.convertTo(T::UInt8);
    EXPECT_EQ(v.payload(), 44u);
    v = Var::ofDouble(-0.0);
    v.convertTo(T::Bool);
    EXPECT_EQ(v.payload(), 1u);
    v = Var::ofInt32(-2);
    v.convertTo(T::Float);
    EXPECT_EQ(v.asFloat(), -2.0f);
    v = Var::ofUInt32(7);
    v.convertTo(0x99);
    EXPECT_TRUE(v.isIdentical(Var::ofUInt32(7)));
    v = Var::ofUInt32(7);
    v.convertTo(0);
    EXPECT_EQ(v.code(), 0u);
    EXPECT_EQ(v.payload(), 7u);
}

TEST(VarTest, FloatingValuesWithoutAnIntegerGetDefinedResults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        std::uint32_t target;
        std::uint64_t payload;
    };
    const Case cases[] = {
        {nan, T::Int32, 0},
        {nan, T::UInt64, 0},
        {inf, T::Int64, 0x7FFFFFFFFFFFFFFFull},
        {-inf, T::Int64, 0x8000000000000000ull},
        {inf, T::UInt64, ~0ull},
        {-5.0, T::UInt64, 0},
        {1e300, T::UInt32, 0xFFFFFFFFu},
        {-1e300, T::Int32, 0},
    };
    for (const Case& c : cases) {
        Var v = Var::ofDouble(c.value);
        v.convertTo(c.target);
        EXPECT_EQ(v.payload(), c.payload) << c.value << " to " << c.target;
    }
    EXPECT_EQ(Var::ofDouble(nan).toInt32(), 0);
    EXPECT_EQ(Var::ofDouble(1e20).toInt32(), 2147483647);
    EXPECT_EQ(Var::ofDouble(-1e20).toInt32(), -2147483647 - 1);
    EXPECT_EQ(Var::ofDouble(-3.9).toInt32(), -3);
    EXPECT_EQ(Var::ofUInt64(0x100000005ull).toInt32(), 5);
    // The 24-bit form of integer settings.
    EXPECT_EQ(Var::ofUInt32(0x12345678).toInt24(), 0x345678);
    EXPECT_EQ(Var::ofFloat(70000.9f).toInt24(), 70000);
    EXPECT_EQ(Var::ofInt32(-2).toInt24(), -2);
    EXPECT_EQ(Var::ofInt32(-0x7FFFFFFF).toInt24(), std::int32_t(0xFF000001u));
}

TEST(VarTest, SignAndShift)
{
    EXPECT_EQ(Var::ofUInt32(5).makeSigned().code(), T::Int32);
    EXPECT_EQ(Var::ofDouble(5).makeSigned().code(), T::Double);
    EXPECT_EQ(Var(5, T::CC16).makeSigned().code(), T::CC16);
    EXPECT_EQ(std::int64_t(Var::ofInt32(-16).shiftRight(2).payload()), -4);
    EXPECT_EQ(Var::ofUInt32(16).shiftRight(2).payload(), 4u);
    EXPECT_EQ(Var::ofUInt32(16).shiftRight(64).payload(), 0u);
    EXPECT_EQ(std::int64_t(Var::ofInt32(-16).shiftRight(70).payload()), -1);
}

TEST(VarTest, CommsCodes)
{
    using vellora::EcuComCode;
    // 16 bits: empty, literal, one and two bytes.
    EXPECT_TRUE(EcuComCode::decode16(0).isEmpty());
    const EcuComCode literal = EcuComCode::decode16(0x7F42);
    EXPECT_FALSE(literal.isValid());
    EXPECT_EQ(literal.address(), 0x42u);
    EXPECT_EQ(literal.toDataRef().address, 0xFFFFFFFFu);
    EXPECT_EQ(literal.encode16(), 0x7F42);
    const EcuComCode two = EcuComCode::decode16(0x3123);
    EXPECT_EQ(two.address(), 0x1123u);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(two.encode16(), 0x3123);
    EXPECT_EQ(EcuComCode::decode16(0x0123).size(), 1u);
    // 24 and 32 bits carry the flags above the size code.
    const EcuComCode flagged(0x1234, 0x18 | 4); // float, signed, 4 bytes
    EXPECT_EQ(*flagged.encode24(), 0x1234u | (4u << 16) | (3u << 21));
    EXPECT_EQ(*flagged.encode32(), 0x1234u | (4u << 24) | (3u << 29));
    EXPECT_EQ(EcuComCode::decode24(*flagged.encode24()), flagged);
    EXPECT_EQ(EcuComCode::decode32(*flagged.encode32()), flagged);
    EXPECT_FALSE(EcuComCode(0x10000, 1).encode24());
    EXPECT_FALSE(EcuComCode(0x1000000, 1).encode32());
    // Sizes.
    EcuComCode code;
    for (std::uint32_t n : {0u, 1u, 2u, 3u, 4u, 8u, 16u, 32u}) {
        EXPECT_TRUE(code.setSize(n));
        EXPECT_EQ(code.size(), n);
    }
    EXPECT_FALSE(code.setSize(5));
    EXPECT_THROW(EcuComCode::fromDataRef({0x100, 6, 0}), std::domain_error);
    EXPECT_TRUE(EcuComCode::fromDataRef({0xFFFFFFFF, 6, 0}).isEmpty());
    // A Var's code is read by its size nibble.
    EXPECT_EQ(Var(0x3123, T::CC16).toComCode().address(), 0x1123u);
    EXPECT_EQ(Var::ofDouble(double(0x04001234)).toComCode(), EcuComCode(0x1234, 4));
    Var v(0x3123, T::UInt16);
    v.convertTo(T::CC32);
    EXPECT_EQ(v.payload(), 0x1123u | (2u << 24));
    Var far = Var::ofUInt32(0x04123456);
    far.convertTo(T::CC24);
    EXPECT_TRUE(far.isUndefined());
}

} // namespace

namespace {

TEST(VarTest, TypedNumbersConvertBothWays)
{
    const Var v(std::uint64_t(-3), T::Int16);
    const korr::TypedNumber n = v.toTypedNumber();
    EXPECT_EQ(n.type, T::Int16);
    EXPECT_EQ(n.toInt64(), -3);
    EXPECT_TRUE(Var::fromTypedNumber(n).isIdentical(v));
    EXPECT_TRUE(
        Var::fromTypedNumber(korr::TypedNumber::fromDouble(2.5)).isIdentical(Var::ofDouble(2.5)));
}

} // namespace
