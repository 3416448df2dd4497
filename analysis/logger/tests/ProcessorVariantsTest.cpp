// The logger info file read by a processor (its notes, messages and the flash
// geometry the runs are then read with), the display-logger processor's
// notes, tick and ECU info, and the Ethernet ECU log processor over a fake
// container and over the co-processor's container: its setup decompressed into the output file, its
// compact schedule, its classification and its failures.
#include "analysis/logger/DisplayLoggerProcessor.h"
#include "analysis/logger/DisplayLoggerSetup.h"
#include "analysis/logger/EthernetEcuLogHeader.h"
#include "analysis/logger/EthernetEcuLogProcessor.h"
#include "analysis/logger/tests/EthernetEcuLogHeaderTest.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logger/testsupport/LoggerSetupWriter.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace processorvariantstest {

using korr::logging::Level;
using lumo::DisplayLoggerProcessor;
using lumo::EthernetEcuLogProcessor;
using lumo::logger::CompactScheduleEntry;
using lumo::logger::IEthernetEcuLogContainer;
using lumo::logger::LoggerInfo;
using lumo::logger::LoggerProcessor;
using lumo::test::combinedLogFile;
using lumo::test::FlashImageWriter;
using Bytes = std::vector<std::uint8_t>;

// The flash geometry must be the same on both sides: runPages() lays out its image with these two
// sizes, and the tests hand the same values to the processor in LoggerInfo before it reads the
// pages.
constexpr std::uint32_t kPageSize = 256;
constexpr std::uint32_t kEccSize = 8;

std::string str(const std::filesystem::path& path)
{
    return path.string();
}

