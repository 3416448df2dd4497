// The program's temporary folder and file names.
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/TempFiles.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tempfilestest {

// TMPDIR pointed at a fresh folder for the scope.
struct TmpDirScope
{
    korr::testing::TempDir dir;
    std::string old;
    // Tells a TMPDIR that was unset from one set to an empty text, which must be restored
    // differently.
    bool had = false;
    TmpDirScope()
    {
        // The value is copied before setenv runs, because the pointer from getenv may not stay
        // valid once the variable changes.
        if (const char* v = std::getenv("TMPDIR"))
            old = v, had = true;
        setenv("TMPDIR", dir.path().c_str(), 1);
    }
    ~TmpDirScope()
    {
        // This body runs before the member dir is destroyed, so TMPDIR no longer names the folder
        // when that goes away.
        if (had)
            setenv("TMPDIR", old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

} // namespace tempfilestest

namespace tempfilestest {

// The folder expected directly under TMPDIR. The effective user id ends its name, so user 1000
// gets a name ending in "-1000" and users sharing a TMPDIR do not collide.
const std::string kUserFolder =
    "TXTMP-875D762O-V4IV-4a43-RO58-V2EZ371OV86U-" + std::to_string(geteuid());

unsigned modeOf(const std::string& path)
{
    struct stat st
    {};
    // lstat reports on a link itself, not on its target. If it fails, the zeroed st gives mode 0
    // besides the recorded failure.
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    // Keeps the nine permission bits and drops the file type, so a private folder compares equal
    // to 0700.
    return st.st_mode & 0777;
}

void expectNoName(const char* what)
{
    // Both ways of making a name must throw the same message. A call that returns is recorded as a
    // failure and the checks go on; `what` tells which situation was being tested.
    for (const char* name : {"rawlog", "rawsetup"}) {
        try {
            korr::tempFilePath(korr::String(name));
            ADD_FAILURE() << what << ": a name was made";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String("Failed to generate temporary file name")) << what;
        }
    }
    try {
        korr::newTempFileName(korr::String("abc"));
        ADD_FAILURE() << what << ": a file was made";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), korr::String("Failed to generate temporary file name")) << what;
    }
}

} // namespace tempfilestest

TEST(TempFiles, TheRunFolderIsPrivateAndFilesAreNew)
{
    tempfilestest::TmpDirScope scope;
    EXPECT_EQ(korr::tempFolderName(), korr::String("TXTMP-875D762O-V4IV-4a43-RO58-V2EZ371OV86U"));
    const korr::String folder = korr::tempFolder();
    const fs::path run(folder.toStdString());
    EXPECT_EQ(run.parent_path(), scope.dir / tempfilestest::kUserFolder);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with".
    EXPECT_EQ(run.filename().string().rfind("run-", 0), 0u);
    EXPECT_EQ(tempfilestest::modeOf(run.parent_path().string()), 0700u);
    EXPECT_EQ(tempfilestest::modeOf(run.string()), 0700u);
    EXPECT_EQ(korr::tempFolder(), folder) << "one folder for the whole run";

    const korr::String a = korr::newTempFileName(korr::String("DiskBufferedChannel"));
    const korr::String b = korr::newTempFileName(korr::String("DiskBufferedChannel"));
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a.toStdString()).parent_path(), run);
    // Only the first three characters of the prefix go into this kind of name, while tempFilePath
    // below keeps the whole of "rawlog".
    EXPECT_EQ(fs::path(a.toStdString()).filename().string().rfind("Dis", 0), 0u);
    // The file already exists, empty, when the name is returned, which keeps the name taken.
    EXPECT_EQ(fs::file_size(a.toStdString()), 0u);

    const korr::String log = korr::tempFilePath(korr::String("rawlog"));
    const korr::String again = korr::tempFilePath(korr::String("rawlog"));
    EXPECT_NE(log, again);
    for (const korr::String& path : {log, again}) {
        const fs::path p(path.toStdString());
        EXPECT_EQ(p.parent_path(), run);
        EXPECT_EQ(p.filename().string().rfind("rawlog", 0), 0u);
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_EQ(tempfilestest::modeOf(p.string()), 0600u);
    }

    // Removed while the program runs (the main frame's clean-up): made again.
    fs::remove_all(scope.dir / tempfilestest::kUserFolder);
    // The run keeps its path: the same folder is made anew, so paths built from the earlier result
    // still point into it.
    EXPECT_EQ(korr::tempFolder(), folder);
    EXPECT_TRUE(fs::is_directory(run));
}

