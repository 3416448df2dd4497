// The descriptor calls a signal handler may make: creation rules, private
// folders and whole writes and copies.
#include "platform/fileio/SignalSafeIo.h"

#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace korr::platform;
namespace safe = korr::platform::signalsafe;
namespace fs = std::filesystem;
using korr::testing::readFile;
using korr::testing::writeFile;

namespace {

// lstat describes the entry itself, so a link would show its own mode and not its target's. The
// mask keeps the permission, set-id and sticky bits and drops the file type.
unsigned modeOf(const fs::path& p)
{
    struct stat st
    {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Writes through the descriptor and closes it.
void writeAndClose(int fd, const std::string& text)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(safe::writeAll(fd, text.data(), text.size()));
    safe::closeDescriptor(fd);
}

} // namespace

// Covers createFile on a free name and on two kinds of taken name. The dangling link matters
// because an exclusive create must fail on the link itself instead of making the file it points
// to.
TEST(SignalSafeIo, NewFilesAreOwnersOnlyAndNeverReplaceAnEntry)
{
    korr::testing::TempDir dir;
    // A known starting value, so that the comparison at the end shows whether the failing calls
    // touched it.
    setLastError(ERROR_SUCCESS);

    writeAndClose(safe::createFile((dir / "new.txt").c_str()), "fresh");
    EXPECT_EQ(readFile(dir / "new.txt"), "fresh");
    EXPECT_EQ(modeOf(dir / "new.txt"), 0600u);

    struct Case
    {
        const char* what;
        fs::path path;
    };
    writeFile(dir / "taken.txt", "another's");
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    const Case taken[] = {{"an existing file", dir / "taken.txt"},
                          {"a link to a missing file", dir / "link.txt"}};
    for (const Case& c : taken) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(safe::createFile(c.path.c_str()), -1);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(readFile(dir / "taken.txt"), "another's");
    // Creation through the link would have made this file.
    EXPECT_FALSE(fs::exists(dir / "target.txt"));
    EXPECT_EQ(lastError(), ERROR_SUCCESS) << "the last error is left alone";
}

TEST(SignalSafeIo, OpenTruncatedReplacesTheContent)
{
    korr::testing::TempDir dir;
    // The old text is longer than the new on purpose: without truncation the file would read "new
    // and long".
    writeFile(dir / "log.txt", "old and long");
    writeAndClose(safe::openTruncated((dir / "log.txt").c_str()), "new");
    EXPECT_EQ(readFile(dir / "log.txt"), "new");
    writeAndClose(safe::openTruncated((dir / "made.txt").c_str()), "made");
    EXPECT_EQ(readFile(dir / "made.txt"), "made");
    // The parent folder "no" is missing, and O_CREAT makes only the last part of a path.
    EXPECT_EQ(safe::openTruncated((dir / "no" / "such.txt").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

// Each case plants something at the folder's path, or nothing, before openPrivateFolder sees it.
// Where the folder opens, the test goes on to build a subfolder and a file through descriptors and
// checks their modes and the errors for taken names.
TEST(SignalSafeIo, APrivateFolderIsARealFolderOfOursClosedToOthers)
{
    struct Case
    {
        const char* what;
        // Prepares the entry at `folder`; `elsewhere` is a private folder outside it for a link to
        // point to. The lambdas capture nothing, so they convert to this plain function pointer.
        void (*plant)(const fs::path& folder, const fs::path& elsewhere);
        bool opens;
    };
    const Case cases[] = {
        {"missing: made with mode 0700", [](const fs::path&, const fs::path&) {}, true},
        {"an existing private folder",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
         },
         true},
        {"a folder open to the group",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directory(folder);
             // Gives mode 0740, where a single group bit is enough for a refusal.
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read);
         },
         false},
        {"a link to a private folder",
         [](const fs::path& folder, const fs::path& elsewhere) {
             // The target would pass every check by itself, so being a link is the only ground for
             // refusal.
             fs::create_directory_symlink(elsewhere, folder);
         },
         false},
        {"a file", [](const fs::path& folder, const fs::path&) { writeFile(folder, "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::TempDir dir;
        const fs::path folder = dir / "reports";
        const fs::path elsewhere = dir / "elsewhere";
        fs::create_directory(elsewhere);
        // Set explicitly, since the mode from create_directory depends on the umask.
        fs::permissions(elsewhere, fs::perms::owner_all);
        c.plant(folder, elsewhere);
        const int fd = safe::openPrivateFolder(folder.c_str());
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd < 0)
            continue;
        EXPECT_EQ(modeOf(folder), 0700u);
        // Names below it are made through the descriptor.
        const int sub = safe::createFolderAt(fd, "one");
        ASSERT_GE(sub, 0);
        EXPECT_EQ(modeOf(folder / "one"), 0700u);
        // The file is made relative to sub, then read back by its full path, which shows that both
        // lead to the same place.
        writeAndClose(safe::createFileAt(sub, "stack.txt"), "frames");
        EXPECT_EQ(readFile(folder / "one" / "stack.txt"), "frames");
        EXPECT_EQ(modeOf(folder / "one" / "stack.txt"), 0600u);
        EXPECT_EQ(safe::createFileAt(sub, "stack.txt"), -1);
        EXPECT_EQ(errno, EEXIST);
        // Cleared because the call before also left EEXIST, which could hide a call that did not
        // set errno.
        errno = 0;
        EXPECT_EQ(safe::createFolderAt(fd, "one"), -1);
        EXPECT_EQ(errno, EEXIST) << "a taken name is told apart from other failures";
        safe::closeDescriptor(sub);
        safe::closeDescriptor(fd);
    }
}

// Reads a little from the source first, so the copy has to start at the descriptor's position and
// not at the beginning of the file.
TEST(SignalSafeIo, CopyAllTakesWhatIsLeftToRead)
{
    korr::testing::TempDir dir;
    // More than the copy's buffer, so that it takes several rounds.
    std::string text;
    // The lines add up to 20 + 270 + 3600 + 20000 = 23890 bytes. After the 6 read below, 23884
    // remain: two full buffers of 8192 and a last part of 7500.
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i) + "\n";
    writeFile(dir / "in.txt", text);
    const int in = safe::openForReading((dir / "in.txt").c_str());
    ASSERT_GE(in, 0);
    // Takes "0\n1\n2\n", so the copy must begin with "3\n".
    char first[6];
    ASSERT_EQ(read(in, first, sizeof first), 6);
    const int out = safe::createFile((dir / "out.txt").c_str());
    ASSERT_GE(out, 0);
    EXPECT_TRUE(safe::copyAll(in, out));
    safe::closeDescriptor(out);
    safe::closeDescriptor(in);
    EXPECT_EQ(readFile(dir / "out.txt"), text.substr(6));

    EXPECT_EQ(safe::openForReading((dir / "missing.txt").c_str()), -1);
    // The read from -1 fails first, so nothing is written to descriptor 1.
    EXPECT_FALSE(safe::copyAll(-1, 1)) << "a failed read";
}

TEST(SignalSafeIo, WritesFailOnABadDescriptorAndStandardErrorIsDuplicated)
{
    const char text[] = "x";
    EXPECT_FALSE(safe::writeAll(-1, text, 1));
    EXPECT_EQ(errno, EBADF);
    // With size 0 the loop is never entered, so the bad descriptor is never used.
    EXPECT_TRUE(safe::writeAll(-1, text, 0)) << "nothing to write";

    const int fd = safe::duplicateStandardError();
    ASSERT_GE(fd, 0);
    EXPECT_NE(fd, STDERR_FILENO);
    struct stat mine
    {
    }, original{};
    ASSERT_EQ(fstat(fd, &mine), 0);
    ASSERT_EQ(fstat(STDERR_FILENO, &original), 0);
    // Inode and device together identify a file, so equal pairs show that both descriptors refer
    // to the same one.
    EXPECT_EQ(mine.st_ino, original.st_ino);
    EXPECT_EQ(mine.st_dev, original.st_dev);
    safe::closeDescriptor(fd);
    safe::closeDescriptor(-1); // ignored
}
