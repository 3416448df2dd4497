// The math language's parser: what it hands the builder for every construct
// and in which order, its errors with their positions, the tokens it reports
// and the nesting limit.
#include "analysis/math/MathGrammar.h"
#include "analysis/math/testsupport/RecordingMathBuilder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mathgrammartest {

using namespace lumo;
using lumo::test::RecordingMathBuilder;

// Positions in the results index this converted string, not the UTF-8 bytes. In the smiley row the
// character takes four bytes but two units, so the "+" stands at offset 8 and the missing term is
// reported at 9.
korr::String text(const std::string& utf8)
{
    return korr::String::fromUtf8(utf8);
}

// One row of the table. The default member values let a row for a text that parses give only the
// input and the constructs; a row for a failure adds the message and, with it, the position.
struct Case
{
    // Read as a null-terminated string on its way to the parser, so a row can't hold a text with a
    // NUL character inside.
    const char* input; // UTF-8
    // The calls after setSource and reset, joined by ", " (ProgramEnd
    // included on success); nullptr: not checked.
    const char* constructs;
    // Empty when the text parses.
    const char* message = "";
    // Counted in UTF-16 units and 0 on success. For an "Expected" message it usually lies right
    // behind the last accepted symbol, before any white space: "1 + )" gives 3, not 4. The ")" of
    // a call is looked for after white space, so "f(1  " gives 5, whereas "(1 + 2   " stays at 6.
    // A comma without an argument behind it is given back, so "f(1," points at the comma, 3.
    int position = 0;
};

// Reported when the text as a whole doesn't match, for instance because something is left over
// after a valid start. The position is then 0, wherever the parser stopped: "1 2" has already
// delivered "real 1" and still reports 0.
constexpr const char* kParseFailure = "Parse failure";
// Reported right behind a "$" that no name follows, so "1 + $ a" gives 5. A single digit is a
// complete name: "$1a" reads "$1", leaves the "a" over and ends with the general failure instead.
constexpr const char* kVariableName =
    "Expected: <alternative><sequence><alternative><alpha>\"_\"<alternative><alnum>\"_\""
    "<sequence><digit><digit>";

