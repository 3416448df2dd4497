// Loading sources in their encodings, include paths and their resolution,
// include markers and the bounds on includes.
#include "A2lTestSupport.h"

#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/SourceSet.h"
#include "ecu/a2l/Utf8.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

namespace {

using a2ltest::CollectingReporter;
using a2ltest::writeFile;

// Splits each unit by shifting, so the bytes do not depend on the byte order of the host: U+20AC
// gives AC 20 in little-endian order and 20 AC in big-endian. With mark false no byte order mark
// is written.
std::string utf16(const std::u16string& text, bool bigEndian, bool mark = true)
{
    std::string out;
    auto unit = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (mark)
        unit(0xFEFF);
    for (char16_t u : text)
        unit(u);
    return out;
}

std::string utf32(const std::u32string& text, bool bigEndian)
{
    std::string out;
    auto unit = [&](char32_t u) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    };
    unit(0xFEFF);
    for (char32_t u : text)
        unit(u);
    return out;
}

TEST(A2lSource, EncodingsByMark)
{
    korr::testing::TempDir dir;
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The UTF-32 little-endian mark FF FE 00 00 starts with the UTF-16 one, FF FE, so the two must
    // be told apart or the last UTF-32 case would load as UTF-16. Some literals are split because
    // a hex escape takes in every hex digit that follows: in one piece, \xBF and "caf" would run
    // together.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         "caf\xC3\xA9"},
        // No mark: ISO-8859-1, even for bytes that would be UTF-8.
        {"caf\xC3\xA9", "caf\xC3\x83\xC2\xA9"},
        {"x\xE9", "x\xC3\xA9"},
        {utf16(u"caf\u00E9 \u20AC", false), "caf\xC3\xA9 \xE2\x82\xAC"},
        {utf16(u"caf\u00E9 \u20AC", true), "caf\xC3\xA9 \xE2\x82\xAC"},
        // A character beyond U+FFFF as a surrogate pair.
        {utf16(u"a\U0001F600b", false), "a\xF0\x9F\x98\x80"
                                        "b"},
        {utf32(U"a\U0001F600\u00E9", true), "a\xF0\x9F\x98\x80\xC3\xA9"},
        {utf32(U"a\U0001F600\u00E9", false), "a\xF0\x9F\x98\x80\xC3\xA9"},
        {"", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto path = dir / ("f" + std::to_string(n++) + ".a2l");
        writeFile(path, c.bytes);
        A2L::SourceSet sources;
        const auto loaded = sources.loadFile(path.string());
        ASSERT_EQ(loaded.code, 0);
        EXPECT_EQ(loaded.source->text(), c.text) << n;
    }
}

// Files without a mark of random bytes (so with high bytes anywhere, in the
// words the count reads at once and in the tail after them) widen as the
// byte-by-byte conversion does.
TEST(A2lSource, Latin1FilesWidenEveryHighByte)
{
    korr::testing::TempDir dir;
    std::mt19937 random(1);
    // The sizes lie on, below and above multiples of eight, so the tail behind whole eight-byte
    // words is empty for 8 and 16 and longest, seven bytes, for 7 and 23.
    for (const std::size_t size : {1, 7, 8, 9, 16, 23, 1000, 4099}) {
        SCOPED_TRACE(size);
        for (const int highShare : {0, 1, 50}) {
            std::string bytes(size, 'a');
            // Byte 0 stays 'a', since random high bytes there, such as FF FE, would be taken for a
            // mark and the file decoded in another encoding.
            for (std::size_t i = 1; i < size; ++i)
                if (static_cast<int>(random() % 100) < highShare)
                    bytes[i] = static_cast<char>(0x80 + random() % 0x80);
            // At one percent a short file would usually hold no high byte, so the last byte is set
            // to one. That also tests the very end of the file.
            if (highShare == 1 && size > 1)
                bytes.back() = '\xFF';
            std::string expected;
            for (char c : bytes) {
                const auto b = static_cast<unsigned char>(c);
                if (b < 0x80) {
                    expected += c;
                } else {
                    // Every byte from 0x80 up becomes two. In hex, E9 gives C0 | 3 = C3 and 80 |
                    // 29 = A9.
                    expected += static_cast<char>(0xC0 | (b >> 6));
                    expected += static_cast<char>(0x80 | (b & 0x3F));
                }
            }
            const auto path = dir / "latin1.a2l";
            writeFile(path, bytes);
            A2L::SourceSet sources;
            const auto loaded = sources.loadFile(path.string());
            ASSERT_EQ(loaded.code, 0);
            EXPECT_EQ(loaded.source->text(), expected) << highShare;
        }
    }
}