// The view is built with an explicit length, so zero bytes in an image are written like any others
// instead of ending the text.
void write(const std::filesystem::path& path, const Bytes& bytes)
{
    korr::testing::writeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Builds the run part of a combined file. Payload byte i holds i modulo 256, and the callers pass
// whole frames: 480 bytes make 120 frames of 4 or 96 of 5, and 240 bytes make 48 of 5.
Bytes runPages(std::size_t bytes, std::uint32_t frameSize)
{
    Bytes frames(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        frames[i] = std::uint8_t(i);
    FlashImageWriter image(kPageSize, kEccSize);
    image.addRunPages(1, frames, frameSize);
    return image.take();
}

// The items of the saved store that a processor writes itself.
struct EcuInfo
{
    // Stays false when the file cannot be opened or the logger item has no ECU info child, which
    // keeps a missing item apart from one with empty texts.
    bool present = false;
    std::string name;
    std::string version;
    std::string identity;
    std::uint8_t ecuLog = 0;
};

// Reopens the saved output in a session of its own, so the tests see what reached the file and not
// the processor's state in memory. loggerType selects the logger item below the root.
EcuInfo ecuInfoOf(const std::filesystem::path& path, std::uint16_t loggerType)
{
    EcuInfo info;
    Zephrin5::Session session;
    if (session.open(Zephrin5::Location::path(korr::String(str(path)).toUtf16())) != ZP5_OK)
        return info;
    const Zephrin5::Item logger =
        lumo::stf::attachedChild(Zephrin5::Item(ZP5_getRoot(session.handle())), loggerType);
    // Read from the logger item itself and before the check below, so the flag is reported even
    // when the ECU info item is absent.
    info.ecuLog = lumo::stf::valueOr<std::uint8_t>(logger, lumo::stf::VID_ECU_LOG, 0);
    const Zephrin5::Item item = lumo::stf::attachedChild(logger, lumo::stf::TID_ECU_INFO);
    if (item.isDetached())
        return info;
    info.present = true;
    // The fallback text tells a value that was not written from one written as an empty string.
    info.name = lumo::stf::readUtf8(item, lumo::stf::VID_NAME).value_or("(none)");
    // The version is a fixed field of five bytes without a terminator. It is therefore assigned by
    // length, and a value of another size leaves info.version empty.
    char version[5] = {};
    if (ZP5_getValue(item.handle(), lumo::stf::VID_VERSION, version, 5) == 5)
        info.version.assign(version, 5);
    info.identity = lumo::stf::readUtf8(item, lumo::stf::VID_TEXT).value_or("(none)");
    return info;
}

// Gives each test a temporary directory and a record of the messages. The record grows over all
// calls and processors listened to, so a test that looks at several runs clears it in between.
struct Variants : ::testing::Test
{
    korr::testing::TempDir dir;
    std::vector<std::pair<std::string, Level>> messages;

    // The slot captures the fixture, so the processor must not emit once the fixture's messages
    // are gone. Locals of a test body and members of a derived fixture are both destroyed before
    // this base part.
    void listen(LoggerProcessor& processor)
    {
        processor.messageSignal.connect([this](const korr::String& text, Level level) {
            messages.emplace_back(text.toStdString(), level);
        });
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const auto& [text, level] : messages)
            all.push_back(text);
        return all;
    }

    std::filesystem::path output() const { return dir / "out.stf"; }

    // Input and output keep the same paths on each call, so a second run in one test replaces the
    // input file and is given the output path of the first run again.
    bool processCombined(LoggerProcessor& processor, const Bytes& file)
    {
        write(dir / "combined.bin", file);
        return processor.processCombinedFile(korr::String(str(dir / "combined.bin")),
                                             korr::String(str(output())));
    }
};

TEST_F(Variants, LoggerInfoFileSetsNotesAndTheGeometryOfTheRuns)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::uint32_t pageSize;
        std::uint32_t eccSize;
        std::string version;
        std::string serial;
        bool warned;
    };
    const Case cases[] = {
        {"a name alone", "DL1\r\n", 2048, 0, "", "", false},
        {"page size in hex", "DL1\r\npagesize: 0x1000\r\n", 4096, 0, "", "", false},
        {"ECC size too small for the page",
         "DL1\r\nversion: 2.01\r\npagesize: 2048\r\neccsize: 12\r\n", 2048, 24, "2.01", "", true},
        {"a key without its colon", "DL1\r\nversion\r\nserial number: 77\r\n", 2048, 0, "", "77",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A new processor for each case, because notes and geometry set by one info file would
        // otherwise still be there when the next case expects an empty version or the default page
        // size.
        DisplayLoggerProcessor processor;
        listen(processor);
        const std::filesystem::path path = dir / "info.txt";
        korr::testing::writeFile(path, c.text);
        processor.readLoggerInfo(korr::String(str(path)));
        EXPECT_EQ(processor.pageSize(), c.pageSize);
        EXPECT_EQ(processor.eccSize(), c.eccSize);
        // The corrected size has to reach the stored info as well as the accessor: for the 12 in
        // the file both must say 24.
        EXPECT_EQ(processor.loggerInfo().eccSize, c.eccSize);
        lumo::LogNotes& notes = processor.logNotes();
        EXPECT_EQ(notes.loggerName().toStdString(), "DL1");
        EXPECT_EQ(notes.loggerVersion().toStdString(), c.version);
        EXPECT_EQ(notes.value("notes/main/logger/serial").toStdString(), c.serial);
        EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "Display Logger");
        // The size message is sent before the correction. In the warned case it still shows the 12
        // from the file, and the extra message that follows names 24 as the expected size.
        std::vector<std::string> expected = {
            "Reading Logger Info...", "WB10 version: " + c.version, "Serial: " + c.serial,
            "Page size: " + std::to_string(c.pageSize) +
                ", ECC size: " + (c.warned ? "12" : std::to_string(c.eccSize))};
        if (c.warned)
            expected.push_back("ECC size in " + str(path) +
                               " appears to be incorrect: got 12, expected 24.");
        EXPECT_EQ(texts(), expected);
        // The warning about the ECC size is also sent at Info level, so no case may produce a
        // message of another level.
        for (const auto& [text, level] : messages)
            EXPECT_EQ(level, Level::Info) << text;
    }
}

