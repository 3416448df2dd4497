/*
 * Exercises the parser framework from the bottom up: registered texts and their locations, UTF-8
 * decoding, include paths, token tables and error names, then a small lexer built on them. The
 * lexer reads from a Source through scan(), and words() hands the word after "include" to
 * requestInclude, after which scan() goes on in the included text. Errors go one of two ways:
 * without a reporter they are thrown, with a ListReporter they are recorded. Either way the lexer
 * is then off and scan() gives End. The include tests write their files to a temporary folder and
 * expect paths built from it.
 */
#include "core/foundation/parsers/LexerBase.h"
#include "core/foundation/parsers/ParseSource.h"
#include "core/foundation/parsers/TokenTable.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace korr::parsers;
using korr::testing::writeFile;

namespace {

// A language of blank-separated words in which "include" followed by a word
// includes the file of that name.
enum class Word : std::uint32_t
{
    Undefined,
    EndInclude,
    Text,
    End
};

// These names end up in error texts: the test of unexpected symbols below expects "Text" in its
// message.
const char* symbolName(Word w)
{
    switch (w) {
    case Word::EndInclude:
        return "EndInclude";
    case Word::Text:
        return "Text";
    case Word::End:
        return "End";
    default:
        return "Undefined";
    }
}

class WordLexer : public Lexer<Word>
{
public:
    explicit WordLexer(Source& source, Reporter* reporter = nullptr) : Lexer<Word>(source, reporter)
    {
        // scan() looks at atEnd() and ch() before it advances, so a first character must be loaded
        // here.
        advance();
    }

    Word scan()
    {
        // Only the space and the newline separate words; a tab would become part of one.
        while (!atEnd() && (ch() == ' ' || ch() == '\n'))
            advance();
        // Begun after the blanks, so that the token's text starts with the word itself.
        beginToken();
        if (atEnd())
            return Word::End;
        // The end of an included text is a symbol of its own. Stepping over it lets the next
        // scan() go on with what follows.
        if (atIncludeEnd()) {
            advance();
            return Word::EndInclude;
        }
        // An include end stops a word as a blank does. Otherwise the last word of a file without a
        // final newline, such as "four" in sub/c.txt, would not end with its file.
        while (!atEnd() && ch() != ' ' && ch() != '\n' && !atIncludeEnd()) {
            // The character is marked while it is still the current one; words() then reads the
            // marked text from token().
            mark();
            advance();
        }
        return Word::Text;
    }

    // Every word, "<end>" for each end of an included text.
    std::vector<std::string> words()
    {
        std::vector<std::string> out;
        bool includeNext = false;
        for (Word w = scan(); w != Word::End; w = scan()) {
            // includeNext is left as it is here, so an "include" that ends an included text takes
            // its file name from the text read next.
            if (w == Word::EndInclude) {
                out.push_back("<end>");
                continue;
            }
            const std::string text(token().textView());
            out.push_back(text);
            if (includeNext)
                requestInclude(text);
            includeNext = text == "include";
        }
        return out;
    }
};

} // namespace

TEST(ParseSource, MemoryTextsAreNamedByTheirNumber)
{
    auto files = std::make_shared<SourceFiles>();
    Source source(files);
    EXPECT_EQ(source.addMemory("a")->name, "source0");
    EXPECT_EQ(source.addMemory("b")->name, "source1");
    EXPECT_EQ(source.addMemory("c", "named")->name, "named");
    // Named and unnamed texts count alike.
    EXPECT_EQ(files->size(), 3u);
}

