/*
 * Checks the VDF archive against exact byte arrays and against simple reference decoders written
 * here. A writer is built with a version id and its buffer copied out; a reader is reset onto
 * bytes, then learns its version from readHeader() or, where the bytes have no header, from
 * setVersion(). The same transfer methods serve both directions, so the tests hand them variables
 * that are either written or overwritten. Refusals are told apart by exception type or by message
 * text, and the random tests use fixed seeds so that a failing index comes up again.
 */
#include "ecu/objects/VdfArchive.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>

namespace {

using vellora::VdfArchive;
using Bytes = std::vector<std::uint8_t>;

// Gives exactly 64 bytes: shorter text is filled up with blanks, longer text is cut, and no NUL is
// added.
Bytes header(const std::string& text)
{
    Bytes bytes(64, ' ');
    std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), 64));
    return bytes;
}

// Copies the buffer, so the bytes stay usable after a local writer such as the one in signedFile()
// is gone.
Bytes written(VdfArchive& ar)
{
    return Bytes(ar.data(), ar.data() + ar.size());
}

// Lets exceptions of other types through to the test framework. The text returned when nothing is
// thrown matches no expected message, so a missing refusal shows up as a failed comparison.
template <class F>
std::string messageOf(F&& f)
{
    try {
        f();
    } catch (const korr::Exception& e) {
        return e.message().toStdString();
    }
    return "(no exception)";
}

TEST(VdfVersion, HeadersIdentifyTheirIds)
{
    struct Case
    {
        std::string header;
        int id;
    };
    const Case cases[] = {
        {"KORR INI File V2.00", 0},  {"KORR INI File V3.00", 1},  {"KORR INI File V3.13", 14},
        {"KORR INI File V3.14", -1}, {"KORR INI File V3.15", 16}, {"KORR INI File V3.34", 35},
        {"KORR INI File V4.00", -1}, {"KORR INI File V3.35", -1}, {"ZEPHRIN", -2},
        {"ZEPHRIN and more", -2},    {"korr ini file V3.20", -1}, {"KORR INI File V3.2", -1},
    };
    for (const Case& c : cases) {
        const Bytes h = header(c.header);
        EXPECT_EQ(vellora::identifyVdfVersion(reinterpret_cast<const char*>(h.data()), h.size()),
                  c.id)
            << c.header;
    }
    // The way back from id to text. 0x10000 has a text although a V4.00 header is not identified
    // above, so the two functions are not exact inverses.
    EXPECT_EQ(*vellora::vdfHeaderText(23), "KORR INI File V3.22");
    EXPECT_EQ(*vellora::vdfHeaderText(0x10000), "KORR INI File V4.00");
    EXPECT_FALSE(vellora::vdfHeaderText(15));
}

// Stepping from 14 must land on 16, and the unused 15 leads there too. 35 is the end of its range
// and gives -1, as does an id that never existed.
TEST(VdfVersion, NextIdSkipsTheMissingVersion)
{
    EXPECT_EQ(vellora::nextVdfVersionId(0), 1);
    EXPECT_EQ(vellora::nextVdfVersionId(13), 14);
    EXPECT_EQ(vellora::nextVdfVersionId(14), 16);
    EXPECT_EQ(vellora::nextVdfVersionId(15), 16);
    EXPECT_EQ(vellora::nextVdfVersionId(34), 35);
    EXPECT_EQ(vellora::nextVdfVersionId(35), -1);
    EXPECT_EQ(vellora::nextVdfVersionId(0x10000), 0x10001);
    EXPECT_EQ(vellora::nextVdfVersionId(-5), -1);
}

