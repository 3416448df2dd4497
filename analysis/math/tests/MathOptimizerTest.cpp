// The optimiser over instruction streams built by hand as a bound program
// holds them: the stream it leaves, instruction by instruction, and the
// same values from the machine before and after (over a variable channel
// where the program reads one), then the failures it raises.
#include "analysis/math/MathOptimizer.h"

#include "analysis/logdata/LayerEntry.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"
#include "analysis/math/tests/MathTestValues.h"

#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace mathoptimizertest {

using namespace lumo;
using mathtest::context;
using mathtest::failureOf;
using mathtest::I;
using mathtest::kInf;
using mathtest::R;
using mathtest::U;

// The channels a stream may read: x and y vary (x: 1, 2, 4, 8; y: 3, 5,
// 7, 9 at the same times), c is constant (2.5), k is a constant signed
// 64-bit channel (-3).
enum class Ch
{
    // The enumerators index the bound channels: build() binds x, y, c and k in this order and
    // writes the enumerator's value as the operand of PushChannel. A channel added here must be
    // added to that list at the same place, or a stream would read a different channel from the
    // one it names.
    X,
    Y,
    C,
    K
};
// A call to a built-in by name. The count is both the number of values the call takes from the
// stack and part of the lookup key, so a variadic function such as max with 3 arguments is found
// by name and count together.
struct Fn
{
    const char* name;
    std::uint32_t count;
};
// A unit conversion: no pairs (a label), or the pairs of its entry.
struct Conv
{
    // ConvertUnits or ConvertUnitsPerLayer; the second may carry a pair for each of several
    // layers.
    MathOp op;
    std::vector<MathUnitFactors> pairs;
    // Tells a label from an entry that has no pairs. With false and empty pairs, build() still
    // adds an entry and refers to it, which is how the per-layer conversion without pairs is made.
    bool label = false;
};
using Step = std::variant<MathValue, Ch, Fn, MathOp, Conv>;

// What an instruction of the result must be.
struct Want
{
    // An instruction's opcode must match in all cases; its operand only where one is given.
    MathOp op;
    MathValue operand; // compared for pushes of values and the one-operand forms
};

// Leaves the operand empty, for an instruction where only the opcode matters, such as an Add or a
// call.
Want op(MathOp o)
{
    return {o, {}};
}
// Casts the kind of the value straight to an opcode, so this depends on value kinds and their push
// instructions having the same numbers: a Real value becomes PushReal.
Want push(MathValue v)
{
    return {static_cast<MathOp>(v.kind), v};
}
// The constant is wanted as a Real whatever kind it had in the stream, so x * I(3) must end as
// ConstMultiply with 3.0.
Want form(MathOp o, double k)
{
    return {o, MathValue::ofReal(k)};
}
// Here the operand is compared too, so a stream with x and y swapped would fail.
Want channel(Ch c)
{
    return {MathOp::PushChannel, {MathValueKind::Channel, std::uint64_t(c)}};
}

// A channel with the rate marked Constant and a single sample at time 0. The optimiser can replace
// a read of such a channel by a push of that sample, unlike x and y, whose reads must stay.
LogChannelPtr constantChannel(const char* name, korr::TypedNumber value, std::int32_t rawType)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = name;
    d->rawField.setRawType(rawType);
    d->setRate(LogRate(LogRate::Constant, {1, 1}));
    d->setSampleCount(1);
    return LogChannelPtr(new mathtest::TypedChannel(d, {value}, {0}));
}

// Holds the channels and the two helpers that the table test needs: build() makes a program
// without parsing or binding, and values() runs one so that two programs can be compared.
class MathOptimizerTest : public ::testing::Test
{
protected:
    // x and y have the same period and length, so sample n of one lies at the time of sample n of
    // the other and the four lanes pair up without interpolation.
    MathOptimizerTest()
        : x_(mathtest::fixedChannel("x", mathtest::doubles({1, 2, 4, 8}), 10'000'000, 72)),
          y_(mathtest::fixedChannel("y", mathtest::doubles({3, 5, 7, 9}), 10'000'000, 72)),
          c_(constantChannel("c", korr::TypedNumber::fromDouble(2.5), 72)),
          k_(constantChannel("k", korr::TypedNumber::fromInt64(-3), 0x88))
    {}