// Positions asked for in random order (so from any source found last) find
// the source a scan of all sources finds, the gaps and the end of each
// text included.
TEST(A2lSource, PositionsFindTheSourceThatHoldsThem)
{
    A2L::SourceSet sources;
    for (const std::string text : {"abcde", "", "xyz", "0123456789"})
        sources.loadMemory("s" + std::to_string(sources.count()), text.data(), text.size());
    const A2L::Source* last = sources.at(sources.count() - 1);
    std::vector<std::uint32_t> positions;
    for (std::uint32_t p = 0; p < last->base() + last->size() + 4; ++p)
        positions.push_back(p);
    positions.push_back(A2L::SourceSet::kNoPosition);
    std::mt19937 random(2);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(positions.begin(), positions.end(), random);
        for (const std::uint32_t p : positions) {
            const A2L::Source* holder = nullptr;
            for (std::size_t k = 0; k < sources.count(); ++k) {
                const A2L::Source* s = sources.at(k);
                // The position just behind a text still counts as its own, so the empty second
                // text holds exactly one position, its base.
                if (p != A2L::SourceSet::kNoPosition && p >= s->base() &&
                    p <= s->base() + s->size())
                    holder = s;
            }
            ASSERT_EQ(sources.sourceAt(p), holder) << p;
            ASSERT_EQ(sources.pointerAt(p),
                      holder ? holder->begin() + (p - holder->base()) : nullptr)
                << p;
        }
    }
}

TEST(A2lSource, LinesFromAHintAgreeWithTheSearch)
{
    // Lines of every length from empty up, a text that ends inside a line
    // and one that ends with a line feed; offsets walked forwards in steps
    // of every size, backwards, and at random.
    std::mt19937 random(5);
    for (const bool finalBreak : {false, true}) {
        std::string text;
        for (int line = 0; line < 400; ++line) {
            text.append(std::size_t(random() % 30 == 0 ? 0 : random() % 90), 'x');
            text += '\n';
        }
        if (!finalBreak)
            text += "tail";
        A2L::SourceSet sources;
        sources.loadMemory("lines", text.data(), text.size());
        const A2L::Source& source = *sources.at(0);
        std::vector<std::uint32_t> offsets;
        // A line is at most 90 bytes long with its line feed, so steps of 1 and 7 often stay in
        // the line of the hint, 90 always reaches a later line and 5000 skips many.
        for (std::uint32_t step : {1u, 7u, 90u, 700u, 5000u})
            for (std::uint32_t o = 0; o <= source.size(); o += step)
                offsets.push_back(o);
        for (std::uint32_t o = source.size() + 1; o-- > 0;)
            offsets.push_back(o);
        for (int i = 0; i < 2000; ++i)
            offsets.push_back(std::uint32_t(random() % (source.size() + 1)));
        // The hints start as random numbers, mostly far beyond the 400 lines: a hint may be
        // anything and must not change the result. Each kind of look-up keeps its own hint from
        // one offset to the next.
        std::size_t hint = std::size_t(random());
        std::size_t placeHint = std::size_t(random());
        A2L::LocationHint setHint;
        for (const std::uint32_t o : offsets) {
            int line = 0, column = 0;
            source.lineAndColumn(o, line, column);
            ASSERT_EQ(source.lineAt(o, hint), line) << o;
            // lineAt leaves the zero-based index of the line it found in the hint, for the next
            // call to start from.
            ASSERT_EQ(hint, std::size_t(line - 1));
            int hintedLine = 0, hintedColumn = 0;
            source.lineAndColumn(o, hintedLine, hintedColumn, placeHint);
            ASSERT_EQ(hintedLine, line) << o;
            ASSERT_EQ(hintedColumn, column) << o;
            const A2L::Location place = sources.locationAt(source.base() + o, setHint);
            ASSERT_EQ(place.line, line) << o;
            ASSERT_EQ(place.column, column) << o;
            ASSERT_EQ(place.file, "lines");
        }
    }
}

