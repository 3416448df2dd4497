// The channels of STF stores and their samples: the sample log of every
// logger type loaded whole (every source's samples and every time read
// back), and small stores for the rules of sources, outputs, formulas, time
// sources and data blocks.
#include "analysis/logs/StfChannels.h"

#include "analysis/logs/MathHooks.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace stfchannelstest {

using namespace lumo;
using namespace lumo::stf;
using namespace lumo::test;
using Fields = LogChannelInfoFields;

// A store's channels loaded in the file object's order.
struct Loaded
{
    // Declared before the session opened on these bytes. Members are destroyed in reverse order,
    // so the lists go first, then the session, and the bytes last.
    std::vector<std::uint8_t> image;
    Zephrin5::Session session;
    ChannelLists lists;
};

// The order is part of the contract. The run time and time unit are read before the data that is
// cut and placed by them, and sources and sensors exist before the outputs that link to them. A
// caller that wants its own math hooks or definition finder sets them in the lists before this
// call.
void loadAll(ChannelLists& lists, ZP5_Session* session)
{
    lists.session = session;
    lists.loggerRoot = findLoggerRoot(Zephrin5::Item(ZP5_getRoot(session)));
    const LoggerRootValues values = readLoggerRoot(lists.loggerRoot);
    lists.loggerType = values.loggerType;
    lists.timeUnit = values.timeUnit;
    lists.runTime = values.runTime;
    readEcuInfo(lists.loggerRoot, lists.identities);
    loadMathChannels(lists);
    loadSources(lists);
    loadSensors(lists);
    loadOutputs(lists);
    loadAllData(lists);
}

// Returns the object by pointer, so the image, the session and the lists stay at the addresses
// they had when the session was opened.
std::unique_ptr<Loaded> open(std::vector<std::uint8_t> image)
{
    auto loaded = std::make_unique<Loaded>();
    loaded->image = std::move(image);
    // EXPECT and not ASSERT, because ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(loaded->session.open(
                  Zephrin5::Location::memory(loaded->image.data(), loaded->image.size())),
              ZP5_OK);
    loadAll(loaded->lists, loaded->session.handle());
    return loaded;
}

// Works for any list of smart pointers to channels and returns the raw pointer type of its
// elements. The first channel of the name wins, and null means there is none. The front() in the
// return type is not evaluated, so an empty list is fine.
template <class List>
auto find(const List& list, const korr::String& name) -> decltype(list.front().get())
{
    for (const auto& channel : list)
        if (channel->description()->name == name)
            return channel.get();
    return nullptr;
}

// Reads the whole source as raw bytes, as many as the sample count times the raw width, so that
// tests can compare it with what was stored.
std::vector<std::uint8_t> samplesOf(const Source& source)
{
    std::vector<std::uint8_t> bytes(source.sampleCount() *
                                    std::uint64_t(source.description()->rawField.byteCount));
    readRaw(source, 0, source.sampleCount(), bytes.data());
    return bytes;
}

// ---- The sample logs ----

class StfSampleChannels : public ::testing::TestWithParam<std::uint16_t>
{
protected:
    // Each logger type gets its own sample log. sample_ stays as the statement of what was
    // written, and loaded_ holds what the loader made of it.
    void SetUp() override
    {
        sample_ = buildSampleStf(GetParam());
        loaded_ = open(sample_.image);
    }
    ChannelLists& lists() { return loaded_->lists; }

    StfSample sample_;
    std::unique_ptr<Loaded> loaded_;
};

TEST_P(StfSampleChannels, everySourceReadsItsSamplesBackCutToTheRunTime)
{
    // The counter's item is a source item too, except on the display
    // loggers, whose sources sit in the input group.
    ASSERT_EQ(lists().sources.size(), sample_.sources.size() + (GetParam() == 23 ? 0 : 1));
    for (const StfSampleSource& spec : sample_.sources) {
        SCOPED_TRACE(spec.name.toStdString());
        const Source* source = find(lists().sources, spec.name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->path, spec.path);
        const LogChannelInfo& d = *source->description();
        EXPECT_TRUE(d.flags & Fields::kDirectStreamView);
        EXPECT_EQ(d.errorText, "");
        std::vector<std::uint8_t> expected = spec.samples;
        const LogRate rate = d.rate();
        if (rate.kind == LogRate::Fixed) {
            // Run time in milliseconds is turned into nanoseconds and divided by the period, which
            // gives whole samples, then multiplied by the width. For "Engine Spd", 2000 ms at 10
            // ms gives 200 samples of 2 bytes: 400 of the 500 stored bytes remain.
            const std::uint64_t keep = std::uint64_t(sample_.runTime) * 1'000'000 /
                                       std::uint64_t(rate.periodTime()) *
                                       std::uint64_t(d.rawField.byteCount);
            // A block shorter than the run time is expected as it is, without padding.
            if (keep < expected.size())
                expected.resize(keep);
        }
        EXPECT_EQ(samplesOf(*source), expected);
        EXPECT_EQ(d.sampleCount(), source->sampleCount());
        // Sources with a counter must be linked to the time source of that name.
        if (!spec.timeSource.empty()) {
            ASSERT_TRUE(source->timeSource);
            EXPECT_EQ(source->timeSource->description()->name, spec.timeSource);
        }
    }
}

TEST_P(StfSampleChannels, sourcesTakeTheirTypesRatesAndStarts)
{
    const Source* engine = find(lists().sources, "Engine Spd");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->description()->rawField.raw_type, 2); // u16, least significant first
    EXPECT_FALSE(engine->description()->flags & Fields::kMostSignificantFirst);
    EXPECT_EQ(engine->description()->rate(), LogRate::fromMilliseconds(10));
    EXPECT_EQ(engine->sampleCount(), 200u); // 250 stored, 2 s at 10 ms

    const Source* throttle = find(lists().sources, "Throttle");
    ASSERT_NE(throttle, nullptr);
    EXPECT_EQ(throttle->description()->rate(), LogRate::fromMicroseconds(2500));
    EXPECT_EQ(throttle->description()->rawField.byteCount, 1);

    // Without a type code the samples are most significant byte first.
    const Source* lambda = find(lists().sources, "Lambda");
    ASSERT_NE(lambda, nullptr);
    EXPECT_TRUE(lambda->description()->flags & Fields::kMostSignificantFirst);
    EXPECT_EQ(lambda->description()->rate(), LogRate::fromMilliseconds(50));
    // The start of the data in seconds as an exact fraction: 1/40 s is 25 ms.
    EXPECT_EQ(lambda->dataStart, (korr::RationalS64{1, 40}));

    const Source* wheel = find(lists().sources, "Wheel Spd");
    ASSERT_NE(wheel, nullptr);
    const LogChannelInfo& w = *wheel->description();
    // This rate comes from a separate rate item. The two flags keep it apart from a rate code
    // stored with the source itself.
    EXPECT_TRUE(w.flags & Fields::kLoggerRateItem);
    EXPECT_FALSE(w.flags & Fields::kLoggerRateOwn);
    // The extra bit marks a code taken from a long value, so that long code 5 and short code 5
    // stay different.
    EXPECT_EQ(w.loggerDetails.rateCode, kLongRateCodeBit | 5);
    EXPECT_EQ(w.loggerDetails.rateItemSize, 2);
    EXPECT_EQ(w.rate(), LogRate::fromMilliseconds(20));
    EXPECT_EQ(w.rawField.raw_type, 4);

    const Source* variable = find(lists().sources, "VarRate");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->description()->rate().kind, LogRate::Variable);

    // Logger type 23 has no "Oil Temp" source. Its sample carries four display sources, whose
    // kinds are checked in the order of their names.
    if (GetParam() != 23) {
        const Source* oil = find(lists().sources, "Oil Temp");
        ASSERT_NE(oil, nullptr);
        EXPECT_EQ(oil->description()->rate(), LogRate::fromMilliseconds(100));
        // 130 is 0x82, which is the 2 of the unsigned "Engine Spd" with 0x80 added, and it comes
        // with the signed flag.
        EXPECT_EQ(oil->description()->rawField.raw_type, 130);
        EXPECT_TRUE(oil->description()->flags & Fields::kSigned);
    } else {
        const std::uint32_t kinds[] = {1, 2, 7, 8};
        for (std::size_t i = 0; i < 4; ++i) {
            const Source* display = find(lists().sources, korr::String("Display ") +
                                                              korr::String(std::to_string(i + 1)));
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(display->description()->sourceKind, kinds[i]);
        }
        EXPECT_EQ(engine->description()->sourceKind, 5u);
        EXPECT_EQ(wheel->description()->sourceKind, 3u);
    }
    if (GetParam() == 25) {
        EXPECT_EQ(engine->description()->sourceKind, 0u);
        EXPECT_EQ(throttle->description()->sourceKind, 1u);
    }
    if (GetParam() == 28) {
        EXPECT_EQ(throttle->description()->loggerDetails.value6065, 1u);
        EXPECT_FALSE(lambda->description()->flags & Fields::kLoggerRateOwn);
    }
}

