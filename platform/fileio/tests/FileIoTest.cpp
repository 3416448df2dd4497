/*
 * Runs the file functions against real files in a temporary folder, comparing results, last errors
 * and descriptor positions. Creation rules and file kinds are tables of cases run through one
 * loop; reading, writing and sizing are checked as a sequence on one open file, where each step
 * depends on the position the previous one left.
 */
#include "platform/fileio/FileIo.h"
#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace korr::platform;

TEST(FileIo, CreationRules)
{
    korr::testing::TempDir dir;
    std::string path = (dir / "f.bin").string();
    struct Case
    {
        Creation creation;
        bool exists;
        bool opens;
        std::uint32_t error;
    } cases[] = {
        {Creation::OpenExisting, false, false, ERROR_FILE_NOT_FOUND},
        {Creation::TruncateExisting, false, false, ERROR_FILE_NOT_FOUND},
        {Creation::OpenAlways, false, true, 0},
        {Creation::CreateAlways, false, true, 0},
        {Creation::OpenExisting, true, true, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a missing file. On the first pass there is nothing to remove, so
        // the result is ignored.
        removeFile(path);
        if (c.exists) {
            int fd = openFile(path, {true, true, Creation::CreateAlways, false});
            closeFile(fd);
        }
        int fd = openFile(path, {true, true, c.creation, false});
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd < 0) {
            EXPECT_EQ(lastError(), c.error);
        }
        // fd may be -1 here, which closeFile ignores.
        closeFile(fd);
    }
}

TEST(FileIo, ReadWriteSeekAndSize)
{
    korr::testing::TempDir dir;
    std::string path = (dir / "f.bin").string();
    int fd = openFile(path, {true, true, Creation::CreateAlways, false});
    ASSERT_GE(fd, 0);
    EXPECT_EQ(writeFully(fd, "hello", 5), 5);
    std::uint64_t size = 0;
    EXPECT_TRUE(fileSize(fd, size));
    EXPECT_EQ(size, 5u);
    std::uint64_t pos = 0;
    // From offset 1 of "hello" 4 bytes remain, so asking for 8 returns 4. The zeroed buffer
    // supplies the terminator that EXPECT_STREQ needs.
    EXPECT_TRUE(seekFile(fd, 1, 0, &pos));
    char buf[8] = {};
    EXPECT_EQ(readFully(fd, buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_TRUE(setFileSize(fd, 2));
    EXPECT_TRUE(fileSize(fd, size));
    EXPECT_EQ(size, 2u);
    // Compared while the file still exists under its name, as a deleted one would give an empty
    // path.
    EXPECT_EQ(pathOfDescriptor(fd), path);
    closeFile(fd);
    // The descriptor number is closed by now, so lseek fails; the null newPosition is never
    // written.
    EXPECT_FALSE(seekFile(fd, 0, 0, nullptr));
}

TEST(FileIo, ReadAtAnOffsetLeavesThePosition)
{
    korr::testing::TempDir dir;
    std::string path = (dir / "f.bin").string();
    int fd = openFile(path, {true, true, Creation::CreateAlways, false});
    ASSERT_GE(fd, 0);
    ASSERT_EQ(writeFully(fd, "abcdefgh", 8), 8);
    char buf[8] = {};
    EXPECT_EQ(readFullyAt(fd, 5, buf, 8), 3); // cut short by the end of the file
    EXPECT_STREQ(buf, "fgh");
    // An offset past the end is not an error: the first pread returns 0 and the buffer keeps its
    // content.
    EXPECT_EQ(readFullyAt(fd, 100, buf, 4), 0);
    // The largest 64-bit value exceeds INT64_MAX and is refused before pread is called.
    EXPECT_EQ(readFullyAt(fd, ~std::uint64_t(0), buf, 4), -1);
    std::uint64_t pos = 0;
    // Moving by 0 from the current position changes nothing and reports where the descriptor
    // stands.
    EXPECT_TRUE(seekFile(fd, 0, 1, &pos));
    EXPECT_EQ(pos, 8u); // where the write left it
    closeFile(fd);
    EXPECT_EQ(readFullyAt(fd, 0, buf, 4), -1);
}

TEST(FileIo, FoldersAreNotFiles)
{
    korr::testing::TempDir dir;
    // The default options open for reading, which the system allows on a folder, so the refusal
    // comes from the check after the open.
    EXPECT_EQ(openFile(dir.path().string(), {}), -1);
    EXPECT_EQ(lastError(), ERROR_ACCESS_DENIED);
}

// Each kind of path is opened with regularOnly set. A pipe has no other end here, so a plain open
// for reading would hang the test instead of failing it.
TEST(FileIo, RegularOnlyRefusesWhatIsNotARegularFile)
{
    korr::testing::TempDir dir;
    const std::string file = (dir / "f.bin").string();
    closeFile(openFile(file, {true, true, Creation::CreateAlways, false}));
    // Opening a pipe for reading would wait for a writer.
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        std::string path;
        bool write;
        bool opens;
        std::uint32_t error;
    } cases[] = {
        {"regular file", file, false, true, 0},
        {"regular file for writing", file, true, true, 0},
        {"pipe", fifo, false, false, ERROR_ACCESS_DENIED},
        {"pipe for writing", fifo, true, false, ERROR_ACCESS_DENIED},
        {"device", "/dev/null", false, false, ERROR_ACCESS_DENIED},
        {"folder", dir.path().string(), false, false, ERROR_ACCESS_DENIED},
        {"missing", (dir / "missing").string(), false, false, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOpenOptions options;
        // read keeps its default of true, so the writing cases open for both reading and writing.
        options.write = c.write;
        options.regularOnly = true;
        const int fd = openFile(c.path, options);
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd < 0) {
            EXPECT_EQ(lastError(), c.error);
            continue;
        }
        // The descriptor blocks as usual once open.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        closeFile(fd);
    }
    // Without the option a device opens.
    const int device = openFile("/dev/null", {});
    EXPECT_GE(device, 0);
    closeFile(device);
}
