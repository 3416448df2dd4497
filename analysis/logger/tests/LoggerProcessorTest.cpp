// The logger image processor: combined log and setup files (their header,
// the damaged store signature mended in the view alone, a setup area that is
// empty or reaches past the file), setup and run files through `run` (a
// corrupt run reported and the next one written, a protected setup saved
// protected again), stops of the continue callback, the message summary and
// its limit, storage errors, and setup views read without a fault of the file
// ending the process. The processor is the display-logger one over a small setup; the
// store output is a fake that writes one item per output channel.
#include "analysis/logger/LoggerProcessor.h"
#include "analysis/logger/DisplayLoggerProcessor.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logger/testsupport/LoggerSetupWriter.h"
#include "analysis/logs/ProtectedSession.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "core/runtime/files/MemoryMappedFile.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace loggerprocessortest {

using korr::logging::Level;
using lumo::DisplayLoggerProcessor;
using lumo::logger::ILoggerStoreOutput;
using lumo::logger::LoggerInfo;
using lumo::logger::LoggerProcessArgs;
using lumo::logger::LoggerProcessor;
using lumo::test::combinedLogFile;
using lumo::test::DisplayLoggerSetupWriter;
using lumo::test::FlashImageWriter;
using Bytes = std::vector<std::uint8_t>;

// Tick 0 samples a 2-byte status record, tick 1 a 2-byte data record: frames
// of 4 bytes.
const std::vector<std::uint16_t> kTable = {0x0101, 0x00FF, 0x1101, 0xFFFF};
// Follows from kTable: 2 bytes for 0x0101 and 2 for 0x1101. A change of the table has to change
// this value, the byte pattern in frames() and kFramesPerPage with it.
constexpr std::uint32_t kFrameSize = 4;
constexpr std::uint32_t kPageSize = 256;
constexpr std::uint32_t kEccSize = 8;
// 240 frame bytes a page.
constexpr std::size_t kFramesPerPage = 60;

// Used by both RecordingOutput and readSaved, which have to agree on these ids and on the 64-bit
// width of the sample count.
constexpr std::uint16_t kTidChannel = 135;
constexpr std::uint16_t kVidSamples = 13522;

std::string str(const std::filesystem::path& path)
{
    return path.string();
}

// The first two bytes of a frame go to record 0x0101 and the last two to 0x1101. Both pairs begin
// with the frame number, so frame 5 is 05 10 05 20. The number wraps after 255, above the 120
// frames used at most here.
Bytes frames(std::size_t count)
{
    Bytes bytes;
    for (std::size_t f = 0; f < count; ++f) {
        const auto n = std::uint8_t(f);
        bytes.insert(bytes.end(), {n, 0x10, n, 0x20});
    }
    return bytes;
}

// Pages of one run of `count` frames.
Bytes runPages(std::size_t count)
{
    FlashImageWriter image(kPageSize, kEccSize);
    image.addRunPages(1, frames(count), kFrameSize);
    return image.take();
}

// Only 0x0101 gets a source. Record 0x1101 is decoded all the same, but its channel has no name,
// which is why the expected lists hold an entry with an empty name.
Bytes setupImage()
{
    DisplayLoggerSetupWriter setup(kTable);
    setup.addSource(lumo::stf::TID_DISPLAY_SOURCE_1, 0x0101, u"Gear");
    return setup.image();
}

Bytes bytesOf(const std::filesystem::path& path)
{
    const std::string text = korr::testing::readFile(path);
    return Bytes(text.begin(), text.end());
}

