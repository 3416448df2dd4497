/*
 * Evaluates casts and operators over blocks of up to 64 lanes, with the result written over the
 * left operand. An operator resolves references, brings the operands to the kinds it needs through
 * a cast or promote, and then computes lane by lane. Binary loops take their length from a.count
 * and read b at the same index, so b needs at least as many lanes in use. Casts return early on
 * the strength of the uniform flag, so code that changes the kind of a lane has to keep that flag
 * true to the lanes. The two dispatchers at the end map opcodes to these operators.
 */
#include "analysis/math/MathValueBlock.h"

#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathVMException.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumo {

namespace {

// The kinds promote can bring together; a lane of another kind is skipped there and refused by
// blockModulo.
bool isNumericKind(MathValueKind kind)
{
    return kind == MathValueKind::Int || kind == MathValueKind::UInt || kind == MathValueKind::Real;
}

// A uniform block whose lanes are all of that kind.
bool uniformOf(const MathValueBlock& block, MathValueKind kind)
{
    // With no lanes in use lane 0 means nothing, so an empty block whose flag is set matches any
    // kind. A cleared block has the flag at false and goes through the loop of castLanes, which
    // runs zero times.
    return block.uniform && (block.count == 0 || block.lanes[0].kind == kind);
}

bool hasReferences(const MathValueBlock& block)
{
    // The flag promises one kind throughout, so lane 0 answers for the rest.
    if (block.uniform)
        return block.count > 0 && block.lanes[0].isReference();
    for (std::int32_t i = 0; i < block.count; ++i) {
        if (block.lanes[i].isReference())
            return true;
    }
    return false;
}

// Does nothing when no lane is a reference, so a second call on a block already resolved to
// numbers is harmless; integerOperation relies on this when castInt resolves again.
void resolve(MathValueBlock& block, MathReferenceResolver* resolver, bool raw)
{
    if (!resolver || !hasReferences(block))
        return;
    if (raw)
        resolver->resolveRaw(block);
    else
        resolver->resolveReferences(block);
}

[[noreturn]] void invalidCast(const char* message)
{
    throw MathVMException(message);
}

// Converts every lane in place through `convert`, which returns false for a
// kind it cannot take; the block is then uniform of `kind`.
template <class Convert>
void castLanes(MathValueBlock& block, MathValueKind kind, const char* message, Convert convert)
{
    // Rests on the flag alone: a block wrongly marked uniform would keep its other lanes
    // unconverted.
    if (uniformOf(block, kind))
        return;
    for (std::int32_t i = 0; i < block.count; ++i) {
        // The converters refuse by kind only, so a uniform block is refused at lane 0 or not at
        // all. A partly converted block is therefore one whose flag was already false, and it
        // stays false.
        if (!convert(block.lanes[i]))
            invalidCast(message);
    }
    block.uniform = true;
}

bool laneToReal(MathValue& v)
{
    switch (v.kind) {
    case MathValueKind::Real:
        return true;
    case MathValueKind::Int:
        // Int and UInt are read differently: a payload of all ones is -1.0 here but
        // 18446744073709551616.0 as UInt, after rounding. Integers beyond 2^53 can lose low bits
        // either way: 9007199254740993 becomes 9007199254740992.
        v = MathValue::ofReal(static_cast<double>(v.intPayload()));
        return true;
    case MathValueKind::UInt:
        v = MathValue::ofReal(static_cast<double>(v.payload));
        return true;
    default:
        return false;
    }
}

bool laneToInt(MathValue& v)
{
    switch (v.kind) {
    case MathValueKind::Int:
        return true;
    case MathValueKind::UInt:
        // Only the label changes and the 64 bits stay, so UInt 18446744073709551615 becomes Int
        // -1.
        v.kind = MathValueKind::Int;
        return true;
    case MathValueKind::Real:
        // Goes through realToInt because a plain C++ cast is undefined for NaN and for values
        // outside the integer range.
        v = MathValue::ofInt(realToInt(v.realPayload()));
        return true;
    default:
        return false;
    }
}

bool laneToUInt(MathValue& v)
{
    switch (v.kind) {
    case MathValueKind::UInt:
        return true;
    case MathValueKind::Int:
        // The reverse relabelling: Int -1 becomes UInt 18446744073709551615, with no range check.
        v.kind = MathValueKind::UInt;
        return true;
    case MathValueKind::Real:
        v = MathValue::ofUInt(realToUInt(v.realPayload()));
        return true;
    default:
        return false;
    }
}

bool laneToBool(MathValue& v)
{
    switch (v.kind) {
    case MathValueKind::Int:
    case MathValueKind::UInt:
        // Testing the raw bits serves both kinds, since zero has the same payload in each.
        v = MathValue::ofInt(v.payload != 0 ? 1 : 0);
        return true;
    case MathValueKind::Real:
        // A Real is not compared with zero: 0.5 gives 0 and -1.0 gives 1.
        v = MathValue::ofInt(realIsTrueAtRunTime(v.realPayload()) ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// Both blocks as Real, then r(a, b) per lane into a.
template <class Op>
void realOperation(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver, Op op)
{
    castReal(a, resolver);
    // If this cast throws, a has already been converted to Real; a caller that catches the
    // exception does not get its old operand back.
    castReal(b, resolver);
    // Both casts left every lane Real, so replacing the payload bits alone keeps the kind and the
    // uniform flag of a correct.
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i].payload =
            std::bit_cast<std::uint64_t>(op(a.lanes[i].realPayload(), b.lanes[i].realPayload()));
}

// Both blocks as Real, then Int 1 or 0 per lane.
template <class Compare>
void realComparison(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver,
                    Compare compare)
{
    castReal(a, resolver);
    castReal(b, resolver);
    // The result changes kind from Real to Int, so the whole value is replaced and not just its
    // payload.
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i] =
            MathValue::ofInt(compare(a.lanes[i].realPayload(), b.lanes[i].realPayload()) ? 1 : 0);
    a.uniform = true;
}

// Raw resolution, promotion, then both Int: the shifts and bit operations.
template <class Op>
void integerOperation(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver, Op op)
{
    // Raw resolution has to come before castInt, which would otherwise resolve channel samples to
    // Real and lose the low bits of large integers.
    resolve(a, resolver, true);
    resolve(b, resolver, true);
    // An Int beside a UInt is relabelled here and back by castInt with its bits intact. An Int
    // beside a Real passes through double on the way, so 9007199254740993 comes back as
    // 9007199254740992.
    promote(a, b);
    castInt(a, resolver);
    castInt(b, resolver);
    // The lanes of a are Int by now and only payloads are written, so even two UInt operands give
    // an Int result.
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i].payload = op(a.lanes[i].payload, b.lanes[i].payload);
}

} // namespace