TEST_F(Variants, DisplayLoggerTakesTickSetupFileAndEcuInfoFromItsSetup)
{
    // 0x0101 and 0x1101 take two bytes each and the other two words add none, which makes the
    // 4-byte frame that runPages() is asked for below.
    lumo::test::DisplayLoggerSetupWriter setup({0x0101, 0x00FF, 0x1101, 0xFFFF});
    setup.setTickMilliseconds(20);
    setup.screen().setUtf16(lumo::logger::kVidSetupFileText, u"track.wbs");
    DisplayLoggerProcessor processor;
    listen(processor);
    LoggerInfo info;
    info.name = "WB10 Dash";
    // One character longer than the five bytes that the store keeps, so the item read back must
    // end after the "b".
    info.version = "2.01b7";
    info.serialNumber = "S123";
    info.pageSize = kPageSize;
    info.eccSize = kEccSize;
    // Needed before the file is processed, since the run pages can only be split into data and ECC
    // bytes with the right geometry.
    processor.setLoggerInfo(info);
    ASSERT_TRUE(processCombined(processor, combinedLogFile(setup.image(), runPages(480, 4))));

    EXPECT_EQ(processor.tickPeriod().numerator, 1u);
    // 20 milliseconds are 20/1000 of a second, expected here in lowest terms as 1/50.
    EXPECT_EQ(processor.tickPeriod().denominator, 50u);
    // 480 payload bytes divided by 4 bytes a frame.
    EXPECT_EQ(processor.totalCycles(), 120u);
    lumo::LogNotes& notes = processor.logNotes();
    EXPECT_EQ(notes.value(lumo::logger::kSetupFileNotePath).toStdString(), "track.wbs");
    EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "Display Logger");
    EXPECT_EQ(notes.value("notes/main/logger/serial").toStdString(), "S123");
    // The notes step of writing the channels keeps the display logger's type.
    processor.writeLoggerNotes();
    EXPECT_EQ(notes.value("notes/main/logger/type").toStdString(), "Display Logger");

    const EcuInfo written = ecuInfoOf(output(), 23);
    EXPECT_TRUE(written.present);
    EXPECT_EQ(written.name, "WB10 Dash");
    EXPECT_EQ(written.version, "2.01b");
    // The LoggerInfo above sets no identity, and the item is then written without that text rather
    // than with an empty one.
    EXPECT_EQ(written.identity, "(none)");
    EXPECT_EQ(written.ecuLog, 1);
}

// Decompresses by returning the store it was given, and keeps the bytes it
// was handed.
class FakeContainer : public IEthernetEcuLogContainer
{
public:
    Bytes store;
    Bytes received;
    // The exception comes after the bytes were taken from the stream, so received is filled in the
    // failing case too.
    bool corrupt = false;
    korr::RationalS64 period{1, 1000};
    std::vector<CompactScheduleEntry> entries;

    // Takes everything that is left in the stream. If the processor handed over more than the
    // setup part of the combined file, the surplus would show up in received.
    Bytes decompressSetup(korr::TStream& compressed) override
    {
        received.resize(std::size_t(compressed.remaining()));
        compressed.read(received.data(), std::uint32_t(received.size()));
        if (corrupt)
            throw korr::Exception(korr::String("Corrupt compressed setup"));
        return store;
    }
    korr::RationalS64 tickPeriod() const override { return period; }
    std::vector<CompactScheduleEntry> scheduleEntries() const override { return entries; }
};

// An ECU logger store with a source for record 0x1001.
Bytes ecuLoggerStore(std::uint16_t loggerType = lumo::logger::kEcuLoggerType)
{
    Zephrin5::Session session;
    const Zephrin5::Item logger =
        Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(loggerType);
    const Zephrin5::Item source = logger.appendChild(lumo::stf::TID_SOURCE);
    // The id by which the lookup finds this source for record 0x1001.
    lumo::stf::writeExact<std::uint16_t>(source, 1029, 0x1001);
    // A data record is only matched to a source with a mask; the single bit stands for the single
    // byte of a 0x10 record.
    lumo::stf::writeExact<std::uint32_t>(source, lumo::stf::VID_BYTE_MASK, 0x01);
    source.setUtf16(lumo::stf::VID_NAME, u"Speed");
    Bytes image;
    EXPECT_TRUE(session.saveToMemory(image));
    return image;
}

