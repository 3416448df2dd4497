/*
 * Checks in-memory zlib blocks and zip archives through round trips and deliberate damage. The
 * block tests pack bytes, unpack them under a caller's size limit and expect an empty output after
 * a failure. The archive tests write through a ZipWriter, close it and only then open the result
 * with a ZipReader, because the target path gets its new contents on close. Entries are addressed
 * by a zero-based index in the order they were added.
 */
#include "core/foundation/compression/Compression.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace korr;
using korr::testing::pathText;
using korr::testing::readFile;
using korr::testing::writeFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The generator is seeded with the size, so equal arguments give equal bytes on each run and a
// failure can be repeated. The compressible pattern has 12 characters, so i % 12 never reaches the
// literal's terminating null.
Bytes sampleBytes(std::size_t size, bool compressible)
{
    std::mt19937 random(static_cast<unsigned>(size));
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = compressible ? static_cast<std::uint8_t>("calibration "[i % 12])
                                : static_cast<std::uint8_t>(random());
    return bytes;
}

// The month field of a DOS date (1 to 12).
int dosMonth(std::uint32_t dosDate)
{
    // A DOS date holds the year since 1980 from bit 25, the month in bits 21 to 24 and the day in
    // bits 16 to 20. For December 2019 the shift leaves 39 * 16 + 12 = 636, and the mask drops the
    // year to give 12.
    return static_cast<int>((dosDate >> 21) & 0x0F);
}

} // namespace

TEST(Zlib, RoundTripIncludingEmptyAndMultiBufferBlocks)
{
    // 0x20000 and 0x20001 lie on and just past a 128 KiB boundary. At size 0 the vector's data()
    // may be null, so both calls must cope with that.
    for (std::size_t size : {0u, 1u, 1000u, 0x20000u, 0x20001u, 1000000u})
        for (bool compressible : {true, false}) {
            SCOPED_TRACE(size);
            const Bytes data = sampleBytes(size, compressible);
            // The output starts with three stray bytes: decompression has to replace old contents,
            // not append to them, which matters most when the expected result is empty.
            Bytes packed, unpacked{1, 2, 3};
            ASSERT_TRUE(zlibCompress(data.data(), data.size(), packed));
            // Even an empty block takes 8 bytes: a two-byte header, two bytes of deflate data and
            // the four-byte Adler-32 checksum.
            ASSERT_GE(packed.size(), 8u);
            EXPECT_EQ(packed[0], 0x78); // zlib header
            // The limit is exactly the data size, so output that just reaches the limit must be
            // accepted.
            ASSERT_TRUE(zlibDecompress(packed.data(), packed.size(), unpacked, data.size()));
            EXPECT_TRUE(unpacked == data);
        }
}

