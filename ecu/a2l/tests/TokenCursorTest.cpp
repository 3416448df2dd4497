// Reading through the token cursor, its reports and conversions, and the
// writing side: inserted tokens with separators and indentation.
#include "A2lTestSupport.h"

#include "ecu/a2l/NumberText.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenCursor.h"
#include "ecu/a2l/TokenListBuilder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace {

using a2ltest::CollectingReporter;

class A2lCursor : public ::testing::Test
{
protected:
    A2L::TokenCursor cursorOver(const std::string& text)
    {
        document.setReporter(&reporter);
        a2ltest::tokenize(document, text);
        return A2L::TokenCursor(document);
    }

    A2L::Document document;
    CollectingReporter reporter;
};

TEST_F(A2lCursor, ExpectSkipsTriviaAndReportsTheFoundKind)
{
    auto c = cursorOver(" /* c */ name \"s\" 12");
    EXPECT_EQ(c.expect(A2L::Ident).text(), "name");
    EXPECT_FALSE(c.expect(A2L::Ident));
    EXPECT_EQ(c.lastCode, 1001);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "Expected ident, got symbol: string");
    // Places are those of the views: a string's starts after its quote.
    EXPECT_EQ(reporter.reports[0].column, 16);
    // The cursor did not move.
    EXPECT_EQ(c.expect(A2L::StringLiteral).text(), "s");
    EXPECT_EQ(c.expectNumber().text(), "12");
    EXPECT_FALSE(c.expect(A2L::Ident));
    EXPECT_EQ(reporter.reports.back().text, "Expected ident, got symbol: end");
    EXPECT_EQ(reporter.reports.back().line, 0);
    EXPECT_FALSE(c.expectNumber());
    EXPECT_EQ(reporter.reports.back().text, "Expected number, got symbol: end");
}

TEST_F(A2lCursor, ReportAtTheEndHasNoValueAndNoPlace)
{
    auto c = cursorOver("x");
    c.advance();
    c.report(4001);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "symbol: end, value: ");
    EXPECT_EQ(reporter.reports[0].file, "");
    EXPECT_EQ(reporter.reports[0].line, 0);

    auto d = cursorOver("a 0x1FF");
    const A2L::Token a = d.expect(A2L::Ident);
    d.reportAt(a, 4003);
    EXPECT_EQ(reporter.reports.back().text, "symbol: hex, value: 0x1FF");
    EXPECT_EQ(reporter.reports.back().column, 1);
}

TEST_F(A2lCursor, KeywordsBeginAndEnd)
{
    auto c = cursorOver("/begin PROJECT /begin X /end Y /end PROJECT");
    EXPECT_TRUE(c.expectBegin("PROJECT"));
    const int code = c.lastCode;
    // A wrong name is only reported; the "/begin" is still returned.
    EXPECT_TRUE(c.expectBegin("Z"));
    EXPECT_EQ(reporter.reports.back().code, 3005);
    EXPECT_EQ(reporter.reports.back().text, "Z");
    EXPECT_EQ(c.lastCode, code);
    // The wrong name stays current.
    EXPECT_EQ(c.current().text(), "X");
    c.advance();
    EXPECT_FALSE(c.expectEnd("X"));
    EXPECT_EQ(reporter.reports.back().code, 3005);
    c.advance();
    EXPECT_EQ(c.expectEnd("PROJECT").text(), "PROJECT");
}

TEST_F(A2lCursor, PeekKeywordLooksPastBeginAndTrivia)
{
    document.setReporter(&reporter);
    a2ltest::tokenize(document, "/begin /* c */ // x\n MODULE");
    A2L::TokenCursor c(document);
    EXPECT_EQ(c.peekKeyword(), "MODULE");
    EXPECT_EQ(c.currentKind(), A2L::Begin);
    auto d = cursorOver("  name");
    EXPECT_EQ(d.peekKeyword(), "name");
    auto e = cursorOver("/begin 12");
    EXPECT_EQ(e.peekKeyword(), "");
    auto f = cursorOver(" 12");
    EXPECT_FALSE(f.isNumber());
    f.skipTrivia();
    EXPECT_TRUE(f.isNumber());
    EXPECT_FALSE(f.isIdent());
}

TEST_F(A2lCursor, SkipToEndIgnoresNesting)
{
    auto c = cursorOver("/begin B /begin B x /end B y /end B");
    c.advance();
    const A2L::Token end = c.skipToEnd("B");
    ASSERT_TRUE(end);
    EXPECT_EQ(end.next().next().text(), "B");
    c.advance();
    c.advance();
    c.advance();
    EXPECT_EQ(c.currentText(), "y");
    EXPECT_TRUE(c.skipToEnd("B"));
    c.advance();
    EXPECT_FALSE(c.skipToEnd("B"));
    EXPECT_FALSE(c.current());
}

