/*
 * Exercises the logger on two levels: the text of a finished line as a policy receives it, and
 * what FileLoggerPolicy leaves on disk. Tests of the first kind give the Logger an in-memory
 * policy that collects lines; since the Logger takes the policy as a unique_ptr, they keep a raw
 * pointer to it, valid only while the Logger lives. Tests of the second kind write into a
 * temporary folder and read the file back after a flush or after the writer is destroyed. The
 * threaded tests check that numbering, writing and flushing stay whole when they overlap.
 */
#include "core/foundation/base/Logger.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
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
    // getline removes only the \n, so the pattern has to end in \r to prove the CR LF line end.
    // Group 1 is the seven-digit line number, group 2 the level text and group 3 the message; the
    // day of the month may be padded with a blank instead of a zero.
    std::regex line(
        R"((\d{7}) < \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} - \d{7} > ~ <(\w*)> :(.*)\r)");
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
    // The wide U+00E9 arrives as its two UTF-8 bytes and 42 as decimal digits, with nothing
    // inserted between the parts.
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
    // EXPECT_STREQ tells a null pointer from an empty string, so an unknown level must give "" and
    // not null.
    EXPECT_STREQ(levelName(0), "");
}

TEST(Logger, FileStopsAtItsLimitButKeepsFlushing)
{
    korr::testing::TempDir dir;
    auto path = dir / "big.log";
    FileLoggerPolicy policy(path.string());
    // Each write stores 1000 characters plus CR LF, 1002 bytes. The 3000 writes offer 3,006,000
    // bytes, which has to exceed kLimit for the cut-off to be reached at all.
    std::string chunk(1000, 'x');
    for (int i = 0; i < 3000; ++i)
        policy.write(chunk);
    policy.flush();
    auto size = std::filesystem::file_size(path);
    // The last line that started below the limit is written whole.
    EXPECT_GE(size, static_cast<std::uintmax_t>(FileLoggerPolicy::kLimit));
    // The last accepted line starts at kLimit - 1 at the latest and so ends at kLimit + 1001 at
    // most.
    EXPECT_LT(size, static_cast<std::uintmax_t>(FileLoggerPolicy::kLimit) + 1002);
    // A remainder would mean that a line was cut short or lost its line end.
    EXPECT_EQ(size % 1002, 0u);
}

TEST(Logger, OpeningAnUnwritablePathThrows)
{
    try {
        // A missing parent folder makes the open fail even for root, which a file without write
        // permission would not.
        FileLoggerPolicy p("/nonexistent-folder/x.log");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open log file stream");
    }
}

