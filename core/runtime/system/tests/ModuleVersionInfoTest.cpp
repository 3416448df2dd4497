// The running program's version as the build set it; every other file reads
// as having no version information.
#include "core/runtime/system/ModuleVersionInfo.h"

#include "core/runtime/files/Files.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>

using korr::ModuleVersionInfo;

namespace {

TEST(ModuleVersionInfo, TheRunningProgramHasTheBuildsVersionOtherFilesNone)
{
    const ModuleVersionInfo running;
    EXPECT_TRUE(running.isValid());
    EXPECT_EQ(running.fileVersionText(), KORR_EXPECTED_VERSION);

    // The program's file by its path, also through a link to it.
    const std::filesystem::path program = korr::executablePath().toUtf8();
    const std::filesystem::path link =
        std::filesystem::temp_directory_path() / "module-version-link";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(program, link);
    for (const std::filesystem::path& path : {program, link}) {
        SCOPED_TRACE(path.string());
        const ModuleVersionInfo info(path);
        EXPECT_TRUE(info.isValid());
        EXPECT_EQ(info.fileVersion(), running.fileVersion());
    }
    std::filesystem::remove(link);

    ModuleVersionInfo other(program);
    for (const std::filesystem::path& path :
         {std::filesystem::path("/bin/sh"), std::filesystem::path("/no/such/file"),
          std::filesystem::path()}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(other.read(path)); // forgets what it read before
        EXPECT_FALSE(other.isValid());
        EXPECT_EQ(other.fileVersion(), (std::array<unsigned, 4>{0, 0, 0, 0}));
        EXPECT_TRUE(other.fileVersionText().empty());
    }
}

} // namespace

TEST(ModuleVersionInfo, VersionTextIsTheFourNumbersInDecimal)
{
    EXPECT_EQ(korr::ModuleVersionInfo::versionText({4, 10, 0, 123}), "4.10.0.123");
    EXPECT_EQ(korr::ModuleVersionInfo::versionText({0, 0, 0, 0}), "0.0.0.0");
}