TEST(A2lSource, LinesIndexedInStepsAgreeWithOneIndexing)
{
    // Steps that end before, on and after line feeds, left unfinished (the
    // first look-up finishes the table) or taken to the end.
    std::mt19937 random(11);
    std::string text;
    for (int line = 0; line < 300; ++line) {
        text.append(std::size_t(random() % 5 == 0 ? 0 : random() % 60), 'x');
        text += '\n';
    }
    text += "tail";
    A2L::SourceSet whole;
    whole.loadMemory("lines", text.data(), text.size());
    const A2L::Source& reference = *whole.at(0);
    for (const std::size_t step :
         {std::size_t(1), std::size_t(7), std::size_t(61), std::size_t(4096)}) {
        for (const bool finish : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (finish ? " to the end" : " in part"));
            A2L::SourceSet sources;
            sources.loadMemory("lines", text.data(), text.size());
            const A2L::Source& source = *sources.at(0);
            if (finish)
                while (!source.indexLines(step)) {
                }
            else
                for (int k = 0; k < 3; ++k)
                    source.indexLines(step);
            // A step of 0 indexes nothing more and only tells whether the table is complete. Three
            // steps of 1, 7 or 61 cover 3, 21 or 183 bytes, less than the 300 line feeds alone, so
            // those tables are still partial here.
            EXPECT_EQ(source.indexLines(0), finish || 3 * step >= text.size());
            for (std::uint32_t o = 0; o <= source.size(); ++o) {
                int line = 0, column = 0, expectedLine = 0, expectedColumn = 0;
                source.lineAndColumn(o, line, column);
                reference.lineAndColumn(o, expectedLine, expectedColumn);
                ASSERT_EQ(line, expectedLine) << o;
                ASSERT_EQ(column, expectedColumn) << o;
            }
            EXPECT_TRUE(source.indexLines(1));
        }
    }
}

TEST(A2lSource, Utf16LoadsLikeItsUtf8Form)
{
    korr::testing::TempDir dir;
    writeFile(dir / "a.a2l", utf16(u"/begin PROJECT p \"\u00E9\" /end PROJECT", false));
    writeFile(dir / "b.a2l", "\xEF\xBB\xBF/begin PROJECT p \"\xC3\xA9\" /end PROJECT");
    A2L::File a, b;
    ASSERT_EQ(a.load((dir / "a.a2l").string()), 0);
    ASSERT_EQ(b.load((dir / "b.a2l").string()), 0);
    EXPECT_EQ(a.write(), b.write());
    EXPECT_EQ(a.PROJECT->LongIdentifier.value(), "\xC3\xA9");
}

TEST(A2lSource, LoneSurrogatesAndFailures)
{
    korr::testing::TempDir dir;
    writeFile(dir / "lone.a2l", utf16(u"a\xD83D"
                                      u"b",
                                      false));
    A2L::SourceSet sources;
    try {
        sources.loadFile((dir / "lone.a2l").string());
        FAIL();
    } catch (const A2L::EncodingError& e) {
        EXPECT_STREQ(e.what(), "EncodingError: Can't UTF8 encode a UTF16 surrogate character");
        EXPECT_EQ(e.code(), 1002);
    }
    // A unit cut short is a failed read.
    writeFile(dir / "odd.a2l", utf16(u"ab", false) + "x");
    EXPECT_EQ(sources.loadFile((dir / "odd.a2l").string()).code, 3001);
    EXPECT_EQ(sources.loadFile((dir / "missing.a2l").string()).code, 3000);
    // Only regular files: a folder cannot be opened as a source.
    EXPECT_EQ(sources.loadFile(dir.path().string()).code, 3000);
    sources.setFileAccess(false);
    writeFile(dir / "ok.a2l", "x");
    EXPECT_EQ(sources.loadFile((dir / "ok.a2l").string()).code, 3000);
    // Neither the throw nor any of the failed loads has left a source in the set.
    EXPECT_EQ(sources.count(), 0u);

    std::string out;
    // 0x110000 is one beyond the last code point and DC00 is a surrogate; neither has a valid
    // UTF-8 form.
    EXPECT_THROW(A2L::encodeUtf8(0x110000, out), A2L::EncodingError);
    EXPECT_THROW(A2L::encodeUtf8(0xDC00, out), A2L::EncodingError);
}

