#pragma once
// The arithmetic of single math values: the conversions every operation
// shares, the scalar operations that constant folding uses, and the
// conversion of values to and from the typed numbers that channels store.
//
// Where C++ leaves a result undefined the operations give a defined one:
//   - a Real converted to an integer kind truncates toward zero and
//     saturates at the ends of the target's range; NaN gives 0, and
//     negative values give 0 as UInt;
//   - shifts take their count as an unsigned 32-bit number: a count of 64
//     or more shifts every bit out (0; an arithmetic right shift leaves the
//     sign in every bit);
//   - signed addition, subtraction, multiplication and negation wrap
//     around in 64 bits;
//   - the most negative Int divided by -1 gives itself, and its remainder
//     by -1 is 0.
//
// Scalar operations write their result into the left operand and return
// false for kinds they cannot combine (the caller reports the operation's
// message); a failed operation leaves its operands as they were. Plain
// functions; any thread.
#include "analysis/logs/MathValue.h"
#include "analysis/math/MathOp.h"
#include "core/foundation/values/TypedNumber.h"

#include <cstdint>

namespace lumo {

// Bit 63: the sign of an Int, the value integer division and modulo by 0
// give.
constexpr std::uint64_t kMathSignBit = std::uint64_t(1) << 63;

// ---- Conversions shared by the scalar and the block operations ----

std::int64_t realToInt(double value);
std::uint64_t realToUInt(double value);
// Bits shifted in are zeros; counts of 64 or more give 0.
std::uint64_t shiftLeft64(std::uint64_t value, std::uint32_t count);
std::uint64_t shiftRightLogical64(std::uint64_t value, std::uint32_t count);
// The sign bit is copied in; counts of 64 or more give 0 or -1.
std::int64_t shiftRightArithmetic64(std::int64_t value, std::uint32_t count);
// Truncating toward zero; a divisor of 0 gives the most negative value.
std::int64_t signedQuotient(std::int64_t a, std::int64_t b);
// The sign of a; a divisor of 0 gives the value with only bit 63 set.
std::int64_t signedRemainder(std::int64_t a, std::int64_t b);
std::uint64_t unsignedRemainder(std::uint64_t a, std::uint64_t b);
// The run-time truth of a Real: its magnitude is at least 1, or it is NaN
// (0.5 is false).
bool realIsTrueAtRunTime(double value);

// ---- Scalar casts (constant folding) ----

// Real: Int (x != 0), so 0.5 is true; Int and UInt: Int (x != 0); other
// kinds unchanged.
void scalarToBool(MathValue& value);
void scalarToInt(MathValue& value);
void scalarToUInt(MathValue& value);
// Throws MathVMException "Optimizer internal error" for a kind that is not
// numeric.
void scalarToReal(MathValue& value);
// Both Real when either is, else both UInt when either is, else both Int.
void scalarPromote(MathValue& a, MathValue& b);

// ---- Scalar operations (constant folding) ----

bool scalarAdd(MathValue& a, const MathValue& b);
bool scalarSubtract(MathValue& a, const MathValue& b);
bool scalarMultiply(MathValue& a, const MathValue& b);
// Real: b == 0 gives +infinity; two UInt: divisor 0 gives 2^63; other
// integer pairs: Int, divisor 0 gives the most negative Int.
bool scalarDivide(MathValue& a, const MathValue& b);
bool scalarModulo(MathValue& a, const MathValue& b);
// The base as Real; an Int or UInt exponent is the low 32 bits of its
// payload read as a signed 32-bit number. An exponent of another kind
// throws MathVMException "Multiply: invalid type for second argument
// (exponent).".
bool scalarPower(MathValue& a, const MathValue& b);
bool scalarShiftLeft(MathValue& a, const MathValue& b);
// Arithmetic: the sign bit is copied in.
bool scalarShiftRight(MathValue& a, const MathValue& b);
bool scalarBitAnd(MathValue& a, const MathValue& b);
bool scalarBitOr(MathValue& a, const MathValue& b);
bool scalarBitXor(MathValue& a, const MathValue& b);
bool scalarLogicalAnd(MathValue& a, const MathValue& b);
bool scalarLogicalOr(MathValue& a, const MathValue& b);
// Integer pairs compare as integers: a mixed pair clears bit 63 of the
// UInt and compares both as signed numbers.
bool scalarEqual(MathValue& a, const MathValue& b);
bool scalarNotEqual(MathValue& a, const MathValue& b);
bool scalarGreater(MathValue& a, const MathValue& b);
bool scalarLess(MathValue& a, const MathValue& b);
bool scalarGreaterEqual(MathValue& a, const MathValue& b);
bool scalarLessEqual(MathValue& a, const MathValue& b);
// Unary operations never fail: other kinds stay as they are.
void scalarNegate(MathValue& value);
void scalarLogicalNot(MathValue& value);
void scalarBitNot(MathValue& value);

// The scalar operation of a binary operator opcode (Add to LessEqual);
// false also for an opcode that has none.
bool scalarOperation(MathOp op, MathValue& a, const MathValue& b);
// The scalar operation of a unary operator opcode (Negate, LogicalNot,
// BitNot); false for another opcode.
bool scalarUnaryOperation(MathOp op, MathValue& value);

// ---- Typed numbers ----

// Real: the double (0x48); Int: 0x88; UInt: 0x08; a value of kind 2 gives
// +infinity and every other kind a quiet NaN, both as doubles.
korr::TypedNumber toTypedNumber(const MathValue& value);
// A code with the floating flag (bit 6): Real, 0x48 as it is, 0x44 widened
// from the float in the low 32 bits, other floating codes converted as
// integers (signed with bit 7). Without it: Int with bit 7, else UInt, the
// payload as it is.
MathValue fromTypedNumber(std::uint64_t value, std::uint32_t code);
inline MathValue fromTypedNumber(const korr::TypedNumber& number)
{
    return fromTypedNumber(number.value, number.type);
}

} // namespace lumo
