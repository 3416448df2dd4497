/*
 * Drives the JSONx parser directly, without building values, in the two ways it can be used. The
 * generic way calls next() until it returns false and turns the accepted tokens into one line of
 * text, which the tables compare. The grammar way calls start() once and then asks for particular
 * symbols with the accept and expect methods, which consume a token only when it fits. Error tests
 * check code, message and position, and also how the parser behaves after it has failed.
 */
#include "core/foundation/json/JsonxParser.h"

#include <gtest/gtest.h>

using namespace korr::parsers;
using lang_jsonx::Parser;
using lang_jsonx::Symbol;

namespace {

// The accepted tokens of a generic walk, e.g. "{ a: Int(1) }".
std::string walk(std::string_view text, ParseError* error = nullptr)
{
    // The reporter collects errors so that they do not surface as exceptions; next() then just
    // returns false, and the loop ends with the tokens accepted up to that point.
    Source source(text);
    ListReporter reporter;
    Parser parser(source, &reporter);
    std::string out;
    while (parser.next()) {
        const Token& t = parser.acceptedToken();
        const std::string s(parser.tokenText(t));
        if (!out.empty())
            out += ' ';
        switch (parser.acceptedSymbol()) {
        case Symbol::BeginObject:
            out += '{';
            break;
        case Symbol::EndObject:
            out += '}';
            break;
        case Symbol::BeginArray:
            out += '[';
            break;
        case Symbol::EndArray:
            out += ']';
            break;
        case Symbol::Key:
            out += s + ":";
            break;
        case Symbol::IntegerLiteral:
            out += "Int(" + s + ")";
            break;
        case Symbol::DoubleLiteral:
            out += "Dbl(" + s + ")";
            break;
        case Symbol::StringLiteral:
            out += "Str(" + s + ")";
            break;
        case Symbol::Identifier:
            out += "Id(" + s + ")";
            break;
        // True, False and Null arrive here and are printed by symbol name. Commas and colons are
        // not among the accepted tokens, so they leave no trace in the text.
        default:
            out += symbolName(parser.acceptedSymbol());
            break;
        }
    }
    // A caller that passes an error object expects a failure and checks it itself; without one,
    // any reported error fails the test.
    if (error)
        *error = parser.lastError();
    else
        EXPECT_TRUE(reporter.ok) << text << ": " << parser.lastError().message;
    return out;
}

} // namespace

