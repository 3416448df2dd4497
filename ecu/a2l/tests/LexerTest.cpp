// The lexer's rules, one table per rule, and the token list builder's block
// checks.
#include "A2lTestSupport.h"

#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/InputStack.h"
#include "ecu/a2l/Lexer.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/TokenListBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using A2L::Symbol;
using a2ltest::CollectingReporter;
using a2ltest::lexAll;

// Exercises the path from bytes to tokens: a SourceSet holds the text, an InputStack feeds it to a
// Lexer, and a TokenListBuilder moves lexemes from the Lexer into a document's token list. Tests
// enter it at three depths: lexAll for single rules, buildTokens for the builder with plain runs
// on or off, and build(), which goes through File::load, for block checks and results. Table tests
// compare strings from describe, which prints a token as its kind and quoted text, as in ident'x'.
// The random tests use fixed seeds, so a failing text comes back on the next run.
std::string describe(const std::vector<a2ltest::LexedToken>& tokens)
{
    std::string out;
    for (const auto& t : tokens) {
        if (!out.empty())
            out += ' ';
        out += std::string(A2L::to_string(t.kind)) + "'" + t.text + "'";
    }
    return out;
}

// Kind numbers run from 0 to 31; one step outside at either end raises InternalError rather than
// giving a name.
TEST(A2lLexer, KindNames)
{
    EXPECT_STREQ(A2L::to_string(0), "undefined");
    EXPECT_STREQ(A2L::to_string(10), "include_path");
    EXPECT_STREQ(A2L::to_string(22), "->");
    EXPECT_STREQ(A2L::to_string(27), "|");
    EXPECT_STREQ(A2L::to_string(31), "array_dim");
    EXPECT_THROW(A2L::to_string(32), A2L::InternalError);
    EXPECT_THROW(A2L::to_string(-1), A2L::InternalError);
}

TEST(A2lLexer, TokensOfSmallTexts)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"/begin\tPROJECT", "begin'begin' whitespace'\t' ident'PROJECT'"},
        {"/beginX ", "undefined'beginX' whitespace' '"},
        {"/end x", "end'end' whitespace' ' ident'x'"},
        // A keyword that the input ends before any whitespace stays kind 0.
        {"/begin", "undefined'begin'"},
        {"/ x", "/'/' whitespace' ' ident'x'"},
        {"/", "undefined''"},
        {"-12 1.5e-3 0x1F 12abc", "decimal'-12' whitespace' ' decimal'1.5e-3' whitespace' ' "
                                  "hex'0x1F' whitespace' ' decimal'12abc'"},
        {"0X1F", "decimal'0X1F'"},
        {"0x", "hex'0x'"},
        {"- 1e+5+", "decimal'-' whitespace' ' decimal'1e+5' +'+'"},
        {"&()*+,.;=[]^{|}~", "&'&' ('(' )')' *'*' +'+' ,',' .'.' ;';' ='=' ['[' ]']' ^'^' {'{' "
                             "|'|' }'}' ~'~'"},
        {"@ \xC3\xA9", "undefined'@' whitespace' ' undefined'\xC3\xA9'"},
        {"// note\r\nx", "line_comment'' whitespace'\n' ident'x'"},
        {"/* a * b */x", "block_comment'' ident'x'"},
        {"/*/x", "block_comment'' ident'x'"},
        {"/* open", "block_comment''"},
        {" \t\r\n\v\f ", "whitespace' \t\r\n\v\f '"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(lexAll(c.text)), c.tokens) << c.text;
}

