/*
 * Exercises the path from logger info text to a LoggerInfo and on to the log notes. The text tests
 * call parseLoggerInfo on strings. The geometry tests hand page and ECC sizes to
 * settleLoggerInfoGeometry, which either corrects the ECC size in place or throws. The file tests
 * run readLoggerInfo on a temporary file, where parsing, reporting and settling happen in one
 * sequence. Reported messages gather in a sink and are compared word for word, so rewording or
 * reordering them breaks tests here.
 */
#include "analysis/logger/LoggerInfo.h"

#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logs/LogNotes.h"
#include "core/foundation/base/Exception.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using loggertest::failure;
using loggertest::Messages;
using lumo::logger::LoggerInfo;
using lumo::logger::parseLoggerInfo;

constexpr std::uint16_t kEcuLogger = 32;

TEST(LoggerInfoText, ReadsEveryKey)
{
    // The lines mix paddings and number forms on purpose: a blank before the colon, a trailing
    // blank and a tab must be trimmed away, and 0x10 must read as 16 beside plain decimals such as
    // 128.
    const LoggerInfo info = parseLoggerInfo("QLD logger 2\r\n"
                                            "serial number: 12345\r\n"
                                            "version: 1.07\r\n"
                                            "boot version : 0.3 \r\n"
                                            "identity:\tLGR-7\r\n"
                                            "life timer: 0x10\r\n"
                                            "pagesize: 0x1000\r\n"
                                            "eccsize: 128\r\n"
                                            "rectab max: 512\r\n"
                                            "record max: 0x400\r\n"
                                            "odometer km: 1234.5\r\n"
                                            "qlr: yes\r\n");
    EXPECT_EQ(info.name.toStdString(), "QLD logger 2");
    EXPECT_EQ(info.serialNumber.toStdString(), "12345");
    EXPECT_EQ(info.version.toStdString(), "1.07");
    EXPECT_EQ(info.bootVersion.toStdString(), "0.3");
    EXPECT_EQ(info.identity.toStdString(), "LGR-7");
    EXPECT_EQ(info.lifeTimer, 16u);
    EXPECT_EQ(info.pageSize, 4096u);
    EXPECT_EQ(info.eccSize, 128u);
    EXPECT_EQ(info.recordTableMaximum, 512u);
    EXPECT_EQ(info.recordMaximum, 1024u);
    EXPECT_DOUBLE_EQ(info.odometerKm, 1234.5);
    EXPECT_TRUE(info.runsFile);
}

TEST(LoggerInfoText, OnlyANameKeepsTheDefaults)
{
    // Covers a name with and without a line end, and empty text, which parses to the defaults
    // instead of throwing; refusing an empty file is left to readLoggerInfo.
    for (const char* text : {"Logger", "Logger\r\n", ""}) {
        SCOPED_TRACE(text);
        const LoggerInfo info = parseLoggerInfo(text);
        EXPECT_EQ(info.pageSize, 2048u);
        EXPECT_EQ(info.eccSize, 0u);
        EXPECT_EQ(info.version.toStdString(), "");
        EXPECT_FALSE(info.runsFile);
    }
    EXPECT_EQ(parseLoggerInfo("Logger\r\n").name.toStdString(), "Logger");
}

TEST(LoggerInfoText, SkipsLinesWithoutKeyValue)
{
    // A first line that looks like a key is still the name; lines without a
    // colon or without a value, unknown keys and keys of another case are
    // left alone.
    const LoggerInfo info = parseLoggerInfo("version: 9\r\n"
                                            "version\r\n"
                                            "serial number:   \r\n"
                                            "Version: 2\r\n"
                                            "colour: red\r\n"
                                            "pagesize\r\n");
    // The first line is taken whole as the name, so its 9 must not reach the version checked next.
    EXPECT_EQ(info.name.toStdString(), "version: 9");
    EXPECT_EQ(info.version.toStdString(), "");
    EXPECT_EQ(info.serialNumber.toStdString(), "");
    EXPECT_EQ(info.pageSize, 2048u);
}

