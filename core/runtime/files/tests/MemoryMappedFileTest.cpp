/*
 * Exercises mapped files and the hashes built over files and streams against real files in a
 * temporary folder. The tests write known bytes, open them for reading or writing, and compare
 * what the views or digests show with the same bytes held in memory. Refused calls are checked by
 * exception text, views that reach past the end by a null result, and data lost behind a live view
 * by the result of a guarded read. Tests that check what reached the disk let the mapping close
 * before they read the file back.
 */
#include "core/runtime/files/MemoryMappedFile.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/FileHash.h"
#include "testing/HexText.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace korr;
using korr::testing::pathText;
using korr::testing::readFile;
using korr::testing::toHex;
using korr::testing::writeFile;

namespace {

std::string pattern(std::size_t size)
{
    // Each byte is bits 13 to 20 of i times an odd constant, so bytes 0, 1 and 2 are 0x00, 0xBB
    // and 0x77. Those bits come out the same whether size_t has 32 or 64 bits. Neighbouring
    // regions differ, so a view at a wrong offset is noticed.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}

template <class F>
std::string failure(F&& f)
{
    // Returns the message so that a test can compare the exact text. The fixed result for a call
    // that did not throw makes that comparison fail with a readable value. Exceptions not derived
    // from Exception pass through.
    try {
        f();
    } catch (const Exception& e) {
        return e.message().toStdString();
    }
    return "no exception";
}

constexpr std::uint32_t kReadShared = TFileStream::ModeShare | TFileStream::ModeOpenRead;
constexpr std::uint32_t kReadWrite = TFileStream::ModeRead | TFileStream::ModeWrite;

} // namespace

TEST(MemoryMappedFile, MisuseIsRefused)
{
    korr::testing::TempDir dir;
    writeFile(dir / "empty", "");
    writeFile(dir / "data", pattern(3 * MemoryMappedFile::allocationGranularity()));

    MemoryMappedFile empty(pathText(dir / "empty"), kReadShared); // no mapping, no error
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(failure([&] { empty.mapAll(); }), "MemoryMappedFile::map: File is zero size");

    MemoryMappedFile closed;
    EXPECT_EQ(failure([&] { closed.map(0, 1); }), "MemoryMappedFile::map: File is not open");
    EXPECT_EQ(failure([&] { closed.init(kReadShared); }),
              "MemoryMappedFile::init: File is not open");

    MemoryMappedFile file(pathText(dir / "data"), kReadShared);
    EXPECT_EQ(failure([&] { file.init(kReadShared); }),
              "MemoryMappedFile::init: Mapping already open");
    // Offset 1 is not a multiple of the allocation granularity, so the call throws even though the
    // ten bytes lie inside the file.
    EXPECT_EQ(failure([&] { file.map(1, 10); }), "MemoryMappedFile::map: Invalid offset alignment");
    void* view = file.map(0, 10);
    ASSERT_NE(view, nullptr);
    file.unmap(view);
    // The first unmap forgot the address, so a second one with the same pointer is reported
    // instead of being ignored.
    EXPECT_EQ(failure([&] { file.unmap(view); }), "Address is not mapped");

    EXPECT_THROW(MemoryMappedFile(pathText(dir / "missing"), kReadShared), WinApiException);
}

TEST(MemoryMappedFile, ViewsShowTheFileAtAlignedOffsets)
{
    korr::testing::TempDir dir;
    const std::uint32_t g = MemoryMappedFile::allocationGranularity();
    // The extra 100 bytes end the file inside a granule, so views to the end must follow the exact
    // byte size rather than a rounded one.
    const std::string bytes = pattern(3 * g + 100);
    writeFile(dir / "data", bytes);
    MemoryMappedFile file(pathText(dir / "data"), kReadShared);
    EXPECT_EQ(file.size(), bytes.size());
    EXPECT_EQ(file.alignDown(2 * g + 5), 2u * g);

    auto* whole = static_cast<const char*>(file.mapAll());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole, bytes.size()), bytes);
    // A length of 0 stands for the rest of the file, here 2 * g + 100 bytes.
    auto* tail = static_cast<const char*>(file.map(g, 0)); // to the end
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(std::string(tail, bytes.size() - g), bytes.substr(g));
    // A view for scattered reads shows the same bytes.
    auto* scattered = static_cast<const char*>(file.map(g, 0, MemoryMappedFile::MapScattered));
    ASSERT_NE(scattered, nullptr);
    EXPECT_EQ(std::string(scattered, bytes.size() - g), bytes.substr(g));
    // Views beyond the end are refused, not handed out to fault later.
    EXPECT_EQ(file.map(2 * g, g + 101), nullptr);
    // The view above would end at 3 * g + 101, one byte past the file; this one is aligned but
    // starts beyond the end. Both give null, whereas a misaligned offset throws.
    EXPECT_EQ(file.map(4 * g, 1), nullptr);
}