TEST(JsonxParser, WalksTheExtendedSyntax)
{
    // Number tokens keep their source spelling, so 0x1E stays an integer despite its E, and 12abc
    // is one token. String tokens come decoded: CR LF inside backticks becomes a single line feed,
    // and a backslash before a line break removes both. A string cut off by the end of the input
    // is still accepted.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"# hash\n// slashes\n/* block\n */ [1 2,]", "[ Int(1) Int(2) ]"},
        {"[1 / 2]", "[ Int(1) Int(2) ]"}, // a lone slash is dropped
        {"{a: 1, 'b': `x` }", "{ a: Int(1) b: Str(x) }"},
        {"{\"a\": {b: [[], {}]} c: null}", "{ a: { b: [ [ ] { } ] } c: Null }"},
        {"[0x1E, 1e+5, 12abc, -3, +4, 1.5, 0b101]",
         "[ Int(0x1E) Dbl(1e+5) Int(12abc) Int(-3) Int(+4) Dbl(1.5) Int(0b101) ]"},
        {"[true false null $id-x.y _u]", "[ True False Null Id($id-x.y) Id(_u) ]"},
        {"42", "Int(42)"},
        {"\xEF\xBB\xBF\xC2\xA0 [1]", "[ Int(1) ]"}, // byte-order mark and no-break space
        {"`two\r\nlines`", "Str(two\nlines)"},
        {"\"joined \\\nline\"", "Str(joined line)"},
        {"\"\\u00e9\\u00E9\\t\\/\\`\"", "Str(\xC3\xA9\xC3\xA9\t/`)"},
        {"\"unterminated", "Str(unterminated)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.text), c.expected) << c.text;
}

// \u escapes are UTF-16 units: a pair makes one character beyond U+FFFF.
TEST(JsonxParser, SurrogatePairsMakeOneCharacter)
{
    // For the first row, 0x10000 + (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) is 0x1F600, four
    // bytes in UTF-8. A half without its partner becomes U+FFFD, the bytes EF BF BD. The last
    // expected text is split into two literals because the A would otherwise be read as part of
    // the hex escape before it.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"\\ud83d\\ude00\"", "Str(\xF0\x9F\x98\x80)"},
        {"\"\\uD83D\\uDE00!\"", "Str(\xF0\x9F\x98\x80!)"},
        {"\"\\ud83d x\"", "Str(\xEF\xBF\xBD x)"}, // high surrogate alone
        {"\"\\ude00\"", "Str(\xEF\xBF\xBD)"},     // low surrogate alone
        {"\"\\ud83d\\u0041\"", "Str(\xEF\xBF\xBD"
                               "A)"}, // followed by no low surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.text), c.expected) << c.text;
}

TEST(JsonxParser, ReportsErrors)
{
    struct Case
    {
        const char* text;
        ErrorCode code;
        const char* message;
        // Positions count from 1. At the end of the input they lie one past the last character, so
        // the five characters of "[1, 2" give column 6. A key without a colon and a second root
        // value are both noticed late, and the error names the earlier token: the key itself, or
        // 42 in "42 43".
        std::uint32_t line;
        std::uint32_t column;
    } cases[] = {
        {"[1, 2", ErrorCode::Syntax, "Unexpected end of input, expected ]", 1, 6},
        {"{a: [1]", ErrorCode::Syntax, "Unexpected end of input, expected }", 1, 8},
        {"42 43", ErrorCode::UnexpectedSymbol, "Unexpected symbol: IntegerLiteral \"42\".", 1, 1},
        {"[1,\n 2 @]", ErrorCode::UnexpectedSymbol, "Unexpected symbol: Undefined \"@\".", 2, 4},
        {"{a: }", ErrorCode::UnexpectedSymbol, "Unexpected symbol: EndObject \"}\".", 1, 5},
        {"{a: ,}", ErrorCode::UnexpectedSymbol, "Unexpected symbol: Comma \",\".", 1, 5},
        {"{\"a\" 1}", ErrorCode::UnexpectedSymbol, "Unexpected symbol: StringLiteral \"a\".", 1, 2},
        {"[,1]", ErrorCode::UnexpectedSymbol, "Unexpected symbol: Comma \",\".", 1, 2},
        {"['it\\'s']", ErrorCode::Syntax, "Unknown escape sequence \\'.", 1, 6},
        {"[\"a\nb\"]", ErrorCode::Syntax,
         "Newline character encountered in non-backtick delimited string.", 1, 4},
        {"['a\rb']", ErrorCode::Syntax,
         "Carriage return character encountered in non-backtick delimited string.", 1, 4},
        {"\"\\u12\"", ErrorCode::Syntax, "Escape sequence \\u expected 4 hexadecimal digits.", 1,
         6},
    };
    for (const Case& c : cases) {
        ParseError e;
        walk(c.text, &e);
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.message, c.message) << c.text;
        EXPECT_EQ(e.location.line, c.line) << c.text;
        EXPECT_EQ(e.location.column, c.column) << c.text;
    }
}

TEST(JsonxParser, NestingDepthIsBounded)
{
    ParseError e;
    // Exactly maxDepth levels still pass; the next opening bracket is the one reported, hence
    // column maxDepth + 1 below.
    walk(std::string(Parser::maxDepth, '[') + std::string(Parser::maxDepth, ']'), &e);
    EXPECT_EQ(e.code, ErrorCode::None);
    walk(std::string(100000, '['), &e);
    EXPECT_EQ(e.code, ErrorCode::Syntax);
    EXPECT_EQ(e.location.column, Parser::maxDepth + 1);
    EXPECT_NE(e.message.find("512"), std::string::npos);
}

