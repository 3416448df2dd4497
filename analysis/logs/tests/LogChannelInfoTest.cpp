// Channel descriptions: their defaults and copies, the source graph and its
// cycles, rates, field layouts and value conversions along the graph, the
// display (limits, decimal places, texts, units), the XML forms and the
// settings digest.
#include "analysis/logs/LogChannelInfo.h"

#include "analysis/logs/QloChannelInfo.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/xml/Dom.h"
#include "core/runtime/crypto/Gost3411.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/Var.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace logchannelinfotest {

using korr::TypedNumber;
using korr::units::UnitRef;
using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogSensorInfo;
using vellora::Var;

using SensorPtr = korr::RCPtr<LogSensorInfo>;

// The four coefficients form (gain * x + offset) / (0 * x + 1), a plain straight line. A gain of 0
// makes a sensor that answers offset for any count, which the decimal places test relies on.
SensorPtr linearSensor(double gain, double offset)
{
    SensorPtr sensor(new LogSensorInfo);
    sensor->setScaling(vellora::RationalFunction(Var::ofDouble(gain), Var::ofDouble(offset),
                                                 Var::ofDouble(0.0), Var::ofDouble(1.0)));
    return sensor;
}

// With a source the description is derived from it, without one it is a root. Tests that need it
// listed among the outputs of the source call appendOutput themselves.
LogChannelInfoPtr named(const char* name, const LogChannelInfoPtr& source = nullptr)
{
    LogChannelInfoPtr d = source ? LogChannelInfo::createFrom(source) : LogChannelInfo::create();
    d->name = korr::String(name);
    return d;
}

// ---- Defaults and copies ----

TEST(LogChannelInfoTest, NewDescriptionDefaults)
{
    // The creation time cannot be known exactly, so two clock readings enclose it.
    const std::uint64_t before = korr::fileTimeNow();
    const LogChannelInfoPtr d = LogChannelInfo::create();
    const std::uint64_t after = korr::fileTimeNow();
    EXPECT_GE(d->cacheTime, before);
    EXPECT_LE(d->cacheTime, after);

    EXPECT_EQ(d->rawField.raw_type, 2);
    EXPECT_EQ(d->rawField.byteCount, 2);
    EXPECT_FALSE(d->rawField.hasSwizzle());
    // The default bits all lie below bit 26, so they survive the flag mask that the copy functions
    // apply.
    EXPECT_EQ(d->flags, (1u << 14) | (1u << 16) | (1u << 17) | (1u << 20) | (1u << 22) |
                            (1u << 24) | (1u << 25));
    EXPECT_EQ(d->rate().kind, 0);
    EXPECT_EQ(d->rate().period, (korr::RationalS64{1, 1}));
    EXPECT_EQ(d->outputWord, 1);
    EXPECT_EQ(d->loggerWord, -1);
    EXPECT_EQ(d->size, 1u);
    EXPECT_EQ(d->filterLowHz, 10.0);
    EXPECT_EQ(d->filterHighHz, 100.0);
    EXPECT_EQ(d->filterTaps, 51u);
    EXPECT_EQ(d->declickMaxWidth, 2u);
    // In these index fields -1 stands for "none", since 0 would be a valid position.
    EXPECT_EQ(d->proxyIndex, -1);
    EXPECT_EQ(d->streamIndex, -1);
    // A negative resolution means that none is given; decimalPlaces() then works from the sensor's
    // scaling or the range.
    EXPECT_EQ(d->resolution, -1.0);
    EXPECT_EQ(d->decimalPlacesField, -1);
    EXPECT_EQ(d->resampleMs, 1.0);
    // Gain 1 and offset 0 leave displayed values as they are.
    EXPECT_EQ(d->displayGain(), 1.0);
    EXPECT_EQ(d->displayOffset(), 0.0);
    EXPECT_EQ(d->cachedItemIndex, -1);
    EXPECT_EQ(d->cachedBookmark, -1);
    EXPECT_EQ(d->cachedIndex, -1);
    EXPECT_FALSE(d->offset.isSet());
    EXPECT_FALSE(d->sensor());
    EXPECT_FALSE(d->formatter());
    EXPECT_TRUE(d->outputs().empty());
    EXPECT_FALSE(d->source());
    EXPECT_FALSE(d->identity().isNull());
    // An identity belongs to one creation: two new descriptions differ, while clones keep the
    // identity of their original.
    EXPECT_NE(d->identity(), LogChannelInfo::create()->identity());
}

TEST(LogChannelInfoTest, CopyModes)
{
    const LogChannelInfoPtr source = named("stream");
    const LogChannelInfoPtr original = named("channel", source);
    original->setSensor(linearSensor(2.0, 0.0));
    original->sensor()->setName(korr::String("sensor"));
    original->appendOutput(named("a", original));
    original->appendOutput(named("b", original));
    // One output gets a sensor of its own so that the deep copy can be checked one level down.
    original->outputs()[0]->setSensor(linearSensor(3.0, 0.0));
    // Bit 3 has to reach the copies while bits 26 and 31 must be dropped; the mask 0x03FFFFFF used
    // below keeps bits 0 to 25.
    original->flags |= (1u << 3) | (1u << 26) | (1u << 31);
    original->cachedItemIndex = 4;
    original->cachedBookmark = 5;
    original->cachedIndex = 6;
    // Calling decimalPlaces() fills the cache with 3 for a step of 0.05. The later change to 0.5
    // does not empty it, so a copy that took over the cache would answer 3 instead of 2.
    original->resolution = 0.05;
    ASSERT_EQ(original->decimalPlaces(), 3);
    original->resolution = 0.5; // the cache of the original keeps 3

    enum Mode
    {
        WithoutSensor,
        WithSensor,
        Deep
    };
    for (Mode mode : {WithoutSensor, WithSensor, Deep}) {
        SCOPED_TRACE(int(mode));
        const LogChannelInfoPtr copy = mode == WithoutSensor ? original->cloneWithoutSensor()
                                       : mode == WithSensor  ? original->cloneWithSensor()
                                                             : original->cloneDeep();
        EXPECT_EQ(copy->identity(), original->identity());
        EXPECT_EQ(copy->name, original->name);
        // The source is shared with the original, not cloned, in all three modes.
        EXPECT_EQ(copy->source(), source);
        EXPECT_EQ(copy->flags, original->flags & 0x03FFFFFF);
        EXPECT_EQ(copy->cachedItemIndex, -1);
        EXPECT_EQ(copy->cachedBookmark, -1);
        EXPECT_EQ(copy->cachedIndex, -1);
        EXPECT_EQ(copy->decimalPlaces(), 2) << "the copy computes its own";
        if (mode == WithoutSensor) {
            EXPECT_FALSE(copy->sensor());
        } else {
            ASSERT_TRUE(copy->sensor());
            // A different pointer with the same name shows that the sensor was duplicated, so
            // changing the one of the copy leaves the original alone.
            EXPECT_NE(copy->sensor().get(), original->sensor().get());
            EXPECT_EQ(copy->sensor()->name(), korr::String("sensor"));
        }
        if (mode != Deep) {
            EXPECT_TRUE(copy->outputs().empty());
            // The two shallow modes end here; the checks below index into outputs that only the
            // deep copy has.
            continue;
        }
        ASSERT_EQ(copy->outputs().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NE(copy->outputs()[i], original->outputs()[i]);
            EXPECT_EQ(copy->outputs()[i]->name, original->outputs()[i]->name);
            // The cloned outputs must point to the new parent. If they kept the old one, their
            // rate, sample count and conversions would still come from the original.
            EXPECT_EQ(copy->outputs()[i]->source(), copy);
        }
        ASSERT_TRUE(copy->outputs()[0]->sensor());
        EXPECT_NE(copy->outputs()[0]->sensor().get(), original->outputs()[0]->sensor().get());
    }
    // Cloning and the calculations of the copies have not touched the cache of the original.
    EXPECT_EQ(original->decimalPlaces(), 3);
}

