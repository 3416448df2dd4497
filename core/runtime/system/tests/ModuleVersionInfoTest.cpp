// The running program's version as the build set it; every other file reads
// as having no version information.
#include "core/runtime/system/ModuleVersionInfo.h"

#include "core/runtime/files/Files.h"

#include "testing/TestSupport.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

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

// The running program's build date is its commit's, as a date and a time;
// no other file and no other key has one.
TEST(ModuleVersionInfo, TheRunningProgramCarriesItsBuildDate)
{
    const ModuleVersionInfo running;
    const std::string date = running.stringValue(korr::String("BuildDateTime")).toUtf8();
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2})"))) << date;
    EXPECT_TRUE(running.stringValue(korr::String("LegalCopyright")).empty());
    EXPECT_TRUE(ModuleVersionInfo(std::filesystem::path("/bin/sh"))
                    .stringValue(korr::String("BuildDateTime"))
                    .empty());
}

// The build's script: the date of SOURCE_DATE_EPOCH when it is given, in
// UTC, as the header's one definition.
TEST(ModuleVersionInfo, TheBuildDateScriptWritesTheGivenDate)
{
    korr::testing::TempDir dir;
    const struct
    {
        const char* epoch;
        const char* date;
    } cases[] = {{"0", "1970-01-01 00:00"}, {"1798761599", "2026-12-31 23:59"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.epoch);
        const std::filesystem::path header = dir / "BuildDateStamp.h";
        const std::string command = std::string("SOURCE_DATE_EPOCH=") + c.epoch + " \"" +
                                    KORR_CMAKE_COMMAND + "\" -DSOURCE_DIR=/nonexistent -DOUTPUT=\"" +
                                    header.string() + "\" -P \"" KORR_BUILD_DATE_SCRIPT "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_NE(korr::testing::readFile(header).find(std::string("#define KORR_BUILD_DATE_TIME \"") +
                                                       c.date + "\"\n"),
                  std::string::npos)
            << korr::testing::readFile(header);
    }
}

} // namespace

TEST(ModuleVersionInfo, VersionTextIsTheFourNumbersInDecimal)
{
    EXPECT_EQ(korr::ModuleVersionInfo::versionText({4, 10, 0, 123}), "4.10.0.123");
    EXPECT_EQ(korr::ModuleVersionInfo::versionText({0, 0, 0, 0}), "0.0.0.0");
}
