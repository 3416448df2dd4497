/*
 * Exercises memory-backed streams, a window onto another stream, copying between streams and files
 * on disk. Tests move a stream through seeks, reads and writes and check position, size or bytes
 * as they go, so later checks depend on the position that earlier steps left. Refused operations
 * are mostly compared by numeric code through streamErrorCode. The file tests work in a temporary
 * directory of their own.
 */
#include "core/foundation/streams/Stream.h"
#include "core/foundation/base/WinApiException.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace korr;
using korr::testing::pathText;

namespace {

// Returns the code of the EStreamError that f throws, or -1 when f returns normally, so a missing
// throw shows up as a plain mismatch. Other exception types pass through and fail the test.
template <class F>
std::int32_t streamErrorCode(F&& f)
{
    try {
        f();
    } catch (const EStreamError& e) {
        return e.code();
    }
    return -1;
}

} // namespace

TEST(MemoryStreams, SeekRules)
{
    std::uint8_t block[10] = {};
    TMemRefStream s(block, 10);
    EXPECT_TRUE(s.seek(10, 0));
    EXPECT_EQ(s.position(), 10u);
    EXPECT_FALSE(s.seek(11, 0));
    // The end itself (10) is a valid position, but one step on from it would be 11. Both refusals
    // must leave the position alone.
    EXPECT_FALSE(s.seek(1, 1));
    EXPECT_EQ(s.position(), 10u);
    // Origin 2 adds the offset to the size: 10 - 3 = 7. From there, -8 with origin 1 would give -1
    // and is refused.
    EXPECT_TRUE(s.seek(-3, 2));
    EXPECT_EQ(s.position(), 7u);
    EXPECT_FALSE(s.seek(-8, 1));
    EXPECT_TRUE(s.seek(5, 3)); // unknown origin: nothing changes
    EXPECT_EQ(s.position(), 7u);
}

TEST(MemoryStreams, RefStreamNeverGrows)
{
    std::uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    TMemRefStream s(block, 10);
    s.seek(8, 0);
    const std::uint8_t three[3] = {0xA, 0xB, 0xC};
    // 8 + 3 = 11 passes the block's 10 bytes, and the write is refused whole: not even the two
    // bytes that would fit are stored.
    EXPECT_EQ(streamErrorCode([&] { s.write(three, 3); }), 38);
    EXPECT_EQ(block[8], 9);
    EXPECT_EQ(s.position(), 8u);
    // Two bytes fit exactly and leave the stream at its end, so the one-byte read below has
    // nothing left.
    s.write(three, 2);
    EXPECT_EQ(block[9], 0xB);
    EXPECT_EQ(streamErrorCode([&] { s.readValue<std::uint8_t>(); }), 38);
}

TEST(MemoryStreams, ReadOnlyStreamRefusesWrites)
{
    const char text[] = "abc";
    TConstMemRefStream s(text, 3);
    EXPECT_EQ(s.readString(2), "ab");
    EXPECT_EQ(streamErrorCode([&] { s.write("x", 1); }), 19);
    // One byte of three remains, so a request for two fails.
    EXPECT_EQ(streamErrorCode([&] { s.readString(2); }), 38);
    EXPECT_EQ(s.position(), 2u); // readString reads nothing when short
}

TEST(MemoryStreams, GrowingStreamsStopAtTheSizeLimit)
{
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TStream> s;
        if (kind == 0)
            s = std::make_unique<TDynamicMemStream>();
        else
            s = std::make_unique<TStdStringStream>();
        // Filling to the limit in one write must succeed; the single byte after it is what throws.
        // Both growing stream kinds share the limit.
        std::vector<std::uint8_t> big(TDynamicMemStream::kSizeLimit, 0x5A);
        s->write(big.data(), static_cast<std::uint32_t>(big.size()));
        EXPECT_EQ(s->size(), 0xFFFFFFu);
        try {
            s->write("x", 1);
            FAIL();
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Resize of buffer exceeds size limit");
        }
        // Overwriting inside the current size is always allowed.
        s->seek(0, 0);
        s->write("abc", 3);
        EXPECT_EQ(s->size(), 0xFFFFFFu);
        s->seek(0, 0);
        // The fourth byte is still the 0x5A fill, 'Z', so the overwrite touched three bytes only.
        EXPECT_EQ(s->readString(4), "abcZ");
    }
}

