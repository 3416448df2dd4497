// The math VM over programs set up by hand: dispatch, the stack, variables,
// resolution of channel references, layer scopes and distance alignment,
// argument re-evaluation and the failures of a run.
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"
#include "analysis/math/tests/MathTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using lumo::machineOperation;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathValue;
using lumo::MathValueBlock;
using lumo::MathValueKind;
using lumo::MathVM;
using mathtest::failureOf;
using mathtest::I;
using mathtest::kInf;
using mathtest::R;
using mathtest::U;

// Machine and program are taken by reference, so a test can look at the variables, the time base
// position and the current layer after the run, or run the same pair again.
MathValueBlock run(MathVM& vm, MathProgram& program, std::int32_t lanes = 1)
{
    MathValueBlock result;
    vm.execute(result, program, lanes);
    return result;
}

// The opcodes are written as plain numbers, so a renumbered enumerator fails here even if the code
// that uses its name still compiles.
TEST(MathVMDispatch, OpcodesMapToTheirHandlers)
{
    using H = MathVM::Handler;
    // The same handler is expected for gaps inside the opcode range and for numbers outside it.
    // The lookup must therefore check its bounds, also for -1, before it uses the opcode as an
    // index.
    const H unhandled = machineOperation<&MathVM::opUnhandled>;
    struct Case
    {
        std::int32_t opcode;
        H handler;
    } cases[] = {
        {0, unhandled},
        {1, unhandled},
        {2, machineOperation<&MathVM::opEnd>},
        {3, machineOperation<&MathVM::opNegate>},
        {4, machineOperation<&MathVM::opLogicalNot>},
        {5, machineOperation<&MathVM::opBitNot>},
        {6, machineOperation<&MathVM::opAdd>},
        {7, machineOperation<&MathVM::opSubtract>},
        {8, machineOperation<&MathVM::opMultiply>},
        {9, machineOperation<&MathVM::opDivide>},
        {10, machineOperation<&MathVM::opShiftLeft>},
        {11, machineOperation<&MathVM::opShiftRight>},
        {12, machineOperation<&MathVM::opModulo>},
        {13, machineOperation<&MathVM::opPower>},
        {14, machineOperation<&MathVM::opBitAnd>},
        {15, machineOperation<&MathVM::opBitOr>},
        {16, machineOperation<&MathVM::opBitXor>},
        {17, machineOperation<&MathVM::opLogicalAnd>},
        {18, machineOperation<&MathVM::opLogicalOr>},
        {19, machineOperation<&MathVM::opEqual>},
        {20, machineOperation<&MathVM::opNotEqual>},
        {21, machineOperation<&MathVM::opGreater>},
        {22, machineOperation<&MathVM::opLess>},
        {23, machineOperation<&MathVM::opGreaterEqual>},
        {24, machineOperation<&MathVM::opLessEqual>},
        {25, machineOperation<&MathVM::opPush>},
        {26, machineOperation<&MathVM::opPush>},
        {27, machineOperation<&MathVM::opPush>},
        {28, machineOperation<&MathVM::opPush>},
        {29, machineOperation<&MathVM::opPush>},
        {30, machineOperation<&MathVM::opUnresolvedUnits>},
        {31, machineOperation<&MathVM::opPush>},
        {32, unhandled},
        {33, machineOperation<&MathVM::opConstMultiply>},
        {34, machineOperation<&MathVM::opConstAdd>},
        {35, machineOperation<&MathVM::opConstSubtract>},
        {36, machineOperation<&MathVM::opConstDivide>},
        {37, machineOperation<&MathVM::opAssign>},
        {38, machineOperation<&MathVM::opAddAssign>},
        {39, machineOperation<&MathVM::opSubtractAssign>},
        {40, machineOperation<&MathVM::opMultiplyAssign>},
        {41, machineOperation<&MathVM::opDivideAssign>},
        {42, machineOperation<&MathVM::opShiftLeftAssign>},
        {43, machineOperation<&MathVM::opShiftRightAssign>},
        {44, machineOperation<&MathVM::opModuloAssign>},
        {45, machineOperation<&MathVM::opBitAndAssign>},
        {46, machineOperation<&MathVM::opBitOrAssign>},
        {47, machineOperation<&MathVM::opBitXorAssign>},
        {48, machineOperation<&MathVM::opConvertUnits>},
        {49, machineOperation<&MathVM::opConvertUnitsPerLayer>},
        {50, machineOperation<&MathVM::opLayerBegin>},
        {51, machineOperation<&MathVM::opLayerEnd>},
        {52, machineOperation<&MathVM::opProgramEnd>},
        {53, unhandled},
        {-1, unhandled},
        {1000, unhandled},
    };
    // Handlers are compared inside EXPECT_TRUE, so a failure prints the opcode and not the two
    // handlers.
    for (const Case& c : cases)
        EXPECT_TRUE(MathVM::handlerFor(MathOp(c.opcode)) == c.handler) << c.opcode;
}

// No operands are pushed, so the message can only come from the instruction itself. Opcode 30 has
// a text of its own; the others share one.
TEST(MathVMDispatch, InstructionsThatNeverRunFail)
{
    struct Case
    {
        std::int32_t opcode;
        const char* message;
    } cases[] = {
        {0, "Unhandled Instruction."},  {1, "Unhandled Instruction."},  {30, "Unresolved Units."},
        {53, "Unhandled Instruction."}, {32, "Unhandled Instruction."}, // a call without a function
    };
    for (const Case& c : cases) {
        MathVM vm;
        MathProgram program;
        program.add(MathOp(c.opcode));
        program.add(MathOp::ProgramEnd);
        EXPECT_EQ(failureOf([&] { run(vm, program); }), c.message) << c.opcode;
    }
}