// Constructs are in postfix order: operands come first and an operator follows once its right side
// is complete. "1 + 2 * 3" therefore gives Multiply before Add, and "2 ** 3 ** 2" gives Power
// after the 3 already, which groups it as (2 ** 3) ** 2. A sign directly before a number belongs
// to the number, so "-2 ** 2" starts with "real -2", but "- 5" is a Negate. After an operand the
// sign is the operator: "1 -5" subtracts 5. Rows that fail list what the builder received before
// the error, without ProgramEnd.
const Case kCases[] = {
    // Precedence and left associativity of every level.
    {"1 + 2 * 3", "real 1, real 2, real 3, op Multiply, op Add, op ProgramEnd"},
    {"(1 + 2) * 3", "real 1, real 2, op Add, real 3, op Multiply, op ProgramEnd"},
    {"8 - 3 - 2", "real 8, real 3, op Subtract, real 2, op Subtract, op ProgramEnd"},
    {"2 ** 3 ** 2", "real 2, real 3, op Power, real 2, op Power, op ProgramEnd"},
    {"-2 ** 2", "real -2, real 2, op Power, op ProgramEnd"},
    {"a = b = c", "ident a @0, ident b @4, op Assign, ident c @8, op Assign, op ProgramEnd"},
    {"x = y == 3", "var x @0, var y @4, real 3, op Equal, op Assign, op ProgramEnd"},
    {"1 = 2 || 3 && 4 | 5 ^ 6 & 7 == 8 < 9 << 10 + 11 * 12",
     "real 1, real 2, real 3, real 4, real 5, real 6, real 7, real 8, real 9, real 10, "
     "real 11, real 12, op Multiply, op Add, op ShiftLeft, op Less, op Equal, op BitAnd, "
     "op BitXor, op BitOr, op LogicalAnd, op LogicalOr, op Assign, op ProgramEnd"},
    {"1 * 2 + 3 << 4 < 5 == 6 & 7 ^ 8 | 9 && 10 || 11 = 12",
     "real 1, real 2, op Multiply, real 3, op Add, real 4, op ShiftLeft, real 5, op Less, "
     "real 6, op Equal, real 7, op BitAnd, real 8, op BitXor, real 9, op BitOr, real 10, "
     "op LogicalAnd, real 11, op LogicalOr, real 12, op Assign, op ProgramEnd"},
    {"1 / 2 % 3 * 4", "real 1, real 2, op Divide, real 3, op Modulo, real 4, op Multiply, "
                      "op ProgramEnd"},
    {"1 += 2 -= 3", "real 1, real 2, op AddAssign, real 3, op SubtractAssign, op ProgramEnd"},
    {"1 < 2 > 3 <= 4 >= 5",
     "real 1, real 2, op Less, real 3, op Greater, real 4, op LessEqual, real 5, "
     "op GreaterEqual, op ProgramEnd"},
    // Operators that start others.
    {"a>>=2", "ident a @0, real 2, op ShiftRightAssign, op ProgramEnd"},
    {"a<<b", "ident a @0, ident b @3, op ShiftLeft, op ProgramEnd"},
    {"a<b", "ident a @0, ident b @2, op Less, op ProgramEnd"},
    {"a&&b", "ident a @0, ident b @3, op LogicalAnd, op ProgramEnd"},
    {"a&b", "ident a @0, ident b @2, op BitAnd, op ProgramEnd"},
    {"a||b|c", "ident a @0, ident b @3, ident c @5, op BitOr, op LogicalOr, op ProgramEnd"},
    {"1 ++ 2", "real 1, real 2, op Add, op ProgramEnd"},
    {"1 - -5", "real 1, real -5, op Subtract, op ProgramEnd"},
    {"1 -5", "real 1, real 5, op Subtract, op ProgramEnd"},
    {"a >> = 2", "ident a @0", "Expected: <expression>", 4},
    {"a < = 2", "ident a @0", "Expected: <expression>", 3},
    {"a &&= 2", "ident a @0", "Expected: <expression>", 4},
    {"a = = 2", "ident a @0", "Expected: <expression>", 3},
    {"a **= 2", "ident a @0", "Expected: <factor>", 4},
    {"a >>> 2", "ident a @0", "Expected: <expression>", 4},
    // Factors in the order they are tried.
    {"layer(1) 'A' * 2",
     "real 1, op LayerBegin, channel A @10, real 2, op Multiply, op LayerEnd, op ProgramEnd"},
    {"layer(2) 'A' + 'B'",
     "real 2, op LayerBegin, channel A @10, channel B @16, op Add, op LayerEnd, op ProgramEnd"},
    {"layer (1)(2)[m]", "real 1, op LayerBegin, real 2, units m @13, op LayerEnd, op ProgramEnd"},
    {"layers + layer_1", "ident layers @0, ident layer_1 @9, op Add, op ProgramEnd"},
    {"Layer(1)", "real 1, call Layer/1 @0, op ProgramEnd"},
    {"0x1F", "int 31, op ProgramEnd"},
    {"0xFFFFFFFF", "int 4294967295, op ProgramEnd"},
    {"0x00000000000abCd", "int 43981, op ProgramEnd"},
    {"0x1F[m]", "int 31, units m @5, op ProgramEnd"},
    {"1.", "real 1, op ProgramEnd"},
    {".5", "real 0.5, op ProgramEnd"},
    {"-.5", "real -0.5, op ProgramEnd"},
    {"1e3", "real 1000, op ProgramEnd"},
    {"1E-3", "real 0.001, op ProgramEnd"},
    {"5.e+2", "real 500, op ProgramEnd"},
    {"+7", "real 7, op ProgramEnd"},
    {"0.1", "real 0.1, op ProgramEnd"},
    {"1e400", "real inf, op ProgramEnd"},
    {"-1e400", "real -inf, op ProgramEnd"},
    {"1e-400", "real 0, op ProgramEnd"},
    {"nan", "real nan, op ProgramEnd"},
    {"NaN(any text)", "real nan, op ProgramEnd"},
    {"-Inf", "real -inf, op ProgramEnd"},
    {"INFINITY", "real inf, op ProgramEnd"},
    {"name + in", "ident name @0, ident in @7, op Add, op ProgramEnd"},
    {"'Engine Speed' [rpm] [rad/s]",
     "channel Engine Speed @1, units rpm @16, units rad/s @22, op ProgramEnd"},
    {"'' + 'a[b] #c'", "channel  @1, channel a[b] #c @6, op Add, op ProgramEnd"},
    {"x[] [ a:b ]", "var x @0, units  @2, units  a:b  @5, op ProgramEnd"},
    {"$speed + $_t * $1",
     "var $speed @0, var $_t @9, var $1 @15, op Multiply, op Add, op ProgramEnd"},
    {"$1a", "var $1 @0", kParseFailure, 0},
    {"sin (x)", "var x @5, call sin/1 @0, op ProgramEnd"},
    {"sin(x)", "var x @4, call sin/1 @0, op ProgramEnd"},
    {"f()", "call f/0 @0, op ProgramEnd"},
    {"max(a, b, c)", "ident a @4, ident b @7, ident c @10, call max/3 @0, op ProgramEnd"},
    {"f(g(1), 2)[s]", "real 1, call g/1 @2, real 2, call f/2 @0, units s @11, op ProgramEnd"},
    {"@pi * _e1", "ident @pi @0, ident _e1 @6, op Multiply, op ProgramEnd"},
    {"X + y + W + z + Z",
     "var x @0, var y @4, op Add, var w @8, op Add, var z @12, op Add, var z @16, op Add, "
     "op ProgramEnd"},
    {"x(1)", "real 1, call x/1 @0, op ProgramEnd"},
    {"xy", "ident xy @0, op ProgramEnd"},
    {"(1)[m][km]", "real 1, units m @4, units km @7, op ProgramEnd"},
    {"!~+a", "ident a @3, op BitNot, op LogicalNot, op ProgramEnd"},
    {"-x", "var x @1, op Negate, op ProgramEnd"},
    {"-x[m]", "var x @1, units m @3, op Negate, op ProgramEnd"},
    {"- 5", "real 5, op Negate, op ProgramEnd"},
    {"--x", "var x @2, op Negate, op Negate, op ProgramEnd"},
    // Statements, white space and comments.
    {"1;2;", "real 1, real 2, op ProgramEnd"},
    {" 1 ; 2 ; ", "real 1, real 2, op ProgramEnd"},
    {"# a comment\n1", "real 1, op ProgramEnd"},
    {"1 # c\r\n+\t2 #", "real 1, real 2, op Add, op ProgramEnd"},
    {"1;;2", "real 1", kParseFailure, 0},
    {"1;;", "real 1", kParseFailure, 0},
    {"", "", kParseFailure, 0},
    {"# only a comment", "", kParseFailure, 0},
    {";", "", kParseFailure, 0},
    {";;", "", kParseFailure, 0},
    {"# 20 \xC2\xB0"
     "C\n1",
     "", kParseFailure, 0},
    {"1 2", "real 1", kParseFailure, 0},
    {"x + \xC3\xA9", "var x @0", "Expected: <term>", 3},
    {"\xC3\xA9", "", kParseFailure, 0},
    // Numbers that stop early.
    {"0X1F", "real 0", kParseFailure, 0},
    {"1e", "real 1", kParseFailure, 0},
    {"1e+", "real 1", kParseFailure, 0},
    {".5e", "real 0.5", kParseFailure, 0},
    {"information", "real inf", kParseFailure, 0},
    {"infinit", "real inf", kParseFailure, 0},
    {"nanny", "real nan", kParseFailure, 0},
    {"1nan", "real 1", kParseFailure, 0},
    {".", "", kParseFailure, 0},
    // An unclosed "(" after nan is not part of the number: nan is a call.
    {"nan(1", "real 1", "Expected: \")\"", 5},
    // Expectation failures and their positions.
    {"1 + )", "real 1", "Expected: <term>", 3},
    {"1 +", "real 1", "Expected: <term>", 3},
    {"1 - ", "real 1", "Expected: <term>", 3},
    {"1 * )", "real 1", "Expected: <factor>", 3},
    {"2 ** ", "real 2", "Expected: <factor>", 4},
    {"1 && ", "real 1", "Expected: <expression>", 4},
    {"1 == # c", "real 1", "Expected: <expression>", 4},
    {"-", "", "Expected: <factor>", 1},
    {"! )", "", "Expected: <factor>", 1},
    {"~", "", "Expected: <factor>", 1},
    {"(1 + 2", "real 1, real 2, op Add", "Expected: <sequence>\")\"<units>", 6},
    {"(1 + 2   ", "real 1, real 2, op Add", "Expected: <sequence>\")\"<units>", 6},
    {"( )", "", "Expected: <expression>", 1},
    {"()", "", "Expected: <expression>", 1},
    {"f(1,", "real 1", "Expected: \")\"", 3},
    {"f(1, ", "real 1", "Expected: \")\"", 3},
    {"f(1", "real 1", "Expected: \")\"", 3},
    {"f(1  ", "real 1", "Expected: \")\"", 5},
    {"f(", "", "Expected: \")\"", 2},
    {"f( # c", "", "Expected: \")\"", 6},
    {"f(,", "", "Expected: \")\"", 2},
    {"f(1 2)", "real 1", "Expected: \")\"", 4},
    {"layer + 1", "", "Expected: \"(\"", 6},
    {"layer", "", "Expected: \"(\"", 5},
    {"layer(", "", "Expected: <expression>", 6},
    {"layer(  )", "", "Expected: <expression>", 8},
    {"layer(1", "real 1, op LayerBegin", "Expected: <sequence>\")\"<expression>", 7},
    {"layer(1) ", "real 1, op LayerBegin", "Expected: <sequence>\")\"<expression>", 7},
    {"layer(1 ) )", "real 1, op LayerBegin", "Expected: <sequence>\")\"<expression>", 7},
    {"'abc", "", "Expected: \"'\"", 4},
    {"'a\xC2\xB0'", "", "Expected: \"'\"", 2},
    {"x[m", "var x @0", "Expected: \"]\"", 3},
    {"x[m] [k\xC2\xB0]", "var x @0, units m @2", "Expected: \"]\"", 7},
    {"0x100000000", "", "Expected: <unsigned-integer>", 2},
    {"0x", "", "Expected: <unsigned-integer>", 2},
    {"0xg", "", "Expected: <unsigned-integer>", 2},
    {"0x 1", "", "Expected: <unsigned-integer>", 2},
    {"$", "", kVariableName, 1},
    {"1 + $ a", "real 1", kVariableName, 5},
    {"$.", "", kVariableName, 1},
    {"@1", "", kParseFailure, 0},
    // Positions count UTF-16 units: the smiley inside nan's text is two.
    {"nan(\xF0\x9F\x98\x80) + )", "real nan", "Expected: <term>", 9},
};

