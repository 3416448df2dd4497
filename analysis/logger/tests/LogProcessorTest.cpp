// The log processor's headers of types 1 to 7, the corrupt-block list, the
// validation pass and the entry through a file.
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/tests/LogProcessorTestFiles.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace logprocessortest;
using vellora::LogProcessor;

namespace {

// Builds the string from the iterator range, so zero bytes inside a log image survive; a
// conversion through a C string would stop at the first one.
std::string asText(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace

// Each row damages one property of an otherwise acceptable header and names the exact text
// expected. A row runs twice, because the first pass compares the text and the second looks at the
// exception type.
TEST(LogProcessorHeader, FileFormatErrors)
{
    struct Case
    {
        const char* name;
        int type;
        Bytes bytes;
        std::string error;
    };
    // Ten entries with rate byte 3, of which the first alone is zeroed. That is enough for the
    // error, since the log rate comes from the first entry.
    std::vector<Entry> rateZeroList = entries(10, 0x0001, 3);
    rateZeroList[0].rate = 0;
    Bytes rateZero = multiplexedHeader(1, 1000, rateZeroList);
    // The header ends at 256, so 400 bytes leave 144 bytes of data behind it and neither the start
    // position nor the size can be what is rejected.
    rateZero.resize(400);
    // The header announces its data at 600 and is padded up to there; cutting the file to 400 then
    // puts the start 200 bytes past the end.
    Bytes lateStart = multiplexedHeader(4, 1000, entries(8, 0x0001), 600);
    lateStart.resize(400);
    // Code 0x0000 has a size of 0, so ten such entries satisfy the minimum count and still add up
    // to an empty frame.
    Bytes zeroFrames = multiplexedHeader(1, 1000, entries(10, 0x0000));
    zeroFrames.resize(300);
    Bytes noLinearChannels = linearHeader(10, {});
    noLinearChannels.resize(300);
    const std::string tooFew =
        "Error in file - %0 channel entries, this log type needs at least %1.";
    // Puts the two numbers into the message template, so that a row states just the count it has
    // and the count its type needs.
    const auto fewer = [&](unsigned have, unsigned need) {
        std::string t = tooFew;
        t.replace(t.find("%0"), 2, std::to_string(have));
        t.replace(t.find("%1"), 2, std::to_string(need));
        return t;
    };
    // The count rows lie one below the minimum: 8 entries for types 1 and 5, 28 for type 3, 44 for
    // type 6 and 1 for type 7. The multiplexed ones among them end at their data start with no
    // frame behind it, and still the count is what gets reported.
    const std::vector<Case> cases = {
        {"first rate byte zero", 1, rateZero, "Error in file - log rate set to zero"},
        {"data start past the end", 4, lateStart,
         "Error in file - log start position exceeds the end of the file."},
        {"every channel of size 0", 1, zeroFrames, "Error in file - frame size is zero."},
        {"type 1 with 7 entries", 1, multiplexedHeader(1, 1000, entries(7, 1)), fewer(7, 8)},
        {"type 5 with 7 entries", 5, multiplexedHeader(5, 1000, entries(7, 1)), fewer(7, 8)},
        {"type 3 with 27 entries", 3, multiplexedHeader(3, 1000, entries(27, 1)), fewer(27, 28)},
        {"type 6 with 43 entries", 6, multiplexedHeader(6, 1000, entries(43, 1)), fewer(43, 44)},
        {"type 7 without channels", 7, noLinearChannels, fewer(0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessorRun run(c.type, c.bytes);
        const std::string text = loggertest::failure([&] { run.validate(); });
        EXPECT_EQ(text, c.error);
        try {
            // A fresh run is needed because the first one has already moved its stream past the
            // header.
            ProcessorRun again(c.type, c.bytes);
            again.validate();
        } catch (const vellora::BadLogFile&) {
        } catch (...) {
            ADD_FAILURE() << "not a BadLogFile";
        }
    }
}

// The top byte 0x7F means one byte at the address in the low byte. Otherwise the low 13 bits are
// the address, bit 0x2000 selects two bytes instead of one, and address 0 has size 0 whatever that
// bit says. So 0x3FFF is two bytes at 0x1FFF, while 0x2000 logs nothing.
TEST(LogProcessorHeader, ChannelCodeRule)
{
    struct Case
    {
        std::uint16_t code;
        std::uint32_t size;
        std::uint32_t address;
    };
    const Case cases[] = {
        {0x7F12, 1, 0x12}, {0x2001, 2, 1},      {0x0001, 1, 1},
        {0x0000, 0, 0},    {0x3FFF, 2, 0x1FFF}, {0x2000, 0, 0},
    };
    // Nine ordinary entries come first, so the codes under test sit at indexes 9 to 14 and the
    // header has more than the eight fast and slow entries it starts with.
    std::vector<Entry> list = entries(9, 0x0101);
    for (const Case& c : cases)
        list.push_back({c.code, 1});
    Bytes file = multiplexedHeader(2, 1000, list);
    file.resize(1000);
    ProcessorRun run(2, file);
    run.validate();
    const auto& channels = run.processor.channels();
    ASSERT_EQ(channels.size(), list.size());
    EXPECT_EQ(channels[0].channel, 0x0101) << "codes are big-endian";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].code);
        const auto& ch = channels[9 + i];
        // This also pins the byte order: 0x7F12 read the other way round would come out as 0x127F.
        EXPECT_EQ(ch.channel, cases[i].code);
        EXPECT_EQ(ch.recordSize, cases[i].size);
        // The decoded address object has to agree with the record size, as both are derived from
        // the same code.
        EXPECT_EQ(ch.comCode.size(), cases[i].size);
        EXPECT_EQ(ch.comCode.address(), cases[i].address);
    }
}

// The frame sizes follow from the groups. In type 1 the 3 fast bytes occur eight times and the 8
// slow bytes once, 3 * 8 + 8 = 32; types 2, 4 and 5 add two bytes for 34. Type 7 has 4 channel
// bytes and a frame of 8.
TEST(LogProcessorHeader, GroupsFrameSizesAndFrameCounts)
{
    struct Case
    {
        const char* name;
        int type;
        Bytes file;
        std::size_t size;
        std::uint32_t fast, slow, verySlow, frameSize, baseTick, dataStart, logRate;
        std::size_t records;
    };
    // Types 1, 2, 4, 5: two fast channels of 2 and 1 bytes, eight slow of 1.
    std::vector<Entry> packed = {{0x2001, 4}, {0x0002, 9}};
    for (int i = 0; i < 8; ++i)
        packed.push_back({std::uint16_t(0x10 + i), 1});
    // Type 3: 14 fast and 14 slow of 1 byte, 3 very slow of 2.
    std::vector<Entry> three = entries(28, 0x0001, 2);
    for (int i = 0; i < 3; ++i)
        three.push_back({0x2005, 1});
    // Seven rounds of the 14 fast bytes with 2 of the slow ones, 112 bytes, which takes all 14
    // slow channels through once. With very slow channels an eighth round follows, carrying two of
    // them (4 bytes) in one half of the frame and the third (2 bytes) in the other: 130 + 128 =
    // 258.
    const std::uint32_t f1 = 7 * (14 + 2);
    // In type 6 the 45 entries split into 6, 8 and 31, while 46 records are expected because one
    // channel is appended. Type 7 takes its base tick from the period, 20 ms giving 20000, and has
    // a log rate of 1.
    const std::vector<Case> cases = {
        {"type 1", 1, multiplexedHeader(1, 0x1234, packed), 256 + 32 * 10 + 5, 2, 8, 0, 32, 0x1234,
         256, 4, 10},
        {"type 2", 2, multiplexedHeader(2, 500, packed), 256 + 34 * 4 + 33, 2, 8, 0, 34, 500, 256,
         4, 10},
        {"type 4", 4, multiplexedHeader(4, 500, packed, 0x0180), 0x0180 + 34 * 3, 2, 8, 0, 34, 500,
         0x0180, 4, 10},
        {"type 5", 5, multiplexedHeader(5, 500, packed, 300), 300 + 34, 2, 8, 0, 34, 500, 300, 4,
         10},
        {"type 3", 3, multiplexedHeader(3, 1000, three), 256 + 2 * (2 * (f1 + 14 + 4)) + 7, 14, 14,
         3, (f1 + 14 + 4) + (f1 + 14 + 2), 1000, 256, 2, 31},
        {"type 3, no very slow", 3, multiplexedHeader(3, 1000, entries(28, 1, 2)), 256 + f1 * 3, 14,
         14, 0, f1, 1000, 256, 2, 28},
        {"type 6", 6, multiplexedHeader(6, 1000, entries(45, 0x2001, 3), 512), 512 * 3 + 100, 6, 8,
         31, 512, 1000, 512, 3, 46},
        {"type 7", 7, linearHeader(20, {0x2001, 0x0002, 0x0003}), 256 + 8 * 5, 3, 0, 0, 8, 20000,
         256, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        file.resize(c.size);
        ProcessorRun run(c.type, file);
        run.validate();
        const LogProcessor& p = run.processor;
        EXPECT_EQ(p.fastCount(), c.fast);
        EXPECT_EQ(p.slowCount(), c.slow);
        EXPECT_EQ(p.verySlowCount(), c.verySlow);
        EXPECT_EQ(p.frameSize(), c.frameSize);
        // The division drops a partial frame at the end: type 2 has 4 * 34 + 33 data bytes and
        // counts 4 frames.
        EXPECT_EQ(p.frames(), (c.size - c.dataStart) / c.frameSize);
        EXPECT_EQ(p.baseTick(), c.baseTick);
        EXPECT_EQ(p.dataStart(), c.dataStart);
        EXPECT_EQ(p.logRate(), c.logRate);
        ASSERT_EQ(p.channels().size(), c.records);
        // The first channel's period is its own rate byte times the log rate. No calibration value
        // replaces the log rate here, so both factors are the same number.
        EXPECT_EQ(p.channels()[0].fallbackInterval, std::uint64_t(c.logRate) * c.logRate);
        // Validation leaves one segment with default values, even though no frame was decoded.
        EXPECT_EQ(p.segments(), std::vector<vellora::LogSegment>(1));
        EXPECT_EQ(p.segmentCount(), 1u);
    }
}

TEST(LogProcessorHeader, TypeSixAppendsAChannelAndTakesTheCalibrationLogRate)
{
    // Declared outside the blocks because the calibrations hold a plain pointer to it and are
    // destroyed at the end of each block.
    vellora::Vdf vdf;
    vellora::Parameter* logRate = vdf.createParameter();
    logRate->setName("log rate");
    logRate->setDataType(11);
    logRate->setAddress(0x40, 1);
    Bytes file = multiplexedHeader(6, 1000, entries(45, 0x0001, 7), 512);
    file.resize(2048);
    {
        ProcessorRun run(6, file, &vdf);
        run.calibration.poke(0x40, {5});
        // The calibration's log rate is already known after construction, before any header is
        // read. The processor inside the run was built before the poke, so a second one is made to
        // see the value 5.
        vellora::LogProcessor processor(6, std::int64_t(file.size()), run.calibration, nullptr);
        EXPECT_EQ(processor.calibrationLogRate(), 5);
        processor.validate(run.stream);
        EXPECT_EQ(processor.logRate(), 5u);
        ASSERT_EQ(processor.channels().size(), 46u);
        const auto& appended = processor.channels().back();
        EXPECT_EQ(appended.channel, 0);
        EXPECT_EQ(appended.recordSize, 0u);
        EXPECT_EQ(appended.rateByte, 1);
        // The second period keeps the first channel's own rate byte.
        EXPECT_EQ(processor.channels()[0].fallbackInterval, 7u * 5u);
    }
    {
        // Without a definition there is no log rate to look up: the calibration value is 0 and the
        // rate byte 7 stays in force.
        ProcessorRun run(6, file);
        run.validate();
        EXPECT_EQ(run.processor.calibrationLogRate(), 0);
        EXPECT_EQ(run.processor.logRate(), 7u);
    }
    {
        // Other types keep the rate byte whatever the calibration says.
        Bytes two = multiplexedHeader(2, 1000, entries(9, 0x0001, 7));
        two.resize(600);
        ProcessorRun run(2, two, &vdf);
        run.calibration.poke(0x40, {5});
        vellora::LogProcessor processor(2, std::int64_t(two.size()), run.calibration, nullptr);
        processor.validate(run.stream);
        EXPECT_EQ(processor.logRate(), 7u);
    }
}

// Nine one-byte channels give a type 2 frame of 8 + 8 + 2 = 18 bytes, so the file holds exactly 20
// frames. They are counted from the size; the accepted count of 0 and the empty decode buffers
// show that none was read.
TEST(LogProcessorHeader, ValidationReportsAndReadsNoFrame)
{
    std::vector<Entry> list = entries(9, 0x0001);
    Bytes file = multiplexedHeader(2, 1000, list);
    file.resize(256 + 18 * 20, 0x33);
    ProcessorRun run(2, file);
    run.validate();
    EXPECT_EQ(run.recorder.events,
              (std::vector<std::string>{"m:Validating File...", "p:0.00", "p:0.10", "p:0.10",
                                        "m:Validated OK."}));
    EXPECT_EQ(run.processor.frames(), 20u);
    EXPECT_EQ(run.processor.acceptedFrames(), 0u);
    for (const auto& c : run.processor.channels())
        EXPECT_TRUE(c.decodeBuffer.empty());
    EXPECT_TRUE(run.processor.validateOnly());
}

// The recorder answers false from the given call on. The case of 5 also shows that validating a
// header of 20 entries asks at least five times.
TEST(LogProcessorHeader, AStopRequestEndsTheRead)
{
    Bytes file = multiplexedHeader(2, 1000, entries(20, 0x0001));
    file.resize(1000);
    for (int stopAt : {1, 2, 5}) {
        SCOPED_TRACE(stopAt);
        ProcessorRun run(2, file);
        run.recorder.stopAt = stopAt;
        try {
            run.validate();
            ADD_FAILURE() << "went on";
        } catch (const vellora::ProcessLogAborted& e) {
            EXPECT_EQ(e.message(), korr::String("Aborted"));
        }
    }
}

// The entry list starts at byte 26 and would need 800 bytes, but the file ends at 300, inside the
// 69th entry. The stream's own exception comes through unchanged.
TEST(LogProcessorHeader, ATruncatedHeaderIsAReadError)
{
    Bytes file = multiplexedHeader(2, 1000, entries(200, 0x0001));
    file.resize(300);
    ProcessorRun run(2, file);
    EXPECT_THROW(run.validate(), korr::EReadError);
}

// The side file is a little-endian block size followed by block numbers of four bytes each, kept
// in file order without sorting. Two stray bytes at the end are no entry and are ignored.
TEST(LogProcessorCorruptBlocks, SideFileList)
{
    korr::testing::TempDir dir;
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<std::uint32_t> blocks;
        const char* message;
    };
    Bytes three;
    putLe32(three, 512);
    for (std::uint32_t b : {7u, 3u, 0x01020304u})
        putLe32(three, b);
    Bytes ragged = three;
    ragged.push_back(9);
    ragged.push_back(9);
    Bytes none;
    putLe32(none, 512);
    const std::vector<Case> cases = {
        {"three blocks", three, {7, 3, 0x01020304}, "3 corrupted blocks."},
        {"a partial entry at the end", ragged, {7, 3, 0x01020304}, "3 corrupted blocks."},
        {"only the block size", none, {}, "0 corrupted blocks."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::testing::writeFile(dir / "log.bin.corrupt", asText(c.bytes));
        ProcessorRun run(1, multiplexedHeader(1, 1000, entries(9, 1)));
        run.processor.readCorruptBlocks(korr::testing::pathText(dir / "log.bin.corrupt"));
        EXPECT_EQ(run.processor.corruptBlockSize(), 512u);
        EXPECT_EQ(std::vector<std::uint32_t>(run.processor.corruptBlocks().begin(),
                                             run.processor.corruptBlocks().end()),
                  c.blocks);
        EXPECT_EQ(run.recorder.messages(),
                  (std::vector<std::string>{"Reading corrupt blocks file...", c.message}));
    }
    // A side file that does not exist is no error: nothing is thrown, reported or added to the
    // list.
    ProcessorRun missing(1, multiplexedHeader(1, 1000, entries(9, 1)));
    missing.processor.readCorruptBlocks(korr::testing::pathText(dir / "other.corrupt"));
    EXPECT_TRUE(missing.recorder.events.empty());
    EXPECT_TRUE(missing.processor.corruptBlocks().empty());
}

TEST(LogProcessorEntry, ValidatesAFileAndPassesItsErrors)
{
    korr::testing::TempDir dir;
    vellora::test::MemoryCalibration calibration(0, 0x100);
    const korr::String path = korr::testing::pathText(dir / "log.bin");

    Bytes file = multiplexedHeader(5, 1000, entries(9, 0x0001), 300);
    file.resize(300 + 2 + 11 * 4);
    korr::testing::writeFile(dir / "log.bin", asText(file));
    Recorder recorder;
    vellora::validateLogFile(path, calibration, &recorder);
    EXPECT_EQ(recorder.messages(),
              (std::vector<std::string>{"Validating File...", "Validated OK."}));

    // At 256 bytes the file also ends before its data start of 300, yet the size message is the
    // one that appears.
    Bytes small = file;
    small.resize(256);
    korr::testing::writeFile(dir / "log.bin", asText(small));
    EXPECT_EQ(loggertest::failure([&] { vellora::validateLogFile(path, calibration, nullptr); }),
              "Log file too small");

    // Large enough to reach the header checks, so the processor's own text has to arrive
    // unchanged, here with no delegate given.
    std::vector<Entry> rateZero = entries(9, 0x0001);
    rateZero[0].rate = 0;
    Bytes bad = multiplexedHeader(5, 1000, rateZero, 300);
    bad.resize(400);
    korr::testing::writeFile(dir / "log.bin", asText(bad));
    EXPECT_EQ(loggertest::failure([&] { vellora::validateLogFile(path, calibration, nullptr); }),
              "Error in file - log rate set to zero");
}

// The description handed over with the run is stored, and an absent notes argument leaves the
// notes empty. The last message shows that the run ended with the validation.
TEST(LogProcessorEntry, TheTextsOfTheEntryAreStoredBeforeTheRun)
{
    Bytes file = multiplexedHeader(2, 1000, entries(9, 0x0001));
    file.resize(400);
    ProcessorRun run(2, file);
    run.processor.setEntry(true, korr::String("in"), korr::String());
    run.processor.processWithTexts(2, std::int64_t(file.size()), run.stream,
                                   korr::String("about the run"), std::nullopt);
    EXPECT_EQ(run.processor.description(), korr::String("about the run"));
    EXPECT_EQ(run.processor.notes(), korr::String());
    EXPECT_TRUE(run.processor.generateDescription());
    EXPECT_TRUE(run.processor.validateOnly());
    EXPECT_EQ(run.recorder.messages().back(), "Validated OK.");
}
