/*
 * Checks how a recorded log store becomes a list of playable outputs and what those outputs return
 * for a given time. A test builds a store item by item in the fixture, turns it into bytes, loads
 * them and reads back names, periods, sensors and samples. Binding to a definition comes after
 * loading, since it matches the names of the outputs already read. Two tests open a session on the
 * same bytes instead and call the reading step for one output directly. The disabled test writes
 * such stores out as fuzz seeds, and the final one runs the reader on a sample log shared with the
 * analysis tests.
 */
#include "app/simulator/LogPlaybackFile.h"

#include "analysis/logs/testsupport/StfBuilder.h"
#include "app/simulator/tests/StfFixture.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using txcore::LogPlaybackFile;
using txcore::testing::StfFixture;
namespace stf = txcore::stf;

namespace {

// Returns what the load returns, so refusals can be tested too. The bytes live only until this
// function returns, while the tests read the outputs afterwards, so a loaded file must not keep
// pointers into the memory it was given.
bool loadImage(LogPlaybackFile& file, const StfFixture& store)
{
    const std::vector<std::uint8_t> bytes = store.image();
    return file.loadFromMemory(bytes.data(), bytes.size());
}

// Keeps the order of the outputs, so comparing the whole list checks which outputs were kept,
// which were dropped and their order at once.
std::vector<korr::String> namesOf(const LogPlaybackFile& file)
{
    std::vector<korr::String> names;
    for (const auto& output : file.outputs())
        names.push_back(output->name);
    return names;
}

} // namespace

