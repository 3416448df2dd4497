// The math program as the parser builds it: name tables, constants, calls
// and their error entries, arities, the unit pass, dispatch, the argument
// ranges of stateful calls and clones.
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"
#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace compiletest {

using lumo::MathInfo;
using lumo::MathInfoPtr;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathRange;
using lumo::MathValue;
using mathtest::context;
using mathtest::failureOf;

// Checks that channel and variable names are stored once, in order of first use and
// case-sensitively, while unit texts get a new entry per push. The instruction operands then carry
// the index into those tables: the second "a" reuses slot 0, but the second "m" is entry 1.
TEST(MathProgramBuild, NameTablesAndPushes)
{
    MathProgram program(context());
    program.setSource("'a' + 'A' + 'a'");
    // The second argument is the offset of the name's token in the source text: 'a' starts at 0,
    // 'A' at 6 and the second 'a' at 12.
    program.pushChannel("a", 0, context());
    program.pushChannel("A", 6, context());
    program.pushOperator(MathOp::Add);
    program.pushChannel("a", 12, context());
    program.pushOperator(MathOp::Add);
    program.pushVariable("$v", 0, context());
    program.pushVariable("x", 0, context());
    program.pushVariable("$v", 0, context());
    program.pushUnits("m", 0, context());
    program.pushUnits("m", 0, context());
    program.pushInteger(-3);
    program.pushUnsigned(7);
    program.pushReal(2.5);

    EXPECT_EQ(program.source(), "'a' + 'A' + 'a'");
    EXPECT_EQ(program.channelNames(), (std::vector<korr::String>{"a", "A"}));
    EXPECT_EQ(program.variableNames(), (std::vector<korr::String>{"$v", "x"}));
    EXPECT_EQ(program.unitTexts(), (std::vector<korr::String>{"m", "m"}));
    EXPECT_EQ(program.variableIndex("x"), 1);
    // A name that was not pushed gives -1, and a difference in case is enough to miss.
    EXPECT_EQ(program.variableIndex("X"), -1);

    const auto& code = program.instructions();
    // The assertion stops the test on a different count, so the loop below cannot read past the 13
    // entries of the expected array.
    ASSERT_EQ(code.size(), 13u);
    const MathValue expected[] = {lumo::operandOf(MathOp::PushChannelSlot, 0),
                                  lumo::operandOf(MathOp::PushChannelSlot, 1),
                                  lumo::operandOf(MathOp::Add),
                                  lumo::operandOf(MathOp::PushChannelSlot, 0),
                                  lumo::operandOf(MathOp::Add),
                                  lumo::operandOf(MathOp::PushVariable, 0),
                                  lumo::operandOf(MathOp::PushVariable, 1),
                                  lumo::operandOf(MathOp::PushVariable, 0),
                                  lumo::operandOf(MathOp::Units, 0),
                                  lumo::operandOf(MathOp::Units, 1),
                                  MathValue::ofInt(-3),
                                  MathValue::ofUInt(7),
                                  MathValue::ofReal(2.5)};
    for (std::size_t i = 0; i < code.size(); ++i) {
        EXPECT_EQ(code[i].operand, expected[i]) << i;
        // Building leaves the handlers null. They are filled by dispatch(), so a program must go
        // through it before a machine runs it.
        EXPECT_EQ(code[i].handler, nullptr) << i;
    }
    EXPECT_TRUE(program.errors().empty());
    EXPECT_FALSE(program.usesLayers());
    // Pushing the opcode is enough to set the flag; no layer record has been added to this
    // program.
    program.pushOperator(MathOp::LayerBegin);
    EXPECT_TRUE(program.usesLayers());
}