TEST(MemoryStreams, DynamicStreamDoublesAndKeepsBytes)
{
    TDynamicMemStream s;
    for (std::uint32_t i = 0; i < 1000; ++i)
        s.writeValue<std::uint32_t>(i);
    EXPECT_EQ(s.size(), 4000u);
    // A loose bound: 4000 stored bytes may reserve anything below 16000, which leaves room for
    // growth by doubling.
    EXPECT_LT(s.capacity(), 8000u * 2);
    // Value i lies at byte 4 * i, so byte 2000 holds 500. The read moves to 2004, and the clone
    // must start there to yield 501.
    s.seek(4 * 500, 0);
    EXPECT_EQ(s.readValue<std::uint32_t>(), 500u);
    auto copy = s.clone();
    EXPECT_EQ(copy->position(), s.position());
    EXPECT_EQ(copy->readValue<std::uint32_t>(), 501u);
}

TEST(MemoryStreams, ValuesAreLittleEndian)
{
    TStdStringStream s;
    s.writeValue<std::uint32_t>(0x11223344);
    s.writeUInt16BE(0xAABB);
    s.writeValue<double>(1.5);
    s.writeCString("hi");
    const std::string& t = s.str();
    EXPECT_EQ(t.substr(0, 6), std::string("\x44\x33\x22\x11\xAA\xBB", 6));
    // Offsets: 4 bytes of integer, 2 big-endian, 8 of the double (6 to 13), then the text at 14.
    // Comparing the whole tail also shows that writeCString adds no terminating zero.
    EXPECT_EQ(t.substr(14), "hi");
    s.seek(6, 0);
    EXPECT_EQ(s.readValue<double>(), 1.5);
}

TEST(StreamSlice, SeeksFromItsStart)
{
    TDynamicMemStream base;
    std::vector<std::uint8_t> bytes(200);
    // Each byte holds its own offset, so a value read through the slice tells where in the base it
    // came from.
    for (int i = 0; i < 200; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    base.write(bytes.data(), 200);
    // The window covers base positions 50 to 149; a slice position is the base position minus 50.
    TStreamSlice slice(base, 50, 100);
    EXPECT_EQ(slice.size(), 100u);
    EXPECT_TRUE(slice.seek(10, 0));
    EXPECT_EQ(base.position(), 60u);
    // The current position is not added for origin 1: the base stays at 60 instead of moving to
    // 70.
    EXPECT_TRUE(slice.seek(10, 1));
    EXPECT_EQ(base.position(), 60u);
    // With origin 2 a slice subtracts the offset from its end: 150 - 10 = 140. That is why -1 is
    // refused further down, as it would land on 151.
    EXPECT_TRUE(slice.seek(10, 2));
    EXPECT_EQ(base.position(), 140u);
    EXPECT_EQ(slice.position(), 90u);
    EXPECT_EQ(slice.readValue<std::uint8_t>(), 140);
    EXPECT_FALSE(slice.seek(101, 0));
    // Any other origin names an absolute position of the underlying stream,
    // which must lie in the window too.
    EXPECT_TRUE(slice.seek(60, 7));
    EXPECT_EQ(slice.position(), 10u);
    EXPECT_FALSE(slice.seek(10, 7));
    EXPECT_FALSE(slice.seek(-1, 2));
    EXPECT_EQ(slice.position(), 10u) << "a refused seek stays";
    // The base still has 50 bytes after the window, so the failing read shows that the slice's own
    // end is the limit.
    slice.seek(0, 2);
    EXPECT_EQ(streamErrorCode([&] { slice.readValue<std::uint8_t>(); }), 38);
    // Made at the underlying position, without moving it.
    base.seek(20, 0);
    TStreamSlice here(base, 5);
    EXPECT_EQ(here.position(), 0u);
    EXPECT_EQ(here.readString(5), std::string("\x14\x15\x16\x17\x18"));
}

TEST(StreamCopy, CopiesInChunks)
{
    TDynamicMemStream source;
    std::vector<std::uint8_t> bytes(20000);
    // The pattern repeats every 256 bytes, so a shift by anything but a multiple of 256 changes
    // the copied text.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    source.write(bytes.data(), 20000);
    // Starting at 100 checks that the copy begins at the source's current position; 19900 bytes
    // then use it up, and one more fails.
    source.seek(100, 0);
    TStdStringStream target;
    target.copyFrom(source, 19900);
    EXPECT_EQ(target.str(), std::string(bytes.begin() + 100, bytes.end()));
    EXPECT_EQ(streamErrorCode([&] { target.copyFrom(source, 1); }), 38);
}

TEST(FileStream, OpenModes)
{
    korr::testing::TempDir dir;
    String path = pathText(dir / "data.bin");
    try {
        // Nothing has created the file yet, and this mode does not create it.
        TFileStream s(path, 0x15);
        FAIL();
    } catch (const WinApiException& e) {
        EXPECT_EQ(e.errorCode(), 2u);
        EXPECT_TRUE(e.message().startsWith(String(L"Failed to open file '") + path + L"'"));
    }
    {
        // The inner blocks destroy their stream before the file is opened again in another mode.
        TFileStream s(path, 0x0F);
        s.write("hello", 5);
        EXPECT_EQ(s.size(), 5u);
    }
    {
        TFileStream s(path, 0x02); // write only: must exist, is truncated
        EXPECT_EQ(s.size(), 0u);
        s.write("xy", 2);
    }
    {
        TFileStream s(path, 0x15);
        EXPECT_EQ(s.readString(2), "xy");
        // Past the end: readString checks first (38), a file read comes up short (30).
        EXPECT_EQ(streamErrorCode([&] { s.readString(1); }), 38);
        EXPECT_EQ(streamErrorCode([&] { s.readValue<std::uint8_t>(); }), 30);
        s.seek(0, 0);
        char buf[4];
        EXPECT_EQ(streamErrorCode([&] { s.read(buf, 4); }), 30);
        EXPECT_EQ(streamErrorCode([&] { s.write("z", 1); }), 6); // read-only descriptor
    }
    std::filesystem::remove(path.toStdWString());
    // Mode 0x02 truncates an existing file but does not create a missing one.
    EXPECT_THROW(TFileStream(path, 0x02), WinApiException);
}

TEST(FileStream, CloneReopensWithoutTruncating)
{
    korr::testing::TempDir dir;
    String path = pathText(dir / "c.bin");
    TFileStream s;
    s.open(path, 0x0F);
    s.write("abcdef", 6);
    auto copy = s.clone();
    ASSERT_TRUE(copy->isOpen());
    // Reopening with a truncating mode would give 0 here. The original stands at 6 while the copy
    // starts at 0.
    EXPECT_EQ(copy->size(), 6u);
    EXPECT_EQ(copy->position(), 0u); // its own position
    EXPECT_EQ(copy->readString(3), "abc");

    // A stream opened by path without remembering it finds its file again.
    TFileStream byPath(path, 0x15);
    auto again = byPath.clone();
    EXPECT_TRUE(again->isOpen());
    // Cloning a stream that was never opened gives another closed stream instead of an exception.
    TFileStream closed;
    EXPECT_FALSE(closed.clone()->isOpen());
}

TEST(FileStream, SetSizeAndSomeTransfers)
{
    korr::testing::TempDir dir;
    TFileStream s(pathText(dir / "s.bin"), 0x0F);
    EXPECT_EQ(s.handle().writeSome("12345678", 8), 8);
    // Cutting 8 bytes to 3 also brings the position back from 8 to 3.
    EXPECT_TRUE(s.handle().setSize(3));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.position(), 3u);
    s.seek(0, 0);
    char buf[8];
    // readSome reports a short count, where read on the stream throws.
    EXPECT_EQ(s.handle().readSome(buf, 8), 3);
}

