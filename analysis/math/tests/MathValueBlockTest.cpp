// The 64-lane value block: casts, promotion, the run-time operators, and
// every difference between them and constant folding.
#include "analysis/math/MathValueBlock.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathVMException.h"

#include "analysis/math/tests/MathTestSupport.h"
#include "analysis/math/tests/MathTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using lumo::MathOp;
using lumo::MathValue;
using lumo::MathValueBlock;
using lumo::MathValueKind;

using mathtest::I;
using mathtest::kInf;
using mathtest::kNaN;
using mathtest::R;
using mathtest::U;

// Builds a block whose lanes can differ in kind and value. The list has to fit the block's 64
// lanes, since the loop sets no limit of its own.
MathValueBlock blockOf(std::vector<MathValue> lanes)
{
    MathValueBlock b;
    for (std::size_t i = 0; i < lanes.size(); ++i)
        b.lanes[i] = lanes[i];
    b.count = static_cast<std::int32_t>(lanes.size());
    // lanesAgree() takes no arguments and judges the block's own state, so the lanes and the count
    // have to be in place first. Deriving the flag keeps it true to the lanes: {I(1), slot} must
    // not be treated as one repeated value.
    b.uniform = b.lanesAgree();
    return b;
}

// Goes through fill(), which sets the uniform flag itself. The default of 4 lanes lets tests read
// lane 3 to see that a result reached more than lane 0.
MathValueBlock uniformOf(MathValue v, std::int32_t count = 4)
{
    MathValueBlock b;
    b.fill(v, count);
    return b;
}

TEST(MathValueBlock, EmptyBlockIsAllZeroAndFillIsUniform)
{
    MathValueBlock b;
    // Filling all 64 lanes with a nonzero value first gives clear() something to erase; otherwise
    // the byte check could pass on a block that was zero already.
    b.fill(R(1.0), 64);
    b.clear();
    // Looking at raw bytes covers the count, the flag and any padding as well as the lanes, so
    // clear() has to zero the whole object and leave uniform false.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof b; ++i)
        ASSERT_EQ(bytes[i], 0u) << i;
    // A count above the capacity is cut to 64, not rejected.
    b.fill(I(3), 70);
    EXPECT_EQ(b.count, 64);
    EXPECT_TRUE(b.uniform);
    // Agreement needs the same kind as well as the same number, so Int 1 and UInt 1 differ. Two
    // variable references with different indices differ too.
    EXPECT_FALSE(blockOf({I(1), U(1)}).lanesAgree());
    EXPECT_FALSE(blockOf({MathValue::ofVariable(0), MathValue::ofVariable(1)}).lanesAgree());
}

