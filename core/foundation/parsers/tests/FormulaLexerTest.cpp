#include "core/foundation/parsers/FormulaLexer.h"

#include <gtest/gtest.h>

using namespace korr::parsers;
using lang_formula_a2l::FormulaLexer;

// Each lexer has its own Symbol; the tests of each name theirs in a namespace
// of their own, so both files can share one translation unit.
namespace formula_lexer_test {

using lang_formula_a2l::Symbol;

namespace {

std::string formulaTokens(std::string_view text, ParseError* error = nullptr)
{
    Source source(text);
    ListReporter reporter;
    FormulaLexer lexer(source, &reporter);
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        lexer.scan();
        if (lexer.symbol() == Symbol::Undefined && lexer.token().span.empty())
            break;
        if (!out.empty())
            out += ' ';
        out += std::string(symbolName(lexer.symbol())) + "(" + std::string(lexer.text()) + ")";
    }
    if (error)
        *error = lexer.lastError();
    else
        EXPECT_TRUE(reporter.ok) << text;
    return out;
}

} // namespace

TEST(FormulaLexer, Tokens)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"X X1 X23 X0x1F Xa x1 X1a X0x",
         "InputVariable(X) InputVariable(X1) InputVariable(X23) InputVariable(X0x1F) "
         "Identifier(Xa) Identifier(x1) Identifier(X1a) Identifier(X0x)"},
        {"sysc option table map channel", "Sysc(sysc) OptionReference(option) "
                                          "TableReference(table) MapReference(map) "
                                          "ChannelReference(channel)"},
        {"1.5.2", "DoubleLiteral(1.5) Undefined(.) IntLiteral(2)"},
        {"0x1F 0x1e+2 2e-3 1.5f 7", "IntLiteral(0x1F) IntLiteral(0x1e) Plus(+) IntLiteral(2) "
                                    "DoubleLiteral(2e-3) DoubleLiteral(1.5f) IntLiteral(7)"},
        {"(X1 >= 2) && !X2 || a<<1 != b ? c : d%3^e|f",
         "LeftParen(() InputVariable(X1) GeOp(>=) IntLiteral(2) RightParen()) "
         "LogicalAnd(&&) Bang(!) InputVariable(X2) LogicalOr(||) Identifier(a) ShiftLeft(<<) "
         "IntLiteral(1) NeOp(!=) Identifier(b) Question(?) Identifier(c) Colon(:) "
         "Identifier(d) Percent(%) IntLiteral(3) Xor(^) Identifier(e) BitOr(|) Identifier(f)"},
        {"'it' \"s\\n\" a/b // c\n/* d */", "StringLiteral(it) StringLiteral(s\n) "
                                            "Identifier(a) Slash(/) Identifier(b) "
                                            "Comment(// c) Comment(/* d */)"},
        {"a = b", "Identifier(a) Undefined(=) Identifier(b)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formulaTokens(c.text), c.expected) << c.text;
}

TEST(FormulaLexer, LetterInsideANumberIsAnError)
{
    ParseError e;
    EXPECT_EQ(formulaTokens("1 + 12ab", &e), "IntLiteral(1) Plus(+) Undefined(12)");
    EXPECT_EQ(e.code, ErrorCode::Syntax);
    EXPECT_EQ(e.message, "Invalid character in numeric literal");
    EXPECT_EQ(e.location.column, 5u);
    EXPECT_EQ(e.location.length, 2u);

    Source source(std::string_view("3x"));
    FormulaLexer thrower(source);
    EXPECT_THROW(thrower.scan(), SyntaxError);
}

TEST(FormulaLexer, InstanceNamesComeBeforeInputVariables)
{
    Source source(std::string_view("X1 speed"));
    FormulaLexer lexer(source);
    lexer.addName(0, "X1", Symbol::ObjectReference);
    lexer.addName(1, "speed", Symbol::ChannelReference);
    lexer.scan();
    EXPECT_EQ(lexer.symbol(), Symbol::ObjectReference);
    lexer.scan();
    EXPECT_EQ(lexer.symbol(), Symbol::ChannelReference);
}

} // namespace formula_lexer_test