// ---- The source graph ----

const char* const kTwoOutputs = R"(<channel src_name="stream" raw_type="32772">)"
                                R"(<output name="A"/><output name="B"/></channel>)";

TEST(LogChannelInfoGraph, StreamOutputsTakeTheRawFieldOfTheStream)
{
    const LogChannelInfoPtr stream = LogChannelInfo::create();
    stream->setSampleCount(500);
    // The raw_type 32772 is 0x8004, whose low part gives the width of 4 bytes. The outputs in the
    // text name no raw type of their own, so theirs can only come from the stream.
    stream->readChannelXml(korr::String(kTwoOutputs));
    EXPECT_EQ(stream->name, korr::String("stream"));
    EXPECT_EQ(stream->rawField.raw_type, 0x8004);
    EXPECT_EQ(stream->rawField.byteCount, 4);
    ASSERT_EQ(stream->outputs().size(), 2u);
    const char* names[] = {"A", "B"};
    for (std::size_t i = 0; i < 2; ++i) {
        const LogChannelInfoPtr& output = stream->outputs()[i];
        EXPECT_EQ(output->name, korr::String(names[i]));
        EXPECT_EQ(output->source(), stream);
        EXPECT_EQ(output->rootSource(), stream);
        EXPECT_EQ(output->sampleCount(), 500u);
        EXPECT_EQ(output->rawField.raw_type, 0x8004);
        EXPECT_EQ(output->rawField.byteCount, 4);
    }
    // The new count shows up in an output without another read, so an output asks its source for
    // the count instead of keeping the value seen while reading.
    stream->setSampleCount(800);
    EXPECT_EQ(stream->outputs()[1]->sampleCount(), 800u);
}

TEST(LogChannelInfoGraph, DerivationAndCycles)
{
    // The chain runs c -> b -> a, with x outside of it.
    const LogChannelInfoPtr a = named("a");
    const LogChannelInfoPtr b = named("b", a);
    const LogChannelInfoPtr c = named("c", b);
    const LogChannelInfoPtr unrelated = named("x");
    EXPECT_TRUE(c->isDerivedFrom(*a));
    EXPECT_TRUE(c->isDerivedFrom(*b));
    EXPECT_FALSE(a->isDerivedFrom(*c));
    // A description does not count as derived from itself.
    EXPECT_FALSE(c->isDerivedFrom(*c));
    EXPECT_EQ(c->rootSource(), a);
    // A description without a source has no root, not itself as root; callers must expect null
    // here.
    EXPECT_FALSE(a->rootSource());
    EXPECT_FALSE(c->hasMathSource());
    a->flags |= LogChannelInfo::kMathChannel;
    EXPECT_EQ(c->nearestMathSource(), a);
    // Once b is marked too, it hides a: the walk from c stops at the first math channel it meets.
    b->flags |= LogChannelInfo::kMathChannel;
    EXPECT_EQ(c->nearestMathSource(), b);
    EXPECT_TRUE(c->hasMathSource());

    // A chain back to itself: the root walk stops on the description.
    a->setSource(c);
    // The walk goes b, a and then meets c, where it started, and gives c as the root instead of
    // running on.
    EXPECT_EQ(c->rootSource(), c);
    // The cycle is reported only when the walk finds no match: x is not on the chain, so the
    // search comes back round and throws. The catch is written out to compare the message.
    try {
        c->isDerivedFrom(*unrelated);
        ADD_FAILURE() << "a cycle is no derivation";
    } catch (const korr::InternalException& e) {
        EXPECT_STREQ(e.what(), "Cyclic channel source graph detected.");
    }

    // A chain into a cycle that does not pass the description ends too.
    const LogChannelInfoPtr d = named("d");
    d->setSource(b); // b -> a -> c -> b
    // From d the walk passes b, a and c; the next step would be b again, so c, the last new
    // description, is the answer.
    EXPECT_EQ(d->rootSource(), c);
    // a is met before the chain repeats, so this search succeeds on the same cycle that makes the
    // next one throw.
    EXPECT_TRUE(d->isDerivedFrom(*a));
    EXPECT_THROW(d->isDerivedFrom(*unrelated), korr::InternalException);
    (void)d->rate();
    (void)d->rawWidth();
    (void)d->isBeaconSource(25);
    // As with the calls above, the result does not matter here: the test wants each walk along the
    // looping chain to return.
    lumo::FieldLayout layout;
    d->buildFieldLayout(layout);
    (void)d->toPhysicalValue(TypedNumber::fromInt64(1));
    // Takes the loop apart before the local pointers are released.
    a->setSource(nullptr);
}

TEST(LogChannelInfoGraph, OutputsNeverOwnTheirOwner)
{
    const LogChannelInfoPtr stream = named("stream");
    const LogChannelInfoPtr output = named("out", stream);
    // The append is asserted because the refusals below depend on the graph stream -> output ->
    // deeper being in place.
    ASSERT_TRUE(stream->appendOutput(output));
    const LogChannelInfoPtr deeper = named("deeper", output);
    ASSERT_TRUE(output->appendOutput(deeper));
    // Descendants include the outputs of outputs, which is what lets the next calls detect an
    // indirect ring.
    EXPECT_TRUE(stream->hasDescendant(*deeper));

    // adoptSource() returns nothing, so a refusal shows only in the source staying empty.
    stream->adoptSource(deeper);
    EXPECT_FALSE(stream->source()) << "its own output is refused";
    stream->adoptSource(stream);
    EXPECT_FALSE(stream->source());
    // An ancestor, the description itself and null are all refused with false. Accepting the first
    // would close the ring stream -> output -> deeper -> stream.
    EXPECT_FALSE(deeper->appendOutput(stream));
    EXPECT_FALSE(stream->appendOutput(stream));
    EXPECT_FALSE(stream->appendOutput(nullptr));
    EXPECT_TRUE(deeper->outputs().empty());
}

// Gives the same answer for any description it is asked about, so a test can tell the provider's
// source from the one set at creation.
struct FixedProvider : lumo::LogChannelSourceProvider
{
    LogChannelInfoPtr answer;
    LogChannelInfoPtr sourceOf(const LogChannelInfo&) const override { return answer; }
};

TEST(LogChannelInfoGraph, ProviderAndDestruction)
{
    // The description is given just the address of the provider. Being declared first, the
    // provider is destroyed last and outlives the descriptions that refer to it.
    FixedProvider provider;
    provider.answer = named("provided");
    LogChannelInfoPtr stream = named("stream");
    const LogChannelInfoPtr output = named("out", stream);
    stream->appendOutput(output);
    output->setSourceProvider(&provider);
    // A provider takes precedence over the source the output was created from, and the root walk
    // follows it as well.
    EXPECT_EQ(output->source(), provider.answer);
    EXPECT_EQ(output->rootSource(), provider.answer);

    // The stream goes while the output is still held elsewhere.
    stream.reset();
    // The end of the stream clears both the provider and the source of its output, so the
    // surviving output holds no pointer to something gone.
    EXPECT_EQ(output->sourceProvider(), nullptr);
    EXPECT_FALSE(output->source());
}

// ---- Rates and logger flags ----

