/*
 * Checks the error correction of flash pages at two levels: the 3-byte code of a single 256-byte
 * block, and the stream that strips the spare bytes from raw pages and repairs data while reading.
 * FlashImageWriter builds the images, and its own code calculation serves as the reference for the
 * one under test. Damage goes in as single bit flips at chosen places, so each test knows which
 * bytes must come back repaired and which stay as they are. The remaining tests cover reads across
 * pages, the end of the data and the page geometries refused at construction.
 */
#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/SmartMediaEcc.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"

#include "analysis/logger/tests/LoggerTestSupport.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using loggertest::Messages;
using lumo::logger::checkEccBlock;
using lumo::logger::EccCode;
using lumo::logger::EccPageStream;
using lumo::logger::EccResult;
using lumo::logger::smartMediaEcc;
using lumo::test::FlashImageWriter;

// The same seed gives the same bytes on every run, so a failure can be repeated from the seed or
// page number shown.
std::vector<std::uint8_t> randomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(SmartMediaEcc, CodesOfKnownBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> block;
        EccCode code;
    };
    // Each of these blocks has one bit set, at opposite ends of the block. Against the code of
    // zeros, 0xFF 0xFF 0xFF, the first code differs by 0x55 0x55 0x54 and the second by 0xAA 0xAA
    // 0xA8: one bit in each of 11 parity pairs, and the opposite bit of the pair for the opposite
    // position.
    std::vector<std::uint8_t> one(256, 0), high(256, 0);
    one[0] = 0x01;
    high[255] = 0x80;
    const Case cases[] = {
        {"zeros", std::vector<std::uint8_t>(256, 0x00), {0xFF, 0xFF, 0xFF}},
        {"0xFF", std::vector<std::uint8_t>(256, 0xFF), {0xFF, 0xFF, 0xFF}},
        {"byte 0 = 0x01", one, {0xAA, 0xAA, 0xAB}},
        {"byte 255 = 0x80", high, {0x55, 0x55, 0x57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(smartMediaEcc(c.block.data()), c.code);
        EXPECT_EQ(FlashImageWriter::eccCode(c.block.data()), c.code);
    }
    // The word-wise code against the writer's byte-by-byte one.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const auto block = randomBytes(256, seed);
        ASSERT_EQ(smartMediaEcc(block.data()), FlashImageWriter::eccCode(block.data())) << seed;
    }
}