    // The stream in a program bound to the channels, x its time base.
    void build(MathProgram& program, const std::vector<Step>& steps)
    {
        // Set by hand because bind() is not called here. It is set even for streams that do not
        // read x, since values() seeks the time base before a run.
        program.setTimeBase(x_);
        // The order must be that of Ch, whose values are used below as channel indexes.
        for (const LogChannelPtr& channel : {x_, y_, c_, k_})
            program.bindChannel(channel);
        for (const Step& step : steps) {
            if (const MathValue* value = std::get_if<MathValue>(&step)) {
                program.addPush(*value);
            } else if (const Ch* c = std::get_if<Ch>(&step)) {
                // The operand is the index of the channel in binding order, so Ch::C pushes 2.
                program.add(MathOp::PushChannel, std::uint64_t(*c));
            } else if (const Fn* call = std::get_if<Fn>(&step)) {
                const MathFunction* function =
                    findFunction(builtinFunctionModel(), call->name, std::int32_t(call->count));
                // A fatal gtest assertion returns from the function it stands in, which must
                // return void. That is why the program is filled through a reference instead of
                // being returned.
                ASSERT_NE(function, nullptr) << call->name;
                program.addCall(*function, call->count);
            } else if (const Conv* conv = std::get_if<Conv>(&step)) {
                // A label has an operand with all bits set in place of an entry index. Otherwise
                // the pairs are stored in the program first and the index that comes back is the
                // operand.
                const std::uint64_t entry =
                    conv->label ? ~std::uint64_t(0) : program.addUnitFactors(conv->pairs);
                program.add(conv->op, entry);
            } else {
                program.add(std::get<MathOp>(step));
            }
        }
        // Closes the stream here, so the tables list neither this instruction nor its counterpart
        // in the result.
        program.add(MathOp::ProgramEnd);
    }

    // The values of the first four samples.
    static std::vector<MathValue> values(MathProgram& program)
    {
        MathVM vm;
        MathValueBlock block;
        // Starts at the first sample, so the program before and the program after optimisation
        // read the same four positions.
        program.seekTimeBase(0);
        vm.execute(block, program, 4);
        // Copies the lanes out, because the block is local and the comparison happens after the
        // return.
        return {block.lanes, block.lanes + block.count};
    }

    LogChannelPtr x_, y_, c_, k_;
};

// Shown when a check fails: opcode numbers, each with its operand in brackets. The operand is
// printed as a real for PushReal and for the range from ConstMultiply to ConstDivide, and as the
// raw payload for the rest, so a one-operand form added outside that range would print as a bare
// integer.
std::string listing(const std::vector<MathInstruction>& code)
{
    std::string text;
    for (const MathInstruction& instruction : code) {
        text += std::to_string(int(instruction.op()));
        text +=
            instruction.op() == MathOp::PushReal || (instruction.op() >= MathOp::ConstMultiply &&
                                                     instruction.op() <= MathOp::ConstDivide)
                ? "(" + std::to_string(instruction.operand.realPayload()) + ") "
                : "(" + std::to_string(instruction.operand.payload) + ") ";
    }
    return text;
}

struct Case
{
    const char* what;
    std::vector<Step> steps;
    std::vector<Want> result; // ProgramEnd left out
    bool sameValues = true;   // the machine gives the same values before and after
};

// An instruction that changes no value, so the optimiser is expected to drop it: 5[m] leaves just
// the push of 5.
const Conv kLabel{MathOp::ConvertUnits, {}, true};
// A pair is a factor and an offset, applied as value * factor + offset. Here 3 becomes 0.003; in
// the per-layer case below, the pair (10, 1) turns 2 into 2 * 10 + 1 = 21.
const Conv kMetresToKm{MathOp::ConvertUnits, {{0.001, 0.0}}};

