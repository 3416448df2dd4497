// Type-8 ECU logs, a log downloaded with its setup area: the offset table,
// the compact setup (groups, periods, frame size), the page walk (beacons
// and their damaged end markers, frame slots, run id changes, the run time,
// progress, page errors, stops) and the hand-over of ZR80M logs to their
// decoder.
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace setupareatest {

using loggertest::Bytes;
using lumo::test::FlashImageWriter;
using lumo::test::LogPage;
using vellora::LogProcessor;

constexpr std::uint32_t kPageSize = 256;
constexpr std::uint32_t kEccSize = 8;
constexpr char kSignature[] = "ECU LOG AND SETUP 00v01\x1A";

void putLe(Bytes& bytes, std::uint64_t value, unsigned size)
{
    for (unsigned i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

void putBe(Bytes& bytes, std::uint64_t value, unsigned size)
{
    for (unsigned i = size; i-- > 0;)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

struct CompactSetup
{
    std::uint16_t pageSize = kPageSize;
    std::uint16_t eccSize = kEccSize;
    std::uint16_t tick = 1000;
    std::uint8_t divider = 10;
    // Fast: a 2-byte and a 1-byte channel; slow: 2 bytes, a special item, none.
    std::vector<std::uint16_t> fast = {0x2001, 0x0002};
    std::vector<std::uint16_t> slow = {0x2003, 0x7F12, 0x0000};

    Bytes bytes() const
    {
        Bytes b;
        const char text[] = "ZR80 SETUP 00v01";
        b.insert(b.end(), text, text + 16);
        putBe(b, pageSize, 2);
        putBe(b, eccSize, 2);
        putBe(b, tick, 2);
        b.push_back(divider);
        b.push_back(std::uint8_t(fast.size()));
        b.push_back(std::uint8_t(slow.size()));
        for (std::uint16_t code : fast)
            putBe(b, code, 2);
        for (std::uint16_t code : slow)
            putBe(b, code, 2);
        return b;
    }
};

// The signature, the setup offset, the table (the log start first, then
// `extraEntries` more; `count` the number the table announces) and the
// setup, then the log pages.
Bytes typeEightFile(const Bytes& setup, const Bytes& log, std::uint32_t extraEntries = 0,
                    std::optional<std::uint32_t> count = std::nullopt)
{
    Bytes file(kSignature, kSignature + 24);
    const std::uint64_t setupOffset = 36 + 8 * (1 + std::uint64_t(extraEntries));
    putLe(file, setupOffset, 8);
    putLe(file, count.value_or(1 + extraEntries), 4);
    putLe(file, setupOffset + setup.size(), 8);
    for (std::uint32_t i = 0; i < extraEntries; ++i)
        putLe(file, 0, 8);
    file.insert(file.end(), setup.begin(), setup.end());
    file.insert(file.end(), log.begin(), log.end());
    return file;
}

// Slot k of a run holds the bytes {k, k >> 8}.
Bytes slot(std::uint32_t k)
{
    return {std::uint8_t(k), std::uint8_t(k >> 8)};
}

struct Delegate : vellora::IProcessLogDelegate
{
    std::vector<std::string> messages;
    std::vector<double> fractions;
    // keepGoing answers true this many times, then false; always true
    // without a count.
    std::optional<long long> goOn;
    bool keepGoing() override
    {
        if (!goOn)
            return true;
        if (*goOn == 0)
            return false;
        --*goOn;
        return true;
    }
    void message(const korr::String& text) override { messages.push_back(text.toStdString()); }
    void progress(double fraction) override { fractions.push_back(fraction); }
    bool posted(const std::string& text) const
    {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }
};

std::vector<Bytes> samplesOf(vellora::LogProcessorChannel& channel)
{
    std::vector<Bytes> all;
    const std::size_t size = channel.samples.recordSize();
    for (const auto& chunk : channel.samples.memoryChunks())
        for (std::size_t at = 0; at + size <= chunk.size(); at += size)
            all.emplace_back(chunk.begin() + std::ptrdiff_t(at),
                             chunk.begin() + std::ptrdiff_t(at + size));
    return all;
}

class SetupAreaTest : public ::testing::Test
{
protected:
    // Reads the file as the processor's read step does.
    std::unique_ptr<LogProcessor> readFile(const Bytes& file, bool validateOnly = false)
    {
        write(file);
        auto processor =
            std::make_unique<LogProcessor>(8, std::int64_t(file.size()), calibration, &delegate);
        korr::TFileStream stream(korr::String(input.string()),
                                 korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
        stream.seek(24, korr::TStream::FromStart);
        if (validateOnly)
            processor->validate(stream);
        else
            processor->read(stream);
        return processor;
    }

    std::string readFailure(const Bytes& file)
    {
        return loggertest::failure([&] { readFile(file); });
    }

    void write(const Bytes& file)
    {
        korr::testing::writeFile(
            input, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    }

    // Full pages of run 1, numbered slots from slot 0 on: every page its end
    // word right after the run id (126 slots), the last one after
    // `lastBeacons` beacons (6 slots fewer each).
    Bytes runPages(std::uint32_t pages, std::uint32_t lastBeacons = 0)
    {
        FlashImageWriter image(kPageSize, kEccSize);
        std::uint32_t k = 0;
        for (std::uint32_t p = 0; p < pages; ++p) {
            LogPage page(kPageSize, 1);
            for (std::uint32_t b = 0; p + 1 == pages && b < lastBeacons; ++b)
                page.beacon(3, b);
            page.endBeacons();
            while (page.room() >= 2)
                page.frameData(slot(k++));
            image.addPage(page);
        }
        return image.take();
    }

    vellora::test::MemoryCalibration calibration;
    Delegate delegate;
    korr::testing::TempDir dir;
    std::filesystem::path input = dir / "log.bin";
    std::filesystem::path output = dir / "log.stf";
};

TEST_F(SetupAreaTest, CompactSetupGivesGroupsPeriodsAndFrameSize)
{
    const auto processor = readFile(typeEightFile(CompactSetup{}.bytes(), runPages(0)));
    EXPECT_FALSE(processor->resampleEnabled());
    ASSERT_EQ(processor->channels().size(), 5u);
    EXPECT_EQ(processor->fastCount(), 2u);
    EXPECT_EQ(processor->slowCount(), 3u);
    struct Expected
    {
        std::uint16_t code;
        std::uint32_t size;
        std::uint64_t interval;
    };
    const Expected expected[] = {{0x2001, 2, 10000},
                                 {0x0002, 1, 10000},
                                 {0x2003, 2, 160000},
                                 {0x7F12, 1, 160000},
                                 {0x0000, 0, 160000}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(processor->channels()[i].channel, expected[i].code);
        EXPECT_EQ(processor->channels()[i].recordSize, expected[i].size);
        EXPECT_EQ(processor->channels()[i].interval, expected[i].interval);
    }
    // 2 x (16 x 2 + 3) = 70 bytes; kept of them 16 x 3 + 3.
    EXPECT_EQ(processor->frameSize(), 70u);
    EXPECT_TRUE(delegate.posted("Info: fast channels: 2, slow channels: 3"));
    EXPECT_TRUE(delegate.posted("Info: frame size: 70, trimmed size: 51"));
    EXPECT_TRUE(delegate.posted("Processing log..."));
}

TEST_F(SetupAreaTest, OffsetTableCountsAndWhatItPointsAt)
{
    const Bytes setup = CompactSetup{}.bytes();
    // 10000 announced, 8192 there: only those are read.
    auto processor = readFile(typeEightFile(setup, runPages(2), 8191, 10000));
    EXPECT_EQ(processor->channels().size(), 5u);
    EXPECT_EQ(processor->frames(), 7u);
    // No entry: nothing is read, no run time.
    processor = readFile(typeEightFile(setup, runPages(2), 0, 0));
    EXPECT_TRUE(processor->channels().empty());
    EXPECT_EQ(processor->runTime(), 0u);
    // A log area that is empty (the log starts at the end of the file):
    // no pages, no frames, no run time, whatever the size of the file.
    processor = readFile(typeEightFile(setup, {}, 40));
    EXPECT_EQ(processor->channels().size(), 5u);
    EXPECT_EQ(processor->frames(), 0u);
    EXPECT_EQ(processor->runTime(), 0u);
    // Another setup text: nothing read either.
    Bytes other = setup;
    other[0] = 'X';
    processor = readFile(typeEightFile(other, runPages(2)));
    EXPECT_TRUE(processor->channels().empty());
    EXPECT_TRUE(processor->resampleEnabled());
}

TEST_F(SetupAreaTest, FaultsOfTheFileAndThePages)
{
    const Bytes setup = CompactSetup{}.bytes();
    Bytes pastTheEnd = typeEightFile(setup, runPages(2));
    pastTheEnd[30] = 0x01; // setup offset
    Bytes cutSetup = typeEightFile(setup, {});
    cutSetup.resize(cutSetup.size() - 3);
    CompactSetup badPage;
    badPage.pageSize = 300;
    CompactSetup badEcc;
    badEcc.eccSize = 2;
    FlashImageWriter damaged(kPageSize, kEccSize);
    damaged.addPage(LogPage(kPageSize, 1).endBeacons());
    damaged.flipDataBit(0, 10, 1);
    damaged.flipDataBit(0, 11, 2);
    struct Case
    {
        const char* name;
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"setup beyond the file", pastTheEnd,
         "Error in file - the setup exceeds the end of the file."},
        {"codes cut off", cutSetup, "Error in file - the setup exceeds the end of the file."},
        {"table beyond the file", typeEightFile(setup, {}, 0, 5000),
         "Error in file - the offset table exceeds the end of the file."},
        {"page size", typeEightFile(badPage.bytes(), runPages(2)),
         "Invalid flash page size: 300 (must be a non-zero multiple of 256)."},
        {"ECC size", typeEightFile(badEcc.bytes(), runPages(2)),
         "Invalid ECC size: 2 bytes for pages of 256 bytes (0, or at least 3 bytes per 256)."},
        {"first page damaged", typeEightFile(setup, damaged.take()),
         "Failed to read stream: Page 0 corrupted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFailure(c.file), c.message);
    }
}

TEST_F(SetupAreaTest, SlotsFillTheChannelsInFrameOrder)
{
    // 28 x 126 + 126 - 15 x 6 slots: 101 whole frames of 35 and 29 slots.
    auto processor = readFile(typeEightFile(CompactSetup{}.bytes(), runPages(29, 15)));
    EXPECT_EQ(processor->frames(), 101u);
    EXPECT_EQ(processor->runTime(), 16160u);
    auto& channels = processor->channels();
    const std::vector<Bytes> first = samplesOf(channels[0]);
    ASSERT_EQ(first.size(), 16u * 101);
    EXPECT_EQ(first[1], slot(2));
    EXPECT_EQ(first[16], slot(35));
    EXPECT_EQ(samplesOf(channels[1])[0], Bytes{1});
    EXPECT_EQ(samplesOf(channels[2])[1], slot(35 + 32));
    EXPECT_EQ(samplesOf(channels[3])[0], Bytes{33});
    EXPECT_EQ(channels[4].samples.recordCount(), 0u);

    // 27 x 126 + 126 - 4 x 6 = 100 x 35 + 4: the frame under way is dropped.
    processor = readFile(typeEightFile(CompactSetup{}.bytes(), runPages(28, 4)));
    EXPECT_EQ(processor->runTime(), 16000u);
    EXPECT_EQ(processor->channels()[0].samples.recordCount(), 16u * 100);
}

TEST_F(SetupAreaTest, BeaconTablesAndTheirEndMarkers)
{
    auto beacon = [](std::uint8_t type, std::uint32_t ms) {
        Bytes b = {type, 20, 5, 6, 7, 8, 9, 10};
        putLe(b, ms, 4);
        return b;
    };
    struct Case
    {
        const char* name;
        Bytes marker;
        std::size_t beacons;
        bool frameData;
        bool damagedMessage;
    };
    const Case cases[] = {
        {"end word", {0xFF, 0xFF}, 1, true, false},
        {"7 and 8 bits set", {0xFE, 0xFF}, 1, true, true},
        {"7 and 7 bits set", {0xFE, 0xFE}, 1, true, true},
        // 6 and 8 bits: a beacon; the end word follows it.
        {"6 and 8 bits set", {0xFC, 0xFF}, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = {};
        FlashImageWriter image(kPageSize, kEccSize);
        LogPage page(kPageSize, 1);
        page.raw(beacon(3, 100));
        Bytes rest = c.marker;
        if (c.beacons == 2) {
            rest.resize(12, 0);
            rest.insert(rest.end(), {0xFF, 0xFF});
        }
        page.raw(rest);
        std::uint32_t k = 0;
        while (page.room() >= 2)
            page.frameData(slot(k++));
        image.addPage(page);
        const auto processor = readFile(typeEightFile(CompactSetup{}.bytes(), image.take()));
        EXPECT_EQ(processor->beacons().size(), c.beacons);
        EXPECT_EQ(processor->beacons().front().time(), 100u);
        EXPECT_EQ(processor->channels()[0].samples.recordCount() > 0, c.frameData);
        EXPECT_EQ(delegate.posted("Corrupted end of beacon table marker detected, continuing."),
                  c.damagedMessage);
    }

    // A table that fills the page, and an end word fewer than 12 bytes
    // before the end of the page: no frame data.
    FlashImageWriter image(kPageSize, kEccSize);
    LogPage full(kPageSize, 1);
    for (int i = 0; i < 21; ++i)
        full.raw(beacon(3, std::uint32_t(i)));
    full.raw({0xFF, 0xFF});
    image.addPage(full);
    const auto processor = readFile(typeEightFile(CompactSetup{}.bytes(), image.take()));
    EXPECT_EQ(processor->beacons().size(), 21u);
    EXPECT_EQ(processor->channels()[0].samples.recordCount(), 0u);
}

TEST_F(SetupAreaTest, ANewRunIdDropsTheFrameUnderWayAndTimesItsBeacons)
{
    // Run 1: 2 whole frames and 10 slots of a third. Run 2: a beacon at
    // 5 ms, then one whole frame.
    FlashImageWriter image(kPageSize, kEccSize);
    std::uint32_t k = 0;
    for (const std::uint32_t end : {126u, 80u}) {
        LogPage page(kPageSize, 1);
        page.endBeacons();
        for (std::uint32_t n = 0; n < end && page.room() >= 2; ++n)
            page.frameData(slot(k++));
        while (page.room() > 0)
            page.raw({0xFF});
        image.addPage(page);
    }
    ASSERT_EQ(k, 206u);
    LogPage second(kPageSize, 2);
    Bytes mark = {3, 20, 1, 1, 0, 0, 0, 0};
    putLe(mark, 5, 4);
    second.raw(mark).endBeacons();
    for (std::uint32_t n = 0; n < 35; ++n)
        second.frameData(slot(1000 + n));
    while (second.room() > 0)
        second.raw({0xFF});
    image.addPage(second);

    const auto processor = readFile(typeEightFile(CompactSetup{}.bytes(), image.take()));
    // Pages 1 and 2: 126 slots each (80 written on the second, the rest
    // 0xFF): 252 = 7 x 35 + 7, so 7 frames and 7 slots dropped at the run
    // change. Page 3: 120 slots, 3 frames and 15 dropped at the end.
    ASSERT_EQ(processor->beacons().size(), 1u);
    EXPECT_EQ(processor->beacons()[0].time(), 5u + 7 * 160);
    auto& fast = processor->channels()[0];
    const std::vector<Bytes> samples = samplesOf(fast);
    ASSERT_EQ(samples.size(), 16u * (7 + 3));
    EXPECT_EQ(samples[16 * 7], slot(1000));
    EXPECT_EQ(processor->frames(), 10u);
}

TEST_F(SetupAreaTest, ProgressOncePerThousandth)
{
    // 2000 pages, one thousandth every 2: about 1000 fractions, not 2000.
    const auto processor = readFile(typeEightFile(CompactSetup{}.bytes(), runPages(2000)));
    std::vector<double> pageFractions;
    for (double f : delegate.fractions)
        if (f > 0.0)
            pageFractions.push_back(f);
    ASSERT_GE(pageFractions.size(), 1000u);
    ASSERT_LE(pageFractions.size(), 1001u);
    for (std::size_t i = 1; i < pageFractions.size(); ++i)
        EXPECT_NE(std::floor(pageFractions[i] * 1000), std::floor(pageFractions[i - 1] * 1000));
    EXPECT_EQ(pageFractions.back(), 1.0);
}

TEST_F(SetupAreaTest, AStopEndsThePageWalk)
{
    delegate.goOn = 50;
    EXPECT_EQ(readFailure(typeEightFile(CompactSetup{}.bytes(), runPages(10))), "Aborted");
}

TEST_F(SetupAreaTest, ALogWithoutAWholeFrameIsRefusedAndWritesNothing)
{
    // The channels keep their own periods, so the run time is that of the
    // whole frames: none, and there is no log to store.
    CompactSetup wide;
    wide.fast.assign(8, 0x2001); // 16 x 8 + 3 slots: more than one page holds
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty log area", typeEightFile(CompactSetup{}.bytes(), {}, 40)},
        {"one page shorter than a frame", typeEightFile(wide.bytes(), runPages(1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        EXPECT_EQ(loggertest::failure([&] {
                      vellora::processLogFile(korr::String(input.string()),
                                              korr::String(output.string()), calibration,
                                              &delegate);
                  }),
                  "Error in log file: Zero run time");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// ---- ZR80M logs ----------------------------------------------------------------

Bytes zr80mSetup(const char* version = "01")
{
    Bytes b;
    const std::string text = std::string("ZR80M LOG ") + version + " LE";
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    putLe(b, kPageSize, 2);
    putLe(b, kEccSize, 2);
    putLe(b, 1000, 4);
    putLe(b, 0, 2);
    putLe(b, 1, 2);
    putLe(b, 0x02000400, 4); // 2 bytes at 0x400
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

class Zr80mHandOverTest : public SetupAreaTest
{
protected:
    // Two frames of 1000 two-byte samples.
    Bytes log()
    {
        Bytes frames;
        for (std::uint32_t s = 0; s < 2000; ++s)
            frames.insert(frames.end(), {std::uint8_t(s), std::uint8_t(s >> 8)});
        FlashImageWriter image(kPageSize, kEccSize);
        image.addRunPages(1, frames, 2000);
        return image.take();
    }

    void process(const Bytes& file)
    {
        write(file);
        vellora::processLogFile(korr::String(input.string()), korr::String(output.string()),
                                calibration, &delegate);
    }
};

TEST_F(Zr80mHandOverTest, TheDecoderWritesTheOutput)
{
    ASSERT_NO_THROW(process(typeEightFile(zr80mSetup(), log())));
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_TRUE(delegate.posted("Writing file (this may take a moment)..."));
    EXPECT_EQ(delegate.fractions.back(), 1.0);
}

TEST_F(Zr80mHandOverTest, AStopReportsStoppedAndLeavesNoFile)
{
    // The entry's first check, then the decoder's first page.
    delegate.goOn = 2;
    EXPECT_EQ(loggertest::failure([&] { process(typeEightFile(zr80mSetup(), log())); }), "Aborted");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(Zr80mHandOverTest, AFailureOfTheDecoderIsReported)
{
    EXPECT_EQ(loggertest::failure([&] { process(typeEightFile(zr80mSetup("02"), log())); }),
              "Failed to process ZR80M log file");
    EXPECT_TRUE(delegate.posted("Error processing data: ZR80M LOG version not supported."));
}

TEST_F(Zr80mHandOverTest, ValidationLeavesZr80mLogsUnread)
{
    write(typeEightFile(zr80mSetup("02"), log()));
    ASSERT_NO_THROW(vellora::validateLogFile(korr::String(input.string()), calibration, &delegate));
    EXPECT_TRUE(delegate.posted("Validated OK."));
    EXPECT_FALSE(std::filesystem::exists(output));
}

} // namespace setupareatest