void write(const std::filesystem::path& path, const Bytes& bytes)
{
    // The bytes may be empty, as for empty.stp: the view then has length 0 and its pointer is not
    // read.
    korr::testing::writeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Kept by the fixture and not by the output, since the processor takes ownership of the output.
// The test sets failWrites and reads the counters through this shared object.
struct OutputCalls
{
    int beaconWrites = 0;
    int channelWrites = 0;
    bool failWrites = false; // the output reports a failed write
};

// Writes a tid-135 item per output channel under the logger item, with the
// channel's name and sample count, while the processor may go on.
class RecordingOutput : public ILoggerStoreOutput
{
public:
    explicit RecordingOutput(OutputCalls& calls) : calls_(calls) {}
    void writeRunBeacons(LoggerProcessor&) override { ++calls_.beaconWrites; }
    void writeChannels(LoggerProcessor& processor) override
    {
        ++calls_.channelWrites;
        for (lumo::logger::RecordChannel* channel : processor.outputChannels()) {
            // Asked before each item, so a stop keeps the items written up to then and adds no
            // more. If the answer is already no, the loop leaves before the first item.
            if (!processor.shouldContinue())
                return;
            const Zephrin5::Item item = processor.loggerItem().appendChild(kTidChannel);
            item.setUtf16(lumo::stf::VID_NAME, channel->name().toUtf16());
            lumo::stf::writeExact<std::uint64_t>(item, kVidSamples, channel->sampleCount());
        }
    }

    // Independent of what writeChannels did: with failWrites set the items are still written, so a
    // test can tell a reported failure from missing data.
    bool failed() const override { return calls_.failWrites; }

private:
    OutputCalls& calls_;
};

struct SavedChannel
{
    std::string name;
    std::uint64_t samples = 0;
    // Serves EXPECT_EQ on whole vectors, which compares name and count of each element. The stream
    // operator below prints them when a comparison fails.
    bool operator==(const SavedChannel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SavedChannel& channel)
{
    return out << '"' << channel.name << "\" " << channel.samples;
}

// The channel items of a saved log, and whether it was saved protected.
struct SavedLog
{
    bool opened = false;
    bool protectedStore = false;
    std::vector<SavedChannel> channels;
};

// A store that does not open gives opened false and no channels, the same empty list as a log
// without channel items. A test that expects no channels therefore has to check for the file
// first. The default 23 is the logger type that the processor under test accepts.
SavedLog readSaved(const std::filesystem::path& path, std::uint16_t loggerType = 23)
{
    SavedLog log;
    lumo::ProtectedSession session;
    if (session.open(korr::String(str(path)), lumo::StoreOpenMode::ReadOnly) != ZP5_OK)
        return log;
    log.opened = true;
    log.protectedStore = session.openedProtected();
    const Zephrin5::Item logger =
        lumo::stf::attachedChild(Zephrin5::Item(ZP5_getRoot(session.handle())), loggerType);
    // The items come in store order, which the expected lists rely on. A missing name reads as
    // empty and a missing count as 0.
    for (Zephrin5::Item item : Zephrin5::ItemChildren(logger, kTidChannel))
        log.channels.push_back(
            {lumo::stf::utf16Or(item, lumo::stf::VID_NAME, korr::String()).toStdString(),
             lumo::stf::valueOr<std::uint64_t>(item, kVidSamples, 0)});
    return log;
}

struct ProcessorTest : ::testing::Test
{
    korr::testing::TempDir dir;
    std::unique_ptr<DisplayLoggerProcessor> processor;
    OutputCalls calls;
    std::vector<std::pair<std::string, Level>> messages;
    std::vector<double> progress;

    ProcessorTest() { fresh(); }

    // A new processor reading pages of 256 + 8 bytes, writing through the
    // recording output (or, with ownOutput, through its own store output).
    void fresh(bool ownOutput = false)
    {
        // The messages, progress values, counters and output file of the processor before are
        // cleared as well, so a test that calls this between cases can take an existing output
        // file as written by the current case.
        processor = std::make_unique<DisplayLoggerProcessor>();
        // Assigned in place, because a RecordingOutput keeps a reference to this member.
        calls = {};
        messages.clear();
        progress.clear();
        std::filesystem::remove(output());
        processor->messageSignal.connect([this](const korr::String& text, Level level) {
            messages.emplace_back(text.toStdString(), level);
        });
        processor->progressSignal.connect([this](double value) { progress.push_back(value); });
        if (!ownOutput)
            processor->setStoreOutput(std::make_unique<RecordingOutput>(calls));
        // Both sizes have to match the images that runPages builds, or the pages would be cut at
        // the wrong places.
        LoggerInfo info;
        info.pageSize = kPageSize;
        info.eccSize = kEccSize;
        processor->setLoggerInfo(info);
    }

    // An empty setup name leaves setupFile unset, which makes run take its one run file as a
    // combined file. The names are relative to the test directory.
    LoggerProcessArgs args(const std::string& setup, const std::vector<std::string>& runs) const
    {
        LoggerProcessArgs a;
        if (!setup.empty())
            a.setupFile = korr::String(str(dir / setup));
        for (const std::string& run : runs)
            a.runFiles.push_back(korr::String(str(dir / run)));
        a.outputFile = korr::String(str(output()));
        return a;
    }

    std::filesystem::path output() const { return dir / "out.stf"; }

    // Overwrites combined.bin each time, so one processor can be given several files in turn. The
    // messages are not cleared here; a loop over cases has to do that.
    bool processCombined(const Bytes& file)
    {
        write(dir / "combined.bin", file);
        return processor->processCombinedFile(korr::String(str(dir / "combined.bin")),
                                              korr::String(str(output())));
    }

    // Compares the whole text and ignores the level, so it also finds messages that
    // errorsAndWarnings leaves out.
    bool posted(const std::string& text) const
    {
        for (const auto& [message, level] : messages)
            if (message == text)
                return true;
        return false;
    }

    std::vector<std::string> errorsAndWarnings() const
    {
        std::vector<std::string> texts;
        for (const auto& [message, level] : messages)
            if (level == Level::Error || level == Level::Warning)
                texts.push_back(message);
        return texts;
    }
};

// Two full pages hold 2 * 60 = 120 frames, and each frame adds one sample to both channels.
const std::vector<SavedChannel> kTwoPages = {{"Gear", 2 * kFramesPerPage},
                                             {"", 2 * kFramesPerPage}};

TEST_F(ProcessorTest, CombinedFileIsDecodedAndSavedWithTheFileUntouched)
{
    struct Case
    {
        const char* name;
        // Moves the setup away from the header. A file mapping has to begin at a multiple of the
        // system's granularity, so for other offsets the view starts lower and the setup lies
        // somewhere inside it. 70000 is also beyond a unit of 64 KiB, which 5000 is not.
        std::size_t gap;
        bool damagedSignature;
    };
    const Case cases[] = {
        {"setup right after the header", 0, false},
        {"setup start off the mapping granularity", 5000, false},
        {"store signature damaged by the logger", 0, true},
        {"damaged signature, setup start off the granularity", 70000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();

        Bytes setup = setupImage();
        if (c.damagedSignature) {
            std::memset(setup.data(), 0, 4);
            Zephrin5::Session check;
            // Shows that the storage library refuses the zeroed signature by itself, so the
            // success expected below has to come from the processor.
            ASSERT_NE(check.open(Zephrin5::Location::memory(setup.data(), setup.size())), ZP5_OK);
        }
        const Bytes file = combinedLogFile(setup, runPages(2 * kFramesPerPage), c.gap);
        ASSERT_TRUE(processCombined(file));
        // A signature mended through to the file would show here: in the damaged cases the four
        // zero bytes have to be there still.
        EXPECT_EQ(bytesOf(dir / "combined.bin"), file);
        EXPECT_EQ(readSaved(output()).channels, kTwoPages);
        EXPECT_EQ(calls.beaconWrites, 1);
        EXPECT_EQ(calls.channelWrites, 1);
        // One cycle for each frame, 120 in all. For this run of two pages the end value 1.0 is the
        // only progress value expected.
        EXPECT_EQ(processor->totalCycles(), 2 * kFramesPerPage);
        EXPECT_TRUE(posted("Writing file (this may take a moment)..."));
        EXPECT_EQ(progress, std::vector<double>{1.0});
        EXPECT_TRUE(errorsAndWarnings().empty());
    }
}

TEST_F(ProcessorTest, ItsOwnStoreOutputSavesTheDecodedChannels)
{
    fresh(true);
    ASSERT_TRUE(processCombined(combinedLogFile(setupImage(), runPages(2 * kFramesPerPage), 0)));

    lumo::stf::File file;
    // The finder answers null for any identity, so the file has to open without a definition.
    file.setEcuDefinitionFinder([](const vellora::EcuIdentity&) { return nullptr; });
    ASSERT_TRUE(file.openReadOnly(korr::String(str(output())))) << file.lastError();
    // The named status channel becomes a source holding its 2-byte samples
    // (the test setup gives the source no sample size, so the reader counts
    // bytes); the unnamed data channel has no source item to go to.
    std::vector<SavedChannel> sources;
    // Names with a leading tilde belong to sources that the store output makes for status data.
    // They are skipped to leave those that come from the setup.
    for (const auto& source : file.channels().sources)
        if (!source->description()->name.startsWith("~"))
            sources.push_back({source->description()->name.toStdString(), source->sampleCount()});
    // 120 samples of 2 bytes each, counted in bytes, make 240.
    EXPECT_EQ(sources, (std::vector<SavedChannel>{{"Gear", 2 * 2 * kFramesPerPage}}));
}

TEST_F(ProcessorTest, AFailedStoreWriteFailsTheProcessingButKeepsTheFile)
{
    // Set after the constructor's fresh(), which resets the flag; another fresh() at this point
    // would clear it again.
    calls.failWrites = true;
    EXPECT_FALSE(processCombined(combinedLogFile(setupImage(), runPages(kFramesPerPage), 0)));
    // What was written is saved all the same.
    EXPECT_EQ(readSaved(output()).channels.size(), 2u);
}

TEST_F(ProcessorTest, CombinedFileFaultsEndItWithTheirMessage)
{
    const Bytes setup = setupImage();
    const Bytes good = combinedLogFile(setup, runPages(kFramesPerPage));
    // Copies the good file and replaces one 64-bit field, low byte first. The cases use offset 24
    // for the setup start and 36 for the setup end, so each such file differs from the good one in
    // a single field.
    auto withU64 = [&](std::size_t at, std::uint64_t value) {
        Bytes bytes = good;
        for (unsigned i = 0; i < 8; ++i)
            bytes[at + i] = std::uint8_t(value >> (8 * i));
        return bytes;
    };
    Bytes wrongSignature = good;
    wrongSignature[22] = '2';
    // Has the size of a real setup, so the bounds in the header hold and the processing gets as
    // far as opening the store.
    Bytes notAStore = combinedLogFile(Bytes(setup.size(), 0x5A), runPages(kFramesPerPage));
    struct Case
    {
        const char* name;
        Bytes file;
        std::string message;
    };
    // The setup starts at byte 44. An end of 44 therefore makes it empty, a start of 44 + size + 1
    // lies one byte after the end, and an end of good.size() + 1 asks for one byte more than the
    // file has.
    const Case cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 40),
         "Invalid file (not a combined log + setup)."},
        {"another signature", wrongSignature, "Invalid file (not a combined log + setup)."},
        {"setup end at its start", withU64(36, 44),
         "File does not appear to contain a valid setup area."},
        {"setup start after its end", withU64(24, 44 + setup.size() + 1),
         "File does not appear to contain a valid setup area."},
        {"setup end past the end of the file", withU64(36, good.size() + 1),
         "File does not appear to contain a valid setup area."},
        {"setup start and end far past the file", withU64(36, std::uint64_t(1) << 40),
         "File does not appear to contain a valid setup area."},
        {"setup that is no store", notAStore, "Failed to open zephrin setup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EXPECT_FALSE(processCombined(c.file));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().first, "Error processing data: " + c.message);
        EXPECT_FALSE(std::filesystem::exists(output()));
        // The processor and its counters are shared by all cases, so 0 here covers the cases
        // before as well.
        EXPECT_EQ(calls.channelWrites, 0);
    }
}

TEST_F(ProcessorTest, CombinedFileEndingAtTheSetupWritesChannelsWithoutARun)
{
    ASSERT_TRUE(processCombined(combinedLogFile(setupImage(), {})));
    // Beacons are written once for each run, and there is none. Channels are written once for the
    // file, so both appear with 0 samples.
    EXPECT_EQ(calls.beaconWrites, 0);
    EXPECT_EQ(calls.channelWrites, 1);
    EXPECT_EQ(readSaved(output()).channels, (std::vector<SavedChannel>{{"Gear", 0}, {"", 0}}));
}

TEST_F(ProcessorTest, CombinedFileSavesWhatWasDecodedWhenARunFails)
{
    // The first page, without a data index, decodes 63 whole frames; the
    // second's data index lies beyond the frame, which fails the run.
    FlashImageWriter image(kPageSize, kEccSize);
    lumo::test::LogPage first(kPageSize, 1);
    first.endBeacons();
    // 63 * 4 = 252: the returned size shows that the page took every byte, so no frame is split at
    // its end.
    ASSERT_EQ(first.frameData(frames(63)), 252u);
    image.addPage(first);
    lumo::test::LogPage second(kPageSize, 1);
    // The index is 5 with a frame of 4 bytes, the smallest value that is larger than the frame
    // size.
    second.dataIndexBeacon(kFrameSize + 1, 0).endBeacons().frameData(frames(50));
    image.addPage(second);
    ASSERT_TRUE(processCombined(combinedLogFile(setupImage(), image.bytes())));
    // This text is posted below warning level: the list checked next holds the beacon fault alone.
    // The call as a whole still returns true.
    EXPECT_TRUE(posted("Error processing one of the log runs."));
    EXPECT_EQ(
        errorsAndWarnings(),
        std::vector<std::string>{"Invalid offset in data index beacon (larger than frame size)"});
    EXPECT_EQ(readSaved(output()).channels, (std::vector<SavedChannel>{{"Gear", 63}, {"", 63}}));
}

TEST_F(ProcessorTest, SetupThatCannotBeUsedIsReported)
{
    struct Case
    {
        const char* name;
        std::uint16_t loggerType;
        std::vector<std::uint16_t> table;
        std::string reason;
    };
    const Case cases[] = {
        {"another logger type", 26, kTable, "Invalid logger type in setup file."},
        {"empty record table", 23, {}, "Record table is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        DisplayLoggerSetupWriter setup(c.table, c.loggerType);
        EXPECT_FALSE(processCombined(combinedLogFile(setup.image(), runPages(kFramesPerPage))));
        ASSERT_GE(messages.size(), 2u);
        // The cause is posted first and the general message last, so both are found from the end
        // of the list. Other messages may come before them.
        EXPECT_EQ(messages[messages.size() - 2].first, c.reason);
        EXPECT_EQ(messages.back().first, "Error processing setup.");
        EXPECT_FALSE(std::filesystem::exists(output()));
    }
}

TEST_F(ProcessorTest, StopDuringTheRunSavesACombinedFileButNotARun)
{
    // The callback lets the first page through and stops at the second.
    int asked = 0;
    // The counter goes on rising, so after the first no all later answers are no too. That reaches
    // the output's channel loop, which asks through shouldContinue.
    processor->setContinueCallback([&] { return ++asked <= 2; });
    ASSERT_TRUE(processCombined(combinedLogFile(setupImage(), runPages(2 * kFramesPerPage))));
    EXPECT_TRUE(std::filesystem::exists(output()));
    EXPECT_EQ(calls.channelWrites, 1);
    // The channel loop of the output stopped at once.
    EXPECT_TRUE(readSaved(output()).channels.empty());
    EXPECT_EQ(processor->recordChannels().at(0x0101)->sampleCount(), kFramesPerPage);
    // A stop by the callback is not a failed run and must not be reported as one.
    EXPECT_FALSE(posted("Error processing one of the log runs."));

    fresh();
    write(dir / "setup.stp", setupImage());
    write(dir / "run.qlr", runPages(2 * kFramesPerPage));
    // The new processor has no callback yet and the count is used up, so both are set again.
    // Unlike the combined file, a stopped run() returns false and leaves out the channel writing
    // and the save.
    asked = 0;
    processor->setContinueCallback([&] { return ++asked <= 2; });
    EXPECT_FALSE(processor->run(args("setup.stp", {"run.qlr"})));
    EXPECT_FALSE(std::filesystem::exists(output()));
    EXPECT_EQ(calls.channelWrites, 0);
}

TEST_F(ProcessorTest, RunReportsACorruptRunFileAndWritesTheNext)
{
    // This file has a single page, so its failure leaves no samples behind. The 120 samples saved
    // at the end then come from the second file alone.
    FlashImageWriter corrupt(kPageSize, kEccSize);
    corrupt.addRunPages(1, frames(kFramesPerPage), kFrameSize);
    corrupt.flipDataBit(0, 20, 1);
    corrupt.flipDataBit(0, 21, 1); // two flips in a block: page 0 fails
    write(dir / "first.qlr", corrupt.bytes());
    write(dir / "second.qlr", runPages(2 * kFramesPerPage));
    write(dir / "setup.stp", setupImage());
    ASSERT_TRUE(processor->run(args("setup.stp", {"first.qlr", "second.qlr"})));
    EXPECT_TRUE(posted("Error processing log run: " + str(dir / "first.qlr")));
    EXPECT_EQ(readSaved(output()).channels, kTwoPages);
    // The result is saved under another name, and the setup file on disk has to keep its bytes.
    EXPECT_EQ(bytesOf(dir / "setup.stp"), setupImage());
}

TEST_F(ProcessorTest, RunWithoutASetupTakesItsOneRunFileAsCombined)
{
    write(dir / "combined.bin", combinedLogFile(setupImage(), runPages(2 * kFramesPerPage)));
    ASSERT_TRUE(processor->run(args("", {"combined.bin"})));
    EXPECT_EQ(readSaved(output()).channels, kTwoPages);
}

TEST_F(ProcessorTest, RunFailuresEndItWithTheirMessage)
{
    write(dir / "empty.stp", {});
    write(dir / "setup.stp", setupImage());
    struct Case
    {
        const char* name;
        std::string setup;
        std::string info;
        std::string message; // a prefix
    };
    // No case passes a run file, so each has to fail before a run is read. The files missing.txt
    // and missing.stp are not created anywhere, and an empty info name leaves loggerInfoFile
    // unset.
    const Case cases[] = {
        {"missing logger info", "setup.stp", "missing.txt",
         "Error processing log: Could not read logger info."},
        {"missing setup file", "missing.stp", "", "Error processing log: "},
        {"empty setup file", "empty.stp", "", "Error processing log: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        LoggerProcessArgs a = args(c.setup, {});
        if (!c.info.empty())
            a.loggerInfoFile = korr::String(str(dir / c.info));
        EXPECT_FALSE(processor->run(a));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().first.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(std::filesystem::exists(output()));
    }
}

TEST_F(ProcessorTest, ProtectedSetupIsSavedProtectedAgain)
{
    const Bytes plain = setupImage();
    {
        // The block ends this session before run opens setup.stp, so the two do not hold the file
        // at the same time.
        lumo::ProtectedSession session;
        ASSERT_EQ(session.open(plain.data(), plain.size(), lumo::StoreOpenMode::Update), ZP5_OK);
        lumo::StoreAccessOptions options;
        options.protectedStore = true;
        ASSERT_EQ(session.saveAs(korr::String(str(dir / "setup.stp")), options), ZP5_OK);
    }
    write(dir / "run.qlr", runPages(2 * kFramesPerPage));
    ASSERT_TRUE(processor->run(args("setup.stp", {"run.qlr"})));
    const SavedLog saved = readSaved(output());
    // The arguments ask for no protection, so it has to be taken over from the setup.
    EXPECT_TRUE(saved.protectedStore);
    EXPECT_EQ(saved.channels, kTwoPages);
}

TEST_F(ProcessorTest, StorageErrorOnSaveIsReported)
{
    write(dir / "combined.bin", combinedLogFile(setupImage(), runPages(kFramesPerPage)));
    // The directory does not exist, so the processing gets through the decoding and fails at the
    // save.
    const std::filesystem::path target = dir / "missing" / "out.stf";
    EXPECT_FALSE(processor->processCombinedFile(korr::String(str(dir / "combined.bin")),
                                                korr::String(str(target))));
    ASSERT_FALSE(messages.empty());
    // The prefix has 15 characters. The size check after it asks for some error text behind the
    // prefix.
    EXPECT_EQ(messages.back().first.substr(0, 15), "Zephrin Error: ");
    EXPECT_GT(messages.back().first.size(), 15u);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ProcessorTest, SummaryGathersErrorsAndWarningsUpToItsLimit)
{
    processor->message(korr::String("opened"), Level::Info);
    processor->message(korr::String("first"), Level::Warning);
    processor->message(korr::String("second"), Level::Error);
    processor->message(korr::String("details"), Level::Debug);
    // Warnings and errors are joined in posting order, each with its level in front and a line
    // break between them. Info and debug messages do not enter.
    EXPECT_EQ(processor->messageSummary().toStdString(), "Warning: first\nError: second");

    const std::string block(1000, 'x');
    // Adds blocks of 1000 characters until the limit is reached. The message that reaches it is
    // the last one taken, and the closing text is put behind it.
    while (processor->messageSummary().length() < lumo::logger::kMaxMessageSummary)
        processor->message(korr::String(block), Level::Warning);
    const std::string full = processor->messageSummary().toStdString();
    const std::string tail = std::string("\n\n") + lumo::logger::kSummaryTruncatedText;
    ASSERT_GT(full.size(), tail.size());
    EXPECT_EQ(full.substr(full.size() - tail.size()), tail);
    // Without the closing text and the last block the length is below the limit, so the summary
    // was closed by the first message to reach the limit and not by a later one.
    EXPECT_LT(full.size() - tail.size() - block.size(), lumo::logger::kMaxMessageSummary);
    processor->message(korr::String("later"), Level::Error);
    EXPECT_EQ(processor->messageSummary().toStdString(), full);
    // Every message still goes out.
    EXPECT_EQ(messages.back().first, "later");
}

TEST(SetupView, CopyIsTakenUnlessTheFileWasCut)
{
    korr::testing::TempDir dir;
    // Spans more than three granularity units, so after the cut to 100 bytes the later pages of
    // the view lie wholly beyond the end of the file. Reading such a page faults, which
    // copyMappedView has to turn into a false result.
    const std::size_t size = 3 * korr::MemoryMappedFile::allocationGranularity() + 100;
    Bytes bytes(size);
    // Neighbouring bytes differ by 7, modulo 256, so a copy shifted by a few bytes does not
    // compare equal.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "file cut while mapped" : "file intact");
        // Written anew in each round and mapped at full size; the cut has to come after the
        // mapping to leave pages without file content.
        write(dir / "setup.stp", bytes);
        korr::MemoryMappedFile file(korr::String(str(dir / "setup.stp")),
                                    korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
        const void* view = file.mapAll(korr::MemoryMappedFile::MapCopyOnWrite);
        ASSERT_NE(view, nullptr);
        if (cut)
            std::filesystem::resize_file(dir / "setup.stp", 100);
        Bytes copy;
        // After a failed copy the content of the target is left open and not compared.
        EXPECT_EQ(lumo::logger::copyMappedView(view, size, copy), !cut);
        if (!cut) {
            EXPECT_EQ(copy, bytes);
        }
    }
}

} // namespace loggerprocessortest