TEST(A2lSource, SizeBound)
{
    korr::testing::TempDir dir;
    writeFile(dir / "big.a2l", std::string(100, 'x'));
    writeFile(dir / "latin.a2l", std::string(60, '\xE9'));
    A2L::SourceSet sources;
    sources.setMaxTotalBytes(110);
    EXPECT_EQ(sources.loadFile((dir / "big.a2l").string()).code, 0);
    // 60 bytes become 120 bytes of UTF-8: beyond the bound.
    A2L::SourceSet other;
    other.setMaxTotalBytes(110);
    EXPECT_EQ(other.loadFile((dir / "latin.a2l").string()).code, 3001);
    // The bound counts all sources of the set together: 100 + 11 = 111 is refused, 100 + 10 = 110
    // just fits. The refused text must use up nothing, or the second load would fail too.
    EXPECT_EQ(sources.loadMemory("m", "0123456789x", 11).code, 3001);
    EXPECT_EQ(sources.loadMemory("m", "0123456789", 10).code, 0);
}

TEST(A2lSource, DecodingAndCodeUnits)
{
    struct Case
    {
        std::string bytes;
        std::vector<std::uint32_t> points;
    };
    // One replacement character stands for a broken sequence, and decoding resumes at the byte
    // that broke it: C3 followed by a gives FFFD and then a, so no valid character is swallowed. A
    // lone FF uses up one byte. In E2 82 both bytes go into a single FFFD.
    const Case cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
        {"\xC0\x80", {0}}, // overlong forms are accepted
        {"\xFF"
         "a",
         {0xFFFD, 'a'}}, // no valid lead byte
        {"\xC3"
         "a",
         {0xFFFD, 'a'}},        // a continuation byte missing
        {"\xE2\x82", {0xFFFD}}, // cut short at the end
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> points;
        const char* p = c.bytes.data();
        const char* end = p + c.bytes.size();
        while (p < end)
            points.push_back(A2L::decodeUtf8(p, end));
        EXPECT_EQ(points, c.points);
        // At the end the result is 0, the same as for a decoded zero, so a caller has to compare p
        // with end as the loop does.
        EXPECT_EQ(A2L::decodeUtf8(p, end), 0u);
    }

    // One stream serves all reads: each takes as many bytes as a unit of its encoding has, 2 + 2 +
    // 1 = 5, so the last read meets the end and fails.
    std::istringstream in(std::string("\x12\x34\x56\x78\x9A", 5));
    std::uint32_t unit = 0;
    ASSERT_TRUE(A2L::readCodeUnit(in, A2L::SourceEncoding::Utf16BE, unit));
    EXPECT_EQ(unit, 0x1234u);
    ASSERT_TRUE(A2L::readCodeUnit(in, A2L::SourceEncoding::Utf16LE, unit));
    EXPECT_EQ(unit, 0x7856u);
    ASSERT_TRUE(A2L::readCodeUnit(in, A2L::SourceEncoding::Latin1, unit));
    EXPECT_EQ(unit, 0x9Au);
    EXPECT_FALSE(A2L::readCodeUnit(in, A2L::SourceEncoding::Utf32LE, unit));
}