TEST(MathVMRun, ValueOfTheLastStatementAndEmptyPrograms)
{
    MathVM vm;
    MathProgram empty;
    // A program without instructions is no failure: it gives a block with no lanes, as does one
    // that holds only ProgramEnd.
    EXPECT_EQ(run(vm, empty).count, 0);
    MathProgram onlyEnd;
    onlyEnd.add(MathOp::ProgramEnd);
    EXPECT_EQ(run(vm, onlyEnd).count, 0);

    // 1; 1.5 + 0x2 * 3.0 -> 7.5, on every lane.
    MathProgram program;
    // This first statement's value stays on the stack below the second one. The result is the
    // topmost value, so 1.0 must not show up in it.
    program.addPush(R(1.0));
    program.addPush(R(1.5));
    program.addPush(I(2));
    program.addPush(R(3.0));
    // Multiply takes the two topmost values, 2 and 3.0, and leaves 6.0; Add then joins that with
    // the 1.5 below it.
    program.add(MathOp::Multiply);
    program.add(MathOp::Add);
    program.add(MathOp::ProgramEnd);
    const MathValueBlock result = run(vm, program, 64);
    ASSERT_EQ(result.count, 64);
    EXPECT_EQ(result.lanes[0], R(7.5));
    EXPECT_EQ(result.lanes[63], R(7.5));

    // End stops the run: what follows never runs.
    MathProgram stopped;
    stopped.addPush(I(4));
    stopped.add(MathOp::End);
    stopped.add(MathOp::Invalid);
    EXPECT_EQ(run(vm, stopped).lanes[0], I(4));
}

