// The STF data source over stores written by the STF builder: end times of
// fixed-rate channels, samples stored most significant byte first, sample
// times from the data start, marker kinds and clock times, saving and its
// errors, a store in memory left out of the resident budget, streamed stores
// read alike from the file and from resident copies within the budget, and
// eight threads reading at once (run under ThreadSanitizer too).
#include "analysis/logdata/LogDataSourceStf.h"

#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/testsupport/BulkReadChecks.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/runtime/threads/RwMutex.h"
#include "ecu/values/DataTypes.h"
#include "ecu/values/Var.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace logdatasourcestftest {

using lumo::LogDataSourceStf;
using lumo::SampleBlock;
using lumo::test::StfBuilder;
using lumo::test::StfItemBuilder;
using lumo::test::StfMarkerValues;
using lumo::test::StfRate;

SampleBlock rawRequest(std::int64_t first, std::size_t count, std::uint32_t width)
{
    SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 0x8000 + width;
    layout.recordSize = width;
    block.setLayout(layout);
    block.resize(count);
    block.raw.assign(count * width, 0xEE);
    block.firstIndex = first;
    block.times.assign(count, -1);
    return block;
}

// A 100 Hz source of 2-byte samples with an output of the same name.
void addChannel(StfBuilder& b, const char* name, const std::vector<std::uint8_t>& samples)
{
    const StfItemBuilder source = b.source(korr::String(name))
                                      .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 2)
                                      .rate(StfRate{std::nullopt, 10000, std::nullopt});
    b.output(korr::String(name)).reference(lumo::test::kRefSource, source);
    b.data(korr::String(name), samples);
}

// How a source holds the store: read into memory, streamed and inactive (so
// every read goes to the file), or streamed and active (resident copies).
enum class Store
{
    InMemory,
    Streamed,
    StreamedResident
};

const char* nameOf(Store store)
{
    switch (store) {
    case Store::InMemory:
        return "in memory";
    case Store::Streamed:
        return "streamed";
    case Store::StreamedResident:
        return "streamed, resident";
    }
    return "?";
}

std::vector<std::uint8_t> countingSamples(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i >> 8));
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

class StfSourceTest : public ::testing::Test
{
protected:
    korr::String write(StfBuilder& b, const char* name)
    {
        const korr::String path((dir_ / name).wstring());
        EXPECT_TRUE(b.save(path));
        return path;
    }
    korr::RCPtr<LogDataSourceStf> open(const korr::String& path,
                                       lumo::AnalysisServicesPtr services = nullptr)
    {
        korr::RCPtr<LogDataSourceStf> source(new LogDataSourceStf(nullptr, std::move(services)));
        korr::String error;
        EXPECT_TRUE(source->openFile(path, &error)) << error.toUtf8();
        return source;
    }
    korr::RCPtr<LogDataSourceStf> open(const korr::String& path, Store store)
    {
        korr::RCPtr<LogDataSourceStf> source(new LogDataSourceStf(nullptr, nullptr));
        source->setStreamedReads(store != Store::InMemory);
        source->setActive(store != Store::Streamed);
        korr::String error;
        EXPECT_TRUE(source->openFile(path, &error)) << error.toUtf8();
        EXPECT_EQ(source->isStreamed(), store != Store::InMemory) << nameOf(store);
        source->waitForResidentCopies();
        return source;
    }
    std::int32_t channelOf(LogDataSourceStf& source, const char* name)
    {
        lumo::LogInfo info;
        source.logInfo(info);
        for (std::int32_t i = 0; i < info.channelCount; ++i) {
            lumo::LogChannelInfoPtr d;
            source.channelInfo(d, i);
            if (d && d->name == korr::String(name))
                return i;
        }
        ADD_FAILURE() << "no channel " << name;
        return -1;
    }

    korr::testing::TempDir dir_;
};

// A fixed-rate channel ends with its last sample or with the run, whichever
// comes first.
TEST_F(StfSourceTest, EndTimeIsTheShorterOfSamplesAndRun)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Short", countingSamples(150));
    addChannel(b, "Long", countingSamples(250));
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "end.stf"));
    struct Case
    {
        const char* name;
        lumo::TimeValue end;
    };
    for (const Case& c : {Case{"Short", 1'500'000'000}, Case{"Long", 2'000'000'000}}) {
        const std::int32_t index = channelOf(*source, c.name);
        lumo::LogChannelPtr channel;
        for (const lumo::LogChannelPtr& candidate : source->channelsState()->data)
            if (candidate->index() == index)
                channel = candidate;
        ASSERT_TRUE(channel) << c.name;
        lumo::TimeValue end = 0;
        source->channelEndTime(end, channel.get());
        EXPECT_EQ(end, c.end) << c.name;
    }
    lumo::LogInfo info;
    source->logInfo(info);
    EXPECT_EQ(info.duration, 2'000'000'000);
    EXPECT_EQ(info.mathsAllowed, 1);
}