TEST(A2lNumberText, Conversions)
{
    EXPECT_EQ(A2L::textToUInt64("0x1F", 16), 31u);
    EXPECT_EQ(A2L::textToUInt64("0x1F", 0), 31u);
    EXPECT_EQ(A2L::textToUInt64("1F", 16), 31u);
    EXPECT_EQ(A2L::textToUInt64("0X10", 10), 0u);
    EXPECT_EQ(A2L::textToUInt64("0X10", 0), 0u);
    EXPECT_EQ(A2L::textToUInt64("12abc", 10), 12u);
    EXPECT_EQ(A2L::textToUInt64("-1", 10), 18446744073709551615u);
    EXPECT_EQ(A2L::textToUInt64("99999999999999999999", 10), 18446744073709551615u);
    EXPECT_EQ(A2L::textToInt64("-9223372036854775808", 10), INT64_MIN);
    EXPECT_EQ(A2L::textToInt64("-99999999999999999999", 10), INT64_MIN);
    EXPECT_EQ(A2L::textToInt64("9223372036854775808", 10), INT64_MAX);
    EXPECT_EQ(A2L::textToInt64("0x", 16), 0);
    EXPECT_EQ(A2L::textToInt64("-", 10), 0);
    EXPECT_DOUBLE_EQ(A2L::textToDouble("1.5e-3"), 0.0015);
    EXPECT_DOUBLE_EQ(A2L::textToDouble("-2.5x"), -2.5);
    EXPECT_DOUBLE_EQ(A2L::textToDouble("0X10"), 0.0);
    EXPECT_DOUBLE_EQ(A2L::textToDouble("1e"), 1.0);
    EXPECT_TRUE(std::isinf(A2L::textToDouble("1e999")));
    EXPECT_EQ(A2L::textToDouble("1e-999"), 0.0);
    // Only the first 63 bytes count.
    std::string longText(64, '0');
    longText[63] = '7';
    EXPECT_EQ(A2L::textToUInt64(longText, 10), 0u);
    longText.erase(0, 1);
    EXPECT_EQ(A2L::textToUInt64(longText, 10), 7u);
    EXPECT_DOUBLE_EQ(A2L::textToDouble("0." + std::string(61, '0') + "5"), 0.0);

    const char* const table[] = {"ALPHA", "BETA", "B_X", "GAMMA"};
    EXPECT_EQ(A2L::findName(table, 4, "GAMMA"), 3);
    EXPECT_EQ(A2L::findName(table, 4, "B_X"), 2);
    EXPECT_EQ(A2L::findName(table, 4, "DELTA"), -1);
}

// Random literals in the forms the lexer gives and near them (signs, hex
// prefixes, letters, too many digits, blanks, long texts): the conversions
// give what the C library gives for the first 63 bytes (doubles bit for bit,
// on texts without a hex prefix, which doubles do not take).
TEST(A2lNumberText, ConversionsAgreeWithTheCLibrary)
{
    const char alphabet[] = "0123456789abcdefxX+- .eEG";
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int form = round % 4;
        if (form == 0)
            text = random() % 2 ? "-" : "";
        else if (form == 1)
            text = "0x";
        const std::size_t length =
            round % 100 == 0 ? 55 + random() % 15 : static_cast<std::size_t>(random() % 22);
        for (std::size_t k = 0; k < length; ++k) {
            const bool digitOnly = form < 2 && random() % 16 != 0;
            text += digitOnly ? alphabet[random() % (form == 0 ? 10 : 16)]
                              : alphabet[random() % (sizeof alphabet - 1)];
        }
        const std::string cut = text.substr(0, A2L::kMaxNumberText);
        SCOPED_TRACE(text);
        for (const int base : {10, 16}) {
            EXPECT_EQ(A2L::textToUInt64(text, base), std::strtoull(cut.c_str(), nullptr, base))
                << base;
            EXPECT_EQ(A2L::textToInt64(text, base), std::strtoll(cut.c_str(), nullptr, base))
                << base;
        }
        if (cut.find_first_of("xX") == std::string::npos)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(A2L::textToDouble(text)),
                      std::bit_cast<std::uint64_t>(std::strtod(cut.c_str(), nullptr)));
    }
}

