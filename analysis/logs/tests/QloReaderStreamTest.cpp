// Channel reader streams over PC log channels assembled byte by byte.
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/TimeScaling.h"
#include "analysis/logs/tests/QloAssembly.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

namespace qloreaderstreamtest {

using namespace qloassembly;
using korr::testing::pathText;
using lumo::QloChannelHeader;
using lumo::QloReaderStream;

class QloStream : public ::testing::Test
{
protected:
    // The channel "A" of a file holding its header and data; none when the
    // factory gives none.
    std::unique_ptr<QloReaderStream> open(const Header& header, const std::string& data)
    {
        korr::testing::writeFile(dir_ / "log.qlo",
                                 compoundFile({{"A.qcf", header.bytes()}, {"A.qcd", data}}));
        // Earlier files stay open for the streams made from them.
        files_.push_back(std::make_unique<korr::CompoundFile>());
        korr::CompoundFile& file = *files_.back();
        EXPECT_TRUE(file.open(pathText(dir_ / "log.qlo")));
        auto parsed = std::make_unique<QloChannelHeader>(0);
        EXPECT_TRUE(parsed->read(file, "A.qcf"));
        std::unique_ptr<QloReaderStream> stream = lumo::makeQloReaderStream(std::move(parsed));
        if (stream)
            EXPECT_TRUE(stream->openDataEntry(file, "A.qcd"));
        return stream;
    }

    korr::testing::TempDir dir_;
    std::vector<std::unique_ptr<korr::CompoundFile>> files_;
};

// Millisecond ticks, 2-byte offsets, 2-byte values: blocks at ticks 100 and
// 200 (sorted) with samples at 100, 110, 150 and 200, 230.
Header twoBlocks()
{
    Header h;
    h.records = {{100, 0}, {200, 12}};
    return h;
}
std::string twoBlocksData()
{
    Bytes d;
    d.u16(0).u16(1).u16(10).u16(2).u16(50).u16(3); // block at 100
    d.u16(0).u16(4).u16(30).u16(5);                // block at 200
    return d.b;
}

std::vector<std::uint16_t> readAll(QloReaderStream& s, std::vector<std::uint64_t>* times = nullptr)
{
    std::vector<std::uint16_t> values(64);
    std::vector<std::uint64_t> t(64);
    values.resize(s.readSamples2(values.data(), t.data(), 64));
    if (times)
        *times = std::vector<std::uint64_t>(t.begin(), t.begin() + values.size());
    return values;
}

TEST_F(QloStream, FactoriesTakeExactlyTheTableAndRefuseTheRest)
{
    std::size_t made = 0;
    for (unsigned width : {0u, 1u, 2u, 3u, 4u, 8u})
        for (std::uint32_t code = 0; code < 256; ++code) {
            Header h;
            h.width = width;
            h.code = code;
            h.dataSize = code & 15;
            h.records = {{0, 0}};
            if (h.dataSize == 0)
                continue; // code 0 takes the data size's code
            const auto stream = open(h, "");
            EXPECT_EQ(stream != nullptr, lumo::isQloValueTypeCode(code)) << width << " " << code;
            if (stream) {
                ++made;
                EXPECT_EQ(stream->header().valueTypeCode(), code);
                EXPECT_EQ(stream->recordSize(), width + (code & 15));
                EXPECT_EQ(stream->fixedRate(), width == 0);
            }
        }
    EXPECT_EQ(made, 72u);

    for (unsigned width : {5u, 6u, 7u, 9u, 255u}) {
        Header h;
        h.width = width;
        h.records = {{0, 0}};
        try {
            open(h, "");
            ADD_FAILURE() << width;
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String(L"Invalid offset size"));
        }
    }
}

