// Source text files in their byte-order-mark encodings, read as UTF-8.
#include "core/foundation/parsers/SourceText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using korr::parsers::SourceEncoding;
using korr::parsers::SourceTextReader;

// Decodes bytes in one go. detectEncoding must come first: it gives the reader its stream and
// encoding, and readAll takes neither. The encoding is handed out only when the caller passes a
// place for it.
std::string readAllOf(const std::string& bytes, SourceEncoding* encoding = nullptr)
{
    std::istringstream in(bytes);
    SourceTextReader reader;
    const SourceEncoding e = reader.detectEncoding(in);
    if (encoding)
        *encoding = e;
    std::vector<char> buffer;
    reader.readAll(buffer);
    return std::string(buffer.begin(), buffer.end());
}

TEST(SourceText, ReadsEveryEncodingAsUtf8)
{
    const struct
    {
        const char* name;
        // Bytes that hold a NUL need an explicit length, since a plain literal would end at the
        // first one. Some literals are split because a hex escape takes in all hex digits after
        // it: "\xFE" directly followed by A would be read as one number.
        std::string bytes;
        // The UTF-16LE mark FF FE is also the start of the UTF-32LE mark FF FE 00 00, so the
        // longer one has to win. With only three bytes FF FE 00 the file is UTF-16LE, and the
        // single byte left is a cut-off unit that gives no text.
        SourceEncoding encoding;
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8.
        // When no low surrogate follows, the next unit is lost with the high one: D83D, A, B
        // becomes U+FFFD and B. A NUL ends the UTF-16 text, but the two zero bytes read as Latin-1
        // are kept.
        std::string utf8;
    } cases[] = {
        {"latin-1", "caf\xE9", SourceEncoding::Latin1, "caf\xC3\xA9"},
        {"utf-8 without mark is latin-1", "\xC3\xA9", SourceEncoding::Latin1, "\xC3\x83\xC2\xA9"},
        {"utf-8 mark dropped, rest unchecked",
         "\xEF\xBB\xBF"
         "a\xC3\xA9\xFF",
         SourceEncoding::Utf8, "a\xC3\xA9\xFF"},
        {"utf-16le pair",
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8\x00\xDE",
                     8),
         SourceEncoding::Utf16LE, "A\xF0\x9F\x98\x80"},
        {"utf-16be", std::string("\xFE\xFF\0A\0\xE9\x20\xAC", 8), SourceEncoding::Utf16BE,
         "A\xC3\xA9\xE2\x82\xAC"},
        {"utf-16 high surrogate takes the next unit",
         std::string("\xFF\xFE\x3D\xD8"
                     "A\0B\0",
                     8),
         SourceEncoding::Utf16LE,
         "\xEF\xBF\xBD"
         "B"},
        {"utf-32le, not utf-16le",
         std::string("\xFF\xFE\0\0"
                     "A\0\0\0\x00\xF6\x01\x00",
                     12),
         SourceEncoding::Utf32LE, "A\xF0\x9F\x98\x80"},
        {"utf-32be", std::string("\0\0\xFE\xFF\0\0\0A", 8), SourceEncoding::Utf32BE, "A"},
        {"a nul ends the text",
         std::string("\xFF\xFE"
                     "A\0\0\0B\0",
                     8),
         SourceEncoding::Utf16LE, "A"},
        {"a cut-off unit ends the text", std::string("\xFE\xFF\0A\0", 5), SourceEncoding::Utf16BE,
         "A"},
        {"a high surrogate at the end",
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8",
                     6),
         SourceEncoding::Utf16LE, "A"},
        {"mark alone", "\xEF\xBB\xBF", SourceEncoding::Utf8, ""},
        {"empty", "", SourceEncoding::Latin1, ""},
        // Short files compare only the bytes they have.
        {"one byte", "\xFF", SourceEncoding::Latin1, "\xC3\xBF"},
        {"half a utf-8 mark", "\xEF\xBB", SourceEncoding::Latin1, "\xC3\xAF\xC2\xBB"},
        {"three bytes of a utf-32 mark", std::string("\xFF\xFE\0", 3), SourceEncoding::Utf16LE, ""},
        {"two bytes of a utf-32be mark", std::string("\0\0", 2), SourceEncoding::Latin1,
         std::string("\0\0", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceEncoding encoding{};
        EXPECT_EQ(readAllOf(c.bytes, &encoding), c.utf8);
        EXPECT_EQ(encoding, c.encoding);
    }
}

// A large Latin-1 file goes through several read blocks.
TEST(SourceText, WidensLatin1AcrossBlocks)
{
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(i % 2 ? 'a' : 0xE9);
    const std::string utf8 = readAllOf(bytes);
    // Half of the 10000 bytes are E9 and take two bytes in UTF-8, the others take one: 5000 * 2 +
    // 5000 = 15000. The last pair is three bytes long and so starts at 14997.
    ASSERT_EQ(utf8.size(), 15000u);
    EXPECT_EQ(utf8.substr(14997), "\xC3\xA9"
                                  "a");
}

