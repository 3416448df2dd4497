/*
 * Runs the platform file functions on real files made below temporary folders, then reads the
 * outcome back with std::filesystem, stat and the testing helpers. Many expected failures are
 * followed at once by a check of lastError, so the order of those two lines matters. The umask and
 * XDG_DATA_HOME belong to the whole process, so scope objects set them for one test and put them
 * back. Moves between file systems use /dev/shm as the second one, and those tests skip what
 * remains where it is missing or on the same device.
 */
#include "platform/files/FileSystem.h"

#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace korr::platform;
using korr::testing::readFile;
using korr::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Permission bits of p, with setuid, setgid and sticky but without the file type. Follows links,
// so a link reports its target's mode.
mode_t modeOf(const fs::path& p)
{
    // The struct keyword is needed because a function named stat hides the type. Zeroed, so a
    // failed stat gives mode 0, which no test here expects.
    struct stat st
    {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Pins the umask for a test and restores it.
class UmaskScope
{
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
    ~UmaskScope() { umask(old_); }

private:
    mode_t old_;
};

// Points the user's data folder (and so the home trash) somewhere else.
class DataHomeScope
{
public:
    explicit DataHomeScope(const fs::path& folder)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // had_ tells an unset variable from an empty one, so that the destructor can restore
        // either.
        if (const char* v = std::getenv("XDG_DATA_HOME"))
            old_ = v, had_ = true;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHomeScope()
    {
        if (had_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    std::string old_;
    bool had_ = false;
};

// Counts the direct entries of a folder, hidden ones included; a subfolder counts as one whatever
// it holds. Tests use it to show that no temporary or half-made file stays behind.
std::size_t entryCount(const fs::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(FileSystem, FileTimesCountFrom1601)
{
    // File times count 100-nanosecond steps from 1601, and 1970 lies 11644473600 seconds later:
    // times 10000000 that is the expected 116444736000000000. In the next case 250000000 ns add
    // 2500000 steps.
    EXPECT_EQ(fileTimeFromPosix(0, 0), 116444736000000000ULL);
    // 2024-03-05 14:07:06.25 UTC
    EXPECT_EQ(fileTimeFromPosix(1709647626, 250000000), 133541212262500000ULL);
    // Exactly 1601 is 0 by calculation; one second earlier would be negative, which the unsigned
    // result cannot hold, so it must also give 0 and not wrap to a huge time.
    EXPECT_EQ(fileTimeFromPosix(-11644473600LL, 0), 0u);
    EXPECT_EQ(fileTimeFromPosix(-11644473601LL, 0), 0u); // before 1601 clamps
}

TEST(FileSystem, AttributesFollowTheModeAndTheName)
{
    korr::testing::TempDir dir;
    writeFile(dir / "plain", "abc");
    writeFile(dir / ".hidden", "");
    writeFile(dir / "locked", "");
    // 0444 has no write bit for anyone, which is what makes the file read-only here; the other
    // entries keep the owner's write bit.
    chmod((dir / "locked").c_str(), 0444);
    fs::create_directory(dir / "folder");

    struct Case
    {
        const char* name;
        std::uint32_t attributes;
    } cases[] = {
        {"plain", 0},
        {".hidden", FILE_ATTRIBUTE_HIDDEN},
        {"locked", FILE_ATTRIBUTE_READONLY},
        {"folder", FILE_ATTRIBUTE_DIRECTORY},
    };
    // The same through the open folder, by name.
    const OpenFolder open((dir / "").string());
    ASSERT_TRUE(open.ok());
    for (const Case& c : cases) {
        // Each entry is looked up by full path and by name in the open folder. Both ways must
        // agree on size, time and file index too, so callers can use either one.
        FileStatus st;
        ASSERT_TRUE(fileStatus(dir / c.name, st)) << c.name;
        EXPECT_EQ(st.attributes, c.attributes) << c.name;
        FileStatus byName;
        ASSERT_TRUE(open.status(c.name, byName)) << c.name;
        EXPECT_EQ(byName.attributes, st.attributes) << c.name;
        EXPECT_EQ(byName.size, st.size) << c.name;
        EXPECT_EQ(byName.lastWrite, st.lastWrite) << c.name;
        EXPECT_EQ(byName.fileIndex, st.fileIndex) << c.name;
    }
    FileStatus st;
    ASSERT_TRUE(fileStatus(dir / "plain", st));
    EXPECT_EQ(st.size, 3u);
    EXPECT_TRUE(st.isRegularFile);
    auto mtime = fs::last_write_time(dir / "plain");
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::file_clock::to_sys(mtime).time_since_epoch())
                       .count();
    // Both sides are cut to whole seconds (10000000 steps each), because the expected value is
    // built from seconds alone and lacks the fraction.
    EXPECT_EQ(st.lastWrite / 10000000, fileTimeFromPosix(seconds, 0) / 10000000);
    EXPECT_NE(st.created, 0u);

    EXPECT_FALSE(fileStatus(dir / "missing", st));
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
    // A name only: no path past the folder, not the folder itself.
    for (const char* name : {"missing", "", "folder/../plain"}) {
        // "folder/../plain" leads to a file that exists, so its refusal shows that the name is
        // checked and not merely looked up. All three report the same error as a missing file.
        EXPECT_FALSE(open.status(name, st)) << name;
        EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND) << name;
    }
    EXPECT_FALSE(OpenFolder((dir / "plain").string()).ok());
}

TEST(FileSystem, AFolderListsItsEntriesWithWhetherEachIsAFolder)
{
    korr::testing::TempDir dir;
    writeFile(dir / "plain", "abc");
    writeFile(dir / ".hidden", "");
    fs::create_directory(dir / "folder");
    // Links to folders count as folders, because the target decides. A link whose target is gone
    // is still listed, as not a folder.
    fs::create_directory_symlink(dir / "folder", dir / "to folder");
    fs::create_symlink(dir / "plain", dir / "to plain");
    fs::create_symlink(dir / "gone", dir / "broken");
    const std::map<std::string, bool> expected = {
        {"plain", false},    {".hidden", false},  {"folder", true},
        {"to folder", true}, {"to plain", false}, {"broken", false},
    };
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(readFolderEntries(dir.path().string(), entries));
    std::map<std::string, bool> listed;
    for (const FolderEntry& e : entries)
        listed[e.name] = e.isFolder;
    EXPECT_EQ(listed, expected);
    // The map would merge an entry listed twice, so the raw count is compared as well.
    EXPECT_EQ(entries.size(), expected.size());

    EXPECT_FALSE(readFolderEntries((dir / "missing").string(), entries));
    // The entries of the successful call above must be gone: a failed listing empties the vector
    // and leaves no stale names.
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(readFolderEntries((dir / "plain").string(), entries));
}

TEST(FileSystem, ReadOnlyIsClearedAsTheUmaskAllows)
{
    // Mask 002 lets the group write, which makes the cleared mode differ from the one the file
    // started with.
    UmaskScope mask(002);
    korr::testing::TempDir dir;
    writeFile(dir / "f", "");
    chmod((dir / "f").c_str(), 0644);
    ASSERT_TRUE(setReadOnly(dir / "f", true));
    EXPECT_EQ(modeOf(dir / "f"), 0444u);
    ASSERT_TRUE(setReadOnly(dir / "f", false));
    // Clearing adds the write bits the umask allows: 0222 without 002 is 0220, and 0444 with 0220
    // is 0664. The earlier 0644 is not remembered.
    EXPECT_EQ(modeOf(dir / "f"), 0664u);
    EXPECT_FALSE(setReadOnly(dir / "missing", true));
}

TEST(FileSystem, TemporaryFilesAreNewPrivateAndDistinct)
{
    korr::testing::TempDir dir;
    std::string a, b;
    ASSERT_TRUE(createTemporaryFile(dir.path(), "abc", a));
    // The trailing slash must lead to the same folder, and the repeated prefix to another name.
    ASSERT_TRUE(createTemporaryFile(dir.path().string() + "/", "abc", b));
    EXPECT_NE(a, b);
    for (const std::string& p : {a, b}) {
        std::string name = fs::path(p).filename();
        EXPECT_EQ(name.rfind("abc", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        // Between the three-letter prefix and ".tmp" only upper-case hex digits may stand. In
        // "abc1F.tmp" the first other character is the dot at index 5, which is the length 9 less
        // 4.
        EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), name.size() - 4) << name;
        EXPECT_EQ(fs::file_size(p), 0u);
        // 0600 whatever the umask: nobody but the owner can open the file, even before anything is
        // written to it.
        EXPECT_EQ(modeOf(p), 0600u);
        EXPECT_EQ(fs::path(p).parent_path(), dir.path());
    }
    std::string c;
    EXPECT_FALSE(createTemporaryFile(dir / "missing", "abc", c));
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileSystem, WritingReplacesTheWholeFileAndKeepsItsPermissions)
{
    UmaskScope mask(022);
    korr::testing::TempDir dir;
    const fs::path target = dir / "data.bin";
    ASSERT_TRUE(writeFileReplacing(target, "new", 3));
    EXPECT_EQ(readFile(target), "new");
    // A new file gets the usual default: 0666 without the mask 022 is 0644.
    EXPECT_EQ(modeOf(target), 0644u);

    chmod(target.c_str(), 0600);
    ASSERT_TRUE(writeFileReplacing(target, "second", 6));
    EXPECT_EQ(readFile(target), "second");
    // The existing 0600 must survive the replacement. A new file under this umask would have 0644,
    // so a lost mode would show, and would open a closed file to others.
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(entryCount(dir.path()), 1u); // no temporary file is left behind

    // Through a link the linked file gets the content; the link stays.
    fs::create_symlink(target, dir / "link");
    ASSERT_TRUE(writeFileReplacing(dir / "link", "third", 5));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(readFile(target), "third");

    // Neither a missing parent folder nor a folder as target can be written.
    EXPECT_FALSE(writeFileReplacing(dir / "missing" / "x", "x", 1));
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(writeFileReplacing(dir / "folder", "x", 1));
    // data.bin, link and folder: the two failed writes left no temporary file either.
    EXPECT_EQ(entryCount(dir.path()), 3u);
}

TEST(FileSystem, CopyReplacesOnlyWhenAsked)
{
    korr::testing::TempDir dir;
    writeFile(dir / "a", "alpha");
    writeFile(dir / "b", "beta");
    // An unusual mode, so that the new copy below shows whether the source's permissions came
    // along.
    chmod((dir / "a").c_str(), 0640);
    EXPECT_FALSE(copyFile(dir / "a", dir / "b", false));
    EXPECT_EQ(lastError(), ERROR_FILE_EXISTS);
    // The refused copy must not have touched the target, not even truncated it.
    EXPECT_EQ(readFile(dir / "b"), "beta");
    ASSERT_TRUE(copyFile(dir / "a", dir / "b", true));
    EXPECT_EQ(readFile(dir / "b"), "alpha");
    ASSERT_TRUE(copyFile(dir / "a", dir / "c", false));
    EXPECT_EQ(readFile(dir / "c"), "alpha");
    EXPECT_EQ(modeOf(dir / "c"), 0640u);
    EXPECT_FALSE(copyFile(dir / "missing", dir / "d", true));
    // a, b and c only: a missing source must not leave an empty d, even with replacing allowed.
    EXPECT_EQ(entryCount(dir.path()), 3u);
}

TEST(FileSystem, MoveReplacesAndCrossesFileSystems)
{
    korr::testing::TempDir dir;
    writeFile(dir / "a", "alpha");
    writeFile(dir / "b", "beta");
    ASSERT_TRUE(moveReplacing(dir / "a", dir / "b"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readFile(dir / "b"), "alpha");

    // /dev/shm is a separate file system on most machines.
    struct stat here
    {
    }, there{};
    // Equal st_dev values mean one file system, where a plain rename would do and the crossing
    // would go untested.
    if (stat("/dev/shm", &there) != 0 || stat(dir.path().c_str(), &here) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const fs::path other = fs::path("/dev/shm") / ("korr-move-" + std::to_string(getpid()));
    // rename cannot cross file systems, so here the content has to be copied and the source
    // removed. The process id in the target's name keeps parallel runs apart.
    ASSERT_TRUE(moveReplacing(dir / "b", other));
    EXPECT_FALSE(fs::exists(dir / "b"));
    EXPECT_EQ(readFile(other), "alpha");
    fs::remove(other);
}

TEST(FileSystem, MoveWithoutReplacingLeavesEveryTargetAlone)
{
    korr::testing::TempDir dir;
    writeFile(dir / "a", "alpha");
    writeFile(dir / "b", "beta");
    fs::create_directories(dir / "full" / "inner");
    fs::create_directories(dir / "empty");
    struct Case
    {
        const char* from;
        const char* to;
    };
    // A plain rename would replace the file and the empty folder.
    for (const Case& c : {Case{"a", "b"}, Case{"full", "empty"}, Case{"a", "full"}}) {
        SCOPED_TRACE(c.to);
        // Three kinds of taken target: a file, an empty folder and a folder with content. Each
        // must be refused with the same error.
        EXPECT_FALSE(moveNoReplace(dir / c.from, dir / c.to));
        EXPECT_EQ(lastError(), ERROR_ALREADY_EXISTS);
    }
    EXPECT_EQ(readFile(dir / "a"), "alpha");
    EXPECT_EQ(readFile(dir / "b"), "beta");
    EXPECT_TRUE(fs::is_directory(dir / "full" / "inner"));
    EXPECT_TRUE(fs::is_empty(dir / "empty"));

    // With a free target on the same file system, a folder moves with everything in it.
    ASSERT_TRUE(moveNoReplace(dir / "full", dir / "moved"));
    EXPECT_TRUE(fs::is_directory(dir / "moved" / "inner"));
    EXPECT_FALSE(moveNoReplace(dir / "missing", dir / "c"));
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);

    struct stat here
    {
    }, there{};
    if (stat("/dev/shm", &there) != 0 || stat(dir.path().c_str(), &here) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const fs::path other = fs::path("/dev/shm") / ("korr-noreplace-" + std::to_string(getpid()));
    // The target is taken first, so the refusal to replace is also tried where a rename is
    // impossible and the content would have to be copied.
    writeFile(other, "kept");
    EXPECT_FALSE(moveNoReplace(dir / "a", other));
    EXPECT_EQ(readFile(other), "kept");
    EXPECT_EQ(readFile(dir / "a"), "alpha");
    fs::remove(other);
    // The name was freed just above, so the same move must now succeed and take the source away.
    ASSERT_TRUE(moveNoReplace(dir / "a", other));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(readFile(other), "alpha");
    fs::remove(other);
    // A folder across file systems is left to the caller.
    EXPECT_FALSE(moveNoReplace(dir / "moved", other));
    EXPECT_EQ(lastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(fs::is_directory(dir / "moved" / "inner"));
}

namespace {

// Sets or clears a folder's immutable flag (which even root cannot unlink
// through); false where the file system or the caller cannot.
bool setImmutable(const fs::path& folder, bool on)
{
    // The flag is changed through an open descriptor; O_DIRECTORY makes the open fail on anything
    // but a folder.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first because setting replaces the whole set, and the folder's
    // other flags must stay. If the read fails, the && below keeps the unread value from being
    // written back.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

} // namespace

TEST(FileSystem, AMoveAcrossFileSystemsWhoseSourceCannotGoLeavesNoCopy)
{
    korr::testing::TempDir dir;
    struct stat here
    {
    }, there{};
    if (stat("/dev/shm", &there) != 0 || stat(dir.path().c_str(), &here) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    fs::create_directories(dir / "locked");
    writeFile(dir / "locked" / "a", "alpha");
    // An immutable folder lets none of its entries be removed, so the file can be read and copied
    // but not deleted. That is the one step of the move meant to fail.
    if (!setImmutable(dir / "locked", true))
        GTEST_SKIP() << "no immutable folders here";
    const fs::path other = fs::path("/dev/shm") / ("korr-locked-" + std::to_string(getpid()));
    // Results are stored and checked only at the end. A failed assertion before the flag is
    // cleared would leave a folder that cannot be deleted with the rest of the temporary folder.
    const bool moved = moveNoReplace(dir / "locked" / "a", other);
    const std::uint32_t error = lastError();
    setImmutable(dir / "locked", false);
    // Looked up before the clean-up below, which removes any leftover from /dev/shm whether or not
    // the test passes.
    const bool copyLeft = fs::exists(other);
    fs::remove(other);
    EXPECT_FALSE(moved);
    EXPECT_NE(error, 0u);
    EXPECT_FALSE(copyLeft);
    EXPECT_EQ(readFile(dir / "locked" / "a"), "alpha");
}

TEST(FileSystem, DefaultPermissionsComeFromTheUmask)
{
    // Files start from 0666 and folders from 0777: without 027 that leaves 0640 and 0750. Both
    // entries are first given tighter modes, so the reset has to add bits.
    UmaskScope mask(027);
    korr::testing::TempDir dir;
    writeFile(dir / "f", "");
    chmod((dir / "f").c_str(), 0400);
    fs::create_directory(dir / "d");
    chmod((dir / "d").c_str(), 0700);
    ASSERT_TRUE(resetPermissionsToDefault(dir / "f"));
    ASSERT_TRUE(resetPermissionsToDefault(dir / "d"));
    EXPECT_EQ(modeOf(dir / "f"), 0640u);
    EXPECT_EQ(modeOf(dir / "d"), 0750u);
}

TEST(FileSystem, DeleteRemovesFilesOnly)
{
    korr::testing::TempDir dir;
    writeFile(dir / "f", "");
    fs::create_directory(dir / "d");
    EXPECT_TRUE(deleteFile(dir / "f"));
    EXPECT_FALSE(fs::exists(dir / "f"));
    // An empty folder is the telling case, since a general remove would delete it.
    EXPECT_FALSE(deleteFile(dir / "d"));
    EXPECT_TRUE(fs::is_directory(dir / "d"));
    EXPECT_FALSE(deleteFile(dir / "f"));
}

TEST(FileSystem, TrashKeepsTheFileAndWhereItCameFrom)
{
    korr::testing::TempDir dir;
    // The trash is moved below the test's folder, so the user's own trash stays untouched. The
    // data folder does not exist yet, so moveToTrash has to make it and the folders inside.
    DataHomeScope home(dir / "data");
    fs::create_directories(dir / "work" / "sub");
    writeFile(dir / "work" / "my file.cal", "one");
    // The same name from another folder, to force a clash inside the trash.
    writeFile(dir / "work" / "sub" / "my file.cal", "two");

    ASSERT_TRUE(moveToTrash((dir / "work" / "my file.cal").string()));
    ASSERT_TRUE(moveToTrash((dir / "work" / "sub" / "my file.cal").string()));
    EXPECT_FALSE(fs::exists(dir / "work" / "my file.cal"));

    const fs::path trash = dir / "data" / "Trash";
    EXPECT_EQ(readFile(trash / "files" / "my file.cal"), "one");
    // The second file of that name gets ".2" appended to the full name, and its info record must
    // carry the same name so that the pair stays matched.
    EXPECT_EQ(readFile(trash / "files" / "my file.cal.2"), "two");
    std::string info = readFile(trash / "info" / "my file.cal.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    // The record holds the original full path, with the space written as %20 and the slashes left
    // as they are.
    EXPECT_NE(info.find((dir / "work").string() + "/my%20file.cal\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
    EXPECT_TRUE(fs::exists(trash / "info" / "my file.cal.2.trashinfo"));

    EXPECT_FALSE(moveToTrash((dir / "work" / "missing").string()));
    // A relative path is refused.
    EXPECT_FALSE(moveToTrash("relative"));
    EXPECT_EQ(entryCount(trash / "info"), 2u); // failed attempts leave no record
}

TEST(FileSystem, DriveTypeOfTheFileSystemThatHoldsThePath)
{
    korr::testing::TempDir dir;
    // Without a leading slash the path names no fixed place, so the type is unknown and the
    // current folder is not consulted.
    EXPECT_EQ(driveType("relative/path"), DRIVE_UNKNOWN);
    DriveType here = driveType(dir.path());
    EXPECT_NE(here, DRIVE_NO_ROOT_DIR);
    // Neither "not" nor "there" exists, so the answer has to come from the nearest folder above
    // that does.
    EXPECT_EQ(driveType((dir / "not" / "there").string()), here);

    struct statfs fs
    {};
    // Checked only where /dev/shm exists and reports this type; on other machines the check is
    // passed over without a skip.
    if (statfs("/dev/shm", &fs) == 0 && fs.f_type == 0x01021994) {
        EXPECT_EQ(driveType("/dev/shm"), DRIVE_RAMDISK);
    }
}

TEST(FileSystem, APrivateFolderIsARealFolderOfOurOwn)
{
    // plant puts something at place before the call, with elsewhere as a possible link target; ok
    // tells whether ensurePrivateFolder should accept what it finds.
    struct Case
    {
        const char* what;
        std::function<void(const fs::path& place, const fs::path& elsewhere)> plant;
        bool ok;
    };
    const Case cases[] = {
        {"missing: made", [](const fs::path&, const fs::path&) {}, true},
        {"ours and open to others: closed",
         [](const fs::path& place, const fs::path&) {
             fs::create_directory(place);
             fs::permissions(place, fs::perms::all);
         },
         true},
        {"a link to a folder",
         [](const fs::path& place, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, place);
         },
         false},
        {"a file", [](const fs::path& place, const fs::path&) { writeFile(place, "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::TempDir dir;
        const fs::path place = dir / "private";
        const fs::path elsewhere = dir / "elsewhere";
        fs::create_directory(elsewhere);
        // Set explicitly because the umask narrows the mode given at creation. Starting from 0777,
        // any change made through the link would show at the end.
        fs::permissions(elsewhere, fs::perms::all);
        c.plant(place, elsewhere);
        EXPECT_EQ(ensurePrivateFolder(place.string()), c.ok);
        if (c.ok) {
            // symlink_status does not follow links, so a link to a folder would not pass as a
            // folder here.
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(place)));
            EXPECT_EQ(modeOf(place), 0700u);
        } else {
            EXPECT_EQ(lastError(), std::uint32_t(ERROR_ACCESS_DENIED));
        }
        EXPECT_EQ(modeOf(elsewhere), 0777u) << "a link's target is never changed";
    }
}
