/*
 * Exercises the formula compiler and evaluator from text to result, covering arithmetic, inputs,
 * error reporting, nesting limits, object references, axis interpolation and system constants.
 * Most checks go through two helpers: value() compiles text that must succeed and evaluates it,
 * and failure() compiles text that must fail and hands back its message. Tests that need state
 * across calls, such as changed inputs or the lists of references and used names, hold a
 * FormulaA2L themselves. Object tests build a Definition, whose context leads the compiler to the
 * objects and whose calibration memory supplies their values. Compilation must come before
 * evaluation, while inputs and memory may change between evaluations without compiling again.
 */
#include "ecu/formula/FormulaA2L.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/tests/FakeFormulaContext.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace formula_a2l_test {

using namespace vellora;
using korr::parsers::ErrorCode;
using korr::parsers::ListReporter;
using vellora::test::MemoryCalibration;
using vellora::testing::FakeFormulaContext;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Compiles (which must succeed) and evaluates with number inputs.
double value(const std::string& text, std::vector<double> inputs = {},
             FormulaContext* context = nullptr)
{
    // A new formula per call, so neither a program nor inputs carry over from one table row to the
    // next.
    FormulaA2L formula;
    // Inputs are set before compile(), which leaves them in place; they are numbered in the order
    // given, so {3, 4} makes X1 = 3 and X2 = 4.
    for (double v : inputs)
        formula.inputs().push_back(FormulaCell::makeNumber(v));
    ListReporter reporter;
    // The result is kept and checked with EXPECT because ASSERT macros cannot be used in a
    // function that returns a value. After a failed compilation evaluate() returns NaN, which also
    // fails an equality check in the caller.
    const bool ok = formula.compile(korr::String::fromUtf8(text), context, &reporter);
    EXPECT_TRUE(ok) << text << ": "
                    << (reporter.records.empty() ? std::string("no message")
                                                 : reporter.records.front().message);
    return formula.evaluate();
}

// The first message of a compilation that must fail.
korr::parsers::ParseError failure(const std::string& text, FormulaContext* context = nullptr)
{
    FormulaA2L formula;
    ListReporter reporter;
    EXPECT_FALSE(formula.compile(korr::String::fromUtf8(text), context, &reporter)) << text;
    // A failed compilation must leave no program behind, and evaluating without one gives NaN
    // instead of throwing.
    EXPECT_FALSE(formula.hasProgram()) << text;
    EXPECT_TRUE(std::isnan(formula.evaluate())) << text;
    EXPECT_FALSE(reporter.ok);
    // front() on an empty vector is undefined, so a missing message is recorded as a test failure
    // and a default error is returned.
    if (reporter.records.empty()) {
        ADD_FAILURE() << text << ": no message";
        return {};
    }
    EXPECT_EQ(reporter.records.size(), 1u) << text << ": the first message ends the compilation";
    return reporter.records.front();
}

// Rows are chosen so that a wrong grouping changes the result. "2 - 3 - 4" is -5 from the left but
// would be 3 from the right, and "1 | 2 ^ 3 & 1" is 3 because & binds first (1), then ^ (3), then
// |; plain left to right it would be 0.
TEST(FormulaA2LTest, OperatorsAndLiterals)
{
    // Some rows pin less obvious rules: % works on fractions and keeps the sign of the left
    // operand, bit operators truncate toward zero (-2.9 gives -2), text after a complete
    // expression is ignored ("1 2" is 1), and hex, phy, min and max pass a plain number through.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"2 - 3 - 4", -5},
        {"16 / 4 / 2", 2},
        {"1 ? 2 : 0 ? 3 : 4", 2},
        {"0 ? 2 : 1 ? 3 : 4", 3},
        {"0 ? 2 : 0 ? 3 : 4", 4},
        {"1 ? 0 ? 5 : 6 : 7", 6},
        {"7 % 3", 1},
        {"-7 % 3", -1},
        {"7.5 % 2", 1.5},
        {"5 / 0", kInf},
        {"-5 / 0", -kInf},
        {"1 << 4", 16},
        {"-16 >> 2", -4},
        {"6 & 3", 2},
        {"6 ^ 3", 5},
        {"2.9 | 0", 2},
        {"-2.9 | 0", -2},
        {"!0", 1},
        {"!5", 0},
        {"!!7", 1},
        {"--3", 3},
        {"+-+3", -3},
        {"3 > 2 && 0", 0},
        {"0 || 2", 1},
        {"2 >= 2", 1},
        {"2 <= 1", 0},
        {"1 != 1", 0},
        // Precedence between the levels.
        {"1 | 2 ^ 3 & 1", 3},
        {"1 == 1 & 2", 0},
        {"1 + 2 << 1", 6},
        {"1 < 2 == 1", 1},
        {"2 * 3 % 4", 2},
        {"1 || 0 && 0", 1},
        {"-2 * -3", 6},
        // Literals and what follows a complete expression.
        {"0x1F", 31},
        {"0X10", 16},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"1.5.2", 1.5},
        {"1 2", 1},
        {"1 /* one */ + 2 // and the rest", 3},
        // Functions.
        {"atan2(1, 0)", std::numbers::pi / 2},
        {"pow(2, 10)", 1024},
        {"sqrt(16)", 4},
        {"abs(-3)", 3},
        {"log10(1000)", 3},
        {"exp(0) + cos(0) + sin(0)", 2},
        {"hex(5) + phy(6) + min(7) + max(8)", 26},
    };
    // EXPECT_DOUBLE_EQ tolerates a few units in the last place, which the library functions need,
    // and still accepts equal infinities.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(value(c.text), c.expected) << c.text;
    // NaN equals nothing, itself included, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(value("0 / 0")));
}