TEST_P(StfSampleChannels, countersGiveTheTimesOfTheirSources)
{
    ASSERT_EQ(lists().timeSources.size(), 1u);
    const TimeSource& counter = *lists().timeSources.front();
    const StfSampleTimeSource& spec = sample_.timeSources.front();
    ASSERT_EQ(counter.sampleCount(), spec.samples.size() / spec.sampleSize);
    // Starts with a marker to show that times() appends to the vector and leaves what is already
    // there. The results are therefore found at i + 1.
    std::vector<TimeValue> out{-7};
    times(counter, 0, counter.sampleCount(), out);
    ASSERT_EQ(out.size(), counter.sampleCount() + 1);
    EXPECT_EQ(out[0], -7);
    for (std::uint64_t i = 0; i < counter.sampleCount(); ++i) {
        // The counter starts at 0x1234, which is 4660, and rises by 37 per sample. Its unit is a
        // millisecond, so the first time is 4,660,000,000 ns.
        EXPECT_EQ(out[i + 1], TimeValue(0x1234 + 37 * i) * 1'000'000);
        EXPECT_EQ(counter.timeAt(i), out[i + 1]);
        EXPECT_EQ(counter.indexAtOrBefore(out[i + 1]), std::int64_t(i));
        // One nanosecond later is still far from the next sample 37 ms on, so the index stays the
        // same.
        EXPECT_EQ(counter.indexAtOrBefore(out[i + 1] + 1), std::int64_t(i));
    }
    // A time before the first sample gives -1. This search does not clamp, while timeAt() does at
    // the other end.
    EXPECT_EQ(counter.indexAtOrBefore(out[1] - 1), -1);
    EXPECT_EQ(counter.timeAt(1000), out.back()); // clamped to the last sample
}

TEST_P(StfSampleChannels, outputsLinkToTheirSourcesAndFormulasTakeTheirVariables)
{
    const Output* speed = find(lists().outputs, "Engine Speed");
    ASSERT_NE(speed, nullptr);
    const Source* engine = find(lists().sources, "Engine Spd");
    // dataSource() is not const, so the const pointer has to be cast for the call.
    EXPECT_EQ(const_cast<Output*>(speed)->dataSource(), engine);
    EXPECT_TRUE(speed->description()->sensor());
    EXPECT_EQ(speed->description()->source(), engine->description());
    EXPECT_EQ(speed->description()->rate(), engine->description()->rate());

    const Output* twice = find(lists().outputs, "Engine Speed x2");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->linked().get(), speed);
    // "Engine Speed x2" links to an output and not to a source. dataSource() follows the links
    // through "Engine Speed" to the samples.
    EXPECT_EQ(const_cast<Output*>(twice)->dataSource(), engine);
    // Dependency order: an output after the one it derives from.
    std::size_t at = 0, speedAt = 0, twiceAt = 0;
    // Finds the places of both outputs in one pass. A walk through the list in order has to meet
    // an output's origin before the output itself.
    for (const auto& output : lists().outputs) {
        if (output.get() == speed)
            speedAt = at;
        if (output.get() == twice)
            twiceAt = at;
        ++at;
    }
    EXPECT_LT(speedAt, twiceAt);

    const Output* power = find(lists().outputs, "Power");
    ASSERT_NE(power, nullptr);
    const LogChannelInfo& p = *power->description();
    EXPECT_TRUE(p.flags & Fields::kMathChannel);
    EXPECT_FALSE(p.flags & Fields::kValueField);
    // The result of a formula is held as a double of 8 bytes, whatever the widths of the sources
    // it uses.
    EXPECT_EQ(p.rawField.raw_type, 72);
    EXPECT_EQ(p.rawField.byteCount, 8);
    EXPECT_EQ(p.script, "Engine Spd * Throttle / 100 + ");
    EXPECT_EQ(p.storedMinimum, -100.0);
    EXPECT_EQ(p.storedMaximum, 100.0);
    EXPECT_FALSE(p.flags & Fields::kAutoRange);
    // A formula output takes its input through the names in its script and has no link of its own.
    EXPECT_FALSE(power->linked());

    if (GetParam() == 6) {
        // Two outputs that name each other: the second is left unlinked.
        const Output* a = find(lists().outputs, "Loop A");
        const Output* b = find(lists().outputs, "Loop B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The first link is kept and the one that would close the circle is dropped. Following the
        // links from "Loop A" therefore ends without a source and does not run forever.
        EXPECT_EQ(a->linked().get(), b);
        EXPECT_FALSE(b->linked());
        EXPECT_EQ(const_cast<Output*>(a)->dataSource(), nullptr);
    }
}

TEST_P(StfSampleChannels, mathChannelsJoinTheLibrary)
{
    ASSERT_EQ(lists().mathLibrary.channelCount(), 1u);
    const LogChannelInfo& ratio = *lists().mathLibrary.channelAt(0);
    EXPECT_EQ(ratio.name, "Speed Ratio");
    EXPECT_EQ(ratio.script, "'Engine Speed' / 'Wheel Spd'");
    EXPECT_TRUE(ratio.flags & Fields::kMathChannel);
    EXPECT_FALSE(ratio.flags & Fields::kAutoRange);
    EXPECT_EQ(ratio.storedMinimum, 0.0); // stored the other way round
    EXPECT_EQ(ratio.storedMaximum, 10.0);
    EXPECT_EQ(ratio.cachedItemIndex, 1); // after the formula item of "Power"
    EXPECT_GE(ratio.cachedBookmark, 0);
}

INSTANTIATE_TEST_SUITE_P(LoggerTypes, StfSampleChannels,
                         ::testing::ValuesIn(kStfSampleLoggerTypes));

// ---- Small stores ----

class StfChannels : public ::testing::Test
{
protected:
    // Starts from empty lists, so a second load in a test does not mix with the first. Both calls
    // return the same lists_ object, so channels and descriptions taken from an earlier load must
    // not be used after the next one.
    ChannelLists& load(MathHooksPtr math = nullptr)
    {
        lists_ = ChannelLists();
        lists_.math = std::move(math);
        loadAll(lists_, b_.session().handle());
        return lists_;
    }

    // Declared before lists_, so the lists are destroyed while the session they point into still
    // exists.
    StfBuilder b_{6};
    ChannelLists lists_;
};

