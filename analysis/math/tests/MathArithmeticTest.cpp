// The scalar arithmetic of math values (constant folding), the defined
// results where C++ has none, and the typed-number forms.
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathVMException.h"

#include "analysis/math/tests/MathTestValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using lumo::MathOp;
using lumo::MathValue;
using lumo::MathValueKind;

// kMin does double duty: besides being the lowest Int it is the result of an Int division by zero.
// Its bits are those of 2^63, the result UInt division by zero gives.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kUMax = std::numeric_limits<std::uint64_t>::max();
using mathtest::I;
using mathtest::kInf;
using mathtest::kNaN;
using mathtest::R;
using mathtest::U;

// Conversion cuts toward zero, so -0.5 gives 0, and a negative value gives 0 as UInt instead of
// wrapping. 2^63 is one past kMax, so it saturates as Int but is exact as UInt; 2^64 is the first
// double past the UInt range. A plain C++ cast is undefined for such out-of-range values.
TEST(MathConversions, RealToIntegerSaturatesAndNaNGivesZero)
{
    struct Case
    {
        double in;
        std::int64_t asInt;
        std::uint64_t asUInt;
    } cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, 0},
        {-0.5, 0, 0},
        {kNaN, 0, 0},
        {kInf, kMax, kUMax},
        {-kInf, kMin, 0},
        {9223372036854775808.0, kMax, 9223372036854775808u},
        {-9223372036854775808.0, kMin, 0},
        {1e300, kMax, kUMax},
        {18446744073709551616.0, kMax, kUMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lumo::realToInt(c.in), c.asInt);
        EXPECT_EQ(lumo::realToUInt(c.in), c.asUInt);
    }
}