// ---- The block ----

void MathValueBlock::clear()
{
    // Leaves count at 0 and uniform at false. The cast to void* tells the compiler that
    // overwriting a type with a constructor bytewise is intended.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void MathValueBlock::fill(const MathValue& value, std::int32_t laneCount)
{
    // The count is clamped to 0..kLanes: 70 fills 64 lanes, and -3 gives an empty block that is
    // still marked uniform. Lanes past the count keep their old contents.
    if (laneCount < 0)
        laneCount = 0;
    if (laneCount > kLanes)
        laneCount = kLanes;
    for (std::int32_t i = 0; i < laneCount; ++i)
        lanes[i] = value;
    count = laneCount;
    uniform = true;
}

bool MathValueBlock::lanesAgree() const
{
    // Starting at 1 makes blocks of zero or one lane agree.
    for (std::int32_t i = 1; i < count; ++i) {
        if (lanes[i].kind != lanes[0].kind)
            return false;
        // The kinds are equal at this point, so testing lane 0 is enough. Numbers may differ in
        // payload and still agree; two references to different targets do not.
        if (lanes[0].isReference() && lanes[i].payload != lanes[0].payload)
            return false;
    }
    return true;
}

// ---- Casts ----

void castBool(MathValueBlock& block, MathReferenceResolver* resolver)
{
    // Resolved to sample values, not raw, so an integer channel arrives as Real and is judged by
    // the magnitude rule.
    resolve(block, resolver, false);
    // An Int block of truth values only is already in shape, but the lanes
    // may hold any integer: always convert.
    for (std::int32_t i = 0; i < block.count; ++i) {
        if (!laneToBool(block.lanes[i]))
            invalidCast("castBool: invalid argument type.");
    }
    block.uniform = true;
}

void castRaw(MathValueBlock& block, MathReferenceResolver* resolver)
{
    resolve(block, resolver, true);
    // Integer lanes of one kind need no work. A uniform Real block still takes the loop, and an
    // empty one falls through and ends up uniform.
    if (block.uniform && block.count > 0 &&
        (block.lanes[0].kind == MathValueKind::Int || block.lanes[0].kind == MathValueKind::UInt))
        return;
    // Lanes Int 5 and Real 2.7 become Int 5 and Int 2, and the block ends uniform; Int 5 and UInt
    // 2 stay as they are, and it does not.
    for (std::int32_t i = 0; i < block.count; ++i) {
        MathValue& v = block.lanes[i];
        if (v.kind == MathValueKind::Real)
            v = MathValue::ofInt(realToInt(v.realPayload()));
        else if (v.kind != MathValueKind::Int && v.kind != MathValueKind::UInt)
            invalidCast("castRaw: invalid argument type.");
    }
    // Int and UInt lanes may be mixed after a raw cast; the kinds of the
    // lanes decide whether the block is uniform.
    block.uniform = block.lanesAgree();
}

void castInt(MathValueBlock& block, MathReferenceResolver* resolver)
{
    resolve(block, resolver, false);
    castLanes(block, MathValueKind::Int, "castInt: invalid argument type.", laneToInt);
}

void castUInt(MathValueBlock& block, MathReferenceResolver* resolver)
{
    resolve(block, resolver, false);
    castLanes(block, MathValueKind::UInt, "castInt: invalid argument type.", laneToUInt);
}

void castReal(MathValueBlock& block, MathReferenceResolver* resolver)
{
    resolve(block, resolver, false);
    castLanes(block, MathValueKind::Real, "castReal: invalid argument type.", laneToReal);
}

// Works per pair, so a result can be mixed: Int, Int against UInt, Real turns a into UInt, Real.
// Afterwards the two lanes of a numeric pair share a kind, which is what blockModulo needs.
void promote(MathValueBlock& a, MathValueBlock& b)
{
    // Lane 0 speaks for both blocks only if both flags are set and there is a lane 0 in use.
    if (a.uniform && b.uniform && a.count > 0 && a.lanes[0].kind == b.lanes[0].kind)
        return;
    const std::int32_t n = a.count;
    bool changedA = false;
    bool changedB = false;
    for (std::int32_t i = 0; i < n; ++i) {
        MathValue& x = a.lanes[i];
        MathValue& y = b.lanes[i];
        if (x.kind == y.kind || !isNumericKind(x.kind) || !isNumericKind(y.kind))
            continue;
        if (x.kind == MathValueKind::Real) {
            // Cannot fail, as y was found numeric above, so the return value is ignored.
            laneToReal(y);
            changedB = true;
        } else if (y.kind == MathValueKind::Real) {
            laneToReal(x);
            changedA = true;
        } else if (x.kind == MathValueKind::Int) {
            // Neither lane is Real and the kinds differ, so y is UInt. Int -1 now reads as
            // 18446744073709551615, and its remainder by UInt 10 is 5 instead of -1.
            x.kind = MathValueKind::UInt;
            changedA = true;
        } else {
            y.kind = MathValueKind::UInt;
            changedB = true;
        }
    }
    // Changing some lanes can break or create agreement, so the flag is computed again; an
    // untouched block keeps the flag it had.
    if (changedA)
        a.uniform = a.lanesAgree();
    if (changedB)
        b.uniform = b.lanesAgree();
}

// ---- Operators ----

void blockAdd(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // Integer operands also give Real: Int 2 plus Int 3 is 5.0, and sums beyond 2^53 are rounded.
    realOperation(a, b, resolver, [](double x, double y) { return x + y; });
}

void blockSubtract(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    realOperation(a, b, resolver, [](double x, double y) { return x - y; });
}

void blockMultiply(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    realOperation(a, b, resolver, [](double x, double y) { return x * y; });
}

void blockDivide(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // IEEE division would give NaN for 0/0 and -infinity for -1/0; the test replaces both. A NaN
    // divisor is not equal to zero and still gives NaN.
    realOperation(a, b, resolver, [](double x, double y) {
        return y == 0.0 ? std::numeric_limits<double>::infinity() : x / y;
    });
}

void blockPower(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // std::pow gives NaN for a negative finite base with a fractional exponent, such as -8 to the
    // power 0.5.
    realOperation(a, b, resolver, [](double x, double y) { return std::pow(x, y); });
}

void blockModulo(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // Both blocks must be resolved before promote, which skips reference lanes. Channel samples
    // arrive as Real here and so take the fmod path.
    resolve(a, resolver, false);
    resolve(b, resolver, false);
    promote(a, b);
    for (std::int32_t i = 0; i < a.count; ++i) {
        MathValue& x = a.lanes[i];
        const MathValue& y = b.lanes[i];
        // promote has evened out the numeric pairs, so this stops only lanes of other kinds.
        // Earlier lanes of a already hold their remainders.
        if (x.kind != y.kind || !isNumericKind(x.kind))
            throw MathVMException("castReal: invalid argument type.");
        // fmod keeps the sign of the dividend, so -7.5 by 2.0 gives -1.5; a Real divisor of 0
        // gives NaN.
        if (x.kind == MathValueKind::Real)
            x = MathValue::ofReal(std::fmod(x.realPayload(), y.realPayload()));
        else if (x.kind == MathValueKind::UInt)
            x.payload = unsignedRemainder(x.payload, y.payload);
        else
            x = MathValue::ofInt(signedRemainder(x.intPayload(), y.intPayload()));
    }
}

void blockShiftLeft(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    integerOperation(a, b, resolver, [](std::uint64_t x, std::uint64_t y) {
        // Only the low 32 bits of the count are passed on: 4294967297 shifts like 1, and -1
        // arrives as 4294967295.
        return shiftLeft64(x, std::uint32_t(y));
    });
}

void blockShiftRight(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    integerOperation(a, b, resolver, [](std::uint64_t x, std::uint64_t y) {
        // The sign is not carried along: Int -8 shifted by 1 gives 9223372036854775804, not -4.
        return shiftRightLogical64(x, std::uint32_t(y));
    });
}

void blockBitAnd(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    integerOperation(a, b, resolver, [](std::uint64_t x, std::uint64_t y) { return x & y; });
}

void blockBitOr(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    integerOperation(a, b, resolver, [](std::uint64_t x, std::uint64_t y) { return x | y; });
}

void blockBitXor(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    integerOperation(a, b, resolver, [](std::uint64_t x, std::uint64_t y) { return x ^ y; });
}

void blockLogicalAnd(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // There is no short circuit: b is cast even where a is false, so an unusable lane in b throws
    // regardless of a.
    castBool(a, resolver);
    castBool(b, resolver);
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i].payload = (a.lanes[i].payload != 0 && b.lanes[i].payload != 0) ? 1 : 0;
}