TEST(TempFiles, LinksInPlaceOfTheFoldersAreNotFollowed)
{
    tempfilestest::TmpDirScope scope;
    fs::create_directory(scope.dir / "elsewhere");
    const fs::path user = scope.dir / tempfilestest::kUserFolder;

    // The user's folder taken by a link.
    fs::create_directory_symlink(scope.dir / "elsewhere", user);
    // Failure to get a folder is reported as an empty string here, while the functions that make
    // file names throw.
    EXPECT_TRUE(korr::tempFolder().empty());
    tempfilestest::expectNoName("user folder is a link");
    EXPECT_THROW(korr::newTempFileName(korr::String("abc")), korr::Exception);
    // Nothing may have been created through the link before the refusal.
    EXPECT_TRUE(fs::is_empty(scope.dir / "elsewhere"));

    // The run's folder taken by a link inside a good user folder.
    fs::remove(user);
    // The link is gone, so this call makes a real user folder with a run folder in it. The run
    // folder is still empty, which lets the plain remove below succeed.
    const fs::path run(korr::tempFolder().toStdString());
    ASSERT_FALSE(run.empty());
    fs::remove(run);
    fs::create_directory_symlink(scope.dir / "elsewhere", run);
    EXPECT_TRUE(korr::tempFolder().empty());
    tempfilestest::expectNoName("run folder is a link");
    EXPECT_TRUE(fs::is_empty(scope.dir / "elsewhere"));
}