TEST(A2lLexer, Strings)
{
    constexpr auto a2l = A2L::Lexer::Mode::A2l, a2ml = A2L::Lexer::Mode::A2ml;
    struct Case
    {
        const char* text;
        A2L::Lexer::Mode mode;
        const char* value;
    };
    // In A2L mode a doubled quote does not end the string and both quotes stay, so the second row
    // gives four characters. An unknown escape loses the backslash and the letter after it. A
    // string cut off by the end of the input keeps what was read. A malformed UTF-8 sequence is
    // replaced as a whole: ED A0 80 and F7 BF BF BF, seven bytes, give two U+FFFD.
    const Case cases[] = {
        {R"("a\qb")", a2l, "ab"},
        {R"("a""b")", a2l, "a\"\"b"},
        {R"("\"\'\\\n\r\t")", a2l, "\"'\\\n\r\t"},
        {"\"open", a2l, "open"},
        {"\"\\", a2l, ""},
        {"\"caf\xC3\xA9\"", a2l, "caf\xC3\xA9"},
        // A byte that starts no UTF-8 sequence becomes U+FFFD in the value.
        {"\"a\xFF\"", a2l, "a\xEF\xBF\xBD"},
        // An encoded surrogate, and a code point beyond U+10FFFF, likewise.
        {"\"\xED\xA0\x80\xF7\xBF\xBF\xBF\"", a2l, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // A2ML: no escapes, the first quote ends the string.
        {R"("a\qb")", a2ml, "a\\qb"},
        {R"("a""b")", a2ml, "a"},
    };
    for (const Case& c : cases) {
        // Just the first token is compared, because in A2ML mode the doubled quote leaves a second
        // string behind it.
        const auto tokens = lexAll(c.text, c.mode);
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(tokens[0].kind, A2L::StringLiteral) << c.text;
        EXPECT_EQ(tokens[0].text, c.value) << c.text;
    }
}

TEST(A2lLexer, IdentifiersInA2lMode)
{
    struct Case
    {
        std::string text;
        // The reports, joined with "|"; empty when the identifier is legal.
        std::string reports;
    };
    const std::string part129(129, 'p');
    // Starts with 1 character and adds 2 at a time, so it stops at 1025, the first odd length past
    // 1024. Its parts have one character each, so the limit on a part is not touched.
    const std::string long1025 = [] {
        std::string s = "a";
        while (s.size() <= 1024)
            s += ".b";
        return s;
    }();
    // One name can give two reports. In "a.b[0x]" the "]" is refused after "0x", then the name is
    // refused again because its array specifier is unfinished. The 1025 characters with a dot
    // after them break the length limit and also end in a bad state.
    const Case cases[] = {
        {"a.b[3].c", ""},
        {"x[0x1F]", ""},
        {"x[0X1f]", ""},
        {"tab[idx][2]", ""},
        {"_a1.b_2[0]", ""},
        {std::string(128, 'p'), ""},
        {"a-b", "Illegal identifier after:a"},
        {"name;", "Illegal identifier after:name"},
        {"a.", "Illegal identifier after:a.: Invalid array specifier"},
        {"a[", "Illegal identifier after:a[: Invalid array specifier"},
        {"a[1", "Illegal identifier after:a[1: Invalid array specifier"},
        // The offending character, then the state it left behind.
        {"a.b[0x]", "Illegal identifier after:a.b[0x|Illegal identifier after:a.b[0x: Invalid "
                    "array specifier"},
        {part129, "Illegal identifier after:" + std::string(128, 'p') +
                      ": Partial exceeds MAX_PARTIAL_IDENT (128) chars"},
        {long1025, "Illegal identifier after:" + long1025 + ": Exceeds MAX_IDENT (1024) chars"},
        {long1025 + ".", "Illegal identifier after:" + long1025 +
                             ".: Exceeds MAX_IDENT (1024) chars|Illegal identifier after:" +
                             long1025 + ".: Invalid array specifier"},
    };
    for (const Case& c : cases) {
        CollectingReporter reporter;
        const auto tokens = lexAll(c.text, A2L::Lexer::Mode::A2l, &reporter);
        std::string reports;
        for (const auto& r : reporter.reports) {
            EXPECT_EQ(r.code, 3011);
            reports += (reports.empty() ? "" : "|") + r.text;
        }
        EXPECT_EQ(reports, c.reports) << c.text.substr(0, 40);
        ASSERT_FALSE(tokens.empty());
        // An illegal name still leaves a token of kind Ident.
        EXPECT_EQ(tokens[0].kind, A2L::Ident);
    }
    // A2ML identifiers are runs of letters, digits and "_".
    EXPECT_EQ(describe(lexAll("name;", A2L::Lexer::Mode::A2ml)), "ident'name' ;';'");
}

