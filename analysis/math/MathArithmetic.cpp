/*
 * Computes constant folding's scalar results and supplies the integer conversions, shifts and
 * divisions used beneath them. A binary operation checks the operand kinds, brings copies to a
 * common kind, computes on the 64-bit payloads and only then writes the left operand. So a
 * rejected pair leaves it untouched, and both arguments may be the same object. Cases C++ leaves
 * undefined (out-of-range casts, wide shifts, signed overflow, division by zero) are caught before
 * the built-in operator runs. The functions share no state, so calls need no order;
 * scalarOperation and scalarUnaryOperation select one by opcode.
 */
#include "analysis/math/MathArithmetic.h"

#include "analysis/math/MathVMException.h"

#include <bit>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

bool isInteger(const MathValue& v)
{
    return v.kind == MathValueKind::Int || v.kind == MathValueKind::UInt;
}

bool isReal(const MathValue& v)
{
    return v.kind == MathValueKind::Real;
}

void setInt(MathValue& v, std::int64_t x)
{
    v = MathValue::ofInt(x);
}

// Truth values have no kind of their own: they are Int 1 or 0, which is what the logical
// operations look for after scalarToBool.
void setTruth(MathValue& v, bool x)
{
    v = MathValue::ofInt(x ? 1 : 0);
}

// Both numeric; when either is Real both become Real and true is returned.
bool toRealPair(MathValue& a, MathValue& b)
{
    // With no Real among them the operands stay as they are, so the caller can still tell a UInt
    // pair from a mixed one.
    if (!isReal(a) && !isReal(b))
        return false;
    scalarToReal(a);
    scalarToReal(b);
    return true;
}

// Add, subtract, multiply: Real, else two UInt wrapping, else Int wrapping.
template <class RealOp, class WordOp>
bool wrappingArithmetic(MathValue& a, const MathValue& b, RealOp realOp, WordOp wordOp)
{
    if (!a.isNumeric() || !b.isNumeric())
        return false;
    // Copies, because b may refer to a, and because toRealPair converts its arguments in place.
    MathValue x = a;
    MathValue y = b;
    if (toRealPair(x, y)) {
        a = MathValue::ofReal(realOp(x.realPayload(), y.realPayload()));
        return true;
    }
    if (x.kind == MathValueKind::UInt && y.kind == MathValueKind::UInt) {
        a = MathValue::ofUInt(wordOp(x.payload, y.payload));
        return true;
    }
    // In two's complement the low 64 bits of a sum, difference or product are the same for signed
    // and unsigned operands. Working on unsigned words therefore gives the wrapped Int without
    // signed overflow, which is undefined. Int -2 times UInt 3 gives the word 2^64 - 6, read as
    // Int -6.
    a = MathValue{MathValueKind::Int, wordOp(x.payload, y.payload)};
    return true;
}

// The integer comparison of folding: 1, 0 or -1 for a > b, equal, a < b.
int compareIntegers(const MathValue& a, const MathValue& b)
{
    if (a.kind == MathValueKind::UInt && b.kind == MathValueKind::UInt)
        return a.payload > b.payload ? 1 : (a.payload < b.payload ? -1 : 0);
    // Only mixed or Int pairs get here. Int -1 against UInt 3 compares as -1 < 3 and gives -1; an
    // unsigned comparison would put -1 above 3.
    const std::uint64_t pa = a.kind == MathValueKind::UInt ? a.payload & ~kMathSignBit : a.payload;
    const std::uint64_t pb = b.kind == MathValueKind::UInt ? b.payload & ~kMathSignBit : b.payload;
    const auto sa = std::int64_t(pa);
    const auto sb = std::int64_t(pb);
    return sa > sb ? 1 : (sa < sb ? -1 : 0);
}

// The shared body of the six comparisons. realCompare decides when a Real is involved, while
// orderTest sees only the 1, 0 or -1 of compareIntegers. NaN has no such order, so the Real path
// needs its own predicate: with a NaN, "not equal" gives 1 and the other five give 0.
template <class RealCompare, class OrderTest>
bool comparison(MathValue& a, const MathValue& b, RealCompare realCompare, OrderTest orderTest)
{
    if (!a.isNumeric() || !b.isNumeric())
        return false;
    // An integer beside a Real is compared after rounding to a double: Int 2^53 + 1 equals Real
    // 2^53 here, though the two differ as integers.
    if (isReal(a) || isReal(b)) {
        MathValue x = a;
        MathValue y = b;
        scalarToReal(x);
        scalarToReal(y);
        setTruth(a, realCompare(x.realPayload(), y.realPayload()));
        return true;
    }
    setTruth(a, orderTest(compareIntegers(a, b)));
    return true;
}