void blockLogicalOr(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    castBool(a, resolver);
    castBool(b, resolver);
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i].payload = (a.lanes[i].payload != 0 || b.lanes[i].payload != 0) ? 1 : 0;
}

void blockEqual(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // Large integers are rounded before they meet, so 9007199254740993 equals 9007199254740992
    // here.
    realComparison(a, b, resolver, [](double x, double y) { return x == y; });
}

void blockNotEqual(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // With a NaN on either side this gives 1 and blockEqual gives 0.
    realComparison(a, b, resolver, [](double x, double y) { return x != y; });
}

void blockGreater(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    // A NaN on either side makes all four ordering operators give 0, so "greater or equal" is not
    // the negation of "less".
    realComparison(a, b, resolver, [](double x, double y) { return x > y; });
}

void blockLess(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    realComparison(a, b, resolver, [](double x, double y) { return x < y; });
}

void blockGreaterEqual(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    realComparison(a, b, resolver, [](double x, double y) { return x >= y; });
}

void blockLessEqual(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver)
{
    realComparison(a, b, resolver, [](double x, double y) { return x <= y; });
}

void blockNegate(MathValueBlock& a, MathReferenceResolver* resolver)
{
    resolve(a, resolver, false);
    // No cast is made, so kinds and the uniform flag stay as they are. Flipping the sign turns 0.0
    // into -0.0, which 0 - x would not. The unsigned subtraction wraps, so the smallest Int
    // negates to itself.
    for (std::int32_t i = 0; i < a.count; ++i) {
        MathValue& v = a.lanes[i];
        if (v.kind == MathValueKind::Real)
            v.payload ^= kMathSignBit;
        else if (v.kind == MathValueKind::Int || v.kind == MathValueKind::UInt)
            v.payload = std::uint64_t(0) - v.payload;
    }
}