TEST(SmartMediaEcc, SingleDataFlipsAreRepairedAndOtherDamageReported)
{
    const auto clean = randomBytes(256, 7);
    const EccCode code = smartMediaEcc(clean.data());

    // Every one of the 2048 data bits is flipped alone. The repair is made in the caller's block,
    // hence the comparison with the clean one.
    for (unsigned bit = 0; bit < 256 * 8; ++bit) {
        auto block = clean;
        block[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        ASSERT_EQ(checkEccBlock(block.data(), code.data()), EccResult::Corrected) << bit;
        ASSERT_EQ(block, clean) << bit;
    }
    // All 24 code bits count, including the two lowest of the third byte, which are set in each of
    // the known codes above. The data is intact here and must not be touched.
    for (unsigned bit = 0; bit < 24; ++bit) {
        auto block = clean;
        EccCode stored = code;
        stored[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        ASSERT_EQ(checkEccBlock(block.data(), stored.data()), EccResult::CodeDamaged) << bit;
        ASSERT_EQ(block, clean);
    }
    // Two flips, in the data or one of them in the code: left alone.
    std::mt19937 random(3);
    for (int n = 0; n < 500; ++n) {
        auto block = clean;
        EccCode stored = code;
        // b is a moved on by 1 to 2047 places, modulo 2048, so it never equals a; two flips of the
        // same bit would cancel and leave a clean block. With a = 2047 and a draw of 0, b is 0.
        const unsigned a = random() % 2048, b = (a + 1 + random() % 2047) % 2048;
        block[a / 8] ^= static_cast<std::uint8_t>(1u << (a % 8));
        if (n % 2 == 0)
            block[b / 8] ^= static_cast<std::uint8_t>(1u << (b % 8));
        else
            stored[b % 3] ^= static_cast<std::uint8_t>(1u << (b % 8));
        // The comparison is with the damaged block, not the clean one: a wrong "repair" would add
        // a third error.
        const auto damaged = block;
        ASSERT_EQ(checkEccBlock(block.data(), stored.data()), EccResult::Uncorrectable) << n;
        ASSERT_EQ(block, damaged);
    }
    // Eleven syndrome bits that no single flip gives (one parity pair with
    // both bits, another with none) are not "repaired".
    auto block = clean;
    // 0xC5 is 11 00 01 01 in pairs: four bits, as many as 0x55 has. With 0x55 and 0x54 that makes
    // 4 + 4 + 3 = 11, the number a single data flip gives, so a check that only counted bits would
    // be misled.
    const EccCode stored = {static_cast<std::uint8_t>(code[0] ^ 0xC5),
                            static_cast<std::uint8_t>(code[1] ^ 0x55),
                            static_cast<std::uint8_t>(code[2] ^ 0x54)};
    EXPECT_EQ(checkEccBlock(block.data(), stored.data()), EccResult::Uncorrectable);
    EXPECT_EQ(block, clean);
}

// One image of five pages of 2048 + 64 bytes, damaged as each case says, read
// whole.
TEST(EccPageStream, DamageIsRepairedReportedOrFatal)
{
    enum Where
    {
        Data,  // offset: data byte of the page
        Code,  // offset: block, codeByte: which of its code bytes
        Spare, // offset: spare byte of the page
    };
    // A 2048-byte page has 8 blocks of 256 bytes and so 24 code bytes at the start of its spare
    // area. codeByte is used for Code flips only.
    struct Flip
    {
        std::uint32_t page;
        Where where;
        std::uint32_t offset;
        unsigned codeByte, bit;
        bool staysFlipped = false; // in the data handed out
    };
    struct Case
    {
        const char* name;
        std::uint32_t eccSize;
        std::vector<Flip> flips;
        std::vector<std::string> messages;
        // What read returns. Damage that cannot be repaired is fatal on page 0 only; on a later
        // page it gives a message and reading goes on.
        bool ok = true;
    };
    // Messages are counted by page, not by flip: in the second case page 1 has flips in blocks 0
    // and 7, each repaired, and one message for both.
    const Case cases[] = {
        {"clean", 64, {}, {}},
        {"data bits of three pages",
         64,
         {{1, Data, 0, 0, 0}, {1, Data, 2047, 0, 7}, {2, Data, 300, 0, 4}, {4, Data, 255, 0, 3}},
         {"Page 1: recovered single bit corruption.", "Page 2: recovered single bit corruption.",
          "Page 4: recovered single bit corruption."}},
        {"a code bit of a later page",
         64,
         {{2, Code, 5, 2, 6}},
         {"Page 2: multiple bits corrupted, continuing."}},
        {"a spare byte after the codes is not checked",
         64,
         {{2, Spare, 24, 0, 0}, {3, Spare, 63, 0, 7}},
         {}},
        {"two flips in a block; later blocks unchecked",
         64,
         {{3, Data, 10, 0, 0},
          {3, Data, 300, 0, 1, true},
          {3, Data, 301, 0, 2, true},
          {3, Data, 1900, 0, 5, true}},
         {"Page 3: multiple bits corrupted, continuing."}},
        {"a code bit of page 0", 64, {{0, Code, 0, 0, 1}}, {"Page 0 corrupted."}, false},
        {"two data bits of page 0",
         64,
         {{0, Data, 0, 0, 0}, {0, Data, 1, 0, 0}},
         {"Page 0 corrupted."},
         false},
        {"ECC size 0 checks nothing",
         0,
         {{0, Data, 7, 0, 0, true}, {3, Data, 2000, 0, 7, true}},
         {}},
        {"the ECC size the page needs exactly",
         24,
         {{4, Data, 1024, 0, 0}},
         {"Page 4: recovered single bit corruption."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashImageWriter writer(2048, c.eccSize);
        std::vector<std::uint8_t> expected;
        for (std::uint32_t page = 0; page < 5; ++page) {
            // Each page has its own seed, so pages handed out in the wrong order would not match.
            const auto data = randomBytes(2048, page + 1);
            writer.addPage(data);
            expected.insert(expected.end(), data.begin(), data.end());
        }
        for (const Flip& f : c.flips) {
            if (f.where == Data)
                writer.flipDataBit(f.page, f.offset, f.bit);
            else if (f.where == Code)
                writer.flipCodeBit(f.page, f.offset, f.codeByte, f.bit);
            else
                writer.flipSpareBit(f.page, f.offset, f.bit);
            // In the two-flip case byte 10, in block 0, is repaired. Bytes 300 and 301 share block
            // 1, where checking of the page ends, so they stay flipped, and so does byte 1900 in
            // block 7.
            if (f.staysFlipped)
                expected[f.page * 2048 + f.offset] ^= static_cast<std::uint8_t>(1u << f.bit);
        }
        const auto& image = writer.bytes();
        korr::TConstMemRefStream source(image.data(), static_cast<std::uint32_t>(image.size()));
        Messages sink;
        // A length of 0 sets no limit: the stream still covers all five pages, 10240 data bytes.
        EccPageStream stream(source, 2048, c.eccSize, 0, &sink);
        ASSERT_EQ(stream.dataLength(), expected.size());
        std::vector<std::uint8_t> data(expected.size());
        EXPECT_EQ(stream.read(data.data(), data.size()), c.ok);
        EXPECT_EQ(sink.texts, c.messages);
        if (c.ok) {
            EXPECT_TRUE(data == expected);
            EXPECT_EQ(stream.pageNumber(), 5u);
            EXPECT_TRUE(stream.error().empty());
        } else {
            EXPECT_EQ(stream.pageNumber(), 0u);
            EXPECT_EQ(stream.error().toStdString(), "Page 0 corrupted.");
            // The stream stays failed: nothing of the damaged page or the
            // pages after it is handed out.
            std::uint8_t byte = 0;
            EXPECT_FALSE(stream.read(&byte, 1));
            EXPECT_EQ(sink.texts.size(), 1u);
        }
    }
}

TEST(EccPageStream, ReadsCrossPagesAndStopAtTheLastWholePage)
{
    FlashImageWriter writer(512, 16);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t page = 0; page < 2; ++page) {
        const auto data = randomBytes(512, 40 + page);
        writer.addPage(data);
        expected.insert(expected.end(), data.begin(), data.end());
    }
    // Half a raw page more: 2.5 pages give the data of 2.
    const auto half = randomBytes(264, 99);
    writer.appendRaw(half.data(), half.size());
    const auto& image = writer.bytes();
    korr::TConstMemRefStream source(image.data(), static_cast<std::uint32_t>(image.size()));
    EccPageStream stream(source, 512, 16);
    EXPECT_EQ(stream.dataLength(), 1024u);
    EXPECT_EQ(source.position(), 0u) << "nothing is read at construction";

    std::vector<std::uint8_t> data(1024);
    EXPECT_TRUE(stream.read(data.data(), 0));
    EXPECT_EQ(source.position(), 0u);
    std::size_t done = 0;
    // The chunks end at 1, 511, 513, 813 and 1024: the third takes the last byte of page 0 and the
    // first of page 1, and the last one ends exactly at the end of the data.
    for (std::size_t chunk : {1u, 510u, 2u, 300u, 211u}) {
        ASSERT_TRUE(stream.read(data.data() + done, chunk));
        done += chunk;
    }
    EXPECT_EQ(done, 1024u);
    EXPECT_TRUE(data == expected);
    std::uint8_t byte = 0;
    // The end of the data throws, while a corrupted page 0 makes read return false.
    EXPECT_THROW(stream.read(&byte, 1), korr::EReadError);
    EXPECT_EQ(source.position(), 2u * 528u) << "the partial page is never read";

    // A length shorter than the source: one page, the bytes after it unread.
    korr::TConstMemRefStream again(image.data(), static_cast<std::uint32_t>(image.size()));
    // 600 raw bytes hold one page of 528; the other 72 are ignored.
    EccPageStream first(again, 512, 16, 600);
    EXPECT_EQ(first.dataLength(), 512u);
    EXPECT_TRUE(first.read(data.data(), 512));
    EXPECT_THROW(first.read(&byte, 1), korr::EReadError);
    EXPECT_EQ(again.position(), 528u);

    // A short source raises its own read error.
    korr::TConstMemRefStream cut(image.data(), 600);
    // The length promises two raw pages, 2 * 528 = 1056, but the source ends at 600. The first
    // page still reads well, and the error comes only when the second is needed.
    EccPageStream longer(cut, 512, 16, 1056);
    EXPECT_TRUE(longer.read(data.data(), 512));
    EXPECT_THROW(longer.read(data.data(), 1), korr::EReadError);
}

TEST(EccPageStream, RefusesGeometryItCannotReadSafely)
{
    const std::vector<std::uint8_t> image(4096, 0xFF);
    // Page sizes must be a multiple of 256 above zero: 300 and 2176 are not. An ECC size other
    // than 0 must hold 3 bytes a block: 2048 needs 24, so 12 and 1 are refused, and 256 needs 3,
    // so 2 is.
    struct Case
    {
        std::uint32_t pageSize, eccSize;
    } cases[] = {{0, 0}, {0, 64}, {300, 0}, {2048 + 128, 64}, {2048, 12}, {2048, 1}, {256, 2}};
    for (const Case& c : cases) {
        korr::TConstMemRefStream source(image.data(), static_cast<std::uint32_t>(image.size()));
        EXPECT_THROW(EccPageStream(source, c.pageSize, c.eccSize), korr::Exception)
            << c.pageSize << "+" << c.eccSize;
        EXPECT_EQ(source.position(), 0u);
    }
    // A page far larger than the image allocates nothing and reads nothing.
    korr::TConstMemRefStream source(image.data(), static_cast<std::uint32_t>(image.size()));
    // 0x7FFFFF00 is a multiple of 256 and passes the geometry check, but the 4096 bytes of the
    // image hold no whole page of it, so the data length is 0 and the first read is already past
    // the end.
    EccPageStream huge(source, 0x7FFFFF00u, 0);
    EXPECT_EQ(huge.dataLength(), 0u);
    std::uint8_t byte = 0;
    EXPECT_THROW(huge.read(&byte, 1), korr::EReadError);
    EXPECT_EQ(source.position(), 0u);
}

} // namespace