// C++ leaves a shift of a 64-bit word by 64 or more undefined. Here the bits run out: logical
// shifts give 0, and the arithmetic shift leaves the sign, -1 for -8 and 0 for 8.
TEST(MathConversions, ShiftsOutsideTheWordAndSignedEdges)
{
    EXPECT_EQ(lumo::shiftLeft64(1, 63), std::uint64_t(1) << 63);
    EXPECT_EQ(lumo::shiftLeft64(1, 64), 0u);
    EXPECT_EQ(lumo::shiftLeft64(1, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(lumo::shiftRightLogical64(kUMax, 64), 0u);
    EXPECT_EQ(lumo::shiftRightLogical64(kUMax, 63), 1u);
    EXPECT_EQ(lumo::shiftRightArithmetic64(-8, 1), -4);
    EXPECT_EQ(lumo::shiftRightArithmetic64(-8, 200), -1);
    EXPECT_EQ(lumo::shiftRightArithmetic64(8, 64), 0);
    // The true quotient, 2^63, does not fit an Int and wraps back to kMin; C++ leaves this
    // division undefined.
    EXPECT_EQ(lumo::signedQuotient(kMin, -1), kMin);
    EXPECT_EQ(lumo::signedRemainder(kMin, -1), 0);
    // By zero, the remainder gives the same marker value as the quotient, not the dividend.
    EXPECT_EQ(lumo::signedQuotient(5, 0), kMin);
    EXPECT_EQ(lumo::signedRemainder(5, 0), kMin);
    EXPECT_EQ(lumo::unsignedRemainder(5, 0), std::uint64_t(1) << 63);
    // The remainder takes the dividend's sign: -7 is -3 * 2 - 1.
    EXPECT_EQ(lumo::signedRemainder(-7, 2), -1);
}

// The casts rewrite their argument in place, kind and payload, so v is set again before each one.
TEST(MathScalarCasts, FoldingTruthAndConversions)
{
    MathValue v = R(0.5);
    lumo::scalarToBool(v);
    EXPECT_EQ(v, I(1)); // folding: any non-zero Real is true
    v = U(0);
    lumo::scalarToBool(v);
    EXPECT_EQ(v, I(0));
    v = R(-3.7);
    lumo::scalarToInt(v);
    EXPECT_EQ(v, I(-3));
    // Int to UInt keeps the bits, so -1 becomes kUMax; realToUInt gives 0 for a negative Real.
    v = I(-1);
    lumo::scalarToUInt(v);
    EXPECT_EQ(v, U(kUMax));
    // 2^64 - 1 has no exact double and rounds up to 2^64.
    v = U(kUMax);
    lumo::scalarToReal(v);
    EXPECT_EQ(v, R(18446744073709551616.0));
    // Three casts run on the same slot without a reset: each must leave it alone, so the one
    // comparison after them covers all three.
    const MathValue slot{MathValueKind::ChannelSlot, 3};
    v = slot;
    lumo::scalarToBool(v);
    lumo::scalarToInt(v);
    lumo::scalarToUInt(v);
    EXPECT_EQ(v, slot);
    // Only the cast to Real throws for a reference. FAIL returns from the test, so a cast that
    // does not throw also skips the promotion checks below.
    try {
        lumo::scalarToReal(v);
        FAIL() << "a reference has no Real";
    } catch (const lumo::MathVMException& e) {
        EXPECT_EQ(e.message(), korr::String("Optimizer internal error"));
    }

    // UInt wins over Int, and Real over both. Only the left value is checked here.
    MathValue a = I(2);
    MathValue b = U(3);
    lumo::scalarPromote(a, b);
    EXPECT_EQ(a, U(2));
    a = U(2);
    b = R(0.5);
    lumo::scalarPromote(a, b);
    EXPECT_EQ(a, R(2.0));
}

// The expected value is what the left operand holds afterwards. Where ok is false, that is the
// left operand as it went in.
struct ScalarCase
{
    const char* what;
    MathOp op;
    MathValue a;
    MathValue b;
    bool ok;
    MathValue expected;
};

// Mixed integer pairs follow no single rule. Divide and Add take UInt with Int as Int: kUMax / 2
// reads as -1 / 2, which is 0. UInt modulo Int 0 stays UInt. In comparisons, 2^63 + 5 equals Int 5
// and kUMax is above -1, so the UInt is not simply reread as signed.
TEST(MathScalarOperations, TableOfKindsAndOperators)
{
    const MathValue slot{MathValueKind::ChannelSlot, 1};
    // Real division by zero gives plus infinity whatever the signs, even for -1.0 / 0 and 0.0 / 0,
    // unlike IEEE division. An integer exponent is read as 32 bits signed, so 0xFFFFFFFF is -1 and
    // 2 ** -1 is 0.5, while a shift count is read unsigned, so -1 shifts everything out. A Real is
    // cut before shifting: 3.9 becomes 3, and 3 << 2 is 12.
    const ScalarCase cases[] = {
        {"0x7/0x2 folds to an integer", MathOp::Divide, I(7), I(2), true, I(3)},
        {"integer / 0", MathOp::Divide, I(7), I(0), true, I(kMin)},
        {"most negative / -1", MathOp::Divide, I(kMin), I(-1), true, I(kMin)},
        {"UInt / 0", MathOp::Divide, U(7), U(0), true, U(std::uint64_t(1) << 63)},
        {"UInt / UInt", MathOp::Divide, U(kUMax), U(2), true, U(kUMax / 2)},
        {"mixed pair divides as Int", MathOp::Divide, U(kUMax), I(2), true, I(0)},
        {"Real / 0", MathOp::Divide, R(-1.0), I(0), true, R(kInf)},
        {"Real / -0", MathOp::Divide, R(1.0), R(-0.0), true, R(kInf)},
        {"0.0 / 0", MathOp::Divide, R(0.0), R(0.0), true, R(kInf)},
        {"Int add wraps", MathOp::Add, I(kMax), I(1), true, I(kMin)},
        {"UInt add wraps", MathOp::Add, U(kUMax), U(2), true, U(1)},
        {"mixed add is Int", MathOp::Add, U(kUMax), I(1), true, I(0)},
        {"Real add", MathOp::Add, I(1), R(0.5), true, R(1.5)},
        {"Int subtract wraps", MathOp::Subtract, I(kMin), I(1), true, I(kMax)},
        {"Int multiply wraps", MathOp::Multiply, I(kMax), I(2), true, I(-2)},
        {"add of a reference", MathOp::Add, I(1), slot, false, I(1)},
        {"Int modulo", MathOp::Modulo, I(-7), I(2), true, I(-1)},
        {"Int modulo by 0", MathOp::Modulo, I(7), I(0), true, I(kMin)},
        {"modulo by -1", MathOp::Modulo, I(kMin), I(-1), true, I(0)},
        {"UInt modulo by 0", MathOp::Modulo, U(7), I(0), true, U(std::uint64_t(1) << 63)},
        {"Real modulo", MathOp::Modulo, R(7.5), I(2), true, R(1.5)},
        {"2 ** 0xFFFFFFFF is 2 ** -1", MathOp::Power, I(2), I(0xFFFFFFFF), true, R(0.5)},
        {"power of Reals", MathOp::Power, R(9.0), R(0.5), true, R(3.0)},
        {"-8 >> 1 folds arithmetically", MathOp::ShiftRight, I(-8), I(1), true, I(-4)},
        {"shift by 64", MathOp::ShiftLeft, I(1), I(64), true, I(0)},
        {"shift by -1 (count 2^32-1)", MathOp::ShiftLeft, I(1), I(-1), true, I(0)},
        {"arithmetic shift far", MathOp::ShiftRight, I(-1), I(100), true, I(-1)},
        {"Real shift truncates", MathOp::ShiftLeft, R(3.9), I(2), true, I(12)},
        {"bit and is Int", MathOp::BitAnd, U(0xFF0), U(0x0FF), true, I(0xF0)},
        {"bit or", MathOp::BitOr, I(0xF0), I(0x0F), true, I(0xFF)},
        {"bit xor", MathOp::BitXor, I(0xFF), I(0x0F), true, I(0xF0)},
        {"bit op of a reference", MathOp::BitAnd, slot, I(1), false, slot},
        {"0.5 && 1 folds true", MathOp::LogicalAnd, R(0.5), I(1), true, I(1)},
        {"0 || 0", MathOp::LogicalOr, I(0), U(0), true, I(0)},
        {"logical op of a reference", MathOp::LogicalOr, slot, I(1), false, slot},
        {"UInt 2^63+5 equals Int 5", MathOp::Equal, U((std::uint64_t(1) << 63) + 5), I(5), true,
         I(1)},
        {"UInt max > Int -1", MathOp::Greater, U(kUMax), I(-1), true, I(1)},
        {"UInt pair compares unsigned", MathOp::Less, U(1), U(kUMax), true, I(1)},
        {"Int pair compares signed", MathOp::Less, I(-1), I(1), true, I(1)},
        {"integers beyond 2^53 stay apart", MathOp::Equal, I(9007199254740993), I(9007199254740992),
         true, I(0)},
        {"NaN compares false", MathOp::GreaterEqual, R(kNaN), R(kNaN), true, I(0)},
        {"NaN not-equal is true", MathOp::NotEqual, R(kNaN), R(kNaN), true, I(1)},
        {"comparison of a reference", MathOp::Equal, slot, slot, false, slot},
        {"less or equal", MathOp::LessEqual, I(2), R(2.0), true, I(1)},
        {"no scalar form", MathOp::Assign, I(1), I(2), false, I(1)},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The operation writes its result over its left operand, so it works on a copy.
        MathValue a = c.a;
        EXPECT_EQ(lumo::scalarOperation(c.op, a, c.b), c.ok);
        // Kind and raw bits are compared, so Int 2 and Real 2.0 count as different, as do 0.0 and
        // -0.0.
        EXPECT_EQ(a.kind, c.expected.kind);
        EXPECT_EQ(a.payload, c.expected.payload);
    }
}

// Unlike the reference operands in the table, which return false, a bad exponent throws. The check
// after the catch shows the base is still untouched by then.
TEST(MathScalarOperations, PowerWithABadExponentFails)
{
    MathValue a = I(2);
    try {
        lumo::scalarPower(a, MathValue{MathValueKind::Variable, 0});
        FAIL() << "a variable is no exponent";
    } catch (const lumo::MathVMException& e) {
        EXPECT_EQ(e.message(),
                  korr::String("Multiply: invalid type for second argument (exponent)."));
    }
    EXPECT_EQ(a, I(2));
}

// References come back unchanged and still count as success. Negating kMin wraps to itself, and
// UInt 1 becomes kUMax. BitNot gives UInt even for an Int, and cuts a Real first: 5.5 becomes 5.
// The negated NaN is expected as exact bits, sign bit set, since a NaN never compares equal as a
// double.
TEST(MathScalarOperations, UnaryOperationsNeverFail)
{
    struct Case
    {
        MathOp op;
        MathValue in;
        MathValue out;
    } cases[] = {
        {MathOp::Negate, I(kMin), I(kMin)},
        {MathOp::Negate, U(1), U(kUMax)},
        {MathOp::Negate, R(0.0), R(-0.0)},
        {MathOp::Negate, R(kNaN), MathValue{MathValueKind::Real, 0xFFF8000000000000u}},
        {MathOp::LogicalNot, R(0.5), I(0)},
        {MathOp::LogicalNot, I(0), I(1)},
        {MathOp::BitNot, I(0), U(kUMax)},
        {MathOp::BitNot, R(5.5), U(~std::uint64_t(5))},
        {MathOp::Negate, MathValue{MathValueKind::Variable, 2},
         MathValue{MathValueKind::Variable, 2}},
        {MathOp::BitNot, MathValue{MathValueKind::Channel, 2},
         MathValue{MathValueKind::Channel, 2}},
    };
    for (const Case& c : cases) {
        MathValue v = c.in;
        EXPECT_TRUE(lumo::scalarUnaryOperation(c.op, v));
        EXPECT_EQ(v, c.out) << int(c.op);
    }
    // False reports an operator with no unary form; it says nothing about the operand.
    MathValue v = I(1);
    EXPECT_FALSE(lumo::scalarUnaryOperation(MathOp::Add, v));
}

TEST(MathTypedNumbers, ToTypedNumber)
{
    EXPECT_EQ(lumo::toTypedNumber(R(2.5)), korr::TypedNumber::fromDouble(2.5));
    EXPECT_EQ(lumo::toTypedNumber(I(-2)), korr::TypedNumber(std::uint64_t(-2), 0x88));
    EXPECT_EQ(lumo::toTypedNumber(U(7)), korr::TypedNumber(7, 0x08));
    // This kind becomes infinity although its payload is 0, so the kind alone decides the result.
    const korr::TypedNumber infinity = lumo::toTypedNumber(MathValue{MathValueKind(2), 0});
    EXPECT_EQ(infinity.type, 0x48u);
    EXPECT_EQ(std::bit_cast<double>(infinity.value), kInf);
    // Kinds that hold no number turn into a NaN typed as a double instead of failing. The test is
    // isnan because which NaN it is does not matter.
    for (MathValue other : {MathValue{}, MathValue{MathValueKind::ChannelSlot, 1},
                            MathValue{MathValueKind::Variable, 0}}) {
        const korr::TypedNumber n = lumo::toTypedNumber(other);
        EXPECT_EQ(n.type, 0x48u);
        EXPECT_TRUE(std::isnan(std::bit_cast<double>(n.value)));
    }
}

// The code decides how the same 64 bits are read: all ones is Int -1 under 0x88 but kUMax under
// 0x08, which lacks the 0x80 bit. Under 0x42 an integer arrives as a Real, -3.0 with 0x80 added.
// Under 0x44 the low 32 bits are a float, widened to double.
TEST(MathTypedNumbers, FromTypedNumber)
{
    struct Case
    {
        std::uint64_t value;
        std::uint32_t code;
        MathValue expected;
    } cases[] = {
        {std::bit_cast<std::uint64_t>(1.25), 0x48, R(1.25)},
        {std::bit_cast<std::uint32_t>(0.5f), 0x44, R(0.5)},
        {std::uint64_t(-3), 0x42 | 0x80, R(-3.0)},
        {5, 0x42, R(5.0)},
        {std::uint64_t(-1), 0x88, I(-1)},
        {std::uint64_t(-1), 0x84, I(-1)},
        {std::uint64_t(-1), 0x08, U(kUMax)},
        {0xAB, 0x01, U(0xAB)},
    };
    // A failure prints the code in decimal, so 0x48 shows as 72.
    for (const Case& c : cases)
        EXPECT_EQ(lumo::fromTypedNumber(c.value, c.code), c.expected) << c.code;
}

} // namespace
