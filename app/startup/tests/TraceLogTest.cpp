#include "app/startup/TraceLog.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace fs = std::filesystem;
using korr::String;

namespace {

void makeFile(const fs::path& p, std::uintmax_t size, std::chrono::hours age)
{
    {
        std::ofstream out(p, std::ios::binary);
    }
    fs::resize_file(p, size);
    fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

class TraceLogFolder : public ::testing::Test
{
protected:
    void SetUp() override { korr::setRoamingDataOverride(String(dir.path().wstring())); }
    void TearDown() override { korr::setRoamingDataOverride(String()); }
    korr::testing::TempDir dir;
};

} // namespace

TEST_F(TraceLogFolder, LogFileNamesAreStampedAndNew)
{
    String name = korr::logging::makeLogFileName();
    fs::path p(name.toStdWString());
    EXPECT_EQ(p.parent_path(), dir.path() / "KORR" / "TXv4" / "log");
    std::smatch m;
    std::string file = p.filename().string();
    ASSERT_TRUE(std::regex_match(file, m, std::regex(R"(\d{8}T\d{6}-(\d+)\.log)"))) << file;
    EXPECT_EQ(std::stoul(m[1]) & ~0x2710ul, 0u);
    // While the name exists, another n is tried.
    std::ofstream(p).put('x');
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(korr::logging::makeLogFileName(), name);
}

TEST_F(TraceLogFolder, OldAndLargeLogFilesAreDeleted)
{
    fs::path folder = dir.path();
    struct Case
    {
        const char* name;
        std::uintmax_t size;
        int hours;
        bool kept;
    } cases[] = {
        {"exact4mb.log", 0x400000, 3 * 24, true},
        {"over4mb.log", 0x400001, 3 * 24, false},
        {"young.log", 10, 14 * 24 + 23, true},
        {"old.log", 10, 15 * 24 + 1, false},
        {"old.txt", 10, 40 * 24, true}, // only *.log files
    };
    for (const auto& c : cases)
        makeFile(folder / c.name, c.size, std::chrono::hours(c.hours));
    korr::logging::DeleteOldLogFiles(String(folder.wstring()));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), c.kept) << c.name;
}