TEST(LoggerInfoText, SplitsAtTheFirstColonAndTakesTheLastLine)
{
    // Bare \n and \r\n endings are mixed, and both must end a line without leaving a stray
    // character in the value.
    const LoggerInfo info = parseLoggerInfo("L\nidentity: a:b\nversion: 1\r\nversion: 2\n");
    EXPECT_EQ(info.identity.toStdString(), "a:b");
    EXPECT_EQ(info.version.toStdString(), "2");
}

// Numbers stop at the first character that doesn't fit, so "4096 bytes" gives 4096; negatives give
// 0 and values past 32 bits stay at 0xFFFFFFFF instead of wrapping. In the last check 62 zeros and
// "12" make 64 characters: the 63rd is the 1, the 2 is cut off, and the result is 1, not 12.
TEST(LoggerInfoText, ReadsNumbersAndFlags)
{
    struct Case
    {
        const char* value;
        std::uint32_t number; // as "life timer"
        bool flag;            // as "qlr"
    };
    const Case cases[] = {
        {"0x1000", 4096, true},
        {"0X1f", 31, true},
        {"4096 bytes", 4096, true},
        {"0", 0, false},
        {"0x0", 0, false},
        {"0x", 0, false},
        {"abc", 0, false}, // no flag letter: the integer, 0
        {"-5", 0, false},
        {"4294967295", 0xFFFFFFFFu, true},
        {"4294967296", 0xFFFFFFFFu, true},
        {"99999999999999999999999", 0xFFFFFFFFu, true},
        {"true", 0, true},
        {"Yes", 0, true},
        {"false", 0, false},
        {"No", 0, false},
        {"2", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The same value goes in under both keys, so one row shows that text such as "true" sets
        // the flag while counting as 0 for the number.
        const std::string text = std::string("L\r\nlife timer: ") + c.value + "\r\nqlr: " + c.value;
        const LoggerInfo info = parseLoggerInfo(text);
        EXPECT_EQ(info.lifeTimer, c.number);
        EXPECT_EQ(info.runsFile, c.flag);
    }
    // Only the first 63 characters count.
    EXPECT_EQ(parseLoggerInfo("L\r\nlife timer: " + std::string(62, '0') + "12").lifeTimer, 1u);
}

// Text after the number is ignored, but a result that isn't finite becomes 0: 1e999 overflows a
// double and gives 0, unlike the integer keys, which stop at their maximum.
TEST(LoggerInfoText, ReadsTheOdometer)
{
    struct Case
    {
        const char* value;
        double km;
    };
    const Case cases[] = {{"1234.5", 1234.5}, {"12 km", 12}, {"-3.25", -3.25},
                          {"+7", 7},          {"1e3", 1000}, {"none", 0},
                          {"inf", 0},         {"nan", 0},    {"1e999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(parseLoggerInfo(std::string("L\r\nodometer km: ") + c.value).odometerKm,
                         c.km);
    }
}

TEST(LoggerInfoText, LineAndFlagHelpers)
{
    std::string_view key, value;
    // Blanks are trimmed at the outer ends of key and value only; the ones around the second colon
    // stay. A key with nothing after its colon still splits, with an empty value, whereas a
    // missing colon returns false.
    ASSERT_TRUE(lumo::logger::splitInfoLine("  odometer km :  12 : 5 ", key, value));
    EXPECT_EQ(key, "odometer km");
    EXPECT_EQ(value, "12 : 5");
    EXPECT_TRUE(lumo::logger::splitInfoLine("version:", key, value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(lumo::logger::splitInfoLine("version", key, value));

    // Besides the words, a number that isn't zero counts as true, with hex understood: 0x10 is
    // true although it starts with 0.
    for (const char* text : {"yes", "Yes", "TRUE", "1", "2", "0x10"})
        EXPECT_TRUE(lumo::logger::parseInfoBool(text)) << text;
    for (const char* text : {"no", "False", "0", "", "x"})
        EXPECT_FALSE(lumo::logger::parseInfoBool(text)) << text;
}

class LoggerInfoGeometry : public ::testing::Test
{
protected:
    void settle(LoggerInfo& info)
    {
        lumo::logger::settleLoggerInfoGeometry(info, "info.txt", sink);
    }
    // GoogleTest builds a new fixture object for each test, so the sink starts empty and message
    // counts don't carry over.
    Messages sink;
};

TEST_F(LoggerInfoGeometry, TooSmallEccIsWarnedAboutAndReplaced)
{
    // The page size keeps its default of 2048, which is 8 blocks of 256 bytes; at 3 ECC bytes each
    // the minimum is 24, so 12 is raised to 24.
    LoggerInfo info;
    info.eccSize = 12;
    settle(info);
    EXPECT_EQ(info.eccSize, 24u);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "ECC size in info.txt appears to be incorrect: got 12, expected 24.");
}

TEST_F(LoggerInfoGeometry, SufficientOrNoEccStaysQuiet)
{
    // 0 means no ECC and must not be raised to the minimum; 24 is exactly the minimum for
    // 2048-byte pages, and 64 shows that a larger size is kept.
    for (std::uint32_t ecc : {0u, 24u, 64u}) {
        LoggerInfo info;
        info.eccSize = ecc;
        settle(info);
        EXPECT_EQ(info.eccSize, ecc);
    }
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(LoggerInfoGeometry, RefusesPagesTheReaderCannotUse)
{
    struct Case
    {
        std::uint32_t pageSize;
        std::uint32_t eccSize;
        const char* error;
    };
    // The last row has a valid page size, and its ECC size exceeds the minimum of 16777215 x 3 =
    // 50331645. The two add up to 4345298688, more than 32 bits hold, and the pair must still be
    // refused.
    const Case cases[] = {
        {0, 0, "Invalid flash page size: 0 (must be a non-zero multiple of 256)."},
        {100, 12, "Invalid flash page size: 100 (must be a non-zero multiple of 256)."},
        {0xFFFFFFFFu, 0,
         "Invalid flash page size: 4294967295 (must be a non-zero multiple of 256)."},
        {0xFFFFFF00u, 0x3000000u,
         "Invalid ECC size: 50331648 bytes for pages of 4294967040 bytes (0, or at least 3 bytes "
         "per 256)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        LoggerInfo info;
        info.pageSize = c.pageSize;
        info.eccSize = c.eccSize;
        EXPECT_EQ(failure([&] { settle(info); }), c.error);
    }
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(LoggerInfoGeometry, SettledInfoOpensThePageReader)
{
    LoggerInfo info = parseLoggerInfo("L\r\npagesize: 512\r\neccsize: 3\r\n");
    settle(info);
    // 512 bytes are 2 blocks, so 3 becomes 6. The image below therefore holds two pages of 518
    // bytes, of which 2 x 512 = 1024 are data; with the unsettled size the layout would not match.
    EXPECT_EQ(info.eccSize, 6u);
    const std::vector<std::uint8_t> image(2 * (512 + 6), 0xFF);
    korr::TConstMemRefStream source(image.data(), static_cast<std::uint32_t>(image.size()));
    lumo::logger::EccPageStream pages(source, info.pageSize, info.eccSize);
    EXPECT_EQ(pages.dataLength(), 1024u);
}

class LoggerInfoFile : public ::testing::Test
{
protected:
    korr::String write(std::string_view bytes)
    {
        // The name is fixed, so a second call within a test replaces the earlier contents.
        const auto path = dir / "logger.txt";
        korr::testing::writeFile(path, bytes);
        return korr::String(path.string());
    }
    std::string error(const korr::String& path)
    {
        return failure([&] { lumo::logger::readLoggerInfo(path, kEcuLogger, sink); });
    }
    korr::testing::TempDir dir;
    Messages sink;
};

TEST_F(LoggerInfoFile, ReadsAndReports)
{
    const korr::String path =
        write("Logger\r\nversion: 3.1\r\nserial number: 77\r\npagesize: 2048\r\neccsize: 12\r\n");
    const LoggerInfo info = lumo::logger::readLoggerInfo(path, kEcuLogger, sink);
    EXPECT_EQ(info.eccSize, 24u);
    // The size line shows the ECC size as read, 12, and the warning comes after it, although the
    // returned info already holds 24.
    const std::vector<std::string> expected = {
        "Reading Logger Info...",
        lumo::loggerTypeName(kEcuLogger).toStdString() + " version: 3.1",
        "Serial: 77",
        "Page size: 2048, ECC size: 12",
        "ECC size in " + path.toStdString() + " appears to be incorrect: got 12, expected 24.",
    };
    EXPECT_EQ(sink.texts, expected);
}

TEST_F(LoggerInfoFile, OnlyANameReadsWithoutChecking)
{
    const LoggerInfo info = lumo::logger::readLoggerInfo(write("Logger"), kEcuLogger, sink);
    EXPECT_EQ(info.pageSize, 2048u);
    EXPECT_EQ(info.eccSize, 0u);
    // The size line being last also proves that no ECC warning followed.
    EXPECT_EQ(sink.texts.back(), "Page size: 2048, ECC size: 0");
}

TEST_F(LoggerInfoFile, RefusesEmptyMissingHugeAndBadPages)
{
    // Empty and missing files give the same message, so callers can't tell them apart by its text.
    // The size limit is tested one byte above the maximum.
    EXPECT_EQ(error(write("")), "Could not read logger info.");
    EXPECT_EQ(error(korr::String((dir / "missing.txt").string())), "Could not read logger info.");
    EXPECT_EQ(error(write(std::string(lumo::logger::kMaxLoggerInfoSize + 1, 'x'))),
              "Logger info file is too large (1048577 bytes).");
    // A bad page size is refused before anything is reported of it.
    sink.texts.clear();
    EXPECT_EQ(error(write("L\r\npagesize: 1000\r\n")),
              "Invalid flash page size: 1000 (must be a non-zero multiple of 256).");
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Reading Logger Info..."});
}

TEST(LoggerInfoNotes, WritesTheLoggerOfTheInfo)
{
    lumo::LogNotes notes;
    // A fixed clock makes the created and modified dates predictable; it has to be set before the
    // notes are written.
    notes.setClock([] { return korr::String("01/02/2024 10:00:00"); });
    LoggerInfo info;
    info.name = "Logger";
    info.version = "3.1";
    info.serialNumber = "77";
    lumo::logger::writeLoggerNotes(notes, {"Workbench", {1, 2, 3, 4}}, kEcuLogger, info);
    EXPECT_EQ(notes.value("notes/main/application/name").toStdString(), "Workbench");
    EXPECT_EQ(notes.value("notes/main/application/version").toStdString(), "1.2.3 build 4");
    EXPECT_EQ(notes.value("notes/main/logger/type"), lumo::loggerTypeName(kEcuLogger));
    EXPECT_EQ(notes.value("notes/main/logger/name").toStdString(), "Logger");
    EXPECT_EQ(notes.value("notes/main/logger/version").toStdString(), "3.1");
    EXPECT_EQ(notes.value("notes/main/logger/serial").toStdString(), "77");
    EXPECT_EQ(notes.value("notes/main/dates/created").toStdString(), "01/02/2024 10:00:00");
    EXPECT_EQ(notes.value("notes/main/dates/modified").toStdString(), "01/02/2024 10:00:00");
}

} // namespace
