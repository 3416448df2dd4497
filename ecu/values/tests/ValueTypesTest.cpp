#include "ecu/values/DataTypes.h"
#include "ecu/values/Dimensions.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/RawField.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vellora;
namespace T = VarType;

TEST(RawFieldTest, SignedNibbleInABigEndianWord)
{
    RawField field;
    field.extractShuffle = {3, 2, 1, 0, 128, 128, 128, 128};
    field.insertShuffle = {3, 2, 1, 0, 128, 128, 128, 128};
    field.rightShift = 8;
    field.valueMask = 0x0F;
    field.signMask = 0x08;
    const std::uint8_t bytes[] = {0x00, 0x00, 0x0F, 0x00};
    EXPECT_EQ(std::int64_t(field.extract(EcuRaw(bytes, 4))), -1);
    const std::uint64_t image = field.insert(std::uint64_t(-1));
    EXPECT_EQ(image, 0x000F0000u); // bytes 00 00 0F 00
}

TEST(RawFieldTest, ShiftsOfSixtyFourOrMoreGiveZero)
{
    RawField field;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    field.leftShift = 64;
    EXPECT_EQ(field.extract(EcuRaw(bytes, 8)), 0u);
    EXPECT_EQ(field.insert(0x1234), 0u); // shifted right by the left count
    field.leftShift = 0;
    field.rightShift = 200;
    EXPECT_EQ(field.extract(EcuRaw(bytes, 8)), 0u);
    EXPECT_EQ(field.insert(0x1234), 0u);
}

TEST(RawFieldTest, BuiltFromADefinitionEntry)
{
    const RawField big = RawField::build(2, EndianMode::BigEndian, korr::String(), 0, 0, 0, true);
    const std::uint8_t bytes[] = {0xFF, 0xFE};
    EXPECT_EQ(std::int64_t(big.extract(EcuRaw(bytes, 2))), -2);
    EXPECT_EQ(big.insert(std::uint64_t(-2)), 0xFEFFu);
    const RawField shifted =
        RawField::build(1, EndianMode::LittleEndian, korr::String(), 3, 0, -4, false);
    const std::uint8_t b[] = {0x50};
    EXPECT_EQ(shifted.extract(EcuRaw(b, 1)), 5u);
    EXPECT_EQ(shifted.valueMask, 7u);
    const RawField swizzled =
        RawField::build(4, EndianMode::LittleEndian, korr::String("10#3"), 0, 0, 0, false);
    const std::uint8_t s[] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(swizzled.extract(EcuRaw(s, 4)), 0x44001122u);
    EXPECT_EQ(swizzled.insert(0x44001122u), 0x44002211u);
    EXPECT_THROW(RawField::build(2, EndianMode::LittleEndian, korr::String("0x"), 0, 0, 0, false),
                 korr::Exception);
    EXPECT_THROW(
        RawField::build(2, EndianMode::LittleEndian, korr::String("012345678"), 0, 0, 0, false),
        korr::Exception);
}

TEST(RawFieldTest, SwizzleTextsOfDefinitionEntries)
{
    // Character i names the input byte of output byte i.
    constexpr std::uint8_t Z = 0x80;
    const struct
    {
        const char* text;
        RawField::Shuffle extract;
        RawField::Shuffle insert;
    } cases[] = {
        {"76543210", {7, 6, 5, 4, 3, 2, 1, 0}, {7, 6, 5, 4, 3, 2, 1, 0}},
        {"01234567", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"2", {2, Z, Z, Z, Z, Z, Z, Z}, {Z, Z, 0, Z, Z, Z, Z, Z}},
        {"#1", {Z, 1, Z, Z, Z, Z, Z, Z}, {Z, 1, Z, Z, Z, Z, Z, Z}},
        {"########", {Z, Z, Z, Z, Z, Z, Z, Z}, {Z, Z, Z, Z, Z, Z, Z, Z}},
    };
    for (const auto& c : cases) {
        const RawField field =
            RawField::build(8, EndianMode::LittleEndian, korr::String(c.text), 0, 0, 0, false);
        EXPECT_EQ(field.extractShuffle, c.extract) << c.text;
        EXPECT_EQ(field.insertShuffle, c.insert) << c.text;
    }
    for (const char* text : {"0 1", "8", "#########", "\xC2\xB3"}) {
        try {
            RawField::build(8, EndianMode::LittleEndian, korr::String::fromUtf8(text), 0, 0, 0,
                            false);
            ADD_FAILURE() << text;
        } catch (const korr::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid swizzle string") << text;
        }
    }
}

TEST(EcuRawTest, RefusesMoreThanEightBytes)
{
    const std::uint8_t bytes[9] = {};
    EXPECT_THROW(EcuRaw(bytes, 9), std::domain_error);
    const EcuRaw raw(bytes, 3);
    EXPECT_EQ(raw.length, 3);
}