TEST(ParseSource, LocationsCountLinesAndByteColumns)
{
    Source source(std::string_view("ab\n\tc\n"));
    const SourceFile* f = source.files()->at(0);
    struct Case
    {
        std::size_t offset;
        std::uint32_t line, column;
    } cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 3}, {3, 2, 1}, {4, 2, 2}, {6, 3, 1}};
    for (const Case& c : cases) {
        const Location loc = source.locationOf(f->begin() + c.offset);
        EXPECT_EQ(loc.fileName, "source0");
        EXPECT_EQ(loc.line, c.line) << c.offset;
        EXPECT_EQ(loc.column, c.column) << c.offset;
        EXPECT_EQ(loc.offset, c.offset);
    }
    // The end of a range is exclusive, so its length is 5 - 3 = 2.
    const Location span = source.locationOf(SourceView(f->begin() + 3, f->begin() + 5));
    EXPECT_EQ(span.length, 2u);
    // A pointer in no registered text has the empty location.
    const char other = 'x';
    EXPECT_EQ(source.locationOf(&other), Location{});
}

TEST(ParseSource, LocationText)
{
    Location loc{"dir/a.json", 2, 7, 20, 1};
    EXPECT_EQ(locationText(loc, "bad"), "dir/a.json (2,7): bad");
    loc.line = 0;
    EXPECT_EQ(locationText(loc, "bad"), "bad");
}

TEST(ParseSource, Utf8Decoding)
{
    struct Case
    {
        std::string bytes;
        char32_t expected;
        bool ok;
        // How far the decoder moves the pointer. After a bad sequence it has passed the lead byte
        // and the continuation bytes that fitted, but not the byte that broke it, so a loop over
        // the text moves on without losing a good character.
        std::size_t consumed;
    } cases[] = {
        {"A", U'A', true, 1},
        {"\xC3\xA9", 0xE9, true, 2},
        {"\xE2\x82\xAC", 0x20AC, true, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, true, 4},
        {"\x80", 0xFFFD, false, 1}, // lone continuation byte
        {"\xC3", 0xFFFD, false, 1}, // truncated at the end
        {"\xE2\x82"
         "A",
         0xFFFD, false, 2}, // the A is left for the next step
        {"\xFF", 0xFFFD, false, 1},
    };
    for (const Case& c : cases) {
        const char* p = c.bytes.data();
        char32_t out = 0;
        EXPECT_EQ(decodeUtf8(p, c.bytes.data() + c.bytes.size(), out), c.ok) << c.bytes;
        EXPECT_EQ(out, c.expected) << c.bytes;
        EXPECT_EQ(static_cast<std::size_t>(p - c.bytes.data()), c.consumed) << c.bytes;
    }
}

TEST(ParseSource, SetLastBeforeFirstIsRefused)
{
    const char text[] = "abc";
    // The view starts as "b". An end at text would lie before its first character at text + 1 and
    // is refused; the end text + 3 widens it to "bc".
    SourceView view(text + 1, text + 2);
    EXPECT_THROW(view.setLast(text), korr::InternalException);
    view.setLast(text + 3);
    EXPECT_EQ(view.view(), "bc");
}