TEST(FileStream, TemporaryFilesVanish)
{
    korr::testing::TempDir dir;
    auto p = dir / "t.tmp";
    {
        TempFileStream t(pathText(p));
        t.write("temp", 4);
        EXPECT_TRUE(std::filesystem::exists(p));
        EXPECT_THROW(t.clone(), Exception);
    }
    EXPECT_FALSE(std::filesystem::exists(p));
}

// An existing file: truncated by the default open, taken as it is by the
// open for a fresh file; either way read/write and deleted with the stream.
TEST(FileStream, TemporaryFileOpens)
{
    struct Case
    {
        TempFileStream::Open open;
        std::uint64_t sizeAtOpen;
    };
    const Case cases[] = {{TempFileStream::Open::Truncate, 0}, {TempFileStream::Open::AsItIs, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeAtOpen);
        korr::testing::TempDir dir;
        auto p = dir / "t.tmp";
        // The temporary ofstream is destroyed at the end of this statement, so the bytes are
        // written and the file closed before the stream opens it.
        std::ofstream(p, std::ios::binary) << "abc";
        {
            TempFileStream t(pathText(p), c.open);
            EXPECT_EQ(t.size(), c.sizeAtOpen);
            // Appending gives "de" after truncation and "abcde" otherwise; two bytes back from the
            // end is 0 or 3, and both cases read "de".
            t.seek(0, 2);
            t.write("de", 2);
            char got[2] = {};
            t.seek(-2, 2);
            t.read(got, 2);
            EXPECT_EQ(std::string(got, 2), "de");
        }
        EXPECT_FALSE(std::filesystem::exists(p));
    }
}

TEST(Stream, CloneNotImplementedByDefault)
{
    std::uint8_t block[2];
    TMemRefStream mem(block, 2);
    // TStreamSlice serves as the example of a stream whose clone ends in the default exception.
    TStreamSlice slice(mem, 0, 2);
    try {
        slice.clone();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), L"Stream clone not implemented");
    }
}