TEST_F(MathOptimizerTest, RewritesEachStreamAndKeepsItsValues)
{
    // Two kinds of rewriting are covered. Constant operands are computed at once: 3 * 4 gives 12,
    // then 2 + 12 gives 14, and (0x10 | 0x01) << 3 gives 0x88. With one constant operand, the push
    // and the operator become a one-operand form, where x - 10 is ConstAdd of -10 and x / 4 is
    // ConstMultiply of 0.25. ConstSubtract and ConstDivide have the constant on the left, as in 10
    // - x and 8 / x. Modulo and Power have no such form and stay.
    const std::vector<Case> cases = {
        {"2 + 3 * 4 is one push", {R(2), R(3), R(4), MathOp::Multiply, MathOp::Add}, {push(R(14))}},
        {"integers fold in their own kind",
         {I(0x10), I(0x01), MathOp::BitOr, U(3), MathOp::ShiftLeft},
         {push(I(0x88))}},
        {"a unary operator on a constant", {R(3), MathOp::Negate}, {push(R(-3))}},
        {"a comparison of constants", {R(3), R(2), MathOp::Greater}, {push(I(1))}},
        {"x / 4 multiplies by a quarter",
         {Ch::X, R(4), MathOp::Divide},
         {channel(Ch::X), form(MathOp::ConstMultiply, 0.25)}},
        {"x / 0 multiplies by +infinity",
         {Ch::X, R(0), MathOp::Divide},
         {channel(Ch::X), form(MathOp::ConstMultiply, kInf)}},
        {"x * 3",
         {Ch::X, I(3), MathOp::Multiply},
         {channel(Ch::X), form(MathOp::ConstMultiply, 3)}},
        {"x - 10 adds -10",
         {Ch::X, R(10), MathOp::Subtract},
         {channel(Ch::X), form(MathOp::ConstAdd, -10)}},
        {"x + 10", {Ch::X, R(10), MathOp::Add}, {channel(Ch::X), form(MathOp::ConstAdd, 10)}},
        {"10 - x subtracts from 10",
         {R(10), Ch::X, MathOp::Subtract},
         {channel(Ch::X), form(MathOp::ConstSubtract, 10)}},
        {"2 * x",
         {R(2), Ch::X, MathOp::Multiply},
         {channel(Ch::X), form(MathOp::ConstMultiply, 2)}},
        {"8 / x divides 8",
         {R(8), Ch::X, MathOp::Divide},
         {channel(Ch::X), form(MathOp::ConstDivide, 8)}},
        {"1 + x", {R(1), Ch::X, MathOp::Add}, {channel(Ch::X), form(MathOp::ConstAdd, 1)}},
        {"2 - (x + y) walks back over the whole sum",
         {R(2), Ch::X, Ch::Y, MathOp::Add, MathOp::Subtract},
         {channel(Ch::X), channel(Ch::Y), op(MathOp::Add), form(MathOp::ConstSubtract, 2)}},
        {"x % 3 stays",
         {Ch::X, R(3), MathOp::Modulo},
         {channel(Ch::X), push(R(3)), op(MathOp::Modulo)}},
        {"x ** 2 stays",
         {Ch::X, R(2), MathOp::Power},
         {channel(Ch::X), push(R(2)), op(MathOp::Power)}},
        {"x + y stays",
         {Ch::X, Ch::Y, MathOp::Add},
         {channel(Ch::X), channel(Ch::Y), op(MathOp::Add)}},
        {"sqrt(16) + x leaves no call",
         {R(16), Fn{"sqrt", 1}, Ch::X, MathOp::Add},
         {channel(Ch::X), form(MathOp::ConstAdd, 4)}},
        {"a variadic built-in folds", {R(1), R(7), R(3), Fn{"max", 3}}, {push(R(7))}},
        {"a built-in of a variable channel stays",
         {Ch::X, Fn{"sqrt", 1}},
         {channel(Ch::X), op(MathOp::Call)}},
        {"a stateful built-in of a constant stays a call",
         {R(1), Fn{"integrate", 1}, R(2), MathOp::Multiply},
         {push(R(1)), op(MathOp::Call), form(MathOp::ConstMultiply, 2)},
         false}, // runs only with the argument ranges binding sets
        {"a position built-in stays a call",
         {Fn{"sample_pos", 0}, R(1), MathOp::Add},
         {op(MathOp::Call), form(MathOp::ConstAdd, 1)}},
        {"a constant channel is its first sample, and 'c' * 2 folds",
         {Ch::C, R(2), MathOp::Multiply},
         {push(R(5))}},
        {"a constant signed channel is read as a Real", {Ch::K}, {push(R(-3))}},
        {"5[m] only labels", {R(5), kLabel}, {push(R(5))}},
        {"x[m] only labels", {Ch::X, kLabel}, {channel(Ch::X)}},
        {"1 = 2 folds to 1 without an assignment",
         {R(1), R(2), MathOp::Assign},
         {push(R(1))},
         false},
        {"(1 + 2)[m][km] folds the conversion",
         {R(1), R(2), MathOp::Add, kLabel, kMetresToKm},
         {push(R(0.003))}},
        {"a conversion of a channel stays",
         {Ch::X, kMetresToKm},
         {channel(Ch::X), {MathOp::ConvertUnits, {}}}},
        {"a per-layer conversion with one pair for every layer folds",
         {R(2), Conv{MathOp::ConvertUnitsPerLayer, {{10, 1}, {10, 1}}}},
         {push(R(21))}},
        {"a per-layer conversion without pairs goes",
         {R(2), Conv{MathOp::ConvertUnitsPerLayer, {}}},
         {push(R(2))}},
        {"a constant converted per layer is no longer constant",
         {R(2), Conv{MathOp::ConvertUnitsPerLayer, {{10, 1}, {1, 0}}}, R(1), MathOp::Add},
         {push(R(2)), {MathOp::ConvertUnitsPerLayer, {}}, form(MathOp::ConstAdd, 1)},
         false},
        {"a later statement folds apart from the one before",
         {R(1), R(2), Ch::X, MathOp::Multiply},
         {push(R(1)), channel(Ch::X), form(MathOp::ConstMultiply, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MathProgram before;
        MathProgram after;
        // The optimiser rewrites a program in place, so the same steps are built twice and one
        // copy is left as it was for comparison.
        build(before, c.steps);
        build(after, c.steps);
        std::size_t count = 0;
        ASSERT_NO_THROW(count = optimizeMathProgram(after));
        std::vector<MathInstruction>& code = after.instructions();
        // The returned count includes ProgramEnd, hence the extra one in the next check.
        ASSERT_EQ(count, code.size());
        // Fatal, because the loop below indexes the code by the wanted result and would run past
        // the end of a shorter stream.
        ASSERT_EQ(code.size(), c.result.size() + 1) << listing(code);
        EXPECT_EQ(code.back().op(), MathOp::ProgramEnd);
        for (std::size_t i = 0; i < c.result.size(); ++i) {
            const Want& want = c.result[i];
            EXPECT_EQ(code[i].op(), want.op) << i << ": " << listing(code);
            // Skips wants without an operand, such as ConvertUnits, where the entry index is not
            // part of what the case states.
            if (want.operand.kind != MathValueKind::None) {
                // Reals are compared exactly, with no tolerance. The other operands, integers and
                // channel indexes, are compared by payload.
                if (want.op == MathOp::PushReal || want.op >= MathOp::ConstMultiply)
                    EXPECT_EQ(code[i].operand.realPayload(), want.operand.realPayload()) << i;
                else
                    EXPECT_EQ(code[i].operand.payload, want.operand.payload) << i;
            }
            // A changed opcode must bring its own handler, or the instruction would say one thing
            // and run another. Calls are left out because their handler depends on the function
            // and not on the opcode.
            if (code[i].op() != MathOp::Call)
                EXPECT_EQ(code[i].handler, MathVM::handlerFor(code[i].op())) << i;
        }
        // Cases marked false check the stream alone, because these programs are not run here.
        if (c.sameValues) {
            std::vector<MathValue> expected;
            std::vector<MathValue> got;
            ASSERT_NO_THROW(expected = values(before));
            ASSERT_NO_THROW(got = values(after));
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t lane = 0; lane < got.size(); ++lane) {
                MathValue e = expected[lane];
                MathValue g = got[lane];
                // Kind and payload must both agree, so an integer 5 in place of a Real 5 would
                // fail even though the numbers are equal.
                EXPECT_EQ(g.kind, e.kind) << lane;
                EXPECT_EQ(g.payload, e.payload) << lane;
            }
        }
    }
}

TEST_F(MathOptimizerTest, TwoLayerScopesStayWholeAndTheirValuesAreNotFolded)
{
    // (layer(1) 2) + 3 and 2 * layer(1) x: the scope lies between the
    // constant and the operator, so only the one-operand forms are made.
    MathProgram program;
    // Seven instructions become six: the push of 3 and the Add merge into ConstAdd at index 4. The
    // value 2 inside the scope is a constant too, but it is not added to 3, as the scope stands
    // between them.
    build(program, {R(1), MathOp::LayerBegin, R(2), MathOp::LayerEnd, R(3), MathOp::Add});
    optimizeMathProgram(program);
    const auto& first = program.instructions();
    ASSERT_EQ(first.size(), 6u) << listing(first);
    EXPECT_EQ(first[3].op(), MathOp::LayerEnd);
    EXPECT_EQ(first[4].op(), MathOp::ConstAdd);
    EXPECT_EQ(first[4].operand.realPayload(), 3.0);

    MathProgram scoped;
    // The leading 2 is removed and becomes the operand of ConstMultiply after the scope, so the
    // rest moves down by one. Index 0 then holds the 1 that selects the layer, which is why that
    // push is checked for 1.0.
    build(scoped, {R(2), R(1), MathOp::LayerBegin, Ch::X, MathOp::LayerEnd, MathOp::Multiply});
    optimizeMathProgram(scoped);
    const auto& second = scoped.instructions();
    ASSERT_EQ(second.size(), 6u) << listing(second);
    EXPECT_EQ(second[0].op(), MathOp::PushReal);
    EXPECT_EQ(second[0].operand.realPayload(), 1.0);
    EXPECT_EQ(second[1].op(), MathOp::LayerBegin);
    EXPECT_EQ(second[3].op(), MathOp::LayerEnd);
    EXPECT_EQ(second[4].op(), MathOp::ConstMultiply);
    EXPECT_EQ(second[4].operand.realPayload(), 2.0);
}

TEST_F(MathOptimizerTest, ReportsWhatABoundProgramCannotHold)
{
    // A pure built-in whose operation fails is run at binding, so its
    // failure comes out of the optimiser; marked position-dependent it is
    // left to the run.
    MathFunction broken("broken", "broken()", machineOperation<&MathVM::opUnresolvedUnits>, 0,
                        korr::String());
    // A copy, so the two functions differ in their flags alone and the different outcomes can come
    // from nothing else.
    MathFunction positional = broken;
    positional.flags = MathFunctionFlags::Position;

    struct Failure
    {
        const char* what;
        // A std::function, because some of the lambdas capture the two functions above and so
        // cannot be plain function pointers.
        std::function<void(MathProgram&)> build;
        // For a program that raises nothing, failureOf gives the text "no failure", so success is
        // compared in the same way as an error.
        const char* message;
    };
    // The underflow cases count values on the stack: Add needs two and finds one, and max is
    // called with 2 arguments on an empty stack. ConstAdd is refused as input although the
    // optimiser itself produces it, so an optimised stream with such a form cannot be passed
    // through a second time.
    const std::vector<Failure> failures = {
        {"a unit left by the unit pass",
         [](MathProgram& p) {
             p.addPush(R(1));
             p.add(MathOp::Units);
         },
         "Unresolved Units."},
        {"an error entry", [](MathProgram& p) { p.add(MathOp::Reserved); },
         "Unhandled Instruction."},
        {"a one-operand form before optimisation",
         [](MathProgram& p) {
             p.addPush(R(1));
             p.add(MathOp::ConstAdd);
         },
         "Unhandled Instruction."},
        {"an operator without operands",
         [](MathProgram& p) {
             p.addPush(R(1));
             p.add(MathOp::Add);
         },
         "Stack underflow error"},
        {"a call with more arguments than values",
         [](MathProgram& p) { p.addCall(*findFunction(builtinFunctionModel(), "max", 2), 2); },
         "Stack underflow error"},
        {"a folded built-in's failure", [&](MathProgram& p) { p.addCall(broken, 0); },
         "Unresolved Units."},
        {"a position built-in is not run", [&](MathProgram& p) { p.addCall(positional, 0); },
         "no failure"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        MathProgram program;
        // These programs have no channels and no time base; the optimiser must find the failures
        // from the stream alone.
        f.build(program);
        program.add(MathOp::ProgramEnd);
        EXPECT_EQ(failureOf([&] { optimizeMathProgram(program); }), f.message);
    }
}

TEST_F(MathOptimizerTest, StopsAtProgramEndAndKeepsACallWithoutOperation)
{
    // It takes no arguments and would otherwise fold like a pure built-in, but there is nothing to
    // run, so the call has to stay.
    MathFunction help("help", "help()", 0, korr::String()); // no operation
    MathProgram program;
    program.addCall(help, 0);
    program.add(MathOp::ProgramEnd);
    program.add(MathOp::Units); // never reached
    // The count covers all three instructions, including the one behind ProgramEnd. Had the
    // optimiser looked at that one, it would have raised "Unresolved Units." as in the test above.
    EXPECT_EQ(optimizeMathProgram(program), 3u);
    EXPECT_EQ(program.instructions()[0].op(), MathOp::Call);
}

// A bare channel to stand as the owner that bind() asks for; it has an empty description and no
// samples.
class Owner : public LogChannel
{
public:
    Owner() : LogChannel(LogChannelInfo::create()) {}

private:
    // Private, so an Owner cannot live on the stack or be deleted directly and has to be held by a
    // LogChannelPtr.
    ~Owner() override = default;
};

// Takes the whole path from text through parsing and binding, to show that bind() itself runs the
// optimiser: the test does not call it, yet finds folded streams.
TEST(MathOptimizerTexts, BindingLeavesTheOptimisedStream)
{
    test::MemoryLog log;
    log.addEvenly("speed", "speed:km/h", 10'000'000, {36, 72});
    log.channels.back().period = 10'000'000;
    // Comes after the channel is added, so that the duration takes it into account.
    log.updateDuration();
    struct Case
    {
        const char* text;
        std::vector<Want> result; // ProgramEnd left out
    };
    // The operands of PushChannel and ConvertUnits are left open, as binding assigns them. In the
    // last case integrate keeps its call despite a constant argument, because it carries state
    // from sample to sample.
    const Case cases[] = {
        {"2 + 3 * 4", {push(R(14))}},
        {"10 - 'speed'", {op(MathOp::PushChannel), form(MathOp::ConstSubtract, 10)}},
        {"'speed' / 0", {op(MathOp::PushChannel), form(MathOp::ConstMultiply, kInf)}},
        {"sqrt(16) + 'speed'", {op(MathOp::PushChannel), form(MathOp::ConstAdd, 4)}},
        {"(1 + 2)[m][km]", {push(R(0.003))}},
        {"5[m]", {push(R(5))}},
        {"'speed'[m/s] * 2",
         {op(MathOp::PushChannel), op(MathOp::ConvertUnits), form(MathOp::ConstMultiply, 2)}},
        {"integrate(1)", {push(R(1)), op(MathOp::Call)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MathProgram program(context());
        ASSERT_TRUE(parseMathProgram(c.text, program, nullptr, context()).ok);
        // Kept in a variable because bind() gets a bare pointer, so the channel stays alive while
        // the program is examined.
        const LogChannelPtr owner(new Owner);
        ASSERT_TRUE(program.bind({LayerEntry(mathtest::openMemorySource(log))}, owner.get(), 0));
        const std::vector<MathInstruction>& code = program.instructions();
        ASSERT_EQ(code.size(), c.result.size() + 1) << listing(code);
        for (std::size_t i = 0; i < c.result.size(); ++i) {
            EXPECT_EQ(code[i].op(), c.result[i].op) << i << ": " << listing(code);
            // Only Real operands are compared; the wanted values of this table that have an
            // operand are all Reals.
            if (c.result[i].operand.kind == MathValueKind::Real)
                EXPECT_EQ(code[i].operand.realPayload(), c.result[i].operand.realPayload()) << i;
        }
        EXPECT_EQ(code.back().op(), MathOp::ProgramEnd);
    }
}

} // namespace mathoptimizertest