TEST(ParseSource, RelativeIncludePaths)
{
    // A relative path starts from the folder of the including file, and the result has forward
    // slashes without "." or empty parts. A name without a folder, such as "source0", adds
    // nothing. Absolute paths, drive letters and network paths come back unchanged, backslashes
    // included.
    struct Case
    {
        const char* including;
        const char* path;
        const char* expected;
    } cases[] = {
        {"a/c/main.txt", "../b.txt", "a/b.txt"},
        {"a/main.txt", "../x", "a/x"}, // the last folder part stays
        {"a\\c\\main.txt", "..\\b.txt", "a/b.txt"},
        {"/data/defs/main.json", "./sub//x.json", "/data/defs/sub/x.json"},
        {"source0", "x.json", "x.json"},
        {"a/main.txt", "/etc/x", "/etc/x"},
        {"a/main.txt", "C:\\x\\y", "C:\\x\\y"},
        {"a/main.txt", "c:x", "c:x"},
        {"a/main.txt", "\\\\server\\share", "\\\\server\\share"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Source::resolveRelative(c.including, c.path), c.expected) << c.path;
}

TEST(TokenTable, LongestMatchAndKeywords)
{
    // Symbols start at 1, because 0 is the answer when nothing matches.
    const TokenTable ops{{1, "."}, {2, "..."}, {3, "-"}, {4, "->"}, {5, "->*"}};
    struct Case
    {
        const char* text;
        std::uint32_t symbol;
        // match() moves the start of the view past the token it found: 3 bytes for "->*" in
        // "->*y". Without a match the view stays where it was.
        std::size_t length;
    } cases[] = {
        {"..", 1, 1}, // "..." is only a prefix here
        {"...x", 2, 3}, {"->*y", 5, 3}, {"->y", 4, 2}, {"-y", 3, 1}, {"x", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string_view t(c.text);
        SourceView view(t.data(), t.data() + t.size());
        EXPECT_EQ(ops.match(view), c.symbol) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(view.first - t.data()), c.length) << c.text;
    }
    // A keyword must be the whole text: "form" begins with "for" and is itself the beginning of
    // "format", but is neither.
    const TokenTable words{{7, "for"}, {8, "format"}};
    EXPECT_EQ(words.keyword("for"), 7u);
    EXPECT_EQ(words.keyword("format"), 8u);
    EXPECT_EQ(words.keyword("form"), 0u);
    EXPECT_EQ(words.keyword("fo"), 0u);
    EXPECT_EQ(words.keyword("formats"), 0u);
}

TEST(ParseError, CodeNames)
{
    EXPECT_STREQ(errorCodeName(ErrorCode::Syntax), "SyntaxError");
    EXPECT_STREQ(errorCodeName(ErrorCode::NullPtrField), "Attemped to access null Ptr field");
    EXPECT_STREQ(errorCodeName(ErrorCode::InvalidFormatString), "Invalid format string");
    // A code without a name of its own gets the general one.
    EXPECT_STREQ(errorCodeName(static_cast<ErrorCode>(1003)), "Error");
}

TEST(LexerBase, ErrorsAreThrownWithoutReporter)
{
    Source source(std::string_view("ab\ncd"));
    WordLexer lexer(source);
    lexer.scan();
    try {
        lexer.error("boom");
        FAIL();
    } catch (const SyntaxError& e) {
        EXPECT_STREQ(e.what(), "source0 (1,3): SyntaxError: boom");
        EXPECT_EQ(e.error().code, ErrorCode::Syntax);
        EXPECT_EQ(e.error().message, "SyntaxError: boom");
    }
    // The thrown error carries the code's name before the message; lastError() keeps the text as
    // it was given.
    EXPECT_EQ(lexer.lastError().message, "boom");
    EXPECT_TRUE(lexer.isOff());
    // "cd" is still unread, but a lexer that is off gives no more words. That is why each check
    // below has a source and a lexer of its own.
    EXPECT_EQ(lexer.scan(), Word::End);

    Source other(std::string_view("x"));
    WordLexer raiser(other);
    // The class of the exception follows from the error's code.
    EXPECT_THROW(raiser.raise({ErrorCode::IllegalIdentifier, {}, "9x"}), IllegalIdentifierError);
    Source third(std::string_view("x"));
    WordLexer unexpected(third);
    unexpected.scan();
    try {
        unexpected.unexpected(Word::Text, unexpected.token());
        FAIL();
    } catch (const UnexpectedSymbolError<Word>& e) {
        EXPECT_EQ(e.error().message, "Unexpected symbol: Text \"x\".");
        EXPECT_EQ(e.symbol(), Word::Text);
    }
}

TEST(LexerBase, ReportedErrorStopsTheLexer)
{
    Source source(std::string_view("one two three"));
    ListReporter reporter;
    // With a reporter, error() returns to its caller instead of throwing.
    WordLexer lexer(source, &reporter);
    lexer.scan();
    lexer.error("first");
    lexer.error("second"); // dropped: the lexer is off already
    EXPECT_EQ(lexer.scan(), Word::End);
    ASSERT_EQ(reporter.records.size(), 1u);
    // The record holds the bare message, without the "SyntaxError: " that a thrown error has.
    EXPECT_EQ(reporter.records[0].message, "first");
    EXPECT_FALSE(reporter.ok);
}

// Files in a temporary folder, addressed by names relative to it. GoogleTest builds a new fixture
// for each test, so none of them shares this object.
class Includes : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void file(const std::string& name, const std::string& text) { writeFile(dir / name, text); }

    korr::testing::TempDir dir;
};