TEST(VdfArchiveHeader, RefusalsNameTheirCause)
{
    VdfArchive ar;
    Bytes zephrin = header("ZEPHRIN5 store");
    ar.resetForReading(zephrin.data(), zephrin.size());
    EXPECT_EQ(messageOf([&] { ar.readHeader(); }),
              "Zephrin based *.KORR definition files are no longer supported.  If you do not have "
              "a VDF file, contact your supplier.");
    // Asked again without a reset: a refused header has to give the same exception the second
    // time.
    EXPECT_THROW(ar.readHeader(), vellora::VdfArchiveZephrinNotSupportedException);
    Bytes unknown = header("KORR INI File V3.14");
    ar.resetForReading(unknown.data(), unknown.size());
    EXPECT_EQ(messageOf([&] { ar.readHeader(); }),
              "VDF file version not supported (KORR INI File V3.14)");
    // Bytes beyond ASCII are quoted as their Latin-1 characters.
    Bytes accented = header("KORR INI File V\xC9\xB5 2.00");
    // Compared as korr::String and not through messageOf(), so the result does not hang on how
    // non-ASCII characters convert to std::string.
    ar.resetForReading(accented.data(), accented.size());
    try {
        ar.readHeader();
        // Reached only if readHeader() accepts the header; without this line the test would then
        // pass unnoticed.
        ADD_FAILURE();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(
            e.message(),
            korr::String(L"VDF file version not supported (KORR INI File V\u00C9\u00B5 2.00)"));
    }
    Bytes current = header("KORR INI File V4.00");
    ar.resetForReading(current.data(), current.size());
    EXPECT_THROW(ar.readHeader(), vellora::VdfArchiveVersionNotSupportedException);
    // Ten bytes cannot hold the 64-byte header, which counts as a failed read and not as an
    // unsupported version.
    Bytes shortFile(10, 'x');
    ar.resetForReading(shortFile.data(), shortFile.size());
    EXPECT_THROW(ar.readHeader(), korr::ArchiveReadFailException);
}

// Id 7 is V3.06, whose text takes 19 bytes; the other 45 must be blanks, with no NUL between.
TEST(VdfArchiveHeader, TextFirstThenBlanksWithoutTerminator)
{
    VdfArchive ar(7);
    ar.writeHeader();
    const Bytes bytes = written(ar);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 19), "KORR INI File V3.06");
    for (std::size_t i = 19; i < 64; ++i)
        EXPECT_EQ(bytes[i], ' ') << i;
}

// A signed file: header, digest slot, a body.
Bytes signedFile(int id, const std::string& body)
{
    VdfArchive ar(id);
    ar.writeHeader();
    // Reserves bytes 64 to 95 for the digest, so the body starts at offset 96.
    ar.zeroFill(32);
    ar.bytes(const_cast<char*>(body.data()), body.size());
    // Has to come last: the digest depends on the bytes after the slot, so the body must already
    // be in place.
    ar.sign();
    return written(ar);
}

TEST(VdfArchiveSignature, FromV331TheDigestMustMatch)
{
    // V3.30 needs none: any bytes in the slot read.
    Bytes unsignedFile = signedFile(31, "body");
    // Id 31 is V3.30, for which sign() leaves the slot as the 32 zeros written before.
    EXPECT_EQ(std::count(unsignedFile.begin() + 64, unsignedFile.begin() + 96, 0), 32);
    // Offset 70 lies inside the slot, so this would break a digest if one were checked.
    unsignedFile[70] = 0x55;
    VdfArchive ar;
    ar.resetForReading(unsignedFile.data(), unsignedFile.size());
    EXPECT_NO_THROW(ar.readHeader());
    // readHeader() stops in front of the slot. A caller that wants the body must step over the 32
    // bytes itself, as the image test does with zeroFill(32).
    EXPECT_EQ(ar.position(), 64u);

    // Id 32 is V3.31, the first version whose digest is checked.
    Bytes file = signedFile(32, "body");
    ar.resetForReading(file.data(), file.size());
    EXPECT_NO_THROW(ar.readHeader());
    EXPECT_EQ(ar.version(), 32);

    // A changed byte after the slot, or in the header, fails; mode bit 2 skips.
    for (std::size_t at : {std::size_t(97), std::size_t(30), std::size_t(80)}) {
        // Offset 97 is the second body byte, 80 is in the digest itself, and 30 is one of the
        // blanks behind the header text. Changing that blank leaves the version recognizable, so
        // the refusal comes from the digest and not from the version check.
        Bytes tampered = file;
        tampered[at] ^= 1;
        ar.resetForReading(tampered.data(), tampered.size());
        EXPECT_EQ(messageOf([&] { ar.readHeader(); }), "VDF verification failed") << at;
        ar.resetForReading(tampered.data(), tampered.size(),
                           VdfArchive::kReading | VdfArchive::kNoVerify);
        EXPECT_NO_THROW(ar.readHeader()) << at;
    }
    // Fewer than 96 bytes give no digest and so fail.
    Bytes truncated(file.begin(), file.begin() + 90);
    // 90 bytes hold the whole header but only 26 of the 32 digest bytes. The expected refusal is
    // the signature exception, not a failed read.
    ar.resetForReading(truncated.data(), truncated.size());
    EXPECT_THROW(ar.readHeader(), vellora::VdfArchiveSignatureException);
}