// Constants leave no name behind: the value itself becomes the instruction, keeping its kind
// (real, signed or unsigned). The test covers the built-in constants and then the symbols a
// context adds.
TEST(MathProgramBuild, ConstantsResolveToPushes)
{
    auto info = korr::RCPtr<MathInfo>(new MathInfo);
    // Placed at the front of the symbol list with the integer 3, so that a result taken from this
    // entry cannot be confused with the built-in real M_PI.
    info->symbols().insert(info->symbols().begin(), {"PI", MathValue::ofInt(3), {}});
    info->symbols().push_back({"gear_count", MathValue::ofUInt(6), {}});

    MathProgram builtIn;
    // The null context shows that these names resolve without any symbol table. true and false
    // become the integers 1 and 0, not a separate boolean kind.
    builtIn.pushIdentifier("PI", 0, nullptr);
    builtIn.pushIdentifier("true", 3, nullptr);
    builtIn.pushIdentifier("false", 8, nullptr);
    EXPECT_EQ(builtIn.instructions()[0].operand, MathValue::ofReal(M_PI));
    EXPECT_EQ(builtIn.instructions()[1].operand, MathValue::ofInt(1));
    EXPECT_EQ(builtIn.instructions()[2].operand, MathValue::ofInt(0));

    // The context's symbols come first, matched exactly.
    MathProgram own(info);
    own.pushIdentifier("PI", 0, info);
    own.pushIdentifier("gear_count", 3, info);
    // A failed lookup still appends an instruction, a Reserved operand with payload 0. Instruction
    // indices therefore stay in step with the pushes, and the failure is reported through errors()
    // alone.
    own.pushIdentifier("GEAR_COUNT", 14, info);
    EXPECT_EQ(own.instructions()[0].operand, MathValue::ofInt(3));
    EXPECT_EQ(own.instructions()[1].operand, MathValue::ofUInt(6));
    EXPECT_EQ(own.instructions()[2].operand, lumo::operandOf(MathOp::Reserved, 0));
    ASSERT_EQ(own.errors().size(), 1u);
    EXPECT_EQ(own.errors()[0].message, "Undefined constant: 'GEAR_COUNT'.");
}

// A call is one instruction whose operand leads back to the function record through
// calledFunction(). The argument count travels with the call, so two calls of one variadic
// function may differ in arity.
TEST(MathProgramBuild, CallsResolveThroughTheFunctionLibrary)
{
    MathProgram program(context());
    program.pushInteger(1);
    program.pushFunction("abs", 1, 0, context());
    // This reference points into the instruction list, which later pushes can reallocate. Use it
    // only before the next push, as the checks below do.
    const auto& call = program.instructions()[1];
    EXPECT_EQ(call.op(), MathOp::Call);
    // The upper 32 bits of the payload hold the argument count, here 1 for abs with one argument.
    EXPECT_EQ(call.operand.payload >> 32, 1u);
    ASSERT_NE(program.calledFunction(call.operand), nullptr);
    EXPECT_EQ(program.calledFunction(call.operand)->name, "abs");
    // The parameter is an instruction index, not an opcode: 0 is the integer and 1 the call.
    EXPECT_EQ(program.arity(1), 1);
    EXPECT_TRUE(program.callsFunction("abs"));
    EXPECT_FALSE(program.callsFunction("ABS"));

    // A variadic built-in keeps the count of this call.
    program.pushInteger(2);
    program.pushInteger(3);
    program.pushFunction("max", 3, 0, context());
    // The max call is instruction 4, after the integer, abs and two more integers. Its arity comes
    // from the count 3 given to pushFunction.
    EXPECT_EQ(program.arity(4), 3);
    EXPECT_TRUE(program.errors().empty());
}