TEST_F(StfChannels, sourceValuesOverrideInTableOrderAndSetTheirFlags)
{
    // A short code is stored times 32, so 96 is read as 3. A long code is stored times 8, so 40 is
    // read as 5.
    b_.source("Short").set<std::uint16_t>(kVidRateCodeShort, 3 * 32);
    b_.source("Hidden")
        .set<std::uint16_t>(kVidRateCodeShort, 3 * 32)
        .set<std::uint16_t>(VID_HIDDEN_RATE_CODE_SHORT, 4 * 32);
    // The plain long code overrides the hidden short one. The hidden flag stays set all the same,
    // because a hidden value was found on the way.
    b_.source("Long")
        .set<std::uint16_t>(VID_HIDDEN_RATE_CODE_SHORT, 4 * 32)
        .set<std::uint32_t>(kVidRateCodeLong, 5 * 8);
    // With both long codes present the hidden one is read last and wins, which gives 6 and not 5.
    b_.source("All")
        .set<std::uint32_t>(kVidRateCodeLong, 5 * 8)
        .set<std::uint32_t>(VID_HIDDEN_RATE_CODE_LONG, 6 * 8);
    b_.loggerRoot().child(TID_SOURCE); // no name: no source
    const ChannelLists& lists = load();
    ASSERT_EQ(lists.sources.size(), 4u);
    const struct
    {
        const char* name;
        std::uint32_t code;
        bool hidden;
    } cases[] = {{"Short", 3, false},
                 {"Hidden", 4, true},
                 {"Long", kLongRateCodeBit | 5, true},
                 {"All", kLongRateCodeBit | 6, true}};
    for (const auto& c : cases) {
        const LogChannelInfo& d = *find(lists.sources, c.name)->description();
        EXPECT_EQ(d.loggerDetails.rateCode, c.code) << c.name;
        EXPECT_TRUE(d.flags & Fields::kLoggerRateOwn) << c.name;
        EXPECT_EQ(bool(d.flags & Fields::kHiddenValue), c.hidden) << c.name;
    }
}

TEST_F(StfChannels, aPackedWidthByteMakesARecordFieldOfItsBits)
{
    // 11 is 1011 in binary. Its three set bits stand for three bytes, which gives width 3 and the
    // record type 0x8000 + 3. The type code stored beside it does not change that.
    b_.source("Packed").set<std::uint32_t>(VID_BYTE_MASK, 11).set<std::uint8_t>(kVidTypeCode, 7);
    // A bit mask makes a record field too, but it does not give the width. That comes from the
    // byte length, hence 0x8002.
    b_.source("Masked")
        .set<std::uint64_t>(VID_BIT_MASK, 0xF0)
        .set<std::uint8_t>(VID_BYTE_LENGTH, 2);
    const ChannelLists& lists = load();
    const LogChannelRawField& packed = find(lists.sources, "Packed")->description()->rawField;
    EXPECT_EQ(packed.byteCount, 3);
    EXPECT_EQ(packed.raw_type, 0x8003);
    const LogChannelRawField& masked = find(lists.sources, "Masked")->description()->rawField;
    EXPECT_EQ(masked.raw_type, 0x8002);
}

// An output reads the samples as the channel it derives from stores them,
// also through an output listed before the one it derives from; a packed
// width byte of its own keeps its record field.
TEST_F(StfChannels, outputsTakeTheRawTypeOfWhatTheyDeriveFrom)
{
    const StfItemBuilder wide =
        b_.source("Wide").set<std::uint8_t>(VID_BYTE_LENGTH, 4).set<std::uint8_t>(kVidTypeCode, 5);
    const StfItemBuilder real =
        b_.source("Real").set<std::uint8_t>(VID_BYTE_LENGTH, 8).set<std::uint8_t>(kVidTypeCode, 0);
    // Created before "First" so that it stands earlier in the store, and linked once "First"
    // exists.
    StfItemBuilder second = b_.output("Second");
    const StfItemBuilder first = b_.output("First").reference(kRefSource, wide, 0);
    second.reference(kRefSource, first, 0);
    b_.output("Packed").set<std::uint32_t>(VID_BYTE_MASK, 3).reference(kRefSource, wide, 0);
    b_.output("Double").reference(kRefSource, real, 0);
    b_.output("Unlinked");
    const ChannelLists& lists = load();
    struct Case
    {
        const char* name;
        std::int32_t type;
        std::int32_t width;
    };
    // "Wide" passes type 0x84 and width 4 to "First" and through it to "Second". "Packed" has the
    // mask 3, two set bits, and keeps its own two bytes. "Unlinked" has nothing to take over and
    // stays at type 2 with 2 bytes.
    for (const Case& c :
         {Case{"First", 0x84, 4}, Case{"Second", 0x84, 4}, Case{"Packed", 0x8002, 2},
          Case{"Double", 72, 8}, Case{"Unlinked", 2, 2}}) {
        const Output* output = find(lists.outputs, c.name);
        ASSERT_NE(output, nullptr) << c.name;
        EXPECT_EQ(output->description()->rawField.raw_type, c.type) << c.name;
        EXPECT_EQ(output->description()->rawField.byteCount, c.width) << c.name;
    }
}

TEST_F(StfChannels, multiplexedSourcesAreFoundAtAnyDepthInOrder)
{
    StfItemBuilder top = b_.source("Top");
    StfItemBuilder a = b_.multiplexed(top, "A");
    b_.multiplexed(a, "A1");
    b_.multiplexed(top, "B");
    // Deep nesting is walked without recursion.
    StfItemBuilder deep = b_.multiplexed(a, "Deep 0");
    for (int i = 1; i < 200; ++i)
        deep = b_.multiplexed(deep, korr::String("Deep ") + korr::String(std::to_string(i)));
    const ChannelLists& lists = load();
    // "Top", "A", "A1" and "B" are four sources, and the chain below "A" adds 200.
    ASSERT_EQ(lists.sources.size(), 204u);
    EXPECT_EQ(lists.sources[0]->description()->name, "Top");
    EXPECT_EQ(lists.sources[1]->description()->name, "A");
    EXPECT_EQ(lists.sources[2]->description()->name, "A1");
    EXPECT_EQ(lists.sources[3]->description()->name, "Deep 0");
    // "B" comes last although it was created before the chain: all that lies below "A" is listed
    // before the next child of "Top".
    EXPECT_EQ(lists.sources.back()->description()->name, "B");
    // A path has one pair for each level below the root, here the logger root, "Top", "A" and
    // "A1". A pair is the item type and the index among siblings of that type.
    EXPECT_EQ(lists.sources[2]->path.size(), 4u);
    EXPECT_EQ(lists.sources[2]->path.back(), (std::pair<std::uint16_t, std::uint32_t>(233, 0)));
}

TEST_F(StfChannels, indexRulesOfTheOlderLoggersDecideTheRateFlag)
{
    StfBuilder b(3);
    // All sources get the same code, 32 / 32 = 1, so differences in their flags can come from the
    // index alone.
    for (int i = 0; i < 140; ++i)
        b.source(korr::String(std::to_string(i))).set<std::uint16_t>(kVidRateCodeShort, 32);
    ChannelLists lists;
    loadAll(lists, b.session().handle());
    ASSERT_EQ(lists.sources.size(), 140u);
    // Indexes on both sides of the borders of the two own-rate ranges, along with the first index
    // of each channel group.
    for (int i : {0, 8, 16, 38, 39, 78, 79, 98, 99, 138, 139}) {
        if (i >= 140)
            continue;
        const std::uint32_t flags = lists.sources[std::size_t(i)]->description()->flags;
        // Two ranges of 40 sources each, with both ends included, count as having a rate of their
        // own on this logger type.
        const bool own = (i >= 39 && i <= 78) || (i >= 99 && i <= 138);
        EXPECT_EQ(bool(flags & Fields::kLoggerRateOwn), own) << i;
        EXPECT_EQ(bool(flags & Fields::kChannelGroup), i >= 8 && i <= 15) << i;
        EXPECT_EQ(bool(flags & Fields::kChannelGroup2), i >= 16 && i <= 23) << i;
    }
}

