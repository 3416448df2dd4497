/*
 * Follows an expression from a logger's token list to math text. The parser turns tokens into
 * nodes on the stack of a builder, and the printer walks that tree and writes a script the math
 * compiler accepts. The helpers give each check a fresh builder, so no state passes from one case
 * to the next. Errors come in two ways that callers must tell apart: syntax errors and unprintable
 * nodes throw, while a missing operand on the stack is returned as a failed status.
 */
#include "analysis/math/LoggerExpression.h"

#include "analysis/math/MathBuiltinHooks.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace lumo {
namespace {

using Tokens = std::vector<LoggerToken>;

// Channels share the kind field with the other tokens: channel n is the kind -n, so 0 and below
// are channels and the positive kinds are numbers, operators and functions.
LoggerToken ch(int number)
{
    return {-number, 0};
}
LoggerToken num(double value)
{
    // The operand holds the bit pattern of the double, not a converted integer, so fractions,
    // infinities and NaN pass through unchanged.
    return {loggertoken::kNumber, std::bit_cast<std::uint64_t>(value)};
}
LoggerToken tok(std::int32_t kind)
{
    return {kind, 0};
}

const LoggerToken kAdd = tok(1), kSub = tok(2), kMul = tok(3), kDiv = tok(4), kOpen = tok(5),
                  kClose = tok(6), kComma = tok(7), kFill = tok(24);
// The kind of kPow has two readings, chosen by position: after a term it is the binary operator,
// and where a term is expected it starts a call with two arguments in brackets.
const LoggerToken kSin = tok(19), kPow = tok(18), kMin = tok(25), kMax = tok(26),
                  kDerivative = tok(40), kFilterAvg = tok(43), kPi = tok(17);

// The tree as text: "c0" a channel, numbers as written, operators and calls
// with their children in brackets.
std::string dump(const LoggerExprNode& node)
{
    switch (node.opcode) {
    case MathOp::PushReal: {
        std::string text = std::to_string(std::bit_cast<double>(node.operand));
        // std::to_string writes six decimals, so the zeros are cut, then a bare point: 0.500000
        // gives "0.5", and 5.000000 gives "5." and then "5".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }
    case MathOp::PushVariable:
        return "c" + std::to_string(node.operand);
    // Leaves have returned above; what is left has children and is written below.
    default:
        break;
    }
    std::string text;
    switch (node.opcode) {
    case MathOp::Add:
        text = "Add";
        break;
    case MathOp::Subtract:
        text = "Sub";
        break;
    case MathOp::Multiply:
        text = "Mul";
        break;
    case MathOp::Divide:
        text = "Div";
        break;
    case MathOp::Power:
        text = "Pow";
        break;
    case MathOp::Negate:
        text = "Neg";
        break;
    case MathOp::Call:
        text = node.name.toUtf8();
        break;
    default:
        text = "?";
    }
    text += "[";
    for (std::size_t i = 0; i < node.children.size(); ++i)
        text += (i ? ", " : "") + dump(*node.children[i]);
    return text + "]";
}

std::string parsed(const Tokens& tokens)
{
    LoggerExprBuilder builder;
    const MathStatus status = parseLoggerExpression(tokens, builder);
    EXPECT_TRUE(status.ok) << status.message.toUtf8();
    std::string text;
    // A complete expression leaves one node. Should more remain, they are joined with " | ", so
    // that a comparison fails visibly instead of looking at just one of them.
    for (const LoggerExprNode* node : builder.stack)
        text += (text.empty() ? "" : " | ") + dump(*node);
    return text;
}

std::string syntaxError(const Tokens& tokens)
{
    LoggerExprBuilder builder;
    // Gives the message of the exception, or "no failure" when nothing was thrown. The returned
    // status is not looked at here.
    return mathtest::failureOf([&] { parseLoggerExpression(tokens, builder); });
}

// ---- Parser ----

TEST(LoggerExpressionParser, buildsTreesLeftToRight)
{
    // Binary operators have no precedence in a token list: c0 + c1 * c2 multiplies the sum by c2.
    // A sign or a function without brackets takes just the next term, so "sin c0 + c1" adds c1 to
    // the sine. A leading plus leaves no node.
    const struct
    {
        Tokens tokens;
        const char* tree;
    } cases[] = {
        {{ch(0), kAdd, ch(1), kMul, ch(2)}, "Mul[Add[c0, c1], c2]"},
        {{num(5), kSub, kSub, num(3)}, "Sub[5, Neg[3]]"},
        {{kAdd, num(4)}, "4"},
        {{ch(0), tok(18), num(2)}, "Pow[c0, 2]"},
        {{ch(0), kMul, kOpen, ch(1), kAdd, ch(2), kClose}, "Mul[c0, Add[c1, c2]]"},
        {{kDerivative, num(0.5), ch(0)}, "derivative[0.5, c0]"},
        {{kDerivative, kOpen, ch(0), kClose}, "derivative[c0]"},
        {{kDerivative, ch(0)}, "derivative[c0]"},
        {{kDerivative, num(0.5), kComma, ch(0)}, "derivative[0.5, c0]"},
        {{kFilterAvg, kOpen, num(4), ch(1), kClose}, "filter_avg[4, c1]"},
        {{kPow, kOpen, ch(0), kComma, ch(1), kClose, kMul, num(2)}, "Mul[pow[c0, c1], 2]"},
        {{kMax, kOpen, ch(0), kComma, ch(1), kComma, ch(2), kClose}, "max[c0, c1, c2]"},
        {{kSin, ch(0), kAdd, ch(1)}, "Add[sin[c0], c1]"},
        {{kSin, kOpen, ch(0), kAdd, ch(1), kClose}, "sin[Add[c0, c1]]"},
        {{kPi, kMul, num(2)}, "Mul[pi[], 2]"},
        {{kPi, kOpen, kClose}, "pi[]"},
        // Fillers after the first token are skipped; trailing tokens ignored.
        {{ch(0), kFill, kAdd, kFill, kFill, ch(1), kFill}, "Add[c0, c1]"},
        {{ch(0), kClose, kClose, ch(1)}, "c0"},
        {{ch(0), tok(99), kAdd, ch(1)}, "c0"},
        // Channel numbers come from the kinds.
        {{ch(3), kDiv, ch(255)}, "Div[c3, c255]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.tokens), c.tree) << c.tree;
}

TEST(LoggerExpressionParser, recordsTheChannelsPushed)
{
    LoggerExprBuilder builder;
    // A message left from earlier use, to show that parsing empties the list first.
    builder.messages.push_back({false, 1, 1, "old"});
    parseLoggerExpression({ch(2), kAdd, ch(5), kAdd, ch(2)}, builder);
    EXPECT_EQ(builder.maxVariable, 5u);
    EXPECT_EQ(builder.variables, (std::set<std::uint64_t>{2, 5}));
    EXPECT_TRUE(builder.messages.empty());
    EXPECT_EQ(builder.stack.size(), 1u);
    // Three channel pushes and two additions. Channel 2 is pushed twice and gets two nodes, but
    // appears once in the set.
    EXPECT_EQ(builder.nodes.size(), 5u);
}

TEST(LoggerExpressionParser, syntaxErrorsAreThrown)
{
    // Which token is missed depends on the function: pow takes exactly two arguments, so after the
    // second it wants ")", while max takes any further number and asks for ",". An empty list
    // gives the bare message without details.
    const struct
    {
        Tokens tokens;
        const char* message;
    } cases[] = {
        {{kMin, kOpen, ch(0), kClose}, "Syntax Error: min function: Expected at least 2 arguments"},
        {{kOpen, ch(0), kAdd, ch(1)}, "Syntax Error: Expected ')'"},
        {{kPow, kOpen, ch(0), kComma, ch(1)}, "Syntax Error: Expected ')'"},
        {{kMax, kOpen, ch(0), kComma, ch(1)}, "Syntax Error: Expected ','"},
        {{kPow, ch(0)}, "Syntax Error: Expected '('"},
        {{kPow, kOpen, ch(0), ch(1)}, "Syntax Error: Expected ','"},
        {{ch(0), kAdd}, "Syntax Error: Binary op: Expected term"},
        {{ch(0), kMul, kClose}, "Syntax Error: Binary op: Expected term"},
        {{kSub}, "Syntax Error: Negation: Expected term"},
        {{kOpen, kClose}, "Syntax Error: (...): Expected Expression"},
        {{kSin}, "Syntax Error: sin function: Expected term"},
        {{kSin, kComma}, "Syntax Error: sin function: Expected term"},
        {{}, "Syntax Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(syntaxError(c.tokens), c.message) << c.message;
}

TEST(LoggerExpressionParser, stackUnderflowIsReturnedNotThrown)
{
    // A sign without a term pushes nothing, so the sum lacks an operand.
    LoggerExprBuilder builder;
    // The second plus is read as a sign. Unlike a minus, which throws without a term, it adds
    // nothing, and the sum is then built from c0 alone.
    const MathStatus status = parseLoggerExpression({ch(0), kAdd, kAdd}, builder);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.position, -1);
    EXPECT_EQ(status.length, 0);
    EXPECT_EQ(status.message, "Stack underflow");
    // The incomplete node stays on the stack, so a caller has to look at the status before using
    // the builder.
    ASSERT_EQ(builder.stack.size(), 1u);
    EXPECT_EQ(builder.stack[0]->children.size(), 1u);

    // The printer refuses the short node instead of reading past it.
    korr::String text;
    EXPECT_THROW(printLoggerExpression(builder, text, nullptr), MathVMException);
}

// Token lists come from log files: nesting and long operator chains are
// bounded so that neither the parser nor the printer recurses without end.
TEST(LoggerExpressionParser, deepListsAreSyntaxErrors)
{
    const std::string tooDeep = "Syntax Error: Expression nested too deeply";
    // Brackets and signs nest through recursion in the parser. The chain further down has no
    // nesting in its tokens, but each operator puts the tree so far under a new node, so its depth
    // grows with its length.
    Tokens parens(100000, kOpen);
    EXPECT_EQ(syntaxError(parens), tooDeep);
    Tokens signs(100000, kAdd);
    EXPECT_EQ(syntaxError(signs), tooDeep);
    Tokens chain{ch(0)};
    for (int i = 0; i < 100000; ++i) {
        chain.push_back(kMul);
        chain.push_back(ch(1));
    }
    EXPECT_EQ(syntaxError(chain), tooDeep);

    // Just inside the limit parses and prints.
    Tokens sum{ch(0)};
    // One term plus kLoggerExprMaxDepth - 1 additions gives a tree of exactly kLoggerExprMaxDepth
    // levels, the deepest still accepted.
    for (int i = 1; i < kLoggerExprMaxDepth; ++i) {
        sum.push_back(kAdd);
        sum.push_back(ch(i % 64));
    }
    EXPECT_EQ(syntaxError(sum), "no failure");
}

// ---- Printer ----

const std::vector<korr::String> kNames{"A", "B", "C"};

// Names are passed by pointer because a missing list is allowed; channels are then written by
// number. Exceptions from the parser and the printer both reach the caller.
korr::String printed(const Tokens& tokens, const std::vector<korr::String>* names = &kNames)
{
    LoggerExprBuilder builder;
    parseLoggerExpression(tokens, builder);
    korr::String text;
    printLoggerExpression(builder, text, names);
    return text;
}

TEST(LoggerExpressionPrinter, writesMathText)
{
    // Brackets carry the tree's order over into a language that has precedence. A left operand
    // gets them when it binds more weakly, so 'A' - 'B' + 'C' needs none; a compound right operand
    // gets them in the sum and difference cases, and an exponent is bracketed even when it is a
    // single number. The arguments of derivative change places, the number coming last in the
    // text. Numbers keep six significant digits, so 1234567 prints as 1.23457e+06.
    const struct
    {
        Tokens tokens;
        const char* text;
    } cases[] = {
        {{ch(0), kAdd, ch(1), kMul, ch(2)}, "('A' + 'B') * 'C'"},
        {{ch(0), kAdd, kOpen, ch(1), kMul, ch(2), kClose}, "'A' + ('B' * 'C')"},
        {{ch(0), kSub, kOpen, ch(1), kAdd, ch(2), kClose}, "'A' - ('B' + 'C')"},
        {{ch(0), kSub, ch(1), kAdd, ch(2)}, "'A' - 'B' + 'C'"},
        {{ch(0), kPow, num(2)}, "'A' ** (2)"},
        {{ch(0), kAdd, ch(1), kPow, ch(2)}, "('A' + 'B') ** ('C')"},
        {{ch(0), kPow, kOpen, ch(1), kAdd, ch(2), kClose}, "'A' ** ('B' + 'C')"},
        {{kSub, kOpen, ch(0), kAdd, ch(1), kClose}, "-('A' + 'B')"},
        {{kSub, ch(0)}, "-'A'"},
        {{ch(3)}, "$4"},
        {{kDerivative, num(0.5), ch(0)}, "derivative('A', 0.5)"},
        {{kPow, kOpen, ch(0), kComma, ch(1), kClose}, "pow('A', 'B')"},
        {{kPi}, "PI"},
        {{kPi, kMul, ch(0)}, "PI * 'A'"},
        {{kMax, kOpen, ch(0), kComma, ch(1), kComma, ch(2), kClose}, "max('A', 'B', 'C')"},
        {{kSin, kOpen, ch(0), kAdd, ch(1), kClose}, "sin('A' + 'B')"},
        {{num(5)}, "5"},
        {{num(0.125)}, "0.125"},
        {{num(1234567)}, "1.23457e+06"},
        {{num(0.00001)}, "1e-05"},
        {{num(-2.5)}, "-2.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(c.tokens), c.text) << c.text;
    // Channels without a name count from one in the text, so channel 0 is $1. An empty list of
    // names has the same effect as none.
    EXPECT_EQ(printed({ch(0)}, nullptr), "$1");
    const std::vector<korr::String> none;
    EXPECT_EQ(printed({ch(0), kAdd, ch(1)}, &none), "$1 + $2");
}

TEST(LoggerExpressionPrinter, channelNumbersUseTheLowByte)
{
    LoggerExprBuilder builder;
    // 0x102 has the low byte 2, which selects the third name.
    builder.push({MathOp::PushVariable, 0x102, {}, {}});
    korr::String text;
    printLoggerExpression(builder, text, &kNames);
    EXPECT_EQ(text, "'C'");
}

TEST(LoggerExpressionPrinter, unknownCallsWriteNothingAndOtherNodesFail)
{
    LoggerExprBuilder builder;
    builder.push({MathOp::Call, 0, "mystery", {}});
    korr::String text;
    printLoggerExpression(builder, text, &kNames);
    // An unknown function name is no error for the printer: it writes nothing and does not throw.
    EXPECT_EQ(text, "");

    const struct
    {
        MathOp op;
        const char* message;
    } cases[] = {
        {MathOp::Modulo, "Instruction not supported"},
        {MathOp::End, "Instruction not supported"},
    };
    for (const auto& c : cases) {
        LoggerExprBuilder other;
        other.push({c.op, 0, {}, {}});
        korr::String out = "kept";
        EXPECT_EQ(mathtest::failureOf([&] { printLoggerExpression(other, out, &kNames); }),
                  c.message);
        // These nodes are refused before anything is written, so the text passed in is untouched.
        EXPECT_EQ(out, "kept");
    }

    // An operand without precedence below an operator.
    LoggerExprBuilder bad;
    bad.push({MathOp::PushReal, std::bit_cast<std::uint64_t>(1.0), {}, {}});
    bad.push({MathOp::End, 0, {}, {}});
    // Takes the two nodes off the stack as the children of the addition, the number on the left.
    bad.reduce({MathOp::Add, 0, {}, {}}, 2);
    korr::String out;
    EXPECT_EQ(mathtest::failureOf([&] { printLoggerExpression(bad, out, &kNames); }),
              "GetPrecedenceOf: operator not handled");
    // The left operand and the operator were written before the right one was found to have no
    // precedence. After an exception the text can thus hold a partial result.
    EXPECT_EQ(out, "1 + ");
}

TEST(LoggerExpressionPrinter, precedenceTable)
{
    // Smaller numbers bind more tightly, from a variable at 0 up to the assignments at 14.
    const struct
    {
        MathOp op;
        int precedence;
    } cases[] = {
        {MathOp::PushVariable, 0}, {MathOp::Call, 1},          {MathOp::LayerEnd, 1},
        {MathOp::Negate, 2},       {MathOp::Power, 3},         {MathOp::ConstDivide, 3},
        {MathOp::ConstAdd, 4},     {MathOp::ShiftRight, 5},    {MathOp::LessEqual, 6},
        {MathOp::NotEqual, 7},     {MathOp::BitAnd, 8},        {MathOp::BitXor, 9},
        {MathOp::BitOr, 10},       {MathOp::LogicalAnd, 11},   {MathOp::LogicalOr, 12},
        {MathOp::Assign, 14},      {MathOp::BitXorAssign, 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrecedenceOf(c.op), c.precedence) << int(c.op);
    // Opcodes that cannot stand as an operand have no rank and throw, rather than getting a
    // default that would misplace brackets.
    for (const MathOp op : {MathOp::Reserved, MathOp::End, MathOp::ProgramEnd})
        EXPECT_THROW(GetPrecedenceOf(op), MathVMException) << int(op);
}

// A name the math language cannot quote would print a different script.
TEST(LoggerExpressionPrinter, unquotableNamesFail)
{
    // A quote would end the quoted name early, and the degree sign lies outside ASCII. Spaces and
    // square brackets are accepted, as the last check shows.
    for (const korr::String& name :
         {korr::String("it's"), korr::String::fromUtf8("T\xc2\xb0"), korr::String("'")}) {
        const std::vector<korr::String> names{name};
        EXPECT_THROW(printed({ch(0)}, &names), MathVMException) << name.toUtf8();
    }
    const std::vector<korr::String> fine{"Engine Speed [rpm]"};
    EXPECT_EQ(printed({ch(0)}, &fine), "'Engine Speed [rpm]'");
}

// Every printed text is a math text that compiles.
TEST(LoggerExpressionPrinter, printedTextsCompile)
{
    // The lists aim at texts that are easily misread, such as a sign before a negative number, a
    // negative base, a sign or call as exponent, and infinity or NaN as a number. Channels beyond
    // the three names cover the $ form, where channel 200 becomes $201.
    const Tokens lists[] = {
        {ch(0), kAdd, ch(1), kMul, ch(2)},
        {ch(0), kPow, kSub, ch(1)},
        {ch(0), kPow, kSin, ch(1)},
        {kSub, kSub, ch(0)},
        {kSub, num(-3)},
        {ch(0), kSub, num(-3)},
        {num(-2), kPow, num(0.5)},
        {kDerivative, num(0.5), ch(0), kAdd, kFilterAvg, num(4), ch(1)},
        {tok(41), ch(0), kMul, tok(42), num(2), ch(1)},
        {kMax, kOpen, ch(0), kComma, kPi, kComma, tok(23), ch(2), kClose},
        {tok(10), ch(0), kAdd, tok(11), ch(0), kAdd, tok(12), ch(0), kAdd,  tok(13), ch(0), kAdd,
         tok(14), ch(0), kAdd, tok(15), ch(0), kAdd, tok(16), ch(0), kAdd,  tok(20), ch(0), kAdd,
         tok(21), ch(0), kAdd, tok(22), ch(0), kAdd, kMin,    kOpen, ch(0), kComma,  ch(1), kClose},
        {num(std::numeric_limits<double>::infinity()), kAdd,
         num(-std::numeric_limits<double>::quiet_NaN())},
        {ch(7), kDiv, ch(200)},
    };
    const MathInfoPtr info = mathtest::context();
    for (const Tokens& tokens : lists) {
        const korr::String text = printed(tokens);
        // A new program for every list, so one script cannot affect the next; the context is
        // shared.
        MathProgram program(info);
        const MathStatus status = parseMathProgram(text, program, nullptr, info);
        EXPECT_TRUE(status.ok) << text.toUtf8() << ": " << status.message.toUtf8();
    }
}

// ---- Hook ----

TEST(LoggerExpressionHook, theBuiltinHooksPrintTokenLists)
{
    MathHooks hooks;
    // Fills the hook table that the calls below go through, so it has to run first.
    addBuiltinMathHooks(hooks);
    EXPECT_EQ(lumo::printLoggerExpression(&hooks, {ch(0), kMul, num(2)}, {"RPM"}), "'RPM' * 2");
    // The missing term throws in the parser and the quote in a name throws in the printer; through
    // the hook both end as an empty text instead of an exception.
    EXPECT_EQ(lumo::printLoggerExpression(&hooks, {ch(0), kAdd}, {"RPM"}), "");
    EXPECT_EQ(lumo::printLoggerExpression(&hooks, {ch(0)}, {"it's"}), "");

    korr::String text = "x = ";
    // Called directly, the function appends to the text it is given and lets exceptions out, so
    // the caller has to handle them.
    parseAndPrintLoggerExpression({ch(1), kSub, ch(0)}, {"A", "B"}, text);
    EXPECT_EQ(text, "x = 'B' - 'A'");
    EXPECT_THROW(parseAndPrintLoggerExpression({kMin, ch(0)}, {"A"}, text), MathVMException);
}

} // namespace
} // namespace lumo