// GoogleTest finds this overload through the namespace of Case and uses it to name the row in its
// output. Without it a failing row would be shown as the raw bytes of the struct, which are mostly
// pointers.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

// Has no state of its own; it only carries the row, and each row runs as a separate test.
class MathGrammarCases : public ::testing::TestWithParam<Case>
{};

// Parses one row with a fresh builder, then compares the recorded calls and the returned status
// separately, so that one run shows every mismatch of the row.
TEST_P(MathGrammarCases, BuilderCallsAndStatus)
{
    const Case& c = GetParam();
    RecordingMathBuilder builder;
    const MathStatus status = parseMathProgram(text(c.input), builder);

    // Must be an ASSERT: the next two checks index the list and would read past its end if the
    // calls were missing.
    ASSERT_GE(builder.calls.size(), 2u);
    // Expected for texts that fail as well, even for the empty one, so the builder gets its source
    // and is reset before the first construct.
    EXPECT_EQ(builder.calls[0], std::string("setSource ") + c.input);
    EXPECT_EQ(builder.calls[1], "reset");
    // An empty string is still compared and demands that no construct was delivered; only a null
    // pointer skips the check.
    if (c.constructs)
        EXPECT_EQ(builder.constructs(), c.constructs);
    // The expected result is derived from the message alone, so a failing row without a message
    // would be tested as a success.
    const bool ok = *c.message == '\0';
    EXPECT_EQ(status.ok, ok);
    EXPECT_EQ(status.message.toUtf8(), c.message);
    EXPECT_EQ(status.position, c.position);
    // The length is 1 on success and on failure, even where the position is the end of the text,
    // as for "1 +" with position 3.
    EXPECT_EQ(status.length, 1);
}