TEST_F(StfChannels, dataIsCutToTheRunTimeAndStartsAtItsTicks)
{
    // A run of 2000 ms whose data blocks give their start in ticks of 1/10000 s.
    b_.runTime(2000).timeUnit(1, 10000);
    // The rate is given in microseconds, so 10000 means one sample each 10 ms.
    b_.source("Fast")
        .set<std::uint8_t>(VID_BYTE_LENGTH, 4)
        .rate(StfRate{std::nullopt, 10000, std::nullopt});
    // Starts at tick 50, which is 50/10000 s or 1/200 s.
    b_.data("Fast", std::vector<std::uint8_t>(1000, 7), 50);
    b_.source("Short")
        .set<std::uint8_t>(VID_BYTE_LENGTH, 4)
        .rate(StfRate{std::nullopt, 10000, std::nullopt});
    b_.data("Short", std::vector<std::uint8_t>(400, 7));
    // A length beyond the block reads only what the block holds.
    b_.source("Liar").set<std::uint8_t>(VID_BYTE_LENGTH, 2);
    b_.data("Liar", {1, 2, 3, 4}).set<std::uint32_t>(VID_DATA_SIZE, 0xFFFFFFF0u);
    // No length: the data is missing.
    b_.source("Lost");
    b_.data("Lost", {1, 2}).remove(VID_DATA_SIZE);
    // A raw width of 0 has no samples.
    b_.source("Empty").set<std::uint8_t>(VID_BYTE_LENGTH, 0);
    b_.data("Empty", {1, 2});
    const ChannelLists& lists = load();
    const Source& fast = *find(lists.sources, "Fast");
    // 2000 ms at 10 ms allows 200 samples of 4 bytes, so 800 of the 1000 bytes are kept. "Short"
    // has 400 bytes, which is 100 samples, and is not filled up.
    EXPECT_EQ(fast.dataBytes, 800u);
    EXPECT_EQ(fast.sampleCount(), 200u);
    EXPECT_EQ(fast.description()->sampleCount(), 200u);
    EXPECT_EQ(fast.dataStart, (korr::RationalS64{1, 200}));
    EXPECT_EQ(find(lists.sources, "Short")->sampleCount(), 100u);
    const Source& liar = *find(lists.sources, "Liar");
    EXPECT_EQ(liar.dataBytes, 4u);
    // Left uninitialized on purpose of the check below: the zeros it expects have to be written by
    // readRaw().
    std::uint8_t buffer[8];
    // Asks for four samples from index 1, but only one is left. It fills bytes 3 and 4, and the
    // other six bytes are set to zero.
    readRaw(liar, 1, 4, buffer);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8),
              (std::vector<std::uint8_t>{3, 4, 0, 0, 0, 0, 0, 0}));
    // The index times 2 bytes is 2^64 - 2, and adding the 2 bytes to read wraps to 0. The range
    // check must not be fooled by that: the 3 from the read before has to become 0.
    readRaw(liar, std::numeric_limits<std::uint64_t>::max() / 2, 1, buffer);
    EXPECT_EQ(buffer[0], 0);
    const Source& lost = *find(lists.sources, "Lost");
    // The source itself stays in the list. Its missing data is told through hasData() and the
    // error text, and the load goes on.
    EXPECT_FALSE(lost.hasData());
    EXPECT_EQ(lost.description()->errorText, kDataMissingText);
    // A width of 0 must give no samples, as the count cannot be found by dividing the bytes by it.
    EXPECT_EQ(find(lists.sources, "Empty")->sampleCount(), 0u);
}