TEST(MathBlockCasts, LaneByLaneByKind)
{
    struct Case
    {
        const char* what;
        // Default arguments are not part of a function pointer's type, so calls through this
        // pointer must spell out the resolver, even though the other tests call the casts with the
        // block alone.
        void (*cast)(MathValueBlock&, lumo::MathReferenceResolver*);
        std::vector<MathValue> in;
        std::vector<MathValue> out;
    } cases[] = {
        {"castBool Real",
         lumo::castBool,
         {R(0.99), R(-1.0), R(kNaN), R(0.5), R(3e9), R(-kInf), R(-0.0)},
         {I(0), I(1), I(1), I(0), I(1), I(1), I(0)}},
        {"castBool integers", lumo::castBool, {I(-5), U(0), U(1ull << 63)}, {I(1), I(0), I(1)}},
        {"castReal mixed",
         lumo::castReal,
         {U(~0ull), R(2.5), I(-2)},
         {R(18446744073709551616.0), R(2.5), R(-2.0)}},
        {"castInt",
         lumo::castInt,
         {U(~0ull), R(-2.9), R(kNaN), R(1e300)},
         {I(-1), I(-2), I(0), I(std::numeric_limits<std::int64_t>::max())}},
        {"castUInt", lumo::castUInt, {I(-1), R(-2.9), R(7.9)}, {U(~0ull), U(0), U(7)}},
        {"castRaw", lumo::castRaw, {I(-1), U(5), R(-2.9)}, {I(-1), U(5), I(-2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MathValueBlock b = blockOf(c.in);
        c.cast(b, nullptr);
        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(b.lanes[i], c.out[i]) << i;
    }
}

// The uniform flag may change how a cast works but not what it yields. Clearing it on a copy whose
// lanes still agree gives both settings the same input.
TEST(MathBlockCasts, UniformAndNonUniformBlocksGiveTheSameLanes)
{
    MathValueBlock uniform = uniformOf(U(~0ull));
    MathValueBlock plain = uniform;
    plain.uniform = false;
    lumo::castInt(uniform);
    lumo::castInt(plain);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(uniform.lanes[i], I(-1));
        EXPECT_EQ(plain.lanes[i], I(-1));
    }
    // The cast sets the flag again from its results: it went in false, and four equal lanes bring
    // it back to true.
    EXPECT_TRUE(plain.uniform);
    MathValueBlock real = uniformOf(R(7.5));
    lumo::castUInt(real);
    EXPECT_EQ(real.lanes[3], U(7));
}

// A channel slot is not a number, so each cast throws on it. The first case puts the slot behind a
// good lane, so a check of lane 0 alone would not do. castUInt reports under castInt's name, and
// that exact text is expected.
TEST(MathBlockCasts, FailuresNameTheCast)
{
    const MathValue slot = MathValue::ofChannelSlot(0);
    EXPECT_EQ(mathtest::failureOf([&] {
                  auto b = blockOf({I(1), slot});
                  lumo::castBool(b);
              }),
              "castBool: invalid argument type.");
    EXPECT_EQ(mathtest::failureOf([&] {
                  auto b = blockOf({slot});
                  lumo::castRaw(b);
              }),
              "castRaw: invalid argument type.");
    EXPECT_EQ(mathtest::failureOf([&] {
                  auto b = blockOf({slot});
                  lumo::castInt(b);
              }),
              "castInt: invalid argument type.");
    EXPECT_EQ(mathtest::failureOf([&] {
                  auto b = blockOf({slot});
                  lumo::castUInt(b);
              }),
              "castInt: invalid argument type.");
    EXPECT_EQ(mathtest::failureOf([&] {
                  auto b = blockOf({slot});
                  lumo::castReal(b);
              }),
              "castReal: invalid argument type.");
    // Lanes before the one that failed are converted, the rest untouched.
    auto b = blockOf({I(2), slot, I(3)});
    EXPECT_THROW(lumo::castReal(b), lumo::MathVMException);
    EXPECT_EQ(b.lanes[0], R(2.0));
    EXPECT_EQ(b.lanes[2], I(3));
}

TEST(MathBlockPromote, WiderKindWinsPerLane)
{
    MathValueBlock a = blockOf({I(1), I(-1), U(3), R(0.5)});
    MathValueBlock b = blockOf({R(2.0), U(1), I(-1), I(4)});
    lumo::promote(a, b);
    EXPECT_EQ(a.lanes[0], R(1.0));
    EXPECT_EQ(a.lanes[1], U(~0ull));
    EXPECT_EQ(b.lanes[2], U(~0ull));
    EXPECT_EQ(b.lanes[3], R(4.0));
    // int(x) % 2.5 with x = 7: the Int block becomes Real, fmod gives 2.
    MathValueBlock x = uniformOf(I(7));
    MathValueBlock k = uniformOf(R(2.5));
    lumo::blockModulo(x, k);
    EXPECT_EQ(x.lanes[0], R(2.0));
    EXPECT_EQ(x.lanes[3], R(2.0));
}

// One operator with one value per side; the test repeats each value over every lane. The kind of
// the expected value matters as much as its number.
struct BlockCase
{
    const char* what;
    MathOp op;
    MathValue a;
    MathValue b;
    MathValue expected;
};

// Add, subtract, multiply, divide and power answer in Real even for integers, and a zero divisor
// gives +infinity whatever the signs, 0/0 included. Modulo stays in the promoted kind, and an
// integer modulo by 0 gives the bit 63 pattern. Shifts, bit operators, comparisons and logic
// answer in Int. A shift takes the low 32 bits of its count, so 0x100000001 shifts by 1, while 64
// or more gives 0. Shifting -8 right by 1 fills with a zero: (2^64-8)/2 = 2^63-4.
TEST(MathBlockOperations, TableOfKindsAndOperators)
{
    const std::uint64_t bit63 = 1ull << 63;
    const BlockCase cases[] = {
        {"add in Real", MathOp::Add, I(1), U(2), R(3.0)},
        {"subtract", MathOp::Subtract, R(1.0), I(3), R(-2.0)},
        {"multiply", MathOp::Multiply, I(3), R(0.5), R(1.5)},
        {"divide", MathOp::Divide, I(7), I(2), R(3.5)},
        {"divide by 0", MathOp::Divide, R(-1.0), I(0), R(kInf)},
        {"divide by -0", MathOp::Divide, R(1.0), R(-0.0), R(kInf)},
        {"0 / 0", MathOp::Divide, R(0.0), R(0.0), R(kInf)},
        {"power", MathOp::Power, I(2), I(10), R(1024.0)},
        {"Int modulo", MathOp::Modulo, I(-7), I(2), I(-1)},
        {"Int modulo by 0", MathOp::Modulo, I(-7), I(0), I(std::int64_t(bit63))},
        {"UInt modulo by 0", MathOp::Modulo, U(7), I(0), U(bit63)},
        {"most negative % -1", MathOp::Modulo, I(std::numeric_limits<std::int64_t>::min()), I(-1),
         I(0)},
        {"Real modulo", MathOp::Modulo, R(-7.5), I(2), R(-1.5)},
        {"shift left", MathOp::ShiftLeft, I(3), I(4), I(48)},
        {"shift left by 64", MathOp::ShiftLeft, I(3), I(64), I(0)},
        {"shift count is the low 32 bits", MathOp::ShiftLeft, I(1), I(0x100000001), I(2)},
        {"shift right is logical", MathOp::ShiftRight, I(-8), I(1), I(std::int64_t(bit63 - 4))},
        {"shift right of a UInt gives Int", MathOp::ShiftRight, U(16), I(2), I(4)},
        {"shift right by 2^32-1", MathOp::ShiftRight, I(-1), I(0xFFFFFFFF), I(0)},
        {"bit and", MathOp::BitAnd, U(0xFF0), I(0x0FF), I(0xF0)},
        {"bit or of Reals truncates", MathOp::BitOr, R(8.9), R(1.2), I(9)},
        {"bit xor", MathOp::BitXor, I(-1), I(0xF), I(~std::int64_t(0xF))},
        {"0.5 && 1 is false at run time", MathOp::LogicalAnd, R(0.5), I(1), I(0)},
        {"NaN || 0", MathOp::LogicalOr, R(kNaN), I(0), I(1)},
        {"equal", MathOp::Equal, I(2), R(2.0), I(1)},
        {"NaN == NaN", MathOp::Equal, R(kNaN), R(kNaN), I(0)},
        {"NaN != NaN", MathOp::NotEqual, R(kNaN), R(kNaN), I(1)},
        {"greater", MathOp::Greater, R(2.5), I(2), I(1)},
        {"less with NaN", MathOp::Less, R(kNaN), I(2), I(0)},
        {"greater or equal", MathOp::GreaterEqual, I(2), I(2), I(1)},
        {"less or equal", MathOp::LessEqual, I(3), I(2), I(0)},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings of the flag run on the same operands, so a shortcut for uniform blocks
        // cannot drift from the lane-by-lane result.
        for (bool uniform : {true, false}) {
            MathValueBlock a = uniformOf(c.a);
            MathValueBlock b = uniformOf(c.b);
            a.uniform = b.uniform = uniform;
            ASSERT_TRUE(lumo::blockOperation(c.op, a, b));
            for (int i = 0; i < a.count; ++i) {
                // Kind and payload are compared apart, so a right number in the wrong kind fails
                // under its own check.
                EXPECT_EQ(a.lanes[i].kind, c.expected.kind);
                EXPECT_EQ(a.lanes[i].payload, c.expected.payload);
            }
        }
    }
    MathValueBlock a = uniformOf(I(1));
    MathValueBlock b = uniformOf(I(1));
    // Assign is not a value operator here: the call reports false instead of throwing, and callers
    // have to look at the result.
    EXPECT_FALSE(lumo::blockOperation(MathOp::Assign, a, b));
}

TEST(MathBlockOperations, UnaryOperators)
{
    // Negation keeps each lane's kind and wraps: the most negative Int has no positive partner and
    // stays itself, and UInt 1 becomes 2^64-1.
    MathValueBlock b = blockOf({R(1.5), I(std::numeric_limits<std::int64_t>::min()), U(1)});
    lumo::blockNegate(b);
    EXPECT_EQ(b.lanes[0], R(-1.5));
    EXPECT_EQ(b.lanes[1], I(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(b.lanes[2], U(~0ull));
    // ~x for x = 5 is UInt 2^64-6.
    b = uniformOf(R(5.0));
    lumo::blockBitNot(b);
    EXPECT_EQ(b.lanes[0], U(~0ull - 5));
    // Logical not uses the truncating truth of castBool, so 0.5 counts as false and its negation
    // is 1.
    b = blockOf({R(0.5), R(1.0), I(0)});
    lumo::blockLogicalNot(b);
    EXPECT_EQ(b.lanes[0], I(1));
    EXPECT_EQ(b.lanes[1], I(0));
    EXPECT_EQ(b.lanes[2], I(1));
}

// The same operands give one result folded and another at run time.
TEST(MathFoldingAndRunTime, DifferencesAreKept)
{
    // Each row holds both answers. Folding compares 2^53+1 and 2^53 as integers and finds them
    // different; at run time both become the Real 2^53 and are equal. For UInt 2^63+5 against Int
    // 5, folding drops bit 63 and sees 5 == 5, while the run-time Reals are far apart.
    struct Case
    {
        const char* what;
        MathOp op;
        MathValue a;
        MathValue b;
        MathValue folded;
        MathValue run;
    } cases[] = {
        {"integer division", MathOp::Divide, I(7), I(2), I(3), R(3.5)},
        {"integer division by 0", MathOp::Divide, I(7), I(0),
         I(std::numeric_limits<std::int64_t>::min()), R(kInf)},
        {"integer add wraps only when folded", MathOp::Add,
         I(std::numeric_limits<std::int64_t>::max()), I(1),
         I(std::numeric_limits<std::int64_t>::min()), R(9223372036854775808.0)},
        {"Real truth", MathOp::LogicalAnd, R(0.5), I(1), I(1), I(0)},
        {">> arithmetic or logical", MathOp::ShiftRight, I(-8), I(1), I(-4),
         I(std::int64_t((1ull << 63) - 4))},
        {"integers beyond 2^53", MathOp::Equal, I(9007199254740993), I(9007199254740992), I(0),
         I(1)},
        {"mixed comparison clears bit 63 when folded", MathOp::Equal, U((1ull << 63) + 5), I(5),
         I(1), I(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // scalarOperation writes its result over the left operand, so it works on a copy and c.a
        // stays intact for the block below.
        MathValue folded = c.a;
        ASSERT_TRUE(lumo::scalarOperation(c.op, folded, c.b));
        EXPECT_EQ(folded, c.folded);
        MathValueBlock a = uniformOf(c.a, 1);
        MathValueBlock b = uniformOf(c.b, 1);
        ASSERT_TRUE(lumo::blockOperation(c.op, a, b));
        EXPECT_EQ(a.lanes[0], c.run);
    }
    // A folded ~0 is UInt 2^64-1, as at run time.
    MathValue zero = I(0);
    lumo::scalarBitNot(zero);
    EXPECT_EQ(zero, U(~0ull));
}

} // namespace