TEST(Logger, LinesFromManyThreadsDoNotInterleave)
{
    // Stores lines in a plain vector without a lock of its own, so it relies on the Logger calling
    // write() for one line at a time; overlapping calls would race in push_back.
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
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.writeParts(Level::Debug, "thread ", t, " line ", i);
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(c->lines.size(), 4000u);
    for (std::size_t i = 0; i < c->lines.size(); ++i) {
        // The line stored at index i must carry number i, so taking a number and handing the line
        // over have to be one step under the lock; otherwise two threads could swap places in
        // between. The buffer has room for the 20 digits of the largest 64-bit index.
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
    // Starting at 9999998 reaches the change of width within three lines. Seven digits are a
    // minimum: the third number is written as 10000000, neither cut nor wrapped. The blank in the
    // compared prefixes shows where each number ends.
    Logger log(std::move(policy), 9999998);
    for (int i = 0; i < 3; ++i)
        log.writeInfo("");
    ASSERT_EQ(p->lines.size(), 3u);
    EXPECT_EQ(p->lines[0].substr(0, 8), "9999998 ");
    EXPECT_EQ(p->lines[1].substr(0, 8), "9999999 ");
    EXPECT_EQ(p->lines[2].substr(0, 9), "10000000 ");
}

namespace {

// Counts the lines and flushes a logger hands on.
struct Counting : LoggerPolicy
{
    std::vector<std::string> lines;
    int flushes = 0;
    void write(const std::string& l) override { lines.push_back(l); }
    void flush() override { ++flushes; }
};

} // namespace

TEST(Logger, OnlyErrorLinesAreFlushedAsTheyAreWritten)
{
    // Pairs of a level number and the flushes expected for it. 1 flushes at once, and so do 0 and
    // -3, while 2, 3, 4 and 9 wait, so the rule is a comparison with Error and not equality with
    // it.
    const struct
    {
        int level;
        int flushes;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {-3, 1}, {9, 0}};
    for (const auto& c : cases) {
        auto policy = std::make_unique<Counting>();
        Counting* p = policy.get();
        Logger log(std::move(policy));
        log.write(static_cast<Level>(c.level), "x");
        EXPECT_EQ(p->flushes, c.flushes) << c.level;
        EXPECT_EQ(p->lines.size(), 1u);
    }
}

TEST(Logger, ATryingFlushGivesUpWhileALineIsBeingWritten)
{
    // A policy that tries to flush from inside a write: the mutex is held.
    struct Reentrant : Counting
    {
        // Set once the Logger exists, because the policy has to be built first. It must be set
        // before the first line is written, as write() uses it unchecked.
        Logger* log = nullptr;
        // Starts as true, so that the false expected later proves that the inner tryFlush() ran
        // and was refused.
        bool triedInside = true;
        void write(const std::string& l) override
        {
            Counting::write(l);
            triedInside = log->tryFlush();
        }
    };
    auto policy = std::make_unique<Reentrant>();
    Reentrant* p = policy.get();
    Logger log(std::move(policy));
    p->log = &log;
    log.writeInfo("x");
    EXPECT_FALSE(p->triedInside);
    EXPECT_EQ(p->flushes, 0);
    // The line is finished and the mutex free again, so the same call now succeeds and reaches the
    // policy once.
    EXPECT_TRUE(log.tryFlush());
    EXPECT_EQ(p->flushes, 1);
}

TEST(Logger, PartsAreWrittenInTheirDecimalAndTextForms)
{
    enum Plain
    {
        // An unscoped enumerator has no text of its own and is written as its number, 3.
        PlainThree = 3
    };
    auto policy = std::make_unique<Counting>();
    Counting* p = policy.get();
    Logger log(std::move(policy));
    // An ostream treats std::uint8_t as a character and would write the control character 7 here;
    // the line must hold the digit instead.
    const std::uint8_t small = 7;
    // The smallest 64-bit value is spelled as a subtraction because 9223372036854775808 does not
    // fit a long long literal. The null const char* adds nothing, which shows as the "||" in the
    // expected text.
    log.writeParts(Level::Info, -5, "|", 4294967295u, "|", -9223372036854775807LL - 1, "|", 3.5,
                   "|", 1e20, "|", true, "|", 'c', "|", small, "|", PlainThree, "|",
                   std::string("s"), "|", L"w\u00e4", "|", static_cast<const char*>(nullptr), "|",
                   L"\xD800\U0001F600");
    ASSERT_EQ(p->lines.size(), 1u);
    const std::string& line = p->lines[0];
    // A lone surrogate is no character: it becomes the replacement character.
    EXPECT_EQ(line.substr(line.find("> :") + 3),
              "-5|4294967295|-9223372036854775808|3.5|1e+20|1|c|7|3|s|w\xC3\xA4||"
              "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(Logger, TheFileTakesNoLinePastItsLimitYetFlushesWhatItHolds)
{
    korr::testing::TempDir dir;
    const auto path = dir / "full.log";
    auto policy = std::make_unique<FileLoggerPolicy>(path.string());
    Logger log(std::move(policy));
    const std::string text(200, 'i');
    std::uintmax_t accounted = 0;
    // Adds up the bytes each line must take in the file: the sample prefix, used only for its
    // length, the text, and 2 for CR LF. The loop ends after the line that crosses kLimit; that
    // line is still stored whole, and the next one is refused.
    while (accounted < static_cast<std::uintmax_t>(FileLoggerPolicy::kLimit)) {
        log.writeInfo(text);
        accounted +=
            std::string("0000000 < Wed Jan 02 02:03:55 1980 - 0000135 > ~ <Info> :").size() +
            text.size() + 2;
    }
    // Info lines were buffered; the Error line past the limit is dropped, but
    // its flush still brings every buffered line to the file.
    EXPECT_LT(std::filesystem::file_size(path), accounted);
    log.write(Level::Error, "past the limit");
    // The logger is still open at this point, so whatever is read got here through the flush of
    // the Error line and not through closing.
    const std::string written = readFile(path);
    EXPECT_EQ(written.size(), accounted);
    EXPECT_EQ(written.find("past the limit"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

TEST(Logger, ANewFileNeverReplacesAnExistingOne)
{
    korr::testing::TempDir dir;
    const auto path = dir / "taken.log";
    korr::testing::writeFile(path, "another run");
    std::error_code error;
    // Unlike the constructor, which throws, createNew reports failure as a null pointer together
    // with the error code.
    EXPECT_EQ(FileLoggerPolicy::createNew(path.string(), error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(readFile(path), "another run");
    // Nor a link planted in its place.
    std::filesystem::create_symlink(dir / "target", dir / "link.log");
    // The target of the link does not exist, so an ordinary open would follow the link and create
    // it. Creation has to fail on the link itself and leave the target absent.
    EXPECT_EQ(FileLoggerPolicy::createNew((dir / "link.log").string(), error), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "target"));

    auto created = FileLoggerPolicy::createNew((dir / "new.log").string(), error);
    ASSERT_NE(created, nullptr);
    // The variable still held the failure of the calls above, so a successful call must also reset
    // it.
    EXPECT_FALSE(error);
    using std::filesystem::perms;
    // No permission bit for group or others may be set. An ordinary open under the common umask of
    // 022 would leave the log readable to both.
    EXPECT_EQ(std::filesystem::status(dir / "new.log").permissions() &
                  (perms::group_all | perms::others_all),
              perms::none);
    created->write("line");
    created.reset(); // closing writes what is buffered
    EXPECT_EQ(readFile(dir / "new.log"), "line\r\n");
}

TEST(Logger, ALineLongerThanTheBufferKeepsItsPlace)
{
    korr::testing::TempDir dir;
    const auto path = dir / "long.log";
    const std::string longLine(200 * 1024, 'L');
    {
        // The inner scope destroys the policy before the file is read, so that the last short line
        // has left the buffer too.
        FileLoggerPolicy policy(path.string());
        policy.write("before");
        // "before" may still sit in the buffer at this point. A long line that went straight to
        // the file without that buffer being written out first would land ahead of it.
        policy.write(longLine);
        policy.write("after");
    }
    EXPECT_EQ(readFile(path), "before\r\n" + longLine + "\r\nafter\r\n");
}

TEST(Logger, AFullDiskLosesLinesSilently)
{
    // Every write fails with "no space left": buffered and direct writes give
    // up at once, nothing is reported and no lock is left held.
    Logger log(std::make_unique<FileLoggerPolicy>("/dev/full"));
    // Eight lines of 40 KiB make 320 KiB, more than the 200 KiB that the test above takes as
    // longer than the buffer, so writes already fail on the way and not just at the flush.
    const std::string line(40 * 1024, 'x');
    for (int i = 0; i < 8; ++i)
        log.writeInfo(line);
    log.write(Level::Error, "flushed into a full disk");
    log.flush();
    // The result is true although nothing could be stored: it tells whether the lock was obtained,
    // not whether the data reached the disk. A lock left held by a failed write would make it
    // false.
    EXPECT_TRUE(log.tryFlush());
}

namespace {

// A part whose operator<< throws, which ends writeParts() in the middle of a line.
struct ThrowsWhenWritten
{};

// Has to stand in the namespace of its argument type, where the logger's template code finds it by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream&, const ThrowsWhenWritten&)
{
    throw std::runtime_error("cannot be written");
}

} // namespace

TEST(Logger, ALineAbandonedByAThrowingPartLeavesNothingBehind)
{
    auto policy = std::make_unique<Counting>();
    Counting* p = policy.get();
    Logger log(std::move(policy));
    // The first part may already be in the line under construction when the second one throws. The
    // exception reaches the caller, and the policy must receive nothing.
    EXPECT_THROW(log.writeParts(Level::Info, "half a line", ThrowsWhenWritten{}),
                 std::runtime_error);
    log.writeInfo("next");
    ASSERT_EQ(p->lines.size(), 1u);
    EXPECT_EQ(p->lines[0].find("half a line"), std::string::npos) << p->lines[0];
    // The abandoned line has used up number 0, so this one is number 1: a gap in the numbers can
    // come from a line that was given up.
    EXPECT_EQ(p->lines[0].rfind("0000001 < ", 0), 0u) << p->lines[0];
    EXPECT_EQ(p->lines[0].substr(p->lines[0].size() - 7), "> :next");
}

TEST(Logger, FlushesFromAnotherThreadNeverTearTheFile)
{
    // What a crash handler or a failing worker does while others write.
    korr::testing::TempDir dir;
    const auto path = dir / "shared.log";
    // The 8000 lines take about 163 bytes each, some 1.3 MB together. This total has to stay below
    // kLimit, or lines would be dropped and the final count would fall short.
    constexpr int kWriters = 4, kLines = 2000;
    {
        Logger log(std::make_unique<FileLoggerPolicy>(path.string()));
        std::atomic<bool> done{false};
        // Alternates tryFlush() in even rounds with the blocking flush() in odd ones. The cast to
        // void gives both arms of the conditional the same type.
        std::thread flusher([&] {
            for (int i = 0; !done.load(); ++i)
                i % 2 ? log.flush() : static_cast<void>(log.tryFlush());
        });
        std::vector<std::thread> writers;
        for (int t = 0; t < kWriters; ++t)
            writers.emplace_back([&log] {
                for (int i = 0; i < kLines; ++i)
                    log.writeParts(Level::Info, std::string(100, 'w'), i);
            });
        for (auto& w : writers)
            w.join();
        // Set only after the writers are joined, so flushes go on for as long as lines are
        // written. The flusher must be joined as well before the block ends, since it uses the
        // logger by reference.
        done = true;
        flusher.join();
    }
    std::istringstream in(readFile(path));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        // The numbers must rise by one from line to line. A line that is torn, repeated or out of
        // order breaks either this prefix or the closing \r.
        char number[16];
        std::snprintf(number, sizeof number, "%07d < ", count);
        ASSERT_EQ(line.rfind(number, 0), 0u) << line.substr(0, 40);
        ASSERT_EQ(line.back(), '\r');
        ++count;
    }
    EXPECT_EQ(count, kWriters * kLines);
}

TEST(Logger, AnInfoLineOfANameAndItsMessage)
{
    auto policy = std::make_unique<Counting>();
    Counting* p = policy.get();
    Logger log(std::move(policy));
    // The two texts are joined with nothing between them; the blank in the result is the message's
    // own first character.
    log.writeInfo(korr::String(L"Stream 1"), korr::String(L" rate histogram: 0, 1"));
    ASSERT_EQ(p->lines.size(), 1u);
    const std::string& line = p->lines.front();
    const std::string tail = "<Info> :Stream 1 rate histogram: 0, 1";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_NE(line.find(tail), std::string::npos) << line;
    EXPECT_EQ(p->flushes, 0); // Info lines wait for the next flush
}
