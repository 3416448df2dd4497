// The program's temporary folder and file names.
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/TempFiles.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tempfilestest {

// TMPDIR pointed at a fresh folder for the scope.
struct TmpDirScope
{
    korr::testing::TempDir dir;
    std::string old;
    bool had = false;
    TmpDirScope()
    {
        if (const char* v = std::getenv("TMPDIR"))
            old = v, had = true;
        setenv("TMPDIR", dir.path().c_str(), 1);
    }
    ~TmpDirScope()
    {
        if (had)
            setenv("TMPDIR", old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

} // namespace tempfilestest

namespace tempfilestest {

const std::string kUserFolder =
    "TXTMP-875D762O-V4IV-4a43-RO58-V2EZ371OV86U-" + std::to_string(geteuid());

unsigned modeOf(const std::string& path)
{
    struct stat st
    {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

void expectNoName(const char* what)
{
    for (const char* name : {"rawlog", "rawsetup"}) {
        try {
            korr::tempFilePath(korr::String(name));
            ADD_FAILURE() << what << ": a name was made";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String("Failed to generate temporary file name")) << what;
        }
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
    EXPECT_EQ(run.filename().string().rfind("run-", 0), 0u);
    EXPECT_EQ(tempfilestest::modeOf(run.parent_path().string()), 0700u);
    EXPECT_EQ(tempfilestest::modeOf(run.string()), 0700u);
    EXPECT_EQ(korr::tempFolder(), folder) << "one folder for the whole run";

    const korr::String a = korr::newTempFileName(korr::String("DiskBufferedChannel"));
    const korr::String b = korr::newTempFileName(korr::String("DiskBufferedChannel"));
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a.toStdString()).parent_path(), run);
    EXPECT_EQ(fs::path(a.toStdString()).filename().string().rfind("Dis", 0), 0u);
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
    EXPECT_TRUE(korr::tempFolder().empty());
    tempfilestest::expectNoName("user folder is a link");
    EXPECT_THROW(korr::newTempFileName(korr::String("abc")), korr::Exception);
    EXPECT_TRUE(fs::is_empty(scope.dir / "elsewhere"));

    // The run's folder taken by a link inside a good user folder.
    fs::remove(user);
    const fs::path run(korr::tempFolder().toStdString());
    ASSERT_FALSE(run.empty());
    fs::remove(run);
    fs::create_directory_symlink(scope.dir / "elsewhere", run);
    EXPECT_TRUE(korr::tempFolder().empty());
    tempfilestest::expectNoName("run folder is a link");
    EXPECT_TRUE(fs::is_empty(scope.dir / "elsewhere"));
}

TEST(TempFiles, ANameThatLeavesTheFolderIsRefused)
{
    tempfilestest::TmpDirScope scope;
    for (const char* name : {"../rawlog", "a/b", "/tmp/x"})
        EXPECT_THROW(korr::tempFilePath(korr::String(name)), korr::Exception) << name;
    EXPECT_TRUE(fs::is_empty(fs::path(korr::tempFolder().toStdString())));
}