TEST(A2lLexer, ErrorsWithoutReporterRaise)
{
    try {
        // Column 5 is the "-", the character that cannot continue the name, and not column 4 where
        // the name starts.
        lexAll("ok a-b");
        FAIL();
    } catch (const A2L::IllegalIdentifierError& e) {
        EXPECT_EQ(e.code(), 3011);
        EXPECT_STREQ(e.what(), "test.a2l (1,5): A2L::IllegalIdentifier: \"Illegal identifier "
                               "after:a\"");
    }
    EXPECT_THROW(lexAll("/include <x>"), A2L::SyntaxError);
}

TEST(A2lLexer, InputIsAbandonedAfterAReportedError)
{
    CollectingReporter reporter;
    // The rest, "-b c d", gives neither tokens nor further reports. The list is just shorter, so a
    // caller has to look at the reporter to learn that text was left out.
    const auto tokens = lexAll("a-b c d", A2L::Lexer::Mode::A2l, &reporter);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(describe(tokens), "ident'a'");
}

TEST(A2lLexer, ZeroBytesAndOtherStrayCharactersStayInTheList)
{
    // The length is given because a string made from the literal alone would end at the zero byte.
    const std::string text("x \0 y", 5);
    EXPECT_EQ(describe(lexAll(text)), "ident'x' whitespace' ' undefined'" + std::string(1, '\0') +
                                          "' whitespace' ' ident'y'");
    const std::string inString("\"a\0b\"", 5);
    EXPECT_EQ(lexAll(inString)[0].text, std::string("a\0b", 3));
}

// What a lexeme holds, copied out.
struct LexemeCopy
{
    A2L::Symbol kind;
    const A2L::Source* source;
    const char* rawBegin;
    const char* rawEnd;
    const char* viewBegin;
    const char* viewEnd;
    bool hasValue;
    bool escapes;
    std::string text;

    explicit LexemeCopy(const A2L::Lexer::Lexeme& l)
        : kind(l.kind), source(l.source), rawBegin(l.rawBegin), rawEnd(l.rawEnd),
          viewBegin(l.viewBegin), viewEnd(l.viewEnd), hasValue(l.hasValue), escapes(l.escapes),
          text(l.text())
    {}
    bool operator==(const LexemeCopy&) const = default;
};

// After each step the previous token is exactly what the current one was,
// decoded string values included, in both modes, over random text.
TEST(A2lLexer, PreviousTokenIsTheCurrentOneBeforeTheStep)
{
    std::mt19937 random(134);
    const char* const pieces[] = {"ident",
                                  "\"plain\"",
                                  "\"esc\\n\\\"q\\\"\"",
                                  "\"\xC3\xA9t\xC3\xA9\"",
                                  "0x1F",
                                  "-2.5e3",
                                  " ",
                                  "\r\n  ",
                                  "/* c */",
                                  "// l\n",
                                  "/begin",
                                  "/end",
                                  "a.b[3]",
                                  "{",
                                  "\"\"\"\"",
                                  "\"a\\qb\""};
    for (const A2L::Lexer::Mode mode : {A2L::Lexer::Mode::A2l, A2L::Lexer::Mode::A2ml}) {
        std::string text;
        for (int k = 0; k < 3000; ++k) {
            // The blank or tab after a piece keeps neighbours apart. Two names would otherwise
            // join, and a name that is not followed by whitespace is reported in A2L mode, which
            // would end the input early.
            text += pieces[random() % std::size(pieces)];
            text += random() % 3 ? " " : "\t";
        }
        A2L::SourceSet sources;
        sources.loadMemory("test.a2l", text.data(), text.size());
        A2L::InputStack input(sources);
        CollectingReporter reporter;
        A2L::Lexer lexer(input, mode, &reporter);
        int steps = 0;
        while (!lexer.atEnd()) {
            const LexemeCopy before(lexer.current());
            lexer.next();
            ASSERT_TRUE(LexemeCopy(lexer.previous()) == before) << "step " << steps;
            ++steps;
        }
        EXPECT_TRUE(reporter.reports.empty());
        // Shows that the loop went through the text and did not stop early: 3000 pieces and their
        // separators give more than 4000 tokens, even though whitespace pieces merge with the
        // separators beside them.
        EXPECT_GT(steps, 4000);
    }
}