// Compares with literal bytes because a round trip through sign() and readHeader() could not
// notice a changed key: both sides would change together.
TEST(VdfArchiveSignature, KeyIsTheMixedSeed)
{
    // The key of FORMAT.md, written out.
    const std::array<std::uint8_t, 16> expected = {0xEB, 0x02, 0x8C, 0x29, 0xDE, 0xB5, 0x04, 0xB8,
                                                   0x8D, 0x42, 0xB8, 0xB2, 0x9F, 0x5C, 0x84, 0x5B};
    EXPECT_EQ(VdfArchive::signatureKey(), expected);
}

// ---- Texts -----------------------------------------------------------------

Bytes writeText(int id, const korr::String& text)
{
    VdfArchive ar(id);
    // text() also fills its argument when reading, so it takes a variable it may change and the
    // const parameter cannot be passed.
    korr::String copy = text;
    ar.text(copy);
    return written(ar);
}

korr::String readText(int id, const Bytes& bytes)
{
    VdfArchive ar;
    ar.resetForReading(bytes.data(), bytes.size());
    // These bytes have no header to take a version from, and the version decides how the text is
    // decoded.
    ar.setVersion(id);
    korr::String text;
    ar.text(text);
    // The text has to use up the whole input; a reader that stops early fails here even if the
    // characters are right.
    EXPECT_EQ(ar.remaining(), 0u);
    return text;
}

// The e-acute shows the difference: up to id 23 it is one byte and the count is 3, from id 24 it
// is two bytes and the count is 4, with no flag byte. In the flag 1 case the bytes 3D D8 00 DE are
// the units 0xD83D and 0xDE00, which together make U+1F600.
TEST(VdfArchiveText, EncodingFollowsTheVersion)
{
    // V3.22: count, flag 0, Latin-1 bytes; V3.23: UTF-8 byte count.
    EXPECT_EQ(writeText(23, L"ab\u00e9"), (Bytes{3, 0, 0, 0, 0, 'a', 'b', 0xE9}));
    EXPECT_EQ(writeText(24, L"ab\u00e9"), (Bytes{4, 0, 0, 0, 'a', 'b', 0xC3, 0xA9}));
    // Latin-1 whatever the locale: 0xE9 is e-acute.
    EXPECT_EQ(readText(23, Bytes{1, 0, 0, 0, 0, 0xE9}), korr::String(L"\u00e9"));
    // Flag 1: two bytes per unit, surrogate pairs combined.
    EXPECT_EQ(readText(23, Bytes{3, 0, 0, 0, 1, 'x', 0, 0x3D, 0xD8, 0x00, 0xDE}),
              korr::String(L"x\U0001F600"));
    EXPECT_EQ(readText(24, Bytes{0, 0, 0, 0}), korr::String());
}

// The strings are built with an explicit length of 3, since a literal alone would end at its first
// NUL.
TEST(VdfArchiveText, TrailingNulCharactersAreKept)
{
    // ASCII and non-ASCII UTF-8 alike: a text keeps the NUL characters it ends with.
    for (const korr::String& text : {korr::String(L"ab\0", 3), korr::String(L"\u00e9\0\0", 3)}) {
        const Bytes bytes = writeText(24, text);
        // The low byte of the count is enough for such short texts: "ab" with one NUL gives 3, the
        // e-acute with two NULs gives 2 + 1 + 1 = 4.
        EXPECT_EQ(bytes[0], text.toUtf8().size());
        EXPECT_EQ(readText(24, bytes), text) << bytes.size();
    }
}

TEST(VdfArchiveText, TextsBeyondLatin1KeepTheirCharacters)
{
    // Written in the UTF-16 form that every reader takes, not as '?'.
    const korr::String text(L"\u03a9\U0001F600");
    const Bytes bytes = writeText(20, text);
    // The flag follows the four-byte count; 1 marks two bytes per unit. The omega takes one unit
    // and the emoji a surrogate pair, hence a count of 3 for two characters.
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[0], 3); // three UTF-16 units
    EXPECT_EQ(readText(20, bytes), text);
}