// Logger samples are stored most significant byte first; times step by the
// period.
TEST_F(StfSourceTest, SamplesAreReversedAndTimed)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Rpm", {0x12, 0x34, 0x00, 0x01, 0xAB, 0xCD});
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "rev.stf"));
    const std::int32_t rpm = channelOf(*source, "Rpm");

    SampleBlock block = rawRequest(0, 8, 2);
    std::int64_t next = -1;
    ASSERT_EQ(source->readSamples(rpm, block, next), 3);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(block.raw[0] | block.raw[1] << 8, 0x1234);
    EXPECT_EQ(block.raw[4] | block.raw[5] << 8, 0xABCD);
    EXPECT_EQ(block.times[2], 20'000'000);
    // A wider element holds the value in its low bytes.
    SampleBlock wide = rawRequest(1, 2, 4);
    ASSERT_EQ(source->readSamples(rpm, wide, next), 2);
    EXPECT_EQ(wide.raw[0] | wide.raw[1] << 8 | wide.raw[2] << 16 | wide.raw[3] << 24, 1);
    // A narrower one cannot hold it.
    SampleBlock narrow = rawRequest(0, 2, 1);
    EXPECT_THROW(source->readSamples(rpm, narrow, next), korr::Exception);
    // Beyond the data nothing is read.
    SampleBlock beyond = rawRequest(3, 2, 2);
    EXPECT_EQ(source->readSamples(rpm, beyond, next), 0);

    lumo::TimeValue time = 0;
    source->timeAtIndex(time, rpm, 2);
    EXPECT_EQ(time, 20'000'000);
    std::int64_t index = 0;
    ASSERT_TRUE(source->indexAtTime(rpm, 25'000'000, index));
    EXPECT_EQ(index, 2);
}

// Doubles stored in either byte order read in bulk as the block read gives
// them, with their times; samples of another type are left to the blocks.
TEST_F(StfSourceTest, DoublesReadInBulkAsTheBlockReadsThem)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    std::vector<double> values;
    for (int i = 0; i < 1500; ++i)
        values.push_back(i % 50 == 7 ? -0.0 : std::sin(i * 0.01) * 1e3 + i);
    for (const bool big : {false, true}) {
        const char* name = big ? "Big" : "Little";
        const StfItemBuilder source =
            b.source(korr::String(name))
                .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 8)
                .set<std::uint8_t>(lumo::stf::VID_TYPE_CODE, vellora::storageTypeCode(72, big))
                .rate(StfRate{std::nullopt, 10000, std::nullopt});
        b.output(korr::String(name)).reference(lumo::test::kRefSource, source);
        std::vector<std::uint8_t> bytes;
        for (const double v : values) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, 8);
            for (int k = 0; k < 8; ++k)
                bytes.push_back(std::uint8_t(bits >> (8 * (big ? 7 - k : k))));
        }
        b.data(korr::String(name), bytes);
    }
    addChannel(b, "Rpm", countingSamples(40));
    const korr::String path = write(b, "doubles.stf");
    lumo::FieldLayout doubles;
    doubles.valueType = 72;
    doubles.recordSize = 8;
    for (const Store store : {Store::InMemory, Store::Streamed, Store::StreamedResident}) {
        SCOPED_TRACE(nameOf(store));
        korr::RCPtr<LogDataSourceStf> source = open(path, store);
        for (const char* name : {"Little", "Big"}) {
            SCOPED_TRACE(name);
            const std::int32_t channel = channelOf(*source, name);
            bool answered = false;
            for (const bool timed : {true, false})
                EXPECT_TRUE(lumo::test::sourceBulkReadsMatchBlocks(
                    *source, channel, doubles, std::int64_t(values.size()), timed, 3, &answered));
            EXPECT_TRUE(answered);
            std::vector<double> got(values.size());
            ASSERT_EQ(source->readDoubles(channel, doubles, 0, got.size(), got.data(), nullptr),
                      std::int64_t(values.size()));
            EXPECT_EQ(std::memcmp(got.data(), values.data(), values.size() * 8), 0);
        }
        double value = 0;
        EXPECT_EQ(source->readDoubles(channelOf(*source, "Rpm"), doubles, 0, 1, &value, nullptr),
                  -1);
    }
}

