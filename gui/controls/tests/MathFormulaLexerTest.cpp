#include "gui/controls/MathFormulaLexer.h"

#include <gtest/gtest.h>

#include <string>

using txcore::MathFormulaLexer;

namespace {

// One character per byte: the style number, 10 as 'a' and 11 as 'b'.
std::string styleText(const std::vector<std::uint8_t>& styles)
{
    std::string out;
    for (std::uint8_t s : styles)
        out += s < 10 ? char('0' + s) : char('a' + s - 10);
    return out;
}

MathFormulaLexer lexerWithLists()
{
    MathFormulaLexer lexer;
    lexer.setWordList(0, "sin  cos\tboth");
    lexer.setWordList(1, "RPM");
    lexer.setWordList(2, "smooth both x");
    return lexer;
}

} // namespace

TEST(MathFormulaLexer, TextsToStyles)
{
    struct Case
    {
        const char* text;
        const char* styles;
    };
    const Case cases[] = {
        {"", ""},
        // Strings and bracketed names include their closing character; an
        // unterminated one runs to the end.
        {"'ab' 1", "111103"},
        {"'ab + 1", "1111111"},
        {"[Engine Speed]/2", "2222222222222253"},
        {"[open", "22222"},
        // Numbers: hexadecimal digits and x; "." and "&" before a digit.
        {"0x1F", "3333"},
        {"1.5", "333"},
        {".5 &1", "33033"},
        {"1+&2", "3553"},
        {"& 1", "503"},
        {"12g", "334"},
        // Operators run together.
        {"a<=b||c", "4554554"},
        // Comments end at the line end.
        {"1 # note\n2", "3066666603"},
        {"#a\r\nb", "66004"},
        // References: the $ marker, then digits or a name.
        {"$12+1", "9bb53"},
        {"$name*2", "9aaaa53"},
        {"$ x", "904"},
        {"$\n1", "903"},
        {"$1a", "9b4"},
        // Identifiers and the word lists: list 1 before 2 before 3, exact case.
        {"sin(RPM)", "77708880"},
        {"both", "7777"},
        {"smooth Sin", "aaaaaa0444"},
        {"RPMs", "4444"},
        {"\xC3\xA9t\xC3\xA9 x", "4444404"},
        {"a_1 ", "4440"},
        // Other characters stay default.
        {"(a)", "040"},
    };
    const MathFormulaLexer lexer = lexerWithLists();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        EXPECT_EQ(styleText(lexer.style(text, 0, text.size())), c.styles);
    }
}

TEST(MathFormulaLexer, ARangeStartsInTheStyleBeforeIt)
{
    const MathFormulaLexer lexer = lexerWithLists();
    const std::string text = "'abc' + 1";
    // Restyling from inside the string.
    EXPECT_EQ(styleText(lexer.style(text, 2, 5, txcore::MathString)), "11105");
    // A range past the text is clipped; an unknown style starts as default.
    EXPECT_EQ(styleText(lexer.style(text, 8, 10, 99)), "3");
    EXPECT_TRUE(lexer.style(text, 20, 5).empty());

    // A range that ends inside a word looks up no part of it: "sin" of
    // "single" is no keyword, and the word goes on in the next range.
    const std::string single = "single+sin";
    EXPECT_EQ(styleText(lexer.style(single, 0, 3)), "444");
    EXPECT_EQ(styleText(lexer.style(single, 3, 7, txcore::MathIdentifier)), "4445777");
}

TEST(MathFormulaLexer, LongIdentifiersAreLookedUpByTheirStart)
{
    MathFormulaLexer lexer;
    const std::string word(MathFormulaLexer::kMaxWord, 'w');
    lexer.setWordList(0, word);
    EXPECT_EQ(styleText(lexer.style(word + "+", 0, word.size() + 1)),
              std::string(word.size(), '7') + "5");
    EXPECT_EQ(styleText(lexer.style(word + "ww+", 0, word.size() + 3)),
              std::string(word.size() + 2, '7') + "5");
}
