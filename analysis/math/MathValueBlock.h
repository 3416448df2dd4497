#pragma once
// The operand of the math VM: 64 math values, one per sample of a run
// ("lanes"), how many of them are in use, and whether every lane in use
// has the same kind (and for references the same target). The flag only
// lets an operation look at lane 0 instead of every lane: results never
// depend on it.
//
// The block casts and the block operations of the operators work in place
// on the left block. References (channel slots, channels, variables) are
// read through a MathReferenceResolver first, the VM being the one that
// knows lane times, layers and variables; without a resolver a reference
// lane fails like any lane of a kind the operation cannot take. Run-time
// arithmetic differs from folding (MathArithmetic.h): add, subtract,
// multiply, divide and the comparisons work in Real, a Real is true only
// when its magnitude is at least 1 (or NaN), and >> shifts logically.
//
// Failures throw MathVMException; lanes before the one that failed have
// been converted already. Plain values, copied whole; any thread.
#include "analysis/logs/MathValue.h"
#include "analysis/math/MathOp.h"

#include <cstdint>

namespace lumo {

struct MathValueBlock
{
    static constexpr std::int32_t kLanes = 64;

    MathValue lanes[kLanes];
    std::int32_t count;
    bool uniform;

    // The empty block: every byte zero.
    MathValueBlock() { clear(); }
    void clear();
    // `lanes` copies of the value, uniform.
    void fill(const MathValue& value, std::int32_t laneCount);
    // Every lane in use has the same kind and, for references, the same
    // payload.
    bool lanesAgree() const;

    MathValue& operator[](std::int32_t lane) { return lanes[lane]; }
    const MathValue& operator[](std::int32_t lane) const { return lanes[lane]; }
};

// What reads the references of a block: lane by lane into the sample value
// (resolveReferences: channel samples become Real) or the raw sample
// (resolveRaw: integer channels keep their integers).
class MathReferenceResolver
{
public:
    virtual void resolveReferences(MathValueBlock& block) = 0;
    virtual void resolveRaw(MathValueBlock& block) = 0;

protected:
    ~MathReferenceResolver() = default;
};

// ---- Casts: references resolved first, the result uniform ----

// Int 1 for a non-zero integer or a Real of magnitude 1 or more (or NaN),
// else Int 0.
void castBool(MathValueBlock& block, MathReferenceResolver* resolver = nullptr);
// Int and UInt kept, Real truncated to Int; references resolved raw.
void castRaw(MathValueBlock& block, MathReferenceResolver* resolver = nullptr);
void castInt(MathValueBlock& block, MathReferenceResolver* resolver = nullptr);
// Fails with the castInt message.
void castUInt(MathValueBlock& block, MathReferenceResolver* resolver = nullptr);
void castReal(MathValueBlock& block, MathReferenceResolver* resolver = nullptr);

// Lane by lane the wider kind of the pair wins (Real over UInt over Int):
// the other side becomes Real, or an Int is relabelled UInt. The blocks
// must be resolved; lanes of other kinds are left to the operation.
void promote(MathValueBlock& a, MathValueBlock& b);

// ---- The operators: a receives the result ----

void blockAdd(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockSubtract(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockMultiply(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
// A divisor of 0 (either sign) gives +infinity, whatever a is.
void blockDivide(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockPower(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
// Promoted: Int signed remainder, UInt unsigned, Real fmod; an integer
// divisor of 0 gives the value with only bit 63 set.
void blockModulo(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockShiftLeft(MathValueBlock& a, MathValueBlock& b,
                    MathReferenceResolver* resolver = nullptr);
// Logical: zeros shifted in, result Int.
void blockShiftRight(MathValueBlock& a, MathValueBlock& b,
                     MathReferenceResolver* resolver = nullptr);
void blockBitAnd(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockBitOr(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockBitXor(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockLogicalAnd(MathValueBlock& a, MathValueBlock& b,
                     MathReferenceResolver* resolver = nullptr);
void blockLogicalOr(MathValueBlock& a, MathValueBlock& b,
                    MathReferenceResolver* resolver = nullptr);
// IEEE comparisons in Real: Int 1 or 0.
void blockEqual(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockNotEqual(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockGreater(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockLess(MathValueBlock& a, MathValueBlock& b, MathReferenceResolver* resolver = nullptr);
void blockGreaterEqual(MathValueBlock& a, MathValueBlock& b,
                       MathReferenceResolver* resolver = nullptr);
void blockLessEqual(MathValueBlock& a, MathValueBlock& b,
                    MathReferenceResolver* resolver = nullptr);
// Real: the sign bit flipped; Int, UInt: two's complement, kind kept.
void blockNegate(MathValueBlock& a, MathReferenceResolver* resolver = nullptr);
void blockLogicalNot(MathValueBlock& a, MathReferenceResolver* resolver = nullptr);
// castUInt, then every bit inverted.
void blockBitNot(MathValueBlock& a, MathReferenceResolver* resolver = nullptr);

// The block operation of a binary operator opcode (Add to LessEqual);
// false, changing nothing, for another opcode.
bool blockOperation(MathOp op, MathValueBlock& a, MathValueBlock& b,
                    MathReferenceResolver* resolver = nullptr);
// Negate, LogicalNot and BitNot; false for another opcode.
bool blockUnaryOperation(MathOp op, MathValueBlock& a, MathReferenceResolver* resolver = nullptr);

} // namespace lumo