TEST(LogChannelInfoRate, OwnOrTheSources)
{
    const LogChannelInfoPtr stream = named("stream");
    // Stream and output get different rates, so the answer shows whose rate is used: 10 ms from
    // the source at first, and 50 ms of its own once the output is a math channel.
    stream->setRate(lumo::LogRate::fromMilliseconds(10));
    const LogChannelInfoPtr output = named("out", stream);
    output->setRate(lumo::LogRate::fromMilliseconds(50));
    EXPECT_EQ(output->rate(), lumo::LogRate::fromMilliseconds(10));
    EXPECT_TRUE(output->isFixedRate());
    output->flags |= LogChannelInfo::kMathChannel;
    EXPECT_EQ(output->rate(), lumo::LogRate::fromMilliseconds(50));
    EXPECT_EQ(output->rateText(), output->rate().rateText());

    struct Case
    {
        std::uint8_t kind;
        std::uint64_t samples;
        bool variable;
    };
    // Kind 253 is variable even with 100 samples. Kinds 0 and 1 are variable here with at most one
    // sample, and kind 1 with five is not. Kind 255, the unknown rate, is not variable even
    // without samples.
    const Case cases[] = {{253, 100, true}, {255, 0, false}, {1, 1, true},
                          {1, 5, false},    {0, 0, true},    {254, 2, false}};
    for (const Case& c : cases) {
        const LogChannelInfoPtr d = LogChannelInfo::create();
        d->setRate(lumo::LogRate(c.kind, korr::RationalS64{1, 100}));
        d->setSampleCount(c.samples);
        EXPECT_EQ(d->isVariableRate(), c.variable) << int(c.kind) << " " << c.samples;
        EXPECT_EQ(d->isUnknownRate(), c.kind == 255);
    }

    stream->readChannelXml(korr::String(kTwoOutputs));
    // Reading a channel discards the 10 ms set above: the rate becomes unknown with the period
    // 1/1, and the outputs made by the read report the same.
    EXPECT_TRUE(stream->isUnknownRate());
    EXPECT_EQ(stream->rate().period, (korr::RationalS64{1, 1}));
    EXPECT_TRUE(stream->outputs()[0]->isUnknownRate());
    EXPECT_TRUE(stream->flags & LogChannelInfo::kDirectStreamView);
}

TEST(LogChannelInfoRate, LoggerFlagsAndBeaconsOfTheRoot)
{
    const LogChannelInfoPtr root = named("root");
    const LogChannelInfoPtr mid = named("mid", root);
    const LogChannelInfoPtr output = named("out", mid);
    // The two ends of the chain carry different rate flags and the middle has none; of the three
    // questions asked of the output, loggerFlag10() alone is answered with true.
    root->flags |= LogChannelInfo::kLoggerRateItem;
    output->flags |= LogChannelInfo::kLoggerRateOwn;
    EXPECT_FALSE(output->loggerFlag9());
    EXPECT_TRUE(output->loggerFlag10());
    EXPECT_FALSE(output->loggerFlag11());
    EXPECT_FALSE(root->loggerFlag9());

    struct Case
    {
        std::int32_t loggerType;
        std::uint32_t kind;
        bool beacon;
    };
    // Logger types 25, 28, 30 and 31 take source kind 1 as a beacon and type 6 takes kinds 4 and
    // 5, while type 21 accepts neither of the kinds tried.
    const Case cases[] = {{25, 1, true},  {28, 1, true},  {30, 1, true},  {31, 1, true},
                          {25, 4, false}, {21, 1, false}, {21, 4, false}, {6, 4, true},
                          {6, 5, true},   {6, 1, false},  {3, 0, false}};
    for (const Case& c : cases) {
        root->sourceKind = c.kind;
        // The output gets a kind that would give the opposite answer in the beacon rows. For type
        // 6 and kind 4 at the root it has kind 1, which that type rejects, so an answer of true
        // must come from the root.
        output->sourceKind = c.kind == 1 ? 4 : 1; // its own kind is not asked
        EXPECT_EQ(output->isBeaconSource(c.loggerType), c.beacon) << c.loggerType << " " << c.kind;
        EXPECT_EQ(root->isBeaconSource(c.loggerType), c.beacon);
    }
}

TEST(LogChannelInfoRaw, RawWidthOfTheSensorTheRootOrItsOwn)
{
    const LogChannelInfoPtr root = named("root");
    root->rawField.setRawType(0x8003);
    const LogChannelInfoPtr output = named("out", root);
    // Raw type 8 would be eight bytes wide, but the output has a source, so the 3 bytes of the
    // root count.
    output->rawField.setRawType(8);
    EXPECT_EQ(output->rawWidth(), 3);
    EXPECT_EQ(root->rawWidth(), 3);
    // A sensor at the root now replaces the root's raw type as the origin of the width.
    root->setSensor(SensorPtr(new LogSensorInfo)); // raw size 2
    EXPECT_EQ(output->rawWidth(), 2);
    output->setSensor(SensorPtr(new LogSensorInfo));
    output->sensor()->setRawSize(1);
    EXPECT_EQ(output->rawWidth(), 1);
    // A raw size of 0 counts as not given, so the search goes on to the root's sensor and finds 2
    // again.
    output->sensor()->setRawSize(0);
    EXPECT_EQ(output->rawWidth(), 2);

    // The higher bits of a raw type do not belong to the width: 0x82 gives 2, 0x48 gives 8, and
    // 0x8000 has no width at all.
    EXPECT_EQ(lumo::LogChannelRawField::widthOfType(0x82), 2);
    EXPECT_EQ(lumo::LogChannelRawField::widthOfType(0x48), 8);
    EXPECT_EQ(lumo::LogChannelRawField::widthOfType(0x8000), 0);
}

// ---- Field layouts and decoding ----

lumo::SampleBlock blockOf(const lumo::FieldLayout& layout, std::vector<std::uint8_t> bytes,
                          std::size_t count)
{
    lumo::SampleBlock block;
    // The layout has to be set before resize(), because the size of the raw buffer follows from
    // the record size and the count.
    block.setLayout(layout);
    block.resize(count);
    // Makes the given bytes fit the buffer exactly: a short list is filled up with zeros and a
    // long one is cut off.
    bytes.resize(block.raw.size());
    block.raw = bytes;
    return block;
}

TEST(LogChannelInfoLayout, SourceFirstThenTheOwnField)
{
    const LogChannelInfoPtr stream = named("stream");
    stream->rawField.setRawType(4);
    const LogChannelInfoPtr output = named("out", stream);
    // The output takes the eight bits from bit 4 to bit 11 out of the stream's four-byte record.
    output->rawField.bitstart = 4;
    output->rawField.bitlength = 8;
    output->rawField.arithmetic = lumo::LogChannelArithmetic::Unsigned;

    lumo::FieldLayout plain;
    stream->buildFieldLayout(plain);
    EXPECT_EQ(plain.bitCount, 32u);
    EXPECT_EQ(plain.valueType, 4u);
    EXPECT_EQ(plain.resultType, 72u);
    EXPECT_EQ(plain.recordSize, 4u);
    EXPECT_EQ(plain.stepCount(), 0u) << "an identity step is left out";

    lumo::FieldLayout layout;
    output->buildFieldLayout(layout);
    EXPECT_EQ(layout.bitCount, 8u);
    EXPECT_EQ(layout.arithmetic, lumo::LogChannelArithmetic::Unsigned);
    EXPECT_EQ(layout.valueType, 4u);
    EXPECT_EQ(layout.fieldLength, 1u);
    // The stream's own step changes nothing and is dropped, so the single step is the output's bit
    // field.
    ASSERT_EQ(layout.stepCount(), 1u);
    // Two records of four bytes, low byte first. The first is 0x0AB0, and bits 4 to 11 of it are
    // 0xAB; the second is 0xFF50, which gives 0xF5 because the bits above the field are cut off.
    lumo::SampleBlock block = blockOf(layout, {0xB0, 0x0A, 0, 0, 0x50, 0xFF, 0, 0}, 2);
    EXPECT_EQ(block.readSample(0).value, 0xABu);
    EXPECT_EQ(block.readSample(1).value, 0xF5u);

    // A description that reads no field leaves the reader out.
    output->flags &= ~LogChannelInfo::kValueField;
    lumo::FieldLayout formula;
    output->buildFieldLayout(formula);
    EXPECT_EQ(formula.valueType, 0u);
    EXPECT_EQ(formula.resultType, 4u);

    // A source with a packed width byte is read 8 bytes wide.
    stream->rawField.byteMask = 0x0F;
    const LogChannelInfoPtr swapped = named("swapped", stream);
    swapped->rawField.endian = lumo::LogChannelByteOrder::Swap;
    lumo::FieldLayout wide;
    swapped->buildFieldLayout(wide);
    // The byte mask turns the stream's step into a real one, so it is kept and the byte swap
    // follows as the second.
    ASSERT_EQ(wide.stepCount(), 2u);
    // The swap reverses all eight bytes that were read, not just the four of the stream's raw
    // type.
    EXPECT_EQ(wide.steps()[1].shuffle, (lumo::FieldStep::Shuffle{7, 6, 5, 4, 3, 2, 1, 0}));

    // A signed field none of whose bits survives marks the layout.
    const LogChannelInfoPtr empty = named("empty", named("s"));
    empty->rawField.arithmetic = lumo::LogChannelArithmetic::Signed;
    // The mask keeps a single bit and the shift moves it out, which leaves a signed field without
    // a sign bit.
    empty->rawField.bitmask = 0x1;
    empty->rawField.bitshift = -1;
    lumo::FieldLayout marked;
    empty->buildFieldLayout(marked);
    EXPECT_EQ(marked.flags, 1u);
}