TEST_F(A2lCursor, InsertedTokensGetTheirSeparators)
{
    auto c = cursorOver("a b");
    c.skipTrivia();
    c.advance(); // on the whitespace before b
    c.advance(); // on b
    c.lineBreakIndent = "\n";
    c.indent();
    c.separatorMode = 0;
    c.insertToken(A2L::Ident, "x", 1);
    c.insertToken(A2L::Ident, "y", 2);
    c.insertToken(A2L::Ident, "z", 0);
    c.unindent();
    c.setCurrent(A2L::Token());
    c.insertToken(A2L::Decimal, "1", 0);
    EXPECT_EQ(document.tokens().text(), "a x yzb\n1");
    c.unindent();
    EXPECT_EQ(c.lineBreakIndent, "\n");
}

TEST_F(A2lCursor, TokenListEditsKeepTheLinks)
{
    auto c = cursorOver("a b c");
    A2L::TokenList& list = document.tokens();
    const A2L::Token a = list.head();
    const A2L::Token b = a.next().next();
    list.insertBefore(b, A2L::Ident, "n");
    list.insertBefore(a, A2L::Ident, "h");
    list.append(A2L::StringLiteral, "q\"t");
    EXPECT_EQ(list.text(), "ha nb c\"q\\\"t\"");
    EXPECT_EQ(list.remove(b).text(), " ");
    EXPECT_EQ(list.text(), "ha n c\"q\\\"t\"");
    list.replace(a, A2L::Decimal, "42");
    EXPECT_EQ(list.text(), "h42 n c\"q\\\"t\"");
    EXPECT_EQ(list.count(), 7u);
    // Walking backwards meets the same tokens.
    std::string back;
    for (A2L::Token t = list.tail(); t; t = t.prev())
        back.insert(0, std::string(t.text()) + "|");
    EXPECT_EQ(back, "h|42| |n| |c|q\"t|");
    list.remove(list.head());
    list.remove(list.tail());
    EXPECT_EQ(list.text(), "42 n c");
    list.append(A2L::Ident, "z");
    EXPECT_EQ(list.text(), "42 n cz");
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.text(), "");
}

// The plain walk: one link at a time until a token that is not trivia.
std::uint32_t skipTriviaOneByOne(const A2L::TokenList& list, std::uint32_t i)
{
    while (i != A2L::TokenList::npos && A2L::isTrivia(list.kind(i)))
        i = list.next(i);
    return i;
}