// The count is measured against the bytes left and in the unit of the encoding: 5 units need 10
// bytes where only 2 follow. Each case must be reported as corruption, not as a read past the end.
TEST(VdfArchiveText, LengthsTheFileCannotHoldAreCorrupted)
{
    const struct
    {
        int id;
        Bytes bytes;
    } cases[] = {
        {24, {0x01, 0x00, 0x00, 0x08}},            // 2^27 + 1
        {24, {0x10, 0x00, 0x00, 0x00, 'a'}},       // 16 bytes announced, 1 there
        {23, {0x05, 0x00, 0x00, 0x00, 1, 'a', 0}}, // 5 units, 1 there
        {23, {0xFF, 0xFF, 0xFF, 0xFF, 0}},         // far beyond the file
    };
    for (const auto& c : cases) {
        VdfArchive ar;
        ar.resetForReading(c.bytes.data(), c.bytes.size());
        ar.setVersion(c.id);
        korr::String text;
        EXPECT_EQ(messageOf([&] { ar.text(text); }), "Archive appears to be corrupted");
    }
}

TEST(VdfArchiveText, FixedTextsAreCutWithoutTerminator)
{
    VdfArchive ar(20);
    korr::String name("ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    // The field is exactly 20 bytes wide, so the last five characters are dropped and no room is
    // left for a NUL. Reading 20 bytes back must therefore cope without one.
    ar.fixedText(name, 20);
    const Bytes bytes = written(ar);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ABCDEFGHIJKLMNOPQRST");

    VdfArchive reader;
    reader.resetForReading(bytes.data(), bytes.size());
    reader.setVersion(20);
    korr::String back;
    reader.fixedText(back, 20);
    EXPECT_EQ(back, "ABCDEFGHIJKLMNOPQRST");

    // The text ends at the first NUL and the C behind it is ignored, yet the reader moves over all
    // six bytes. Otherwise the next field would be read from the wrong place.
    const Bytes shortName = {'A', 'B', 0, 'C', 0, 0};
    reader.resetForReading(shortName.data(), shortName.size());
    reader.fixedText(back, 6);
    EXPECT_EQ(back, "AB");
    EXPECT_EQ(reader.position(), 6u);
}

// The plain decodings of a text's bytes: each byte one character (Latin-1,
// and UTF-8 that is all ASCII); otherwise the general UTF-8 decoder, a last
// NUL kept.
korr::String plainLatin1(const Bytes& bytes)
{
    // The bytes are unsigned, so 0xE9 becomes U+00E9 and is not sign-extended to some other
    // character.
    std::wstring wide;
    for (std::uint8_t b : bytes)
        wide += wchar_t(b);
    return korr::String(wide);
}

korr::String plainUtf8(const Bytes& bytes)
{
    for (std::uint8_t b : bytes)
        if (b >= 0x80) {
            // One byte of 0x80 or more sends the whole text through the general decoder, including
            // the ASCII parts.
            const char* p = reinterpret_cast<const char*>(bytes.data());
            korr::String text = korr::String::fromUtf8(p, p + bytes.size());
            if (bytes.back() == 0)
                text += L'\0';
            return text;
        }
    // An empty text ends up here as well, so bytes.back() above is only called when there is at
    // least one byte.
    return plainLatin1(bytes);
}

// Low byte first, as the counts in the archive are stored: 200 becomes C8 00 00 00.
void appendWord(Bytes& out, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(n >> (8 * i)));
}