TEST(A2lSource, IncludePathResolution)
{
    struct Case
    {
        const char* including;
        const char* path;
        // Joined paths come back with forward slashes only. A path that starts with a slash, two
        // backslashes or a drive letter is not joined and comes back as written, its backslashes
        // included.
        const char* resolved;
    };
    // Each ".." removes one folder of the including path. At a root the surplus is dropped, so
    // three of them from C:/data still give C:/y.a2l; with a relative base it is kept, so
    // dir/main.a2l with two gives ../x.a2l. The table mixes Windows and POSIX paths, so the result
    // must come from the text alone and not from the path rules of the host.
    const Case cases[] = {
        {"C:\\data\\main.a2l", "sub\\x.a2l", "C:/data/sub/x.a2l"},
        {"C:\\data\\main.a2l", "../y.a2l", "C:/y.a2l"},
        {"C:\\data\\main.a2l", "..\\..\\..\\y.a2l", "C:/y.a2l"},
        {"C:\\data\\main.a2l", "y.a2l", "C:/data/y.a2l"},
        {"C:\\data\\main.a2l", "D:\\z.a2l", "D:\\z.a2l"},
        {"C:\\data\\main.a2l", "\\\\server\\share\\z.a2l", "\\\\server\\share\\z.a2l"},
        {"C:\\data\\main.a2l", "E:z.a2l", "E:z.a2l"},
        {"/home/u/a2l/main.a2l", "inc/./x.a2l", "/home/u/a2l/inc/x.a2l"},
        {"/home/u/a2l/main.a2l", "../../../../x.a2l", "/x.a2l"},
        {"/home/u/main.a2l", "/etc/x.a2l", "/etc/x.a2l"},
        {"main.a2l", "x.a2l", "x.a2l"},
        {"main.a2l", "../x.a2l", "../x.a2l"},
        {"dir/main.a2l", "..\\..\\x.a2l", "../x.a2l"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(A2L::SourceSet::resolveInclude(c.including, c.path), c.resolved)
            << c.including << " + " << c.path;
}

// A main file and its includes in a temporary folder.
class A2lIncludes : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void file(const std::string& name, const std::string& text) { writeFile(dir / name, text); }
    std::string kinds(A2L::File& f) const
    {
        std::string out;
        for (A2L::Token t = f.document().tokens().head(); t; t = t.next())
            out += std::string(out.empty() ? "" : " ") + A2L::to_string(t.kind());
        return out;
    }

    korr::testing::TempDir dir;
};

TEST_F(A2lIncludes, QuotedAndBarePathsOpenRelativeToTheIncludingFile)
{
    std::filesystem::create_directories(dir / "sub");
    file("main.a2l", "ASAP2_VERSION 1 71\n/include \"sub/a.a2l\"\n/include b.a2l\nx\n");
    // ../c.a2l starts from sub, the folder of a.a2l; from the folder of main.a2l it would lead
    // outside the temporary folder.
    file("sub/a.a2l", "a1 /include \"../c.a2l\"\n");
    file("b.a2l", "b1");
    file("c.a2l", "c1");
    A2L::File f;
    ASSERT_EQ(f.load(path("main.a2l")), 0);
    // Each include gives include and include_path, then the tokens of the included file, then
    // end_include. The nested one closes first: after c1 comes the end for c.a2l, then the line
    // feed of a.a2l, then the end for a.a2l. The blank before a path makes no whitespace token of
    // its own, yet the text below still has it.
    EXPECT_EQ(kinds(f), "ident whitespace decimal whitespace decimal whitespace include "
                        "include_path ident whitespace include include_path ident end_include "
                        "whitespace end_include whitespace include include_path ident "
                        "end_include whitespace ident whitespace");
    EXPECT_EQ(f.document().sources().count(), 4u);
    // Every character stays in the list: the main file's text comes back with
    // the included texts in their places.
    EXPECT_EQ(f.document().tokens().text(),
              "ASAP2_VERSION 1 71\n/include \"sub/a.a2l\"a1 /include \"../c.a2l\"c1\n\n"
              "/include b.a2lb1\nx\n");
}

TEST_F(A2lIncludes, NoEndMarkWhenTheIncludeEndsTheMainFile)
{
    // No line feed follows the path, so after b1 there is no token of the main file left to mark
    // off from the included ones.
    file("main.a2l", "/include \"b.a2l\"");
    file("b.a2l", "b1");
    A2L::File f;
    ASSERT_EQ(f.load(path("main.a2l")), 0);
    EXPECT_EQ(kinds(f), "include include_path ident");
}

TEST_F(A2lIncludes, BarePathStopsAtSlashesAndRejectsBadStarts)
{
    file("main.a2l", "/include ../y.a2l\n");
    CollectingReporter reporter;
    A2L::File f;
    f.document().setReporter(&reporter);
    // The unquoted path ends at the slash, leaving "..", which is a folder and cannot be opened as
    // a source. load still returns 0: with a reporter that does not throw, a failed include is
    // reported and the main file is loaded.
    EXPECT_EQ(f.load(path("main.a2l")), 0);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].code, 3000);
    EXPECT_EQ(reporter.reports[0].text, "including file: \"..\"");

    file("bad.a2l", "/include <x>\n");
    CollectingReporter bad;
    A2L::File g;
    g.document().setReporter(&bad);
    g.load(path("bad.a2l"));
    ASSERT_EQ(bad.reports.size(), 1u);
    EXPECT_EQ(bad.reports[0].code, 1000);
    EXPECT_EQ(bad.reports[0].text, "Expected a valid include file name or quoted path.");
}