TEST(Zlib, BadInputFailsWithoutOutput)
{
    // Random bytes hardly compress, so the packed form is mostly literal data. A changed byte in
    // its middle then tends to damage content rather than structure, which the trailing checksum
    // has to reveal.
    const Bytes data = sampleBytes(300000, false);
    Bytes packed, out;
    ASSERT_TRUE(zlibCompress(data.data(), data.size(), packed));
    const Bytes random = sampleBytes(5000, false);
    Bytes flipped = packed;
    flipped[packed.size() / 2] ^= 0x55;

    // The "no trailer" case loses only the four checksum bytes. By then all the data can be
    // decoded, yet the call must still fail and drop what it has produced.
    struct Case
    {
        const char* what;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"truncated", Bytes(packed.begin(), packed.begin() + packed.size() / 2)},
        {"no trailer", Bytes(packed.begin(), packed.end() - 4)},
        {"random", random},
        {"damaged", flipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each case, since the previous failure left it empty and the check below
        // would otherwise prove nothing.
        out = {9};
        // A limit of 1 GiB is far above the 300000 original bytes, so the refusal comes from the
        // input and not from the limit.
        EXPECT_FALSE(zlibDecompress(c.input.data(), c.input.size(), out, 1u << 30));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Zlib, OutputStopsAtTheCallersLimit)
{
    const Bytes zeros(16u << 20, 0); // packs into about 16 KiB
    Bytes packed, out;
    ASSERT_TRUE(zlibCompress(zeros.data(), zeros.size(), packed));
    ASSERT_LT(packed.size(), 100u << 10);
    EXPECT_FALSE(zlibDecompress(packed.data(), packed.size(), out, 1u << 20));
    EXPECT_TRUE(out.empty());
    // One byte short of the real size is refused while the exact size passes, which pins the limit
    // as inclusive.
    EXPECT_FALSE(zlibDecompress(packed.data(), packed.size(), out, zeros.size() - 1));
    EXPECT_TRUE(zlibDecompress(packed.data(), packed.size(), out, zeros.size()));
    EXPECT_EQ(out.size(), zeros.size());
}

// GoogleTest builds a new fixture object for each test, so archives and input files are not shared
// between tests. The zip path is only a name until a test writes to it.
class ZipTest : public ::testing::Test
{
protected:
    std::filesystem::path zip() const { return dir_ / "package.zip"; }
    korr::testing::TempDir dir_;
};

TEST_F(ZipTest, EntriesRoundTrip)
{
    const Bytes manifest = sampleBytes(100, true), image = sampleBytes(100000, false);
    writeFile(dir_ / "firmware.bin", std::string(image.begin(), image.end()));
    writeFile(dir_ / "empty.txt", "");
    // Last written in March 2021, UTC.
    const std::chrono::sys_seconds march =
        std::chrono::sys_days(std::chrono::year(2021) / 3 / 14) + std::chrono::hours(15);
    // Set after the file is written, because writing would move the time again. The conversion is
    // needed as the file clock may count from another epoch than the system clock.
    std::filesystem::last_write_time(dir_ / "firmware.bin",
                                     std::chrono::file_clock::from_sys(march));

    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    ZipFileTime time;
    time.year = 2019;
    time.month = 12;
    time.day = 31;
    time.hours = 23;
    time.minutes = 59;
    // DOS times count seconds in steps of two, so an even value survives: 58 is stored as 29 and
    // doubled again when checked.
    time.seconds = 58;
    ASSERT_TRUE(writer.addBuffer(manifest.data(), manifest.size(), "firmware.json", time));
    ASSERT_TRUE(writer.addFile(pathText(dir_ / "firmware.bin")));
    ASSERT_TRUE(writer.addFile(pathText(dir_ / "empty.txt"))); // an empty file is an entry too
    ASSERT_TRUE(writer.addBufferNow("x", 1, "sub/now.txt"));
    EXPECT_EQ(writer.entryCount(), 4);
    // A file that can't be read adds no entry and does not spoil the archive: close still succeeds
    // and the reader finds four entries.
    EXPECT_FALSE(writer.addFile(pathText(dir_ / "missing.bin")));
    ASSERT_TRUE(writer.close());
    EXPECT_TRUE(writer.close()); // closing a closed writer succeeds

    ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(zip())));
    ASSERT_EQ(reader.entryCount(), 4);

    ZipEntryInfo info;
    // entryInfo describes the entry that goTo selected, so the two calls go in pairs.
    ASSERT_TRUE(reader.goTo(0));
    ASSERT_TRUE(reader.entryInfo(info));
    EXPECT_EQ(info.name, String("firmware.json"));
    // Method 8 is deflate in the zip format.
    EXPECT_EQ(info.compressionMethod, 8u);
    EXPECT_EQ(info.uncompressedSize, manifest.size());
    EXPECT_EQ(info.dosDate >> 25, 2019u - 1980);
    EXPECT_EQ(dosMonth(info.dosDate), 12);
    EXPECT_EQ((info.dosDate >> 16) & 0x1F, 31u);
    EXPECT_EQ((info.dosDate & 0x1F) * 2, 58u);

    // Named by the file's name alone, dated with its last write.
    ASSERT_TRUE(reader.goTo(1));
    ASSERT_TRUE(reader.entryInfo(info));
    EXPECT_EQ(info.name, String("firmware.bin"));
    EXPECT_EQ(info.dosDate >> 25, 2021u - 1980);
    EXPECT_EQ(dosMonth(info.dosDate), 3);
    EXPECT_EQ((info.dosDate >> 16) & 0x1F, 14u);
    // The file time was set to 15:00 UTC, so this holds on a machine in another time zone only if
    // the entry is dated in UTC.
    EXPECT_EQ((info.dosDate >> 11) & 0x1F, 15u);

    Bytes out(image.size());
    // The buffer must match the uncompressed size exactly; extractTo below takes an upper limit
    // instead.
    ASSERT_TRUE(reader.extract(1, out.data(), out.size()));
    EXPECT_TRUE(out == image);
    // A buffer of the wrong size, either way.
    EXPECT_FALSE(reader.extract(1, out.data(), out.size() - 1));
    out.push_back(0);
    EXPECT_FALSE(reader.extract(1, out.data(), out.size()));
    EXPECT_FALSE(reader.extract(2, out.data(), 0)); // nothing to extract into
    // Four entries have indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(reader.extract(4, out.data(), 1));

    std::ostringstream text;
    ASSERT_TRUE(reader.extractTo(3, text, 100));
    EXPECT_EQ(text.str(), "x");
    std::ostringstream empty;
    // The empty entry that extract refused can be read through a stream, even with a limit of 0.
    ASSERT_TRUE(reader.extractTo(2, empty, 0));
    EXPECT_EQ(empty.str(), "");
}