// The generated test names end in the row's index, so inserting a row renumbers the tests after
// it.
INSTANTIATE_TEST_SUITE_P(Texts, MathGrammarCases, ::testing::ValuesIn(kCases));

// Every binary operator between two operands, and what the builder gets.
TEST(MathGrammar, EveryBinaryOperator)
{
    // Many symbols begin with another one from the list. The longest must win: "a<<=b" has to give
    // ShiftLeftAssign, not ShiftLeft or Less followed by a stray rest.
    const std::pair<const char*, const char*> operators[] = {
        {"+=", "AddAssign"},
        {"-=", "SubtractAssign"},
        {"*=", "MultiplyAssign"},
        {"/=", "DivideAssign"},
        {"<<=", "ShiftLeftAssign"},
        {">>=", "ShiftRightAssign"},
        {"%=", "ModuloAssign"},
        {"&=", "BitAndAssign"},
        {"|=", "BitOrAssign"},
        {"^=", "BitXorAssign"},
        {"=", "Assign"},
        {"||", "LogicalOr"},
        {"&&", "LogicalAnd"},
        {"|", "BitOr"},
        {"^", "BitXor"},
        {"&", "BitAnd"},
        {"==", "Equal"},
        {"!=", "NotEqual"},
        {">=", "GreaterEqual"},
        {"<=", "LessEqual"},
        {">", "Greater"},
        {"<", "Less"},
        {"<<", "ShiftLeft"},
        {">>", "ShiftRight"},
        {"+", "Add"},
        {"-", "Subtract"},
        {"**", "Power"},
        {"*", "Multiply"},
        {"/", "Divide"},
        {"%", "Modulo"},
    };
    for (const auto& [symbol, name] : operators) {
        // Without spaces the symbol's end must be found from the characters alone; with spaces the
        // position of the second operand moves too.
        for (const char* spacing : {"", " "}) {
            // The operands are a and b because the single letters x, y, z and w are reported as
            // "var" rather than "ident".
            const std::string input = std::string("a") + spacing + symbol + spacing + "b";
            RecordingMathBuilder builder;
            const MathStatus status = parseMathProgram(text(input), builder);
            EXPECT_TRUE(status.ok) << input;
            // The second operand is the last character of the input. "a<<=b" has 5 characters and
            // gives 4, "a <<= b" has 7 and gives 6; the text is pure ASCII, so bytes and UTF-16
            // units agree.
            const std::string b = std::to_string(input.size() - 1);
            EXPECT_EQ(builder.constructs(),
                      "ident a @0, ident b @" + b + ", op " + name + ", op ProgramEnd")
                << input;
        }
    }
}