// A PC log channel described by the logging side, read back by a stream
// description: every output decodes its samples as the logging side's
// conversion does.
TEST(LogChannelInfoDecode, PcLogOutputsDecodeLikeTheirChannelInfo)
{
    lumo::QloChannelInfo channel;
    channel.sourceName = "Stream";
    channel.size = 2;
    // Builds one output of the logging side. The raw type, mask and sign choose how a count is
    // read, and m and c are the straight line applied to it.
    const auto output = [](const char* name, std::uint32_t rawType, std::uint64_t mask,
                           bool isSigned, double m, double c) {
        lumo::QloChannelOutput o;
        o.name = name;
        o.size = 2;
        o.rawType = rawType;
        o.bitmask = mask;
        o.isSigned = isSigned;
        o.scaling = vellora::RationalFunction(Var::ofDouble(m), Var::ofDouble(c),
                                              Var::ofDouble(0.0), Var::ofDouble(1.0));
        // Both scalings are the same, so the expected value does not depend on which of them a
        // conversion uses.
        o.combinedScaling = o.scaling;
        o.minimum = Var::ofDouble(-10.0);
        o.maximum = Var::ofDouble(10.0);
        return o;
    };
    // The four outputs cover a plain count, an unsigned mask, a signed raw type (130 is 0x82) and
    // a signed mask whose sign bit lies inside the 16-bit word.
    channel.outputs = {
        output("Plain", 2, 0, false, 1.0, 0.0), output("Nibble", 2, 0xF0, false, 2.0, 1.0),
        output("Signed", 130, 0, true, 0.1, 0.0), output("Field", 2, 0x0FF0, true, 1.0, -3.0)};
    const LogChannelInfoPtr stream = LogChannelInfo::create();
    // The XML text is the only link between the two sides, so a mismatch below can come from the
    // writing, the reading or the decoding.
    stream->readChannelXml(channel.toXml());
    ASSERT_EQ(stream->outputs().size(), channel.outputs.size());

    // The samples sit on the edges: zero, one, a full nibble, the largest and smallest signed
    // 16-bit values, the top bit of the 0x0FF0 field, and all bits set.
    const std::uint16_t samples[] = {0x0000, 0x0001, 0x00F0, 0x7FFF, 0x8000, 0x0F80, 0xFFFF};
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t s : samples) {
        // Low byte first, the order in which the layout reads a record.
        bytes.push_back(std::uint8_t(s));
        bytes.push_back(std::uint8_t(s >> 8));
    }
    for (std::size_t k = 0; k < channel.outputs.size(); ++k) {
        const lumo::QloChannelOutput& expected = channel.outputs[k];
        const LogChannelInfo& described = *stream->outputs()[k];
        SCOPED_TRACE(expected.name.toStdString());
        EXPECT_EQ(described.displayMinimum(), -10.0);
        lumo::FieldLayout layout;
        described.buildFieldLayout(layout);
        lumo::SampleBlock block = blockOf(layout, bytes, std::size(samples));
        described.decodeBlock(block);
        for (std::size_t i = 0; i < std::size(samples); ++i) {
            // The conversion of the logging side is the reference. The whole block and the single
            // value take different routes through the description, and both must reach this
            // number.
            const double want = expected.toValue(Var(samples[i], expected.rawType));
            EXPECT_DOUBLE_EQ(TypedNumber::unpack(block.decoded[i].data()).toDouble(), want)
                << std::hex << samples[i];
            // Single values need two calls: decodeRawValue() applies mask and sign, then
            // toPhysicalValue() applies the scaling.
            const TypedNumber decoded = described.decodeRawValue(TypedNumber(samples[i], 2));
            EXPECT_DOUBLE_EQ(described.toPhysicalValue(decoded).toDouble(), want);
        }
    }
}

TEST(LogChannelInfoDecode, BlocksThroughEveryLevel)
{
    // A stream that reads itself, a derived level that converts again.
    const LogChannelInfoPtr stream = named("stream");
    stream->setSensor(linearSensor(2.0, 0.0));
    const LogChannelInfoPtr output = named("out", stream);
    output->setSensor(linearSensor(1.0, 10.0));
    lumo::FieldLayout layout;
    output->buildFieldLayout(layout);
    // The records hold 3 and 5. The stream doubles and the output adds 10, so 3 gives 3 * 2 + 10 =
    // 16; in the opposite order it would be (3 + 10) * 2 = 26.
    lumo::SampleBlock block = blockOf(layout, {3, 0, 5, 0}, 2);
    output->decodeBlock(block);
    EXPECT_EQ(TypedNumber::unpack(block.decoded[0].data()).toDouble(), 16.0);
    EXPECT_EQ(TypedNumber::unpack(block.decoded[1].data()).toDouble(), 20.0);

    // Without sensors the block decodes itself.
    const LogChannelInfoPtr bare = named("bare");
    lumo::FieldLayout bareLayout;
    bare->buildFieldLayout(bareLayout);
    lumo::SampleBlock raw = blockOf(bareLayout, {3, 0}, 1);
    bare->decodeBlock(raw);
    // With no sensor on the chain the decoded number keeps its raw type 2 instead of turning into
    // a floating-point value.
    EXPECT_EQ(TypedNumber::unpack(raw.decoded[0].data()), TypedNumber(3, 2));
}

TEST(LogChannelInfoDecode, RawAndPhysicalValuesAlongTheChain)
{
    const LogChannelInfoPtr stream = named("stream");
    const LogChannelInfoPtr output = named("out", stream);
    // No sensor anywhere: raw values as integers.
    EXPECT_EQ(output->decodeRawValue(TypedNumber(7, 2)), TypedNumber(7, 2));
    // Without a sensor the fraction is cut off, not rounded: 7.9 becomes 7, stored as a signed
    // eight-byte integer.
    EXPECT_EQ(output->toPhysicalValue(TypedNumber::fromDouble(7.9)), TypedNumber(7, 0x88));

    SensorPtr outer = linearSensor(0.5, 0.0);
    outer->setMask(0x0FF0);
    outer->setSigned(true);
    output->setSensor(outer);
    // The mask leaves 0x0F80 as it is and does not shift it. Bit 11 is the top bit of the mask and
    // acts as the sign, so the result is 0x0F80 - 0x1000 = -128.
    EXPECT_EQ(output->decodeRawValue(TypedNumber(0x0F80, 2)),
              TypedNumber(std::uint64_t(-128), 0x88));
    // A raw count scales as it is; decoded first it is the field's value.
    EXPECT_EQ(output->toPhysicalValue(TypedNumber(0x0F80, 2)), TypedNumber::fromDouble(1984.0));
    // Decoding first gives -128 and the gain of 0.5 makes it -64. Skipping the decoding scales
    // 3968 to 1984 instead, so callers must know which kind of number they hold.
    EXPECT_EQ(output->toPhysicalValue(output->decodeRawValue(TypedNumber(0x0F80, 2))),
              TypedNumber::fromDouble(-64.0));

    // The stream converts first, then the output's sensor.
    stream->setSensor(linearSensor(2.0, 0.0));
    output->setSensor(linearSensor(1.0, 10.0));
    // 5 * 2 + 10 = 20. The way back below undoes the steps in reverse: (20 - 10) / 2 = 5.
    EXPECT_EQ(output->toPhysicalValue(TypedNumber(5, 2)).toDouble(), 20.0);
    EXPECT_EQ(output->toRawValue(TypedNumber::fromDouble(20.0)).toDouble(), 5.0);
    EXPECT_EQ(output->decodeRawValue(TypedNumber(0xFFFF, 2)),
              TypedNumber(0xFFFF, 0x88)); // the stream's unsigned decoding
}