// Random texts of every kind (ASCII with NULs, Latin-1, UTF-8, stray bytes)
// and length (empty, short, past the readers' stack buffer), read one after
// another into the same String in every text form, give the plain decoding.
TEST(VdfArchiveText, RandomTextsReadAsTheirPlainDecoding)
{
    std::mt19937 random(134);
    const char* const pieces[] = {
        "a", "Z", "_", "0", "\xC3\xA9", "\xCE\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    std::vector<Bytes> texts;
    for (int t = 0; t < 400; ++t) {
        // Every tenth text has a target length of 200 to 599, the others 0 to 23. The kind follows
        // t % 4 and long texts have an even t, so they are ASCII or UTF-8 but never the any-byte
        // kind.
        const std::size_t length = t % 10 == 0 ? 200 + random() % 400 : random() % 24;
        Bytes text;
        // The length is checked between pieces, so a multi-byte character is never cut in half. A
        // text can run up to three bytes past its target instead.
        while (text.size() < length) {
            switch (t % 4) {
            case 0: // ASCII, NULs included
                text.push_back(std::uint8_t(random() % 0x80));
                break;
            case 1: // any byte
                text.push_back(std::uint8_t(random()));
                break;
            default: { // UTF-8, mostly ASCII
                // Two draws in three give a single letter; the third takes one of eight pieces,
                // half of which are multi-byte characters.
                const std::string piece = random() % 3 ? std::string(1, char('a' + random() % 26))
                                                       : std::string(pieces[random() % 8]);
                text.insert(text.end(), piece.begin(), piece.end());
            }
            }
        }
        // Since 7 and 4 share no factor, the extra NUL falls on all four kinds in turn: t = 3, 10,
        // 17 and 24 are kinds 3, 2, 1 and 0.
        if (t % 7 == 3)
            text.push_back(0);
        texts.push_back(text);
    }
    // The same texts in three layouts: count and bytes; count, flag 0 and bytes; and bytes with a
    // closing NUL but no count, whose width the reader has to be told.
    Bytes utf8, latin1, fixed;
    for (const Bytes& text : texts) {
        appendWord(utf8, std::uint32_t(text.size()));
        utf8.insert(utf8.end(), text.begin(), text.end());
        appendWord(latin1, std::uint32_t(text.size()));
        latin1.push_back(0);
        latin1.insert(latin1.end(), text.begin(), text.end());
        fixed.insert(fixed.end(), text.begin(), text.end());
        fixed.push_back(0);
    }
    VdfArchive inUtf8, inLatin1, inFixed;
    inUtf8.resetForReading(utf8.data(), utf8.size());
    inUtf8.setVersion(24);
    inLatin1.resetForReading(latin1.data(), latin1.size());
    inLatin1.setVersion(23);
    inFixed.resetForReading(fixed.data(), fixed.size());
    inFixed.setVersion(23);
    // Declared outside the loop on purpose: a short text read after a long one must leave nothing
    // of the old contents.
    korr::String a, b, c;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const Bytes& text = texts[t];
        inUtf8.text(a);
        inLatin1.text(b);
        // The width includes the NUL appended above, so the next call starts at the next text.
        inFixed.fixedText(c, int(text.size() + 1));
        // Compared as std::wstring, which also compares what stands behind an embedded NUL.
        EXPECT_EQ(a.toStdWString(), plainUtf8(text).toStdWString()) << t;
        EXPECT_EQ(b.toStdWString(), plainLatin1(text).toStdWString()) << t;
        // A fixed text stops at its first NUL: the bytes 'a', 0, 'b' are expected as "a", though
        // the reader still passes over all of them.
        const Bytes upToNul(text.begin(), std::find(text.begin(), text.end(), 0));
        EXPECT_EQ(c.toStdWString(), plainLatin1(upToNul).toStdWString()) << t;
    }
    EXPECT_EQ(inUtf8.remaining(), 0u);
    EXPECT_EQ(inLatin1.remaining(), 0u);
    EXPECT_EQ(inFixed.remaining(), 0u);
}

// Attributes are read into the map at its end; keys out of order and
// repeated keys must still give what inserting each pair in turn gives.
TEST(VdfArchiveValues, RandomAttributeMapsReadAsInsertingEachPair)
{
    std::mt19937 random(1342);
    for (int trial = 0; trial < 60; ++trial) {
        const std::uint32_t n = random() % 12;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Every third trial has distinct keys. They are not always in text order, since
            // "key10" sorts before "key2". The other trials draw from eight keys, so repeats are
            // common.
            const std::uint32_t k = trial % 3 == 0 ? i : random() % 8;
            pairs.emplace_back("key" + std::to_string(k), std::to_string(random() % 100));
        }
        // Sorts by key alone, which brings repeated keys next to each other. std::sort may reorder
        // equal keys, so the bytes and the expected map are both built afterwards from the final
        // order.
        if (trial % 3 != 0 && trial % 2 == 0)
            std::sort(pairs.begin(), pairs.end(),
                      [](const auto& x, const auto& y) { return x.first < y.first; });
        Bytes bytes;
        appendWord(bytes, n);
        std::map<korr::String, korr::String> expected;
        for (const auto& [key, value] : pairs) {
            appendWord(bytes, std::uint32_t(key.size()));
            bytes.insert(bytes.end(), key.begin(), key.end());
            appendWord(bytes, std::uint32_t(value.size()));
            bytes.insert(bytes.end(), value.begin(), value.end());
            // Assignment, not insert(), so that the last value of a repeated key wins.
            expected[korr::String(key)] = korr::String(value);
        }
        VdfArchive ar;
        ar.resetForReading(bytes.data(), bytes.size());
        ar.setVersion(35);
        // Starts with an entry that is not in the bytes, so a reader that adds to the map without
        // clearing it fails.
        std::map<korr::String, korr::String> read{{"stale", "x"}};
        ar.attributeMap(read);
        EXPECT_EQ(read, expected) << trial;
        EXPECT_EQ(ar.remaining(), 0u);
    }
}