// Promoted, then both Int: the shifts and the bitwise operations.
bool intPair(const MathValue& a, const MathValue& b, std::int64_t& x, std::int64_t& y)
{
    if (!a.isNumeric() || !b.isNumeric())
        return false;
    MathValue p = a;
    MathValue q = b;
    // Promotion comes before the cast to Int and can change the result: beside a Real, an Int
    // passes through a double, so 2^53 + 1 arrives as 2^53. A mixed Int and UInt pair passes
    // through UInt and back with its bits unchanged.
    scalarPromote(p, q);
    scalarToInt(p);
    scalarToInt(q);
    x = p.intPayload();
    y = q.intPayload();
    return true;
}

} // namespace

// ---- Conversions ----

std::int64_t realToInt(double value)
{
    // NaN fails every ordered comparison, so without this test it would pass both range checks and
    // reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; every double below it truncates in range.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    // Strictly less: -2^63 is itself an Int and exact as a double, so the cast handles it.
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::uint64_t realToUInt(double value)
{
    if (std::isnan(value) || value <= -1.0)
        return 0;
    // The bound is 2^64 because the largest UInt, 2^64 - 1, has no exact double; the doubles below
    // the bound all fit after truncation.
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    if (value < 0.0)
        return 0; // (-1, 0) truncates to 0
    return static_cast<std::uint64_t>(value);
}

std::uint64_t shiftLeft64(std::uint64_t value, std::uint32_t count)
{
    // Shifting a 64-bit value by 64 or more is undefined in C++, hence the test before the
    // operator, here and in the two right shifts.
    return count >= 64 ? 0 : value << count;
}

std::uint64_t shiftRightLogical64(std::uint64_t value, std::uint32_t count)
{
    return count >= 64 ? 0 : value >> count;
}

std::int64_t shiftRightArithmetic64(std::int64_t value, std::uint32_t count)
{
    if (count >= 64)
        return value < 0 ? -1 : 0;
    return value >> count; // arithmetic for signed operands since C++20
}

std::int64_t signedQuotient(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        return std::numeric_limits<std::int64_t>::min();
    // The most negative value divided by -1 does not fit in 64 bits, and the built-in division is
    // undefined for it. Subtracting as unsigned negates every other value correctly and wraps that
    // one back to itself.
    if (b == -1)
        return std::int64_t(std::uint64_t(0) - std::uint64_t(a)); // INT64_MIN stays
    return a / b;
}

std::int64_t signedRemainder(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        return std::numeric_limits<std::int64_t>::min();
    // The true remainder by -1 is 0 for every a, so this changes no result; it only keeps the most
    // negative value away from the undefined a % -1.
    if (b == -1)
        return 0;
    return a % b;
}

std::uint64_t unsignedRemainder(std::uint64_t a, std::uint64_t b)
{
    // Division of two UInt by 0 in scalarDivide gives this same value.
    return b == 0 ? kMathSignBit : a % b;
}

bool realIsTrueAtRunTime(double value)
{
    // NaN is tested separately because its magnitude compares false with 1. This is a different
    // rule from scalarToBool, so the two cannot be swapped: 0.5 is false here and true there.
    return std::isnan(value) || std::fabs(value) >= 1.0;
}

// ---- Scalar casts ----

void scalarToBool(MathValue& value)
{
    if (isReal(value))
        setTruth(value, value.realPayload() != 0.0);
    else if (isInteger(value))
        setTruth(value, value.payload != 0);
}

// A UInt changes only its kind, not its bits: 2^64 - 1 becomes Int -1. Only a Real is truncated
// and saturated.
void scalarToInt(MathValue& value)
{
    if (isReal(value))
        setInt(value, realToInt(value.realPayload()));
    else if (value.kind == MathValueKind::UInt)
        value.kind = MathValueKind::Int;
}

// The source kind matters for negative values: Int -1 keeps its bits and becomes 2^64 - 1, while
// Real -1.0 becomes 0.
void scalarToUInt(MathValue& value)
{
    if (isReal(value))
        value = MathValue::ofUInt(realToUInt(value.realPayload()));
    else if (value.kind == MathValueKind::Int)
        value.kind = MathValueKind::UInt;
}

// Integers beyond 2^53 in magnitude may be rounded to a neighbouring double. A UInt is read
// unsigned, so one with bit 63 set gives a large positive Real.
void scalarToReal(MathValue& value)
{
    switch (value.kind) {
    case MathValueKind::Real:
        return;
    case MathValueKind::Int:
        value = MathValue::ofReal(static_cast<double>(value.intPayload()));
        return;
    case MathValueKind::UInt:
        value = MathValue::ofReal(static_cast<double>(value.payload));
        return;
    default:
        throw MathVMException("Optimizer internal error");
    }
}

// Beside a Real, a non-numeric operand makes scalarToReal throw, possibly after the other one was
// converted. The operations here that must return false instead check isNumeric first and promote
// copies.
void scalarPromote(MathValue& a, MathValue& b)
{
    if (isReal(a) || isReal(b)) {
        scalarToReal(a);
        scalarToReal(b);
    } else if (a.kind == MathValueKind::UInt || b.kind == MathValueKind::UInt) {
        scalarToUInt(a);
        scalarToUInt(b);
    } else {
        scalarToInt(a);
        scalarToInt(b);
    }
}

// ---- Scalar operations ----

bool scalarAdd(MathValue& a, const MathValue& b)
{
    return wrappingArithmetic(
        a, b, [](double x, double y) { return x + y; },
        [](std::uint64_t x, std::uint64_t y) { return x + y; });
}

bool scalarSubtract(MathValue& a, const MathValue& b)
{
    return wrappingArithmetic(
        a, b, [](double x, double y) { return x - y; },
        [](std::uint64_t x, std::uint64_t y) { return x - y; });
}

bool scalarMultiply(MathValue& a, const MathValue& b)
{
    return wrappingArithmetic(
        a, b, [](double x, double y) { return x * y; },
        [](std::uint64_t x, std::uint64_t y) { return x * y; });
}

bool scalarDivide(MathValue& a, const MathValue& b)
{
    if (!a.isNumeric() || !b.isNumeric())
        return false;
    MathValue x = a;
    MathValue y = b;
    if (toRealPair(x, y)) {
        const double d = y.realPayload();
        // The test also catches -0.0 and a numerator of 0, negative or NaN: all of them give
        // +infinity, not the IEEE quotient.
        a = MathValue::ofReal(d == 0.0 ? std::numeric_limits<double>::infinity()
                                       : x.realPayload() / d);
        return true;
    }
    if (x.kind == MathValueKind::UInt && y.kind == MathValueKind::UInt) {
        a = MathValue::ofUInt(y.payload == 0 ? kMathSignBit : x.payload / y.payload);
        return true;
    }
    // A mixed pair is divided as signed, unlike in scalarModulo, which promotes it to UInt. Int -7
    // with UInt 2 gives the quotient -3, but the remainder 1, taken from 2^64 - 7.
    setInt(a, signedQuotient(x.intPayload(), y.intPayload()));
    return true;
}

bool scalarModulo(MathValue& a, const MathValue& b)
{
    if (!a.isNumeric() || !b.isNumeric())
        return false;
    MathValue x = a;
    MathValue y = b;
    scalarPromote(x, y);
    // fmod keeps the sign of the left operand (-7.5 by 2 gives -1.5), and a zero divisor gives
    // NaN, not the infinity of scalarDivide.
    if (isReal(x))
        a = MathValue::ofReal(std::fmod(x.realPayload(), y.realPayload()));
    else if (x.kind == MathValueKind::UInt)
        a = MathValue::ofUInt(unsignedRemainder(x.payload, y.payload));
    else
        setInt(a, signedRemainder(x.intPayload(), y.intPayload()));
    return true;
}

// Unlike the other binary operations, this one reports kinds it cannot use by throwing, for the
// exponent here and for the base in scalarToReal; it never returns false. The result is Real even
// for integers: 2 to the power 3 is 8.0.
bool scalarPower(MathValue& a, const MathValue& b)
{
    double exponent = 0.0;
    if (isReal(b))
        exponent = b.realPayload();
    else if (isInteger(b))
        exponent = static_cast<double>(static_cast<std::int32_t>(std::uint32_t(b.payload)));
    else
        throw MathVMException("Multiply: invalid type for second argument (exponent).");
    MathValue base = a;
    scalarToReal(base);
    a = MathValue::ofReal(std::pow(base.realPayload(), exponent));
    return true;
}

bool scalarShiftLeft(MathValue& a, const MathValue& b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!intPair(a, b, x, y))
        return false;
    // Only the low 32 bits of the count are used, unsigned: 2^32 + 1 shifts by 1, and -1 becomes
    // 4294967295, which shifts every bit out.
    a = MathValue{MathValueKind::Int, shiftLeft64(std::uint64_t(x), std::uint32_t(y))};
    return true;
}