TEST_F(QloStream, ReadsAcrossBlocksWithTimes)
{
    auto s = open(twoBlocks(), twoBlocksData());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->microsecondsPerTick(), 1000u);
    std::vector<std::uint64_t> times;
    EXPECT_EQ(readAll(*s, &times), (std::vector<std::uint16_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(times, (std::vector<std::uint64_t>{100000, 110000, 150000, 200000, 230000}));
    EXPECT_EQ(s->endTick(), 230u);
    EXPECT_EQ(s->endTime(), 230000u);
    EXPECT_EQ(s->header().sampleCount(), 5u);
}

// Bulk reads of 2-byte offsets and values give every value bit for bit and
// every time (block tick + offset) in microseconds, with and without
// times, in reads of any size that cross pages and blocks: values with the
// top bit set, offsets up to the largest, whole microseconds per tick and a
// rate that is no whole number of them.
TEST_F(QloStream, BulkReadsOfEveryRecordMatchItsBytes)
{
    for (std::uint32_t ticksPerSecond : {1000u, 1u, 3u}) {
        SCOPED_TRACE(ticksPerSecond);
        std::mt19937 random(ticksPerSecond);
        Header h;
        h.ticksPerSecond = ticksPerSecond;
        const std::uint64_t blockTicks[] = {0, 70000, 1000000000};
        Bytes d;
        std::vector<std::uint16_t> values;
        std::vector<std::uint64_t> ticks;
        for (std::uint64_t blockTick : blockTicks) {
            h.records.push_back({blockTick, d.b.size()});
            std::vector<std::uint16_t> offsets(3001);
            for (std::uint16_t& offset : offsets)
                offset = static_cast<std::uint16_t>(random());
            offsets[0] = 0;
            offsets[1] = 0xffff;
            std::sort(offsets.begin(), offsets.end());
            for (std::uint16_t offset : offsets) {
                const auto value = static_cast<std::uint16_t>(random());
                d.u16(offset).u16(value);
                values.push_back(value);
                ticks.push_back(blockTick + offset);
            }
        }
        const std::uint64_t microseconds = 1000000 / ticksPerSecond;
        for (bool withTimes : {true, false}) {
            auto s = open(h, d.b);
            ASSERT_TRUE(s);
            std::vector<std::uint16_t> got(values.size() + 8);
            std::vector<std::uint64_t> times(values.size() + 8);
            std::size_t at = 0;
            while (const std::uint32_t n =
                       s->readSamples2(got.data() + at, withTimes ? times.data() + at : nullptr,
                                       1 + random() % 700))
                at += n;
            ASSERT_EQ(at, values.size());
            got.resize(at);
            EXPECT_EQ(got, values);
            if (!withTimes)
                continue;
            for (std::size_t k = 0; k < at; ++k) {
                const std::uint64_t expected =
                    ticksPerSecond == 3 ? (ticks[k] * 1000000 + 1) / 3 : ticks[k] * microseconds;
                if (ticksPerSecond != 3)
                    ASSERT_EQ(times[k], expected) << k;
                else
                    ASSERT_NEAR(double(times[k]), double(expected), 1.0) << k;
            }
        }
    }
}

TEST_F(QloStream, SeekTick)
{
    struct Case
    {
        const char* what;
        std::uint64_t tick;
        std::vector<std::uint16_t> rest;
    };
    const Case cases[] = {
        {"before the first block: its first sample", 40, {1, 2, 3, 4, 5}},
        {"on a sample", 110, {2, 3, 4, 5}},
        {"between samples: the one before", 120, {2, 3, 4, 5}},
        {"a later block's start: the earlier block's last sample", 200, {3, 4, 5}},
        {"inside the last block", 229, {4, 5}},
        {"after the last sample: the last sample", 5000, {5}},
    };
    auto s = open(twoBlocks(), twoBlocksData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->seekTick(c.tick);
        EXPECT_EQ(readAll(*s), c.rest);
    }

    // Unsorted records: the walk finds the block that starts at the tick,
    // stopping at the first record after it.
    Header unsorted;
    unsorted.records = {{100, 0}, {200, 12}, {250, 20}, {50, 24}};
    Bytes d;
    d.raw(twoBlocksData()).u16(0).u16(6).u16(0).u16(7);
    s = open(unsorted, d.b);
    s->seekTick(200);
    EXPECT_EQ(readAll(*s), (std::vector<std::uint16_t>{4, 5, 6, 7}));
}

TEST_F(QloStream, FixedRate)
{
    Header h;
    h.version = 2;
    h.structureSize = 36;
    h.width = 0;
    h.numerator = 1;
    h.denominator = 1000;
    h.records = {{0, 0}};
    Bytes d;
    for (int i = 0; i < 1000; ++i)
        d.u16(static_cast<std::uint16_t>(i));
    auto s = open(h, d.b);
    s->seekTick(250);
    EXPECT_EQ(s->bytePosition(), 500u);
    std::uint16_t value = 0;
    std::uint64_t time = 0;
    ASSERT_EQ(s->readSamples2(&value, &time, 1), 1u);
    EXPECT_EQ(value, 250);
    EXPECT_EQ(time, 250000u);
    EXPECT_EQ(s->endTick(), 1000u); // one past the last sample

    // Past the end, and a tick whose byte position does not fit in 64 bits,
    // stay at the block start.
    for (std::uint64_t tick : {std::uint64_t(1001), std::uint64_t(1) << 63, ~std::uint64_t(0)}) {
        s->seekTick(tick);
        EXPECT_EQ(s->bytePosition(), 0u) << tick;
    }
    s->seekTick(1000); // the end itself: nothing left
    EXPECT_EQ(s->readSamples2(&value, nullptr, 1), 0u);
    s->seekTime(999000);
    ASSERT_EQ(s->readSamples2(&value, nullptr, 1), 1u);
    EXPECT_EQ(value, 999);
}

TEST_F(QloStream, ElementWidths)
{
    Header h;
    h.code = 0x88;
    h.dataSize = 8;
    h.records = {{0, 0}};
    Bytes d;
    d.u16(0).u64(0x1122334455667788ull).u16(1).u64(0x99AABBCCDDEEFF00ull);
    auto s = open(h, d.b);
    std::uint8_t low[2];
    ASSERT_EQ(s->readSamples1(low, nullptr, 2), 2u);
    EXPECT_EQ(low[0], 0x88);
    EXPECT_EQ(low[1], 0x00);
    s->seekTick(0);
    std::uint8_t three[6];
    ASSERT_EQ(s->readSamples3(three, nullptr, 2), 2u);
    EXPECT_EQ(three[0], 0x88);
    EXPECT_EQ(three[2], 0x66);
    EXPECT_EQ(three[5], 0xEE);

    s = open(twoBlocks(), twoBlocksData());
    std::uint64_t wide[5];
    ASSERT_EQ(s->readSamples8(wide, nullptr, 5), 5u);
    EXPECT_EQ(wide[0], 1u);
    EXPECT_EQ(wide[4], 5u);
    EXPECT_EQ(s->readSamples8(wide, nullptr, 0), 0u);
}

TEST_F(QloStream, SeekByte)
{
    auto s = open(twoBlocks(), twoBlocksData());
    ASSERT_TRUE(s->seekByte(16)); // the second block's second sample
    EXPECT_EQ(readAll(*s), (std::vector<std::uint16_t>{5}));
    ASSERT_TRUE(s->seekByte(4));
    EXPECT_EQ(s->bytePosition(), 4u);
    EXPECT_FALSE(s->seekByte(20)); // the end
    EXPECT_FALSE(s->seekByte(1000));
    EXPECT_EQ(s->bytePosition(), 4u); // a failed seek leaves the cursor
    EXPECT_EQ(readAll(*s), (std::vector<std::uint16_t>{2, 3, 4, 5}));

    // A block starting after the position: from the first record.
    Header late = twoBlocks();
    late.records[0].position = 4;
    s = open(late, twoBlocksData());
    EXPECT_FALSE(s->seekByte(0));
}

TEST_F(QloStream, UnclosedChannelReadsItsLastBlockAsPartOfTheOneBefore)
{
    Header h = twoBlocks();
    h.lastCut = true;
    auto s = open(h, twoBlocksData());
    ASSERT_EQ(s->header().positionRecords().size(), 1u);
    std::vector<std::uint64_t> times;
    EXPECT_EQ(readAll(*s, &times), (std::vector<std::uint16_t>{1, 2, 3, 4, 5}));
    // Offsets 0 and 30 of the dropped block, from the earlier block's tick.
    EXPECT_EQ(times, (std::vector<std::uint64_t>{100000, 110000, 150000, 100000, 130000}));
}

// Reads with the times scaled as they are written give what reads in
// microseconds give, scaled after with the clamp: every offset width, value
// sizes and element widths cut and widened, whole and fractional
// microseconds per tick, runs of random lengths across blocks and pages,
// and block ticks whose times pass the largest time (clamped) or come
// near it by the offsets of the run (a wide offset that the width alone
// would rule out of the direct path).
TEST_F(QloStream, ScaledTimesAreTheMicrosecondsScaledAndClamped)
{
    struct Case
    {
        std::uint32_t width, code, dataSize, element, ticksPerSecond;
        std::uint64_t nearTop; // a block tick whose nanoseconds pass or near the limit
    };
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {2, 2, 2, 2, 1000, kLargest / 1000000 - 30000},
        {8, 3, 3, 3, 1000, kLargest / 1000000 - 2000},
        {8, 8, 8, 8, 1, kLargest / 1000000000 + 1},
        {1, 1, 1, 8, 3, kLargest / 1000000 * 3},
        {3, 4, 4, 2, 1000, ~std::uint64_t(0) / 1000 - 100},
        {4, 0x88, 8, 4, 1000000, kLargest / 1000},
        {0, 2, 2, 2, 1000, kLargest / 1000000 - 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " code " << c.code << " element "
                                        << c.element << " ticks/s " << c.ticksPerSecond);
        std::mt19937_64 random(c.width * 131 + c.element);
        Header h;
        h.width = c.width;
        h.code = c.code;
        h.dataSize = c.dataSize;
        h.ticksPerSecond = c.ticksPerSecond;
        Bytes d;
        const std::uint64_t largestOffset =
            c.width >= 8 ? 5000 : (std::uint64_t(1) << (8 * c.width)) - 1;
        for (std::uint64_t blockTick : {std::uint64_t(0), std::uint64_t(123456), c.nearTop}) {
            h.records.push_back({blockTick, d.b.size()});
            std::vector<std::uint64_t> offsets(1500);
            for (std::uint64_t& offset : offsets)
                offset = random() % (largestOffset + 1);
            std::sort(offsets.begin(), offsets.end());
            for (std::uint64_t offset : offsets) {
                d.le(offset, c.width);
                d.le(random(), c.dataSize);
            }
        }
        auto plain = open(h, d.b);
        auto scaled = open(h, d.b);
        ASSERT_TRUE(plain && scaled);
        std::vector<std::uint8_t> plainValues(8 * 600), scaledValues(8 * 600);
        std::vector<std::uint64_t> micros(600);
        std::vector<std::int64_t> nanos(600);
        std::size_t total = 0;
        for (;;) {
            const auto want = static_cast<std::uint32_t>(1 + random() % 600);
            std::uint32_t n = 0;
            switch (c.element) {
            case 2:
                n = plain->readSamples2(plainValues.data(), micros.data(), want);
                break;
            case 3:
                n = plain->readSamples3(plainValues.data(), micros.data(), want);
                break;
            case 4:
                n = plain->readSamples4(plainValues.data(), micros.data(), want);
                break;
            default:
                n = plain->readSamples8(plainValues.data(), micros.data(), want);
                break;
            }
            ASSERT_EQ(
                scaled->readSamplesScaled(c.element, scaledValues.data(), nanos.data(), want, 1000),
                n);
            if (n == 0)
                break;
            ASSERT_TRUE(std::equal(plainValues.begin(), plainValues.begin() + n * c.element,
                                   scaledValues.begin()));
            for (std::uint32_t k = 0; k < n; ++k)
                ASSERT_EQ(nanos[k], lumo::scaleTimePlain(micros[k], 1000)) << total + k;
            total += n;
        }
        EXPECT_EQ(total, 4500u);
    }
}