struct EthernetVariant : Variants
{
    // Not owned: the processor holds the container, and this pointer lets a test change its
    // answers between runs. It is valid as long as the processor lives.
    FakeContainer* container = nullptr;
    std::unique_ptr<EthernetEcuLogProcessor> processor;

    EthernetVariant()
    {
        auto owned = std::make_unique<FakeContainer>();
        // The address has to be taken before the move in the processor's construction, after which
        // owned is null.
        container = owned.get();
        // Tick 0: 0x1001 (1 byte) and 0x1101 (2 bytes); tick 500: 0x1101.
        container->entries = {{15, 0x1001}, {14, 0x1101}};
        container->store = ecuLoggerStore();
        processor = std::make_unique<EthernetEcuLogProcessor>(std::move(owned));
        listen(*processor);
        LoggerInfo info;
        info.name = "ECU-X";
        info.version = "1.23456";
        info.identity = "ID42";
        info.pageSize = kPageSize;
        info.eccSize = kEccSize;
        processor->setLoggerInfo(info);
    }
};

TEST_F(EthernetVariant, SetupIsDecompressedIntoTheOutputAndDecodedByTheCompactSchedule)
{
    const Bytes compressed = {'c', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd'};
    // 480 bytes: 96 frames of 5.
    ASSERT_TRUE(processCombined(*processor, combinedLogFile(compressed, runPages(480, 5))));
    // The container must see exactly the setup part, with nothing of the run pages that follow it
    // in the combined file.
    EXPECT_EQ(container->received, compressed);
    EXPECT_EQ(processor->tickPeriod().numerator, 1u);
    EXPECT_EQ(processor->tickPeriod().denominator, 1000u);
    // The decoder is checked by its dynamic type, because frame counts alone would not tell which
    // kind of schedule decoder produced them.
    ASSERT_NE(dynamic_cast<lumo::logger::ChannelSequenceDecoderCompact*>(processor->decoder()),
              nullptr);
    EXPECT_EQ(processor->totalCycles(), 96u);

    lumo::logger::RecordChannel& speed = *processor->recordChannels().at(0x1001);
    EXPECT_EQ(speed.sourceTid(), lumo::stf::TID_SOURCE);
    // Under the display-logger classification a record of type 0x10 would have both flags set.
    // Here they must be clear, so the source is searched in the processor's own logger item and by
    // the full 16-bit id.
    EXPECT_FALSE(speed.searchAll());
    EXPECT_FALSE(speed.eightBitId());
    EXPECT_EQ(speed.name().toStdString(), "Speed");
    EXPECT_EQ(speed.sampleCount(), 96u);
    // 0x1101 is due at ticks 0 and 500 and so has two samples a frame, 2 * 96 = 192. With the one
    // byte of 0x1001 that gives the frame length: 1 + 2 * 2 = 5.
    EXPECT_EQ(processor->recordChannels().at(0x1101)->sampleCount(), 192u);

    const EcuInfo written = ecuInfoOf(output(), lumo::logger::kEcuLoggerType);
    EXPECT_TRUE(written.present);
    EXPECT_EQ(written.name, "ECU-X");
    // "1.23456" is cut to the five bytes of the version field.
    EXPECT_EQ(written.version, "1.234");
    EXPECT_EQ(written.identity, "ID42");
    EXPECT_EQ(written.ecuLog, 1);
}

TEST_F(EthernetVariant, SetupFailuresEndTheProcessing)
{
    struct Case
    {
        const char* name;
        bool corrupt;
        Bytes store;
        korr::RationalS64 period;
        std::vector<std::string> last; // the last messages; the final one a prefix
    };
    // Each case spoils one step of the setup: decompressing, opening the result as a store,
    // finding the logger item of the expected type, and taking the tick period. The other inputs
    // stay valid, so the message belongs to that step.
    const Case cases[] = {
        {"compressed bytes that do not decompress",
         true,
         ecuLoggerStore(),
         {1, 1000},
         {"Error processing data: Corrupt compressed setup"}},
        {"decompressed bytes that are no store",
         false,
         Bytes(100, 0x5A),
         {1, 1000},
         {"Error processing data: Failed to open decompressed zephrin file ("}},
        {"a store of another logger type",
         false,
         ecuLoggerStore(23),
         {1, 1000},
         {"Invalid logger type in setup file.", "Error processing setup."}},
        {"a tick period of zero",
         false,
         ecuLoggerStore(),
         {0, 1000},
         {"Error processing data: Invalid logger tick period"}},
    };
    // One processor serves all cases. A failed run must therefore leave it able to start again and
    // to reach the failure of the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        container->corrupt = c.corrupt;
        container->store = c.store;
        container->period = c.period;
        // The run pages hold 48 whole frames, so nothing but the setup can end the processing.
        EXPECT_FALSE(processCombined(*processor, combinedLogFile({1, 2, 3}, runPages(240, 5))));
        const std::vector<std::string> all = texts();
        // Keeps the subtraction in the index below from wrapping around when too few messages
        // arrived.
        ASSERT_GE(all.size(), c.last.size());
        // Compares all but the final text in full, counted from the end. With two expected texts,
        // i = 0 looks at the last but one message.
        for (std::size_t i = 0; i + 1 < c.last.size(); ++i)
            EXPECT_EQ(all[all.size() - c.last.size() + i], c.last[i]);
        // Only the beginning is compared, because the message about the decompressed file goes on
        // after the bracket with text the case does not fix.
        EXPECT_EQ(all.back().substr(0, c.last.back().size()), c.last.back());
    }
}