TEST(LogChannelInfoSensor, DirectStreamViewFollowsTheSensor)
{
    const LogChannelInfoPtr stream = LogChannelInfo::create();
    stream->readChannelXml(korr::String(kTwoOutputs));
    const LogChannelInfoPtr a = stream->outputs()[0];
    const LogChannelInfoPtr b = stream->outputs()[1];
    EXPECT_FALSE(a->flags & LogChannelInfo::kDirectStreamView) << "read with a sensor";
    // Taking the sensor away makes the output a direct view of the stream again.
    a->setSensor(nullptr);
    EXPECT_TRUE(a->flags & LogChannelInfo::kDirectStreamView);
    a->flags |= LogChannelInfo::kMathChannel;
    // The flag is worked out inside setSensor(), not when other flags change, so the call is
    // repeated after each change of the math flag.
    a->setSensor(nullptr);
    EXPECT_FALSE(a->flags & LogChannelInfo::kDirectStreamView);
    a->flags &= ~LogChannelInfo::kMathChannel;
    // Brings the flag back on. Without this, the check after the stream's change would find it
    // already cleared and prove nothing.
    a->setSensor(nullptr);

    // The stream's own change reaches its outputs.
    stream->flags &= ~LogChannelInfo::kDirectStreamView;
    stream->setSensor(nullptr);
    EXPECT_FALSE(a->flags & LogChannelInfo::kDirectStreamView);
    EXPECT_FALSE(stream->flags & LogChannelInfo::kDirectStreamView);

    b->ensureSensor();
    const LogSensorInfo* kept = b->sensor().get();
    // A second call must keep the sensor that is there; a replacement would lose its settings and
    // leave the pointer taken above dangling.
    b->ensureSensor();
    EXPECT_EQ(b->sensor().get(), kept);
    // The range is given with its ends reversed and arrives in the stored fields in ascending
    // order.
    b->sensor()->setRange(9.0, -1.0);
    b->adoptSensorRange();
    EXPECT_EQ(b->storedMinimum, -1.0);
    EXPECT_EQ(b->storedMaximum, 9.0);
}

// ---- Display ----

TEST(LogChannelInfoDisplay, LimitsAndRanges)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    // 0x82 is a signed two-byte type, so without a sensor the limits are those of a 16-bit
    // integer.
    d->rawField.setRawType(0x82);
    EXPECT_EQ(d->lowerLimit(), -32768.0);
    EXPECT_EQ(d->upperLimit(), 32767.0);
    // A negative gain exchanges the ends: the largest count gives 32767 * -0.5 = -16383.5, now the
    // lower limit, and the smallest gives 16384.
    d->setSensor(linearSensor(-0.5, 0.0));
    EXPECT_EQ(d->lowerLimit(), -16383.5);
    EXPECT_EQ(d->upperLimit(), 16384.0);
    EXPECT_EQ(d->upperLimitValue(), TypedNumber::fromDouble(16384.0));
    // A range set on the sensor takes precedence over the one calculated from the raw type.
    d->sensor()->setRange(-5.0, 5.0);
    EXPECT_EQ(d->lowerLimit(), -5.0);
    EXPECT_EQ(d->upperLimit(), 5.0);

    // The smallest result stands in the middle row. Limits taken from the first and last rows
    // alone would be 4 and 7 instead of -2 and 7.
    vellora::FunctionTable table;
    table.append(Var::ofInt32(0), Var::ofDouble(4.0));
    table.append(Var::ofInt32(10), Var::ofDouble(-2.0));
    table.append(Var::ofInt32(20), Var::ofDouble(7.0));
    SensorPtr tabled(new LogSensorInfo);
    tabled->setLookupTable(table);
    d->setSensor(tabled);
    EXPECT_EQ(d->lowerLimit(), -2.0);
    EXPECT_EQ(d->upperLimit(), 7.0);

    const LogChannelInfoPtr math = LogChannelInfo::create();
    math->flags |= LogChannelInfo::kMathChannel;
    math->storedMinimum = 1.0;
    math->storedMaximum = 2.0;
    EXPECT_EQ(math->upperLimit(), 2.0) << "no automatic range: the stored one";
    math->autoRangeA = {-3.0, 3.0};
    EXPECT_EQ(math->lowerLimit(), -3.0);
    // Equal ends do not count as a range, so the limits stay with autoRangeA.
    math->autoRangeB = {5.0, 5.0}; // not a range
    EXPECT_EQ(math->upperLimit(), 3.0);
    // Now that autoRangeB is a range it replaces the other one and is not merged with it: the
    // minimum is 4, not -3.
    math->autoRangeB = {4.0, 6.0};
    EXPECT_EQ(math->upperLimit(), 6.0);
    EXPECT_EQ(math->displayMinimum(), 4.0);
    // With the automatic range switched off the stored limits 1 and 2 apply again, although both
    // automatic ranges are still filled in.
    math->flags &= ~LogChannelInfo::kAutoRange;
    EXPECT_EQ(math->displayMinimum(), 1.0);
    EXPECT_EQ(math->displayMaximumValue(), TypedNumber::fromDouble(2.0));
}

