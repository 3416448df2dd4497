// The trace log's file: its name and folder, its exclusive creation, the
// clean-up of old files, the set-up at start and the GUI library's levels.
#include "app/startup/TraceLog.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <wx/log.h>

namespace fs = std::filesystem;
using korr::String;
using namespace korr::logging;

namespace {

// Checks the trace log against real files in temporary folders: how a log file gets its name,
// which old files are deleted and what the set-up writes. The fixture redirects the roaming data
// folder into its own temporary folder, so setUpTraceLog() works there, and it holds the returned
// guard until TearDown. Where only the messages matter, CapturedLog takes the place of the
// process-wide logger and collects them in memory. Both the logger and the GUI library's log
// target are process-wide, so each test has to give them up again.
void makeFile(const fs::path& p, std::uintmax_t size, std::chrono::hours age)
{
    {
        // The inner block closes the stream before the file is resized and dated.
        std::ofstream out(p, std::ios::binary);
    }
    fs::resize_file(p, size);
    // The time is set last, because resizing changes the modification time.
    fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

// Collects the lines of the process-wide logger while it lives.
class CapturedLog
{
public:
    CapturedLog()
    {
        struct Lines : LoggerPolicy
        {
            explicit Lines(std::vector<std::string>& l) : lines(l) {}
            std::vector<std::string>& lines;
            void write(const std::string& line) override { lines.push_back(line); }
            void flush() override {}
        };
        logger.emplace(std::make_unique<Logger>(std::make_unique<Lines>(lines)));
    }
    bool has(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Declared before the logger, whose policy refers to it: members are destroyed in reverse
    // order, so the logger goes first.
    std::vector<std::string> lines;
    std::optional<ScopedGlobalLogger> logger;
};

class TraceLogFolder : public ::testing::Test
{
protected:
    void TearDown() override
    {
        traceLog.reset();
        removeWxLogTarget();
    }
    korr::testing::TempDir dir;
    // Needs the path of `dir`, so it is declared after it; the override also ends before the
    // folder is removed.
    const korr::RoamingDataOverrideScope roaming{korr::testing::pathText(dir.path())};
    // The guard of a log a test set up.
    std::unique_ptr<ScopedGlobalLogger> traceLog;
};

} // namespace

TEST(TraceLogFile, aTakenNameIsNeverTruncatedAndTheTriesAreBounded)
{
    korr::testing::TempDir dir;
    const String folder = korr::testing::pathText(dir.path());
    const String stamp = "20260102T030405";
    korr::testing::writeFile(dir / "20260102T030405-16.log", "another start's log");

    // The drawn number is taken every time: another name is found.
    String path;
    // The generator returns 16 forever, so success shows that a free name is found even when the
    // draws never change.
    auto policy = openNewLogFile(
        folder, stamp, [] { return 16u; }, path);
    ASSERT_TRUE(policy);
    EXPECT_NE(path, korr::testing::pathText(dir / "20260102T030405-16.log"));
    EXPECT_TRUE(fs::exists(path.toStdWString()));
    EXPECT_EQ(korr::testing::readFile(dir / "20260102T030405-16.log"), "another start's log");

    // With all 32 names of the second taken, creation fails in bounded time.
    int draws = 0;
    // The condition keeps the numbers whose set bits all lie in 0x2710. That mask has five bits
    // (16, 256, 512, 1024, 8192), which gives 2^5 = 32 names, from 0 to 10000.
    for (unsigned n = 0; n <= 0x2710; ++n)
        if ((n & 0x2710) == n)
            korr::testing::writeFile(dir / logFileName(stamp, n).toStdString(), "x");
    try {
        openNewLogFile(
            folder, stamp, [&] { return static_cast<unsigned>(++draws) & 0x2710; }, path);
        FAIL() << "every name was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open log file stream");
    }
    EXPECT_LE(draws, kLogFileNameTries);

    // A folder that cannot hold the file fails at once.
    draws = 0;
    // The generator yields 0 at each call and counts the calls. One draw means that the error was
    // not taken for a used name and tried again.
    EXPECT_THROW(openNewLogFile(
                     korr::testing::pathText(dir / "missing"), stamp,
                     [&] { return static_cast<unsigned>(++draws) & 0; }, path),
                 std::runtime_error);
    EXPECT_EQ(draws, 1);
}

TEST(TraceLogFile, namesCarryTheMaskedNumber)
{
    EXPECT_EQ(logFileName("20260102T030405", 0x2710), "20260102T030405-10000.log");
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(randomLogFileNumber() & ~0x2710u, 0u);
}

TEST_F(TraceLogFolder, OldAndLargeLogFilesAreDeleted)
{
    fs::path folder = dir.path();
    // Each limit is tested from both sides. 0x400000 bytes stay and one byte more goes; the files
    // for this are three days old, so only size decides. At 10 bytes only age decides: 359 hours,
    // one short of 15 days, stay and 361 go.
    struct Case
    {
        const char* name;
        std::uintmax_t size;
        int hours;
        bool kept;
    } cases[] = {
        {"exact4mb.log", 0x400000, 3 * 24, true}, {"over4mb.log", 0x400001, 3 * 24, false},
        {"young.log", 10, 14 * 24 + 23, true},    {"old.log", 10, 15 * 24 + 1, false},
        {"old.txt", 10, 40 * 24, true}, // only *.log files
    };
    for (const auto& c : cases)
        makeFile(folder / c.name, c.size, std::chrono::hours(c.hours));
    // A link is not judged by what it points to, nor deleted.
    korr::testing::TempDir elsewhere;
    // The target breaks both limits, so a clean-up that followed the link would delete something.
    makeFile(elsewhere / "target.log", 0x400001, std::chrono::hours(40 * 24));
    fs::create_symlink(elsewhere / "target.log", folder / "linked.log");
    {
        // The block ends this capture before the next one is installed.
        CapturedLog log;
        DeleteOldLogFiles(korr::testing::pathText(folder));
        EXPECT_TRUE(log.has("<Info> :Delete large log file: "));
        EXPECT_TRUE(log.has("<Info> :Delete log file: "));
        EXPECT_TRUE(log.has("<Info> :done."));
    }
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::is_symlink(folder / "linked.log"));
    EXPECT_TRUE(fs::exists(elsewhere / "target.log"));

