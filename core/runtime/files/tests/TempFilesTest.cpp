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

TEST(TempFiles, TheFolderIsPrivateAndFilesAreNew)
{
    tempfilestest::TmpDirScope scope;
    EXPECT_EQ(korr::tempFolderName(), korr::String("VELLORA-E0AEAD016078"));
    const korr::String folder = korr::tempFolder();
    EXPECT_EQ(folder, korr::testing::pathText(scope.dir / "VELLORA-E0AEAD016078"));
    struct stat st
    {};
    ASSERT_EQ(stat(folder.toStdString().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const korr::String a = korr::newTempFileName(korr::String("DiskBufferedChannel"));
    const korr::String b = korr::newTempFileName(korr::String("DiskBufferedChannel"));
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a.toStdString()).parent_path(), fs::path(folder.toStdString()));
    EXPECT_EQ(fs::path(a.toStdString()).filename().string().rfind("Dis", 0), 0u);
    EXPECT_EQ(fs::file_size(a.toStdString()), 0u);
}

TEST(TempFiles, ALinkInPlaceOfTheFolderIsNotFollowed)
{
    tempfilestest::TmpDirScope scope;
    fs::create_directory(scope.dir / "elsewhere");
    fs::create_directory_symlink(scope.dir / "elsewhere", scope.dir / "VELLORA-E0AEAD016078");
    const korr::String folder = korr::tempFolder();
    EXPECT_EQ(folder, korr::testing::pathText(scope.dir / ("VELLORA-E0AEAD016078-" +
                                                           std::to_string(geteuid()))));
    const korr::String file = korr::newTempFileName(korr::String("abc"));
    EXPECT_TRUE(fs::is_empty(scope.dir / "elsewhere"));
    EXPECT_EQ(fs::path(file.toStdString()).parent_path(), fs::path(folder.toStdString()));

    // Both names taken by links: no folder, and no file name.
    fs::create_directory_symlink(scope.dir / "elsewhere",
                                 scope.dir / ("VELLORA-E0AEAD016078-" + std::to_string(geteuid()) +
                                              "x"));
    fs::remove_all(folder.toStdString());
    fs::create_directory_symlink(scope.dir / "elsewhere", folder.toStdString());
    EXPECT_TRUE(korr::tempFolder().empty());
    EXPECT_THROW(korr::newTempFileName(korr::String("abc")), korr::Exception);
}