// Sources stored least significant byte first, read into elements wider
// than their samples (a 1-byte source read as 2-byte records): each sample
// fills the low bytes of its element. A cursor reads the values of their
// outputs, through the output's sensor when it has one. An element narrower
// than the samples still cannot hold them.
TEST_F(StfSourceTest, ACursorReadsSamplesNarrowerThanTheFieldLayout)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    struct Channel
    {
        const char* name;
        std::uint8_t typeCode; // 6050: 11 u8, 10 i8, 7 u16, 3 u32, all least significant first
        std::uint8_t length;
        std::vector<std::uint8_t> samples;
        bool scaled; // x 2 + 1 through a sensor
        std::vector<double> expected;
    };
    const Channel channels[] = {
        {"Byte", 11, 1, {1, 2, 0xFF}, false, {1, 2, 255}},
        {"Scaled", 11, 1, {1, 2, 0xFF}, true, {3, 5, 511}},
        {"Signed", 10, 1, {1, 0xFE}, true, {3, 509}},
        {"Word", 7, 2, {0x34, 0x12, 0x01, 0x00}, false, {0x1234, 1}},
        {"Wide", 3, 4, {1, 0, 0, 0, 2, 0, 0, 0}, false, {1, 2}},
    };
    for (const Channel& c : channels) {
        const StfItemBuilder source = b.source(korr::String(c.name))
                                          .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, c.length)
                                          .set<std::uint8_t>(lumo::test::kVidTypeCode, c.typeCode)
                                          .rate(StfRate{std::nullopt, 10000, std::nullopt});
        StfItemBuilder output = b.output(korr::String(c.name));
        output.reference(lumo::test::kRefSource, source);
        if (c.scaled)
            output.reference(lumo::test::kRefMath, b.scalingSensor(korr::String(c.name), 2.0, 1.0));
        b.data(korr::String(c.name), c.samples);
    }
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "narrow.stf"));

    // The data source: the sample in the element's low bytes, zero above.
    SampleBlock block = rawRequest(0, 3, 2);
    std::int64_t next = -1;
    ASSERT_EQ(source->readSamples(channelOf(*source, "Byte"), block, next), 3);
    EXPECT_EQ(block.raw, (std::vector<std::uint8_t>{1, 0, 2, 0, 0xFF, 0}));
    SampleBlock narrow = rawRequest(0, 2, 2);
    EXPECT_THROW(source->readSamples(channelOf(*source, "Wide"), narrow, next), korr::Exception);

    for (const Channel& c : channels) {
        lumo::LogChannelPtr channel;
        for (const lumo::LogChannelPtr& candidate : source->channelsState()->data)
            if (candidate->name() == korr::String(c.name))
                channel = candidate;
        ASSERT_TRUE(channel) << c.name;
        lumo::SampleCursor cursor(channel, 2);
        std::vector<double> values;
        for (cursor.seekIndex(0); cursor.hasCurrent(); cursor.advance())
            values.push_back(cursor.currentValue());
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

std::vector<std::uint8_t> doubleBytes(std::initializer_list<double> values, bool msbFirst)
{
    std::vector<std::uint8_t> bytes;
    for (const double value : values) {
        std::uint8_t sample[8];
        std::memcpy(sample, &value, 8);
        if (msbFirst)
            std::reverse(sample, sample + 8);
        bytes.insert(bytes.end(), sample, sample + 8);
    }
    return bytes;
}

// Outputs that keep the default raw type read their samples as the channel
// they derive from stores them: doubles as doubles (no field layout decodes
// them over), 4- and 8-byte integers at their own size and signedness, in
// either byte order, through an output's sensor and through an output of an
// output.
TEST_F(StfSourceTest, OutputsReadTheirSourcesSamplesAsStored)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    struct Channel
    {
        const char* name;
        std::uint8_t typeCode; // 6050
        std::uint8_t length;
        std::vector<std::uint8_t> samples;
        bool scaled; // x 2 + 1 through a sensor
        std::vector<double> expected;
    };
    const Channel channels[] = {
        {"Double", 0, 8, doubleBytes({1.5, -2.25}, false), false, {1.5, -2.25}},
        {"DoubleMsb", 33, 8, doubleBytes({1.5, -2.25}, true), false, {1.5, -2.25}},
        {"DoubleScaled", 0, 8, doubleBytes({1.5, -2.25}, false), true, {4.0, -3.5}},
        {"Long", 3, 4, {0x78, 0x56, 0x34, 0x12, 7, 0, 0, 0}, false, {0x12345678, 7}},
        {"LongMsb", 2, 4, {0x12, 0x34, 0x56, 0x78}, false, {0x12345678}},
        {"Signed", 5, 4, {0xFB, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}, false, {-5, 3}},
        {"Quad", 20, 8, {1, 0, 0, 0, 0, 0, 1, 0}, false, {double(0x0001000000000001ull)}},
    };
    for (const Channel& c : channels) {
        const StfItemBuilder source = b.source(korr::String(c.name))
                                          .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, c.length)
                                          .set<std::uint8_t>(lumo::test::kVidTypeCode, c.typeCode)
                                          .rate(StfRate{std::nullopt, 10000, std::nullopt});
        StfItemBuilder output = b.output(korr::String(c.name));
        output.reference(lumo::test::kRefSource, source);
        if (c.scaled)
            output.reference(lumo::test::kRefMath, b.scalingSensor(korr::String(c.name), 2.0, 1.0));
        b.data(korr::String(c.name), c.samples);
        if (std::string(c.name) == "Long")
            b.output(korr::String("Chained")).reference(lumo::test::kRefSource, output);
    }
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "asstored.stf"));

    lumo::LogChannelInfoPtr d;
    source->channelInfo(d, channelOf(*source, "Double"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rawField.raw_type, 72);
    EXPECT_EQ(d->rawField.byteCount, 8);

    const auto values = [&](const char* name) {
        lumo::LogChannelPtr channel;
        for (const lumo::LogChannelPtr& candidate : source->channelsState()->data)
            if (candidate->name() == korr::String(name))
                channel = candidate;
        std::vector<double> read;
        if (!channel) {
            ADD_FAILURE() << "no channel " << name;
            return read;
        }
        lumo::SampleCursor cursor(channel, 2);
        for (cursor.seekIndex(0); cursor.hasCurrent(); cursor.advance())
            read.push_back(cursor.currentValue());
        return read;
    };
    for (const Channel& c : channels)
        EXPECT_EQ(values(c.name), c.expected) << c.name;
    EXPECT_EQ(values("Chained"), (std::vector<double>{0x12345678, 7}));
}