// Lexes a whole file through the builder under a collecting reporter.
struct Built
{
    std::unique_ptr<A2L::File> file = std::make_unique<A2L::File>();
    CollectingReporter reporter;
    int result = 0;
    std::string kinds() const
    {
        std::string out;
        for (A2L::Token t = file->document().tokens().head(); t; t = t.next())
            out += std::string(out.empty() ? "" : " ") + A2L::to_string(t.kind());
        return out;
    }
};

// Returned by pointer because the document is given the address of b->reporter; if a Built were
// moved, that address would point at the old place.
std::unique_ptr<Built> build(const std::string& text)
{
    auto b = std::make_unique<Built>();
    b->file->document().setReporter(&b->reporter);
    b->result = b->file->load("test.a2l", text.data(), text.size());
    return b;
}

TEST(A2lTokenListBuilder, OneTriviaTokenMayStandAfterBegin)
{
    // The break, tab and blank are a single whitespace token, the one that is allowed. In the
    // second text the blank uses that up, and the comment after it is reported where the name is
    // expected.
    auto ok = build("/begin\n\t PROJECT p \"\" /end PROJECT");
    EXPECT_EQ(ok->result, 0);
    EXPECT_TRUE(ok->reporter.reports.empty());

    auto b = build("/begin /* c */ PROJECT p \"\" /end PROJECT");
    ASSERT_FALSE(b->reporter.reports.empty());
    EXPECT_EQ(b->reporter.reports[0].code, 1001);
    EXPECT_EQ(b->reporter.reports[0].text, "Unexpected symbol: block_comment \"\". Expected ident");
    // The load gives 1000 although the first report is 1001, so result cannot be taken for the
    // code of the first report.
    EXPECT_EQ(b->result, 1000);
}

TEST(A2lTokenListBuilder, EndOfBlockMismatch)
{
    auto b = build("/begin PROJECT p \"\"\n/end MODULE\n");
    EXPECT_EQ(b->result, 1000);
    ASSERT_EQ(b->reporter.reports.size(), 1u);
    EXPECT_EQ(b->reporter.reports[0].code, 1000);
    EXPECT_EQ(b->reporter.reports[0].text,
              "End of block mismatch \"MODULE\", expected \"PROJECT\"");
    EXPECT_EQ(b->reporter.reports[0].file, "test.a2l");
    EXPECT_EQ(b->reporter.reports[0].line, 3);

    // With the default reporter the mismatch raises.
    A2L::File file;
    const std::string text = "/begin PROJECT p \"\"\n/end MODULE\n";
    try {
        file.load("m.a2l", text.data(), text.size());
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 1000);
        EXPECT_NE(std::string(e.what()).find("SyntaxError: End of block mismatch \"MODULE\", "
                                             "expected \"PROJECT\""),
                  std::string::npos);
    }
}

TEST(A2lTokenListBuilder, StrayEndStopsTheFileThere)
{
    // Outside a block an "/end" acts as the end of the file. "/end X" and the unclosed "/begin
    // PROJECT" behind it give no tokens, and the result is still 0.
    auto b = build("ASAP2_VERSION 1 71\n/end X\n/begin PROJECT");
    EXPECT_EQ(b->result, 0);
    EXPECT_EQ(b->kinds(), "ident whitespace decimal whitespace decimal whitespace");
    ASSERT_TRUE(b->file->ASAP2_VERSION);
    EXPECT_EQ(b->file->ASAP2_VERSION->UpgradeNo.value, 71);
}