// Each case causes exactly one build error and checks its position, length and message. Errors are
// collected rather than thrown while building; the unit pass is where they surface as an
// exception.
TEST(MathProgramBuild, ErrorEntriesForWhatDoesNotResolve)
{
    struct Case
    {
        std::function<void(MathProgram&, const MathInfoPtr&)> build;
        bool withContext;
        std::int32_t position;
        // Length of the offending name in characters, so position and length together mark it in
        // the source: 'filter_lp' at 1 covers 9 characters.
        std::int32_t length;
        const char* message;
    } cases[] = {
        {[](MathProgram& p, const MathInfoPtr& i) { p.pushIdentifier("Pi", 4, i); }, true, 4, 2,
         "Undefined constant: 'Pi'."},
        {[](MathProgram& p, const MathInfoPtr& i) { p.pushFunction("nosuch", 0, 2, i); }, true, 2,
         6, "Undefined function: 'nosuch'."},
        {[](MathProgram& p, const MathInfoPtr& i) { p.pushFunction("abs", 2, 0, i); }, true, 0, 3,
         "Invalid number of arguments for function: 'abs'. 1 expected."},
        {[](MathProgram& p, const MathInfoPtr& i) { p.pushFunction("filter_lp", 4, 1, i); }, true,
         1, 9,
         "Invalid number of arguments for function: 'filter_lp'. Between 2 and 3 arguments "
         "expected."},
        {[](MathProgram& p, const MathInfoPtr& i) { p.pushUnits("furlongs", 5, i); }, true, 5, 8,
         "Undefined units: 'furlongs'."},
        // Without a function library a call names an undefined function.
        {[](MathProgram& p, const MathInfoPtr& i) { p.pushFunction("abs", 1, 0, i); }, false, 0, 3,
         "Undefined function: 'abs'."},
    };
    for (const Case& c : cases) {
        const MathInfoPtr info = c.withContext ? context() : MathInfoPtr();
        MathProgram program(info);
        // Just one value is pushed ahead of each case, even for calls claiming 2 or 4 arguments.
        // The arity errors thus come from comparing the claimed count with the function record,
        // not from counting what is on the stack.
        program.pushInteger(1);
        c.build(program, info);
        ASSERT_EQ(program.errors().size(), 1u) << c.message;
        const lumo::MathStatus& status = program.errors()[0];
        EXPECT_FALSE(status.ok);
        EXPECT_EQ(status.position, c.position) << c.message;
        EXPECT_EQ(status.length, c.length) << c.message;
        EXPECT_EQ(status.message, c.message);
        // Unresolved names, wrong argument counts and unknown units all end in the same
        // placeholder instruction.
        EXPECT_EQ(program.instructions().back().operand, lumo::operandOf(MathOp::Reserved, 0));
        // The first error entry is what the unit pass throws.
        program.pushIdentifier("alsoUnknown", 0, info);
        // The order of entry decides, not the position in the text: in the 'Pi' case the first
        // error lies at 4 and the later one at 0, yet the 'Pi' message is thrown.
        EXPECT_EQ(failureOf([&] { program.unitPass(); }), c.message);
    }
}

// Fills the program with a channel, a unit, an error and a layer scope, then checks what survives
// reset(). Instructions, unit texts, errors, called functions and the layer flag go; the channel
// name table stays.
TEST(MathProgramBuild, ResetEmptiesTheProgramButKeepsTheNames)
{
    MathProgram program(context());
    program.pushChannel("a", 0, context());
    program.pushUnits("m", 0, context());
    program.pushFunction("nosuch", 1, 0, context());
    program.pushOperator(MathOp::LayerBegin);
    program.reset();
    EXPECT_TRUE(program.instructions().empty());
    EXPECT_TRUE(program.unitTexts().empty());
    EXPECT_TRUE(program.errors().empty());
    EXPECT_TRUE(program.calledFunctions().empty());
    EXPECT_FALSE(program.usesLayers());
    // After a reset the time base rate reads -1.
    EXPECT_EQ(program.timeBaseRate(), -1.0);
    EXPECT_EQ(program.channelNames().size(), 1u);
}

// Pins the fixed operand count to the numeric opcode values, so inserting or reordering a MathOp
// means updating these ranges too. The loop includes kMathOpCount itself.
TEST(MathProgramArity, ByOpcode)
{
    for (std::int32_t code = 0; code <= lumo::kMathOpCount; ++code) {
        const auto op = static_cast<MathOp>(code);
        // -1 marks a code for which getArity must throw. Codes 0, 1, 2 and 32 and whatever lies
        // above 51 keep it.
        std::int32_t expected = -1;
        if ((code >= 3 && code <= 5) || code == 30 || (code >= 33 && code <= 36) ||
            (code >= 48 && code <= 50))
            expected = 1;
        else if ((code >= 6 && code <= 24) || (code >= 37 && code <= 47))
            expected = 2;
        else if ((code >= 25 && code <= 29) || code == 31 || code == 51)
            expected = 0;
        if (expected >= 0)
            EXPECT_EQ(MathProgram::getArity(op), expected) << code;
        else
            EXPECT_EQ(failureOf([&] { MathProgram::getArity(op); }),
                      "MathProgram::getArity unhandled instruction type")
                << code;
    }
}

