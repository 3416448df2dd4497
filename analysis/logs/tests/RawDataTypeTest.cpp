// Raw data types of channels and the field steps derived from them,
// including the extreme fields a file can hold; their names, descriptions
// and swizzle texts.
#include "analysis/logs/RawDataType.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rawdatatypetest {

using lumo::FieldStep;
using lumo::RawArithmetic;
using lumo::RawDataType;
using lumo::RawEndian;

RawDataType typeOf(std::int32_t bytes, RawArithmetic arithmetic = RawArithmetic::Unsigned)
{
    RawDataType t;
    t.raw_type = bytes;
    t.byteCount = bytes;
    t.arithmetic = arithmetic;
    return t;
}

TEST(RawDataTypeTest, StepsOfChannels)
{
    RawDataType swapped = typeOf(2);
    swapped.endian = RawEndian::Swap;
    FieldStep s = swapped.fieldStep();
    EXPECT_EQ(s.shuffle, (FieldStep::Shuffle{1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(s.mask, ~0ull);
    EXPECT_EQ(s.shiftLeft + s.shiftRight, 0);
    EXPECT_EQ(s.apply(0x1234), 0x3412u);

    const FieldStep sign = typeOf(2, RawArithmetic::Signed).fieldStep();
    EXPECT_EQ(sign.mask, 0xFFFFu);
    EXPECT_EQ(sign.signBit, 0x8000u);
    EXPECT_EQ(sign.apply(0xFFFE), std::uint64_t(-2));

    RawDataType nibble = typeOf(1);
    nibble.bitlength = 4;
    nibble.bitstart = 4;
    s = nibble.fieldStep();
    EXPECT_EQ(s.mask, 0xF0u);
    EXPECT_EQ(s.shiftRight, 4);
    EXPECT_EQ(s.apply(0xA5), 10u);

    // Swapped bytes mirror the byte part of the bit offset: bit 4 of a
    // 2-byte sample is bit 12 of the swapped word.
    RawDataType swappedField = typeOf(2);
    swappedField.endian = RawEndian::Swap;
    swappedField.bitlength = 4;
    swappedField.bitstart = 4;
    EXPECT_EQ(swappedField.fieldStep().mask, 0xF000u);

    RawDataType shiftedMask = typeOf(2);
    shiftedMask.bitmask = 0x0FF0;
    shiftedMask.bitshift = 2;
    s = shiftedMask.fieldStep();
    EXPECT_EQ(s.shiftRight, 2); // to bit 2: down by 4 - 2
    EXPECT_EQ(s.apply(0xFFFF), 0x3FCu);

    RawDataType gone = typeOf(1, RawArithmetic::Signed);
    gone.bitmask = 0x1;
    gone.bitshift = -1;
    bool empty = false;
    EXPECT_EQ(gone.fieldStep(0, &empty).signBit, 0u);
    EXPECT_TRUE(empty);

    EXPECT_TRUE(typeOf(4).fieldStep().isIdentity());
}

TEST(RawDataTypeTest, DecodeStepsForAStorageWidth)
{
    // A field derived from an 8-byte source swaps all eight bytes.
    RawDataType swapped = typeOf(2);
    swapped.endian = RawEndian::Swap;
    EXPECT_EQ(lumo::RawDecodeStep(swapped, 8).shuffle,
              (FieldStep::Shuffle{7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(lumo::RawDecodeStep(swapped).shuffle,
              (FieldStep::Shuffle{1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // The swapped bit offset mirrors within the width given.
    RawDataType field = swapped;
    field.bitlength = 4;
    field.bitstart = 4;
    EXPECT_EQ(lumo::RawDecodeStep(field, 4).mask, 0xF0000000u);
    EXPECT_EQ(lumo::RawDecodeStep(field, 8).mask, 0xF000000000000000u);

    RawDataType gone = typeOf(1, RawArithmetic::Signed);
    gone.bitmask = 0x1;
    gone.bitshift = -1;
    const lumo::RawDecodeStep empty(gone);
    EXPECT_TRUE(empty.empty);
    EXPECT_EQ(empty.signBit, 0u);
    const lumo::RawDecodeStep sign(typeOf(2, RawArithmetic::Signed));
    EXPECT_FALSE(sign.empty);
    EXPECT_EQ(sign.signBit, 0x8000u);
    EXPECT_EQ(sign.apply(0xFFFE), std::uint64_t(-2));
}

TEST(RawDataTypeTest, ExtremeFieldsFromFilesGiveDefinedSteps)
{
    struct Case
    {
        const char* what;
        std::int32_t bytes;
        std::uint8_t bitstart;
        std::uint8_t bitlength;
        std::int16_t bitshift;
        bool swap;
        std::uint64_t raw;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"bit field at 200", 8, 200, 4, 0, false, ~0ull, 0},
        {"bit field at 64", 8, 64, 8, 0, false, ~0ull, 0},
        {"bit field of 255 bits", 8, 0, 255, 0, false, ~0ull, ~0ull},
        {"bit field 63 of 8 bits", 8, 63, 8, 0, false, ~0ull, 1},
        {"shift left 32767", 2, 0, 16, 32767, false, 0xFFFF, 0},
        {"shift right 32768", 2, 0, 16, -32768, false, 0xFFFF, 0},
        {"shift left 63", 1, 0, 1, 63, false, 1, 0x8000000000000000},
        {"swapped field beyond the width", 2, 40, 8, 0, true, ~0ull, 0},
        {"byte count 100 swapped", 100, 0, 0, 0, true, 0x0102030405060708, 0x0807060504030201},
        {"byte count -5 swapped", -5, 0, 0, 0, true, 0x0102, 0},
    };
    for (const Case& c : cases) {
        for (RawArithmetic a : {RawArithmetic::Unsigned, RawArithmetic::Signed}) {
            RawDataType t = typeOf(c.bytes, a);
            t.bitstart = c.bitstart;
            t.bitlength = c.bitlength;
            t.bitshift = c.bitshift;
            t.endian = c.swap ? RawEndian::Swap : RawEndian::Retain;
            bool empty = false;
            const FieldStep s = t.fieldStep(0, &empty);
            EXPECT_LE(s.shiftLeft, 64) << c.what;
            EXPECT_LE(s.shiftRight, 64) << c.what;
            if (a == RawArithmetic::Unsigned)
                EXPECT_EQ(s.apply(c.raw), c.expected) << c.what;
            else
                EXPECT_EQ(empty, c.expected == 0 && s.signBit == 0) << c.what;
        }
    }
}

TEST(RawDataTypeTest, FormatsAndBytes)
{
    RawDataType half;
    half.bitlength = 16;
    half.setFormat(2);
    EXPECT_EQ(half.bitlength, 16);
    EXPECT_EQ(half.format(), 2);
    RawDataType single;
    single.bitlength = 8;
    single.setFormat(2);
    EXPECT_EQ(single.bitlength, 32);
    single.setFormat(3);
    EXPECT_EQ(single.format(), 3);
    EXPECT_EQ(single.bitlength, 64);
    single.setFormat(0);
    EXPECT_EQ(single.format(), 0);
    single.setFormat(9);
    EXPECT_EQ(single.format(), 0);
    EXPECT_EQ(RawDataType().format(), -1);

    RawDataType packed;
    packed.setBytes(0x05, RawDataType::kUnsetSwizzle);
    EXPECT_EQ(packed.byteCount, 2);
    EXPECT_EQ(packed.raw_type, 0x8002);
    EXPECT_EQ(packed.storageWidth(), 8);
    EXPECT_EQ(packed.swizzle, (RawDataType::Swizzle{0, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The stored bytes 0x11 0x22 spread to bytes 0 and 2.
    EXPECT_EQ(packed.fieldStep().apply(0x2211), 0x220011u);
    packed.clearSwizzle();
    EXPECT_FALSE(packed.hasSwizzle());
    EXPECT_EQ(packed.fieldStep().apply(0x2211), 0x220011u); // from the byte mask
}

TEST(RawDataTypeTest, TypeNames)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "undefined"},  {1, "u8"},          {3, "u24"},        {8, "u64"},
        {0x42, "f16"},     {0x48, "f64"},      {0x83, "i24"},     {0x88, "i64"},
        {5, "unknown"},    {6, "unknown"},     {7, "unknown"},    {0x85, "unknown"},
        {0x86, "unknown"}, {0x87, "unknown"},  {0x8000, "u8[N]"}, {0x8001, "u8[1]"},
        {0x8008, "u8[8]"}, {0x8009, "unknown"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(lumo::rawTypeName(code).toStdString(), name) << code;
}

TEST(RawDataTypeTest, Descriptions)
{
    struct Case
    {
        const char* what;
        RawDataType type;
        const char* expected;
    };
    RawDataType plain = typeOf(2, RawArithmetic::NotSet);
    RawDataType everything = typeOf(2, RawArithmetic::Unsigned);
    everything.endian = RawEndian::Swap;
    everything.bitmask = 0x0FF0;
    everything.bitshift = -4;
    RawDataType field = typeOf(4, RawArithmetic::Signed);
    field.bitlength = 12;
    field.bitstart = 3;
    field.bitshift = 2;
    field.swizzle = {0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF};
    RawDataType floating = typeOf(4, RawArithmetic::Float);
    RawDataType mask8 = plain, mask9 = plain, mask33 = plain;
    mask8.bitmask = 0xFF;
    mask9.bitmask = 0x100;
    mask33.bitmask = 0x1FFFFFFFF;
    const Case cases[] = {
        {"nothing set", plain, ""},
        {"swapped, masked, shifted", everything, " unsigned, swapped, mask: 0x0FF0, shift: >> 4"},
        {"bit field with bytes", field,
         " signed, bytes[3 2 1 0], 12 bits, bit offset: 3, shift: << 2"},
        {"float", floating, " float"},
        {"mask of one byte", mask8, ", mask: 0xFF"},
        {"mask of two bytes", mask9, ", mask: 0x0100"},
        {"mask beyond 32 bits", mask33, ", mask: 0x00000001FFFFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type.describe().toStdString(), c.expected) << c.what;
    EXPECT_EQ((lumo::rawTypeName(2) + plain.describe()).toStdString(), "u16");
}

TEST(RawDataTypeTest, ValuesOrInvalid)
{
    const std::pair<double, const char*> cases[] = {
        {std::nan(""), "invalid"},
        {1.5, "1.5"},
        {1234567.0, "1.23457e+06"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "-0"},
        {1e-7, "1e-07"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(lumo::formatValueOrInvalid(value).toStdString(), text) << text;
}

TEST(RawDataTypeTest, SwizzleTexts)
{
    RawDataType t;
    EXPECT_EQ(t.swizzleText().toStdString(), "");
    t.swizzle = {0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(t.swizzleText().toStdString(), "3210");
    EXPECT_EQ(t.describeSwizzle().toStdString(), "3 2 1 0");
    t.swizzle = FieldStep::kIdentity;
    EXPECT_EQ(t.swizzleText().toStdString(), "76543210");
    t.swizzle = {1, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(t.swizzleText().toStdString(), "0#1"); // a hole below the top entry

    t.setSwizzleText(korr::String("3210"));
    EXPECT_EQ(t.swizzle, (RawDataType::Swizzle{0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF}));
    t.setSwizzleText(korr::String("0#1"));
    EXPECT_EQ(t.swizzle, (RawDataType::Swizzle{1, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    t.setSwizzleText(korr::String("76543210"));
    EXPECT_EQ(t.swizzle, FieldStep::kIdentity);
    // A blank is no swizzle character; nine characters are one too many.
    for (const char* text : {"3 2", "##76543210"}) {
        try {
            t.setSwizzleText(korr::String(text));
            ADD_FAILURE() << text << " parsed";
        } catch (const korr::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid swizzle string") << text;
        }
        EXPECT_EQ(t.swizzle, FieldStep::kIdentity) << text; // kept
    }
    EXPECT_THROW(t.setSwizzleText(korr::String("8")), korr::Exception);
    t.setSwizzleText(korr::String());
    EXPECT_FALSE(t.hasSwizzle());
}

} // namespace rawdatatypetest