TEST(A2lTokenListBuilder, A2mlModeInsideTheA2mlBlockOnly)
{
    // The same string stands inside and after the A2ML block. Inside, the backslash and the n stay
    // two characters; after "/end A2ML" they are decoded to a line break. Likewise "char[4];"
    // splits into five tokens, where A2L mode takes an array specifier as part of the name.
    auto b = build("/begin A2ML struct { char[4]; }; \"a\\n\" /end A2ML \"a\\n\" x.y");
    EXPECT_EQ(b->result, 0);
    std::vector<std::string> strings;
    for (A2L::Token t = b->file->document().tokens().head(); t; t = t.next())
        if (t.kind() == A2L::StringLiteral)
            strings.push_back(t.textString());
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0], "a\\n");
    EXPECT_EQ(strings[1], "a\n");
    EXPECT_NE(b->kinds().find("ident [ decimal ] ;"), std::string::npos);
}

TEST(A2lTokenListBuilder, NestingIsBounded)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "/begin B ";
    for (int i = 0; i < 400; ++i)
        text += "/end B ";
    // The blocks are balanced, so depth is the sole cause of the error: 400 levels against 256.
    auto b = build(text);
    EXPECT_EQ(b->result, 1000);
    ASSERT_FALSE(b->reporter.reports.empty());
    EXPECT_EQ(b->reporter.reports[0].text, "Blocks nested deeper than 256 levels");

    // Just below the bound the file reads.
    std::string fine;
    for (int i = 0; i < 255; ++i)
        fine += "/begin B ";
    for (int i = 0; i < 255; ++i)
        fine += "/end B ";
    EXPECT_EQ(build(fine)->result, 0);
}

// What a builder run leaves: every record and each report, or the error
// raised without a reporter.
struct BuiltTokens
{
    std::vector<std::string> records;
    std::vector<std::string> reports;
    std::string raised;
    bool ok = false;
};

// Sets up the builder without File::load, so that plain runs can be switched and the reporter left
// out. The result gathers what two runs could differ in: kind, text, view and link of the tokens,
// the reports with their places, and the message of a raised error. When run() raises, ok stays
// false and the tokens made before the error are still recorded.
BuiltTokens buildTokens(const std::string& text, bool plainRuns, bool withReporter)
{
    BuiltTokens out;
    A2L::Document document;
    document.sources().loadMemory("test.a2l", text.data(), text.size());
    CollectingReporter reporter;
    A2L::InputStack input(document.sources());
    try {
        A2L::Lexer lexer(input, A2L::Lexer::Mode::A2l, withReporter ? &reporter : nullptr);
        A2L::TokenListBuilder builder(lexer, document.tokens());
        builder.setPlainRuns(plainRuns);
        builder.run();
        out.ok = builder.ok();
    } catch (const A2L::Error& e) {
        out.raised = e.what();
    }
    const A2L::TokenList& list = document.tokens();
    // Goes by index and not along the links, so a wrong link shows up in its record instead of
    // changing the walk.
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const A2L::StringView view = list.view(i);
        out.records.push_back(
            std::string(A2L::to_string(list.kind(i))) + "'" + std::string(list.text(i)) +
            "' view " + std::to_string(list.viewPosition(i)) + "+" +
            std::to_string(view.sv().size()) + " next " + std::to_string(list.next(i)));
    }
    // The positions of many tokens read at once agree with one at a time,
    // in any order and with no token among them.
    std::vector<std::uint32_t> indices;
    // The condition i-- > 0 lets an unsigned index count down to 0 and stop: three tokens give 2,
    // 1, 0. npos is added as the entry that is no token, and viewPositions() has to give npos back
    // for it.
    for (std::uint32_t i = list.count(); i-- > 0;)
        indices.push_back(i);
    indices.push_back(A2L::TokenList::npos);
    std::vector<std::uint32_t> positions(indices.size());
    list.viewPositions(indices.data(), indices.size(), positions.data());
    for (std::size_t k = 0; k < indices.size(); ++k)
        EXPECT_EQ(positions[k], indices[k] == A2L::TokenList::npos ? A2L::TokenList::npos
                                                                   : list.viewPosition(indices[k]))
            << indices[k];
    for (const A2L::Report& r : reporter.reports)
        out.reports.push_back(std::to_string(r.code) + " " + r.text + " at " + r.file + ":" +
                              std::to_string(r.line) + ":" + std::to_string(r.column));
    return out;
}