// Programs over one layer whose memory source holds channels in units.
class UnitPassFixture : public ::testing::Test
{
protected:
    // "speed" exists in both logs but in km/h in one and m/s in the other, which is what makes
    // per-layer factors differ. "plain" has no unit and is absent from the second log; "unscaled"
    // names a quantity but no unit after the colon.
    void SetUp() override
    {
        log.addEvenly("speed", "speed:km/h", 10'000'000, {36.0, 72.0});
        log.addEvenly("speedMs", "speed:m/s", 10'000'000, {1.0, 2.0});
        log.addEvenly("plain", "", 10'000'000, {1.0, 2.0});
        log.addEvenly("unscaled", "speed:", 10'000'000, {1.0, 2.0});
        log.updateDuration();
        other.addEvenly("speed", "speed:m/s", 10'000'000, {1.0, 2.0});
        other.updateDuration();
    }

    // The program over the layers, one per log.
    void addLayers(MathProgram& program, std::initializer_list<const lumo::test::MemoryLog*> logs)
    {
        // The order of the list is the order of the layers. layerRecord() counts them from 0,
        // while layer numbers in error messages start at 1. A fresh record is built for each log
        // because addLayer takes it by move.
        for (const auto* memory : logs) {
            lumo::MathLayerRecord record;
            record.source = mathtest::openMemorySource(*memory);
            program.addLayer(std::move(record));
        }
    }

    // The programs are locals of the test bodies, so they are destroyed before these fixture
    // members.
    lumo::test::MemoryLog log;
    lumo::test::MemoryLog other;
};