TEST_F(ZipTest, ExtractionStopsAtTheCallersLimit)
{
    const Bytes zeros(8u << 20, 0);
    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    ASSERT_TRUE(writer.addBufferNow(zeros.data(), zeros.size(), "zeros"));
    ASSERT_TRUE(writer.close());

    ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(zip())));
    // Two streams, because a refused extraction may leave part of the entry in its target.
    std::ostringstream small, whole;
    EXPECT_FALSE(reader.extractTo(0, small, 1u << 20));
    EXPECT_LE(small.str().size(), 1u << 20);
    EXPECT_TRUE(reader.extractTo(0, whole, zeros.size()));
    EXPECT_EQ(whole.str().size(), zeros.size());
}

TEST_F(ZipTest, FindEntry)
{
    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    for (const char* name : {"a.txt", "b.json", "c.txt", "d.json"})
        ASSERT_TRUE(writer.addBufferNow(name, 1, name));
    ASSERT_TRUE(writer.close());

    ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(zip())));
    ZipEntryInfo info;
    auto isJson = [](const ZipEntryInfo& e) { return e.name.EndsWith(".json"); };
    EXPECT_EQ(reader.findEntry(isJson, info), 1);
    EXPECT_EQ(info.name, String("b.json"));
    // The search begins at the given index, so starting at 2 skips b.json at 1 and finds d.json at
    // 3. Starts of 4, past the last entry, and of -1 find nothing.
    EXPECT_EQ(reader.findEntry(isJson, info, 2), 3);
    EXPECT_EQ(reader.findEntry([](const ZipEntryInfo&) { return false; }, info), -1);
    EXPECT_EQ(reader.findEntry(isJson, info, 4), -1);
    EXPECT_EQ(reader.findEntry(isJson, info, -1), -1);
}

TEST_F(ZipTest, FilesUnderNamesOfTheirOwnAndLongNamesReadWhole)
{
    const Bytes image = sampleBytes(600000, false);
    writeFile(dir_ / "image.bin", std::string(image.begin(), image.end()));
    writeFile(dir_ / "empty.bin", "");
    // Past the 260 characters of the short name buffer: a cut name would
    // stand for another file.
    const std::string longName = "folder\\" + std::string(300, 'n') + ".bin";
    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    EXPECT_TRUE(writer.addFileAs(pathText(dir_ / "image.bin"), String(longName), ZipFileTime()));
    EXPECT_TRUE(writer.addFileAs(pathText(dir_ / "empty.bin"), "e", ZipFileTime()));
    EXPECT_FALSE(writer.addFileAs(pathText(dir_ / "missing.bin"), "m", ZipFileTime()));
    // A folder is refused like a missing file, and neither leaves an entry behind: the reader
    // counts two.
    EXPECT_FALSE(writer.addFileAs(pathText(dir_.path()), "folder", ZipFileTime()));
    ASSERT_TRUE(writer.close());

    ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(zip())));
    ASSERT_EQ(reader.entryCount(), 2);
    ZipEntryInfo info;
    ASSERT_TRUE(reader.goTo(0) && reader.entryInfo(info));
    // All 311 characters must come back, with the backslash unchanged.
    EXPECT_EQ(info.name.toStdString(), longName);
    EXPECT_EQ(info.uncompressedSize, image.size());
    Bytes out(image.size());
    EXPECT_TRUE(reader.extract(0, out.data(), out.size()));
    EXPECT_EQ(out, image);
}