// The result is Int and the shift signed even for two UInt operands: UInt 2^63 shifted right by 1
// gives Int -2^62.
bool scalarShiftRight(MathValue& a, const MathValue& b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!intPair(a, b, x, y))
        return false;
    setInt(a, shiftRightArithmetic64(x, std::uint32_t(y)));
    return true;
}

bool scalarBitAnd(MathValue& a, const MathValue& b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!intPair(a, b, x, y))
        return false;
    setInt(a, x & y);
    return true;
}

bool scalarBitOr(MathValue& a, const MathValue& b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!intPair(a, b, x, y))
        return false;
    setInt(a, x | y);
    return true;
}

bool scalarBitXor(MathValue& a, const MathValue& b)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!intPair(a, b, x, y))
        return false;
    setInt(a, x ^ y);
    return true;
}

bool scalarLogicalAnd(MathValue& a, const MathValue& b)
{
    MathValue x = a;
    MathValue y = b;
    scalarToBool(x);
    scalarToBool(y);
    // scalarToBool leaves a non-numeric value as it was, so a kind other than Int marks an operand
    // it could not convert. Both are checked before the result is formed: a false left operand
    // does not excuse an invalid right one.
    if (x.kind != MathValueKind::Int || y.kind != MathValueKind::Int)
        return false;
    setTruth(a, x.payload != 0 && y.payload != 0);
    return true;
}