TEST(SourceText, RefusesWhatUtf8CannotHold)
{
    // The bad values are a low surrogate DC00 with no high one before it, D800 as a UTF-32 unit,
    // and 0x110000, the first value beyond the Unicode range.
    const struct
    {
        std::string bytes;
        const char* message;
        // What was decoded before the bad character stays in the buffer when readAll throws.
        std::string kept;
    } cases[] = {
        {std::string("\xFF\xFE"
                     "A\0\x00\xDC",
                     6),
         "Can't UTF8 encode a UTF16 surrogate character", "A"},
        {std::string("\0\0\xFE\xFF\0\0\0B\0\0\xD8\0", 12),
         "Can't UTF8 encode a UTF16 surrogate character", "B"},
        {std::string("\xFF\xFE\0\0"
                     "C\0\0\0\0\0\x11\0",
                     12),
         "Can't UTF8 encode codepoints larger than 0x10FFFF", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::istringstream in(c.bytes);
        SourceTextReader reader;
        reader.detectEncoding(in);
        std::vector<char> buffer;
        try {
            reader.readAll(buffer);
            ADD_FAILURE() << "read";
        } catch (const korr::parsers::EncodingException& e) {
            EXPECT_EQ(e.message(), "EncodingError: " + korr::String(c.message));
        }
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.kept);
    }
}

// The stream is left after the mark, and the code points come one by one.
TEST(SourceText, ReadsCodePointByCodePoint)
{
    std::istringstream in(std::string("\xEF\xBB\xBF"
                                      "a\xC3\xA9\xE2\x82\xAC\xC3"
                                      "b\xF0\x9F\x98\x80\xC3",
                                      16));
    SourceTextReader reader;
    EXPECT_EQ(reader.detectEncoding(in), SourceEncoding::Utf8);
    EXPECT_EQ(in.tellg(), 3);
    std::vector<char32_t> points;
    // A zero stands for the end of the text, which ends the loop.
    while (const char32_t c = reader.nextCodePoint())
        points.push_back(c);
    // A lead byte without its continuation gives U+FFFD and leaves the byte
    // after it; one at the very end, too.
    EXPECT_EQ(points, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0xFFFD, U'b', 0x1F600, 0xFFFD}));

    // The same reader starts afresh on another stream. No mark is found here, so the bytes looked
    // at are given back and the position is 0 again.
    std::istringstream plain("ab");
    EXPECT_EQ(reader.detectEncoding(plain), SourceEncoding::Latin1);
    EXPECT_EQ(plain.tellg(), 0);
}

TEST(SourceText, EncodesAndDecodesUtf8)
{
    // Apart from 0x41, the cases lie on both sides of each change in length: 0x7F takes one byte
    // and 0x80 two, 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four. 0x10FFFF is the
    // largest code point there is.
    const struct
    {
        char32_t codePoint;
        std::string utf8;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::vector<char> out;
        korr::parsers::encodeUtf8(c.codePoint, out);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.utf8);
        const char* p = c.utf8.data();
        EXPECT_EQ(korr::parsers::decodeUtf8(p, p + c.utf8.size()), c.codePoint);
        // The decoder has consumed the sequence exactly.
        EXPECT_EQ(p, c.utf8.data() + c.utf8.size());
    }
    // Both ends of the surrogate range and the first value past the last code point. The "x" shows
    // that nothing is appended before the exception.
    for (const char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
        std::string out = "x";
        EXPECT_THROW(korr::parsers::encodeUtf8(bad, out), korr::parsers::EncodingException);
        EXPECT_EQ(out, "x");
    }
    const std::string cut = "\xC3";
    const char* p = cut.data();
    EXPECT_EQ(korr::parsers::decodeUtf8(p, p + 1), 0xFFFDu);
    EXPECT_EQ(p, cut.data() + 1);
    // An empty range gives 0, not U+FFFD, so the end differs from a damaged sequence.
    EXPECT_EQ(korr::parsers::decodeUtf8(p, p), 0u);
}

TEST(SourceText, TrimsARange)
{
    // A NUL ends the text before the blanks are trimmed: of " ab \0 cd " only "ab" is left, and a
    // text that starts with a NUL is empty.
    const struct
    {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"  a b \t\r\n", "a b"},
        {std::string(" ab \0 cd ", 9), "ab"},
        {std::string("\0ab", 3), ""},
        {" \t ", ""},
        {"", ""},
        // Bytes of UTF-8 sequences are no white space: 0xA0 and 0x85 stay.
        {"\xA0x\xC2\x85", "\xA0x\xC2\x85"},
        {"voil\xC3\xA0 \n", "voil\xC3\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The range only points into c.text, which has to outlive it.
        const korr::parsers::SourceView range(c.text.data(), c.text.data() + c.text.size());
        EXPECT_EQ(std::string(korr::parsers::trim(range).view()), c.trimmed);
    }
}

} // namespace