TEST(LogChannelInfoDisplay, DecimalPlaces)
{
    struct Case
    {
        const char* what;
        double resolution;
        double gain;
        double offset;
        std::int32_t field;
        double scale; // of the sensor; 0: none, kConstant: every count the same
        double rangeMin;
        double rangeMax;
        bool math;
        std::int32_t expected;
    };
    // A marker that no real scale in the table uses. The loop turns it into a sensor with gain 0,
    // for which no step between counts can be found.
    constexpr double kConstant = -1;
    // With a resolution the results lie one place past the leading digit of the step: 0.05 gives
    // 3. Without one they are the digits that write the scale out: 0.0125 gives 4. A field of -1
    // means none; otherwise it caps the resolution's count, and it replaces the defaults for math
    // channels and for sensors without a step.
    const Case cases[] = {
        {"resolution 0.05", 0.05, 1, 0, -1, 0, 0, 0, false, 3},
        {"resolution capped by the field", 0.05, 1, 0, 1, 0, 0, 0, false, 1},
        {"a field above the count is no cap", 0.05, 1, 0, 5, 0, 0, 0, false, 3},
        {"resolution 10", 10, 1, 0, -1, 0, 0, 0, false, 0},
        // Degrees Celsius shown in Fahrenheit: the offset moves values, not
        // the step of 0.18.
        {"unit offset leaves the step", 0.1, 1.8, 32, -1, 0, 0, 0, false, 2},
        {"negative gain", 0.05, -1, 0, -1, 0, 0, 0, false, 3},
        {"zero gain: the step of a raw count", 0.05, 0, 0, -1, 0.25, 0, 0, false, 2},
        {"scaling 0.25", -1, 1, 0, -1, 0.25, 0, 0, false, 2},
        {"scaling 0.0125", -1, 1, 0, -1, 0.0125, 0, 0, false, 4},
        {"scaling 0.1", -1, 1, 0, -1, 0.1, 0, 0, false, 1},
        {"no sensor: whole counts", -1, 1, 0, -1, 0, 0, 0, false, 0},
        {"scaling 20", -1, 1, 0, -1, 20, 0, 0, false, 0},
        {"math channel", -1, 1, 0, -1, 0, 0, 0, true, 2},
        {"math channel with a field", -1, 1, 0, 4, 0, 0, 0, true, 4},
        {"no step: from the range", -1, 1, 0, -1, kConstant, 0, 1000, false, 1},
        {"no step, range reversed", -1, 1, 0, -1, kConstant, 1000, 0, false, 1},
        {"no step, empty range", -1, 1, 0, -1, kConstant, 5, 5, false, 2},
        {"no step, the field", -1, 1, 0, 3, kConstant, 0, 1000, false, 3},
    };
    for (const Case& c : cases) {
        const LogChannelInfoPtr d = LogChannelInfo::create();
        // Makes the stored range the one in force, which the rows without a step depend on.
        d->flags &= ~LogChannelInfo::kAutoRange;
        d->resolution = c.resolution;
        d->decimalPlacesField = c.field;
        d->storedMinimum = c.rangeMin;
        d->storedMaximum = c.rangeMax;
        d->setDisplayUnit(UnitRef(korr::String("x")), c.gain, c.offset);
        if (c.scale == kConstant)
            d->setSensor(linearSensor(0.0, 5.0));
        else if (c.scale != 0)
            d->setSensor(linearSensor(c.scale, 0.0));
        if (c.math)
            d->flags |= LogChannelInfo::kMathChannel;
        EXPECT_EQ(d->decimalPlaces(), c.expected) << c.what;
    }

    // Kept until the display unit changes.
    const LogChannelInfoPtr d = LogChannelInfo::create();
    d->resolution = 0.05;
    EXPECT_EQ(d->decimalPlaces(), 3);
    // Assigning the field directly does not empty the cache, so the old answer stays.
    d->resolution = 0.5;
    EXPECT_EQ(d->decimalPlaces(), 3);
    // The same empty unit, gain and offset as before are no change: the call returns false and the
    // cache stays.
    EXPECT_FALSE(d->setDisplayUnit(UnitRef(), 1.0, 0.0));
    EXPECT_EQ(d->decimalPlaces(), 3);
    // The new gain empties the cache, and the step is now 0.5 * 10 = 5, which needs one place.
    EXPECT_TRUE(d->setDisplayUnit(UnitRef(), 10.0, 0.0));
    EXPECT_EQ(d->decimalPlaces(), 1);
}

TEST(LogChannelInfoDisplay, ValueTexts)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    struct Case
    {
        TypedNumber value;
        int decimals;
        const char* text;
        const char* signedText;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Integers ignore the number of decimals. An integer zero gets no plus sign, a floating-point
    // zero does, and nan has no sign at all. -1.25 and 0.5 are exact in binary, so they are true
    // ties and round to the even digit: -1.2 and 0. An empty number gives an empty text.
    const Case cases[] = {
        {TypedNumber(std::uint64_t(-5), 0x82), 2, "-5", "-5"},
        {TypedNumber(7, 2), 2, "7", "+7"},
        {TypedNumber(0, 2), 2, "0", "0"},
        {TypedNumber::fromUInt64(~0ull), 0, "18446744073709551615", "+18446744073709551615"},
        {TypedNumber::fromDouble(2.5), 2, "2.50", "+2.50"},
        {TypedNumber::fromDouble(0.0), 1, "0.0", "+0.0"},
        {TypedNumber::fromDouble(-1.25), 1, "-1.2", "-1.2"},
        {TypedNumber::fromFloat(0.5f), 0, "0", "+0"},
        {TypedNumber::fromDouble(inf), 2, "inf", "+inf"},
        {TypedNumber::fromDouble(-inf), 2, "-inf", "-inf"},
        {TypedNumber::fromDouble(std::nan("")), 2, "nan", "nan"},
        {TypedNumber(), 2, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d->valueText(c.value, c.decimals).toStdString(), c.text) << c.text;
        EXPECT_EQ(d->signedValueText(c.value, c.decimals).toStdString(), c.signedText) << c.text;
    }

    // The masked text describes the field instead of showing a value. The type comes first, and
    // the arithmetic and byte order are added once they are set.
    EXPECT_EQ(d->maskedValueText().toStdString(), "u16");
    d->rawField.setRawType(0x82);
    d->rawField.arithmetic = lumo::LogChannelArithmetic::Signed;
    d->rawField.endian = lumo::LogChannelByteOrder::Swap;
    EXPECT_EQ(d->maskedValueText().toStdString(), "i16 signed, swapped");
    // The hidden flag takes precedence over the description of the field.
    d->flags |= LogChannelInfo::kHiddenValue;
    EXPECT_EQ(d->maskedValueText().toStdString(), "***");

    korr::String text;
    // With neither a format nor a lookup table there is no text to offer, and the call says so
    // with false.
    EXPECT_FALSE(d->enumerationText(TypedNumber(1, 2), text));
    EXPECT_FALSE(d->hasValueTexts());
    d->setFormatString(korr::String("x"));
    EXPECT_TRUE(d->hasValueTexts());
    // The format "x" writes hexadecimal with a prefix: 26 is 0x1a.
    EXPECT_TRUE(d->enumerationText(TypedNumber(26, 2), text));
    EXPECT_EQ(text.toStdString(), "0x1a");
    // An empty format removes the formatter, so the last check can succeed through the lookup
    // table alone.
    d->setFormatString(korr::String());
    EXPECT_FALSE(d->formatter());
    vellora::FunctionTable table;
    table.append(Var::ofInt32(0), Var::ofDouble(1.0));
    SensorPtr tabled(new LogSensorInfo);
    tabled->setLookupTable(table);
    d->setSensor(tabled);
    EXPECT_TRUE(d->hasValueTexts());
}

TEST(LogChannelInfoDisplay, Units)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    const UnitRef celsius(korr::String("degC"), korr::String("temperature"));
    const UnitRef kelvin(korr::String("K"), korr::String("temperature"));
    EXPECT_TRUE(d->setNativeUnit(celsius));
    // The setters return whether something changed, so setting the same unit again gives false.
    EXPECT_FALSE(d->setNativeUnit(celsius));
    EXPECT_EQ(d->unitForValues(), celsius);
    EXPECT_TRUE(d->setChosenUnit(kelvin));
    EXPECT_FALSE(d->setChosenUnit(kelvin));
    // A chosen unit comes before the native one, for values as well as for the display.
    EXPECT_EQ(d->unitForValues(), kelvin);
    EXPECT_EQ(d->unitForDisplay(), kelvin);
    // The native unit is the same as before, yet the call reports a change because it drops the
    // chosen unit.
    EXPECT_TRUE(d->setNativeUnit(celsius)) << "a chosen unit goes";
    EXPECT_TRUE(d->chosenUnit().isEmpty());
    EXPECT_TRUE(d->setDisplayUnit(kelvin, 1.0, 273.15));
    EXPECT_EQ(d->unitForDisplay(), kelvin);
    // Unit, gain and offset are compared together; with all three equal nothing has changed.
    EXPECT_FALSE(d->setDisplayUnit(kelvin, 1.0, 273.15));
    // The script form "unitless:" ends up as an empty unit, not as a unit with that name.
    EXPECT_TRUE(d->setNativeUnit(UnitRef::fromScriptId(korr::String("unitless:"))));
    EXPECT_TRUE(d->nativeUnit().isEmpty());
}

// ---- The XML forms ----