bool scalarLogicalOr(MathValue& a, const MathValue& b)
{
    MathValue x = a;
    MathValue y = b;
    scalarToBool(x);
    scalarToBool(y);
    if (x.kind != MathValueKind::Int || y.kind != MathValueKind::Int)
        return false;
    setTruth(a, x.payload != 0 || y.payload != 0);
    return true;
}

bool scalarEqual(MathValue& a, const MathValue& b)
{
    return comparison(
        a, b, [](double x, double y) { return x == y; }, [](int c) { return c == 0; });
}

bool scalarNotEqual(MathValue& a, const MathValue& b)
{
    return comparison(
        a, b, [](double x, double y) { return x != y; }, [](int c) { return c != 0; });
}

bool scalarGreater(MathValue& a, const MathValue& b)
{
    return comparison(
        a, b, [](double x, double y) { return x > y; }, [](int c) { return c > 0; });
}

bool scalarLess(MathValue& a, const MathValue& b)
{
    return comparison(
        a, b, [](double x, double y) { return x < y; }, [](int c) { return c < 0; });
}

bool scalarGreaterEqual(MathValue& a, const MathValue& b)
{
    return comparison(
        a, b, [](double x, double y) { return x >= y; }, [](int c) { return c >= 0; });
}

bool scalarLessEqual(MathValue& a, const MathValue& b)
{
    return comparison(
        a, b, [](double x, double y) { return x <= y; }, [](int c) { return c <= 0; });
}

void scalarNegate(MathValue& value)
{
    // Flipping the sign bit turns 0.0 into -0.0, which subtracting from 0 would not do. Integers
    // keep their kind, so UInt 1 becomes UInt 2^64 - 1.
    if (isReal(value))
        value.payload ^= kMathSignBit;
    else if (isInteger(value))
        value.payload = std::uint64_t(0) - value.payload;
}

void scalarLogicalNot(MathValue& value)
{
    scalarToBool(value);
    if (value.kind == MathValueKind::Int)
        setTruth(value, value.payload == 0);
}