TEST_F(StfSourceTest, MarkerKindsAndWallClock)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(10));
    StfMarkerValues overridden;
    overridden.kind = 1;
    overridden.kindOverride = 7;
    overridden.timeSinceStart = 500;
    overridden.hour = 13;
    overridden.minute = 4;
    overridden.month = 3;
    overridden.day = 5;
    overridden.year = 24;
    b.marker(overridden);
    StfMarkerValues unknown;
    unknown.kind = 4;
    unknown.timeSinceStart = 900;
    unknown.month = 13; // no date
    unknown.hour = 8;
    b.marker(unknown);
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "markers.stf"));
    const lumo::LogMarkerList markers = source->markers();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].kind, 7);
    EXPECT_EQ(markers[0].time, 500'000'000);
    EXPECT_EQ(markers[0].wallClock, korr::makeDateTime(2024, 3, 5, 13, 4));
    EXPECT_EQ(markers[1].kind, 255);
    EXPECT_EQ(markers[1].rawKind, 4);
    EXPECT_EQ(markers[1].wallClock.day, 0);
    EXPECT_EQ(markers[1].wallClock.timeOfDay, 8 * 3600 * 1'000'000'000LL);
}

TEST_F(StfSourceTest, SavingToItsOwnPathAndItsErrors)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(10));
    StfMarkerValues marker;
    marker.kind = 2;
    marker.timeSinceStart = 300;
    b.marker(marker);
    const korr::String path = write(b, "save.stf");
    {
        korr::RCPtr<LogDataSourceStf> source(new LogDataSourceStf(nullptr, nullptr));
        source->setOpenForUpdate(true);
        ASSERT_TRUE(source->openFile(path, nullptr));
        source->setComment(korr::String("kept"));
        korr::String error;
        EXPECT_TRUE(source->saveAs(&error, korr::String())) << error.toUtf8();
        source->closeFile();
    }
    korr::RCPtr<LogDataSourceStf> again = open(path);
    korr::String text;
    again->comment(text);
    EXPECT_EQ(text, korr::String("kept"));
    ASSERT_EQ(again->markers().size(), 1u);
    EXPECT_EQ(again->markers()[0].kind, 2);

    korr::RCPtr<LogDataSourceStf> unnamed(new LogDataSourceStf(nullptr, nullptr));
    korr::String error;
    EXPECT_FALSE(unnamed->saveAs(&error, korr::String()));
    EXPECT_EQ(error, korr::String("Invalid filename"));
}

// An export through the source writes the named channel over the range,
// and the new file reads back through a source of its own; the setup
// extracted holds the channels without their data. A streamed store
// exports and extracts all the same.
TEST_F(StfSourceTest, ExportedRangeReadsBack)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "A", countingSamples(200));
    addChannel(b, "B", countingSamples(200));
    const korr::String whole = write(b, "whole.stf");
    for (Store store : {Store::InMemory, Store::Streamed, Store::StreamedResident}) {
        SCOPED_TRACE(nameOf(store));
        korr::RCPtr<LogDataSourceStf> source = open(whole, store);
        lumo::LogExportRequest request;
        request.channelNames = {korr::String("B")};
        request.start = 0;
        request.end = 500'000'000;
        request.path = korr::String((dir_ / "part.stf").wstring());
        std::vector<double> progress;
        ASSERT_TRUE(source->exportRange(
            request, [&](double f) { progress.push_back(f); }, nullptr));
        EXPECT_EQ(progress, (std::vector<double>{0.1, 0.2, 0.3}));

        korr::RCPtr<LogDataSourceStf> part = open(request.path, store);
        lumo::LogInfo info;
        part->logInfo(info);
        ASSERT_EQ(info.channelCount, 1);
        const std::int32_t channel = channelOf(*part, "B");
        SampleBlock block = rawRequest(0, 200, 2);
        std::int64_t next = 0;
        const std::int64_t n = part->readSamples(channel, block, next);
        EXPECT_GE(n, 50);
        EXPECT_LE(n, 51);
        for (std::int64_t i = 0; i < n; ++i)
            ASSERT_EQ(block.raw[2 * i] | block.raw[2 * i + 1] << 8, i) << i;
        part->closeFile();

        std::atomic<std::uint8_t> stop{0};
        request.path = korr::String((dir_ / "stopped.stf").wstring());
        EXPECT_FALSE(source->exportRange(request, nullptr, &stop));

        lumo::stf::File setup;
        ASSERT_TRUE(source->exportToStf(setup));
        EXPECT_EQ(setup.outputCount(), 2u);
        EXPECT_FALSE(setup.isStreamed());
        for (const auto& s : setup.channels().sources)
            EXPECT_FALSE(s->hasData());
        // The source reads on as before.
        SampleBlock again = rawRequest(199, 1, 2);
        EXPECT_EQ(source->readSamples(channelOf(*source, "A"), again, next), 1);
        EXPECT_EQ(again.raw[0] | again.raw[1] << 8, 199);
    }
}

// A store the file object holds in memory serves its samples from there:
// nothing is copied, the budget does not move, and the reads stay the same
// whether the source is active or not.
TEST_F(StfSourceTest, StoreInMemoryIsNeverCopied)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(2000));
    const korr::String path = write(b, "resident.stf");
    const std::uint64_t before = LogDataSourceStf::residentBytes();
    korr::RCPtr<LogDataSourceStf> source = open(path, Store::InMemory);
    EXPECT_FALSE(source->isStreamed());
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
    std::vector<std::uint8_t> reads[2];
    for (bool active : {false, true}) {
        source->setActive(active);
        EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
        SampleBlock block = rawRequest(1990, 20, 2);
        std::int64_t next = 0;
        EXPECT_EQ(source->readSamples(0, block, next), 10);
        EXPECT_EQ(block.raw[0] | block.raw[1] << 8, 1990);
        reads[active] = block.raw;
    }
    EXPECT_EQ(reads[0], reads[1]);
    source->closeFile();
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
}

