// Log runs: pages of a run walked through the page reader, frames decoded
// across pages and aligned on the first whole frame, run ids that change,
// beacons (time marks, data index, status blocks, markers) and the status
// channels fed from status records, the beacon limit, unreadable pages, and
// one run file's failure kept from the next. Also a two-page image assembled
// by hand from the page layout, against the test image writer.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/LoggerProcessor.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace logruntest {

using korr::logging::Level;
using loggertest::failure;
using loggertest::samplesOf;
using lumo::logger::Beacon;
using lumo::logger::ChannelSequenceDecoderTable;
using lumo::logger::LoggerProcessor;
using lumo::logger::RecordChannel;
using lumo::test::FlashImageWriter;
using lumo::test::LogPage;
using Bytes = std::vector<std::uint8_t>;

// A frame of the table below: a 4-byte record, a 1-byte record, the next
// tick, a 2-byte record; 7 bytes.
const std::vector<std::uint16_t> kTable = {0x1301, 0x1001, 0x00FF, 0x1101, 0xFFFF};
constexpr std::uint32_t kFrameSize = 7;

// Frame f holds {1, 2, 3, f}, {f}, {f, 0x80}.
Bytes frames(std::size_t count, std::size_t first = 0)
{
    Bytes bytes;
    for (std::size_t f = first; f < first + count; ++f) {
        const auto n = std::uint8_t(f);
        bytes.insert(bytes.end(), {1, 2, 3, n, n, n, 0x80});
    }
    return bytes;
}