// The unit pass follows the unit of the values on the stack and rewrites each Units instruction to
// ConvertUnits. If the value beneath has a known unit, the operand names a factor table; otherwise
// the text merely labels the value and the operand is kNoUnitFactors.
TEST_F(UnitPassFixture, LabelsAndConversions)
{
    struct Case
    {
        const char* text;
        std::function<void(MathProgram&)> build;
        // The factors of the last ConvertUnits; none for a label.
        bool converts;
        // Multiplies the source value: with 1 / 3.6, 36 km/h becomes 10 m/s.
        double scale;
        double offset;
    } cases[] = {
        {"5[m]",
         [](MathProgram& p) {
             p.pushInteger(5);
             p.pushUnits("m", 1, context());
         },
         false, 1, 0},
        {"'speed'[m/s]",
         [](MathProgram& p) {
             p.pushChannel("speed", 0, context());
             p.pushUnits("m/s", 7, context());
         },
         true, 1 / 3.6, 0},
        {"'speed'[km/h]",
         [](MathProgram& p) {
             // Asking for the unit the value already has still produces a table, with scale 1 and
             // offset 0, and not a label.
             p.pushChannel("speed", 0, context());
             p.pushUnits("km/h", 7, context());
         },
         true, 1, 0},
        {"('speed' > 1)[m]",
         [](MathProgram& p) {
             // A comparison result has no unit, even though its left operand is in km/h, so [m]
             // only labels it.
             p.pushChannel("speed", 1, context());
             p.pushInteger(1);
             p.pushOperator(MathOp::Greater);
             p.pushUnits("m", 13, context());
         },
         false, 1, 0},
        {"abs('speed')[mph]",
         [](MathProgram& p) {
             // The function call drops the unit of its argument. The result of abs is unitless,
             // and [mph] is a label instead of a conversion from km/h.
             p.pushChannel("speed", 4, context());
             p.pushFunction("abs", 1, 0, context());
             p.pushUnits("mph", 12, context());
         },
         false, 1, 0},
        {"(1 + 2)[m][km]",
         [](MathProgram& p) {
             // The first suffix labels the unitless sum as metres, which gives the second one
             // something to convert from: 1 m is 0.001 km.
             p.pushInteger(1);
             p.pushInteger(2);
             p.pushOperator(MathOp::Add);
             p.pushUnits("m", 7, context());
             p.pushUnits("km", 10, context());
         },
         true, 0.001, 0},
        {"'plain'[m]",
         [](MathProgram& p) {
             p.pushChannel("plain", 0, context());
             p.pushUnits("m", 7, context());
         },
         false, 1, 0},
        // A sum in one unit keeps it; a unitless operand takes the other's.
        {"('speed' + 'speed')[m/s]",
         [](MathProgram& p) {
             p.pushChannel("speed", 0, context());
             p.pushChannel("speed", 0, context());
             p.pushOperator(MathOp::Add);
             p.pushUnits("m/s", 0, context());
         },
         true, 1 / 3.6, 0},
        {"(2 * 'speed')[m/s]",
         [](MathProgram& p) {
             p.pushInteger(2);
             p.pushChannel("speed", 0, context());
             p.pushOperator(MathOp::Multiply);
             p.pushUnits("m/s", 0, context());
         },
         true, 1 / 3.6, 0},
        // Two different units give none.
        {"('speed' - 'speedMs')[m/s]",
         [](MathProgram& p) {
             // Both operands are speeds, but km/h and m/s are different units and the pass does
             // not bring them together, so the difference is unitless.
             p.pushChannel("speed", 0, context());
             p.pushChannel("speedMs", 0, context());
             p.pushOperator(MathOp::Subtract);
             p.pushUnits("m/s", 0, context());
         },
         false, 1, 0},
        {"'speed' % 3 [m/s]",
         [](MathProgram& p) {
             // Modulo loses the unit even with a unitless right operand, unlike the multiplication
             // by 2 above.
             p.pushChannel("speed", 0, context());
             p.pushInteger(3);
             p.pushOperator(MathOp::Modulo);
             p.pushUnits("m/s", 0, context());
         },
         false, 1, 0},
    };
    for (const Case& c : cases) {
        MathProgram program(context());
        addLayers(program, {&log});
        c.build(program);
        // The end marker takes the last place, so the instruction of interest is found at size() -
        // 2.
        program.pushOperator(MathOp::ProgramEnd);
        ASSERT_NO_THROW(program.unitPass()) << c.text;
        const auto& last = program.instructions()[program.instructions().size() - 2];
        ASSERT_EQ(last.op(), MathOp::ConvertUnits) << c.text;
        // No Units instruction may survive the pass, including the inner ones of a chain such as
        // [m][km].
        for (const auto& instruction : program.instructions())
            EXPECT_NE(instruction.op(), MathOp::Units) << c.text;
        const auto* table = program.unitFactorTable(last.operand.payload);
        if (!c.converts) {
            EXPECT_EQ(last.operand.payload, MathProgram::kNoUnitFactors) << c.text;
            continue;
        }
        ASSERT_NE(table, nullptr) << c.text;
        // The table has one entry per layer, and this program has one layer.
        ASSERT_EQ(table->size(), 1u) << c.text;
        EXPECT_NEAR(table->front().scale, c.scale, 1e-12) << c.text;
        EXPECT_NEAR(table->front().offset, c.offset, 1e-12) << c.text;
    }
}

// Failures found by the unit pass itself. The build steps record no error in these cases, because
// the mismatch depends on the channels of the layers or, for the unknown unit, because there was
// no context to look it up in.
TEST_F(UnitPassFixture, UnitFailures)
{
    struct Case
    {
        const char* text;
        std::function<void(MathProgram&)> build;
        // Selects the context of the program only; the builders choose what they pass to each push
        // themselves.
        bool withContext;
        const char* message;
    } cases[] = {
        {"'speed'[s]",
         [](MathProgram& p) {
             p.pushChannel("speed", 0, context());
             p.pushUnits("s", 7, context());
         },
         true, "Cannot convert between quantities: [speed] and [time]"},
        {"'unscaled'[m/s]",
         [](MathProgram& p) {
             // The quantity is known but its unit is not, so the message names [speed] where a
             // source unit would stand.
             p.pushChannel("unscaled", 0, context());
             p.pushUnits("m/s", 10, context());
         },
         true,
         "Cannot convert from [speed] to [m/s].  Source unit scaling is not defined in this "
         "project."},
        // Not caught while building without a context.
        {"1[furlongs]",
         [](MathProgram& p) {
             p.pushInteger(1);
             p.pushUnits("furlongs", 1, nullptr);
         },
         false, "Invalid Unit Reference [furlongs]"},
        {"'nosuch'", [](MathProgram& p) { p.pushChannel("nosuch", 0, context()); }, true,
         "Layer '1' does not have a channel named 'nosuch'"},
    };
    for (const Case& c : cases) {
        MathProgram program(c.withContext ? context() : MathInfoPtr());
        addLayers(program, {&log});
        c.build(program);
        program.pushOperator(MathOp::ProgramEnd);
        EXPECT_EQ(failureOf([&] { program.unitPass(); }), c.message) << c.text;
    }

    MathProgram unknownOpcode(context());
    // add() appends the raw opcode without the checks of a build step. The unit pass must reject
    // an opcode it has no rule for instead of skipping it.
    unknownOpcode.add(MathOp::End);
    EXPECT_EQ(failureOf([&] { unknownOpcode.unitPass(); }), "Unhandled Instruction.");
}

