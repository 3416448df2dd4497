#include "analysis/math/MathScriptLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace lumo {
namespace {

// The styles of a text as one hex digit per UTF-16 unit.
std::string stylesOf(const MathScriptLexer& lexer, std::u16string_view text)
{
    std::string out;
    for (MathScriptStyle style : lexer.style(text))
        out += "0123456789ab"[static_cast<int>(style)];
    return out;
}

struct LexCase
{
    const char16_t* text;
    const char* styles;
};

void PrintTo(const LexCase& c, std::ostream* os)
{
    *os << korr::String::fromUtf16(c.text, std::char_traits<char16_t>::length(c.text)).toUtf8();
}

class MathScriptLexerTest : public ::testing::TestWithParam<LexCase>
{
protected:
    MathScriptLexer lexer{"abs min ", "PI e "};
};

TEST_P(MathScriptLexerTest, StylesEveryUnit)
{
    EXPECT_EQ(stylesOf(lexer, GetParam().text), GetParam().styles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MathScriptLexerTest,
    ::testing::Values(
        // Keyword lists, in order: functions, constants, special names; a
        // word is matched whole and with its case.
        LexCase{u"abs(PI)", "7770880"}, LexCase{u"absx ab Pi", "4444044044"},
        LexCase{u"x Y w", "a0a0a"},
        // Numbers: a digit, or '.' or '&' before a digit, then hex digits and x.
        LexCase{u"0x1F+.5", "3333533"}, LexCase{u"&1A 1.5", "3330333"}, LexCase{u"12g", "334"},
        LexCase{u"&&q", "554"},
        // Quoted names and units run through their closing character, across lines.
        LexCase{u"'a b'[k\nPa]c", "111112222224"}, LexCase{u"'open", "11111"},
        // Operators run; the rest is plain.
        LexCase{u"a<=b|c", "455454"}, LexCase{u"(,)!^%~ ", "00000000"},
        // A comment runs to the end of its line, the line end is plain.
        LexCase{u"a # 'x'\r\nb", "4066666004"},
        // '$': a run of digits or of word characters after it; nothing else.
        LexCase{u"$12q $ab1 $+ $", "9bb409aaa09509"}, LexCase{u"$\n1", "903"},
        // Units above 127 are word characters.
        LexCase{u"\u00e9t\u00e9_2", "44444"}));

TEST(MathScriptLexer, LooksUpAnIdentifierByItsFirst99Units)
{
    const std::u16string long99(99, u'a');
    const MathScriptLexer lexer(korr::String::fromUtf16(long99.data(), long99.size()), "");
    const std::u16string text = long99 + u"bc";
    const auto styles = lexer.style(text);
    ASSERT_EQ(styles.size(), text.size());
    for (MathScriptStyle style : styles)
        EXPECT_EQ(style, MathScriptStyle::FunctionName);
}

TEST(MathScriptLexer, GivesEachStyleItsColourEntry)
{
    const int expected[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12};
    for (int style = 0; style < mathScriptStyleCount; ++style)
        EXPECT_EQ(mathScriptForegroundEntry(MathScriptStyle(style)), expected[style]) << style;
}

} // namespace
} // namespace lumo