TEST(MathGrammar, TokensWithKindsAndBounds)
{
    RecordingMathBuilder builder;
    std::vector<MathToken> tokens;
    const MathStatus status =
        parseMathProgram(text("'Oil' [bar] + $v * sin(X, PI)"), builder, &tokens);
    ASSERT_TRUE(status.ok);

    struct Expected
    {
        // A half-open range in the source. Quotes and brackets are outside it, so 'Oil' at the
        // start covers 1 to 4, while the "$" of a variable is inside.
        int begin, end;
        const char* text;
        int kind, argCount;
    };
    // Tokens come in the order in which the constructs are completed, not by position: sin starts
    // at 19 but follows its arguments at 23 and 26, when its count of 2 is known. The text needn't
    // equal the source range either, as "X" is reported as "x" while "PI" keeps its case.
    // Operators leave no token.
    const Expected expected[] = {
        {1, 4, "Oil", 28, 0}, {7, 10, "bar", 30, 0}, {14, 16, "$v", 31, 0},
        {23, 24, "x", 31, 0}, {26, 28, "PI", 27, 0}, {19, 22, "sin", 32, 2},
    };
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].begin, expected[i].begin);
        EXPECT_EQ(tokens[i].end, expected[i].end);
        EXPECT_EQ(tokens[i].text.toUtf8(), expected[i].text);
        EXPECT_EQ(tokens[i].kind, expected[i].kind);
        EXPECT_EQ(tokens[i].argCount, expected[i].argCount);
    }
}