Bytes plus(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts the beacon writes the store output would make after each run. The
// setup steps are not used here.
class Processor : public LoggerProcessor
{
public:
    std::vector<std::size_t> beaconWrites;
    void writeRunBeacons() override { beaconWrites.push_back(runBeacons().size()); }
    bool checkLoggerType() override { return true; }
    void classify(RecordChannel&) override {}
};

struct LogRun : ::testing::Test
{
    Processor processor;
    std::vector<std::pair<std::string, Level>> messages;
    FlashImageWriter image{256, 8};

    LogRun()
    {
        configure(256, 8);
        processor.setTickPeriod({1, 100}); // 10 ms a tick
        processor.messageSignal.connect([this](const korr::String& text, Level level) {
            messages.emplace_back(text.toStdString(), level);
        });
        processor.setDecoder(
            std::make_unique<ChannelSequenceDecoderTable>(processor.recordChannels(), kTable));
    }

    void configure(std::uint32_t pageSize, std::uint32_t eccSize)
    {
        processor.setPageGeometry(pageSize, eccSize);
        image = FlashImageWriter(pageSize, eccSize);
    }

    LogPage page(std::uint16_t runId) const { return LogPage(image.pageSize(), runId); }

    bool run()
    {
        korr::TConstMemRefStream source(image.bytes().data(), std::uint32_t(image.bytes().size()));
        return processor.processLogRun(source, 0);
    }

    RecordChannel& wide() { return *processor.recordChannels().at(0x1301); }
    RecordChannel& narrow() { return *processor.recordChannels().at(0x1001); }
    RecordChannel& middle() { return *processor.recordChannels().at(0x1101); }
    std::uint32_t cycles() const { return processor.totalCycles(); }
};

TEST_F(LogRun, FramesCarryOverPagesAndTheLastPartialFrameIsDropped)
{
    // 240 data bytes a page: frame 34 starts 2 bytes before the end of the
    // first page; the run ends 4 bytes into frame 68.
    image.addRunPages(1, plus(frames(68), {1, 2, 3, 68}), kFrameSize);
    ASSERT_EQ(image.pageCount(), 2u);
    EXPECT_TRUE(run());
    EXPECT_EQ(cycles(), 68u);
    EXPECT_EQ(wide().sampleCount(), 68u);
    EXPECT_EQ(narrow().sampleCount(), 68u);
    EXPECT_EQ(middle().sampleCount(), 68u);
    EXPECT_EQ(samplesOf(wide())[34], (Bytes{34, 3, 2, 1}));
    EXPECT_EQ(samplesOf(middle())[67], (Bytes{0x80, 67}));
    EXPECT_EQ(processor.beaconWrites, (std::vector<std::size_t>{0}));
    EXPECT_EQ(processor.beaconsSeen(), 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LogRun, DecodingStartsOnTheFirstWholeFrame)
{
    struct Case
    {
        std::uint32_t offset;
        Bytes data; // 240 bytes
        std::int64_t timeBase;
        std::uint64_t frames;
        std::uint32_t time = 1000; // of the data index, in ms
    };
    // A data-index time of 1000 ms is 100 ticks.
    const Case cases[] = {
        // The rest of a frame whose 0x1101 sample starts at 5 (tick 1).
        {5, plus({0xEE, 0xEE}, frames(34)), -(100 + 1), 34},
        // At the frame's end: nothing to skip.
        {7, plus(frames(34), {9, 9}), -(100 + 2), 34},
        {0, plus(frames(34), {9, 9}), 0, 34},
        // The part of a second counts: 1500 ms are 150 ticks.
        {5, plus({0xEE, 0xEE}, frames(34)), -(150 + 1), 34, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " at " << c.time << " ms");
        Processor fresh;
        fresh.setPageGeometry(256, 8);
        fresh.setTickPeriod({1, 100});
        fresh.setDecoder(
            std::make_unique<ChannelSequenceDecoderTable>(fresh.recordChannels(), kTable));
        FlashImageWriter pages(256, 8);
        LogPage first(256, 1);
        first.dataIndexBeacon(c.offset, 0, c.time).endBeacons();
        ASSERT_EQ(first.frameData(c.data), c.data.size());
        ASSERT_EQ(first.room(), 0u);
        pages.addPage(first);
        korr::TConstMemRefStream source(pages.bytes().data(), std::uint32_t(pages.bytes().size()));
        EXPECT_TRUE(fresh.processLogRun(source, 0));
        EXPECT_EQ(fresh.runTimeBase(), c.timeBase);
        EXPECT_EQ(fresh.recordChannels().at(0x1301)->sampleCount(), c.frames);
        EXPECT_EQ(samplesOf(*fresh.recordChannels().at(0x1001)).front(), (Bytes{0}));
    }
}

// A stream of another page size than the processor's geometry is read in its
// own pages.
TEST_F(LogRun, PagesAreTheStreamsOwn)
{
    // 496 data bytes a page: two pages hold 141 frames and the start of one.
    configure(512, 16);
    image.addRunPages(1, plus(frames(141), {1, 2, 3, 141, 141}), kFrameSize);
    ASSERT_EQ(image.pageCount(), 2u);
    processor.setPageGeometry(256, 8);
    korr::TConstMemRefStream source(image.bytes().data(), std::uint32_t(image.bytes().size()));
    lumo::logger::EccPageStream stream(source, 512, 16, 0, &processor);
    EXPECT_TRUE(processor.processRun(stream));
    EXPECT_EQ(cycles(), 141u);
    EXPECT_EQ(samplesOf(wide())[140], (Bytes{140, 3, 2, 1}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(LogRun, AnOffsetBeyondTheFrameIsRefused)
{
    LogPage first = page(1);
    first.dataIndexBeacon(kFrameSize + 1, 0).endBeacons();
    first.frameData(frames(40));
    image.addPage(first);
    EXPECT_EQ(failure([&] { run(); }),
              "Invalid offset in data index beacon (larger than frame size)");
}

TEST_F(LogRun, ANewRunIdAbandonsTheFrameAndMovesTheTimeBase)
{
    LogPage first = page(1);
    first.dataIndexBeacon(0, 0).endBeacons();
    first.frameData(plus(frames(34), {7, 7}));
    image.addPage(first);
    LogPage second = page(2);
    second.beacon(1, 5).endBeacons();
    second.frameData(plus(frames(34, 100), {7, 7}));
    image.addPage(second);
    EXPECT_TRUE(run());
    EXPECT_EQ(cycles(), 68u);
    // 34 frames of 2 ticks before the second run id: 680 ms.
    EXPECT_EQ(processor.runTimeBase(), 68);
    ASSERT_EQ(processor.runBeacons().size(), 1u);
    EXPECT_EQ(processor.runBeacons()[0].time(), 5u + 680u);
    const auto wides = samplesOf(wide());
    ASSERT_EQ(wides.size(), 68u);
    EXPECT_EQ(wides[33], (Bytes{33, 3, 2, 1}));
    EXPECT_EQ(wides[34], (Bytes{100, 3, 2, 1}));
}

TEST_F(LogRun, BeaconsOfTheirOwnTypes)
{
    const std::array<std::uint8_t, 7> when = {24, 5, 17, 12, 30, 15, 50};
    LogPage first = page(1);
    first.beacon(1, 10, when).dataIndexBeacon(0, 1, 20).statusBeacon(0, 30).endBeacons();
    // 216 bytes: 30 frames, and the next frame's first two samples.
    EXPECT_EQ(first.frameData(frames(34)), 216u);
    image.addPage(first);
    // A new sequence byte: a marker at the page's start, 30 frames and a
    // tick in (61 ticks).
    LogPage second = page(1);
    second.dataIndexBeacon(2, 2, 40).dataIndexBeacon(2, 2, 50).endBeacons();
    second.frameData(frames(40));
    image.addPage(second);
    EXPECT_TRUE(run());

    const auto& beacons = processor.runBeacons();
    ASSERT_EQ(beacons.size(), 3u);
    EXPECT_EQ(processor.beaconsSeen(), 3u);
    EXPECT_EQ(beacons[0].type(), 1);
    EXPECT_EQ(beacons[0].time(), 10u);
    EXPECT_EQ(beacons[0].bytes[7], 50);
    // The status beacon keeps its flag, takes month and day from the beacon
    // before it.
    EXPECT_EQ(beacons[1].type(), 7);
    EXPECT_EQ(beacons[1].bytes[1], 0);
    EXPECT_EQ(beacons[1].bytes[2], 5);
    EXPECT_EQ(beacons[1].bytes[3], 17);
    EXPECT_EQ(beacons[1].time(), 30u);
    Beacon marker;
    marker.bytes[0] = 4;
    marker.setTime(610);
    EXPECT_EQ(beacons[2].bytes, marker.bytes);
}

TEST_F(LogRun, StatusRecordsFeedValueAndTimeChannels)
{
    narrow().setName(korr::String("Speed"));
    // 19 beacons, the status beacon owing 3 records and the first record fill
    // the first page but for 2 bytes.
    LogPage first = page(1);
    for (int i = 0; i < 19; ++i)
        first.beacon(1, 0);
    first.statusBeacon(3, 40).statusRecord({{0x1203, {1, 2, 3}}, {0x1001, {9}}});
    ASSERT_EQ(first.room(), 2u);
    image.addPage(first);
    // The other two come first on the next page, before its beacons.
    LogPage second = page(1);
    second.statusRecord({{0x1203, {4, 5, 6}}, {0x0A01, {7, 7}}, {0x1001, {8}}})
        .statusRecord({{0x0000, {}}, {0x1203, {9, 9, 9}}})
        .statusBeacon(1, 70, true)
        .statusRecord({{0x1203, {6, 6, 6}}})
        .endBeacons();
    image.addPage(second);
    EXPECT_TRUE(run());

    const auto& pairs = processor.statusPairs();
    ASSERT_EQ(pairs.size(), 2u);
    RecordChannel& value = *pairs.at(0x1203).value;
    RecordChannel& time = *pairs.at(0x1203).time;
    EXPECT_EQ(value.name().toStdString(), "~Z:1203");
    EXPECT_EQ(time.name().toStdString(), "~T:~Z:1203");
    EXPECT_EQ(pairs.at(0x1001).value->name().toStdString(), "~Z:Speed");
    EXPECT_EQ(pairs.at(0x1001).time->name().toStdString(), "~T:~Z:Speed");
    EXPECT_NE(value.identifier(), time.identifier());
    EXPECT_EQ(value.byteMask(), 0x7u);
    EXPECT_EQ(pairs.at(0x1203).timeUnit.denominator, 1000u);
    // An unknown type ends the second record, an id of 0 the third; the
    // status block that is skipped adds nothing.
    EXPECT_EQ(samplesOf(value), (std::vector<Bytes>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(samplesOf(time), (std::vector<Bytes>{{40, 0, 0, 0}, {40, 0, 0, 0}}));
    EXPECT_EQ(samplesOf(*pairs.at(0x1001).value), (std::vector<Bytes>{{9}}));
    const std::vector<RecordChannel*> output = {&value, pairs.at(0x1001).value.get()};
    EXPECT_EQ(processor.outputChannels(), output);
    // The first status beacon, with no beacon stored before it: 1 and 1.
    ASSERT_EQ(processor.runBeacons().size(), 21u);
    EXPECT_EQ(processor.runBeacons()[19].bytes[2], 0);
    EXPECT_EQ(processor.runBeacons()[20].bytes[1], 1);
}

TEST_F(LogRun, AStatusBeaconFirstTakesMonthAndDayOne)
{
    LogPage first = page(1);
    first.statusBeacon(0, 0).endBeacons();
    image.addPage(first);
    EXPECT_TRUE(run());
    ASSERT_EQ(processor.runBeacons().size(), 1u);
    EXPECT_EQ(processor.runBeacons()[0].bytes[2], 1);
    EXPECT_EQ(processor.runBeacons()[0].bytes[3], 1);
}

TEST_F(LogRun, BeaconsPastTheLimitAreCountedNotStored)
{
    configure(2048, 64);
    // 170 beacons a page; 30 pages hold 5100.
    for (int p = 0; p < 30; ++p) {
        LogPage full = page(1);
        for (int i = 0; i < 170; ++i)
            full.beacon(2, std::uint32_t(p * 170 + i));
        image.addPage(full);
    }
    EXPECT_TRUE(run());
    EXPECT_EQ(processor.beaconsSeen(), 5100u);
    ASSERT_EQ(processor.runBeacons().size(), 5000u);
    EXPECT_EQ(processor.runBeacons().back().time(), 4999u);
}

TEST_F(LogRun, APageWithoutTheEndWordHasNoFrameData)
{
    // 21 beacons leave 2 bytes that are not 0xFFFF.
    LogPage open = page(1);
    for (int i = 0; i < 21; ++i)
        open.beacon(3, 0);
    open.raw({0x00, 0x10});
    image.addPage(open);
    image.addRunPages(1, frames(34), kFrameSize);
    EXPECT_TRUE(run());
    EXPECT_EQ(processor.beaconsSeen(), 21u);
    EXPECT_EQ(samplesOf(narrow()).front(), (Bytes{0}));
    EXPECT_EQ(narrow().sampleCount(), 34u);
}

TEST_F(LogRun, AnUnreadableFirstPageFailsTheRun)
{
    image.addRunPages(1, frames(68), kFrameSize);
    image.flipDataBit(0, 20, 1);
    image.flipDataBit(0, 40, 2);
    EXPECT_EQ(failure([&] { run(); }), "Unrecoverable ECC error");
    EXPECT_EQ(messages.front().first, "Page 0 corrupted.");
}

TEST_F(LogRun, WithoutADecoderTheRunFails)
{
    processor.setDecoder(nullptr);
    image.addRunPages(1, frames(10), kFrameSize);
    EXPECT_FALSE(run());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Record sequence decoder was not created.");
    EXPECT_EQ(messages[0].second, Level::Info);
}

TEST_F(LogRun, TheContinueCallbackStopsTheRun)
{
    image.addRunPages(1, frames(100), kFrameSize);
    int asked = 0;
    processor.setContinueCallback([&] { return ++asked < 2; });
    // Asked after the page's beacon and after the page.
    EXPECT_FALSE(run());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(wide().sampleCount(), 34u);
    EXPECT_EQ(cycles(), 0u);
}

TEST_F(LogRun, OneRunFilesFailureEndsThatRunAlone)
{
    korr::testing::TempDir dir;
    // No data index on the first page; the second one's points beyond the
    // frame.
    LogPage first = page(1);
    first.beacon(1, 0).endBeacons();
    ASSERT_EQ(first.frameData(plus(frames(34), {1, 2})), 240u);
    image.addPage(first);
    LogPage bad = page(1);
    bad.dataIndexBeacon(kFrameSize + 1, 0).beacon(1, 0).endBeacons();
    image.addPage(bad);
    korr::testing::writeFile(dir / "bad.qlr",
                             std::string(image.bytes().begin(), image.bytes().end()));
    FlashImageWriter good(256, 8);
    good.addRunPages(1, frames(34, 50), kFrameSize);
    korr::testing::writeFile(dir / "good.qlr",
                             std::string(good.bytes().begin(), good.bytes().end()));

    EXPECT_FALSE(processor.processRunFile(korr::String((dir / "bad.qlr").string())));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().first,
              "Invalid offset in data index beacon (larger than frame size)");
    EXPECT_EQ(messages.back().second, Level::Error);
    EXPECT_EQ(cycles(), 34u);
    EXPECT_EQ(wide().fillCount(), 0u);
    EXPECT_EQ(processor.beaconWrites, (std::vector<std::size_t>{2}));

    EXPECT_FALSE(processor.processRunFile(korr::String((dir / "missing.qlr").string())));
    EXPECT_EQ(messages.back().second, Level::Error);
    EXPECT_EQ(processor.beaconWrites.size(), 1u);

    EXPECT_TRUE(processor.processRunFile(korr::String((dir / "good.qlr").string())));
    EXPECT_EQ(cycles(), 68u);
    const auto wides = samplesOf(wide());
    ASSERT_EQ(wides.size(), 68u);
    EXPECT_EQ(wides[33], (Bytes{33, 3, 2, 1}));
    EXPECT_EQ(wides[34], (Bytes{50, 3, 2, 1}));
}

TEST_F(LogRun, TwoPagesAssembledByHand)
{
    configure(256, 0);
    // Page 0: run id 1; data index at frame offset 0, sequence 7; a status
    // block of one record at 40 ms; the record 0x1203 = 0A 0B 0C; the end
    // word; 216 bytes of frames (30 frames and 6 bytes).
    Bytes golden = {0x01, 0x00,                                                             //
                    0x08, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
                    0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, //
                    0x03, 0x12, 0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
                    0xFF, 0xFF};
    const Bytes data = frames(66);
    golden.insert(golden.end(), data.begin(), data.begin() + 216);
    // Page 1: run id 1; data index at offset 6, sequence 7, at 1000 ms
    // (0x3E8); the end word; the other 240 bytes.
    const Bytes second = {0x01, 0x00,                                                             //
                          0x08, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, //
                          0xFF, 0xFF};
    golden.insert(golden.end(), second.begin(), second.end());
    golden.insert(golden.end(), data.begin() + 216, data.begin() + 456);
    ASSERT_EQ(golden.size(), 512u);

    LogPage first = page(1);
    first.dataIndexBeacon(0, 7).statusBeacon(1, 40).statusRecord({{0x1203, {10, 11, 12}}});
    first.endBeacons().frameData(data);
    image.addPage(first);
    LogPage next = page(1);
    next.dataIndexBeacon(6, 7, 1000).endBeacons().frameData(data.data() + 216, 240);
    image.addPage(next);
    EXPECT_EQ(image.bytes(), golden);

    image = FlashImageWriter(256, 0);
    image.appendRaw(golden.data(), golden.size());
    EXPECT_TRUE(run());
    // 456 bytes: 65 frames and a 1-byte part of the next.
    EXPECT_EQ(cycles(), 65u);
    EXPECT_EQ(samplesOf(middle())[64], (Bytes{0x80, 64}));
    ASSERT_EQ(processor.statusPairs().size(), 1u);
    EXPECT_EQ(samplesOf(*processor.statusPairs().at(0x1203).value),
              (std::vector<Bytes>{{10, 11, 12}}));
    // The status beacon stored alone; the data index beacons neither stored
    // nor, with one sequence byte, a marker.
    ASSERT_EQ(processor.runBeacons().size(), 1u);
    EXPECT_EQ(processor.runBeacons()[0].type(), 7);
    EXPECT_EQ(processor.runTimeBase(), 0);
}

} // namespace logruntest