// A channel of the given stored data type number (byte order included) with
// `count` samples of its width, at 100 Hz.
std::vector<std::uint8_t> addTypedChannel(StfBuilder& b, const char* name, std::uint8_t typeNumber,
                                          std::size_t count)
{
    const std::uint32_t code = vellora::dataTypeFromNumber(typeNumber).code;
    const std::size_t width = code & vellora::VarType::SizeMask;
    std::vector<std::uint8_t> samples(count * width);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 7 + typeNumber);
    const StfItemBuilder source = b.source(korr::String(name))
                                      .set<std::uint8_t>(lumo::test::kVidTypeCode, typeNumber)
                                      .rate(StfRate{std::nullopt, 10000, std::nullopt});
    b.output(korr::String(name)).reference(lumo::test::kRefSource, source);
    b.data(korr::String(name), samples);
    return samples;
}

// A channel of 1-byte samples timed by a 4-byte counter of milliseconds
// (sample i at 3 + 7 x i ms).
void addTimedChannel(StfBuilder& b, const char* name, std::size_t count)
{
    std::vector<std::uint8_t> counter;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t ms = 3 + 7 * i;
        for (int byte = 0; byte < 4; ++byte)
            counter.push_back(static_cast<std::uint8_t>(ms >> (8 * byte)));
    }
    const StfItemBuilder time =
        b.timeSource(korr::String(std::string(name) + " time"), 4, {1, 1000}, {0, 1}, counter);
    const StfItemBuilder source = b.source(korr::String(name))
                                      .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 1)
                                      .rate(StfRate{std::nullopt, -1, std::nullopt});
    b.output(korr::String(name)).reference(lumo::test::kRefSource, source);
    std::vector<std::uint8_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(i + 1);
    b.data(korr::String(name), samples).reference(lumo::test::kRefTimeSource, time);
}

// Everything one read of a whole channel gives.
struct ChannelRead
{
    std::int64_t count = 0;
    std::int64_t next = 0;
    std::vector<std::uint8_t> raw;
    std::vector<lumo::PackedValue> decoded;
    std::vector<lumo::TimeValue> times;
    std::vector<std::int64_t> indices; // indexAtTime of every sample's time
    bool operator==(const ChannelRead&) const = default;
};

ChannelRead readWhole(LogDataSourceStf& source, std::int32_t channel, std::size_t samples,
                      std::uint32_t width)
{
    SampleBlock block = rawRequest(0, samples + 4, width);
    ChannelRead read;
    read.count = source.readSamples(channel, block, read.next);
    read.raw = block.raw;
    read.decoded = block.decoded;
    read.times = block.times;
    for (std::int64_t i = 0; i < read.count; ++i) {
        lumo::TimeValue time = 0;
        source.timeAtIndex(time, channel, i);
        std::int64_t index = -1;
        source.indexAtTime(channel, time, index);
        read.indices.push_back(index);
    }
    return read;
}

// A streamed store, read from the file or from resident copies, gives the
// samples, times and indices the store gives from memory, in every width
// and byte order.
TEST_F(StfSourceTest, StreamedReadsMatchTheStoreInMemory)
{
    struct Case
    {
        const char* name;
        std::uint8_t typeNumber;
    };
    const Case cases[] = {
        {"u8", 11},           {"u16 lsb first", 7}, {"u16 msb first", 6},  {"i24 lsb first", 26},
        {"u32 lsb first", 3}, {"i32 msb first", 4}, {"u64 lsb first", 20}, {"u64 msb first", 19},
        {"double", 0},
    };
    constexpr std::size_t kSamples = 300;
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    for (const Case& c : cases)
        addTypedChannel(b, c.name, c.typeNumber, kSamples);
    addTimedChannel(b, "Timed", kSamples);
    const korr::String path = write(b, "types.stf");

    const korr::RCPtr<LogDataSourceStf> memory = open(path, Store::InMemory);
    for (Store store : {Store::Streamed, Store::StreamedResident}) {
        const korr::RCPtr<LogDataSourceStf> streamed = open(path, store);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(store) << ", " << c.name);
            const std::uint32_t width =
                vellora::dataTypeFromNumber(c.typeNumber).code & vellora::VarType::SizeMask;
            const ChannelRead expected =
                readWhole(*memory, channelOf(*memory, c.name), kSamples, width);
            ASSERT_EQ(expected.count, std::int64_t(kSamples));
            EXPECT_EQ(readWhole(*streamed, channelOf(*streamed, c.name), kSamples, width),
                      expected);
        }
        SCOPED_TRACE(nameOf(store));
        const ChannelRead timed = readWhole(*memory, channelOf(*memory, "Timed"), kSamples, 1);
        ASSERT_EQ(timed.count, std::int64_t(kSamples));
        EXPECT_EQ(timed.times[2], 17'000'000);
        EXPECT_EQ(readWhole(*streamed, channelOf(*streamed, "Timed"), kSamples, 1), timed);
    }
}

