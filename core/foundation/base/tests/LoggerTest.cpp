#include "core/foundation/base/Logger.h"
#include "testing/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vector>

using namespace korr::logging;
using korr::testing::readFile;

TEST(Logger, LineLayout)
{
    korr::testing::TempDir dir;
    auto path = dir / "t.log";
    {
        Logger log(std::make_unique<FileLoggerPolicy>(path.string()));
        log.writeInfo("Deleting old log files...");
        log.writeParts(Level::Warning, "n=", 42, " s=", korr::String(L"\u00e9"));
        log.write(static_cast<Level>(9), "odd");
        log.flush();
    }
    std::string text = readFile(path);
    std::regex line(R"((\d{7}) < \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} - \d{7} > ~ <(\w*)> :(.*)\r)");
    std::istringstream in(text);
    std::string l;
    std::vector<std::smatch> m;
    std::vector<std::string> lines;
    while (std::getline(in, l))
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u);
    std::smatch sm;
    ASSERT_TRUE(std::regex_match(lines[0], sm, line)) << lines[0];
    EXPECT_EQ(sm[1], "0000000");
    EXPECT_EQ(sm[2], "Info");
    EXPECT_EQ(sm[3], "Deleting old log files...");
    ASSERT_TRUE(std::regex_match(lines[1], sm, line)) << lines[1];
    EXPECT_EQ(sm[1], "0000001");
    EXPECT_EQ(sm[3], "n=42 s=\xC3\xA9");
    ASSERT_TRUE(std::regex_match(lines[2], sm, line)) << lines[2];
    EXPECT_EQ(sm[2], ""); // unknown levels write an empty level text
}

TEST(Logger, LevelNames)
{
    EXPECT_STREQ(levelName(1), "Error");
    EXPECT_STREQ(levelName(2), "Warning");
    EXPECT_STREQ(levelName(3), "Info");
    EXPECT_STREQ(levelName(4), "Debug");
    EXPECT_STREQ(levelName(0), "");
}

TEST(Logger, FileStopsAtItsLimitButKeepsFlushing)
{
    korr::testing::TempDir dir;
    auto path = dir / "big.log";
    FileLoggerPolicy policy(path.string());
    std::string chunk(1000, 'x');
    for (int i = 0; i < 3000; ++i)
        policy.write(chunk);
    policy.flush();
    auto size = std::filesystem::file_size(path);
    // The last line that started below the limit is written whole.
    EXPECT_GE(size, static_cast<std::uintmax_t>(FileLoggerPolicy::kLimit));
    EXPECT_LT(size, static_cast<std::uintmax_t>(FileLoggerPolicy::kLimit) + 1002);
    EXPECT_EQ(size % 1002, 0u);
}

TEST(Logger, OpeningAnUnwritablePathThrows)
{
    try {
        FileLoggerPolicy p("/nonexistent-folder/x.log");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open log file stream");
    }
}

TEST(Logger, LinesFromManyThreadsDoNotInterleave)
{
    struct Collect : LoggerPolicy
    {
        std::vector<std::string> lines;
        void write(const std::string& l) override { lines.push_back(l); }
        void flush() override {}
    };
    auto policy = std::make_unique<Collect>();
    Collect* c = policy.get();
    Logger log(std::move(policy));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.writeParts(Level::Debug, "thread ", t, " line ", i);
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(c->lines.size(), 2000u);
    for (std::size_t i = 0; i < c->lines.size(); ++i) {
        char expect[24];
        std::snprintf(expect, sizeof expect, "%07zu", i);
        EXPECT_EQ(c->lines[i].substr(0, 7), expect);
        EXPECT_NE(c->lines[i].find("<Debug> :thread "), std::string::npos);
    }
}

TEST(Logger, LineNumbersWidenPastSevenDigits)
{
    struct Lines : LoggerPolicy
    {
        std::vector<std::string> lines;
        void write(const std::string& l) override { lines.push_back(l); }
        void flush() override {}
    };
    auto policy = std::make_unique<Lines>();
    Lines* p = policy.get();
    Logger log(std::move(policy), 9999998);
    for (int i = 0; i < 3; ++i)
        log.writeInfo("");
    ASSERT_EQ(p->lines.size(), 3u);
    EXPECT_EQ(p->lines[0].substr(0, 8), "9999998 ");
    EXPECT_EQ(p->lines[1].substr(0, 8), "9999999 ");
    EXPECT_EQ(p->lines[2].substr(0, 9), "10000000 ");
}