std::vector<std::string> attributeNames(const korr::DomElement& element)
{
    // Keeps the order in which the element lists its attributes, so a test can compare the
    // sequence as well as the set of names.
    std::vector<std::string> names;
    for (const korr::DomAttribute& attribute : element.attributes())
        names.push_back(attribute.name.toStdString());
    return names;
}

korr::String outputXml(LogChannelInfo& d, bool withSensor)
{
    // The element lives in an inner block so that it is closed before the archive is turned into
    // text.
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"output", archive);
        if (withSensor)
            d.serializeOutputWithSensor(archive);
        else
            d.serializeOutput(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

void readOutput(LogChannelInfo& d, const korr::String& xml, bool withSensor)
{
    // Exceptions from parsing or from a bad key pass straight to the caller, which the tests of
    // malformed values rely on.
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    korr::ArchiveElement element(L"output", archive);
    if (withSensor)
        d.serializeOutputWithSensor(archive);
    else
        d.serializeOutput(archive);
}

TEST(LogChannelInfoXml, OutputKeysInOrder)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = korr::String("Out");
    // Two bytes are in use and 0xFF fills the unused places.
    d->rawField.swizzle = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    d->comment = korr::String("note");
    korr::Dom dom;
    ASSERT_TRUE(dom.parse(outputXml(*d, false)).ok);
    const korr::DomElement* root = dom.rootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(attributeNames(*root),
              (std::vector<std::string>{"name", "signed", "raw_type", "bitmask", "bitshift",
                                        "bitstart", "bitlength", "endian", "arithmetic", "swizzle",
                                        "min", "max", "unit", "unit_quantity", "interpolate",
                                        "format_str", "canspec"}));
    // The text lists the used bytes from the last to the first: {1, 0} is written as "01", just as
    // "210" reads back as {0, 1, 2}.
    EXPECT_EQ(root->attribute("swizzle").toStdString(), "01");
    EXPECT_EQ(root->attribute("endian").toStdString(), "Not Set");
    const korr::DomElement* comment = root->firstChild()->asElement();
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->name().toStdString(), "comment");

    d->comment = korr::String();
    // Parses into the same Dom again; the root pointer from the first parse is not used past this
    // point.
    ASSERT_TRUE(dom.parse(outputXml(*d, false)).ok);
    EXPECT_FALSE(dom.rootElement()->hasChildren()) << "no comment, no element";
}