void blockLogicalNot(MathValueBlock& a, MathReferenceResolver* resolver)
{
    castBool(a, resolver);
    // castBool comes first, so Real 0.5 counts as false and its negation is 1.
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i].payload = a.lanes[i].payload == 0 ? 1 : 0;
}

void blockBitNot(MathValueBlock& a, MathReferenceResolver* resolver)
{
    castUInt(a, resolver);
    // The result stays UInt, unlike that of the binary bit operators: Int 5 gives
    // 18446744073709551610.
    for (std::int32_t i = 0; i < a.count; ++i)
        a.lanes[i].payload = ~a.lanes[i].payload;
}

bool blockOperation(MathOp op, MathValueBlock& a, MathValueBlock& b,
                    MathReferenceResolver* resolver)
{
    // An opcode outside the list returns false before either block is read, while a failed
    // conversion still leaves as an exception.
    switch (op) {
    case MathOp::Add:
        blockAdd(a, b, resolver);
        return true;
    case MathOp::Subtract:
        blockSubtract(a, b, resolver);
        return true;
    case MathOp::Multiply:
        blockMultiply(a, b, resolver);
        return true;
    case MathOp::Divide:
        blockDivide(a, b, resolver);
        return true;
    case MathOp::ShiftLeft:
        blockShiftLeft(a, b, resolver);
        return true;
    case MathOp::ShiftRight:
        blockShiftRight(a, b, resolver);
        return true;
    case MathOp::Modulo:
        blockModulo(a, b, resolver);
        return true;
    case MathOp::Power:
        blockPower(a, b, resolver);
        return true;
    case MathOp::BitAnd:
        blockBitAnd(a, b, resolver);
        return true;
    case MathOp::BitOr:
        blockBitOr(a, b, resolver);
        return true;
    case MathOp::BitXor:
        blockBitXor(a, b, resolver);
        return true;
    case MathOp::LogicalAnd:
        blockLogicalAnd(a, b, resolver);
        return true;
    case MathOp::LogicalOr:
        blockLogicalOr(a, b, resolver);
        return true;
    case MathOp::Equal:
        blockEqual(a, b, resolver);
        return true;
    case MathOp::NotEqual:
        blockNotEqual(a, b, resolver);
        return true;
    case MathOp::Greater:
        blockGreater(a, b, resolver);
        return true;
    case MathOp::Less:
        blockLess(a, b, resolver);
        return true;
    case MathOp::GreaterEqual:
        blockGreaterEqual(a, b, resolver);
        return true;
    case MathOp::LessEqual:
        blockLessEqual(a, b, resolver);
        return true;
    default:
        return false;
    }
}

bool blockUnaryOperation(MathOp op, MathValueBlock& a, MathReferenceResolver* resolver)
{
    // None of these opcodes is taken by blockOperation, so a mix-up of the two dispatchers shows
    // as false with the block unchanged.
    switch (op) {
    case MathOp::Negate:
        blockNegate(a, resolver);
        return true;
    case MathOp::LogicalNot:
        blockLogicalNot(a, resolver);
        return true;
    case MathOp::BitNot:
        blockBitNot(a, resolver);
        return true;
    default:
        return false;
    }
}

} // namespace lumo