// Requests of a streamed store read from the file, walked on from where
// the one before ended (read ahead), back, forward past what was read
// ahead, across the end, and from channel to channel, give what the same
// requests give from the store in memory, in several widths and byte
// orders (the channels far longer than one read ahead).
TEST_F(StfSourceTest, StreamedRequestsWalkedOnAndAboutMatchTheStoreInMemory)
{
    const std::pair<const char*, std::uint8_t> channels[] = {
        {"u16 msb first", 6}, {"u8", 11}, {"u32 lsb first", 3}, {"u64 msb first", 19}};
    constexpr std::size_t kSamples = 150000;
    StfBuilder b(6);
    b.runTime(kSamples * 10 + 10).timeUnit(1, 1000);
    for (const auto& [name, type] : channels)
        addTypedChannel(b, name, type, kSamples);
    const korr::String path = write(b, "walks.stf");
    const korr::RCPtr<LogDataSourceStf> memory = open(path, Store::InMemory);
    const korr::RCPtr<LogDataSourceStf> streamed = open(path, Store::Streamed);

    std::mt19937_64 random(178);
    std::vector<std::int64_t> at(std::size(channels), 0);
    for (int step = 0; step < 1500; ++step) {
        const std::size_t c = step % 40 < 30 ? 0 : random() % std::size(channels);
        const std::uint32_t width =
            vellora::dataTypeFromNumber(channels[c].second).code & vellora::VarType::SizeMask;
        const std::uint64_t move = random() % 20;
        if (move == 0)
            at[c] = static_cast<std::int64_t>(random() % (kSamples + 10)); // anywhere
        else if (move == 1)
            at[c] = std::max<std::int64_t>(0, at[c] - 5000); // back
        else if (move == 2)
            at[c] += 70000; // past what was read ahead
        const std::size_t count = 1 + random() % 5000;
        SCOPED_TRACE(testing::Message()
                     << "step " << step << ", " << channels[c].first << ", from " << at[c]);
        SampleBlock fromMemory = rawRequest(at[c], count, width);
        SampleBlock fromFile = rawRequest(at[c], count, width);
        std::int64_t memoryNext = -1, fileNext = -1;
        const std::int32_t m = channelOf(*memory, channels[c].first);
        const std::int32_t f = channelOf(*streamed, channels[c].first);
        ASSERT_EQ(streamed->readSamples(f, fromFile, fileNext),
                  memory->readSamples(m, fromMemory, memoryNext));
        ASSERT_EQ(fileNext, memoryNext);
        ASSERT_EQ(fromFile.raw, fromMemory.raw);
        ASSERT_EQ(fromFile.times, fromMemory.times);
        at[c] = fileNext >= static_cast<std::int64_t>(kSamples) ? 0 : fileNext;
    }
}

// An active streamed source copies its sources into memory while the copies
// of all STF sources fit the budget; a source beyond it is read from the
// file. The bytes go back when the source becomes inactive and when it
// closes.
TEST_F(StfSourceTest, ResidentCopiesStayWithinTheBudget)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    addChannel(b, "First", countingSamples(1000));  // 2000 bytes
    addChannel(b, "Second", countingSamples(1000)); // 2000 bytes
    const korr::String path = write(b, "budget.stf");
    const std::uint64_t before = LogDataSourceStf::residentBytes();
    const LogDataSourceStf::ResidentBudgetScope budget(before + 3000);

    const korr::RCPtr<LogDataSourceStf> source = open(path, Store::StreamedResident);
    const auto copies = [&] {
        std::vector<bool> held;
        for (const auto& s : source->file().channels().sources)
            held.push_back(!s->ownCopy.empty());
        return held;
    };
    EXPECT_EQ(copies(), (std::vector<bool>{true, false}));
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before + 2000);
    // Both read their samples, from the copy and from the file.
    for (const char* name : {"First", "Second"}) {
        SampleBlock block = rawRequest(998, 4, 2);
        std::int64_t next = 0;
        ASSERT_EQ(source->readSamples(channelOf(*source, name), block, next), 2) << name;
        EXPECT_EQ(block.raw[0] | block.raw[1] << 8, 998) << name;
    }
    // A second source finds the budget taken.
    const korr::RCPtr<LogDataSourceStf> other = open(path, Store::StreamedResident);
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before + 2000);

    source->setActive(false);
    EXPECT_EQ(copies(), (std::vector<bool>{false, false}));
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
    other->closeFile();
    source->setActive(true);
    source->waitForResidentCopies();
    EXPECT_EQ(copies(), (std::vector<bool>{true, false}));
    source->closeFile();
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
}

