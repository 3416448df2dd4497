/*
 * Checks numbers held as a 64-bit word with a type code, through comparison, conversion, text,
 * packing and interpolation. The type code decides how the same word is read, so many cases differ
 * in the code alone. Further tests cover number base detection, rounding and the lookup of visitor
 * targets. Each test builds its own values, so none depends on another having run.
 */
#include "core/foundation/values/TypedNumber.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/base/Visitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using korr::TypedNumber;

TEST(TypedNumberTest, EqualityIsExactWithoutPromotion)
{
    EXPECT_EQ(TypedNumber(5, 0x04), TypedNumber(5, 0x04));
    // The same word under another type code is a different number here, even though both read as
    // 5.
    EXPECT_NE(TypedNumber(5, 0x04), TypedNumber(5, 0x84));
    EXPECT_NE(TypedNumber::fromDouble(1.0), TypedNumber(1, 0x04));
    // The further word travels along but takes no part.
    EXPECT_EQ(TypedNumber(5, 0x04, 7), TypedNumber(5, 0x04, 9));
}

TEST(TypedNumberTest, ConversionKeepsTheValue)
{
    // The fraction is cut off towards zero; rounding would give -4.
    EXPECT_EQ(TypedNumber::fromDouble(-3.9).convertedTo(0x84).toInt64(), -3);
    EXPECT_EQ(TypedNumber(std::uint64_t(-2), 0x88).convertedTo(0x48).toDouble(), -2.0);
    // Narrowing keeps the low byte of 0x1FF. In the next line the byte 0x80 keeps its bits and
    // reads as -128 once the type is signed.
    EXPECT_EQ(TypedNumber(0x1FF, 0x04).convertedTo(0x01).value, 0xFFu);
    EXPECT_EQ(TypedNumber(0x80, 0x01).convertedTo(0x81).toInt64(), -128);
    // Type code 0 means no number, so converting to it yields an unset value.
    EXPECT_FALSE(TypedNumber(3, 0x04).convertedTo(0).isSet());
}

// In C++ a cast from a floating value to an integer that can't hold it is undefined, so the
// conversion has to settle these inputs first: NaN becomes 0 and the rest stop at the nearest
// limit of the target type.
TEST(TypedNumberTest, FloatingValuesOutsideIntegersSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TypedNumber::fromDouble(nan).convertedTo(0x84).toInt64(), 0);
    EXPECT_EQ(TypedNumber::fromDouble(inf).convertedTo(0x84).toInt64(), 2147483647);
    EXPECT_EQ(TypedNumber::fromDouble(-inf).convertedTo(0x82).toInt64(), -32768);
    EXPECT_EQ(TypedNumber::fromDouble(1e30).convertedTo(0x08).value,
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(TypedNumber::fromDouble(-5.0).convertedTo(0x02).value, 0u);
}

TEST(TypedNumberTest, Texts)
{
    EXPECT_EQ(TypedNumber::fromDouble(1.5).toString(), "1.500000");
    EXPECT_EQ(TypedNumber(std::uint64_t(-7), 0x84).toString(), "-7");
    EXPECT_EQ(TypedNumber(255, 0x02).toHexString(), "0x00FF");
    // The digits follow the width of the type and not the stored word: all 64 bits are set, but
    // one byte prints two digits.
    EXPECT_EQ(TypedNumber(std::uint64_t(-1), 0x81).toHexString(), "0xFF");
    EXPECT_EQ(TypedNumber().toString(), "");
}

TEST(TypedNumberTest, PackedFormRoundTrips)
{
    const TypedNumber n(0x0102030405060708ull, 0x88);
    const auto bytes = n.pack();
    // The type code comes first, then the value with its lowest byte leading, hence 0x08 at index
    // 1.
    EXPECT_EQ(bytes[0], 0x88);
    EXPECT_EQ(bytes[1], 0x08);
    // Equality ignores the further word, so this proves the trip for value and type only.
    EXPECT_EQ(TypedNumber::unpack(bytes.data()), n);
}

TEST(TypedNumberTest, InterpolationPicksIntegersForWideTypes)
{
    const TypedNumber a(1000000000000ull, 0x08);
    const TypedNumber b(1000000000010ull, 0x08);
    const TypedNumber mid = TypedNumber::interpolate(a, 0.5, b);
    EXPECT_FALSE(mid.isFloating());
    EXPECT_EQ(mid.value, 1000000000005ull);
    // An 8-byte operand on one side is enough to choose integers, and signs are respected: halfway
    // from -10 to 10 is 0.
    const TypedNumber s =
        TypedNumber::interpolate(TypedNumber(std::uint64_t(-10), 0x88), 0.5, TypedNumber(10, 0x04));
    EXPECT_EQ(s.toInt64(), 0);
    // Two 4-byte operands give a floating result instead: 0 + 0.25 * 8 = 2.0.
    const TypedNumber d =
        TypedNumber::interpolate(TypedNumber(0, 0x04), 0.25, TypedNumber(8, 0x04));
    EXPECT_TRUE(d.isFloating());
    EXPECT_DOUBLE_EQ(d.toDouble(), 2.0);
}

TEST(NumberBaseTest, DetectsPrefixesAndSuffixes)
{
    struct Case
    {
        const char* text;
        int base;
        const char* digits;
    };
    const Case cases[] = {{"b101", 2, "101"}, {"0B11", 2, "11"}, {"$1F", 16, "1F"},
                          {"0x1f", 16, "1f"}, {"1Fh", 16, "1F"}, {"42", 10, "42"},
                          {"-3", 10, "-3"},   {"abc", 0, ""},    {"", 0, ""},
                          {"b2", 0, ""},      {"0b", 10, "0b"}};
    for (const Case& c : cases) {
        // A new string for each row keeps digits of the previous row from showing up where
        // detection fails and "" is expected.
        korr::String digits;
        EXPECT_EQ(korr::detectNumberBase(c.text, &digits), c.base) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
}

TEST(NumberBaseTest, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(korr::round(2.5), 3.0);
    EXPECT_EQ(korr::round(-2.5), -3.0);
    EXPECT_EQ(korr::round(2.4), 2.0);
    // Since -0.0 == 0.0, this accepts either sign of zero.
    EXPECT_EQ(korr::round(-0.4), -0.0);
    EXPECT_TRUE(std::isnan(korr::round(std::nan(""))));
}

struct Base
{
    virtual ~Base() = default;
};
struct Derived : Base
{};

struct BaseOnly : korr::Visitor, korr::VTarget<Base>
{
    bool visit(Base*) override { return true; }
};

TEST(VisitorTest, FindsTheTargetOrThrows)
{
    BaseOnly visitor;
    Derived d;
    // Starts as the opposite of the expected result, so the check proves that the call writes the
    // flag.
    bool found = true;
    // The target is looked up by the exact type asked for: a visitor for Base doesn't serve
    // Derived, though the object itself can be visited as Base.
    EXPECT_FALSE(korr::visitAs<Derived>(visitor, &d, found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(korr::visitAs<Base>(visitor, &d, found));
    EXPECT_TRUE(found);
    korr::Visitor none;
    // With no flag to report through, a missing target surfaces as std::bad_cast.
    EXPECT_THROW(korr::visitOrThrow<Base>(none, &d), std::bad_cast);
}

} // namespace
