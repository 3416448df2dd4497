/*
 * Checks how a display logger's setup is read from a Zephrin5 item tree: which screen and record
 * table are picked, how entries and tick period come out, and which message each kind of damage
 * gives. SetUp builds a tree with decoys ahead of the wanted items, and read() runs the reader on
 * it with the fixture's message sink. A test fills the table with setEntries before it reads,
 * since SetUp leaves the table without data. The failure test calls SetUp again for each case, so
 * the damage of one case does not reach the next. The last test needs no tree and covers the note
 * that names the setup file.
 */
#include "analysis/logger/DisplayLoggerSetup.h"

#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logs/LogNotes.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using loggertest::Messages;
using namespace lumo::logger;

// A logger item with a screen 1 before screen 0, and screen 0 holding a
// table of another kind before its record table.
class DisplayLoggerSetupTest : public ::testing::Test
{
public:
    // The decoys come first on purpose: a reader that took the first screen or the first table,
    // without looking at its number or kind, would fail the handle comparisons.
    void SetUp() override
    {
        session.create();
        logger = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(23);
        Zephrin5::Item other = logger.appendChild(kTidDisplayScreen);
        lumo::stf::writeExact<std::uint16_t>(other, kVidScreenNumber, 1);
        logger.appendChild(kTidDisplayScreen); // no number: 0xFFFF
        screen = logger.appendChild(kTidDisplayScreen);
        lumo::stf::writeExact<std::uint16_t>(screen, kVidScreenNumber, 0);
        Zephrin5::Item kind = screen.appendChild(kTidDisplayRecordTable);
        lumo::stf::writeExact<std::uint16_t>(kind, kVidTableKind, 31);
        screen.appendChild(kTidDisplayRecordTable); // no kind
        table = screen.appendChild(kTidDisplayRecordTable);
        lumo::stf::writeExact<std::uint16_t>(table, kVidTableKind, kRecordTableKind);
    }

    void setEntries(const std::vector<std::uint16_t>& entries)
    {
        // Entries are stored low byte first, so 0x2103 goes in as 0x03, 0x21.
        std::vector<std::uint8_t> bytes;
        for (std::uint16_t e : entries) {
            bytes.push_back(static_cast<std::uint8_t>(e));
            bytes.push_back(static_cast<std::uint8_t>(e >> 8));
        }
        // A failed ASSERT leaves only this function; the calling test runs on with the table as it
        // is.
        ASSERT_EQ(table.insertData(bytes.data(), bytes.size()), ZP5_OK);
    }

    std::optional<DisplayLoggerSetup> read() { return readDisplayLoggerSetup(logger, sink); }

    Zephrin5::Session session;
    Zephrin5::Item logger, screen, table;
    Messages sink;
};

TEST_F(DisplayLoggerSetupTest, ReadsScreenZeroAndItsRecordTable)
{
    setEntries({0x1001, 0x00FF, 0x2103, 0xFFFF});
    const auto setup = read();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->screen.handle(), screen.handle());
    EXPECT_EQ(setup->recordTable.handle(), table.handle());
    EXPECT_EQ(setup->entries, (std::vector<std::uint16_t>{0x1001, 0x00FF, 0x2103, 0xFFFF}));
    // No tick value: 10 ms.
    EXPECT_EQ(setup->tickPeriod.numerator, 1);
    EXPECT_EQ(setup->tickPeriod.denominator, 100);
    EXPECT_FALSE(setup->setupFile);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(DisplayLoggerSetupTest, TakesTickAndSetupFileOfTheSetup)
{
    setEntries({0x1001, 0xFFFF});
    lumo::stf::writeExact<std::uint16_t>(table, kVidTickMilliseconds, 4);
    lumo::stf::writeUtf16(screen, kVidSetupFileText, "race.dls");
    const auto setup = read();
    ASSERT_TRUE(setup);
    // 4 ms is 4/1000 of a second, expected in lowest terms as 1/250.
    EXPECT_EQ(setup->tickPeriod.numerator, 1);
    EXPECT_EQ(setup->tickPeriod.denominator, 250);
    ASSERT_TRUE(setup->setupFile);
    EXPECT_EQ(setup->setupFile->toStdString(), "race.dls");
}

TEST_F(DisplayLoggerSetupTest, ZeroTickIsRefused)
{
    setEntries({0x1001, 0xFFFF});
    // A zero tick throws, unlike the damage in FailsWithItsReason, which gives an empty result and
    // a message.
    lumo::stf::writeExact<std::uint16_t>(table, kVidTickMilliseconds, 0);
    EXPECT_THROW(read(), korr::Exception);
}

TEST_F(DisplayLoggerSetupTest, FailsWithItsReason)
{
    struct Case
    {
        const char* name;
        // Runs on the fixture through a reference to the base class, which is why the fixture's
        // members are public: protected ones could not be reached this way from a test body.
        std::function<void(DisplayLoggerSetupTest&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"no logger item", [](auto& t) { t.logger = Zephrin5::Item(); },
         "Invalid logger type in setup file."},
        {"no screen 0",
         [](auto& t) { lumo::stf::writeExact<std::uint16_t>(t.screen, kVidScreenNumber, 2); },
         "Failed to find screen 0."},
        {"no record table",
         [](auto& t) { lumo::stf::writeExact<std::uint16_t>(t.table, kVidTableKind, 29); },
         "Failed to find record table."},
        {"empty table", [](auto& t) { t.setEntries({}); }, "Record table is empty."},
        {"no table data", [](auto&) {}, "Record table is empty."},
        {"size beyond the data",
         [](auto& t) {
             // Two entries are 4 bytes, and the size then claims 6.
             t.setEntries({0x1001, 0xFFFF});
             lumo::stf::writeExact<std::uint32_t>(t.table, lumo::stf::VID_DATA_SIZE, 6);
         },
         "Failed to get record table data."},
        {"size of a half entry",
         [](auto& t) {
             // One whole entry, 0x1001, and the low byte of a second.
             const std::uint8_t bytes[] = {1, 0x10, 0xFF};
             ASSERT_EQ(t.table.insertData(bytes, sizeof bytes), ZP5_OK);
         },
         "Failed to get record table data."},
        {"huge size",
         [](auto& t) {
             // The claimed size is even, so it is not refused for a half entry but for going far
             // beyond the 4 bytes present.
             t.setEntries({0x1001, 0xFFFF});
             lumo::stf::writeExact<std::uint32_t>(t.table, lumo::stf::VID_DATA_SIZE, 0xFFFFFFFEu);
         },
         "Failed to get record table data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has called SetUp once already; this call replaces the tree and its items.
        // The sink is not part of SetUp and has to be cleared separately, or messages would add up
        // over the cases.
        SetUp();
        sink.texts.clear();
        c.damage(*this);
        EXPECT_FALSE(read());
        EXPECT_EQ(sink.texts, std::vector<std::string>{c.message});
    }
}

TEST(DisplayLoggerNotes, NamesTheSetupFile)
{
    lumo::LogNotes notes;
    addSetupFileNote(notes, "race.dls");
    EXPECT_EQ(notes.value(kSetupFileNotePath).toStdString(), "race.dls");
    EXPECT_NE(notes.toText().toStdString().find("name=\"Setup File\""), std::string::npos);
}

} // namespace