TEST_F(StfChannels, streamedStoresReadThroughTheirValueHandles)
{
    b_.source("S").set<std::uint8_t>(VID_BYTE_LENGTH, 2);
    b_.data("S", {1, 2, 3, 4, 5, 6});
    const std::string path = ::testing::TempDir() + "stf_channels_streamed.stf";
    ASSERT_TRUE(b_.save(korr::String(path)));
    Zephrin5::Session session;
    // The options hold a bare pointer to this text, so it needs a name and must live until the
    // store is opened.
    const std::u16string file = korr::String(path).toUtf16();
    ZP5_IoOptions source{};
    source.flags = ZP5_IO_PATH | ZP5_IO_STREAMED;
    source.path = file.c_str();
    ASSERT_EQ(ZP5_open(session.handle(), &source), ZP5_OK);
    ASSERT_EQ(ZP5_isStreamed(session.handle()), 1);
    ChannelLists lists;
    loadAll(lists, session.handle());
    Source& s = *find(lists.sources, "S");
    // In a streamed store the source has no pointer to bytes in memory. It keeps a handle to the
    // value and reads through that when samples are asked for.
    EXPECT_NE(s.value, nullptr);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(samplesOf(s), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    // The stream is an optional last argument of readRaw(). samplesOf() above reads the same store
    // without one.
    ZP5_Stream* stream = ZP5_createStream(session.handle());
    std::uint8_t buffer[2] = {};
    readRaw(s, 2, 1, buffer, stream);
    // Sample 2 of width 2 starts at byte 4, so the buffer holds 5 and 6.
    EXPECT_EQ(buffer[0], 5);
    // A resident copy serves the samples instead of the store.
    s.ownCopy = {11, 12, 13, 14, 15, 16};
    // The same sample now comes from bytes 4 and 5 of the copy, 15 and 16, although a stream is
    // still passed.
    readRaw(s, 2, 1, buffer, stream);
    EXPECT_EQ(buffer[1], 16);
    if (stream)
        ZP5_destroyStream(stream);
}

// The first part checks the arithmetic on a bare time source, the second reads stored counters of
// 1 to 8 bytes.
TEST_F(StfChannels, countersOfEveryWidthBecomeTimesWithoutOverflow)
{
    TimeSource time;
    time.scale = {1, 1000};
    EXPECT_EQ(time.counterTime(0x1234), 4'660'000'000);
    time.scale = {1, 1u << 20}; // raw x 10^9 alone would overflow 64 bits
    // 2^40 counts of 1/2^20 s are 2^20 s, which is 1,048,576 s and fits well in nanoseconds. Only
    // the product on the way there is too large.
    EXPECT_EQ(time.counterTime(std::uint64_t(1) << 40), 1'048'576'000'000'000);
    time.scale = {1000, 1};
    // A result beyond the range is held at the largest time, so late samples do not wrap to
    // negative times.
    EXPECT_EQ(time.counterTime(~0ull), std::numeric_limits<TimeValue>::max());
    time.scale = {~0ull, 1};
    EXPECT_EQ(time.counterTime(~0ull), std::numeric_limits<TimeValue>::max());
    time.scale = {1, 3};
    time.offset = {2, 3}; // 1/3 + 2/3 s is one whole second
    // Scale and offset have to be added before rounding. Rounded one by one they would give
    // 333,333,333 + 666,666,666, one nanosecond short of the second.
    EXPECT_EQ(time.counterTime(1), 1'000'000'000);
    time.offset = {1, 7};
    EXPECT_EQ(time.counterTime(1), 476'190'476); // 10/21 s, rounded toward zero

    for (std::uint8_t size = 1; size <= 8; ++size) {
        std::vector<std::uint8_t> bytes;
        // Two samples whose bytes count up from 1, so a wrong byte order or a wrong start shows in
        // the value.
        for (std::uint8_t i = 0; i < 2 * size; ++i)
            bytes.push_back(std::uint8_t(i + 1));
        StfBuilder b(6);
        // The unit is one nanosecond, so the raw count is the time itself, and the offset of 5 s
        // is added to it.
        const StfItemBuilder counter = b.timeSource("C", size, {1, 1'000'000'000}, {5, 1}, bytes);
        b.source("S")
            .set<std::uint8_t>(VID_BYTE_LENGTH, 1)
            .rate(StfRate{std::nullopt, -1, std::nullopt});
        // The data block, not the source item, points to the counter that times its samples.
        b.data("S", {1, 2}).reference(kRefTimeSource, counter);
        ChannelLists lists;
        loadAll(lists, b.session().handle());
        ASSERT_EQ(lists.timeSources.size(), 1u);
        const TimeSource& t = *lists.timeSources.front();
        ASSERT_EQ(t.sampleCount(), 2u) << int(size);
        std::uint64_t second = 0;
        // Puts the second sample together with its least significant byte first. For size 2 its
        // bytes are 3 and 4, which gives 3 + 4 * 256 = 1027.
        for (std::uint8_t i = 0; i < size; ++i)
            second |= std::uint64_t(size + i + 1) << (8 * i);
        std::vector<TimeValue> out;
        times(t, 1, 1, out);
        // The bound is compared before the offset is added, so the expected value cannot overflow
        // while it is worked out.
        const TimeValue expected =
            second > std::uint64_t(std::numeric_limits<TimeValue>::max() - 5'000'000'000)
                ? std::numeric_limits<TimeValue>::max()
                : TimeValue(second) + 5'000'000'000;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], expected) << int(size);
        EXPECT_EQ(t.description()->flags & (Fields::kSigned | Fields::kMostSignificantFirst), 0u);
        // A counter is a record type of its width, and that also covers widths such as 3 or 7
        // bytes that no plain integer has.
        EXPECT_EQ(t.description()->rawField.raw_type, 0x8000 + size);
    }
}

TEST_F(StfChannels, theSampleForATimeIsTheOneBeforeUnlessItIsTheFirst)
{
    // Counts of one millisecond: 10, 20, 20, 30 ms.
    const StfItemBuilder counter = b_.timeSource("C", 1, {1, 1000}, {0, 1}, {10, 20, 20, 30});
    b_.source("S")
        .set<std::uint8_t>(VID_BYTE_LENGTH, 1)
        .rate(StfRate{std::nullopt, -1, std::nullopt});
    b_.data("S", {1, 2, 3, 4}).reference(kRefTimeSource, counter);
    ASSERT_EQ(load().timeSources.size(), 1u);
    const TimeSource& time = *lists_.timeSources.front();
    constexpr TimeValue ms = 1'000'000;
    // Times before the first sample give index 0 and times after the last give index 3. At 20 ms,
    // which is stored twice, the first of the two is taken, while 25 ms gives the second because
    // it is the last one before that time.
    const struct
    {
        TimeValue time;
        std::uint64_t index;
    } cases[] = {
        {-5 * ms, 0},
        {5 * ms, 0},
        {10 * ms, 0},
        {15 * ms, 0},
        {20 * ms, 1}, // the first of equal times
        {25 * ms, 2},
        {30 * ms, 3},
        {30 * ms + 1, 3},
        {31 * ms, 3},
        {std::numeric_limits<TimeValue>::max(), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time.sampleAt(c.time), c.index) << c.time;

    // With no samples there is no first one to fall back on, so the answer is empty and not 0.
    TimeSource empty;
    empty.sampleSize = 1;
    EXPECT_EQ(empty.sampleAt(0), std::nullopt);
}

TEST(StfChannelObjects, sourcesMarkTheirDescriptionsAsStreamViews)
{
    // A source that makes its own description marks it as a stream view with the most significant
    // byte first.
    const korr::RCPtr<Source> fresh(new Source());
    EXPECT_EQ(fresh->description()->flags &
                  (Fields::kDirectStreamView | Fields::kMostSignificantFirst),
              Fields::kDirectStreamView | Fields::kMostSignificantFirst);
    const LogChannelInfoPtr given = LogChannelInfo::create();
    // Both flags are cleared first, to tell what the constructor sets from what it leaves alone.
    // It adds the stream view flag but respects the byte order of a description it is given.
    given->flags &= ~(Fields::kDirectStreamView | Fields::kMostSignificantFirst);
    const korr::RCPtr<Source> taken(new Source(given));
    EXPECT_EQ(taken->description(), given);
    EXPECT_EQ(given->flags & (Fields::kDirectStreamView | Fields::kMostSignificantFirst),
              Fields::kDirectStreamView);
    const korr::RCPtr<Output> output(new Output(LogChannelInfo::create()));
    // An output has no samples of its own and reaches them through its link. Without a link there
    // is no source.
    EXPECT_EQ(output->asSource(), nullptr);
    EXPECT_EQ(output->dataSource(), nullptr); // no input
}

TEST_F(StfChannels, outputLinksThatComeBackStopAtAnOutputAlreadyPassed)
{
    const korr::RCPtr<Output> a(new Output(LogChannelInfo::create()));
    const korr::RCPtr<Output> b(new Output(LogChannelInfo::create()));
    const korr::RCPtr<Output> c(new Output(LogChannelInfo::create()));
    a->setLinked(ChannelPtr(b.get()));
    b->setLinked(ChannelPtr(c.get()));
    // b and c now point at each other. From a the walk passes b and c and meets b again, where it
    // has to stop. Starting at b, which is inside the circle, must end in the same way.
    c->setLinked(ChannelPtr(b.get()));
    EXPECT_EQ(a->dataSource(), nullptr);
    EXPECT_EQ(b->dataSource(), nullptr);

    const korr::RCPtr<Source> source(new Source());
    // Opens the circle at c. With a real source at the end, the same chain of three outputs is
    // followed to its end.
    c->setLinked(ChannelPtr(source.get()));
    b->setLinked(ChannelPtr(c.get()));
    a->setLinked(ChannelPtr(b.get()));
    EXPECT_EQ(a->dataSource(), source.get());

    // A time source gives its counter.
    const korr::RCPtr<TimeSource> time(new TimeSource());
    c->setLinked(ChannelPtr(time.get()));
    // A time source holds its samples in a separate source, the counter, and that is what an
    // output linked to it reads.
    EXPECT_EQ(c->dataSource(), time->counter.get());

    // Break the cycles' references before the objects go.
    a->setLinked(ChannelPtr());
    b->setLinked(ChannelPtr());
    c->setLinked(ChannelPtr());
}

// An ItemPath records positions and not identity. Deleting an earlier sibling of any item on the
// way makes the path lead to another item or to none.
TEST(StfItemPaths, pathsLeadBackToTheirItemOrToAnotherOrNone)
{
    StfBuilder b(6);
    const StfItemBuilder top = b.root().child(200);
    const StfItemBuilder middle0 = top.child(201);
    const StfItemBuilder middle1 = top.child(201);
    const StfItemBuilder low0 = middle1.child(202);
    const StfItemBuilder low1 = middle1.child(202);
    const StfItemBuilder low2 = middle1.child(202);
    ZP5_Session* session = b.session().handle();

    const ItemPath path = itemPath(low1.item());
    // Each pair is an item type and the index among siblings of that type. low1 is the second 202
    // below the second 201 below the first 200.
    EXPECT_EQ(path, (ItemPath{{200, 0}, {201, 1}, {202, 1}}));
    EXPECT_EQ(path, low1.path());
    EXPECT_EQ(itemAtPath(session, path).handle(), low1.handle());
    EXPECT_TRUE(itemPath(b.root().item()).empty());
    // The empty path means the root itself, while a missing session gives an empty item.
    EXPECT_EQ(itemAtPath(session, {}).handle(), b.root().handle());
    EXPECT_EQ(itemAtPath(nullptr, path).handle(), nullptr);

    // The middle item loses a child at a lower index: the path now leads to
    // the next child, and past the end to none.
    ASSERT_EQ(ZP5_deleteItem(low0.handle()), ZP5_OK);
    // low0 is gone, so low1 has moved to index 0 and low2 to index 1, where the path now finds it.
    EXPECT_EQ(itemAtPath(session, path).handle(), low2.handle());
    ASSERT_EQ(ZP5_deleteItem(low1.handle()), ZP5_OK);
    // low2 is the last child and has moved to index 0, so index 1 no longer exists.
    EXPECT_EQ(itemAtPath(session, path).handle(), nullptr);
    // A lost middle item: none.
    ASSERT_EQ(ZP5_deleteItem(middle0.handle()), ZP5_OK);
    // With middle0 deleted middle1 is at index 0, so the path already fails at its second step.
    EXPECT_EQ(itemAtPath(session, path).handle(), nullptr);
    // low2 can still be reached through the indexes that hold now.
    EXPECT_EQ(itemAtPath(session, {{200, 0}, {201, 0}, {202, 0}}).handle(), low2.handle());
    // A detached item has no path.
    EXPECT_TRUE(itemPath(low1.item()).empty());
}

TEST_F(StfChannels, timeSourcesTellWhatTheyCannotRead)
{
    // Two samples of 9 bytes, one byte more than the widest counter that can be read.
    const StfItemBuilder wide =
        b_.timeSource("Wide", 9, {1, 1}, {0, 1}, std::vector<std::uint8_t>(18));
    const StfItemBuilder indexed = b_.timeSource("Indexed", 2, {1, 1}, {0, 1}, {1, 0});
    // The builder is const, so a copy is used to set the value. The copy writes to the same item.
    StfItemBuilder(indexed).set<std::uint32_t>(VID_TIME_INDEX_TYPE, 1);
    b_.source("A");
    b_.data("A", {1}).reference(kRefTimeSource, wide);
    b_.source("B");
    b_.data("B", {1}).reference(kRefTimeSource, indexed);
    b_.source("C");
    b_.data("C", {1}).reference(kRefTimeSource, wide); // shares the first
    const ChannelLists& lists = load();
    // Three sources but two time sources: "A" and "C" refer to the same counter item and share one
    // object.
    ASSERT_EQ(lists.timeSources.size(), 2u);
    EXPECT_EQ(lists.timeSources[0]->description()->errorText, kTimeSampleSizeText);
    EXPECT_EQ(lists.timeSources[1]->description()->errorText, kTimeIndexTypeText);
    EXPECT_EQ(find(lists.sources, "C")->timeSource.get(), lists.timeSources[0].get());
    // Loading only notes the problem in the error text. The exception comes when a time is asked
    // for, from timeAt() as well as from times().
    try {
        lists.timeSources[0]->timeAt(0);
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "TimeSource: Invalid sample size");
    }
    std::vector<TimeValue> out;
    EXPECT_THROW(times(*lists.timeSources[0], 0, 1, out), korr::Exception);
}

TEST(StfFormulas, variablesTakeTheNamesOfTheNextNumber)
{
    const std::vector<std::pair<std::uint16_t, korr::String>> variables = {{1, "RPM"}, {3, "TPS"}};
    // $0 takes the variable numbered 1 and $2 the one numbered 3. $8 would need number 9, which is
    // not there, and becomes empty. A "$" without digits after it is kept as text.
    EXPECT_EQ(substituteVariables("$0 + $2 * $8 - $ + $x$", variables), "RPM + TPS *  - $ + $x$");
    // "$00" is read as the number 0. The long number fits no variable and becomes empty, and must
    // not wrap round to one that exists.
    EXPECT_EQ(substituteVariables("$00$99999999999999999999", variables), "RPM");
    EXPECT_EQ(substituteVariables("", variables), "");
}

TEST_F(StfChannels, formulasCompileThroughTheCompilerHandedIn)
{
    StfItemBuilder output = b_.output("F");
    // The output points to the formula text, and its own variables supply the names. Number 1
    // fills $0.
    output.reference(kRefMath, b_.formula("$0 * 2"), 0);
    b_.variable(output, 1, "RPM");
    // A math channel item without a formula compiles nothing: the output
    // stays a plain one.
    StfItemBuilder plain = b_.output("T");
    plain.reference(kRefMath, b_.mathChannel("M", "1"), 0);
    std::vector<korr::String> compiled;
    auto hooks = std::make_shared<MathHooks>();
    // Records what the loader hands over: the text arrives with the variable names already put in.
    hooks->compileFormula = [&](const std::shared_ptr<LogChannelInfo>& d, const korr::String& text,
                                const MathLibrary&) {
        compiled.push_back(d->name + ": " + text);
        return true;
    };
    const ChannelLists& compiledLists = load(hooks);
    EXPECT_EQ(compiled, (std::vector<korr::String>{"F: RPM * 2"}));
    // Checked before the second load(), which reuses the lists that compiledLists refers to.
    EXPECT_EQ(find(compiledLists.outputs, "T")->description()->script, "");
    // Without the functions: the formula stays text.
    const ChannelLists& lists = load();
    EXPECT_EQ(find(lists.outputs, "F")->description()->script, "RPM * 2");
}

TEST_F(StfChannels, outputValuesReadIntoTheDescription)
{
    b_.output("O")
        .set<std::uint8_t>(VID_SHOWN, 0)
        .set<std::uint16_t>(VID_PROXY_INDEX, 4)
        .set<std::uint8_t>(VID_HIDDEN_ARITHMETIC, 3)
        .set<std::uint8_t>(VID_ARITHMETIC, 1)
        .set<std::uint8_t>(VID_BYTE_ORDER, 0)
        .set<std::uint8_t>(VID_BIT_START, 4)
        .set<std::uint8_t>(VID_BIT_LENGTH, 70) // beyond 64 bits: a defined field
        .set<std::uint16_t>(VID_BIT_SHIFT, 200)
        .text(VID_CAN_SPEC, "0x100");
    b_.output("P").set<std::uint8_t>(VID_HIDDEN_BYTE_ORDER, 1).set<std::uint8_t>(VID_ARITHMETIC, 2);
    const ChannelLists& lists = load();
    const LogChannelInfo& o = *find(lists.outputs, "O")->description();
    EXPECT_FALSE(o.flags & Fields::kShown);
    // Set because the output has a hidden arithmetic value. That value, 3, is also the one used in
    // place of the plain 1.
    EXPECT_TRUE(o.flags & Fields::kHiddenValue);
    EXPECT_EQ(o.proxyIndex, 4);
    EXPECT_EQ(o.rawField.arithmetic, RawArithmetic::Float);
    EXPECT_EQ(o.rawField.bitlength, 64);
    // Byte order 0 means swap. "P" stores 1, there in the hidden value, and keeps the order.
    EXPECT_EQ(o.rawField.endian, RawEndian::Swap);
    EXPECT_EQ(o.rawField.bitstart, 4);
    EXPECT_EQ(o.canSpec, "0x100");
    EXPECT_EQ(o.errorText, "");
    const LogChannelInfo& p = *find(lists.outputs, "P")->description();
    EXPECT_TRUE(p.flags & Fields::kShown);
    // -1 stands for no proxy index, as 0 could be a valid one.
    EXPECT_EQ(p.proxyIndex, -1);
    EXPECT_EQ(p.rawField.endian, RawEndian::Retain);
    EXPECT_EQ(p.rawField.arithmetic, RawArithmetic::Float);
    // "P" stores no bit length, so the 32 bits follow from its arithmetic value 2. The value 3 of
    // "O" is a float as well and comes with 64 bits.
    EXPECT_EQ(p.rawField.bitlength, 32);
}

TEST_F(StfChannels, parameterOutputsMakeGeneratedScalarsFromTheDefinition)
{
    // Lives on the test's stack and is declared before the lists, so it outlasts the pointers the
    // lists hold to it.
    vellora::Vdf definition;
    definition.setName("GEN");
    for (const auto& [name, address] : {std::pair<const char*, std::uint32_t>{"RPM", 0x2000},
                                        {"Near", 0x2001},
                                        {"Far", 0x3000}}) {
        vellora::Parameter* parameter = definition.createParameter();
        parameter->setName(name);
        parameter->setAddress(address, 2);
        parameter->setDataType(7);
    }
    b_.ecuInfo(std::string(R"([{"Name":"GEN","Version":"1"}])"));
    StfItemBuilder source = b_.source("Raw");
    b_.output("Param_0x02002000").reference(kRefSource, source);
    b_.output("Param_0x12345").reference(kRefSource, source); // five digits: none
    ChannelLists lists;
    // The deleter does nothing, because the shared pointer refers to a local object it must not
    // delete. The finder has to be set before loadAll(), which runs it.
    lists.definitionFinder = [&](const vellora::EcuIdentity&) {
        return std::shared_ptr<vellora::Vdf>(&definition, [](vellora::Vdf*) {});
    };
    loadAll(lists, b_.session().handle());
    const Output* param = find(lists.outputs, "Param_0x02002000");
    ASSERT_NE(param, nullptr);
    // The output named after the address is hidden, and the scalars made from it are shown in its
    // place.
    EXPECT_FALSE(param->description()->flags & Fields::kShown);
    EXPECT_FALSE(param->description()->sensor());
    for (const char* name : {"RPM", "Near"}) {
        const Output* generated = find(lists.outputs, name);
        ASSERT_NE(generated, nullptr) << name;
        EXPECT_TRUE(generated->description()->flags & Fields::kShown);
        // A generated scalar takes over the link of the output it was made from and so reads the
        // same samples.
        EXPECT_EQ(generated->linked().get(), find(lists.sources, "Raw"));
        ASSERT_TRUE(generated->description()->sensor());
        EXPECT_EQ(generated->description()->sensor()->name(),
                  korr::String(name) + " Generated Scalar");
    }
    // Its address 0x3000 lies away from 0x2000 and 0x2001, so no scalar is made for it.
    EXPECT_EQ(find(lists.outputs, "Far"), nullptr);
    EXPECT_TRUE(find(lists.outputs, "Param_0x12345")->description()->flags & Fields::kShown);
    // One sensor for each of the two generated scalars.
    EXPECT_EQ(lists.sensors.size(), 2u);
}

TEST_F(StfChannels, anUnknownRateFailsTheLoad)
{
    // A bad rate stops the whole load with an exception. Missing data and unreadable counters, by
    // contrast, are noted as an error text on the channel.
    b_.source("S").set<std::int32_t>(VID_RATE_MICROSECONDS, -9);
    EXPECT_THROW(load(), korr::Exception);
}

// ---- Writing back ----

// What a reader takes from a description, as text, to compare loads.
std::string snapshot(const LogChannelInfo& d)
{
    const LogChannelRawField& f = d.rawField;
    const LogRate rate = d.rate();
    std::string text = d.name.toStdString();
    const auto add = [&](const char* key, auto value) {
        text += std::string(" ") + key + "=" + std::to_string(value);
    };
    add("flags", d.flags);
    add("kind", d.sourceKind);
    add("comcode", d.comcode);
    add("word", d.loggerWord);
    add("flagByte", d.flagByte);
    add("address", d.addressByte);
    add("code", d.loggerDetails.rateCode);
    add("itemCode", d.loggerDetails.rateItemCode);
    add("scale", d.loggerDetails.rateScale);
    add("scale2", d.loggerDetails.rateScale2);
    add("size", d.loggerDetails.rateItemSize);
    add("itemWord", d.loggerDetails.rateItemWord);
    add("6065", d.loggerDetails.value6065);
    add("1090", d.loggerDetails.value1090);
    add("rateKind", rate.kind);
    add("period", rate.periodTime());
    add("type", f.raw_type);
    add("width", f.byteCount);
    add("mask", f.bitmask);
    add("shift", f.bitshift);
    add("start", f.bitstart);
    add("length", f.bitlength);
    add("byteMask", f.byteMask);
    add("endian", int(f.endian));
    add("arithmetic", int(f.arithmetic));
    add("interpolate", int(d.interpolate));
    // std::to_string writes doubles with six decimals, so smaller differences in the range do not
    // show in a snapshot.
    add("min", d.storedMinimum);
    add("max", d.storedMaximum);
    text += " swizzle=" + f.swizzleText().toStdString();
    text += " units=" + d.nativeUnit().scriptId().toStdString();
    text += " can=" + d.canSpec.toStdString() + " comment=" + d.comment.toStdString();
    text += " format=" + d.formatString().toStdString() + " script=" + d.script.toStdString();
    // Links are written by name and not by address, because two loads hold different objects. "-"
    // marks a link that is not there.
    text += " sensor=" + (d.sensor() ? d.sensor()->name().toStdString() : std::string("-"));
    text += " source=" + (d.source() ? d.source()->name.toStdString() : std::string("-"));
    return text;
}

// The texts keep the order of the lists, so comparing two snapshots also notices channels that
// were moved, lost or added.
std::vector<std::string> snapshot(const ChannelLists& lists)
{
    std::vector<std::string> all;
    for (const auto& source : lists.sources)
        all.push_back("source " + snapshot(*source->description()));
    for (const auto& output : lists.outputs)
        all.push_back("output " + snapshot(*output->description()));
    for (const auto& channel : lists.mathLibrary.channels())
        all.push_back("math " + snapshot(*channel));
    return all;
}

// Writes the descriptions back into the items of the session they were loaded from. Nothing is
// saved until the caller does it.
void writeAll(ChannelLists& lists)
{
    writeSources(lists);
    writeOutputs(lists);
    writeMathChannels(lists);
}

// Saves the session to memory and opens the result as a new store. What the new lists show
// therefore comes from the written items and not from objects left over from the first load.
std::unique_ptr<Loaded> writeAndReload(Loaded& loaded)
{
    writeAll(loaded.lists);
    std::vector<std::uint8_t> image;
    EXPECT_TRUE(loaded.session.saveToMemory(image));
    return open(std::move(image));
}

// Looks through sources, then outputs, then math channels, so a name used twice gives the source.
// The reference is mutable even for const lists, which lets tests edit a description in place.
LogChannelInfo& descriptionOf(const ChannelLists& lists, const char* name)
{
    for (const auto& source : lists.sources)
        if (source->description()->name == name)
            return *source->description();
    for (const auto& output : lists.outputs)
        if (output->description()->name == name)
            return *output->description();
    for (const auto& channel : lists.mathLibrary.channels())
        if (channel->name == name)
            return *channel;
    ADD_FAILURE() << "no channel " << name;
    // The failure is already reported. A shared empty description gives the caller something valid
    // to refer to, so the test can run on to its end.
    static LogChannelInfoPtr none = LogChannelInfo::create();
    return *none;
}

TEST_P(StfSampleChannels, unchangedDescriptionsReadBackAsTheyWere)
{
    const std::vector<std::string> before = snapshot(lists());
    const std::unique_ptr<Loaded> reloaded = writeAndReload(*loaded_);
    EXPECT_EQ(snapshot(reloaded->lists), before);
    // Nothing a reader did not find is added: the outputs get no rate of
    // their source, the sources no values at their defaults.
    const Zephrin5::Item lambdaRaw =
        find(reloaded->lists.outputs, "Lambda Raw")->item(reloaded->session.handle());
    // The output shows its source's rate after loading. Writing that back as a value would turn it
    // into a rate of the output's own.
    EXPECT_FALSE(hasValue(lambdaRaw, VID_RATE_TABLE));
    EXPECT_FALSE(hasValue(lambdaRaw, VID_BIT_MASK));
    const Zephrin5::Item throttle =
        find(reloaded->lists.sources, "Throttle")->item(reloaded->session.handle());
    EXPECT_FALSE(hasValue(throttle, VID_FLAG_BYTE));
    EXPECT_FALSE(hasValue(throttle, VID_DETAIL_1090));
}

TEST_P(StfSampleChannels, changedDescriptionsReadBackChanged)
{
    ChannelLists& l = lists();
    LogChannelInfo& mux = descriptionOf(l, "Engine Spd Mux"); // no data item to follow its name
    mux.name = "Engine Spd Multiplexed";
    mux.comcode = 0x4711;
    mux.loggerWord = 77;
    mux.flagByte = 3;
    mux.loggerDetails.value1090 = 9;
    if (GetParam() != 3) // the byte after the flags puts it into a channel group
        mux.flags |= Fields::kChannelGroup;
    LogChannelInfo& lambda = descriptionOf(l, "Lambda");
    // The rate is changed in the description alone, and the writer has to find out which values of
    // the store express it.
    lambda.setRate(LogRate::fromMilliseconds(20)); // a rate of its own
    lambda.addressByte = 0x42;
    LogChannelInfo& wheel = descriptionOf(l, "Wheel Spd");
    wheel.setRate(LogRate::fromMilliseconds(5));
    // Changes the code of the separate rate item together with the source's own code below. They
    // are kept in different places and must not be mixed up on writing.
    wheel.loggerDetails.rateItemCode = kLongRateCodeBit | 9;
    wheel.loggerDetails.rateScale = 1000;
    wheel.loggerDetails.rateScale2 = 3;
    wheel.loggerDetails.rateItemWord = 12;
    wheel.loggerDetails.rateCode = kLongRateCodeBit | 6;
    LogChannelInfo& engine = descriptionOf(l, "Engine Spd");
    engine.setRate(LogRate::fromMicroseconds(3000));

    descriptionOf(l, "Engine Speed x2").name = "Engine Speed Double";
    LogChannelInfo& throttle = descriptionOf(l, "Throttle %");
    throttle.setRate(LogRate::fromMilliseconds(5));
    throttle.canSpec = "0x123:8";
    throttle.comment = "pedal";
    throttle.setFormatString("%.1f");
    throttle.interpolate = LCInterpolation(1);
    LogChannelInfo& raw = descriptionOf(l, "Lambda Raw");
    raw.rawField.bitmask = 0x0FF0;
    raw.rawField.bitshift = 4;
    raw.rawField.bitstart = 2;
    raw.rawField.bitlength = 10;
    raw.rawField.endian = RawEndian::Swap;
    raw.rawField.setFormat(0);
    raw.rawField.setBytes(0x05, RawDataType::kUnsetSwizzle);
    raw.setNativeUnit(korr::units::UnitRef::fromScriptId("unitless:"));

    LogChannelInfo& ratio = descriptionOf(l, "Speed Ratio");
    ratio.name = "Speed Ratio 2";
    ratio.script = "'Engine Speed' / 'Wheel Spd' * 2";
    ratio.flags |= Fields::kAutoRange;
    ratio.storedMinimum = -1.5;
    ratio.storedMaximum = 20.0;

    // Taken after the edits and before the write, so it states what the reloaded store has to
    // show.
    const std::vector<std::string> changed = snapshot(l);
    const std::unique_ptr<Loaded> reloaded = writeAndReload(*loaded_);
    EXPECT_EQ(snapshot(reloaded->lists), changed);
    EXPECT_EQ(descriptionOf(reloaded->lists, "Lambda").rate(), LogRate::fromMilliseconds(20));
    EXPECT_EQ(descriptionOf(reloaded->lists, "Wheel Spd").loggerDetails.rateItemCode,
              kLongRateCodeBit | 9);
    // The same source items, no more channel properties items than sources.
    EXPECT_EQ(reloaded->lists.sources.size(), l.sources.size());
    EXPECT_LE(reloaded->lists.loggerRoot.childCount(TID_CHANNEL_PROPERTIES), l.sources.size());

    // Emptied texts lose their values.
    LogChannelInfo& again = descriptionOf(reloaded->lists, "Throttle %");
    again.canSpec = korr::String();
    again.comment = korr::String();
    again.setFormatString(korr::String());
    const std::unique_ptr<Loaded> emptied = writeAndReload(*reloaded);
    const Zephrin5::Item item =
        find(emptied->lists.outputs, "Throttle %")->item(emptied->session.handle());
    // Looks for the value itself, because an empty text left behind would read back the same as no
    // text.
    for (const std::uint16_t vid : {VID_CAN_SPEC, VID_COMMENT, VID_FORMAT})
        EXPECT_FALSE(hasValue(item, vid)) << vid;
    EXPECT_EQ(snapshot(emptied->lists), snapshot(reloaded->lists));
}

TEST_F(StfChannels, referencesAreMadeAgainOnlyWhenTheyPointElsewhere)
{
    const StfItemBuilder a = b_.source("A");
    const StfItemBuilder bSource = b_.source("B");
    const StfItemBuilder sensor = b_.scalingSensor("O", 2.0, 0.0);
    // The builder makes references with key value 0, and the writer makes them with VID_NAME. The
    // key thus tells who made a reference.
    b_.output("O").reference(kRefSource, a, 0).reference(kRefMath, sensor, 0);
    b_.output("P").reference(kRefSource, a, 0);
    ChannelLists& lists = load();
    // P is linked to B now; O keeps its links.
    Output* p = find(lists.outputs, "P");
    p->setLinked(ChannelPtr(find(lists.sources, "B")));
    writeOutputs(lists);
    const Zephrin5::Item o = find(lists.outputs, "O")->item(lists.session);
    const Zephrin5::Item pItem = p->item(lists.session);
    // Made by the builder without a key value: still the builder's.
    EXPECT_EQ(ZP5_getReference(o.handle(), kRefSource), a.handle());
    EXPECT_EQ(ZP5_getReferenceVid(o.handle(), kRefSource), 0);
    EXPECT_EQ(ZP5_getReference(o.handle(), kRefMath), sensor.handle());
    EXPECT_EQ(ZP5_getReferenceVid(o.handle(), kRefMath), 0);
    EXPECT_EQ(ZP5_getReference(pItem.handle(), kRefSource), bSource.handle());
    // "P" was given another source, so its reference was made again and now has the writer's key.
    EXPECT_EQ(ZP5_getReferenceVid(pItem.handle(), kRefSource), VID_NAME);
}

TEST_F(StfChannels, valuesGoWhereTheReaderTakesThemFrom)
{
    // A hidden short code with a plain long one that would win over it.
    b_.source("S")
        .set<std::uint16_t>(VID_HIDDEN_RATE_CODE_SHORT, 4 * 32)
        .set<std::uint32_t>(kVidRateCodeLong, 5 * 8);
    b_.output("O")
        .set<std::uint8_t>(VID_HIDDEN_BIT_LENGTH, 8)
        .set<std::uint8_t>(VID_BIT_LENGTH, 4)
        .set<std::uint8_t>(VID_HIDDEN_ARITHMETIC, 1)
        .set<std::uint8_t>(VID_HIDDEN_BYTE_ORDER, 1);
    // A type code of a channel properties item outlives the item.
    b_.source("T", TID_SOURCE_NO_RATE);
    b_.channelProperties("T").set<std::uint8_t>(kVidTypeCode, 9);
    ChannelLists& lists = load();
    LogChannelInfo& s = *find(lists.sources, "S")->description();
    ASSERT_EQ(s.loggerDetails.rateCode, kLongRateCodeBit | 5);
    // 7 is a short code, while the 5 in force is a long one that wins over short codes. The writer
    // has to deal with the stored long value too, or the next load would give 5 again.
    s.loggerDetails.rateCode = 7;
    LogChannelRawField& o = find(lists.outputs, "O")->description()->rawField;
    ASSERT_EQ(o.bitlength, 8);
    // The reader takes the hidden length 8 over the plain 4. The 12 has to go to the hidden value,
    // since in the plain one it would not be seen.
    o.bitlength = 12;
    o.arithmetic = RawArithmetic::Signed;
    o.endian = RawEndian::Swap;
    // Copied as a number, because the load() below replaces the channels.
    const std::int32_t typeOfT = find(lists.sources, "T")->description()->rawField.raw_type;
    writeSources(lists);
    writeOutputs(lists);
    const ChannelLists& again = load();
    const LogChannelInfo& s2 = *find(again.sources, "S")->description();
    EXPECT_EQ(s2.loggerDetails.rateCode, 7u);
    EXPECT_TRUE(s2.flags & Fields::kHiddenValue);
    const LogChannelInfo& o2 = *find(again.outputs, "O")->description();
    EXPECT_EQ(o2.rawField.bitlength, 12);
    EXPECT_EQ(o2.rawField.arithmetic, RawArithmetic::Signed);
    EXPECT_EQ(o2.rawField.endian, RawEndian::Swap);
    EXPECT_TRUE(o2.flags & Fields::kHiddenValue);
    // The type code was stored in the channel properties item and not in the source. After
    // writing, the source must still read back with the same type.
    EXPECT_EQ(find(again.sources, "T")->description()->rawField.raw_type, typeOfT);
    EXPECT_EQ(typeOfT, 130);
}

} // namespace stfchannelstest