// With several layers, one conversion can need different factors on each, so the pass emits
// ConvertUnitsPerLayer with a table indexed by layer. Three programs cover differing factors, the
// stack handling of a scope and a channel missing from one layer.
TEST_F(UnitPassFixture, PerLayerConversions)
{
    // layer(1) 'speed'[m/s] over a layer in km/h and one in m/s.
    MathProgram program(context());
    addLayers(program, {&log, &other});
    // The layer number is an ordinary value on the stack, pushed just before LayerBegin.
    program.pushInteger(1);
    program.pushOperator(MathOp::LayerBegin);
    program.pushChannel("speed", 10, context());
    program.pushUnits("m/s", 17, context());
    program.pushOperator(MathOp::LayerEnd);
    // A constant in a layered program is only labelled.
    program.pushInteger(3);
    program.pushUnits("m", 0, context());
    program.pushOperator(MathOp::Add);
    program.pushOperator(MathOp::ProgramEnd);
    ASSERT_NO_THROW(program.unitPass());

    const auto& code = program.instructions();
    // Index 3 is the rewritten [m/s], after the layer number, LayerBegin and the channel. Index 6
    // further down is the [m] on the constant 3.
    ASSERT_EQ(code[3].op(), MathOp::ConvertUnitsPerLayer);
    const auto* table = program.unitFactorTable(code[3].operand.payload);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), 2u);
    // Entry 0 belongs to the km/h log and entry 1 to the m/s log, which needs no change.
    EXPECT_NEAR((*table)[0].scale, 1 / 3.6, 1e-12);
    EXPECT_EQ((*table)[1].scale, 1.0);
    EXPECT_EQ(code[6].op(), MathOp::ConvertUnits);
    EXPECT_EQ(code[6].operand.payload, MathProgram::kNoUnitFactors);

    // The layer number of a scope leaves the stack with its unit:
    // (5[m] + layer(1) 2)[km] converts metres.
    MathProgram scoped(context());
    addLayers(scoped, {&log, &other});
    // If the layer number stayed on the unit stack, Add would pair it with the scope's value 2
    // instead of with 5[m]. The sum would be unitless and [km] a mere label.
    scoped.pushInteger(5);
    scoped.pushUnits("m", 1, context());
    scoped.pushInteger(1);
    scoped.pushOperator(MathOp::LayerBegin);
    scoped.pushInteger(2);
    scoped.pushOperator(MathOp::LayerEnd);
    scoped.pushOperator(MathOp::Add);
    scoped.pushUnits("km", 20, context());
    scoped.pushOperator(MathOp::ProgramEnd);
    ASSERT_NO_THROW(scoped.unitPass());
    const auto& last = scoped.instructions()[7];
    // The sum is in metres on both layers, yet the layered program still gets the per-layer form,
    // with the same factor in each entry.
    ASSERT_EQ(last.op(), MathOp::ConvertUnitsPerLayer);
    ASSERT_NE(scoped.unitFactorTable(last.operand.payload), nullptr);
    for (const lumo::MathUnitFactors& pair : *scoped.unitFactorTable(last.operand.payload))
        EXPECT_DOUBLE_EQ(pair.scale, 0.001);

    // A channel missing on the second layer fails there.
    MathProgram missing(context());
    addLayers(missing, {&log, &other});
    // The channel exists on layer 1, so the failure depends on the layer 2 selected by the scope.
    missing.pushInteger(2);
    missing.pushOperator(MathOp::LayerBegin);
    missing.pushChannel("plain", 10, context());
    missing.pushOperator(MathOp::LayerEnd);
    missing.pushOperator(MathOp::ProgramEnd);
    EXPECT_EQ(failureOf([&] { missing.unitPass(); }),
              "Layer '2' does not have a channel named 'plain'");
}