// Each operator takes the value pushed first as its left operand, so 5 - 2 gives 3.
TEST(MathVMRun, OperatorOpcodesOnTheStack)
{
    // Three results are easy to get wrong. Dividing 5 by -0.0 gives +infinity, where IEEE division
    // gives -infinity. ShiftRight fills with zeros, so -8, which is 2^64 - 8 as bits, becomes 2^63
    // - 4. A Real of 0.5 counts as 0 for LogicalOr.
    struct Case
    {
        const char* what;
        MathOp op;
        MathValue a;
        MathValue b;
        MathValue expected;
    } cases[] = {
        {"divide by 0", MathOp::Divide, R(5.0), R(-0.0), R(kInf)},
        {"subtract keeps the order", MathOp::Subtract, R(5.0), R(2.0), R(3.0)},
        {"shift right logical", MathOp::ShiftRight, I(-8), I(1), I(std::int64_t((1ull << 63) - 4))},
        {"modulo", MathOp::Modulo, I(7), I(3), I(1)},
        {"power", MathOp::Power, R(2.0), R(3.0), R(8.0)},
        {"comparison", MathOp::Less, I(1), R(2.0), I(1)},
        {"logical or", MathOp::LogicalOr, I(0), R(0.5), I(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MathVM vm;
        MathProgram program;
        program.addPush(c.a);
        program.addPush(c.b);
        program.add(c.op);
        program.add(MathOp::ProgramEnd);
        // Looking at the last of three lanes shows that the operator worked beyond lane 0.
        EXPECT_EQ(run(vm, program, 3).lanes[2], c.expected);
    }

    // The constant is the left operand of the constant forms: ConstSubtract with 2 on 3 gives 2 -
    // 3 = -1, and ConstDivide with 3 on 2 gives 3 / 2 = 1.5. LogicalNot of 0.5 is 1, in line with
    // 0.5 counting as 0 above.
    struct UnaryCase
    {
        MathOp op;
        std::uint64_t operand; // Real k for the constant forms
        MathValue x;
        MathValue expected;
    } unary[] = {
        {MathOp::Negate, 0, I(5), I(-5)},
        {MathOp::LogicalNot, 0, R(0.5), I(1)},
        {MathOp::BitNot, 0, I(5), U(~0ull - 5)},
        {MathOp::ConstMultiply, R(2.0).payload, I(3), R(6.0)},
        {MathOp::ConstAdd, R(2.0).payload, I(3), R(5.0)},
        {MathOp::ConstSubtract, R(2.0).payload, I(3), R(-1.0)},
        {MathOp::ConstDivide, R(3.0).payload, I(2), R(1.5)},
        {MathOp::ConstDivide, R(-1.0).payload, R(0.0), R(-kInf)},
    };
    for (const UnaryCase& c : unary) {
        MathVM vm;
        MathProgram program;
        program.addPush(c.x);
        // The operand carries the Real constant as its 64-bit payload. No ProgramEnd follows: a
        // run also ends after the last instruction and still gives its value.
        program.add(c.op, c.operand);
        EXPECT_EQ(run(vm, program).lanes[0], c.expected) << int(c.op);
    }
    // ConstDivide 0/0 is NaN (IEEE), not +infinity.
    MathVM vm;
    MathProgram program;
    program.addPush(R(0.0));
    program.add(MathOp::ConstDivide, R(0.0).payload);
    // NaN is not equal to itself, so the result is tested with isnan and not compared with an
    // expected value.
    EXPECT_TRUE(std::isnan(run(vm, program).lanes[0].realPayload()));
}

TEST(MathVMRun, StackHolds511ValuesAndFailsAt512)
{
    // Builds a sum of ones that pushes all values before the first Add. The stack gets exactly as
    // deep as the count given, and the result equals that count.
    auto program = [](int values) {
        auto p = std::make_unique<MathProgram>();
        for (int i = 0; i < values; ++i)
            p->addPush(R(1.0));
        // One Add fewer than there are values brings the stack down to a single one.
        for (int i = 1; i < values; ++i)
            p->add(MathOp::Add);
        p->add(MathOp::ProgramEnd);
        return p;
    };
    MathVM vm;
    auto deep = program(511);
    EXPECT_EQ(run(vm, *deep).lanes[0], R(511.0));
    auto tooDeep = program(512);
    // The run after this failure needs all 511 places again, so it passes only if nothing of the
    // failed run is left on the stack.
    EXPECT_EQ(failureOf([&] { run(vm, *tooDeep); }), "Stack overflow error");
    // The machine stays usable.
    EXPECT_EQ(run(vm, *deep).lanes[0], R(511.0));
}

TEST(MathVMRun, MalformedStackUseFailsCleanly)
{
    MathVM vm;
    MathProgram program;
    program.addPush(R(1.0));
    // Add needs two values and finds one. The machine must notice this itself, since nothing
    // checks a program built by hand before it runs.
    program.add(MathOp::Add);
    EXPECT_EQ(failureOf([&] { run(vm, program); }), "Stack underflow error");
}

// $x = $x + 1, one lane per run.
std::unique_ptr<MathProgram> counter()
{
    auto p = std::make_unique<MathProgram>();
    // The position in this list is the variable's slot; the name is used in the failure text.
    p->variableNames() = {"x"};
    // The target is pushed first and stays below the sum until Assign takes both. The second push
    // of the same variable is the one that Add reads.
    p->addPush(MathValue::ofVariable(0));
    p->addPush(MathValue::ofVariable(0));
    p->addPush(R(1.0));
    p->add(MathOp::Add);
    p->add(MathOp::Assign);
    p->add(MathOp::ProgramEnd);
    return p;
}

TEST(MathVMVariables, PersistBetweenRuns)
{
    auto program = counter();
    MathVM fresh;
    // A new machine has no value in slot 0, so reading $x fails before anything is assigned.
    EXPECT_EQ(failureOf([&] { run(fresh, *program); }), "Variable 'x' does not have a value");

    MathVM vm;
    // The variable is given its start value on the machine, because variables belong to the
    // machine and not to the program.
    vm.assignVariable(0, R(0.0), 0);
    // Each run reads what the run before it stored, so the results count 1, 2, 3. They also show
    // that Assign leaves the assigned value on the stack as the value of the statement.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(run(vm, *program).lanes[0], R(double(i)));
    ASSERT_NE(vm.variable(0), nullptr);
    // The stored block has as many lanes as the run that assigned it, here one.
    EXPECT_EQ(vm.variable(0)->count, 1);
}

TEST(MathVMVariables, AssignmentFailures)
{
    // Both programs try to store into the constant 1.0. Plain and compound assignment check their
    // target separately and fail with different texts.
    MathVM vm;
    MathProgram plain;
    plain.addPush(R(1.0));
    plain.addPush(R(2.0));
    plain.add(MathOp::Assign);
    EXPECT_EQ(failureOf([&] { run(vm, plain); }),
              "operator=: assignment to a non-variable is not allowed.");
    MathProgram compound;
    compound.addPush(R(1.0));
    compound.addPush(R(2.0));
    compound.add(MathOp::AddAssign);
    EXPECT_EQ(failureOf([&] { run(vm, compound); }), "Internal error: assigning to non-variable.");
}

// Arithmetic assignments store a Real even for two integers, while shifts, modulo and bit
// operations store an integer here.
TEST(MathVMVariables, CompoundAssignments)
{
    // The smallest integer takes part in two modulo cases: 7 % 0 stores it as the result, and
    // taking it modulo -1 has to give 0, although C++ leaves that division undefined because the
    // quotient overflows.
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Shift counts of 64 or more have defined results, unlike in C++: 1 << 64 gives 0 and -8 >> 99
    // gives -1. ShiftRightAssign keeps the sign, so -8 >> 1 is -4, whereas the plain ShiftRight
    // opcode fills with zeros. A Real is truncated first, so 1.5 << 3 is 1 << 3 = 8. Modulo takes
    // the sign of the left operand: -7 % 2 is -1.
    struct Case
    {
        MathOp op;
        MathValue start;
        MathValue right;
        MathValue stored;
    } cases[] = {
        {MathOp::AddAssign, I(2), I(3), R(5.0)},
        {MathOp::SubtractAssign, I(2), I(3), R(-1.0)},
        {MathOp::MultiplyAssign, R(2.5), I(2), R(5.0)},
        {MathOp::DivideAssign, R(1.0), R(-0.0), R(kInf)},
        {MathOp::ShiftLeftAssign, I(1), I(64), I(0)},
        {MathOp::ShiftLeftAssign, R(1.5), I(3), I(8)},
        {MathOp::ShiftRightAssign, I(-8), I(1), I(-4)},
        {MathOp::ShiftRightAssign, I(-8), I(99), I(-1)},
        {MathOp::ModuloAssign, I(-7), I(2), I(-1)},
        {MathOp::ModuloAssign, I(7), I(0), I(kMin)},
        {MathOp::ModuloAssign, I(kMin), I(-1), I(0)},
        {MathOp::BitAndAssign, I(0xFF), U(0x0F), I(0x0F)},
        {MathOp::BitOrAssign, I(0xF0), I(0x0F), I(0xFF)},
        {MathOp::BitXorAssign, I(0xFF), I(0x0F), I(0xF0)},
    };
    for (const Case& c : cases) {
        MathVM vm;
        // A compound assignment reads its target before it writes, so the variable needs a value
        // beforehand.
        vm.assignVariable(0, c.start, 0);
        MathProgram program;
        program.addPush(MathValue::ofVariable(0));
        program.addPush(c.right);
        program.add(c.op);
        program.add(MathOp::ProgramEnd);
        // The new value must be both the value of the statement and the content of the variable.
        EXPECT_EQ(run(vm, program).lanes[0], c.stored) << int(c.op);
        EXPECT_EQ(vm.variable(0)->lanes[0], c.stored) << int(c.op);
    }
}

TEST(MathVMVariables, AssignmentReadsARightHandVariableFirst)
{
    // $b = 5; $a = $b; $b = 6  ->  $a stays 5.
    MathVM vm;
    // Slot 0 is $a and slot 1 is $b.
    MathProgram program;
    program.addPush(MathValue::ofVariable(1));
    program.addPush(R(5.0));
    program.add(MathOp::Assign);
    program.addPush(MathValue::ofVariable(0));
    // The right side is itself a variable reference. Assign has to store the value it refers to;
    // if it stored the reference, $a would read 6 at the end.
    program.addPush(MathValue::ofVariable(1));
    program.add(MathOp::Assign);
    program.addPush(MathValue::ofVariable(1));
    program.addPush(R(6.0));
    program.add(MathOp::Assign);
    program.addPush(MathValue::ofVariable(0));
    program.add(MathOp::ProgramEnd);
    EXPECT_EQ(run(vm, program, 4).lanes[3], R(5.0));
    // The run had four lanes, so the variable holds one value for each.
    EXPECT_EQ(vm.variable(0)->count, 4);
}

// ---- Channels ----

struct TimeBaseFixture : ::testing::Test
{
    // 10 ms samples 0, 10, 20 ... as doubles: the time base.
    lumo::LogChannelPtr base = mathtest::fixedChannel(
        "base", mathtest::doubles({0, 10, 20, 30, 40, 50, 60, 70}), 10'000'000, 72);
    // The same period: read by index.
    lumo::LogChannelPtr same = mathtest::fixedChannel(
        "same", mathtest::doubles({100, 101, 102, 103, 104, 105, 106, 107}), 10'000'000, 72);
    // Variable rate, linear between samples at 0 and 70 ms.
    lumo::LogChannelPtr timed = mathtest::timedChannel("timed", {0, 70'000'000}, {0.0, 7.0});
};

// The three channels reach their samples in different ways but must agree on the position: lane n
// stands for sample 2 + n of the time base.
TEST_F(TimeBaseFixture, ResolutionOfChannelsPerLane)
{
    struct Case
    {
        lumo::LogChannelPtr channel;
        double lane0;
        double lane3;
    };
    // With the seek to sample 2, lane 0 lies at 20 ms and lane 3 at 50 ms. The timed channel rises
    // from 0 to 7 over 70 ms, so it reads 2.0 and 5.0 there.
    const Case cases[] = {
        {base, 20, 50},    // the time base itself, stepped per lane
        {same, 102, 105},  // same period: by index
        {timed, 2.0, 5.0}, // by lane time
    };
    for (const Case& c : cases) {
        MathVM vm;
        MathProgram program;
        program.setTimeBase(base);
        program.addPush(program.bindChannel(c.channel));
        program.add(MathOp::ProgramEnd);
        // The seek goes through the time base, so it has to come after setTimeBase.
        ASSERT_TRUE(program.seekTimeBase(2));
        const MathValueBlock result = run(vm, program, 4);
        ASSERT_EQ(result.count, 4);
        EXPECT_EQ(result.lanes[0], R(c.lane0));
        EXPECT_EQ(result.lanes[3], R(c.lane3));
        // The time base is where the run found it.
        EXPECT_EQ(program.timeBase()->index(), 2);
    }
}

// A run of 64 lanes over a channel at the time base's period reads its
// samples a cursor block at a time: the lanes that cross a block boundary,
// and those past the channel's last sample (NaN), read as lane by lane.
TEST(MathVMChannels, LanesAtTheTimeBasePeriodAcrossBlocksAndTheEnd)
{
    // Every index has its own value, scale * i + 0.5, so a lane that reads a neighbouring sample
    // is noticed.
    const auto series = [](std::size_t n, double scale) {
        std::vector<korr::TypedNumber> values;
        for (std::size_t i = 0; i < n; ++i)
            values.push_back(korr::TypedNumber::fromDouble(scale * static_cast<double>(i) + 0.5));
        return values;
    };
    // Both channels have the same period but different lengths, so the time base can stand at a
    // sample that the shorter one does not have.
    const auto base = mathtest::fixedChannel("base", series(600, 1.0), 10'000'000, 72);
    const auto shorter = mathtest::fixedChannel("shorter", series(300, 2.0), 10'000'000, 72);
    struct Case
    {
        lumo::LogChannelPtr channel;
        double scale;
        std::int64_t size;
        std::int64_t first;
    };
    // The starts place the end of the data at different lanes. From 570 of 600, lanes 0 to 29 have
    // samples and 30 to 63 are NaN; from 280 of 300, the first 20 lanes have samples; from 400,
    // none has.
    const Case cases[] = {
        {base, 1.0, 600, 0},      {base, 1.0, 600, 230},    {base, 1.0, 600, 570},
        {shorter, 2.0, 300, 200}, {shorter, 2.0, 300, 280}, {shorter, 2.0, 300, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        MathVM vm;
        MathProgram program;
        program.setTimeBase(base);
        program.addPush(program.bindChannel(c.channel));
        program.add(MathOp::ProgramEnd);
        ASSERT_TRUE(program.seekTimeBase(c.first));
        const MathValueBlock result = run(vm, program, 64);
        ASSERT_EQ(result.count, 64);
        for (std::int64_t lane = 0; lane < 64; ++lane) {
            const std::int64_t index = c.first + lane;
            // Past the end of the channel a lane gets NaN. The run still returns all 64 lanes and
            // does not fail or stop short.
            if (index < c.size)
                EXPECT_EQ(result.lanes[lane], R(c.scale * static_cast<double>(index) + 0.5))
                    << lane;
            else
                EXPECT_TRUE(std::isnan(result.lanes[lane].realPayload())) << lane;
        }
    }
}

// A channel whose decoder leaves fewer entries than its block holds: the
// lanes past them read on their own, as the cursor has them, and the run
// ends. Run
// in a child that an alarm ends, so that a run that makes no progress fails
// the test instead of holding it up.
TEST(MathVMChannelsDeathTest, LanesPastTheDecodedEntriesOfABlockReadOnTheirOwn)
{
    // In this style the child process starts the test program anew and runs only this test,
    // instead of going on from a fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 if all eight lanes are right, 1 if not, 2 if the
    // seek failed. If the alarm ends it, it dies by a signal and has no exit code, so the
    // expectation fails as well.
    EXPECT_EXIT(
        {
            alarm(60);
            std::vector<korr::TypedNumber> values;
            for (int i = 0; i < 16; ++i)
                values.push_back(korr::TypedNumber::fromDouble(i + 0.5));
            const auto base = mathtest::fixedChannel("base", values, 10'000'000, 4);
            static_cast<mathtest::TypedChannel*>(base.get())->decodeLimit_ = 3;
            MathVM vm;
            MathProgram program;
            program.setTimeBase(base);
            program.addPush(program.bindChannel(base));
            program.add(MathOp::ProgramEnd);
            if (!program.seekTimeBase(1))
                std::_Exit(2);
            const MathValueBlock result = run(vm, program, 8);
            int wrong = 0;
            for (std::int32_t lane = 0; lane < result.count; ++lane) {
                // The run starts at sample 1, so lane 0 expects 1.5, and lanes 1 and 2 expect 2.5
                // and 3.5.
                const double got = result.lanes[lane].realPayload();
                // The decoder left three samples: the cursor has no value
                // past them.
                const bool right = lane < 3 ? got == lane + 1.5 : std::isnan(got);
                if (!right) {
                    // The child cannot report through the test framework of its parent, so it
                    // writes the wrong lanes to stderr, which the parent shows when the test
                    // fails.
                    std::fprintf(stderr, "lane %d: %g\n", lane, got);
                    ++wrong;
                }
            }
            std::_Exit(result.count == 8 && wrong == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TimeBaseFixture, LaneContextAndRepositioning)
{
    struct Probe : MathVM
    {
        // Runs as the body of a called function and records the lane positions while the run is
        // going on.
        bool probe()
        {
            times.push_back(laneTime(0));
            times.push_back(laneTime(3));
            indexes.push_back(laneIndex(3));
            return true;
        }
        std::vector<lumo::TimeValue> times;
        std::vector<std::int64_t> indexes;
    };
    Probe vm;
    MathProgram program;
    program.setTimeBase(base);
    // The cast makes a member of Probe pass as a handler of MathVM. Calling it is defined only if
    // the running machine really is a Probe, so this program must not be run on a plain MathVM.
    // The other tests with their own handlers depend on the same rule.
    lumo::MathFunction probe("probe", "probe()", static_cast<MathVM::Handler>(&Probe::probe), 0,
                             "");
    program.addCall(probe, 0);
    program.add(MathOp::ProgramEnd);
    // From sample 1 on, lane 0 lies at 10 ms, and lane 3 is sample 4 at 40 ms.
    program.seekTimeBase(1);
    run(vm, program, 4);
    EXPECT_EQ(vm.times, (std::vector<lumo::TimeValue>{10'000'000, 40'000'000}));
    EXPECT_EQ(vm.indexes, (std::vector<std::int64_t>{4}));
}

TEST(MathVMChannels, RawResolutionByValueType)
{
    // At 2^60 doubles lie 256 apart, so the nearest double to this value is 2^60 and the 7 is
    // lost. That tells an exact integer read from one that went through a double.
    const std::uint64_t big = (1ull << 60) + 7;
    const auto u64 = mathtest::fixedChannel(
        "u64", {korr::TypedNumber::fromUInt64(big), korr::TypedNumber::fromUInt64(big)}, 10'000'000,
        8);
    const auto i64 = mathtest::fixedChannel(
        "i64", {korr::TypedNumber::fromInt64(-8), korr::TypedNumber::fromInt64(-8)}, 10'000'000,
        0x88);
    const auto f64 = mathtest::fixedChannel("f64", mathtest::doubles({-2.5, -2.5}), 10'000'000, 72);
    // The samples are doubles although the channel's raw type is an integer one, so a bit
    // operation has to truncate 300.9 to 300.
    const auto u16 =
        mathtest::fixedChannel("u16", mathtest::doubles({300.9, 300.9}), 10'000'000, 2);
    // Whether a channel is read as an integer or as a Real depends on the operator. BitAnd sees
    // the exact integer and gives 7, while Modulo and Add see 2^60 and give 0 and 2^60. The
    // floating channel is truncated toward zero, from -2.5 to -2.
    struct Case
    {
        const char* what;
        lumo::LogChannelPtr channel;
        MathOp op;
        MathValue right;
        MathValue expected;
    } cases[] = {
        {"x & 0xFF keeps the 64-bit integer", u64, MathOp::BitAnd, I(0xFF), I(7)},
        {"x % 0x100 works on the nearest double", u64, MathOp::Modulo, I(0x100), R(0.0)},
        {"a signed channel shifts logically", i64, MathOp::ShiftRight, I(1),
         I(std::int64_t((1ull << 63) - 4))},
        {"a floating channel stays Real (then truncated)", f64, MathOp::BitOr, I(0), I(-2)},
        {"a floating sample of an integer channel truncates", u16, MathOp::BitAnd, I(0xFFFF),
         I(300)},
        {"a channel reads as Real for arithmetic", u64, MathOp::Add, I(0), R(double(1ull << 60))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MathVM vm;
        MathProgram program;
        // The channel under test is also the time base, so lanes and samples match one to one.
        program.setTimeBase(c.channel);
        program.addPush(program.bindChannel(c.channel));
        program.addPush(c.right);
        program.add(c.op);
        program.add(MathOp::ProgramEnd);
        EXPECT_EQ(run(vm, program, 2).lanes[1], c.expected);
    }
}

// ---- Layers ----

struct LayerFixture : ::testing::Test
{
    LayerFixture()
    {
        // The rpm values of the two logs differ by 1000, so a result shows which log was read. The
        // channel t holds its own time in seconds, and "other" exists only in the second log.
        first.addEvenly("rpm", "", 1'000'000'000, {1000, 1100, 1200, 1300});
        first.addEvenly("t", "", 1'000'000'000, {0, 1, 2, 3});
        second.addEvenly("rpm", "", 1'000'000'000, {2000, 2100, 2200, 2300});
        second.addEvenly("t", "", 1'000'000'000, {0, 1, 2, 3});
        second.addEvenly("other", "", 1'000'000'000, {0, 0, 0, 0});
    }

    // Two layers over the memory logs; slot 0 "rpm", slot 1 "t", slot 2
    // "other".
    void makeLayers(MathProgram& program)
    {
        // The position of a name in this list is the slot number that ofChannelSlot refers to.
        program.channelNames() = {"rpm", "t", "other"};
        program.setUsesLayers(true);
        lumo::MathLayerRecord a;
        a.source = mathtest::openMemorySource(first);
        // The order of adding sets the layer numbers. Formulas and failure texts count from 1,
        // layerRecord counts from 0, so this main layer is layer 1 and record 0.
        program.addLayer(std::move(a));
        lumo::MathLayerRecord b;
        b.source = mathtest::openMemorySource(second);
        program.addLayer(std::move(b));
        // 1 s samples: the first log's rpm.
        program.setTimeBase(program.layerRecord(0).source->channelByName("rpm"));
    }

    lumo::test::MemoryLog first;
    lumo::test::MemoryLog second;
};

// layer(n) 'slot' + 'slot'.
void layerSum(MathProgram& program, MathValue layer, std::uint32_t slot)
{
    // The layer number must be on the stack before LayerBegin, which takes it from there.
    program.addPush(layer);
    program.add(MathOp::LayerBegin);
    program.addPush(MathValue::ofChannelSlot(slot));
    program.add(MathOp::LayerEnd);
    // The same slot is pushed again after LayerEnd, where it reads the main layer. The sum thus
    // holds one value from each side of the scope.
    program.addPush(MathValue::ofChannelSlot(slot));
    program.add(MathOp::Add);
    program.add(MathOp::ProgramEnd);
}

TEST_F(LayerFixture, ScopeReadsTheLayerAndFallsBackToTheMainLayer)
{
    MathVM vm;
    MathProgram program;
    makeLayers(program);
    layerSum(program, I(2), 0);
    // Lane 0 is the second sample, so it adds 2100 from layer 2 and 1100 from the main layer.
    program.seekTimeBase(1);
    const MathValueBlock result = run(vm, program, 2);
    EXPECT_EQ(result.lanes[0], R(2100 + 1100));
    EXPECT_EQ(result.lanes[1], R(2200 + 1200));
    // The scope must not outlast the run: the current layer is record 0, the main one, again.
    EXPECT_EQ(program.currentLayerIndex(), 0);
}

TEST_F(LayerFixture, ScopesArePerLane)
{
    // layer(k) 'rpm' with k = 1, 2, 1, 2 from a channel.
    const auto k = mathtest::fixedChannel("k", mathtest::doubles({1, 2, 1, 2}), 1'000'000'000, 72);
    MathVM vm;
    MathProgram program;
    makeLayers(program);
    // The layer number comes from a channel, so it can differ between lanes, and LayerBegin has to
    // pick a layer for each lane.
    program.addPush(program.bindChannel(k));
    program.add(MathOp::LayerBegin);
    program.addPush(MathValue::ofChannelSlot(0));
    program.add(MathOp::LayerEnd);
    program.add(MathOp::ProgramEnd);
    program.seekTimeBase(0);
    const MathValueBlock result = run(vm, program, 4);
    // Lane n reads sample n of its own layer: lanes 0 and 2 take 1000 and 1200 from the first log,
    // lanes 1 and 3 take 2100 and 2300 from the second.
    EXPECT_EQ(result.lanes[0], R(1000));
    EXPECT_EQ(result.lanes[1], R(2100));
    EXPECT_EQ(result.lanes[2], R(1200));
    EXPECT_EQ(result.lanes[3], R(2300));
}

TEST_F(LayerFixture, LayerFailures)
{
    // Numbers below 1 and numbers past the last layer fail with slightly different texts. The last
    // case names a layer that exists but lacks the channel; its scope does not fall back to
    // another layer.
    struct Case
    {
        MathValue layer;
        std::uint32_t slot;
        const char* message;
    } cases[] = {
        {I(0), 0, "Invalid layer '0'."},
        {I(-4), 0, "Invalid layer '-4'."},
        {I(3), 0, "Invalid layer: '3'"},
        {I(1), 2, "Layer '1' does not have a channel named 'other'"},
    };
    for (const Case& c : cases) {
        MathVM vm;
        MathProgram program;
        makeLayers(program);
        layerSum(program, c.layer, c.slot);
        EXPECT_EQ(failureOf([&] { run(vm, program); }), c.message);
    }
    MathVM vm;
    MathProgram program;
    program.channelNames() = {"rpm"};
    program.setUsesLayers(true);
    // A layer added without a record has no source. That fails only when a channel slot is read on
    // it, and the text counts layers from 1.
    program.addLayer();
    program.addPush(MathValue::ofChannelSlot(0));
    EXPECT_EQ(failureOf([&] { run(vm, program); }), "Layer '1' has no source");
}

TEST_F(LayerFixture, TimeAlignmentAddsTheLayerOffset)
{
    MathVM vm;
    MathProgram program;
    makeLayers(program);
    // Record 1 is layer 2. The offset is in nanoseconds, like the sample times.
    program.layerRecord(1).timeOffset = 2'000'000'000;
    layerSum(program, I(2), 1); // layer 2's t at lane time + 2 s, plus the main t
    program.seekTimeBase(0);
    // Two lanes are as many as fit: lane 1 reads layer 2 at 1 s + 2 s = 3 s, its last sample.
    const MathValueBlock result = run(vm, program, 2);
    EXPECT_EQ(result.lanes[0], R(2.0 + 0.0));
    EXPECT_EQ(result.lanes[1], R(3.0 + 1.0));
}

TEST_F(LayerFixture, DistanceAlignment)
{
    // Distances of 10 m per second on both logs; layer 2 offset by 15 m.
    first.addEvenly("dist", "", 1'000'000'000, {0, 10, 20, 30});
    second.addEvenly("dist", "", 1'000'000'000, {0, 10, 20, 30});
    // Each flag leaves out the distance channel of one layer, so both failures can be reached with
    // the same program.
    auto setUp = [&](MathProgram& program, bool mainDistance, bool layerDistance) {
        // The layers open their sources here, after "dist" was added to both logs, so that
        // channelByName can find it.
        makeLayers(program);
        program.setAlignByDistance(true);
        if (mainDistance)
            program.layerRecord(0).distance.setChannel(
                program.layerRecord(0).source->channelByName("dist"));
        if (layerDistance)
            program.layerRecord(1).distance.setChannel(
                program.layerRecord(1).source->channelByName("dist"));
        // The offset is in the unit of the distance channels and is added to the main layer's
        // distance before the matching point on layer 2 is looked up.
        program.layerRecord(1).distanceOffset = 15.0;
        layerSum(program, I(2), 1);
        program.seekTimeBase(0);
    };
    {
        MathVM vm;
        MathProgram program;
        setUp(program, true, true);
        const MathValueBlock result = run(vm, program, 2);
        // Lane 0: 0 m + 15 m on layer 2 is reached at 1.5 s.
        EXPECT_DOUBLE_EQ(result.lanes[0].realPayload(), 1.5 + 0.0);
        // Lane 1 is at 10 m on the main layer; 25 m is reached on layer 2 after 2.5 s, and the
        // main layer's own t adds 1.
        EXPECT_DOUBLE_EQ(result.lanes[1].realPayload(), 2.5 + 1.0);
    }
    {
        MathVM vm;
        MathProgram program;
        // A missing distance channel shows up only when the scope is evaluated, not while the
        // layers are set up. The text names the main layer in words and other layers by number.
        setUp(program, false, true);
        EXPECT_EQ(failureOf([&] { run(vm, program); }), "Invalid distance channel on main layer");
    }
    {
        MathVM vm;
        MathProgram program;
        setUp(program, true, false);
        EXPECT_EQ(failureOf([&] { run(vm, program); }), "Invalid distance channel on layer 2");
    }
}

TEST_F(LayerFixture, UnitFactorsPerLayer)
{
    MathVM vm;
    MathProgram program;
    makeLayers(program);
    // One pair of factor and offset for each layer, in layer order. On the main layer 3 becomes 3
    // * 2 + 1 = 7, and on layer 2 it becomes 3 * 10 + 0 = 30. The returned index is the operand of
    // the conversion instructions.
    const std::size_t perLayer = program.addUnitFactors({{2.0, 1.0}, {10.0, 0.0}});
    // layer(2) (3 [unit]) + 3 [unit]
    program.addPush(I(2));
    program.add(MathOp::LayerBegin);
    program.addPush(R(3.0));
    // Inside the scope the current layer is layer 2, so its pair is used; the same instruction
    // after LayerEnd uses the main layer's.
    program.add(MathOp::ConvertUnitsPerLayer, perLayer);
    program.add(MathOp::LayerEnd);
    program.addPush(R(3.0));
    program.add(MathOp::ConvertUnitsPerLayer, perLayer);
    program.add(MathOp::Add);
    program.addPush(R(1.0));
    // ConvertUnits applies the first pair of the entry, so 1 becomes 1 * 2 + 1 = 3.
    program.add(MathOp::ConvertUnits, perLayer);
    program.add(MathOp::Add);
    program.add(MathOp::ProgramEnd);
    EXPECT_EQ(run(vm, program).lanes[0], R(30.0 + 7.0 + 3.0));
}

// ---- Argument re-evaluation ----

struct Reevaluating : MathVM
{
    // Runs its argument range again at the previous sample, with the
    // variables saved around it, and adds that value to the argument.
    bool previousPlusThis()
    {
        const std::int64_t here = laneZeroIndex();
        // The range belongs to the call being run, so it is looked up by the index of that
        // instruction.
        const lumo::MathRange range = program()->argumentRange(instructionIndex());
        MathValueBlock previous;
        // An argument may contain assignments. Without saving and restoring, running it a second
        // time would change the variables twice.
        saveVariables();
        // Needs a sample before the current one, so a program with this function has to start at
        // sample 1 or later.
        setPosition(here - 1);
        evaluateArgumentInto(range, previous, 1);
        castReal(previous); // read while positioned there
        setPosition(here);
        restoreVariables();
        // The argument on the stack can still be a channel reference, so it is read only now that
        // the position is back at the current sample.
        castReal(top());
        // Only lane 0 is handled, so this function fits runs of a single lane.
        top().lanes[0] = R(top().lanes[0].realPayload() + previous.lanes[0].realPayload());
        return true;
    }
};

TEST(MathVMArguments, ReevaluatedAtAnotherSampleWithVariablesKept)
{
    const auto base = mathtest::fixedChannel("base", mathtest::doubles({5, 7, 11}), 10'000'000, 72);
    Reevaluating vm;
    MathProgram program;
    program.setTimeBase(base);
    lumo::MathFunction f("prevsum", "prevsum(x)",
                         static_cast<MathVM::Handler>(&Reevaluating::previousPlusThis), 1, "");
    // ($v = base); prevsum(...) over the push of base.
    program.addPush(MathValue::ofVariable(0));
    program.addPush(program.bindChannel(base)); // 1
    program.add(MathOp::Assign);
    program.addPush(program.bindChannel(base)); // 3
    // The index of the call instruction is kept, because the argument range is stored under it.
    const std::size_t call = program.addCall(f, 1);
    program.add(MathOp::ProgramEnd);
    // Both ends belong to the range: {3, 3} is just instruction 3, the push of the channel. The
    // assignment before it is not run again.
    program.setArgumentRange(call, {3, 3});
    program.seekTimeBase(2);
    // Sample 2 is 11 and the one before it is 7. If the second value were read only after moving
    // back, the sum would be 22.
    EXPECT_EQ(run(vm, program).lanes[0], R(11.0 + 7.0));
    // The variable holds the reference, read when it is used.
    EXPECT_EQ(vm.variable(0)->lanes[0].kind, MathValueKind::Channel);
    // The handler moved the position and put it back, so the time base stands where the seek left
    // it.
    EXPECT_EQ(program.timeBase()->index(), 2);

    // A range that runs into ProgramEnd.
    program.setArgumentRange(call, {5, 5});
    // Instruction 5 is ProgramEnd. An argument has to finish within its range, so reaching the end
    // of the program there is a failure and not a normal stop.
    EXPECT_EQ(failureOf([&] { run(vm, program); }), "Unexpected program termination");
}

TEST(MathVMArguments, AFailedRunForgetsAssignmentsOfReevaluatedArguments)
{
    struct Failing : MathVM
    {
        bool assignThenFail()
        {
            // The handler throws between saving and restoring, so the machine itself has to undo
            // the assignment when the run fails.
            saveVariables();
            assignVariable(0, R(99.0), 0);
            throw lumo::MathVMException("stop");
        }
    };
    Failing vm;
    vm.assignVariable(0, R(1.0), 0);
    MathProgram program;
    lumo::MathFunction f("f", "f()", static_cast<MathVM::Handler>(&Failing::assignThenFail), 0, "");
    program.addCall(f, 0);
    EXPECT_EQ(failureOf([&] { run(vm, program); }), "stop");
    // The value from before the run is back; 99 would mean that the saved variables were dropped.
    EXPECT_EQ(vm.variable(0)->lanes[0], R(1.0));
}

TEST_F(LayerFixture, ChannelOfAnArgument)
{
    struct Probe : MathVM
    {
        bool probe()
        {
            // Operands are counted from the top of the stack, so top(1) is the first argument and
            // top(0) the second.
            names.push_back(channelOfOperand(top(1).lanes[0], 0).channel()->name());
            names.push_back(channelOfOperand(top(0).lanes[0], 0).channel()->name());
            // The failure is caught inside the handler so that its text can be recorded and the
            // run goes on.
            try {
                channelOfOperand(R(1.0), 0);
            } catch (const lumo::MathVMException& e) {
                names.push_back(e.message());
            }
            return true;
        }
        std::vector<korr::String> names;
    };
    Probe vm;
    MathProgram program;
    makeLayers(program);
    lumo::MathFunction f("f", "f(a, b)", static_cast<MathVM::Handler>(&Probe::probe), 2, "");
    // The two arguments refer to a channel in different ways, one by slot and one bound directly.
    // No scope is open, so slot 1 is looked up on the main layer.
    program.addPush(MathValue::ofChannelSlot(1));
    program.addPush(program.bindChannel(program.layerRecord(1).source->channelByName("other")));
    program.addCall(f, 2);
    run(vm, program);
    EXPECT_EQ(vm.names, (std::vector<korr::String>{
                            "t", "other", "Failure to get channel from non-channel instruction"}));
}

TEST(MathVMArguments, CallOperandCarriesFunctionAndArgumentCount)
{
    struct Probe : MathVM
    {
        bool probe()
        {
            count = callArgumentCount();
            // calledFunction returns a pointer, so a missing function gives an empty name, which
            // fails the comparison below instead of crashing.
            name = calledFunction() ? calledFunction()->name : korr::String();
            pushNew();
            return true;
        }
        std::uint32_t count = 0;
        korr::String name;
    };
    Probe vm;
    MathProgram program;
    // The record has -1 where the other records give a fixed argument count. The handler has to
    // learn the number from the call itself, where addCall stored 3.
    lumo::MathFunction f("max", "max(...)", static_cast<MathVM::Handler>(&Probe::probe), -1, "");
    program.addPush(R(1.0));
    program.addPush(R(2.0));
    program.addPush(R(3.0));
    program.addCall(f, 3);
    program.add(MathOp::ProgramEnd);
    // Five lanes with three arguments make sure that the handler does not get the lane count in
    // place of the argument count.
    run(vm, program, 5);
    EXPECT_EQ(vm.count, 3u);
    EXPECT_EQ(vm.name, korr::String("max"));
}

} // namespace