TEST(TempFiles, FoldersOpenToOthersAreClosed)
{
    tempfilestest::TmpDirScope scope;
    const fs::path user = scope.dir / tempfilestest::kUserFolder;
    fs::create_directory(user);
    // Set explicitly because the umask may have narrowed the mode at creation. A folder of the
    // user's own with mode 0777 is tightened to 0700 and used, unlike a link, which is refused.
    fs::permissions(user, fs::perms::all);
    const fs::path run(korr::tempFolder().toStdString());
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(tempfilestest::modeOf(user.string()), 0700u);

    // Mode 0744 on the run folder, changed after its first use: the next call has to check the
    // folder again and not just return a remembered path.
    fs::permissions(run, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(korr::tempFolder().toStdString(), run.string());
    EXPECT_EQ(tempfilestest::modeOf(run.string()), 0700u);
}

TEST(TempFiles, ANameThatLeavesTheFolderIsRefused)
{
    tempfilestest::TmpDirScope scope;
    for (const char* name : {"../rawlog", "a/b", "/tmp/x"})
        EXPECT_THROW(korr::tempFilePath(korr::String(name)), korr::Exception) << name;
    // The refused names left no file in the run folder either.
    EXPECT_TRUE(fs::is_empty(fs::path(korr::tempFolder().toStdString())));
}

namespace tempfilestest {

// A helper process that makes its own run folder with one file, reports the
// folder through a pipe and waits until told to delete it.
struct OtherRun
{
    pid_t pid = -1;
    // Write end of the pipe the helper waits on; finish() uses it once and closes it.
    int toChild = -1;
    // Stays empty if the helper ends before it reports, so callers check it first.
    std::string folder;

    OtherRun()
    {
        // `up` carries the folder name from the helper to the test, `down` the signal to go on.
        int up[2], down[2];
        EXPECT_EQ(pipe(up), 0);
        EXPECT_EQ(pipe(down), 0);
        pid = fork();
        if (pid == 0) {
            // The helper drops the ends it does not use. If it kept down[1], its own read below
            // would never see the end of the pipe when the test process dies.
            close(up[0]);
            close(down[1]);
            const std::string run = korr::tempFolder().toStdString();
            // A file in the folder gives the test something that must survive its own clean-up.
            korr::newTempFileName(korr::String("oth"));
            const std::string line = run + "\n";
            if (write(up[1], line.data(), line.size()) < 0)
                _exit(2);
            char c = 0;
            // Blocks until finish() sends a byte; end of pipe or an error ends the helper with
            // status 3.
            if (read(down[0], &c, 1) != 1)
                _exit(3);
            // _exit skips destructors and exit handlers, so the helper does not run the parent's
            // test clean-up, such as removing the shared TMPDIR folder.
            _exit(korr::deleteTempFolder() ? 0 : 1);
        }
        // Without this close the loop below would wait forever if the helper died before sending
        // its line.
        close(up[1]);
        close(down[0]);
        toChild = down[1];
        char c = 0;
        while (read(up[0], &c, 1) == 1 && c != '\n')
            folder += c;
        close(up[0]);
    }
    // Lets the helper delete its folder; its exit status.
    int finish()
    {
        // The byte has to be sent before waitpid, or the two processes would wait for each other.
        // Returns 0 when the folder was deleted, 1 to 3 for the helper's failures and -1 if a
        // signal ended it. Call it once.
        EXPECT_EQ(write(toChild, "x", 1), 1);
        close(toChild);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace tempfilestest

TEST(TempFiles, DeletingTheFolderLeavesOtherRunsAlone)
{
    tempfilestest::TmpDirScope scope;
    const fs::path user = scope.dir / tempfilestest::kUserFolder;
    const fs::path mine(korr::tempFolder().toStdString());
    korr::newTempFileName(korr::String("abc"));

    tempfilestest::OtherRun other;
    ASSERT_FALSE(other.folder.empty());
    EXPECT_NE(fs::path(other.folder), mine) << "a forked child has a folder of its own";
    EXPECT_EQ(fs::path(other.folder).parent_path(), user);

    // The user folder still holds the helper's run folder at this point, so only this run's part
    // may go.
    EXPECT_TRUE(korr::deleteTempFolder());
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_FALSE(fs::is_empty(other.folder)) << "the other run's file stays";

    EXPECT_EQ(other.finish(), 0);
    EXPECT_FALSE(fs::exists(user)) << "the last run takes the empty user folder with it";

    // A later temporary file makes the folder again.
    const korr::String again = korr::newTempFileName(korr::String("abc"));
    EXPECT_TRUE(fs::exists(again.toStdString()));
    EXPECT_TRUE(korr::deleteTempFolder());
}

TEST(TempFiles, DeletingNeverFollowsLinks)
{
    tempfilestest::TmpDirScope scope;
    const fs::path outside = scope.dir / "outside";
    fs::create_directories(outside / "sub");
    std::ofstream(outside / "keep.txt") << "x";
    std::ofstream(outside / "sub" / "keep.txt") << "x";

    // Links planted inside the run's folder are removed as links.
    const fs::path run(korr::tempFolder().toStdString());
    fs::create_directories(run / "nested");
    std::ofstream(run / "nested" / "f.tmp") << "x";
    fs::create_directory_symlink(outside, run / "dirlink");
    fs::create_symlink(outside / "keep.txt", run / "nested" / "filelink");
    // Deletion descends into the real folder "nested" but takes both links away as entries,
    // leaving their targets as they were.
    EXPECT_TRUE(korr::deleteTempFolder());
    EXPECT_FALSE(fs::exists(run));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "sub" / "keep.txt"));

    // The run's folder itself replaced by a link: nothing behind it goes.
    const fs::path again(korr::tempFolder().toStdString());
    fs::remove(again);
    fs::create_directory_symlink(outside, again);
    // With a link at the run folder's path the call reports false and leaves even the link in
    // place.
    EXPECT_FALSE(korr::deleteTempFolder());
    EXPECT_TRUE(fs::is_symlink(again));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    fs::remove(again);
}

TEST(TempFiles, AnotherUsersFolderIsRefused)
{
    // chown to another user normally needs root, so other accounts skip the test.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the right to give a folder to another user";
    tempfilestest::TmpDirScope scope;
    const fs::path user = scope.dir / tempfilestest::kUserFolder;
    const fs::path run(korr::tempFolder().toStdString());
    std::ofstream(run / "theirs.tmp") << "x";

    // The run's folder handed to another user: neither used nor deleted.
    ASSERT_EQ(chown(run.c_str(), 4321, 4321), 0);
    EXPECT_TRUE(korr::tempFolder().empty());
    EXPECT_FALSE(korr::deleteTempFolder());
    EXPECT_TRUE(fs::exists(run / "theirs.tmp"));
    // Clears the run folder so that the last check can tell whether anything new was made in the
    // user folder.
    fs::remove_all(run);

    // The user's folder planted by another user.
    ASSERT_EQ(chown(user.c_str(), 4321, 4321), 0);
    // Ownership is checked at the upper level too: a user folder owned by id 4321 is refused,
    // although root could write to it.
    EXPECT_TRUE(korr::tempFolder().empty());
    EXPECT_THROW(korr::newTempFileName(korr::String("abc")), korr::Exception);
    EXPECT_TRUE(fs::is_empty(user));
}