TEST(LogChannelInfoXml, ReadingAnOutput)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    // Gives the description a known rate first, so that the unknown rate afterwards is clearly the
    // work of the read.
    d->setRate(lumo::LogRate::fromMilliseconds(10));
    // The numbers use several notations on purpose: 32771 is 0x8003 with a width of 3 bytes, and
    // "$1F" is 31. The limits come in reversed order and are stored as 0 and 100.
    readOutput(*d,
               korr::String(R"(<output name="Lambda" signed="1" raw_type="32771" bitmask="0xF0" )"
                            R"(bitshift="$1F" bitstart="3" bitlength="5" endian="Swap" )"
                            R"(arithmetic="Signed" swizzle="210" min="100" max="0" unit="lambda" )"
                            R"(unit_quantity="ratio" interpolate="2" format_str="#.##" )"
                            R"(canspec="can1"><comment>fitted</comment></output>)"),
               false);
    EXPECT_EQ(d->name, korr::String("Lambda"));
    EXPECT_TRUE(d->isUnknownRate());
    EXPECT_TRUE(d->flags & LogChannelInfo::kSigned);
    EXPECT_EQ(d->rawField.raw_type, 0x8003);
    EXPECT_EQ(d->rawField.byteCount, 3);
    EXPECT_EQ(d->rawField.bitmask, 0xF0u);
    EXPECT_EQ(d->rawField.bitshift, 31);
    EXPECT_EQ(d->rawField.bitstart, 3);
    EXPECT_EQ(d->rawField.bitlength, 5);
    EXPECT_EQ(d->rawField.endian, lumo::LogChannelByteOrder::Swap);
    EXPECT_EQ(d->rawField.arithmetic, lumo::LogChannelArithmetic::Signed);
    EXPECT_EQ(d->rawField.swizzle,
              (lumo::RawDataType::Swizzle{0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(d->storedMinimum, 0.0);
    EXPECT_EQ(d->storedMaximum, 100.0);
    EXPECT_EQ(d->nativeUnit(), UnitRef(korr::String("lambda"), korr::String("ratio")));
    // One key fills two fields, so both have to be checked.
    EXPECT_EQ(d->interpolate, lumo::LCInterpolation::Cosine);
    EXPECT_EQ(d->interpolation, lumo::LCInterpolation::Cosine);
    ASSERT_TRUE(d->formatter());
    EXPECT_EQ(d->formatString(), korr::String("#.##"));
    EXPECT_EQ(d->canSpec, korr::String("can1"));
    EXPECT_EQ(d->comment, korr::String("fitted"));

    // What it writes reads back to the same text.
    const korr::String text = outputXml(*d, false);
    const LogChannelInfoPtr back = LogChannelInfo::create();
    readOutput(*back, text, false);
    EXPECT_EQ(outputXml(*back, false), text);

    // Missing keys leave the fields; a key that does not read fails.
    readOutput(*d, korr::String(R"(<output/>)"), false);
    EXPECT_EQ(d->name, korr::String("Lambda"));
    EXPECT_THROW(readOutput(*d, korr::String(R"(<output raw_type="4294967295"/>)"), false),
                 korr::ArchiveCorruptedException);
    // Swizzle digits name the bytes of a value of at most eight bytes, so 9 points to none of
    // them.
    EXPECT_THROW(readOutput(*d, korr::String(R"(<output swizzle="9"/>)"), false), korr::Exception);
    EXPECT_THROW(readOutput(*d, korr::String(R"(<output bitshift="xyz"/>)"), false),
                 korr::Exception);
}

TEST(LogChannelInfoXml, OutputWithSensor)
{
    const LogChannelInfoPtr stream = named("stream");
    // The stream carries the flag, so its absence on the output below must come from the sensor
    // that was read.
    stream->flags |= LogChannelInfo::kDirectStreamView;
    const LogChannelInfoPtr d = named("out", stream);
    readOutput(*d,
               korr::String(R"(<output name="Oil" min="0" max="1" bitmask="0x0FF0" size="2" )"
                            R"(signed="1" m="0.5" c="0.0" rm="0.0" rc="1.0"/>)"),
               true);
    ASSERT_TRUE(d->sensor());
    // The sensor takes its name from the output element.
    EXPECT_EQ(d->sensor()->name(), korr::String("Oil"));
    EXPECT_EQ(d->sensor()->mask(), 0x0FF0u);
    EXPECT_EQ(d->rawField.bitmask, 0u) << "the sensor applies the mask";
    EXPECT_FALSE(d->flags & LogChannelInfo::kDirectStreamView);
    EXPECT_EQ(d->storedMinimum, 0.0);
    EXPECT_EQ(d->storedMaximum, 1.0);

    const korr::String text = outputXml(*d, true);
    // The second description is derived from the same stream, so any difference in the text has to
    // come from reading or writing.
    const LogChannelInfoPtr back = named("back", stream);
    readOutput(*back, text, true);
    EXPECT_EQ(outputXml(*back, true), text);
    // The masked signed count decodes to -128 and the gain of 0.5 gives -64, so mask, sign and
    // scaling have all survived the round trip.
    EXPECT_EQ(back->toPhysicalValue(back->decodeRawValue(TypedNumber(0x0F80, 2))).toDouble(),
              -64.0);
}

TEST(LogChannelInfoXml, ChannelOfAPcLog)
{
    const LogChannelInfoPtr stream = LogChannelInfo::create();
    // An output from before the read has to disappear; the count of 2 below shows that reading
    // replaces the list and does not extend it.
    stream->appendOutput(named("old"));
    stream->readChannelXml(korr::String(
        R"(<channel src_name="ECU" address="4660" size="4" signed="1" comcode="300" )"
        R"(comcode32="70000" units="temperature:degC">)"
        R"(<output name="first" min="-40" max="215"/><output name="second"/></channel>)"));
    EXPECT_EQ(stream->name, korr::String("ECU"));
    // The address is written in decimal: 4660 is 0x1234.
    EXPECT_EQ(stream->address, 0x1234u);
    EXPECT_EQ(stream->size, 4u);
    EXPECT_TRUE(stream->flags & LogChannelInfo::kSigned);
    EXPECT_EQ(stream->comcode, 300);
    EXPECT_EQ(stream->comcode32, 70000u);
    // The text puts the quantity before the colon and the unit after it, while UnitRef takes the
    // unit first.
    EXPECT_EQ(stream->nativeUnit(), UnitRef(korr::String("degC"), korr::String("temperature")));
    EXPECT_EQ(stream->rawField.raw_type, 2) << "no raw_type: kept";
    ASSERT_EQ(stream->outputs().size(), 2u);
    EXPECT_EQ(stream->outputs()[0]->name, korr::String("first"));
    EXPECT_EQ(stream->outputs()[0]->storedMinimum, -40.0);
    EXPECT_EQ(stream->outputs()[1]->name, korr::String("second"));
    EXPECT_TRUE(stream->outputs()[1]->sensor());

    // Text that is not XML changes nothing.
    EXPECT_THROW(stream->readChannelXml(korr::String("<channel")), korr::ArchiveException);
    EXPECT_EQ(stream->outputs().size(), 2u);
    // No channel element: no outputs, the stream marks.
    stream->readChannelXml(korr::String("<other/>"));
    // Well-formed XML without a channel is no error but an empty channel, and the old outputs go.
    EXPECT_TRUE(stream->outputs().empty());
}

// ---- Settings ----

TEST(LogChannelInfoSettings, RoundTripAndCopy)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    // The values differ from those of a new description, so a setting that was lost on the way
    // cannot pass by matching its default.
    d->flags |= LogChannelInfo::kAdjustment | LogChannelInfo::kResample;
    d->flags &= ~LogChannelInfo::kEnabled;
    // Set in reversed order on purpose: the description that reads them back holds 1 and 5.
    d->storedMinimum = 5.0;
    d->storedMaximum = 1.0;
    d->resampleMs = 20.0;
    d->script = korr::String("x * 2");
    d->canSpec = korr::String("spec");
    d->comment = korr::String("comment");
    d->baseChannel = korr::String("Speed");
    d->filterType = lumo::LogChannelFilterType::Gaussian;
    d->declickType = lumo::LogChannelDeclickType::Declick;
    d->offset = TypedNumber::fromDouble(1.5);
    d->filterLowHz = 2.0;
    d->filterHighHz = 40.0;
    d->filterTaps = 31;
    d->declickThreshold = TypedNumber::fromInt64(-3);
    d->declickMaxWidth = 7;

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"settings", out);
        d->serializeSettings(out);
    }
    korr::String text;
    out.writeToString(text, false);
    // The filter is stored under its table spelling, which an exact lookup needs when reading.
    EXPECT_NE(text.find(L"filter=\"Guassian\""), korr::String::npos);

    const LogChannelInfoPtr back = LogChannelInfo::create();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    {
        korr::ArchiveElement element(L"settings", in);
        back->serializeSettings(in);
    }
    // The settings carry these four flags; the other bits are left out of the comparison.
    constexpr std::uint32_t kSettingBits = LogChannelInfo::kEnabled | LogChannelInfo::kAutoRange |
                                           LogChannelInfo::kResample | LogChannelInfo::kAdjustment;
    EXPECT_EQ(back->flags & kSettingBits, d->flags & kSettingBits);
    EXPECT_EQ(back->storedMinimum, 1.0);
    EXPECT_EQ(back->storedMaximum, 5.0);
    // The second description was created with a time of its own, so equal values mean that the
    // time came from the text.
    EXPECT_EQ(back->cacheTime, d->cacheTime);
    EXPECT_EQ(back->baseChannel, d->baseChannel);
    EXPECT_EQ(back->filterType, d->filterType);
    EXPECT_EQ(back->declickType, d->declickType);
    EXPECT_EQ(back->offset, d->offset);
    EXPECT_EQ(back->filterTaps, 31u);
    EXPECT_EQ(back->declickThreshold, d->declickThreshold);
    EXPECT_EQ(back->declickMaxWidth, 7u);
    // The original still holds its limits reversed in memory. Both sides get the same ones before
    // the digests are compared, so that the digests test the remaining settings.
    back->storedMinimum = d->storedMinimum = 1.0;
    back->storedMaximum = d->storedMaximum = 5.0;
    EXPECT_EQ(back->settingsDigest(), d->settingsDigest());

    const LogChannelInfoPtr copy = LogChannelInfo::create();
    // The copy starts with another raw type, so that finding 0x8002 afterwards proves it was
    // overwritten.
    copy->rawField.setRawType(0x84);
    d->rawField.setRawType(0x8002);
    d->name = korr::String("Adjusted");
    d->setFormatString(korr::String("#.#"));
    d->setDisplayUnit(UnitRef(korr::String("mph")), 0.62, 0.0);
    d->interpolation = lumo::LCInterpolation::Cubic;
    // This copies more than the settings text holds: the name, raw field, display unit and format
    // come along too.
    copy->copySettingsFrom(*d);
    EXPECT_EQ(copy->name, d->name);
    EXPECT_EQ(copy->rawField.raw_type, 0x8002);
    EXPECT_EQ(copy->filterType, d->filterType);
    EXPECT_EQ(copy->interpolation, lumo::LCInterpolation::Cubic);
    EXPECT_EQ(copy->displayGain(), 0.62);
    EXPECT_TRUE(copy->formatter());
    // The cleared flag is carried over as well, although a new description starts with it set.
    EXPECT_EQ(copy->flags & LogChannelInfo::kEnabled, 0u);
    EXPECT_FALSE(copy->flags & LogChannelInfo::kAdjustment) << "not a display setting";
}

TEST(LogChannelInfoSettings, DigestIsGostOverUtf16)
{
    const LogChannelInfoPtr d = LogChannelInfo::create();
    // The time is part of the hashed text; a fixed 0 makes that text predictable.
    d->cacheTime = 0;
    // The digest depends on this text character by character, including the order of the keys and
    // the XML declaration. Filter, declick and offset have no keys here because they still have
    // their defaults.
    const std::u16string text =
        uR"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)"
        uR"(<settings enabled="1" auto_range="1" minimum="0" maximum="0" resample="0" )"
        uR"(resample_ms="1" cache_time="0" script="" canspec="" comment="" )"
        uR"(is_adjustment="0"/>)";
    std::vector<std::uint8_t> bytes;
    for (char16_t u : text) {
        // Two bytes for each UTF-16 unit, low byte first, are hashed, whatever encoding the
        // declaration names.
        bytes.push_back(std::uint8_t(u));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    korr::Gost3411 hash;
    hash.update(bytes.data(), bytes.size());
    std::uint8_t digest[32];
    hash.final(digest);
    std::uint32_t words[8];
    // The 32 digest bytes are regrouped into the eight 32-bit words that digestText() takes;
    // memcpy does this without alignment or aliasing trouble.
    std::memcpy(words, digest, sizeof words);
    EXPECT_EQ(d->settingsDigest(), korr::Gost3411::digestText(words));

    const korr::String before = d->settingsDigest();
    // The name is not part of the settings text and must not change the digest, while the resample
    // time below must.
    d->name = korr::String("not a setting");
    EXPECT_EQ(d->settingsDigest(), before);
    d->resampleMs = 2.0;
    EXPECT_NE(d->settingsDigest(), before);
}

} // namespace logchannelinfotest