TEST(LogPlaybackFile, TheTopItemIsTheFirstKindPresentExceptNine)
{
    struct Case
    {
        std::uint16_t kind;
        bool loads;
    };
    // Kinds 1 and 33 are accepted and 34 is not. Kind 9 is refused although its neighbours 8 and
    // 10 load.
    const Case cases[] = {{1, true}, {8, true}, {9, false}, {10, true}, {33, true}, {34, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        StfFixture store(c.kind);
        // The channel is complete in each case, so a refusal can only come from the kind of the
        // top item.
        store.channel("RPM", true, 6, {1, 2, 3});
        LogPlaybackFile file;
        EXPECT_EQ(loadImage(file, store), c.loads);
        if (c.loads) {
            EXPECT_EQ(file.topKind(), c.kind);
        }
    }
}

TEST(LogPlaybackFile, RefusesLogsWithoutOutputs)
{
    {
        StfFixture store(1, 0); // value 1018 zero
        store.channel("RPM", true, 6, {1});
        LogPlaybackFile file;
        EXPECT_FALSE(loadImage(file, store));
    }
    {
        StfFixture store(1, 0xFFFFFFFFu); // value 1018 absent
        store.channel("RPM", true, 6, {1});
        LogPlaybackFile file;
        EXPECT_FALSE(loadImage(file, store));
    }
    {
        // A store with no output item at all is refused. Output items that are present but
        // unusable do not cause a refusal: the sample log test at the end loads successfully with
        // an empty list.
        StfFixture store;
        LogPlaybackFile file;
        EXPECT_FALSE(loadImage(file, store));
    }
    {
        LogPlaybackFile file;
        EXPECT_FALSE(file.load("/no/such/folder/log.stf"));
        // Bytes that are no store must give a plain false, just like a path that does not exist;
        // sizeof also counts the closing zero byte.
        const char junk[] = "not a store at all";
        EXPECT_FALSE(file.loadFromMemory(junk, sizeof junk));
    }
}

TEST(LogPlaybackFile, LoadsFromAFile)
{
    StfFixture store;
    store.channel("RPM", true, 6, {9});
    korr::testing::TempDir dir;
    const auto path = dir / "log.stf";
    const std::vector<std::uint8_t> bytes = store.image();
    // The string is built from an iterator range, so zero bytes inside the image are kept rather
    // than ending the text.
    korr::testing::writeFile(path, std::string(bytes.begin(), bytes.end()));
    LogPlaybackFile file;
    ASSERT_TRUE(file.load(korr::String::fromUtf8(path.string())));
    ASSERT_EQ(file.outputCount(), 1u);
    EXPECT_EQ(file.rawSampleAt(0, 0), 9);
}

TEST(LogPlaybackFile, OutputsItCannotUseAreLeftOut)
{
    StfFixture store;
    store.channel("Good", true, 3, {1});
    store.output("NoRate", -1); // no value 1050
    {
        ZP5_Item* ignored = store.channel("Ignored", true, 3, {1});
        const std::uint8_t one = 1;
        // The channel is otherwise the same as the good one, so this value alone is what leaves it
        // out.
        ZP5_setValue(ignored, stf::kValueIgnored, &one, 1);
    }
    {
        ZP5_Item* unknown = store.output("UnknownSensor", 3);
        // A sensor of a type the reader does not know counts as no usable sensor, even though the
        // source and its sample are complete.
        store.sensor(unknown, 'x');
        store.source(unknown, "UnknownSensor", true, 3, {1});
    }
    {
        // Sample data alone is not enough: an output without a sensor is dropped.
        ZP5_Item* noSensor = store.output("NoSensor", 3);
        store.source(noSensor, "NoSensor", true, 3, {1});
    }
    {
        // Here the source and sensor exist but the sample list is empty, which differs from the
        // next case, where no source is linked at all.
        ZP5_Item* noData = store.output("NoData", 3);
        store.sensor(noData, stf::kScalarSensor);
        store.source(noData, "NoData", true, 3, {});
    }
    {
        ZP5_Item* noSource = store.output("NoSource", 3);
        store.sensor(noSource, stf::kScalarSensor);
    }
    // Rate indexes past the 17-entry table have no period.
    store.channel("Rate16", true, 16, {1});
    // The table has indexes 0 to 16, so 16 is the last one with a period and 17 drops the output
    // instead of reading past the end.
    store.channel("Rate17", true, 17, {1});
    store.channel("Also good", false, 0, {1, 2});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    // Dropped outputs leave no gap. Rate16 is output 1 although several items stand before it in
    // the store, so an index into the outputs is not an item index.
    EXPECT_EQ(namesOf(file), (std::vector<korr::String>{"Good", "Rate16", "Also good"}));
    // Rate index 3 gives 10, index 16 gives 300000 and index 0 gives 1, all in milliseconds.
    EXPECT_EQ(file.outputs()[0]->period, 10u);
    EXPECT_EQ(file.outputs()[1]->period, 300000u);
    EXPECT_EQ(file.outputs()[2]->period, 1u);
    EXPECT_FALSE(file.outputs()[2]->byteSamples);

    // Loading again starts from nothing.
    StfFixture other;
    // The same file object is used again; if the load only appended, the three earlier names would
    // still be listed.
    other.channel("Only", true, 0, {1});
    ASSERT_TRUE(loadImage(file, other));
    EXPECT_EQ(namesOf(file), (std::vector<korr::String>{"Only"}));
}

TEST(LogPlaybackFile, TheDescriptionsRateGivesThePeriod)
{
    StfFixture store;
    // The output itself says rate index 2, while the data description below says 9. The expected
    // 1000 belongs to index 9, so the description wins over the output.
    ZP5_Item* output = store.output("RPM", 2);
    store.sensor(output, stf::kScalarSensor);
    store.source(output, "RPM", true, 9, {1});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    EXPECT_EQ(file.outputs()[0]->period, 1000u);
}

TEST(LogPlaybackFile, SensorsReadTheirValuesWithDefaults)
{
    StfFixture store;
    ZP5_Item* scalar = store.output("Scalar", 0);
    ZP5_Item* scalarSensor = store.sensor(scalar, stf::kScalarSensor, 3);
    const double gain = 0.5, offset = -10, lower = -1, upper = 99;
    // The last argument is the size of the value in bytes: 8 for a double here, 2 for the 16-bit
    // mask further down.
    ZP5_setValue(scalarSensor, stf::kValueGain, &gain, 8);
    ZP5_setValue(scalarSensor, stf::kValueOffset, &offset, 8);
    ZP5_setValue(scalarSensor, stf::kValueLowerLimit, &lower, 8);
    ZP5_setValue(scalarSensor, stf::kValueUpperLimit, &upper, 8);
    store.source(scalar, "Scalar", true, 0, {1});

    ZP5_Item* mask = store.output("Mask", 0);
    ZP5_Item* maskSensor = store.sensor(mask, stf::kBitmaskSensor);
    const std::uint16_t bits = 0x0F0;
    ZP5_setValue(maskSensor, stf::kValueMask, &bits, 2);
    store.source(mask, "Mask", true, 0, {1});

    ZP5_Item* plain = store.output("Plain", 0);
    // No mask value is set, so this sensor shows the defaults: every bit passes and the limits are
    // 0 and 65535.
    store.sensor(plain, stf::kBitmaskSensor);
    store.source(plain, "Plain", true, 0, {1});

    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    ASSERT_EQ(file.outputCount(), 3u);
    const auto& s = *file.outputs()[0]->sensors.at(0);
    EXPECT_EQ(s.shift, 3);
    EXPECT_EQ(s.lowerLimit, -1.0);
    EXPECT_EQ(s.upperLimit, 99.0);
    // 100 * 0.5 - 10 = 40. The shift of 3 is not part of the conversion; it would have made the
    // raw value 12 and the result -4. Shifts are applied when the raw sample is read.
    EXPECT_DOUBLE_EQ(s.convert(100), 40.0);
    // 0x1FF & 0x0F0 = 0x0F0: the masked bits stay in place and are not moved down to bit 0.
    EXPECT_DOUBLE_EQ(file.outputs()[1]->sensors.at(0)->convert(0x1FF), 0xF0);
    const auto& plainSensor = *file.outputs()[2]->sensors.at(0);
    EXPECT_DOUBLE_EQ(plainSensor.convert(0x1FF), 0x1FF);
    EXPECT_EQ(plainSensor.lowerLimit, 0.0);
    EXPECT_EQ(plainSensor.upperLimit, 65535.0);
}

TEST(LogPlaybackFile, FunctionSensorsInterpolateBetweenSortedBreakpoints)
{
    StfFixture store;
    ZP5_Item* output = store.output("Fn", 0);
    ZP5_Item* sensor = store.sensor(output, stf::kFunctionSensor);
    // The higher breakpoint is added first on purpose: interpolation needs ascending order, so the
    // reader has to sort them.
    store.breakpoint(sensor, 200, 3.0);
    store.breakpoint(sensor, 100, 1.0);
    store.source(output, "Fn", true, 0, {1});
    ZP5_Item* empty = store.output("Empty", 0);
    // A function without breakpoints is still a valid sensor and keeps its output; it converts any
    // input tried here to 0 instead of reading from an empty table.
    store.sensor(empty, stf::kFunctionSensor);
    store.source(empty, "Empty", true, 0, {1});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    const auto& fn = *file.outputs()[0]->sensors.at(0);
    struct Case
    {
        double raw, expected;
    };
    // Between the points the result is linear: 125 lies a quarter of the way from 100 to 200, so
    // 1.0 + 0.25 * 2.0 = 1.5. Outside them the nearest end value holds, so 50 gives 1.0 and 250
    // gives 3.0.
    const Case cases[] = {{150, 2.0}, {250, 3.0}, {200, 3.0}, {100, 1.0}, {50, 1.0}, {125, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_DOUBLE_EQ(fn.convert(c.raw), c.expected);
    }
    EXPECT_EQ(file.outputs()[1]->sensors.at(0)->convert(5), 0.0);
}

TEST(LogPlaybackFile, RawSamplesRepeatTheLastOnePastTheEnd)
{
    StfFixture store;
    store.channel("Bytes", true, 3, {10, 20, 30});              // 10 ms
    store.channel("Words", false, 3, {0x12, 0x34, 0x56, 0x78}); // 10 ms
    store.channel("Shifted", false, 3, {0x12, 0x34}, 4);
    // Three bytes hold one whole word; the odd byte 0x56 is never used as half a sample, so time
    // 10 still gives 0x1234.
    store.channel("Odd", false, 3, {0x12, 0x34, 0x56});
    // Too short for even one word, yet the output is kept because it has data; its raw sample
    // reads as 0.
    store.channel("Single", false, 3, {0x12});
    store.channel("Shift36", false, 3, {0x12, 0x34}, 36); // taken modulo 32
    store.channel("Shift20", false, 3, {0x12, 0x34}, 20);
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    struct Case
    {
        std::size_t output;
        std::uint64_t time;
        std::uint16_t expected;
    };
    // The sample index is time divided by period, limited to the last sample: at 10 ms, time 9
    // gives index 0 and time 29 index 2. Words are read high byte first. The largest 64-bit time
    // must also end at the last word, so the index has to be limited before it becomes a byte
    // offset. Output 7 does not exist and gives 0.
    const Case cases[] = {
        {0, 0, 10},         {0, 9, 10},     {0, 10, 20},     {0, 29, 30},
        {0, 1000000, 30},   {1, 0, 0x1234}, {1, 10, 0x5678}, {1, 20, 0x5678},
        {1, ~0ull, 0x5678}, {2, 0, 0x0123}, {3, 0, 0x1234},  {3, 10, 0x1234},
        {4, 0, 0},          {5, 0, 0x0123}, {6, 0, 0},       {7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output << " at " << c.time);
        EXPECT_EQ(file.rawSampleAt(c.output, c.time), c.expected);
    }
}

TEST(LogPlaybackFile, AChainOfOutputsEndsAtItsDataSource)
{
    StfFixture store;
    ZP5_Item* first = store.output("First", 0);
    store.sensor(first, stf::kScalarSensor, 1);
    ZP5_Item* second = store.output("Second", 0);
    store.sensor(second, stf::kBitmaskSensor, 4);
    StfFixture::link(first, second);
    store.source(second, "Src", false, 0, {0x12, 0x34});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    ASSERT_EQ(namesOf(file), (std::vector<korr::String>{"First", "Second"}));
    // The first output collected both sensors; the last one's shift counts.
    EXPECT_EQ(file.outputs()[0]->sensors.size(), 2u);
    // Only the shift of 4 from the second sensor applies: 0x1234 >> 4 = 0x0123. The first sensor's
    // shift of 1 would give 0x091A, and both together 0x0091.
    EXPECT_EQ(file.rawSampleAt(0, 0), 0x0123);
}

TEST(LogPlaybackFile, AChainThatComesBackToAnEarlierOutputIsRefused)
{
    StfFixture store;
    ZP5_Item* a = store.output("A", 0);
    store.sensor(a, stf::kScalarSensor);
    ZP5_Item* b = store.output("B", 0);
    store.sensor(b, stf::kScalarSensor);
    StfFixture::link(a, b);
    StfFixture::link(b, a);
    // A complete channel beside the loop shows that a bad chain costs only its own outputs, not
    // the whole load.
    store.channel("C", true, 0, {5});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    EXPECT_EQ(namesOf(file), (std::vector<korr::String>{"C"}));
}

TEST(LogPlaybackFile, AChainBackToTheOutputsOwnItemGivesNoData)
{
    StfFixture store;
    ZP5_Item* self = store.output("Self", 0);
    store.sensor(self, stf::kScalarSensor);
    StfFixture::link(self, self);
    // A loop among other outputs: D and E refer to each other.
    ZP5_Item* c = store.output("C", 0);
    store.sensor(c, stf::kScalarSensor);
    ZP5_Item* d = store.output("D", 0);
    store.sensor(d, stf::kScalarSensor);
    ZP5_Item* e = store.output("E", 0);
    store.sensor(e, stf::kScalarSensor);
    // C leads into the loop but is not part of it. A walk that compared only with its starting
    // output would go round D and E forever, so it needs a stop that also works for loops it
    // merely enters.
    StfFixture::link(c, d);
    StfFixture::link(d, e);
    StfFixture::link(e, d);
    store.channel("Good", true, 0, {5});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    EXPECT_EQ(namesOf(file), (std::vector<korr::String>{"Good"}));
}

namespace {

// The store opened the way the reader opens it, placed at an output item.
struct OpenStore
{
    explicit OpenStore(const StfFixture& store) : bytes(store.image())
    {
        // Throws because the fatal assertions of the test library cannot be used in a constructor;
        // the exception still fails the test that made the object.
        if (session.open(Zephrin5::Location::memory(bytes.data(), bytes.size())) != ZP5_OK)
            throw std::runtime_error("fixture store not opened");
    }
    // Must stay declared before the session: members are destroyed in reverse order, so the
    // session that was opened on these bytes goes first.
    std::vector<std::uint8_t> bytes;
    Zephrin5::LegacySession session;
};

} // namespace

TEST(LogPlaybackFile, OutputDataNeedsANamedSourceWithFormatEntryDataBlockAndByteCount)
{
    enum Missing
    {
        Nothing,
        Name,
        Format,
        DataBlock,
        ByteCount,
        SampleBytes,
        ZeroCount,
    };
    struct Case
    {
        const char* what;
        Missing missing;
        bool read;
    };
    const Case cases[] = {
        {"complete", Nothing, true},         {"source without a name", Name, false},
        {"no format entry", Format, false},  {"no data block", DataBlock, false},
        {"no byte count", ByteCount, false}, {"no sample bytes", SampleBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StfFixture store(4);
        // Keeps one usable output in front, so the output under test has index 1 and the list
        // shrinks to one entry when a part is missing.
        store.channel("First", true, 0, {1}); // output 0
        ZP5_Item* output = store.output("RPM", 3);
        store.sensor(output, stf::kScalarSensor);
        // The source, format entry and data block are made by hand so that each can be left out
        // alone. They belong together only through the shared name Src, which differs from the
        // name of the output.
        ZP5_Item* source = StfFixture::append(store.top(), StfFixture::kSourceKind);
        if (c.missing != Name)
            StfFixture::setName(source, "Src");
        ZP5_createReference(output, stf::kRefDataSource, 0, source);
        if (c.missing != Format) {
            ZP5_Item* format = StfFixture::append(store.top(), stf::kDataDescriptionKind);
            StfFixture::setName(format, "Src");
            // On a format entry this value tells the sample width: 0 means two-byte words and 1
            // means single bytes.
            const std::uint8_t words = 0;
            const std::uint16_t rate = 6;
            ZP5_setValue(format, stf::kValueShift, &words, 1);
            ZP5_setValue(format, stf::kValueRate, &rate, 2);
        }
        if (c.missing != DataBlock) {
            ZP5_Item* data = StfFixture::append(store.top(), stf::kSampleDataKind);
            StfFixture::setName(data, "Src");
            const std::uint8_t samples[] = {0x12, 0x34};
            if (c.missing != SampleBytes)
                ZP5_setValue(data, stf::kValueSamples, samples, sizeof samples);
            // The count is in bytes, not samples: 2 covers the single word 0x1234.
            const std::uint32_t count = c.missing == ZeroCount ? 0 : 2;
            if (c.missing != ByteCount)
                ZP5_setValue(data, stf::kValueSampleCount, &count, 4);
        }

        OpenStore open(store);
        LogPlaybackFile file;
        ASSERT_TRUE(file.loadFromMemory(open.bytes.data(), open.bytes.size()));
        EXPECT_EQ(file.sectionTypeId(), 4);
        file.enterSetupSection(open.session);
        // Entering the section leaves the session at the top item of kind 4, which is where the
        // output items are looked up by index.
        EXPECT_EQ(open.session.currentItem(),
                  ZP5_getItem(ZP5_getRoot(open.session.handle()), 4, 0));
        ASSERT_TRUE(open.session.enterItem(stf::kOutputKind, 1));
        ZP5_Item* start = open.session.currentItem();
        txcore::LogDataOutput data;
        // A starting value that must be overwritten: rate index 6 of the format entry gives 100,
        // while the output's own index 3 would give 10.
        data.period = 3;
        EXPECT_EQ(file.readOutputData(open.session, data, 1), c.read);
        // The walk to the source moves the session, so it must be brought back to the output after
        // a failure as well as a success; a caller going through the items relies on this.
        EXPECT_EQ(open.session.currentItem(), start);
        if (c.read) {
            EXPECT_EQ(data.samples, (std::vector<std::uint8_t>{0x12, 0x34}));
            EXPECT_EQ(data.period, 100u);
            EXPECT_FALSE(data.byteSamples);
        } else {
            EXPECT_TRUE(data.samples.empty());
        }
        // Read through the whole file, the output is there only with data.
        EXPECT_EQ(file.outputCount(), c.read ? 2u : 1u);
    }
}

TEST(LogPlaybackFile, ReadOutputDataStopsAtAnOutputOfTheGivenIndex)
{
    // Output 0 refers to output 1, which has a source: read as output 0 it
    // has data, read as if it were output 1 the chain meets "itself".
    StfFixture store;
    ZP5_Item* first = store.output("First", 0);
    store.sensor(first, stf::kScalarSensor);
    ZP5_Item* second = store.output("Second", 0);
    store.sensor(second, stf::kScalarSensor, 2);
    StfFixture::link(first, second);
    store.source(second, "Src", true, 0, {7});
    OpenStore open(store);
    LogPlaybackFile file;
    ASSERT_TRUE(file.loadFromMemory(open.bytes.data(), open.bytes.size()));
    file.enterSetupSection(open.session);
    ASSERT_TRUE(open.session.enterItem(stf::kOutputKind, 0));
    txcore::LogDataOutput asFirst;
    EXPECT_TRUE(file.readOutputData(open.session, asFirst, 0));
    // The starting output's own sensor is not added by this step; only those of outputs reached
    // along the chain are. A full load of such a chain ends with both.
    EXPECT_EQ(asFirst.sensors.size(), 1u); // the second output's sensor
    txcore::LogDataOutput asSecond;
    // The session still stands at output 0 because the first call restored it. The chain then
    // reaches item 1, which equals the given index, and stops before the source.
    EXPECT_FALSE(file.readOutputData(open.session, asSecond, 1));
    EXPECT_TRUE(asSecond.samples.empty());
}

TEST(LogPlaybackFile, RawSamplesHandBackTheValueDescriptor)
{
    vellora::Vdf definition;
    vellora::Parameter* rpm = definition.createParameter();
    rpm->setName("RPM");
    rpm->setAddress(0x2000, 2);
    rpm->setDataType(7);
    StfFixture store;
    store.channel("RPM", false, 0, {0x12, 0x34});
    store.channel("Free", true, 0, {9});
    // Has no samples and is therefore dropped, which leaves two outputs to bind.
    store.channel("Empty", true, 0, {});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    file.bind(definition);
    ASSERT_EQ(file.outputCount(), 2u);

    // Filled with values that no expected result contains, so a skipped write would show.
    std::array<std::uint32_t, 3> descriptor = {1, 2, 3};
    std::uint32_t second = 77;
    EXPECT_EQ(file.rawSample(0, 0, &descriptor, &second), 0x1234);
    // The descriptor holds address, raw type and size in this order, and the second value holds
    // the page.
    EXPECT_EQ(descriptor, (std::array<std::uint32_t, 3>{0x2000, rpm->rawType(), 2}));
    EXPECT_EQ(second, std::uint32_t(rpm->page()));
    EXPECT_EQ(file.rawSample(1, 0, &descriptor, &second), 9);
    // An output that matched no object reports an address with all bits set, type 0 and size 1.
    EXPECT_EQ(descriptor, (std::array<std::uint32_t, 3>{0xFFFFFFFFu, 0, 1}));
    EXPECT_EQ(second, 0u);
    // Past the outputs nothing is written.
    descriptor = {1, 2, 3};
    second = 77;
    EXPECT_EQ(file.rawSample(5, 0, &descriptor, &second), 0);
    EXPECT_EQ(descriptor, (std::array<std::uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(second, 77u);
    // Both result pointers may be left out when only the sample is wanted.
    EXPECT_EQ(file.rawSample(0, 0), 0x1234);
}

TEST(LogPlaybackFile, SampleCountsAreBelievedOnlyAsFarAsTheStoreHoldsBytes)
{
    StfFixture store;
    ZP5_Item* output = store.channel("RPM", true, 0, {1, 2, 3});
    (void)output;
    // Claim more bytes than stored, on the sample data item.
    ZP5_Item* data = ZP5_getItem(store.top(), stf::kSampleDataKind, 0);
    // The claimed count is far beyond the three stored bytes; trusting it would read or allocate
    // about 2 GB.
    const std::uint32_t huge = 0x7FFFFFFF;
    ZP5_setValue(data, stf::kValueSampleCount, &huge, 4);
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    EXPECT_EQ(file.outputs()[0]->samples.size(), 3u);
    // A smaller count uses fewer bytes.
    const std::uint32_t two = 2;
    ZP5_setValue(data, stf::kValueSampleCount, &two, 4);
    // The image is taken anew from the changed store, so the file has to be loaded again to see
    // the smaller count.
    ASSERT_TRUE(loadImage(file, store));
    EXPECT_EQ(file.outputs()[0]->samples.size(), 2u);
    // With a period of 1, time 100 is limited to the last counted sample, index 1. The stored
    // third byte is outside the count and is not returned.
    EXPECT_EQ(file.rawSampleAt(0, 100), 2);
}

TEST(LogPlaybackFile, OutputsBindToObjectsOfTheirName)
{
    vellora::Vdf definition;
    vellora::Parameter* rpm = definition.createParameter();
    rpm->setName("RPM");
    rpm->setAddress(0x2000, 2);
    rpm->setDataType(7);
    vellora::Parameter* flag = definition.createParameter();
    flag->setName("Flag");
    flag->setAddress(0x2010, 1);
    flag->setMask(0x0F);
    // Has a name but is given no address, so the output of this name must stay unbound just like
    // one that matches nothing.
    vellora::Parameter* nowhere = definition.createParameter();
    nowhere->setName("Nowhere");

    StfFixture store;
    store.channel("RPM", false, 0, {0x12, 0x34});
    store.channel("Flag", true, 0, {0x05});
    store.channel("Unknown", true, 0, {0x07});
    store.channel("Nowhere", true, 0, {0x07});
    LogPlaybackFile file;
    ASSERT_TRUE(loadImage(file, store));
    file.bind(definition);
    ASSERT_EQ(file.outputCount(), 4u);

    const auto& out = file.outputs();
    EXPECT_EQ(out[0]->address, 0x2000);
    EXPECT_EQ(out[0]->size, 2u);
    EXPECT_EQ(out[0]->type, rpm->rawType());
    EXPECT_EQ(out[1]->address, 0x2010);
    EXPECT_EQ(out[1]->mask, 0x0Fu);
    for (std::size_t i : {2u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(out[i]->isBound());
        EXPECT_EQ(out[i]->size, 1u);
        EXPECT_EQ(out[i]->mask, 0u);
    }

    const txcore::LogPlaybackSample word = file.sampleAt(0, 0);
    EXPECT_EQ(word.range, (vellora::EcuDataRef{0x2000, 2, 0}));
    EXPECT_EQ(word.value.type, 2u);
    // The sample is put into the raw form of the bound object by its own field description and cut
    // to the object's two bytes, so it can differ from the 0x1234 read from the log.
    EXPECT_EQ(word.value.value, rpm->rawField().insert(0x1234) & 0xFFFF);
    EXPECT_EQ(word.mask, 0u);
    const txcore::LogPlaybackSample bits = file.sampleAt(1, 0);
    EXPECT_EQ(bits.value.value, flag->rawField().insert(5) & 0xFF);
    // The mask goes through the same insertion as the value; otherwise its bits would not line up
    // with those of the value.
    EXPECT_EQ(bits.mask, flag->rawField().insert(0x0F) & 0xFF);
    // An unbound output still gives a sample, but without an address; an index past the outputs
    // gives one whose value is not set.
    EXPECT_FALSE(file.sampleAt(2, 0).range.hasAddress());
    EXPECT_FALSE(file.sampleAt(9, 0).value.isSet());
}

// Writes the stores of these tests as seeds of the log reader's fuzz target:
//   KORR_LOG_PLAYBACK_SEEDS=fuzz/corpus/log_playback_file app_simulator_tests
//   --gtest_also_run_disabled_tests --gtest_filter='*WriteLogPlaybackSeeds'
TEST(LogPlaybackFile, DISABLED_WriteLogPlaybackSeeds)
{
    const char* folder = std::getenv("KORR_LOG_PLAYBACK_SEEDS");
    // Without the variable the test is skipped, not failed, so running all disabled tests writes
    // no files by accident.
    if (!folder)
        GTEST_SKIP() << "KORR_LOG_PLAYBACK_SEEDS is not set";
    const auto write = [&](const char* name, const StfFixture& store) {
        const std::vector<std::uint8_t> bytes = store.image();
        korr::testing::writeFile(std::filesystem::path(folder) / name,
                                 std::string(bytes.begin(), bytes.end()));
    };
    {
        StfFixture store;
        store.channel("RPM", false, 3, {0x12, 0x34, 0x56, 0x78}, 4);
        store.channel("TPS", true, 6, {1, 2, 3});
        write("channels", store);
    }
    {
        StfFixture store;
        ZP5_Item* fn = store.output("Flag", 0);
        ZP5_Item* sensor = store.sensor(fn, stf::kFunctionSensor);
        store.breakpoint(sensor, 100, 1.0);
        store.breakpoint(sensor, 200, 3.0);
        store.source(fn, "Flag", true, 0, {5, 6});
        ZP5_Item* mask = store.output("TPS", 2);
        ZP5_Item* maskSensor = store.sensor(mask, stf::kBitmaskSensor);
        const std::uint16_t bits = 0x0F0;
        ZP5_setValue(maskSensor, stf::kValueMask, &bits, 2);
        store.source(mask, "TPS", false, 2, {0xAB, 0xCD});
        write("sensors", store);
    }
    {
        StfFixture store;
        ZP5_Item* first = store.output("RPM", 0);
        store.sensor(first, stf::kScalarSensor, 1);
        ZP5_Item* second = store.output("TPS", 0);
        // This seed holds a chain that ends at a source and, below, a pair that refers to each
        // other, so the fuzzer starts with both ways a chain can end.
        store.sensor(second, stf::kScalarSensor, 2);
        StfFixture::link(first, second);
        store.source(second, "Src", false, 0, {0x12, 0x34});
        ZP5_Item* a = store.output("A", 0);
        store.sensor(a, stf::kScalarSensor);
        ZP5_Item* b = store.output("B", 0);
        store.sensor(b, stf::kScalarSensor);
        StfFixture::link(a, b);
        StfFixture::link(b, a);
        write("chains", store);
    }
}

// The analysis side's sample logs use the same item and value ids as this
// reader, but keep most rates on the sources themselves: without a format
// entry beside a source its outputs get no data. With one added for each
// source that outputs name, the outputs with a table rate, a scaling sensor
// and sample data read with their periods and bytes (an output derived from
// another included).
TEST(LogPlaybackFile, ReadsTheOutputsOfASampleStfLog)
{
    const lumo::test::StfSample sample = lumo::test::buildSampleStf(6);
    LogPlaybackFile file;
    // Loading succeeds although no output turns out usable; the list is simply empty.
    ASSERT_TRUE(file.loadFromMemory(sample.image.data(), sample.image.size()));
    EXPECT_EQ(file.topKind(), 6);
    EXPECT_EQ(file.hasOutputsValue(), sample.runTime);
    EXPECT_EQ(namesOf(file), (std::vector<korr::String>{}));

    std::vector<std::uint8_t> image;
    {
        // The session works on the original image and saves the changed store into a separate
        // buffer, so the sample's own bytes stay as they were for the comparisons below.
        Zephrin5::LegacySession session;
        ASSERT_EQ(
            session.open(Zephrin5::Location::memory(sample.image.data(), sample.image.size())),
            ZP5_OK);
        ZP5_Item* top = ZP5_getItem(session.currentItem(), 6, 0);
        ASSERT_NE(top, nullptr);
        const auto format = [&](const std::string& name, std::uint8_t byteSamples,
                                std::uint16_t rate) {
            ZP5_Item* item = StfFixture::append(top, stf::kDataDescriptionKind);
            StfFixture::setName(item, name);
            ZP5_setValue(item, stf::kValueShift, &byteSamples, 1);
            ZP5_setValue(item, stf::kValueRate, &rate, 2);
        };
        // These are the names of the sources, not of the outputs. Rate index 3 gives the period 10
        // with word samples, and index 1 gives 2 with byte samples.
        format("Engine Spd", 0, 3);
        format("Throttle", 1, 1);
        ASSERT_TRUE(session.saveToMemory(image));
    }
    ASSERT_TRUE(file.loadFromMemory(image.data(), image.size()));
    ASSERT_EQ(namesOf(file),
              (std::vector<korr::String>{"Engine Speed", "Throttle %", "Engine Speed x2"}));
    // Fetches the expected bytes by source name. An unknown name gives an empty list, which cannot
    // match, since outputs without data are not kept.
    const auto samplesOf = [&](const char* name) {
        for (const lumo::test::StfSampleSource& source : sample.sources)
            if (source.name == name)
                return source.samples;
        return std::vector<std::uint8_t>();
    };
    EXPECT_EQ(file.outputs()[0]->period, 10u);
    EXPECT_FALSE(file.outputs()[0]->byteSamples);
    EXPECT_EQ(file.outputs()[0]->samples, samplesOf("Engine Spd"));
    EXPECT_EQ(file.outputs()[1]->period, 2u);
    EXPECT_TRUE(file.outputs()[1]->byteSamples);
    EXPECT_EQ(file.outputs()[1]->samples, samplesOf("Throttle"));
    // The derived output has no source of its own: it reaches the same bytes as Engine Speed
    // through it and collects that output's sensor besides its own.
    EXPECT_EQ(file.outputs()[2]->samples, samplesOf("Engine Spd"));
    EXPECT_EQ(file.outputs()[2]->sensors.size(), 2u);
}