// The copies an active source makes after its open returns: reads made
// while they are under way, and after, give what the file gives; every
// source is copied in the end; a source closed or destroyed with copies
// under way gives every byte back.
TEST_F(StfSourceTest, ReadsWhileCopiesAreMadeMatchTheFile)
{
    std::mt19937_64 random(134);
    StfBuilder b(6);
    b.runTime(60'000'000).timeUnit(1, 1000);
    // One source of several copy pieces, the others small.
    const std::size_t lengths[] = {4'700'000, 3000, 1, 250'000, 77};
    std::vector<std::string> names;
    for (std::size_t c = 0; c < std::size(lengths); ++c) {
        std::vector<std::uint8_t> samples(lengths[c] * 2);
        for (std::uint8_t& byte : samples)
            byte = static_cast<std::uint8_t>(random());
        names.push_back("C" + std::to_string(c));
        addChannel(b, names.back().c_str(), samples);
    }
    const korr::String path = write(b, "copies.stf");
    const std::uint64_t before = LogDataSourceStf::residentBytes();
    const korr::RCPtr<LogDataSourceStf> plain = open(path, Store::Streamed);
    std::vector<std::int32_t> channels;
    for (const std::string& name : names)
        channels.push_back(channelOf(*plain, name.c_str()));

    const auto startCopying = [&] {
        korr::RCPtr<LogDataSourceStf> source(new LogDataSourceStf(nullptr, nullptr));
        source->setStreamedReads(true);
        source->setActive(true);
        EXPECT_TRUE(source->openFile(path, nullptr));
        return source;
    };
    const auto window = [](LogDataSourceStf& source, std::int32_t channel, std::int64_t first,
                           std::size_t count) {
        SampleBlock block = rawRequest(first, count, 2);
        std::int64_t next = 0;
        const std::int64_t read = source.readSamples(channel, block, next);
        block.raw.resize(static_cast<std::size_t>(std::max<std::int64_t>(read, 0)) * 2);
        return std::make_pair(read, block.raw);
    };
    {
        const korr::RCPtr<LogDataSourceStf> source = startCopying();
        std::vector<std::thread> readers;
        std::atomic<int> mismatches{0};
        for (int t = 0; t < 2; ++t)
            readers.emplace_back([&, seed = random()] {
                std::mt19937_64 mine(seed);
                for (int k = 0; k < 200; ++k) {
                    const std::size_t c = mine() % channels.size();
                    const std::int64_t first = static_cast<std::int64_t>(mine() % lengths[c]);
                    const std::size_t count = 1 + mine() % 5000;
                    if (window(*source, channels[c], first, count) !=
                        window(*plain, channels[c], first, count))
                        ++mismatches;
                }
            });
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(mismatches.load(), 0);
        source->waitForResidentCopies();
        for (const auto& held : source->file().channels().sources)
            EXPECT_FALSE(held->ownCopy.empty());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const auto copied = window(*source, channels[c], 0, lengths[c] + 4);
            EXPECT_EQ(copied.first, static_cast<std::int64_t>(lengths[c])) << names[c];
            EXPECT_TRUE(copied == window(*plain, channels[c], 0, lengths[c] + 4)) << names[c];
        }
        source->closeFile();
        EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
    }
    // Closed, made inactive or let go of while the copies are under way.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        korr::RCPtr<LogDataSourceStf> source = startCopying();
        if (way == 0)
            source->closeFile();
        else if (way == 1)
            source->setActive(false);
        else
            source.reset();
        if (source)
            source->waitForResidentCopies();
        if (way == 1) {
            EXPECT_EQ(window(*source, channels[0], 4'000'000, 10),
                      window(*plain, channels[0], 4'000'000, 10));
            source->closeFile();
        }
        EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
    }
}

// The data source's lock, for a test to hold as another reader would.
class LockableSource : public LogDataSourceStf
{
public:
    LockableSource() : LogDataSourceStf(nullptr, nullptr) {}
    using LogDataSourceStf::lock;
};

// A reader's first read of a streamed store makes its stream without the
// write lock: it completes while another thread holds the read lock.
TEST_F(StfSourceTest, AFirstStreamedReadNeedsNoWriteLock)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(100));
    addTimedChannel(b, "Timed", 100);
    const korr::RCPtr<LockableSource> source(new LockableSource());
    source->setActive(false);
    ASSERT_TRUE(source->openFile(write(b, "upgrade.stf"), nullptr));
    ASSERT_TRUE(source->isStreamed());
    const std::int32_t rpm = channelOf(*source, "Rpm");
    const std::int32_t timed = channelOf(*source, "Timed");
    std::int64_t read = 0;
    lumo::TimeValue time = 0;
    {
        korr::RwMutex::ReadLock held(source->lock());
        std::thread reader([&] {
            SampleBlock block = rawRequest(10, 5, 2);
            std::int64_t next = 0;
            read = source->readSamples(rpm, block, next);
            source->timeAtIndex(time, timed, 4);
        });
        reader.join();
    }
    EXPECT_EQ(read, 5);
    EXPECT_EQ(time, 31'000'000);
}

// Not retaining streams lets go of every stream and of the resident copies
// and moves the store to memory; the samples stay the same.
TEST_F(StfSourceTest, NotRetainingStreamsMovesTheStoreToMemory)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    addChannel(b, "Copied", countingSamples(500));
    addChannel(b, "Streamed", countingSamples(500));
    addTimedChannel(b, "Timed", 50);
    const korr::String path = write(b, "retain.stf");
    const std::uint64_t before = LogDataSourceStf::residentBytes();
    const LogDataSourceStf::ResidentBudgetScope budget(before + 1000);
    const korr::RCPtr<LogDataSourceStf> source = open(path, Store::StreamedResident);
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before + 1000);
    std::vector<ChannelRead> reads[2];
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* name : {"Copied", "Streamed", "Timed"})
            reads[pass].push_back(readWhole(*source, channelOf(*source, name), 500,
                                            std::strcmp(name, "Timed") == 0 ? 1 : 2));
        if (pass == 0)
            source->setRetainStreams(false);
    }
    EXPECT_FALSE(source->isStreamed());
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
    EXPECT_EQ(reads[0][0].count, 500);
    EXPECT_EQ(reads[0][2].count, 50);
    EXPECT_EQ(reads[1], reads[0]);
}