// dispatch() gives each instruction the routine that runs it: the machine's handler for an opcode,
// the function's own implementation for a call. Running abs(-2) shows that the result stays an
// integer.
TEST(MathProgramDispatch, HandlersFromOpcodesAndFunctions)
{
    MathProgram program(context());
    program.pushInteger(-2);
    program.pushFunction("abs", 1, 0, context());
    program.pushOperator(MathOp::ProgramEnd);
    // The unit pass goes first and dispatch() second, since the pass can replace opcodes and the
    // handlers have to match the final ones.
    program.unitPass();
    program.dispatch();
    const lumo::MathFunction* abs = program.calledFunction(program.instructions()[1].operand);
    EXPECT_EQ(program.instructions()[0].handler, lumo::MathVM::handlerFor(MathOp::PushInt));
    EXPECT_EQ(program.instructions()[1].handler, abs->implementation);
    lumo::MathVM vm;
    lumo::MathValueBlock result;
    vm.execute(result, program, 1);
    EXPECT_EQ(result.lanes[0], MathValue::ofInt(2));

    // A record without an operation cannot be called.
    MathProgram helpOnly;
    helpOnly.pushInteger(1);
    // addCall takes the function record directly, without a lookup by name. This record holds only
    // a name, a signature, a count and help text, so the missing implementation is noticed at
    // dispatch and not while building.
    helpOnly.addCall(lumo::MathFunction("f", "f(x)", 1, "help"), 1);
    EXPECT_EQ(failureOf([&] { helpOnly.dispatch(); }), "Unresolved function call");
}

// An argument range spans, both ends included, the instructions that compute the arguments of a
// stateful call. The numbers at the ends of the lines are the instruction indices the checks refer
// to.
TEST(MathProgramRanges, ArgumentsOfStatefulCalls)
{
    // 'a' + integrate('a' + 'b') + derivative('b', 3) + abs('a')
    MathProgram program(context());
    program.pushChannel("a", 0, context());
    program.pushChannel("a", 0, context());              // 1
    program.pushChannel("b", 0, context());              // 2
    program.pushOperator(MathOp::Add);                   // 3
    program.pushFunction("integrate", 1, 0, context());  // 4
    program.pushOperator(MathOp::Add);                   // 5
    program.pushChannel("b", 0, context());              // 6
    program.pushInteger(3);                              // 7
    program.pushFunction("derivative", 2, 0, context()); // 8
    program.pushOperator(MathOp::Add);                   // 9
    program.pushChannel("a", 0, context());              // 10
    program.pushFunction("abs", 1, 0, context());        // 11
    program.pushOperator(MathOp::Add);                   // 12
    // integrate(layer(2) 'b' * 2): a layer expression is one argument.
    program.pushInteger(2);                             // 13
    program.pushOperator(MathOp::LayerBegin);           // 14
    program.pushChannel("b", 0, context());             // 15
    program.pushInteger(2);                             // 16
    program.pushOperator(MathOp::Multiply);             // 17
    program.pushOperator(MathOp::LayerEnd);             // 18
    program.pushFunction("integrate", 1, 0, context()); // 19
    program.pushOperator(MathOp::Add);                  // 20
    program.pushOperator(MathOp::ProgramEnd);           // 21
    ASSERT_TRUE(program.errors().empty());
    // Ranges are computed over the finished instruction list, so this comes after the last push.
    program.enterArgumentRanges();

    // The argument of integrate at 4 is the sum ending at 3, whose operands are 1 and 2. For
    // derivative at 8 the range joins both arguments, the channel at 6 and the constant at 7.
    EXPECT_EQ(program.argumentRange(4), (MathRange{1, 3}));
    EXPECT_EQ(program.argumentRange(8), (MathRange{6, 7}));
    // Walking back from the call must cross the whole scope, from LayerEnd at 18 to the layer
    // number at 13. Starting at LayerBegin would leave out the number it consumes.
    EXPECT_EQ(program.argumentRange(19), (MathRange{13, 18}));
    // Index 0 stands for the whole expression, up to but not including ProgramEnd at 21.
    EXPECT_EQ(program.argumentRange(0), (MathRange{0, 20}));
    // A call that keeps no state has no range of its own.
    const MathRange none = program.argumentRange(11);
    // An empty range is expressed as first greater than last, so callers can test for it without a
    // separate flag.
    EXPECT_GT(none.first, none.last);
}