TEST_F(A2lIncludes, MissingIncludeRaisesWithTheDefaultReporter)
{
    file("main.a2l", "/include \"nope.a2l\" x\n");
    A2L::File f;
    try {
        f.load(path("main.a2l"));
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3000);
        EXPECT_NE(std::string(e.what()).find("Failed to open file: including file: \"nope.a2l\""),
                  std::string::npos);
    }
}

TEST_F(A2lIncludes, CyclesAndDepthAreRefused)
{
    file("a.a2l", "a /include \"b.a2l\"\n");
    file("b.a2l", "b /include \"a.a2l\"\n");
    CollectingReporter reporter;
    A2L::File f;
    f.document().setReporter(&reporter);
    // a.a2l is still being read when b.a2l asks for it again. That request alone is refused, so
    // there is one report and the loading ends.
    f.load(path("a.a2l"));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].code, 1000);
    EXPECT_EQ(reporter.reports[0].text, "Recursive include of \"a.a2l\"");

    // A chain of distinct files deeper than the bound.
    for (int i = 0; i < 20; ++i)
        file("d" + std::to_string(i) + ".a2l",
             "x /include \"d" + std::to_string(i + 1) + ".a2l\"\n");
    // d0 is the main file and d1 to d16 are the sixteen nested levels. The include of d17 is
    // refused, so d18 to d20 are not reached and only one report is made.
    file("d20.a2l", "end");
    CollectingReporter deep;
    A2L::File g;
    g.document().setReporter(&deep);
    g.load(path("d0.a2l"));
    ASSERT_EQ(deep.reports.size(), 1u);
    EXPECT_EQ(deep.reports[0].text, "Include nesting deeper than 16 files at \"d17.a2l\"");
}

TEST_F(A2lIncludes, RepeatedIncludesAreBounded)
{
    file("small.a2l", "x");
    std::string main;
    // One include more than the bound, so just the last is refused. The bound counts include
    // lines, not distinct files.
    for (int i = 0; i < 1001; ++i)
        main += "/include small.a2l\n";
    file("main.a2l", main);
    CollectingReporter reporter;
    A2L::File f;
    f.document().setReporter(&reporter);
    f.load(path("main.a2l"));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "More than 1000 includes at \"small.a2l\"");
    // The source was read once.
    EXPECT_EQ(f.document().sources().count(), 2u);
}

TEST_F(A2lIncludes, MainFileThatCannotBeOpened)
{
    A2L::File f;
    try {
        f.load(path("none.a2l"));
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3000);
        EXPECT_EQ(std::string(e.what()), "Failed to open file: " + path("none.a2l"));
    }
    CollectingReporter reporter;
    f.document().setReporter(&reporter);
    // The same File can be loaded again after the failed try. With a collecting reporter the code
    // comes back as the result of load.
    EXPECT_EQ(f.load(path("none.a2l")), 3000);
    ASSERT_EQ(reporter.reports.size(), 1u);
    // Lines count from 1, so 0 means that the report has no place: the file was not read, and
    // there is no text to point into.
    EXPECT_EQ(reporter.reports[0].line, 0);
}

} // namespace