// The tokens read before a syntax error stay in the list.
TEST(MathGrammar, TokensUpToAnError)
{
    RecordingMathBuilder builder;
    std::vector<MathToken> tokens;
    const MathStatus status = parseMathProgram(text("f(a, 'b' +"), builder, &tokens);
    EXPECT_FALSE(status.ok);
    // The function f is absent although it stands first in the text: a call is reported after its
    // arguments, and the text breaks off before the closing bracket.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text.toUtf8(), "a");
    EXPECT_EQ(tokens[0].kind, 27);
    EXPECT_EQ(tokens[1].text.toUtf8(), "b");
    EXPECT_EQ(tokens[1].kind, 28);
}

TEST(MathGrammar, MathInfoReachesEveryNameCall)
{
    // Keeps the object alive for the whole test; the builder below gets only the raw pointer to
    // compare with.
    const MathInfoPtr info(new MathInfo());
    RecordingMathBuilder builder;
    builder.expectedInfo = info.get();
    const MathStatus status =
        parseMathProgram(text("'a'[m] + $v + x + f(PI)"), builder, nullptr, info);
    ASSERT_TRUE(status.ok);
    EXPECT_EQ(builder.foreignInfo, 0);
    // Guards the check above against passing because nothing was called. After setSource and reset
    // come channel a, units m, $v, Add, x, Add, PI, the call of f, Add and ProgramEnd, which makes
    // ten.
    EXPECT_EQ(builder.calls.size(), 2u + 10u);
}

// The format of an expectation failure passes through the translation hook
// before the expected element is put in; the element itself does not.
TEST(MathGrammar, ExpectedMessageIsTranslated)
{
    RecordingMathBuilder builder;
    const MathStatus status = [&] {
        // The hook needs a named object to stay active until the parse returns. The status is
        // examined only after the scope has ended, so the message has to be translated during
        // parsing.
        const korr::TranslationDelegateHook::Scope marked(
            [](const korr::String& s) { return "<<" + s + ">>"; });
        return parseMathProgram(text("1 +"), builder);
    }();
    // The last three ">" are one from "<term>" and two from the hook. If the element were
    // translated too, it would carry its own pair of "<<" and ">>" inside.
    EXPECT_EQ(status.message.toUtf8(), "<<Expected: <term>>>");
}