TEST(RationalFunctionTest, DenominatorRules)
{
    const RationalFunction infinite(Var::ofDouble(1), Var::ofDouble(0), Var::ofDouble(0),
                                    Var::ofDouble(0));
    EXPECT_TRUE(std::isinf(infinite.evaluate(Var::ofInt32(5)).asDouble()));
    const RationalFunction linear(Var::ofInt32(3), Var::ofInt32(2), Var::ofInt32(0),
                                  Var::ofInt32(1));
    const Var y = linear.evaluate(Var::ofInt32(4));
    EXPECT_EQ(y.code(), T::Int32);
    EXPECT_EQ(y.payload(), 14u);
    EXPECT_TRUE(RationalFunction().isIdentity());
    EXPECT_FALSE(linear.isIdentity());
    EXPECT_TRUE(linear.isLinear());
    const RationalFunction twice = linear.compose(linear);
    EXPECT_EQ(twice.evaluate(Var::ofInt32(1)).toDouble(), 3 * 5 + 2);
    EXPECT_DOUBLE_EQ(linear.inverse(14), 4.0);
}

TEST(RationalFunctionTest, TextsOfLinearAndRationalFunctions)
{
    struct Case
    {
        RationalFunction function;
        const char* text;
    };
    const Case cases[] = {
        {{Var::ofDouble(0.5), Var::ofDouble(-40.0), Var::ofInt32(0), Var::ofInt32(1)},
         "0.5 * x - 40"},
        {{Var::ofInt32(3), Var::ofInt32(2), Var::ofInt32(0), Var::ofInt32(1)}, "3 * x + 2"},
        {{Var::ofInt32(3), Var::ofInt32(0), Var::ofInt32(0), Var::ofInt32(1)}, "3 * x + 0"},
        // A negative multiplier keeps its sign; only the offset is negated.
        {{Var::ofInt32(-2), Var::ofInt32(-7), Var::ofInt32(0), Var::ofInt32(1)}, "-2 * x - 7"},
        {{Var::ofDouble(2.0), Var::ofDouble(1.0), Var::ofDouble(4.0), Var::ofDouble(-0.25)},
         "(2 * x + 1) / (4 * x - 0.25)"},
        {RationalFunction(), "1 * x + 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.function.text(), c.text) << c.text;
    // An unsigned offset is never negative.
    EXPECT_EQ(linearTermText(Var::ofUInt32(5), Var(0xFFFFFFFFu, T::UInt32)), "5 * x + 4294967295");
}

TEST(DataTypesTest, TableIsTheInverseOfTheStorageCodes)
{
    struct Case
    {
        std::uint32_t code;
        int little;
        int big;
    };
    const Case cases[] = {{1, 11, 11},  {2, 7, 6},     {3, 24, 23},  {4, 3, 2},
                          {8, 20, 19},  {17, 35, 35},  {34, 27, 30}, {35, 28, 31},
                          {36, 29, 32}, {68, 1, 34},   {72, 0, 33},  {129, 10, 10},
                          {130, 9, 8},  {131, 26, 25}, {132, 5, 4},  {136, 22, 21}};
    for (const Case& c : cases) {
        EXPECT_EQ(storageTypeCode(c.code, false), c.little) << c.code;
        EXPECT_EQ(storageTypeCode(c.code, true), c.big) << c.code;
        EXPECT_EQ(dataTypeFromNumber(std::uint32_t(c.little)).code, c.code);
        EXPECT_EQ(dataTypeFromNumber(std::uint32_t(c.big)).code, c.code);
    }
    EXPECT_TRUE(dataTypeFromNumber(33).bigEndian);
    EXPECT_FALSE(dataTypeFromNumber(0).bigEndian);
    for (std::uint32_t n = 12; n <= 18; ++n)
        EXPECT_EQ(dataTypeFromNumber(n).code, 0u) << n;
    EXPECT_EQ(dataTypeFromNumber(36).code, 0u);
    EXPECT_EQ(storageTypeCode(0x42, false), 255);
}

TEST(DimensionsTest, OffsetsAndTexts)
{
    EXPECT_EQ(Dimensions().toString(), "[]");
    const Dimensions d({3, 4});
    EXPECT_EQ(d.toString(), "[3, 4]");
    EXPECT_EQ(d.toOffset({1, 2}, 0), 1u + 3u * 2u);
    EXPECT_EQ(d.toOffset({1, 2}, 1), 1u * 4u + 2u);
    EXPECT_EQ(d.offsetToAxes(7), (std::vector<std::uint32_t>{1, 2}));
    try {
        d.toOffset({1}, 0);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Dimensions::toOffset axis count mismatch");
    }
    try {
        d.toOffset({1, 2}, 2);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Dimensions::toOffset IndexMode not supported");
    }
}

TEST(FunctionTableTest, LookupBetweenAndOutsideTheEntries)
{
    FunctionTable table;
    EXPECT_TRUE(table.lookup(Var::ofInt32(1)).isIdentical(Var::ofInt32(0)));
    table.append(Var::ofInt32(0), Var::ofDouble(0.0));
    table.append(Var::ofInt32(10), Var::ofDouble(100.0));
    table.append(Var::ofInt32(20), Var::ofDouble(50.0));
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(5)).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(15)).toDouble(), 75.0);
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(-5)).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(99)).toDouble(), 50.0);
    table.setInterpolates(false);
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(5)).toDouble(), 0.0); // the lower at one half
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(6)).toDouble(), 100.0);
    EXPECT_EQ(table.lowReal().toDouble(), 0.0);
    EXPECT_EQ(table.highReal().toDouble(), 100.0);
}