TEST_F(Includes, NestedIncludesAreReadInPlace)
{
    // sub/c.txt is reached in two ways, as "c.txt" from sub/b.txt and as "sub/c.txt" from
    // main.txt. Both must resolve to the same path for the count of three files below to hold.
    file("main.txt", "one include sub/b.txt two include sub/c.txt");
    file("sub/b.txt", "three include c.txt");
    file("sub/c.txt", "four");
    Source source;
    ASSERT_EQ(source.include(path("main.txt")), ErrorCode::None);
    WordLexer lexer(source);
    // c.txt, named by the last words of sub/b.txt, is found beside it and
    // read after the end of sub/b.txt.
    const std::vector<std::string> expected = {
        "one",  "include", "sub/b.txt", "three",   "include",   "c.txt", "<end>",
        "four", "<end>",   "two",       "include", "sub/c.txt", "four",  "<end>"};
    EXPECT_EQ(lexer.words(), expected);
    // sub/c.txt was read once and reused.
    EXPECT_EQ(source.files()->size(), 3u);
}

TEST_F(Includes, MissingFileIsALocatedIncludeError)
{
    file("main.txt", "a include nothere.txt b");
    Source source;
    ASSERT_EQ(source.include(path("main.txt")), ErrorCode::None);
    ListReporter reporter;
    WordLexer lexer(source, &reporter);
    // The failed include turns the lexer off, so the "b" after it is not read.
    EXPECT_EQ(lexer.words(), (std::vector<std::string>{"a", "include", "nothere.txt"}));
    ASSERT_EQ(reporter.records.size(), 1u);
    const ParseError& e = reporter.records[0];
    EXPECT_EQ(e.code, ErrorCode::FailedToOpenFile);
    // The message quotes the path as written in the include, while the location names the file
    // that contains it.
    EXPECT_EQ(e.message, "including file: \"nothere.txt\"");
    EXPECT_EQ(e.location.fileName, path("main.txt"));
    EXPECT_EQ(e.location.line, 1u);
}

// Without the include stack check these never end.
TEST_F(Includes, CyclesAreRefusedWithALocatedError)
{
    file("self.txt", "x\ninclude self.txt y");
    file("a.txt", "include b.txt");
    file("b.txt", "b\ninclude a.txt\n");
    // Includes that close the cycle with the last words of a text, after
    // which that text is no longer being read.
    file("main.txt", "include last.txt");
    file("last.txt", "include last.txt");
    file("main2.txt", "include c.txt");
    file("c.txt", "include d.txt");
    file("d.txt", "include c.txt");
    struct Case
    {
        const char* start;
        const char* failingFile;
        std::uint32_t line;
    } cases[] = {{"self.txt", "self.txt", 2},
                 {"a.txt", "b.txt", 2},
                 {"main.txt", "last.txt", 1},
                 {"main2.txt", "d.txt", 1}};
    for (const Case& c : cases) {
        Source source;
        ASSERT_EQ(source.include(path(c.start)), ErrorCode::None);
        WordLexer lexer(source);
        try {
            lexer.words();
            FAIL() << c.start;
        } catch (const IncludeError& e) {
            EXPECT_EQ(e.error().code, ErrorCode::FailedToOpenFile);
            // A missing file has the same code, so it is the message that tells a cycle from it.
            EXPECT_NE(e.error().message.find("already being included"), std::string::npos);
            EXPECT_EQ(e.error().location.fileName, path(c.failingFile));
            EXPECT_EQ(e.error().location.line, c.line);
        }
    }
}