TEST_F(QloStream, TicksFromTheFileSaturate)
{
    // A block tick near the top: sample ticks and times stop at the largest
    // value instead of wrapping to small ones.
    Header h;
    h.width = 4;
    h.records = {{~std::uint64_t(0) - 5, 0}};
    Bytes d;
    d.u32(0).u16(1).u32(100).u16(2);
    auto s = open(h, d.b);
    std::vector<std::uint64_t> times;
    EXPECT_EQ(readAll(*s, &times), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(times, (std::vector<std::uint64_t>{~std::uint64_t(0), ~std::uint64_t(0)}));
    EXPECT_EQ(s->lastTick(), ~std::uint64_t(0));
    s->seekTick(~std::uint64_t(0));
    EXPECT_EQ(readAll(*s), (std::vector<std::uint16_t>{2}));
    s->seekTime(~std::uint64_t(0)); // 2^64 / 1000 ticks: before the block
    EXPECT_EQ(readAll(*s), (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(QloStream, ReadValueThroughTheFirstOutput)
{
    Header h;
    h.records = {{0, 0}};
    Bytes d;
    d.u16(0).u16(0xFFFE).u16(7).u16(3);
    auto s = open(h, d.b);
    std::uint64_t time = 0;
    korr::TypedNumber raw;
    double value = 42;
    ASSERT_TRUE(s->readValue(time, raw, value));
    EXPECT_EQ(raw, korr::TypedNumber(0xFFFE, 2));
    EXPECT_EQ(value, 42); // no output: the raw value only

    lumo::QloChannelInfo info;
    info.sourceName = L"rpm";
    info.size = 2;
    lumo::QloChannelOutput output;
    output.name = L"rpm";
    output.size = 2;
    output.rawType = 0x82;
    info.outputs.push_back(output);
    const std::u16string xml = info.toXml().toUtf16();
    h.description = xml;
    s = open(h, d.b);
    ASSERT_EQ(s->header().channelInfo().outputs.size(), 1u);
    ASSERT_TRUE(s->readValue(time, raw, value));
    EXPECT_EQ(raw, korr::TypedNumber(0xFFFE, 0x82));
    EXPECT_EQ(value, -2);
    ASSERT_TRUE(s->readValue(time, raw, value));
    EXPECT_EQ(time, 7000u);
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(s->readValue(time, raw, value));

    // A description that does not read: no outputs, raw values still read.
    h.description = u"<channel";
    s = open(h, d.b);
    EXPECT_TRUE(s->header().channelInfo().outputs.empty());
    EXPECT_TRUE(s->readValue(time, raw, value));
}

// The description is parsed when first asked for, not when the header is
// read: what it gives is what parsing at once gives (an empty channel for
// a text that does not read), for descriptions that read, cut short ones
// and ones with characters changed, asked for by several threads at once,
// and a header read again gives its new description's channel.
TEST_F(QloStream, ChannelInfoParsedOnFirstUseIsTheDescriptionParsedAtOnce)
{
    auto parsedAtOnce = [](const korr::String& text) {
        lumo::QloChannelInfo info;
        try {
            info.fromXml(text);
        } catch (const korr::Exception&) {
            info = lumo::QloChannelInfo();
        }
        return info.toXml().toUtf16();
    };
    std::mt19937 random(134);
    std::vector<std::u16string> descriptions;
    for (int k = 0; k < 12; ++k) {
        lumo::QloChannelInfo info;
        info.sourceName = korr::String::fromUtf8("ch" + std::to_string(k));
        info.address = static_cast<std::uint32_t>(random());
        info.size = 1 + random() % 8;
        for (unsigned o = 0; o < random() % 4; ++o) {
            lumo::QloChannelOutput output;
            output.name = korr::String::fromUtf8("out" + std::to_string(o));
            output.size = info.size;
            output.rawType = random() % 2 ? 0x82 : 0x04;
            output.units = L"rpm";
            info.outputs.push_back(output);
        }
        std::u16string xml = info.toXml().toUtf16();
        descriptions.push_back(xml);
        descriptions.push_back(xml.substr(0, random() % xml.size()));
        for (int c = 0; c < 3; ++c)
            xml[random() % xml.size()] = u"<>\"= /&x"[random() % 8];
        descriptions.push_back(xml);
    }
    descriptions.push_back(u"");
    descriptions.push_back(u"<channel");

    for (const std::u16string& description : descriptions) {
        SCOPED_TRACE(korr::String::fromUtf16(description.data(), description.size()).toStdString());
        Header h;
        h.records = {{0, 0}};
        h.description = description;
        auto s = open(h, twoBlocksData());
        ASSERT_TRUE(s);
        const std::u16string expected = parsedAtOnce(s->header().description());
        std::vector<std::u16string> seen(4);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] { seen[t] = s->header().channelInfo().toXml().toUtf16(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::u16string& one : seen)
            EXPECT_EQ(one, expected);
    }

    // Parsed, then read again from another entry: the new description's.
    Header first;
    first.description = descriptions[0];
    Header second;
    second.description = descriptions[3];
    korr::testing::writeFile(dir_ / "two.qlo",
                             compoundFile({{"A.qcf", first.bytes()}, {"B.qcf", second.bytes()}}));
    korr::CompoundFile file;
    ASSERT_TRUE(file.open(pathText(dir_ / "two.qlo")));
    QloChannelHeader header(0);
    ASSERT_TRUE(header.read(file, "A.qcf"));
    EXPECT_EQ(header.channelInfo().toXml().toUtf16(), parsedAtOnce(header.description()));
    ASSERT_TRUE(header.read(file, "B.qcf"));
    EXPECT_EQ(header.channelInfo().toXml().toUtf16(), parsedAtOnce(header.description()));
    EXPECT_NE(
        header.channelInfo().toXml().toUtf16(),
        parsedAtOnce(korr::String::fromUtf16(descriptions[0].data(), descriptions[0].size())));
}

// Position records are taken a page of the entry at a time, and one that
// runs into the next page field by field: random records, starting at any
// place of a page (descriptions of any length), in entries of any block
// size, with a cut-short record at the end or none, read as the bytes
// written say, the cut one dropped.
TEST_F(QloStream, PositionRecordsReadAcrossPagesAsWritten)
{
    std::mt19937_64 random(134);
    const std::size_t counts[] = {0, 1, 2, 169, 170, 171, 341, 1000, 2731};
    for (int round = 0; round < 24; ++round) {
        const std::size_t count = counts[round % std::size(counts)];
        const std::size_t cut = round % 3 == 0 ? 1 + random() % 23 : 0;
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << count << " records");
        Header h;
        h.description = std::u16string(random() % 2100, u'x');
        std::string bytes = h.bytes();
        std::string records(count * lumo::kQloPositionRecordSize + cut, '\0');
        for (char& c : records)
            c = static_cast<char>(random());
        bytes += records;
        const std::uint32_t blockSize = 16u + static_cast<std::uint32_t>(random() % 5000);
        korr::testing::writeFile(dir_ / "records.qlo", compoundFile({{"A.qcf", bytes, blockSize}}));

        std::vector<lumo::QloPositionRecord> expected;
        for (std::size_t at = 0; at + lumo::kQloPositionRecordSize <= records.size();
             at += lumo::kQloPositionRecordSize) {
            lumo::QloPositionRecord r;
            std::uint16_t words[4];
            std::memcpy(&r.tick, records.data() + at, 8);
            std::memcpy(&r.position, records.data() + at + 8, 8);
            std::memcpy(words, records.data() + at + 16, 8);
            r.reserved0 = words[0];
            r.reserved1 = words[1];
            r.reserved2 = static_cast<std::int16_t>(words[2]);
            r.reserved3 = static_cast<std::int16_t>(words[3]);
            expected.push_back(r);
        }
        korr::CompoundFile file;
        ASSERT_TRUE(file.open(pathText(dir_ / "records.qlo")));
        QloChannelHeader header(0);
        ASSERT_TRUE(header.read(file, "A.qcf"));
        EXPECT_EQ(header.positionRecords(), expected);
    }
}

TEST_F(QloStream, NextSampleTimeAndEmptyChannels)
{
    auto s = open(twoBlocks(), twoBlocksData());
    std::uint64_t time = 0;
    s->seekTick(150);
    ASSERT_TRUE(s->nextSampleTime(time));
    EXPECT_EQ(time, 150000u);
    ASSERT_TRUE(s->nextSampleTime(time));
    EXPECT_EQ(time, 200000u);

    Header none;
    s = open(none, "");
    EXPECT_EQ(s->lastTick(), 0u);
    EXPECT_FALSE(s->nextSampleTime(time));
    EXPECT_FALSE(s->seekByte(0));
    std::uint16_t value;
    EXPECT_EQ(s->readSamples2(&value, nullptr, 1), 0u);

    // A data entry shorter than one record: the last tick is the block's.
    Header h = twoBlocks();
    h.records = {{100, 0}};
    s = open(h, "\x01");
    EXPECT_EQ(s->lastTick(), 100u);
}

} // namespace qloreaderstreamtest