TEST_F(ZipTest, EntriesReadInAnyOrderAfterAnySearch)
{
    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    for (char c = 'a'; c <= 'f'; ++c)
        ASSERT_TRUE(writer.addBufferNow(&c, 1, String(std::string(1, c))));
    ASSERT_TRUE(writer.close());
    ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(zip())));
    // Returns '?' when extraction fails, which matches none of the expected letters. Entry i holds
    // the letter 'a' + i, so a wrong position shows up as a wrong letter.
    auto byteAt = [&](std::int64_t index) {
        char c = 0;
        return reader.extract(index, &c, 1) ? c : '?';
    };
    ZipEntryInfo info;
    const auto named = [](char c) {
        return [c](const ZipEntryInfo& e) { return e.name == String(std::string(1, c)); };
    };
    // Forward, backward, the same twice, and around searches that move the
    // reader to another entry or past the last.
    EXPECT_EQ(byteAt(0), 'a');
    EXPECT_EQ(byteAt(3), 'd');
    EXPECT_EQ(byteAt(3), 'd');
    EXPECT_EQ(byteAt(1), 'b');
    EXPECT_EQ(reader.findEntry(named('e'), info), 4);
    EXPECT_EQ(byteAt(5), 'f');
    EXPECT_EQ(reader.findEntry(named('z'), info), -1);
    EXPECT_EQ(byteAt(2), 'c');
    EXPECT_EQ(reader.findEntry(named('c'), info, 2), 2);
    EXPECT_EQ(byteAt(2), 'c');
    ASSERT_TRUE(reader.goTo(4) && reader.entryInfo(info));
    EXPECT_EQ(info.name, String("e"));
    // Index 6 is one past the last; the failed move must not stop the next extraction.
    EXPECT_FALSE(reader.goTo(6));
    EXPECT_EQ(byteAt(0), 'a');
    // A reader opened again starts afresh.
    ASSERT_TRUE(reader.open(pathText(zip())));
    EXPECT_EQ(byteAt(1), 'b');
}

TEST_F(ZipTest, TargetIsReplacedOnlyByAFinishedArchive)
{
    writeFile(zip(), "previous contents");
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.open(pathText(zip())));
        ASSERT_TRUE(writer.addBufferNow("data", 4, "entry"));
        // The new archive is already being written here, but the old file must stay readable until
        // close.
        EXPECT_EQ(readFile(zip()), "previous contents");
    } // destroyed without close: abandoned
    EXPECT_EQ(readFile(zip()), "previous contents");
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    ASSERT_TRUE(writer.addBufferNow("data", 4, "entry"));
    ASSERT_TRUE(writer.close());
    ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(zip())));
    EXPECT_EQ(reader.entryCount(), 1);
    // Only the archive itself is counted, so the temporary file must be gone after a successful
    // close as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(ZipTest, BadArchivesAndClosedObjectsRefuse)
{
    ZipWriter closedWriter;
    EXPECT_FALSE(closedWriter.addBufferNow("x", 1, "x"));
    EXPECT_FALSE(closedWriter.open(""));
    EXPECT_FALSE(closedWriter.open(pathText(dir_ / "no-such-folder" / "a.zip")));

    ZipReader reader;
    ZipEntryInfo info;
    EXPECT_EQ(reader.entryCount(), 0);
    EXPECT_FALSE(reader.goTo(0));
    EXPECT_FALSE(reader.entryInfo(info));
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.open(""));
    EXPECT_FALSE(reader.open(pathText(dir_ / "missing.zip")));
    writeFile(dir_ / "text.zip", "this is not a zip archive");
    EXPECT_FALSE(reader.open(pathText(dir_ / "text.zip")));

    // Stored data damaged after writing: the entry's checksum no longer fits.
    const Bytes data = sampleBytes(20000, false);
    ZipWriter writer;
    ASSERT_TRUE(writer.open(pathText(zip())));
    ASSERT_TRUE(writer.addBufferNow(data.data(), data.size(), "data"));
    ASSERT_TRUE(writer.close());
    std::string bytes = readFile(zip());
    // The local header has 30 fixed bytes and is followed by the four-letter name, so the entry's
    // data starts at 34 and this flips one bit about halfway through it. The central directory
    // stays intact, which is why open still succeeds and only extraction fails.
    bytes[30 + 4 + 10000] ^= 0x01;
    writeFile(zip(), bytes);
    ASSERT_TRUE(reader.open(pathText(zip())));
    Bytes out(data.size());
    EXPECT_FALSE(reader.extract(0, out.data(), out.size()));
    std::ostringstream stream;
    EXPECT_FALSE(reader.extractTo(0, stream, 1u << 20));
}
