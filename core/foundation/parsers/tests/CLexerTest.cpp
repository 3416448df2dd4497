#include "core/foundation/parsers/CLexer.h"

#include <gtest/gtest.h>

using namespace korr::parsers;
using lang_c::CLexer;

// Each lexer has its own Symbol; the tests of each name theirs in a namespace
// of their own, so both files can share one translation unit.
namespace c_lexer_test {

using lang_c::Symbol;

namespace {

// "Symbol(text)" for each token up to the end of the input.
std::string cTokens(std::string_view text, CLexer* setup = nullptr)
{
    Source source(text);
    CLexer lexer(source);
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        lexer.scan();
        if (lexer.symbol() == Symbol::EndOfInput)
            break;
        if (!out.empty())
            out += ' ';
        out += std::string(symbolName(lexer.symbol())) + "(" + std::string(lexer.text()) + ")";
    }
    return out;
}

} // namespace

TEST(CLexer, Tokens)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"int x = 0x1F;", "Int(int) Identifier(x) Assign(=) IntLiteral(0x1F) Semicolon(;)"},
        {"1.5 2e3 1e+5 7 1.5f", "DoubleLiteral(1.5) DoubleLiteral(2e3) DoubleLiteral(1e+5) "
                                "IntLiteral(7) FloatLiteral(1.5f)"},
        {"a/=b", "Identifier(a) DivAssign(/=) Identifier(b)"},
        {"x->*y a.*b p->q", "Identifier(x) MemberSelectPointer(->*) Identifier(y) Identifier(a) "
                            "MemberSelectStar(.*) Identifier(b) Identifier(p) Arrow(->) "
                            "Identifier(q)"},
        {"a>>=b<<c ... :: ..", "Identifier(a) ShiftRightAssign(>>=) Identifier(b) ShiftLeft(<<) "
                               "Identifier(c) Ellipsis(...) ScopeOp(::) Dot(.) Dot(.)"},
        {"_Bool bool typename _Static_assert __func__ whiles",
         "BoolC(_Bool) BoolCpp(bool) TypenameKeyword(typename) StaticAssert(_Static_assert) "
         "FuncName(__func__) Identifier(whiles)"},
        {"a // line\n/* block\n */ b / c",
         "Identifier(a) Comment(// line) Comment(/* block\n */) Identifier(b) Slash(/) "
         "Identifier(c)"},
        {"\"a\\qb\\n\\\"\" 'x' '\\''", "StringLiteral(ab\n\") CharLiteral(x) CharLiteral(')"},
        {"\"open", "StringLiteral(open)"},
        {"@ \\ $", "Undefined(@) Undefined(\\) Undefined($)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cTokens(c.text), c.expected) << c.text;
}

TEST(CLexer, EscapesOfTheCLanguage)
{
    const struct
    {
        char32_t letter;
        int value;
    } cases[] = {
        {'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},     {'r', '\r'},  {'t', '\t'},
        {'v', '\v'}, {'"', '"'},  {'\'', '\''}, {'?', '?'},      {'\\', '\\'}, {'x', -1},
        {'0', -1},   {'q', -1},   {'N', -1},    {U'\u00E9', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cEscapeValue(c.letter), c.value) << std::uint32_t(c.letter);
    // In a string literal an escape of another letter is dropped whole.
    EXPECT_EQ(cTokens("\"\\a\\v\\?\\'\\0x\""), "StringLiteral(\a\v?'x)");
}

TEST(CLexer, PreprocessorLines)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#define A \\\n  1\nint",
         "PreprocessorStart(#) Identifier(define) Identifier(A) IntLiteral(1) "
         "PreprocessorEnd(\n) Int(int)"},
        {"#if X \\\r\n && Y\r\nx", "PreprocessorStart(#) If(if) Identifier(X) "
                                   "LogicalAnd(&&) Identifier(Y) PreprocessorEnd(\r\n) "
                                   "Identifier(x)"},
        {"# include <a.h> // note\n#", "PreprocessorStart(#) Identifier(include) LtOp(<) "
                                       "Identifier(a) Dot(.) Identifier(h) GtOp(>) "
                                       "Comment(// note) PreprocessorEnd(\n) "
                                       "PreprocessorStart(#) PreprocessorEnd()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cTokens(c.text), c.expected) << c.text;
}

TEST(CLexer, NameTablesOfTheGrammar)
{
    Source source(std::string_view("size_t RED other"));
    CLexer lexer(source);
    lexer.addName(0, "size_t", Symbol::TypedefName);
    lexer.addName(1, "RED", Symbol::EnumLiteral);
    lexer.scan();
    EXPECT_EQ(lexer.symbol(), Symbol::TypedefName);
    lexer.scan();
    EXPECT_EQ(lexer.symbol(), Symbol::EnumLiteral);
    lexer.scan();
    EXPECT_EQ(lexer.symbol(), Symbol::Identifier);
    EXPECT_THROW(lexer.readDivideOrComment(), korr::InternalException);
}

} // namespace c_lexer_test
