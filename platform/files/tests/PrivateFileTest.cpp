// Files and folders of the user's own: private files read and made, single
// folders made, and entries seen without following links.
#include "platform/files/FileSystem.h"

#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korr::platform;
using korr::testing::readFile;
using korr::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Permission bits of the entry itself: lstat does not follow a link. A failed lookup is reported
// as a test failure.
unsigned permissionsOf(const fs::path& p)
{
    struct stat st
    {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

TEST(PrivateFile, ReadsOnlyARegularFileOfOursClosedToOthers)
{
    korr::testing::TempDir dir;
    const fs::path target = dir / "target.key";
    writeFile(target, "secret");
    // The link's target is itself private, so in the link case only the link can be the reason for
    // refusal.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    struct Case
    {
        // plant makes the entry at path. A plain function pointer is enough because the lambdas
        // capture nothing and get the target as an argument.
        const char* what;
        void (*plant)(const fs::path& path, const fs::path& target);
        PrivateFileRead read;
        std::string text;
    };
    const Case cases[] = {
        {"a private file",
         [](const fs::path& path, const fs::path&) {
             // Ten characters against the limit of 8 passed below: the read gives the first eight,
             // "01234567", and still counts as a success.
             writeFile(path, "0123456789");
             fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
         },
         PrivateFileRead::Read, "01234567"},
        {"a short private file",
         [](const fs::path& path, const fs::path&) {
             writeFile(path, "0123");
             fs::permissions(path, fs::perms::owner_read);
         },
         PrivateFileRead::Read, "0123"},
        {"nothing", [](const fs::path&, const fs::path&) {}, PrivateFileRead::Missing, ""},
        {"a link to a private file",
         [](const fs::path& path, const fs::path& target) { fs::create_symlink(target, path); },
         PrivateFileRead::Unopenable, ""},
        {"a file others may read",
         [](const fs::path& path, const fs::path&) {
             writeFile(path, "0123456789");
             fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
         },
         PrivateFileRead::NotPrivate, ""},
        {"a folder",
         [](const fs::path& path, const fs::path&) {
             // The folder is closed to others, so its mode is in order and only its type can rule
             // it out. The same holds for the pipe with 0600.
             fs::create_directory(path);
             fs::permissions(path, fs::perms::owner_all);
         },
         PrivateFileRead::NotPrivate, ""},
        {"a pipe, never waited on",
         [](const fs::path& path, const fs::path&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         PrivateFileRead::NotPrivate, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir / "password.key";
        // The cases share one name, so the last entry goes first. remove_all also takes the
        // folder, and it removes a link without touching its target.
        fs::remove_all(path);
        c.plant(path, target);
        // Old text shows that a failed read clears the output, so a caller cannot take earlier
        // content for a key.
        std::string text = "left over";
        setLastError(ERROR_SUCCESS);
        EXPECT_EQ(readPrivateFile(path.string(), 8, text), c.read);
        EXPECT_EQ(text, c.text);
        // The error was reset before the call, so this shows that it is set exactly when the read
        // fails.
        EXPECT_EQ(lastError() != ERROR_SUCCESS, c.read != PrivateFileRead::Read);
    }
}

TEST(PrivateFile, ANewFileIsOursAloneAndNeverReplacesAnEntry)
{
    korr::testing::TempDir dir;
    const std::string text = "{key}\n0011223344556677\n";
    const fs::path path = dir / "password.key";
    EXPECT_EQ(createPrivateFile(path.string(), text.data(), text.size()),
              PrivateFileWrite::Written);
    // The text has line breaks and must come back byte for byte.
    EXPECT_EQ(readFile(path), text);
    EXPECT_EQ(permissionsOf(path), 0600u);

    // Taken names: a file and a link to a missing file.
    EXPECT_EQ(createPrivateFile(path.string(), "other", 5), PrivateFileWrite::NotCreated);
    EXPECT_EQ(lastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(readFile(path), text);
    fs::create_symlink(dir / "target", dir / "link.key");
    EXPECT_EQ(createPrivateFile((dir / "link.key").string(), "other", 5),
              PrivateFileWrite::NotCreated);
    // A create that followed the dangling link would have made "target", so its absence shows that
    // the link itself counted as a taken name.
    EXPECT_FALSE(fs::exists(dir / "target"));
    // A missing parent folder is not made along the way.
    EXPECT_EQ(createPrivateFile((dir / "no" / "such.key").string(), "x", 1),
              PrivateFileWrite::NotCreated);
}

TEST(PrivateFile, AFileThatCannotBeWrittenWholeIsRemoved)
{
    // The process's file-size limit stands in for a full disk: the file is
    // made, and the write stops part-way.
    korr::testing::TempDir dir;
    const fs::path path = dir / "big.key";
    const std::string text(4096, 'k');
    struct rlimit old
    {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the limit raises SIGXFSZ: ignored, the write fails with EFBIG.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops. The hard one stays, which lets the process raise the limit again
    // without privileges. Of the 4096 bytes at most 100 fit.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const PrivateFileWrite result = createPrivateFile(path.string(), text.data(), text.size());
    // Restored before any check, since the limit covers every file this process writes. The limit
    // goes back before the signal handling, so no write in between can end the process.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    // NotWritten and not NotCreated: the file did come into being, and createPrivateFile had to
    // remove it again.
    EXPECT_EQ(result, PrivateFileWrite::NotWritten);
    EXPECT_FALSE(entryExists(path.string())) << "the part written is gone";
    EXPECT_NE(lastError(), ERROR_SUCCESS);
}

TEST(PrivateFile, EntriesAreSeenAsThemselvesAndFoldersMadeOnce)
{
    korr::testing::TempDir dir;
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    writeFile(dir / "file", "x");
    // A lookup that followed the link would report nothing here, and a caller would take the name
    // for free.
    EXPECT_TRUE(entryExists((dir / "dangling").string())) << "a dangling link is an entry";
    EXPECT_TRUE(entryExists((dir / "file").string()));
    EXPECT_TRUE(entryExists(dir.path().string()));
    EXPECT_FALSE(entryExists((dir / "nowhere").string()));

    const fs::path folder = dir / "log";
    // The mode is passed by the caller; 0700 grants nothing to group or others.
    EXPECT_TRUE(createFolder(folder.string(), 0700));
    EXPECT_EQ(permissionsOf(folder), 0700u);
    // An existing entry is left as it is.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(createFolder(folder.string(), 0700));
    EXPECT_EQ(lastError(), ERROR_ALREADY_EXISTS);
    // 0750 differs from the 0700 asked for, so a mode applied to the existing folder would show.
    EXPECT_EQ(permissionsOf(folder), 0750u);
    // Just one level is made: with "no" missing, the call fails.
    EXPECT_FALSE(createFolder((dir / "no" / "such").string(), 0700));
}