// Random runs of trivia over several record chunks, with edits that move
// records out of storage order, skip the same way as the plain walk from
// every token.
TEST_F(A2lCursor, SkippingTriviaAgreesWithThePlainWalk)
{
    std::mt19937 random(134);
    const char* const pieces[] = {" ", "\r\n    ", "/* c */", "// line\n", "\t", "x", "1"};
    for (int round = 0; round < 4; ++round) {
        std::string text;
        // One run of trivia over the end of the first chunk of records.
        if (round == 2)
            for (int k = 0; k < 4200; ++k)
                text += "/**/";
        const int count = round == 0 ? 40 : 30000;
        for (int k = 0; k < count; ++k) {
            // Longer stretches of trivia now and then.
            const bool longTrivia = random() % 100 == 0;
            const int repeat = longTrivia ? 200 : 1;
            for (int r = 0; r < repeat; ++r)
                text += pieces[random() % (longTrivia ? 5 : 7)];
            text += " ";
        }
        cursorOver(text);
        A2L::TokenList& list = document.tokens();
        // Edits: tokens made by program and removed ones link records anew.
        std::vector<A2L::Token> all;
        for (A2L::Token t = list.head(); t; t = t.next())
            all.push_back(t);
        for (int e = 0; e < round * 50 && all.size() > 2; ++e) {
            const std::size_t at = random() % (all.size() - 1);
            if (random() % 2) {
                list.insertBefore(all[at], random() % 2 ? A2L::Whitespace : A2L::Ident, " ");
            } else {
                list.remove(all[at]);
                all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        if (round == 3)
            list.append(A2L::Whitespace, "  ");
        for (A2L::Token t = list.head(); t; t = t.next())
            ASSERT_EQ(list.skipTrivia(t.index()), skipTriviaOneByOne(list, t.index()))
                << "round " << round << " token " << t.index();
        EXPECT_EQ(list.skipTrivia(A2L::TokenList::npos), A2L::TokenList::npos);
    }
}

// Random names and numbers over several record chunks, some renamed,
// replaced or removed by program, tokens inserted and appended: the text of
// every name and number is the one a program gave it, else its view's bytes
// (the view is found without the inline path the parser's reads take).
TEST_F(A2lCursor, NameAndNumberTextsAreTheirViewsOrTheirNewTexts)
{
    std::mt19937 random(29);
    const char* const pieces[] = {"name", "a.b[3].c", "0x1F", "-1.5e+3", "42", "\"s\"", ",", "/* c */"};
    for (const int count : {10, 9000}) {
        SCOPED_TRACE(count);
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += pieces[random() % std::size(pieces)];
            if (random() % 4)
                text += random() % 2 ? " " : "\r\n  ";
        }
        cursorOver(text);
        A2L::TokenList& list = document.tokens();
        std::vector<A2L::Token> all;
        for (A2L::Token t = list.head(); t; t = t.next())
            all.push_back(t);
        std::map<std::uint32_t, std::string> given;
        for (int e = 0; e < count / 20 && all.size() > 2; ++e) {
            const std::size_t at = random() % (all.size() - 1);
            const std::string name = "n" + std::to_string(e);
            switch (random() % 4) {
            case 0:
                list.setText(all[at], name);
                given[all[at].index()] = name;
                break;
            case 1:
                list.replace(all[at], A2L::Decimal, std::to_string(e));
                given[all[at].index()] = std::to_string(e);
                break;
            case 2:
                given[list.insertBefore(all[at], A2L::Ident, name).index()] = name;
                break;
            default:
                list.remove(all[at]);
                all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
        }
        given[list.append(A2L::Hex, "0x2").index()] = "0x2";
        for (A2L::Token t = list.head(); t; t = t.next()) {
            const A2L::Symbol kind = t.kind();
            if (kind != A2L::Ident && kind != A2L::Decimal && kind != A2L::Hex)
                continue;
            const auto it = given.find(t.index());
            ASSERT_EQ(list.text(t.index()),
                      it != given.end() ? std::string_view(it->second) : list.view(t.index()).sv())
                << t.index();
        }
    }
}

// Appends the lexer's tokens the slow way: a value equal to the token's view
// keeps every record as appendLexeme would make it, but takes no fast path.
void appendAllTheSlowWay(A2L::Document& document, A2L::TokenList& list)
{
    A2L::InputStack input(document.sources());
    A2L::Lexer lexer(input, A2L::Lexer::Mode::A2l, nullptr);
    const A2L::SourceSet& sources = document.sources();
    std::string value;
    while (!lexer.atEnd()) {
        const A2L::Lexer::Lexeme& lexeme = lexer.current();
        A2L::TokenList::ReadToken token;
        token.kind = lexeme.kind;
        token.rawBegin = sources.positionOf(lexeme.rawBegin);
        token.rawEnd = sources.positionOf(lexeme.rawEnd);
        if (lexeme.viewBegin) {
            token.viewBegin = sources.positionOf(lexeme.viewBegin);
            token.viewEnd = sources.positionOf(lexeme.viewEnd);
        }
        value.assign(lexeme.view().sv());
        token.value = &value;
        list.appendRead(token);
        lexer.next();
    }
}

// Random texts of every kind of A2L token over several record chunks: the
// list the lexer's appends make (the fast way for nearly every token) and the
// one made the slow way hold the same records, texts, views and links.
TEST_F(A2lCursor, FastAppendsAgreeWithTheSlowWay)
{
    std::mt19937 random(7);
    const char* const pieces[] = {" ",        "\r\n  ", "name",      "a.b[3].c",    "0x1F",
                                  "-1.5e+3",  "42",     "\"plain\"", "\"e\\\"sc\"", "\"h\xC3\xA9\"",
                                  "/* c */",  "// l\n", "/begin",    "/end",        ",",
                                  "\xC3\xA9", ";",      "\"\"\"x\""};
    for (const int count : {10, 5000, 40000}) {
        SCOPED_TRACE(count);
        std::string text;
        for (int k = 0; k < count; ++k) {
            // Names end at whitespace; other tokens may touch.
            const std::size_t piece = random() % std::size(pieces);
            text += pieces[piece];
            if (piece == 2 || piece == 3 || random() % 3)
                text += ' ';
        }
        cursorOver(text);
        const A2L::TokenList& fast = document.tokens();
        A2L::TokenList slow(&document.sources());
        appendAllTheSlowWay(document, slow);
        ASSERT_EQ(fast.count(), slow.count());
        EXPECT_EQ(fast.text(), text);
        EXPECT_EQ(slow.text(), text);
        EXPECT_EQ(fast.memoryUsage(), slow.memoryUsage());
        for (std::uint32_t i = 0; i < fast.count(); ++i) {
            ASSERT_EQ(fast.kind(i), slow.kind(i)) << i;
            ASSERT_EQ(fast.text(i), slow.text(i)) << i;
            ASSERT_EQ(fast.view(i).sv().data(), slow.view(i).sv().data()) << i;
            ASSERT_EQ(fast.view(i).sv().size(), slow.view(i).sv().size()) << i;
            ASSERT_EQ(fast.next(i), slow.next(i)) << i;
            ASSERT_EQ(fast.prev(i), slow.prev(i)) << i;
        }
    }
}

} // namespace