// Random texts of plain tokens among the others, bad names (too long, bad
// array specifiers, bad dots, not ending at whitespace), strings with and
// without escapes, blocks, A2ML and zero bytes: the builder's plain runs
// give the records, reports and errors that reading token by token gives,
// with a reporter and with errors raised.
TEST(A2lTokenListBuilder, PlainRunsAgreeWithReadingTokenByToken)
{
    const std::string longName(128, 'n');
    // A name of 1024 characters in parts of 128 (one more is too long).
    std::string longDotted = longName;
    // Starts at 128 and adds 129, a dot and a part, six times: 902. One more would give 1031, so
    // the line after the loop fills up with a dot and 121 characters to exactly 1024.
    while (longDotted.size() + 129 <= 1024)
        longDotted += "." + longName;
    longDotted += "." + std::string(1024 - longDotted.size() - 1, 'd');
    // Whitespace and plain tokens first, the others after them.
    const std::string pieces[] = {
        " ", "\r\n  ", "\t", "name", "_x9", longName, "12", "-3.5e-2", "0x1f", "0xZ", "1+2", "1e+5",
        ",", ";", "(", ")", "{", "}", "=", "*", "|", "&", "~", "^", "[", "]", ".", "+", "a.b",
        "CM.12", "E.S_1.value", "x.9", longName + "." + longName, longDotted, "\"s\"", "\"\"",
        "\"a b\tc\"", "\v\f \t  \r\n                  ",
        // not plain:
        longName + "n", "a.b[3]", "a[0x1F].c", "x[", "ab,", "!", std::string(1, '\0'), "\xC3\xA9",
        "\"e\\\"\"", "/* c */", "// l\n", "/ ", "/begin B", "/end B", "/begin A2ML", "/end A2ML",
        "/x", "a.", "a..b", ".a", "a._", "a.b.", "a.b,", "a." + longName + "n", longDotted + "d",
        longName + "n.b", "\"a\"\"b\"", "\"\xC3\xA9\"", "\"\xE9\"", "\"open", "\"a\"b", "\"\\\\\"",
        "@", "`", ":", "\x08", "\x0E", "\x7F", "\xFF"};
    // The number of entries above the "not plain" mark, used as the bound for plain draws. A plain
    // piece added to the table must go above the mark and raise this number, or the last plain
    // entry is left out of those draws.
    constexpr std::size_t kPlain = 38;
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int count = round < 290 ? 1 + static_cast<int>(random() % 40) : 6000;
        // Other tokens now and then only, so that most texts run long.
        const bool anyPiece = round % 3 == 0;
        for (int k = 0; k < count; ++k) {
            // In two rounds of three, one draw in twenty goes to the whole table, plain entries
            // included, and the rest to the first 38.
            const bool other = anyPiece || random() % 20 == 0;
            text += pieces[random() % (other ? std::size(pieces) : kPlain)];
            // Half the pieces get no blank after them, so neighbours touch: "name" and "12" become
            // one name, and "name" before "!" becomes a bad one.
            if (random() % 2)
                text += ' ';
        }
        SCOPED_TRACE(text.size() < 400 ? text : std::to_string(text.size()) + " bytes");
        for (const bool withReporter : {true, false}) {
            // Reading token by token is the reference. Both runs get the same text and the same
            // reporter setting, so a difference can come from the plain runs alone.
            const BuiltTokens plain = buildTokens(text, true, withReporter);
            const BuiltTokens single = buildTokens(text, false, withReporter);
            ASSERT_EQ(plain.records, single.records) << withReporter;
            ASSERT_EQ(plain.reports, single.reports) << withReporter;
            ASSERT_EQ(plain.raised, single.raised) << withReporter;
            ASSERT_EQ(plain.ok, single.ok) << withReporter;
        }
    }
}