// Nesting deeper than the limit is refused at the construct that goes too
// deep, whatever mix of constructs makes it; at the limit the text parses.
TEST(MathGrammar, NestingLimit)
{
    // The input is open repeated depth times, inner once, then close repeated depth times.
    struct Nesting
    {
        const char* open;
        const char* inner;
        const char* close;
    };
    // The signs are followed by x, not 1, because "-1" would be read as a single number and save a
    // level. The two layer rows nest in different places: the first in the expression behind the
    // brackets, the second inside them, where each closing ")" still needs an expression after it.
    const Nesting kinds[] = {
        {"(", "1", ")"},  {"-", "x", ""},         {"!", "x", ""},         {"+", "x", ""},
        {"f(", "1", ")"}, {"layer(1) ", "1", ""}, {"layer(", "1", ") 1"},
    };
    for (const Nesting& kind : kinds) {
        for (const int depth : {kMathMaxNesting, kMathMaxNesting + 1}) {
            std::string input;
            for (int i = 0; i < depth; ++i)
                input += kind.open;
            input += kind.inner;
            for (int i = 0; i < depth; ++i)
                input += kind.close;
            RecordingMathBuilder builder;
            const MathStatus status = parseMathProgram(text(input), builder);
            SCOPED_TRACE(input.substr(0, 20) + " depth " + std::to_string(depth));
            if (depth == kMathMaxNesting) {
                EXPECT_TRUE(status.ok) << status.message.toUtf8();
            } else {
                EXPECT_FALSE(status.ok);
                EXPECT_EQ(status.message.toUtf8(), "Expression nested too deeply");
                // This is the offset of the first opening that exceeds the limit. Each opening
                // before it takes the full length of kind.open, so with "f(" the position is twice
                // the limit.
                EXPECT_EQ(status.position,
                          static_cast<int>(std::string(kind.open).size()) * kMathMaxNesting);
                EXPECT_EQ(status.length, 1);
            }
        }
    }

    // Mixed: each construct adds one level.
    std::string mixed;
    // Each round adds four levels: the bracket, the minus, the call and the layer. The limit has
    // to be a multiple of 4 for the rounds to fill it exactly, so that the "-" appended below is
    // the construct refused, at offset mixed.size().
    for (int i = 0; i < kMathMaxNesting / 4; ++i)
        mixed += "(-f(layer(";
    RecordingMathBuilder builder;
    const MathStatus status = parseMathProgram(text(mixed + "-x"), builder);
    EXPECT_EQ(status.message.toUtf8(), "Expression nested too deeply");
    EXPECT_EQ(status.position, static_cast<int>(mixed.size()));
}

// Deep input far beyond the limit ends with the error, not a stack overflow.
TEST(MathGrammar, VeryDeepInputIsRefused)
{
    for (const char* open : {"(", "-", "g(", "layer("}) {
        std::string input;
        // The brackets are never closed, yet the nesting error has to come first, because the
        // parser must give up long before it reaches the end of the text.
        for (int i = 0; i < 200000; ++i)
            input += open;
        RecordingMathBuilder builder;
        const MathStatus status = parseMathProgram(text(input), builder);
        EXPECT_EQ(status.message.toUtf8(), "Expression nested too deeply") << open;
    }
}

// Long flat texts need no nesting: chains of operators, statements, units.
TEST(MathGrammar, LongFlatTexts)
{
    // Each text starts with a complete operand, so every repetition appends a valid continuation
    // and the result has no dangling operator or separator.
    std::string sum = "1";
    std::string statements = "1";
    std::string units = "x";
    for (int i = 0; i < 20000; ++i) {
        sum += "+1";
        statements += ";1";
        units += "[m]";
    }
    for (const std::string& input : {sum, statements, units}) {
        RecordingMathBuilder builder;
        // A level must not be counted for a mere repetition; otherwise a long sum would run into
        // the nesting limit although no part of it lies inside another.
        EXPECT_TRUE(parseMathProgram(text(input), builder).ok);
    }
}

} // namespace mathgrammartest