// Eight threads read every channel at once, each through a pool reader of
// its own (on a streamed store its own stream, made on its first read), and
// see what one thread sees alone.
TEST_F(StfSourceTest, EightThreadsReadEveryChannelAlike)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    const char* names[] = {"A", "B", "C", "D"};
    for (std::size_t i = 0; i < 4; ++i) {
        std::vector<std::uint8_t> samples = countingSamples(1000);
        for (std::uint8_t& byte : samples)
            byte = static_cast<std::uint8_t>(byte * (i + 3));
        addChannel(b, names[i], samples);
    }
    addTimedChannel(b, "Timed", 1000);
    const korr::String path = write(b, "threads.stf");
    for (Store store : {Store::InMemory, Store::Streamed, Store::StreamedResident}) {
        SCOPED_TRACE(nameOf(store));
        korr::RCPtr<LogDataSourceStf> source = open(path, store);
        lumo::LogInfo info;
        source->logInfo(info);
        const std::int32_t channels = info.channelCount;
        ASSERT_EQ(channels, 5);
        const std::int32_t timed = channelOf(*source, "Timed");
        std::vector<ChannelRead> alone;
        for (std::int32_t c = 0; c < channels; ++c)
            alone.push_back(readWhole(*source, c, 1000, c == timed ? 1 : 2));
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 50; ++round) {
                    const std::int32_t c = (t + round) % channels;
                    const std::uint32_t width = c == timed ? 1 : 2;
                    const std::int64_t first = (t * 37 + round * 11) % 900;
                    SampleBlock block = rawRequest(first, 100, width);
                    std::int64_t next = 0;
                    const std::int64_t n = source->readSamples(c, block, next);
                    const ChannelRead& expected = alone[static_cast<std::size_t>(c)];
                    if (n != 100 ||
                        !std::equal(block.raw.begin(), block.raw.end(),
                                    expected.raw.begin() + first * width) ||
                        !std::equal(block.times.begin(), block.times.end(),
                                    expected.times.begin() + first))
                        ++mismatches;
                    lumo::TimeValue time = 0;
                    source->timeAtIndex(time, c, first);
                    std::int64_t index = 0;
                    source->indexAtTime(c, time, index);
                    if (index != first || time != expected.times[std::size_t(first)])
                        ++mismatches;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(mismatches.load(), 0);
        source->closeFile();
    }
}

} // namespace logdatasourcestftest

namespace logdatasourcestftest {

using namespace lumo;

TEST_F(StfSourceTest, TheLoggerSetupMirrorsTheLogsSetup)
{
    const test::StfSample sample = test::buildSampleStf(28);
    const korr::String path((dir_ / "sample.stf").wstring());
    korr::testing::writeFile(
        dir_ / "sample.stf",
        {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    // The sample has a formula output and a math channel.
    korr::RCPtr<LogDataSourceStf> source =
        open(path, test::servicesWith(std::make_shared<test::FakeMathFactory>()));
    korr::RCPtr<LoggerSetup> setup;
    source->loggerSetup(setup);
    auto* stu = dynamic_cast<LoggerSetupStu*>(setup.get());
    ASSERT_NE(stu, nullptr);
    EXPECT_EQ(stu->setupType(), 28);
    // The inputs in store order, as a file object reads them.
    stf::File file;
    ASSERT_TRUE(file.openReadOnly(path)) << file.lastError();
    std::vector<std::string> inputs;
    for (const LogChannelInfoPtr& c : stu->allInputs().items())
        inputs.push_back(c->name.utf8_string());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < file.sourceCount(); ++i)
        expected.push_back(file.source(i)->name.utf8_string());
    EXPECT_EQ(inputs, expected);
    EXPECT_EQ(stu->inputCount(), file.sourceCount());
    EXPECT_EQ(std::size_t(stu->loggedChannels().count()), stu->loggedCount());
    EXPECT_GT(stu->loggedCount(), 0u);
}

// The math functions of the services go to the store file (its formulas and
// its math information) and to the logger setups the source hands out.
TEST_F(StfSourceTest, TheMathFunctionsGoToTheStoreFileAndTheLoggerSetup)
{
    const test::StfSample sample = test::buildSampleStf(28);
    const korr::String path((dir_ / "sample.stf").wstring());
    korr::testing::writeFile(
        dir_ / "sample.stf",
        {reinterpret_cast<const char*>(sample.image.data()), sample.image.size()});
    auto services = std::make_shared<AnalysisServices>();
    services->mathChannels = std::make_shared<test::FakeMathFactory>();
    std::vector<korr::String> compiled;
    services->math.compileFormula = [&](const std::shared_ptr<LogChannelInfo>& output,
                                        const korr::String&, const MathLibrary&) {
        compiled.push_back(output->name);
        return true;
    };
    services->math.appendBuiltinSymbols = [](std::vector<MathConstant>& symbols) {
        symbols.push_back({"PI", MathValue::ofReal(3.141592653589793), ""});
    };
    korr::RCPtr<LogDataSourceStf> source = open(path, services);
    EXPECT_EQ(compiled, std::vector<korr::String>{"Power"});
    ASSERT_TRUE(source->file().mathHooks());
    EXPECT_EQ(source->file().mathHooks().get(), &services->math);
    EXPECT_NE(source->file().mathInfo()->findSymbol("PI"), nullptr);

    korr::RCPtr<LoggerSetup> setup;
    source->loggerSetup(setup);
    auto* stu = dynamic_cast<LoggerSetupStu*>(setup.get());
    ASSERT_NE(stu, nullptr);
    EXPECT_EQ(stu->file()->mathHooks().get(), &services->math);
    EXPECT_NE(stu->mathInfo()->findSymbol("PI"), nullptr);
}

} // namespace logdatasourcestftest