TEST(MemoryMappedFile, WritableAndCopyOnWriteViews)
{
    korr::testing::TempDir dir;
    const std::string bytes = pattern(5000);
    writeFile(dir / "data", bytes);
    writeFile(dir / "readonly", bytes);
    std::filesystem::permissions(dir / "readonly", std::filesystem::perms::owner_read);
    {
        MemoryMappedFile file(pathText(dir / "data"), kReadWrite);
        auto* view = static_cast<char*>(file.mapAll());
        ASSERT_NE(view, nullptr);
        // Written through a shared view, so it has to show both in the next view and in the file.
        view[0] = 'W';
        file.unmap(view);
        auto* copy = static_cast<char*>(file.mapAll(MemoryMappedFile::MapCopyOnWrite));
        ASSERT_NE(copy, nullptr);
        // Changes only the private copy of the page. The read back below expects 'W' at offset 0
        // but the original byte at offset 1.
        copy[1] = 'C';
        EXPECT_EQ(copy[0], 'W');
    }
    EXPECT_EQ(readFile(dir / "data"), "W" + bytes.substr(1));

    // Copy-on-write needs no write access to the file: the view accepts the 'X' although the file
    // was opened for reading only.
    MemoryMappedFile readOnly(pathText(dir / "readonly"), kReadShared);
    auto* copy = static_cast<char*>(readOnly.mapAll(MemoryMappedFile::MapCopyOnWrite));
    ASSERT_NE(copy, nullptr);
    copy[0] = 'X';
    readOnly.close();
    EXPECT_EQ(readFile(dir / "readonly"), bytes);
}

TEST(MemoryMappedFile, ResizeMapsTheNewLength)
{
    korr::testing::TempDir dir;
    const std::string bytes = pattern(4000);
    writeFile(dir / "data", bytes);
    MemoryMappedFile file(pathText(dir / "data"), kReadWrite);
    void* before = file.mapAll();
    ASSERT_NE(before, nullptr);
    // Grows the file from 4000 to 12000 bytes. Views taken earlier do not survive this, so their
    // pointers must be dropped and the file mapped again.
    file.resize(3 * bytes.size());
    EXPECT_EQ(file.size(), 3 * bytes.size());
    EXPECT_EQ(failure([&] { file.unmap(before); }), "Address is not mapped");
    auto* view = static_cast<char*>(file.mapAll());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, bytes.size()), bytes);
    // Index 11999 is the last byte of the added part, which reads as zero until it is written.
    EXPECT_EQ(view[3 * bytes.size() - 1], '\0');
    view[3 * bytes.size() - 1] = 'E';
    file.close();
    // The length on disk is exactly 12000, not rounded up to whole pages.
    EXPECT_EQ(std::filesystem::file_size(dir / "data"), 3 * bytes.size());
    EXPECT_EQ(readFile(dir / "data").back(), 'E');
}