// A clone taken after the unit pass and dispatch has the same operands and handlers, but cursors
// and factor tables of its own. Layer sources and the math info are shared between the two.
TEST_F(UnitPassFixture, CloneIsIndependentAndOwnsItsOperands)
{
    MathProgram program(context());
    addLayers(program, {&log});
    program.setSource("'speed'[m/s] * x");
    const lumo::LogChannelPtr speed = program.layerRecord(0).source->channelByName("speed");
    // Binds the channel directly instead of by name slot, so the operand refers to a cursor held
    // by the program.
    program.add(MathOp::PushChannel, program.bindChannel(speed).payload);
    program.pushUnits("m/s", 8, context());
    program.pushVariable("x", 15, context());
    program.pushOperator(MathOp::Multiply);
    program.pushOperator(MathOp::ProgramEnd);
    program.unitPass();
    program.dispatch();

    const std::unique_ptr<MathProgram> copy = program.clone();
    EXPECT_EQ(copy->source(), program.source());
    EXPECT_EQ(copy->variableNames(), program.variableNames());
    EXPECT_EQ(copy->unitTexts(), program.unitTexts());
    EXPECT_EQ(copy->mathInfo(), program.mathInfo());
    ASSERT_EQ(copy->instructions().size(), program.instructions().size());
    for (std::size_t i = 0; i < program.instructions().size(); ++i) {
        EXPECT_EQ(copy->instructions()[i].operand, program.instructions()[i].operand);
        EXPECT_EQ(copy->instructions()[i].handler, program.instructions()[i].handler);
    }
    // The channel operand reads through the copy's own cursor on the same
    // channel; the conversion operand names the copy's own factors.
    const MathValue channel = program.instructions()[0].operand;
    // The same payload is looked up in both programs, which works only if cloning keeps the
    // numbering of the cursors. Distinct cursors matter because a shared one would tie the reading
    // position of one program to the other.
    lumo::SampleCursor* mine = program.cursorOf({lumo::MathValueKind::Channel, channel.payload});
    lumo::SampleCursor* theirs = copy->cursorOf({lumo::MathValueKind::Channel, channel.payload});
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine->channel(), theirs->channel());
    const auto entry = program.instructions()[1].operand.payload;
    ASSERT_NE(copy->unitFactorTable(entry), nullptr);
    // The entry number is the same in both programs, while the tables behind it are separate
    // objects.
    EXPECT_NE(copy->unitFactorTable(entry), program.unitFactorTable(entry));
    EXPECT_NEAR(copy->unitFactorTable(entry)->front().scale, 1 / 3.6, 1e-12);
    ASSERT_EQ(copy->layerCount(), 1u);
    EXPECT_EQ(copy->layerRecord(0).source, program.layerRecord(0).source);

    // Changing the original leaves the copy alone.
    program.reset();
    // Five instructions remain: channel, conversion, variable, multiplication and end marker. The
    // cursor lookup after it shows that the copy's operand does not depend on what the original
    // released.
    EXPECT_EQ(copy->instructions().size(), 5u);
    EXPECT_NE(copy->cursorOf({lumo::MathValueKind::Channel, channel.payload}), nullptr);
}

} // namespace compiletest