TEST(JsonxParser, GrammarStyleReading)
{
    Source source(std::string_view(
        "{name: 'x', size: 5, extra: {deep: [1, {a: 2}, []]}, tail: true, end: 0}"));
    Parser p(source);
    p.start();
    EXPECT_TRUE(p.expectBeginObject());
    // A refused accept leaves the token in place, so the next line can still take the same key
    // under its right name. The same holds for acceptNumber() in front of the string below.
    EXPECT_FALSE(p.acceptKey("nope"));
    EXPECT_TRUE(p.acceptKey("name"));
    EXPECT_EQ(p.acceptedSymbol(), Symbol::Key);
    EXPECT_FALSE(p.acceptNumber());
    EXPECT_TRUE(p.expectValue());
    EXPECT_EQ(p.tokenText(p.acceptedToken()), "x");
    EXPECT_TRUE(p.acceptKey("size"));
    EXPECT_TRUE(p.expectNumber());
    // The offset counts bytes from the start of the text: {name: 'x', size: and the blank after it
    // fill bytes 0 to 17.
    EXPECT_EQ(p.tokenOffset(p.acceptedToken()), 18u);
    EXPECT_TRUE(p.expectKey());
    // Passes over the whole nested object, inner arrays included, and leaves the parser in front
    // of the key tail.
    EXPECT_TRUE(p.skipValue());
    EXPECT_TRUE(p.acceptKey("tail"));
    EXPECT_TRUE(p.acceptScalar(Symbol::True));
    EXPECT_TRUE(p.expectKey());
    EXPECT_TRUE(p.skipValue());
    EXPECT_TRUE(p.expectEndObject());
    EXPECT_EQ(p.depth(), 0u);
    EXPECT_EQ(p.lastError().code, ErrorCode::None);
}

TEST(JsonxParser, ExpectationsThrowWithoutReporter)
{
    // With no reporter, a failed expectation throws. The message names the token found, if there
    // is one; in the second row the input has ended, so only the expected symbol remains.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"{a: 1}", "Unexpected symbol: Identifier \"a\". Expected NumericLiteral"},
        {"{", "Expected NumericLiteral"},
    };
    for (const Case& c : cases) {
        Source source{std::string_view(c.text)};
        Parser p(source);
        p.start();
        p.expectBeginObject();
        try {
            p.expectNumber();
            FAIL() << c.text;
        } catch (const ExpectedSymbolError<Symbol>& e) {
            EXPECT_EQ(e.error().message, c.message);
            EXPECT_EQ(e.expected(), Symbol::NumericLiteral);
        }
        // The failure has switched the parser off: the key a is still unread in the first row, but
        // it is refused.
        EXPECT_FALSE(p.acceptKey());
    }
}

TEST(JsonxParser, Misuse)
{
    Source source(std::string_view("{a: 1}"));
    ListReporter reporter;
    Parser p(source, &reporter);
    // Asking for a symbol before start() is a programming error, so it throws even though a
    // reporter is present.
    EXPECT_THROW(p.accept(Symbol::BeginObject), std::logic_error);
    p.start();
    p.start(); // only once
    EXPECT_TRUE(p.acceptBeginObject());
    // The open scope is an object, so closing an array is reported and refused, and the parser is
    // switched off from here on.
    EXPECT_FALSE(p.endArray());
    ASSERT_EQ(reporter.records.size(), 1u);
    EXPECT_EQ(reporter.records[0].message, "endArray called when not within array scope");
    // Switched off: every acceptor refuses, closing reports success.
    EXPECT_FALSE(p.acceptKey());
    // Closing succeeds on a switched-off parser, so code that unwinds its scopes meets no second
    // failure.
    EXPECT_TRUE(p.endObject());
    EXPECT_FALSE(p.next());
}

TEST(JsonxParser, BareIdentifiers)
{
    struct Case
    {
        const char* text;
        // The first character must be a letter, _ or $; digits, - and . are allowed only after it,
        // and the empty string is no identifier.
        bool bare;
    } cases[] = {{"name", true}, {"_x-1.y$", true}, {"$", true},    {"", false},
                 {"1a", false},  {"-a", false},     {"a b", false}, {"a:b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Parser::isBareIdentifier(c.text), c.bare) << c.text;
}