namespace {

struct Sum
{
    // Volatile makes the compiler perform each load, so the guarded code really touches every
    // page.
    const volatile std::uint8_t* bytes;
    std::size_t length;
    unsigned total;
};

void sumBytes(void* context)
{
    // Has the callback form guardedAccess takes, with its state behind the context pointer. When a
    // load fails part way, total holds only a partial sum, so the tests look at the returned flag
    // alone.
    auto* s = static_cast<Sum*>(context);
    for (std::size_t i = 0; i < s->length; ++i)
        s->total += s->bytes[i];
}

} // namespace

TEST(MemoryMappedFile, LostFileDataIsAnErrorNotACrash)
{
    korr::testing::TempDir dir;
    const std::uint32_t g = MemoryMappedFile::allocationGranularity();
    writeFile(dir / "data", pattern(4 * g));
    MemoryMappedFile file(pathText(dir / "data"), kReadShared);
    auto* view = static_cast<const std::uint8_t*>(file.mapAll());
    ASSERT_NE(view, nullptr);

    Sum whole{view, 4 * g, 0};
    EXPECT_TRUE(MemoryMappedFile::guardedAccess(view, 4 * g, sumBytes, &whole));

    // Another writer cuts the file short: its pages behind the view are gone.
    std::filesystem::resize_file(dir / "data", g);
    // The first g bytes are still backed by the file, so the sum runs until it reaches offset g.
    // On POSIX systems, touching a mapped page wholly past the end of the file raises SIGBUS,
    // which the guard has to turn into false.
    Sum cut{view, 4 * g, 0};
    EXPECT_FALSE(MemoryMappedFile::guardedAccess(view, 4 * g, sumBytes, &cut));
    // The guard is gone afterwards but still works for the next access.
    Sum first{view, g, 0};
    EXPECT_TRUE(MemoryMappedFile::guardedAccess(view, g, sumBytes, &first));
}

TEST(FileHash, FilesAndStreams)
{
    korr::testing::TempDir dir;
    writeFile(dir / "empty", "");
    // An empty file has nothing to map, yet must give the digest of an empty message rather than
    // an error.
    EXPECT_EQ(toHex(FileHash::sha256File(pathText(dir / "empty"))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(toHex(FileHash::sha1File(pathText(dir / "empty"))),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    // 100 KiB in views of 64 KiB: a whole view and a rest of 36 KiB; in the
    // largest views, one partial view.
    const std::string bytes = pattern(100u << 10);
    writeFile(dir / "big", bytes);
    std::uint8_t expected[32];
    sha256::sha256(bytes.data(), bytes.size(), expected);
    EXPECT_EQ(toHex(FileHash::sha256File(pathText(dir / "big"), 64u << 10)), toHex(expected, 32));
    EXPECT_EQ(toHex(FileHash::sha256File(pathText(dir / "big"))), toHex(expected, 32));

    TFileStream stream(pathText(dir / "big"), kReadShared);
    EXPECT_EQ(toHex(FileHash::sha256(stream)), toHex(expected, 32));
    // Hashing without a length consumes the stream to its end.
    EXPECT_EQ(stream.remaining(), 0u);

    // Part of a stream, from its position.
    TConstMemRefStream memory(bytes.data(), 20000);
    // The digest covers bytes 1000 to 13344 of the 20000, and the stream is left at 1000 + 12345 =
    // 13345, ready for the next reader.
    memory.seek(1000, TStream::FromStart);
    sha1::Context ctx;
    sha1::update(ctx, bytes.data() + 1000, 12345);
    std::uint8_t part[20];
    sha1::final(ctx, part);
    EXPECT_EQ(toHex(FileHash::sha1(memory, 12345)), toHex(part, 20));
    EXPECT_EQ(memory.position(), 13345u);
    TConstMemRefStream whole(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(toHex(FileHash::sha1File(pathText(dir / "big"), 64u << 10)),
              toHex(FileHash::sha1(whole)));
}