// Random nested blocks of plain tokens, now and then with what the plain
// runs leave to the builder: a comment or no blank before a name, names that
// do not match, A2ML, other tokens inside, text that ends inside a block and
// nesting past what a run or the builder takes.
TEST(A2lTokenListBuilder, PlainRunsThroughBlocksAgreeWithReadingTokenByToken)
{
    const std::string plain[] = {"name", "E.S_1.value", "12", "-3.5e-2", "0x1f", "\"s\"", ",", "="};
    const std::string other[] = {"a.b[3]", "\"e\\\"\"", "/* c */", "!", "/x", "\xC3\xA9", "/begin"};
    const std::string names[] = {"B", "IF_DATA", "C.d", "A2ML"};
    const std::string separators[] = {" ", "\r\n  ", "\t"};
    std::mt19937 random(23);
    // A std::function, because the lambda has to call itself and needs a declared name to do so.
    std::function<void(std::string&, int, int)> block = [&](std::string& text, int depth,
                                                            int maxDepth) {
        // A2ML is the last of the names and within reach in one draw of eight, where it is one of
        // four, so about one block in 32 is A2ML.
        const std::string name = names[random() % (random() % 8 == 0 ? 4 : 3)];
        text += "/begin";
        const unsigned beforeName = random() % 24;
        text += beforeName == 0 ? "/* c */ " : beforeName == 1 ? "" : separators[random() % 3];
        text += name;
        const int items = static_cast<int>(random() % 6);
        for (int k = 0; k < items; ++k) {
            text += separators[random() % 3];
            // Blocks open inside while depth is below maxDepth, so the recursion ends there
            // whatever is drawn. With maxDepth 1 the outermost block, at depth 0, can hold blocks,
            // and those hold tokens alone.
            if (depth < maxDepth && random() % 3 == 0)
                block(text, depth + 1, maxDepth);
            else if (random() % 30 == 0)
                text += other[random() % std::size(other)];
            else
                text += plain[random() % std::size(plain)];
        }
        text += separators[random() % 3];
        text += "/end";
        text += random() % 24 == 0 ? "/* c */ " : separators[random() % 3];
        // One end name in twenty is drawn anew, and by chance it may still match.
        text += random() % 20 == 0 ? names[random() % 4] : name;
    };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        // Mostly shallow; a few rounds nest past what a run or the builder
        // takes (a run's own limit, the builder's 256 levels).
        const int maxDepth = round < 390 ? 1 + round % 5 : round < 395 ? 40 : 300;
        // Now and then enough blocks to fill more than one chunk of records.
        const int count = round % 50 == 7 ? 1500 : 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k) {
            text += separators[random() % 3];
            // The deep rounds write their nest out directly. In block() an average of 2.5 items, a
            // third of them blocks, gives fewer than one inner block, so a random nest would die
            // out long before 40 levels.
            if (maxDepth > 5) {
                for (int d = 0; d < maxDepth; ++d)
                    text += "/begin B ";
                text += "x";
                for (int d = 0; d < maxDepth; ++d)
                    text += " /end B";
            } else {
                block(text, 0, maxDepth);
            }
        }
        // A first chunk of records that fills up inside a block given back.
        if (round % 50 == 11) {
            std::string filler;
            // A name and a blank make two tokens. round % 13 differs among the rounds that come
            // here, giving from 2036 to 2047 names, so the end of the chunk falls at different
            // places relative to the block. The "!" is not plain, so a plain run cannot take this
            // block.
            for (int k = 0; k < 2035 + round % 13; ++k)
                filler += "x ";
            text = filler + "/begin B a b c d e ! /end B " + text;
        }
        // The remainder is taken by size() + 1, so the cut lies between 0 and the full length and
        // resize() does not lengthen the text. Of the texts not cut, one in ten gets a stray "/end
        // B".
        if (random() % 10 == 0)
            text.resize(random() % (text.size() + 1));
        else if (random() % 10 == 0)
            text += " /end B";
        SCOPED_TRACE(text.size() < 400 ? text : std::to_string(text.size()) + " bytes");
        for (const bool withReporter : {true, false}) {
            const BuiltTokens plainRuns = buildTokens(text, true, withReporter);
            const BuiltTokens single = buildTokens(text, false, withReporter);
            ASSERT_EQ(plainRuns.records, single.records) << withReporter;
            ASSERT_EQ(plainRuns.reports, single.reports) << withReporter;
            ASSERT_EQ(plainRuns.raised, single.raised) << withReporter;
            ASSERT_EQ(plainRuns.ok, single.ok) << withReporter;
        }
    }
}