    CapturedLog log;
    DeleteOldLogFiles(korr::testing::pathText(folder / "missing"));
    // A missing folder does not throw: the failure is the second of exactly three lines.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[1].find("<Error> :DeleteOldLogFiles: Failed to get file list"),
              std::string::npos);
}

TEST_F(TraceLogFolder, setUpOpensTheRunsLogAndRoutesTheGuiLibrarysMessages)
{
    const fs::path folder = dir.path() / "KORR" / "TXv4" / "log";
    fs::create_directories(folder);
    // Has to exist before the set-up, which does the clean-up itself; 480 hours is past the age
    // limit.
    makeFile(folder / "ancient.log", 10, std::chrono::hours(20 * 24));
    {
        // With a null logger in place the next line goes nowhere; the file is later checked not to
        // contain it.
        const ScopedGlobalLogger none(nullptr);
        logInfo("before the set-up");
    }

    traceLog = setUpTraceLog();
    const fs::path path = traceLogPath().toStdWString();
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(\d{8}T\d{6}-\d+\.log)")))
        << path;
    wxLogWarning("the library warns");
    wxLogStatus("a status text");
    logError("an error line");
    // Error lines reach the file at once.
    const std::string text = korr::testing::readFile(path);
    EXPECT_EQ(text.find("before the set-up"), std::string::npos);
    // rfind from position 0 tests a prefix: the file must begin with this text.
    EXPECT_EQ(text.rfind("0000000 < ", 0), 0u) << text.substr(0, 80);
    for (const char* expected :
         {"<Info> :Deleting old log files...", "<Info> :Delete log file: ", "<Info> :done.",
          "<Info> :Listing currently loaded modules...", "<Warning> :", "the library warns",
          "<Debug> :", "a status text", "<Error> :an error line\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_FALSE(fs::exists(folder / "ancient.log"));
}

namespace {

// The current UTC time as the log file names write it.
std::string utcStampNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &tm);
    return text;
}

// Sets the process's time zone while it lives, then restores the earlier value, or removes the
// variable when there was none. Each change is followed by tzset(), which makes the C library read
// the variable again.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char* zone)
    {
        // Copied into a string, since the pointer from getenv may not survive the following
        // setenv.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneScope()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

} // namespace

TEST_F(TraceLogFolder, theNameIsInUtcAndANewFolderIsTheUsersAlone)
{
    // Fourteen hours east of UTC: a local time stamp cannot pass for UTC.
    TimeZoneScope zone("XYZ-14");
    const std::string before = utcStampNow();
    traceLog = setUpTraceLog();
    const std::string after = utcStampNow();
    const fs::path path = traceLogPath().toStdWString();
    // The first 15 characters are the stamp: eight digits, "T", six digits. With fixed widths,
    // text order is time order, so the stamp can be compared as a string with the times taken
    // before and after.
    const std::string stamp = path.filename().string().substr(0, 15);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
    using fs::perms;
    // The test made neither the folder nor the file, so both have the permissions the set-up gave
    // them; no group or other bit may be set.
    for (const fs::path& p : {path.parent_path(), path})
        EXPECT_EQ(fs::status(p).permissions() & (perms::group_all | perms::others_all), perms::none)
            << p;
}

TEST(TraceLogLevels, guiLibraryLevelsMapOntoTraceLevels)
{
    // The numbers are wxWidgets' log levels, from 0 for fatal errors to 100 for user levels. The
    // mapping does not follow their order: status (4) becomes Debug, while the higher info (5)
    // becomes Info.
    const struct
    {
        unsigned long wxLevel;
        Level level;
    } cases[] = {
        {0, Level::Error}, {1, Level::Error},   {2, Level::Warning}, {3, Level::Info},
        {4, Level::Debug}, {5, Level::Info},    {6, Level::Debug},   {7, Level::Debug},
        {8, Level::Debug}, {100, Level::Debug},
    };
    for (const auto& c : cases)
        EXPECT_EQ(traceLevelOfWxLevel(c.wxLevel), c.level) << c.wxLevel;
}