// ---- Numbers and lists ------------------------------------------------------

TEST(VdfArchiveValues, TypedVarsSignExtendAndRefuseOversizes)
{
    // The code 0x0082 comes first, low byte first, then two payload bytes. FB FF is 0xFFFB, which
    // is -5 once extended to 64 bits.
    const Bytes int16Minus5 = {0x82, 0x00, 0xFB, 0xFF};
    VdfArchive ar;
    ar.resetForReading(int16Minus5.data(), int16Minus5.size());
    vellora::Var v;
    ar.typedVar(v);
    EXPECT_EQ(v.code(), vellora::VarType::Int16);
    EXPECT_EQ(std::int64_t(v.payload()), -5);

    // The low four bits of the code give the payload size. Nine is more than a 64-bit payload can
    // take, so it is corruption even though all nine bytes are there.
    const Bytes oversize = {0x09, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ar.resetForReading(oversize.data(), oversize.size());
    EXPECT_THROW(ar.typedVar(v), vellora::VdfArchiveCorruptedException);

    VdfArchive writer(31);
    // 1.5f is 0x3FC00000, so id 31 writes a two-byte code and four payload bytes. Id 30 takes
    // eight bytes for the same value.
    vellora::Var f = vellora::Var::ofFloat(1.5f);
    writer.versionedVar(f);
    EXPECT_EQ(written(writer), (Bytes{0x44, 0x00, 0x00, 0x00, 0xC0, 0x3F}));
    VdfArchive old(30);
    old.versionedVar(f);
    EXPECT_EQ(written(old).size(), 8u);
}

// Typed Vars are read in place; random codes (every size, signed or not,
// floating or not) and payloads read back as assembling the bytes one by one
// and sign-extending gives, and a size past the end still fails.
TEST(VdfArchiveValues, RandomTypedVarsReadAsTheirBytesAssembled)
{
    std::mt19937 random(1343);
    Bytes bytes;
    std::vector<std::pair<std::uint16_t, std::uint64_t>> expected;
    for (int i = 0; i < 2000; ++i) {
        const unsigned size = random() % 9;
        // The low four bits are replaced by the size drawn, 0 to 8, and the other bits of the low
        // byte stay random.
        const std::uint16_t code = std::uint16_t((random() % 0x100 & ~0x0Fu) | size);
        bytes.push_back(std::uint8_t(code));
        bytes.push_back(std::uint8_t(code >> 8));
        std::uint64_t payload = 0;
        for (unsigned b = 0; b < size; ++b) {
            const std::uint8_t byte = std::uint8_t(random());
            bytes.push_back(byte);
            payload |= std::uint64_t(byte) << (8 * b);
        }
        // Size 0 has no sign bit, and size 8 needs no extension and would make the shift below 64
        // bits wide, which C++ leaves undefined.
        const bool extend = (code & vellora::VarType::SignedBit) &&
                            !(code & vellora::VarType::FloatingBit) && size > 0 && size < 8;
        // With size 1 and byte 0x80, bit 7 is set and the payload becomes 0xFFFFFFFFFFFFFF80.
        if (extend && (payload >> (8 * size - 1)) & 1)
            payload |= ~std::uint64_t(0) << (8 * size);
        expected.emplace_back(code, payload);
    }
    VdfArchive ar;
    ar.resetForReading(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        vellora::Var v;
        ar.typedVar(v);
        ASSERT_TRUE(v.isIdentical(vellora::Var(expected[i].second, expected[i].first))) << i;
    }
    EXPECT_EQ(ar.remaining(), 0u);

    // A valid size of 4 with three bytes left is a failed read, unlike the impossible size 9,
    // which is corruption.
    const Bytes cut = {0x04, 0x00, 1, 2, 3};
    ar.resetForReading(cut.data(), cut.size());
    vellora::Var v;
    EXPECT_THROW(ar.typedVar(v), korr::ArchiveReadFailException);
}

TEST(VdfArchiveValues, CountsAreBoundedByTheBytesLeft)
{
    // A list of a billion indices in a 12-byte file is refused before any
    // room is made for it.
    const Bytes bytes = {0x00, 0xCA, 0x9A, 0x3B, 1, 0, 0, 0, 2, 0, 0, 0};
    VdfArchive ar;
    ar.resetForReading(bytes.data(), bytes.size());
    std::vector<std::int32_t> list;
    EXPECT_EQ(messageOf([&] { ar.indexList(list); }), "Archive appears to be corrupted");
    EXPECT_TRUE(list.empty());

    // A count that the remaining bytes hold exactly must still be accepted: two indices of four
    // bytes in the eight bytes left.
    const Bytes two = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    ar.resetForReading(two.data(), two.size());
    ar.indexList(list);
    EXPECT_EQ(list, (std::vector<std::int32_t>{1, 2}));

    // 65535 pairs are announced and no byte follows.
    const Bytes attributes = {0xFF, 0xFF, 0, 0};
    ar.resetForReading(attributes.data(), attributes.size());
    ar.setVersion(24);
    std::map<korr::String, korr::String> map;
    EXPECT_THROW(ar.attributeMap(map), vellora::VdfArchiveCorruptedException);
}

// The counted fields: bytes written, read back, and a count the bytes left
// cannot hold refused before the vector is sized.
TEST(VdfArchiveValues, CountedFieldsInBothDirections)
{
    struct Record
    {
        std::uint16_t number = 0;
        korr::String label;
    };
    // One function for both directions; recordList() applies it to the elements whether the
    // archive is writing or reading.
    auto record = [](VdfArchive& a, Record& r) {
        a.uint16(r.number);
        a.text(r.label);
    };
    struct Case
    {
        const char* name;
        std::function<void(VdfArchive&)> transfer;
        Bytes bytes;
    };
    std::vector<std::uint32_t> words{0x01020304, 7};
    std::vector<std::uint8_t> smalls{9, 8, 7};
    // recordList() is told 6 as the least size of a record: two bytes for the number and four for
    // the count of an empty label. This record takes 8.
    std::vector<Record> records{{5, "ab"}};
    std::pair<std::uint64_t, std::uint64_t> pair{1, 0x0200000000000000ull};
    // Needs more than 16 bits, so only 45 23 is written and 0x2345 comes back.
    std::int32_t wide = 0x12345;
    std::map<korr::String, korr::String> map{{"b", "2"}, {"a", "1"}};
    // The functions capture the variables by reference. The first loop writes their values; after
    // they are overwritten below, the second loop reads into the same variables.
    const Case cases[] = {
        {"words",
         [&](VdfArchive& a) { a.uint32List(words); },
         {2, 0, 0, 0, 4, 3, 2, 1, 7, 0, 0, 0}},
        {"bytes", [&](VdfArchive& a) { a.byteList(smalls); }, {3, 0, 0, 0, 9, 8, 7}},
        {"records",
         [&](VdfArchive& a) { a.recordList(records, 6, record); },
         {1, 0, 0, 0, 5, 0, 2, 0, 0, 0, 'a', 'b'}},
        {"pair",
         [&](VdfArchive& a) { a.uint64Pair(pair); },
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"two bytes", [&](VdfArchive& a) { a.unsigned16(wide); }, {0x45, 0x23}},
        {"map in key order",
         [&](VdfArchive& a) { a.attributeMap(map); },
         {2, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, '1', 1, 0, 0, 0, 'b', 1, 0, 0, 0, '2'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VdfArchive out(vellora::vdfversion::kLatest);
        c.transfer(out);
        EXPECT_EQ(written(out), c.bytes);
    }
    // Other sizes and values than those in the bytes, so anything a read leaves behind shows up.
    // The -1 has all upper bits set, which reveals a two-byte read that fills only the low half.
    words.clear();
    smalls = {1};
    records.assign(4, {});
    pair = {};
    wide = -1;
    map = {{"stale", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VdfArchive in;
        in.resetForReading(c.bytes.data(), c.bytes.size());
        in.setVersion(vellora::vdfversion::kLatest);
        c.transfer(in);
        EXPECT_EQ(in.remaining(), 0u);
    }
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0x01020304, 7}));
    EXPECT_EQ(smalls, (std::vector<std::uint8_t>{9, 8, 7}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 5);
    EXPECT_EQ(records[0].label, "ab");
    EXPECT_EQ(pair.second, 0x0200000000000000ull);
    EXPECT_EQ(wide, 0x2345) << "two bytes read zero-extended";
    EXPECT_EQ(map, (std::map<korr::String, korr::String>{{"a", "1"}, {"b", "2"}}));

    // A repeated key keeps the value read last.
    const Bytes repeated = {2, 0,   0, 0, 1, 0, 0,   0, 'k', 1, 0, 0,
                            0, '1', 1, 0, 0, 0, 'k', 1, 0,   0, 0, '2'};
    VdfArchive in;
    in.resetForReading(repeated.data(), repeated.size());
    in.setVersion(vellora::vdfversion::kLatest);
    in.attributeMap(map);
    // The entries a and b from the earlier read must be gone too.
    EXPECT_EQ(map, (std::map<korr::String, korr::String>{{"k", "2"}}));

    // Counts of four billion in a few bytes.
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    // recordList() gets a least size of 0 here, so a bound of count times size would come to 0 and
    // let any count pass. The count must be refused all the same.
    const std::function<void(VdfArchive&)> refused[] = {
        [&](VdfArchive& a) { a.uint32List(words); },
        [&](VdfArchive& a) { a.byteList(smalls); },
        [&](VdfArchive& a) { a.recordList(records, 0, record); },
        [&](VdfArchive& a) {
            std::vector<korr::String> texts;
            a.textList(texts);
        },
    };
    for (const auto& transfer : refused) {
        in.resetForReading(huge.data(), huge.size());
        EXPECT_THROW(transfer(in), vellora::VdfArchiveCorruptedException);
    }
}

TEST(VdfArchiveValues, ReadingPastTheEndFails)
{
    const Bytes bytes = {1, 2, 3};
    VdfArchive ar;
    ar.resetForReading(bytes.data(), bytes.size());
    std::uint32_t value = 0;
    EXPECT_THROW(ar.uint32(value), korr::ArchiveReadFailException);
    // A failed read takes nothing: the position stays where it was, not behind the three bytes
    // that were there.
    EXPECT_EQ(ar.position(), 0u);
}

// ---- Images and files -------------------------------------------------------

TEST(VdfArchiveImage, EncipheredImagesReadBack)
{
    VdfArchive writer(35);
    writer.writeHeader();
    // The slot stays zero and sign() is not called. With id 35 a plain file would need a digest,
    // so this also shows that readHeader() does not ask for one in an enciphered image.
    writer.zeroFill(32);
    korr::String text("payload");
    writer.text(text);
    const Bytes key = {'s', 'e', 'c', 'r', 'e', 't'};
    const Bytes image = writer.encipheredImage(key);
    // The content is 64 + 32 + 4 + 7 = 107 bytes, which is no multiple of 8, so the image has to
    // be padded.
    EXPECT_EQ(image.size() % 8, 0u);

    VdfArchive reader;
    reader.openEnciphered(image, key);
    reader.readHeader();
    reader.zeroFill(32);
    korr::String back;
    reader.text(back);
    EXPECT_EQ(back, "payload");

    VdfArchive wrongKey;
    wrongKey.openEnciphered(image, Bytes{'o', 't', 'h', 'e', 'r'});
    // Only the common base type is expected, as a wrong key may spoil the header in different
    // ways.
    EXPECT_THROW(wrongKey.readHeader(), korr::ArchiveException);
}

TEST(VdfArchiveFile, SavingIsExplicitAndKeepsTheOldFileOnFailure)
{
    korr::testing::TempDir dir;
    const korr::String path((dir / "a.vdf").wstring());
    {
        // Destroyed at the end of this block without save(), which must leave no file.
        VdfArchive writer(path, VdfArchive::kWriting, 20);
        writer.writeHeader();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "a.vdf")) << "nothing on destruction";

    VdfArchive writer(path, VdfArchive::kWriting, 20);
    writer.writeHeader();
    writer.save();
    EXPECT_EQ(std::filesystem::file_size(dir / "a.vdf"), 64u);

    // A target that cannot be replaced: the failure reaches the caller.
    std::filesystem::create_directory(dir / "busy.vdf");
    // The file inside matters: an empty directory could be removed or replaced on some platforms,
    // and the save would then succeed.
    std::ofstream(dir / "busy.vdf" / "inside") << "x";
    EXPECT_THROW(writer.save(korr::String((dir / "busy.vdf").wstring())),
                 korr::ArchiveWriteFailException);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "busy.vdf"));
    EXPECT_THROW(writer.save(korr::String((dir / "none" / "a.vdf").wstring())),
                 korr::ArchiveWriteFailException);

    VdfArchive reader(path, VdfArchive::kReading);
    reader.readHeader();
    // The file still holds what the successful save wrote; the failed ones went to other paths. Id
    // 20 needs no digest, so the bare 64-byte header is enough.
    EXPECT_EQ(reader.version(), 20);
    // A missing file is reported by the constructor, not by the first read.
    EXPECT_THROW(VdfArchive(korr::String((dir / "missing.vdf").wstring()), VdfArchive::kReading),
                 korr::ArchiveInvalidFileException);
}

} // namespace