TEST(A2lTokenListBuilder, JoinedTokensGiveBackTheBytes)
{
    // Puts much that could lose bytes into one text: both kinds of line break, comments, escaped
    // and doubled quotes, an A2ML block, nested blocks and a byte that is not UTF-8. Comment
    // tokens have an empty text and strings a decoded one, so the list has to give back raw bytes
    // rather than those values.
    const std::string text =
        "ASAP2_VERSION 1 71\r\n/* header */\r\n/begin PROJECT p \"a \\\"q\\\" \"\"b\"\r\n"
        "  // line\r\n  /begin HEADER \"h\" VERSION \"1\" /end HEADER\n"
        "  /begin MODULE m \"\" /begin A2ML struct { uint; }; /end A2ML\n"
        "    /begin IF_DATA XCP 0x10 -2 1.5 \"s\" /begin X y /end X /end IF_DATA\n"
        "  /end MODULE\n/end PROJECT\n\t \xE9\n";
    auto b = build(text);
    EXPECT_EQ(b->result, 0);
    EXPECT_TRUE(b->reporter.reports.empty());
    EXPECT_EQ(b->file->document().tokens().text(), text);
    EXPECT_EQ(b->file->document().lineBreak(), "\r\n");
}

TEST(A2lLocation, LinesAndByteColumns)
{
    A2L::SourceSet sources;
    const std::string text = "ab\n\xC3\xA9x\n\nz";
    const A2L::Source* s = sources.loadMemory("f.a2l", text.data(), text.size()).source;
    auto at = [&](std::size_t offset) { return sources.location(s->begin() + offset); };
    EXPECT_EQ(at(0).line, 1);
    EXPECT_EQ(at(1).column, 2);
    EXPECT_EQ(at(3).line, 2);
    // Columns count bytes: x follows a two-byte character.
    EXPECT_EQ(at(5).column, 3);
    EXPECT_EQ(at(7).line, 3);
    EXPECT_EQ(at(8).line, 4);
    EXPECT_EQ(at(8).file, "f.a2l");
    const std::string other = "elsewhere";
    EXPECT_EQ(sources.location(other.data()).line, 0);
    EXPECT_EQ(sources.location(other.data()).file, "");
}

TEST(A2lStringView, OrderAndRanges)
{
    EXPECT_LT(A2L::StringView::compare("AB", "AC"), 0);
    EXPECT_LT(A2L::StringView::compare("AB", "ABC"), 0);
    EXPECT_GT(A2L::StringView::compare("b", "ABC"), 0);
    // Although both lengths are 3, the comparison ends at the zero byte: x and y behind it are not
    // looked at, so the two count as equal.
    EXPECT_EQ(A2L::StringView::compare(std::string_view("a\0x", 3), std::string_view("a\0y", 3)),
              0);
    const char text[] = "abc";
    EXPECT_THROW(A2L::StringView(text + 2, text + 1), A2L::InternalError);
    EXPECT_THROW(A2L::StringView(nullptr, text), A2L::InternalError);
    // The first setLast() on an empty view sets both ends, so the view is the one byte b. The next
    // call moves the end and keeps the start, which gives "bc". The argument points at the last
    // byte itself, not one past it.
    A2L::SourceView view;
    view.setLast(text + 1);
    EXPECT_EQ(view.sv(), "b");
    view.setLast(text + 2);
    EXPECT_EQ(view.sv(), "bc");
    A2L::SourceView later;
    later.setLast(text + 2);
    try {
        // The view starts at c, so an end at a would lie before its start and is refused.
        later.setLast(text);
        FAIL();
    } catch (const A2L::InternalError& e) {
        EXPECT_STREQ(e.what(), "A2L::InternalError: SourceView::setLast: invalid range");
    }
}

} // namespace