// The co-processor's own container, assembled by hand: its payload is the
// setup store, its word the tick in microseconds, its records the schedule.
TEST_F(Variants, EthernetProcessorReadsTheCoprocessorContainer)
{
    lumo::test::CoproContainerBuilder builder;
    // 1000 microseconds, so the tick period must come out as 1/1000 of a second.
    builder.word = 1000;
    // The same codes and record ids as in the fake container's schedule, so the 5-byte frames and
    // the counts of 96 and 192 apply here too.
    builder.records = {{{15, 0}, 0x1001}, {{14, 0}, 0x1101}};
    builder.payload = ecuLoggerStore();
    // This and the next three fields are set together: one entry has one id and one count, and
    // that count of 1 matches the single value.
    builder.entryCount = 1;
    builder.entryIds = {0x42};
    builder.valueCounts = {1};
    builder.values = {7};
    EthernetEcuLogProcessor processor(std::make_unique<lumo::CoproEcuLogContainer>());
    listen(processor);
    LoggerInfo info;
    info.pageSize = kPageSize;
    info.eccSize = kEccSize;
    processor.setLoggerInfo(info);
    ASSERT_TRUE(processCombined(processor, combinedLogFile(builder.build(), runPages(480, 5))));
    EXPECT_EQ(processor.tickPeriod().numerator, 1u);
    EXPECT_EQ(processor.tickPeriod().denominator, 1000u);
    EXPECT_EQ(processor.totalCycles(), 96u);
    EXPECT_EQ(processor.recordChannels().at(0x1001)->sampleCount(), 96u);
    EXPECT_EQ(processor.recordChannels().at(0x1101)->sampleCount(), 192u);

    // Without this, messages of the successful run could satisfy the check on the last message
    // below.
    messages.clear();
    Bytes bad = builder.build();
    // Spoiling the first byte is enough to have the container refused. The same processor is used
    // again, so an earlier success must not hide the failure.
    bad[0] = 'X';
    EXPECT_FALSE(processCombined(processor, combinedLogFile(bad, runPages(240, 5))));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().first,
              "Error processing data: Invalid Ethernet ECU log container (17).");
}

} // namespace processorvariantstest