// The result is UInt for every numeric kind: Int 0 gives 2^64 - 1, and Real 2.7 is first truncated
// to 2 and gives 2^64 - 3.
void scalarBitNot(MathValue& value)
{
    scalarToUInt(value);
    if (value.kind == MathValueKind::UInt)
        value.payload = ~value.payload;
}

// False can mean an opcode without a scalar operation or operands it rejects; the result does not
// tell which. Exceptions from scalarPower pass through.
bool scalarOperation(MathOp op, MathValue& a, const MathValue& b)
{
    switch (op) {
    case MathOp::Add:
        return scalarAdd(a, b);
    case MathOp::Subtract:
        return scalarSubtract(a, b);
    case MathOp::Multiply:
        return scalarMultiply(a, b);
    case MathOp::Divide:
        return scalarDivide(a, b);
    case MathOp::ShiftLeft:
        return scalarShiftLeft(a, b);
    case MathOp::ShiftRight:
        return scalarShiftRight(a, b);
    case MathOp::Modulo:
        return scalarModulo(a, b);
    case MathOp::Power:
        return scalarPower(a, b);
    case MathOp::BitAnd:
        return scalarBitAnd(a, b);
    case MathOp::BitOr:
        return scalarBitOr(a, b);
    case MathOp::BitXor:
        return scalarBitXor(a, b);
    case MathOp::LogicalAnd:
        return scalarLogicalAnd(a, b);
    case MathOp::LogicalOr:
        return scalarLogicalOr(a, b);
    case MathOp::Equal:
        return scalarEqual(a, b);
    case MathOp::NotEqual:
        return scalarNotEqual(a, b);
    case MathOp::Greater:
        return scalarGreater(a, b);
    case MathOp::Less:
        return scalarLess(a, b);
    case MathOp::GreaterEqual:
        return scalarGreaterEqual(a, b);
    case MathOp::LessEqual:
        return scalarLessEqual(a, b);
    default:
        return false;
    }
}

// True says only that the opcode is one of the three: a non-numeric value is left unchanged and
// still gives true.
bool scalarUnaryOperation(MathOp op, MathValue& value)
{
    switch (op) {
    case MathOp::Negate:
        scalarNegate(value);
        return true;
    case MathOp::LogicalNot:
        scalarLogicalNot(value);
        return true;
    case MathOp::BitNot:
        scalarBitNot(value);
        return true;
    default:
        return false;
    }
}

// ---- Typed numbers ----

korr::TypedNumber toTypedNumber(const MathValue& value)
{
    switch (value.kind) {
    case MathValueKind::Real:
        // The payload already holds the bits of the double, so they are passed on directly and a
        // NaN keeps its exact pattern.
        return {value.payload, korr::TypedNumber::kDouble};
    case MathValueKind::Int:
        return korr::TypedNumber::fromInt64(value.intPayload());
    case MathValueKind::UInt:
        return korr::TypedNumber::fromUInt64(value.payload);
    default:
        if (std::int32_t(value.kind) == 2)
            return korr::TypedNumber::fromDouble(std::numeric_limits<double>::infinity());
        return korr::TypedNumber::fromDouble(std::numeric_limits<double>::quiet_NaN());
    }
}

MathValue fromTypedNumber(std::uint64_t value, std::uint32_t typeCode)
{
    // Only the low byte of the code counts; higher bits are ignored.
    const std::uint32_t code = typeCode & 0xFF;
    const bool isSigned = (code & korr::TypedNumber::kSigned) != 0;
    if ((code & korr::TypedNumber::kFloating) != 0) {
        // The two exact codes come first because their value is a bit pattern. The remaining
        // floating codes hold an integer to be converted: with the signed flag, a value with all
        // 64 bits set gives -1.0.
        if (code == korr::TypedNumber::kDouble)
            return MathValue::ofReal(std::bit_cast<double>(value));
        if (code == korr::TypedNumber::kFloat)
            return MathValue::ofReal(std::bit_cast<float>(std::uint32_t(value)));
        return MathValue::ofReal(isSigned ? static_cast<double>(std::int64_t(value))
                                          : static_cast<double>(value));
    }
    return isSigned ? MathValue{MathValueKind::Int, value} : MathValue::ofUInt(value);
}

} // namespace lumo