// Doubles truncated to integers and shift counts outside 0 to 63 have
// defined results.
TEST(FormulaA2LTest, IntegerConversionsAreDefined)
{
    // The rules behind the rows: NaN converts to 0, so "3 << (0 / 0)" stays 3; values beyond 64
    // bits stop at the nearest limit, so 1e300 becomes the largest integer, whose low bit is 1,
    // and -1e300 the smallest, whose low bit is 0. A negative count shifts the other way ("8 <<
    // -2" is 2), a fractional count is truncated, and a right shift by 64 or more leaves just the
    // sign: 0 or -1.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"1 << 63", -9223372036854775808.0},
        {"1 << 64", 0},
        {"1 << 1000", 0},
        {"1 << 1e300", 0},
        {"8 << -2", 2},
        {"8 >> -2", 32},
        {"1 >> 64", 0},
        {"-1 >> 100", -1},
        {"-8 >> 1.9", -4},
        {"(0 / 0) | 5", 5},
        {"1e300 & 1", 1},
        {"-1e300 & 1", 0},
        {"(1 / 0) ^ 0", 9223372036854775807.0},
        {"3 << (0 / 0)", 3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(value(c.text), c.expected) << c.text;
}

// Two ways to read an input: X1 counts from one and plain X means X1, while arg() counts from zero
// and truncates its index, so arg(1.9) is the second input.
TEST(FormulaA2LTest, InputVariables)
{
    EXPECT_EQ(value("X1 + X2", {3, 4}), 7);
    EXPECT_EQ(value("X * 2", {3, 4}), 6);
    EXPECT_EQ(value("X2 - X", {3, 4}), 1);
    EXPECT_EQ(value("arg(1)", {3, 4}), 4);
    EXPECT_EQ(value("arg(1.9)", {3, 4}), 4);
    // arg() outside the inputs gives 0, unlike an X variable, which throws.
    EXPECT_EQ(value("arg(5)", {3, 4}), 0);
    EXPECT_EQ(value("arg(-1)", {3, 4}), 0);

    FormulaA2L formula;
    ListReporter reporter;
    // Compiling does not compare the variable number with the inputs present; that check comes at
    // evaluation.
    ASSERT_TRUE(formula.compile("X3", nullptr, &reporter));
    formula.inputs() = {FormulaCell::makeNumber(1), FormulaCell::makeNumber(2)};
    // Caught by hand because EXPECT_THROW checks the type but not the message.
    try {
        formula.evaluate();
        ADD_FAILURE() << "X3 of two inputs evaluated";
    } catch (const FormulaA2LVMException& e) {
        EXPECT_EQ(e.message(), "Input variable index out of range");
    }
    // The program stays and evaluates once the input exists; an input may
    // stand for another one.
    formula.inputs().push_back(FormulaCell::makeInput(0));
    // makeInput() counts from zero, so the third input refers to the first, whose value is 1.
    EXPECT_EQ(formula.evaluate(), 1);
    // Inputs that stand for each other in a circle fail instead of hanging.
    formula.inputs()[0] = FormulaCell::makeInput(2);
    // X3 now refers to the first input and the first input back to the third, so following the
    // references would never reach a number.
    EXPECT_THROW(formula.evaluate(), FormulaA2LVMException);
}

// evaluate() runs a lowered form of arithmetic programs; it gives the same
// doubles, bit for bit (any NaN counting as NaN), as the cell-by-cell
// reference, and leaves the reference to answer inputs that are no plain
// numbers.
TEST(FormulaA2LTest, LoweredEvaluationMatchesTheReference)
{
    struct Case
    {
        const char* text;
        // Whether hasFastCode() must be true for the text. If a row that should be lowered lost
        // its fast form, the two results would still agree, so the comparison alone would not show
        // it.
        bool lowered;
    } cases[] = {
        {"-(X1 - 2) * 3 + X2 / 4", true},
        {"2 * 3 + X1 - (4 - 1)", true},
        {"X1 / 4 + X1 / -0.5 + X1 / 0", true},
        {"X1 / 3 + X1 / 10", true},
        {"X1 / 1e-310", true},
        {"X2 / 8e307 + X2 / 4.9e-324 + 1 / X3", true},
        {"-(0 / 0) + X1", true},
        {"X3 ? X1 : X2", true},
        {"1 + (X1 > 0 ? X1 : -X1) * 2", true},
        {"X3 ? 1 : X2 < 0 ? 2 : 3", true},
        {"(X1 ? 2 : 3) + (X3 ? 4 : 5)", true},
        {"!X1 + !0 + !!X2 - -X1", true},
        {"X1 % 2 + X2 % X1 + 7 % 3", true},
        {"X1 << 2 | X2 & 7 ^ 1 | (X2 >> 1) | 1 << 70", true},
        {"X1 && X3 || X2 == X1 || X1 != 1 || X2 <= X1 || X2 >= 3", true},
        {"sin(X1) + pow(X2, 2) + atan2(1, X1) + sqrt(2) + pow(2, 0.5) + log(X3)", true},
        {"hex(X1) + phy(2) + min(X2) + max(X1 * 2)", true},
        {"arg(X3) + arg(1) + arg(9) + arg(-1) + arg(1.5)", true},
        {"X1", true},
        {"X9", true},
        {"7", true},
        {"interp(1, 2)", false},
    };
    // The plain numbers include fractions without an exact binary form, a tiny value, negative
    // zero, infinity and NaN, where a rewritten division or a folded constant would show a
    // difference. X9 is out of range in all of these sets, so that row compares the errors.
    const std::vector<std::vector<FormulaCell>> inputSets = {
        {FormulaCell::makeNumber(3), FormulaCell::makeNumber(-4.5), FormulaCell::makeNumber(0)},
        {FormulaCell::makeNumber(0.7), FormulaCell::makeNumber(1e-300),
         FormulaCell::makeNumber(1.1)},
        {FormulaCell::makeNumber(-0.0), FormulaCell::makeNumber(kInf),
         FormulaCell::makeNumber(std::numeric_limits<double>::quiet_NaN())},
        // Inputs standing for other inputs, a cell of no value, too few.
        {FormulaCell::makeInput(2), FormulaCell::makeNumber(5), FormulaCell::makeNumber(1)},
        {FormulaCell::makeNumber(1), FormulaCell(), FormulaCell::makeNumber(2)},
        {FormulaCell::makeNumber(1)},
    };
    // Turns a result or an exception into one string, so that both ways of evaluating can be
    // compared with a single check, and must also fail with the same message.
    const auto outcome = [](FormulaA2LProgram& program, bool reference) {
        try {
            // Comparing the bit patterns tells -0.0 from 0.0, which == would treat as equal.
            const double v = reference ? program.evaluateReference() : program.evaluate();
            // Which NaN comes of two is the compiler's choice of operand order.
            return std::isnan(v) ? std::string("NaN")
                                 : std::to_string(std::bit_cast<std::uint64_t>(v));
        } catch (const FormulaA2LVMException& e) {
            return "error " + e.message().toUtf8();
        }
    };
    for (const Case& c : cases) {
        FormulaA2L formula;
        ListReporter reporter;
        ASSERT_TRUE(formula.compile(c.text, nullptr, &reporter)) << c.text;
        // Checked once per text, before any inputs are set: having fast code is a property of the
        // program, not of its inputs.
        EXPECT_EQ(formula.program()->hasFastCode(), c.lowered) << c.text;
        for (const auto& inputs : inputSets) {
            // The compiled program sees the inputs assigned here, so one compilation serves all
            // the sets.
            formula.inputs() = inputs;
            EXPECT_EQ(outcome(*formula.program(), false), outcome(*formula.program(), true))
                << c.text << " with " << inputs.size() << " inputs";
        }
    }
}

// Compiled without a context, so object lookups find nothing. Function names are case sensitive
// ("Sin" is unknown), a tab in a quoted name is printed as '?', and an unknown system constant is
// reported as a missing expression at the closing parenthesis rather than as an unknown name.
TEST(FormulaA2LTest, CompileErrors)
{
    struct Case
    {
        const char* text;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {"", ErrorCode::UnexpectedSymbol, "Expected Expression"},
        {"1 +", ErrorCode::UnexpectedSymbol, "Expected Expression"},
        {"(1", ErrorCode::UnexpectedSymbol, "Expected RightParen"},
        {"1 ? 2", ErrorCode::UnexpectedSymbol, "Expected Colon"},
        {"sin", ErrorCode::UnexpectedSymbol, "Expected ArgumentList"},
        {"2 * )", ErrorCode::UnexpectedSymbol,
         "Unexpected symbol: RightParen \")\". Expected Expression"},
        {"12abc", ErrorCode::Syntax, "Invalid character in numeric literal"},
        {"X0", ErrorCode::Syntax, "Invalid input variable: X0"},
        {"X99999999999", ErrorCode::Syntax, "Invalid input variable: X99999999999"},
        {"0x", ErrorCode::Syntax, "Invalid number: 0x"},
        {"99999999999999999999", ErrorCode::Syntax, "Invalid number: 99999999999999999999"},
        {"sqrt(4, 5)", ErrorCode::Syntax, "Too many arguments for function: sqrt"},
        {"pow(2)", ErrorCode::Syntax, "Too few arguments for function: pow"},
        {"foo(1)", ErrorCode::UndeclaredIdentifier, "Unknown function: foo"},
        {"Sin(1)", ErrorCode::UndeclaredIdentifier, "Unknown function: Sin"},
        {"option('Missing')", ErrorCode::UndeclaredIdentifier,
         "OptionReference not found: 'Missing'"},
        {"map(\"a\tb\")", ErrorCode::UndeclaredIdentifier, "MapReference not found: 'a?b'"},
        {"sysc(NOPE)", ErrorCode::UnexpectedSymbol,
         "Unexpected symbol: RightParen \")\". Expected Expression"},
    };
    for (const Case& c : cases) {
        const auto error = failure(c.text);
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
    // Lines and columns count from one: foo stands on the second line after two spaces, hence
    // column 3.
    const auto located = failure("1 +\n  foo(2)");
    EXPECT_EQ(located.location.line, 2u);
    EXPECT_EQ(located.location.column, 3u);
}

// With a null reporter the kind of error decides the exception type, so a caller can tell bad
// syntax, a missing symbol and an unknown name apart.
TEST(FormulaA2LTest, WithoutReporterTheFirstErrorIsThrown)
{
    using korr::parsers::lang_formula_a2l::Symbol;
    FormulaA2L formula;
    EXPECT_THROW(formula.compile("X0", nullptr, nullptr), korr::parsers::SyntaxError);
    EXPECT_THROW(formula.compile("1 +", nullptr, nullptr),
                 korr::parsers::ExpectedSymbolError<Symbol>);
    EXPECT_THROW(formula.compile("foo(1)", nullptr, nullptr), korr::parsers::ErrorException);
    // A compilation that throws leaves no program either, and the same formula can compile again
    // afterwards.
    EXPECT_FALSE(formula.hasProgram());
    EXPECT_TRUE(formula.compile("1", nullptr, nullptr));
    EXPECT_TRUE(formula.hasProgram());
    // reset() returns the formula to the state without a program, in which evaluation gives NaN.
    formula.reset();
    EXPECT_FALSE(formula.hasProgram());
    EXPECT_TRUE(std::isnan(formula.evaluate()));
}

// Nesting is bounded so that hostile text cannot exhaust the stack.
TEST(FormulaA2LTest, NestingIsBounded)
{
    const int bound = FormulaA2L::kMaxNesting;
    // The whole formula is one level, each parenthesis one more.
    const int inside = bound - 1;
    // The deepest nesting that must still compile; a smaller limit in practice would fail here.
    EXPECT_EQ(value(std::string(std::size_t(inside), '(') + "1" + std::string(std::size_t(inside), ')')), 1);
    // The parentheses are left unclosed on purpose: the nesting error has to come before the
    // parser could miss a closing one.
    const std::string deep(100000, '(');
    auto error = failure(deep + "1");
    EXPECT_EQ(error.code, ErrorCode::Syntax);
    // rfind() with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(error.message.rfind("Expression nested too deeply", 0), 0u) << error.message;
    // Prefix operators nest without any parentheses, so they need the same bound.
    EXPECT_EQ(failure(std::string(100000, '-') + "1").code, ErrorCode::Syntax);
    EXPECT_EQ(failure(std::string(100000, '!') + "1").code, ErrorCode::Syntax);
    // Each conditional stands in the last branch of the one before it, so a flat looking chain is
    // as deep as it is long.
    std::string chain;
    for (int i = 0; i < 100000; ++i)
        chain += "1 ? 2 : ";
    EXPECT_EQ(failure(chain + "3").code, ErrorCode::Syntax);
    std::string calls;
    for (int i = 0; i < 100000; ++i)
        calls += "abs(";
    EXPECT_EQ(failure(calls + "1").code, ErrorCode::Syntax);
    // Signs count as levels just as parentheses do, and an odd number of them leaves -1.
    EXPECT_EQ(value(std::string(std::size_t(inside), '-') + "1"), inside % 2 ? -1 : 1);
}

// ---- Objects of a definition ----

struct Definition
{
    // Members are initialised in declaration order and destroyed in reverse, so vdf must stay
    // ahead of cal and context, which keep its address.
    Vdf vdf;
    MemoryCalibration cal{0, 0x1000, &vdf};
    // Its own calibration pointer stays null; the values come from cal, which the constructor
    // attaches to vdf.
    FakeFormulaContext context{&vdf};
    Option* mode = nullptr;
    Parameter* speed = nullptr;
    Table* rising = nullptr;
    Table* falling = nullptr;
    Map* grid = nullptr;

    Definition()
    {
        vdf.attachCalibration(&cal);
        mode = vdf.createOption();
        mode->setName("Mode");
        mode->setDataType(11);
        mode->setAddress(0x10, 1);
        cal.poke(0x10, {3});

        speed = vdf.createParameter();
        speed->setName("Speed");
        speed->setDataType(11);
        speed->setAddress(0x20, 1);
        // The factor keeps raw and physical values apart: the stored 5 reads as 10, so hex() and
        // phy() cannot be confused unnoticed.
        speed->setFactor(2);
        cal.poke(0x20, {5});

        // Values equal to their positions, so interpolation shows positions.
        rising = table("Rising", 0x30, 0, 10);
        // A negative step gives the axis points 20, 10, 0, the descending case of the axis lookup.
        falling = table("Falling", 0x40, 20, -10);

        grid = vdf.createMap();
        grid->setName("Grid");
        grid->setDataType(11);
        grid->setAddress(0x50, 1);
        for (int i = 0; i < 2; ++i) {
            grid->axisObject(i).setCount(2);
            // Both axes have the points 0 and 1, so a coordinate is also the cell position.
            grid->axisObject(i).setStartAndStep(0, 1);
        }
        // The second axis runs fastest in memory: position (0, 1) holds 10 and (1, 0) holds 20.
        cal.poke(0x50, {0, 10, 20, 30});
    }

    // Makes a table of three cells holding 0, 1, 2 over an axis of start, start + step and start +
    // 2 x step. Callers choose addresses whose bytes do not overlap those of other objects.
    Table* table(const char* name, std::uint32_t address, double start, double step)
    {
        Table* t = vdf.createTable();
        t->setName(name);
        t->setDataType(11);
        t->setAddress(address, 1);
        t->xAxis().setCount(3);
        t->xAxis().setStartAndStep(start, step);
        cal.poke(address, {0, 1, 2});
        return t;
    }
};

TEST(FormulaA2LTest, ObjectValuesAndReferences)
{
    Definition d;
    EXPECT_EQ(value("option('Mode') * 2", {}, &d.context), 6);
    EXPECT_EQ(value("channel(\"Speed\")", {}, &d.context), 10);
    EXPECT_EQ(value("phy(channel('Speed'))", {}, &d.context), 10);
    EXPECT_EQ(value("hex(channel('Speed'))", {}, &d.context), 5);
    // The smallest cell is 0 and the largest 30.
    EXPECT_EQ(value("min(map('Grid')) + max(map('Grid'))", {}, &d.context), 30);
    EXPECT_EQ(value("max(table('Falling'))", {}, &d.context), 2);
    // Not a table: the lookup is by kind.
    EXPECT_EQ(failure("table('Mode')", &d.context).message, "TableReference not found: 'Mode'");

    FormulaA2L formula;
    formula.inputs().push_back(FormulaCell::makeObject(d.speed));
    // Starts with an unrelated entry to show that compile() replaces the list instead of appending
    // to it.
    std::vector<FormulaUsedName> used{{FormulaUsedName::Kind(7), "stale", {}}};
    ListReporter reporter;
    ASSERT_TRUE(formula.compile("X1 + option('Mode') + option('Mode') + hex(table('Rising'))",
                                &d.context, &reporter, &used));
    // Speed gives its physical value 10 through X1, Mode gives 3 twice, and the table counts with
    // its first cell, 0.
    EXPECT_EQ(formula.evaluate(), 10 + 3 + 3 + 0);
    // An object is listed once however often the formula names it. The object passed as an input
    // comes first, then those in the text in order of appearance; an index past the end gives
    // null.
    ASSERT_EQ(formula.referencedObjectCount(), 3);
    EXPECT_EQ(formula.referencedObject(0), d.speed);
    EXPECT_EQ(formula.referencedObject(1), d.mode);
    EXPECT_EQ(formula.referencedObject(2), d.rising);
    EXPECT_EQ(formula.referencedObject(3), nullptr);
    // Used names, by contrast, keep repeats: Mode, Mode, hex, Rising. The word option itself is
    // not listed.
    ASSERT_EQ(used.size(), 4u);
    EXPECT_EQ(used[0].name, "Mode");
    EXPECT_EQ(used[0].kind, FormulaUsedName::Kind::ObjectOrFunction);
    // Column 13 is the opening quote of the first 'Mode', not the start of the word option.
    EXPECT_EQ(used[0].location.column, 13u);
    EXPECT_EQ(used[2].name, "hex");
    EXPECT_EQ(used[3].name, "Rising");
    // The value follows the calibration.
    d.cal.poke(0x10, {4});
    // Evaluated again without compiling, so the program must read memory at evaluation and not
    // keep the value found while compiling.
    EXPECT_EQ(formula.evaluate(), 10 + 4 + 4 + 0);

    // A context without a definition finds nothing.
    FakeFormulaContext empty;
    EXPECT_EQ(failure("option('Mode')", &empty).code, ErrorCode::UndeclaredIdentifier);
}

TEST(FormulaA2LTest, AxisLookupAndInterpolation)
{
    Definition d;
    // A coordinate between two points is weighted by distance: 15 on the falling axis lies halfway
    // between 20 and 10, giving 0.5. Coordinates beyond either end stop at the end cell, and NaN
    // lands on the last one. In the middle of the map the result is the mean of 0, 10, 20 and 30,
    // which is 15.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        // Rising axis 0, 10, 20.
        {"interp(table('Rising'), 5)", 0.5},
        {"interp(table('Rising'), -3)", 0},
        {"interp(table('Rising'), 25)", 2},
        {"interp(table('Rising'), 10)", 1},
        {"interp(table('Rising'), 0 / 0)", 2},
        // Falling axis 20, 10, 0.
        {"interp(table('Falling'), 15)", 0.5},
        {"interp(table('Falling'), 25)", 0},
        {"interp(table('Falling'), -1)", 2},
        {"interp(table('Falling'), 5)", 1.5},
        // 2 x 2 map 0, 10 / 20, 30.
        {"interp(map('Grid'), 0.5, 0.5)", 15},
        {"interp(map('Grid'), 1, 0)", 20},
        {"interp(map('Grid'), 0, 1)", 10},
        {"interp(map('Grid'), 7, 7)", 30},
        // Axes the object lacks count as position 0.
        {"interp(table('Rising'), 5, 99)", 0.5},
        // An object with axes alone: looked up at its axes' first values.
        {"table('Rising')", 0},
        {"map('Grid')", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(value(c.text, {}, &d.context), c.expected) << c.text;

    // An object without any coordinate is refused while compiling.
    EXPECT_EQ(failure("interp(table('Rising'))", &d.context).message,
              "Too few arguments for function: interp");
    FormulaA2L formula;
    ListReporter reporter;
    // Arguments are not checked for kind while compiling, so a number in place of the object is
    // found at evaluation.
    ASSERT_TRUE(formula.compile("interp(1, 2)", &d.context, &reporter));
    try {
        formula.evaluate();
        ADD_FAILURE();
    } catch (const FormulaA2LVMException& e) {
        EXPECT_EQ(e.message(), "Object reference is null");
    }
    // Compiling again replaces the previous program. Six coordinates compile but fail at
    // evaluation, whereas the single surplus one in the table above was ignored.
    ASSERT_TRUE(formula.compile("interp(map('Grid'), 1, 2, 3, 4, 5, 6)", &d.context, &reporter));
    try {
        formula.evaluate();
        ADD_FAILURE();
    } catch (const FormulaA2LVMException& e) {
        EXPECT_EQ(e.message(), "Too many arguments for interp");
    }
}

TEST(FormulaA2LTest, SystemConstants)
{
    Definition d;
    // FOUR ends in a line comment to show that it stops with the constant's own text: the "+ 1"
    // after sysc(FOUR) still counts, giving 2 * 2 + 1 = 5.
    d.context.constants = {
        {"TWO", "2"},
        {"FOUR", "sysc(TWO) * sysc(TWO) // squared"},
        {"MODE", "option('Mode')"},
        {"SELF", "1 + sysc(SELF)"},
        {"PING", "sysc(PONG)"},
        {"PONG", "sysc(PING)"},
        {"BROKEN", "1 +"},
        {"TRAILING", "1 2"},
    };
    EXPECT_EQ(value("sysc(FOUR) + 1", {}, &d.context), 5);
    // The second constant follows a complete expression and is ignored, as in "1 2".
    EXPECT_EQ(value("sysc(TWO)sysc(TWO)", {}, &d.context), 2);

    FormulaA2L formula;
    std::vector<FormulaUsedName> used;
    ListReporter reporter;
    ASSERT_TRUE(formula.compile("sysc(MODE) + sysc(MODE)", &d.context, &reporter, &used));
    EXPECT_EQ(formula.evaluate(), 6);
    EXPECT_EQ(formula.referencedObjectCount(), 1);
    // Both inclusions are recorded along with the name inside them: MODE, Mode, MODE, Mode. The
    // object itself is still referenced once.
    ASSERT_EQ(used.size(), 4u);
    EXPECT_EQ(used[0].kind, FormulaUsedName::Kind::SystemConstant);
    EXPECT_EQ(used[0].name, "MODE");
    EXPECT_EQ(used[1].kind, FormulaUsedName::Kind::ObjectOrFunction);
    EXPECT_EQ(used[1].name, "Mode");

    // One constant includes itself directly, the other by way of a second one; both must end in an
    // error while compiling.
    for (const char* text : {"sysc(SELF)", "sysc(PING)"}) {
        const auto error = failure(text, &d.context);
        EXPECT_EQ(error.code, ErrorCode::ExecutionError) << text;
        EXPECT_EQ(error.message,
                  "Too many system constants included, possible infinite recursion");
    }
    EXPECT_EQ(failure("sysc(BROKEN)", &d.context).message, "Expected Expression");
    // Trailing text, ignored at the end of a whole formula, is an error inside a constant.
    EXPECT_EQ(failure("sysc(TRAILING)", &d.context).code, ErrorCode::UnexpectedSymbol);
    EXPECT_EQ(failure("sysc(TWO", &d.context).code, ErrorCode::UnexpectedSymbol);

    // Constants that double at every level stop at the inclusion limit.
    for (int i = 0; i < 20; ++i)
        d.context.constants["D" + std::to_string(i)] =
            "sysc(D" + std::to_string(i + 1) + ") + sysc(D" + std::to_string(i + 1) + ")";
    // Ends the chain. D0 would need 2^20 copies of this constant although nothing in it is
    // circular, so a bound on depth alone would not stop it.
    d.context.constants["D20"] = "1";
    EXPECT_EQ(failure("sysc(D0)", &d.context).code, ErrorCode::ExecutionError);
    // Half the chain must still compile: D10 expands to 2^10 = 1024 ones, taking 1 + 2 + 4 + ... +
    // 1024 = 2047 inclusions, so the limit cannot be lower than that.
    EXPECT_EQ(value("sysc(D10)", {}, &d.context), 1024);
}

} // namespace formula_a2l_test