TEST(FunctionTableTest, EqualRawValuesNeverDivideByZero)
{
    FunctionTable table;
    table.append(Var::ofInt32(5), Var::ofDouble(1.0));
    table.append(Var::ofInt32(5), Var::ofDouble(2.0));
    table.append(Var::ofInt32(10), Var::ofDouble(3.0));
    for (int raw : {4, 5, 6, 10, 11}) {
        const double real = table.lookup(Var::ofInt32(raw)).toDouble();
        EXPECT_TRUE(std::isfinite(real)) << raw;
    }
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofInt32(5)).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(table.lookup(Var::ofDouble(7.5)).toDouble(), 2.5);
}

TEST(FunctionTableTest, Inverse)
{
    FunctionTable table;
    EXPECT_TRUE(table.inverse(Var::ofDouble(3)).isIdentical(Var::ofInt32(0)));
    table.append(Var::ofInt32(7), Var::ofDouble(1.0));
    EXPECT_TRUE(table.inverse(Var::ofDouble(3)).isIdentical(Var::ofInt32(7)));
    table.clear();
    table.append(Var::ofInt32(0), Var::ofDouble(0.0));
    table.append(Var::ofInt32(10), Var::ofDouble(0.0)); // equal reals: skipped
    table.append(Var::ofInt32(20), Var::ofDouble(100.0));
    EXPECT_DOUBLE_EQ(table.inverse(Var::ofDouble(50)).toDouble(), 15.0);
    // Outside every pair: along first to last, held to 0..1.
    EXPECT_DOUBLE_EQ(table.inverse(Var::ofDouble(500)).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(table.inverse(Var::ofDouble(-5)).toDouble(), 0.0);
    FunctionTable flat;
    flat.append(Var::ofInt32(1), Var::ofDouble(2.0));
    flat.append(Var::ofInt32(3), Var::ofDouble(2.0));
    EXPECT_DOUBLE_EQ(flat.inverse(Var::ofDouble(9)).toDouble(), 1.0);
}

TEST(FunctionTableTest, DefinitionPointsAreSortedWithoutRepeats)
{
    FunctionTable table;
    table.append(Var::ofInt32(10), Var::ofDouble(1.0));
    table.append(Var::ofInt32(0), Var::ofDouble(5.0));
    table.append(Var::ofInt32(10), Var::ofDouble(1.0)); // a repeat: dropped
    table.append(Var::ofInt32(10), Var::ofDouble(2.0)); // same raw, another real: kept
    table.append(Var::ofInt32(0), Var::ofDouble(5.0));
    table.sortAndDropDuplicates();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.entries()[0].raw.toDouble(), 0.0);
    EXPECT_EQ(table.entries()[1].real.toDouble(), 1.0);
    EXPECT_EQ(table.entries()[2].real.toDouble(), 2.0);
}

TEST(FunctionTableTest, SimplifyDropsPointsOnTheLine)
{
    FunctionTable table;
    table.append(Var::ofInt32(20), Var::ofDouble(40.0));
    table.append(Var::ofInt32(0), Var::ofDouble(0.0));
    table.append(Var::ofInt32(10), Var::ofDouble(20.00001)); // on the line within 0.001
    table.append(Var::ofInt32(10), Var::ofDouble(99.0));     // repeated raw value
    table.append(Var::ofInt32(30), Var::ofDouble(0.0));      // a corner stays
    table.simplify();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.entries()[0].raw.toDouble(), 0.0);
    EXPECT_EQ(table.entries()[1].raw.toDouble(), 20.0);
    EXPECT_EQ(table.entries()[2].raw.toDouble(), 30.0);
}

} // namespace
