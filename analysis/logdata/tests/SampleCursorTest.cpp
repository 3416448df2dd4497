// The sample cursor: walking a channel block by block, seeking by index and
// time, the typed entries and their unit conversion, values between samples.
#include "analysis/logdata/SampleCursor.h"

#include "analysis/logdata/tests/SampleCursorTestSource.h"
#include "analysis/logdata/testsupport/BulkReadChecks.h"
#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace samplecursortest {

using lumo::LogChannelPtr;
using lumo::SampleCursor;
using lumo::test::SampleList;
using lumo::test::SampleSource;
using lumo::test::SampleSourcePtr;

// n samples at 10 ms; sample i has the value i * 1.5.
SampleList ramp(int n)
{
    // Multiples of 1.5 this small are exact in a double, so the tests can compare values with ==.
    // The first sample lies at time 0, so no leading sample is put in front of it.
    SampleList list;
    for (int i = 0; i < n; ++i)
        list.add(lumo::TimeValue(i) * 10'000'000, i * 1.5);
    return list;
}

class SampleCursorTest : public ::testing::Test
{
protected:
    // The source counts its reads and index lookups, which lets the tests check what a cursor
    // fetched as well as what it returned. Each test has a fixture of its own, so the counters and
    // channel lists start fresh.
    SampleSourcePtr source_{new SampleSource};
};

TEST_F(SampleCursorTest, AdvanceWalksEverySampleAcrossBlocksAndEndsWithoutCurrent)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(10));
    // The sizes cover one sample per block, blocks that don't divide 10 evenly, one that fits
    // exactly and one larger than the channel.
    for (std::uint32_t blockSize : {1u, 3u, 4u, 10u, 256u}) {
        SCOPED_TRACE(blockSize);
        // The source is shared by the passes, so its counter has to go back to zero before each.
        source_->reads = 0;
        SampleCursor cursor(channel, blockSize);
        cursor.seekIndex(0);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(cursor.hasCurrent()) << i;
            EXPECT_EQ(cursor.index(), i);
            EXPECT_EQ(cursor.currentTime(), i * 10'000'000);
            EXPECT_EQ(cursor.currentValue(), i * 1.5);
            // The result says whether there is a current sample after the step, so the step from
            // sample 9 gives false.
            EXPECT_EQ(cursor.advance(), i < 9);
        }
        EXPECT_FALSE(cursor.hasCurrent());
        EXPECT_TRUE(cursor.isExhausted());
        // A cursor without a current sample answers with fixed values: -1 for the indices, 0 for
        // the time and NaN for the value.
        EXPECT_EQ(cursor.index(), -1);
        EXPECT_EQ(cursor.blockFirstIndex(), -1);
        EXPECT_EQ(cursor.currentTime(), 0);
        EXPECT_TRUE(std::isnan(cursor.currentValue()));
        // One read per block, and the one past the end that finds nothing.
        EXPECT_EQ(source_->reads, static_cast<int>((10 + blockSize - 1) / blockSize) + 1);
        // Once exhausted, advancing reads nothing more.
        EXPECT_FALSE(cursor.advance());
        // The division rounds up. Blocks of 3 take (10 + 2) / 3 = 4 reads and blocks of 256 take
        // one; the final read that finds nothing adds one more.
        EXPECT_EQ(source_->reads, static_cast<int>((10 + blockSize - 1) / blockSize) + 1);
    }
}

TEST_F(SampleCursorTest, SeeksByIndexInsideAndOutsideTheBlock)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(20));
    SampleCursor cursor(channel, 8);
    EXPECT_FALSE(cursor.hasCurrent()) << "no block before the first seek";

    cursor.seekIndex(5);
    EXPECT_EQ(cursor.index(), 5);
    // A block read by a seek forwards starts at the index asked for and isn't aligned to multiples
    // of the block size.
    EXPECT_EQ(cursor.blockFirstIndex(), 5);
    const int reads = source_->reads;
    cursor.seekIndex(12);
    EXPECT_EQ(cursor.index(), 12);
    // The block holds 5 to 12, so index 12 is its last entry, at 12 - 5 = 7.
    EXPECT_EQ(cursor.position(), 7u);
    EXPECT_EQ(source_->reads, reads) << "an index inside the block reads nothing";

    cursor.seekIndex(2);
    EXPECT_EQ(cursor.index(), 2);
    EXPECT_EQ(cursor.currentValue(), 3.0);

    cursor.advance(10); // past the block of 2..9
    EXPECT_EQ(cursor.index(), 12);
    cursor.advance(3);
    EXPECT_EQ(cursor.index(), 15);
    // 15 + 5 is 20, one past the last index of 20 samples, so the cursor ends up without a current
    // sample.
    EXPECT_FALSE(cursor.advance(5)) << "index 20 lies beyond the last sample";

    cursor.seekIndex(19);
    EXPECT_TRUE(cursor.hasCurrent());
    cursor.seekIndex(20);
    EXPECT_FALSE(cursor.hasCurrent());
    // This seek gives the cursor a block again, so that the one to -1 has something to drop.
    cursor.seekIndex(3);
    cursor.seekIndex(-1);
    EXPECT_FALSE(cursor.hasCurrent());
    EXPECT_EQ(cursor.blockFirstIndex(), -1);

    // Seeking to the last sample needs no current one to start from.
    EXPECT_TRUE(cursor.seekLast());
    EXPECT_EQ(cursor.index(), 19);
    EXPECT_EQ(cursor.currentValue(), 19 * 1.5);
}

TEST_F(SampleCursorTest, SeekTimeFindsTheLastSampleAtOrBeforeTheTime)
{
    SampleList list;
    for (int i = 0; i < 12; ++i)
        list.add(100 + i * 10, double(i));
    const LogChannelPtr channel = source_->addChannel("times", list);
    SampleCursor cursor(channel, 4);

    struct Case
    {
        lumo::TimeValue time;
        bool found;
        std::int64_t index;
    };
    // Through the source (outside the block) and by search inside it: the
    // same answers in both orders. The channel starts after time 0, so index
    // 0 is the leading sample at 0 and the channel's sample i is index i + 1.
    const Case cases[] = {{130, true, 4}, {135, true, 4},  {139, true, 4},   {100, true, 1},
                          {40, true, 0},  {210, true, 12}, {211, false, -1}, {125, true, 3},
                          {131, true, 4}, {170, true, 8},  {0, true, 0},     {99, true, 0}};
    // Running the cases both ways makes the same time meet different blocks, so a case answered
    // from the block in one order may go to the source in the other.
    for (bool reversed : {false, true}) {
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[reversed ? std::size(cases) - 1 - k : k];
            SCOPED_TRACE(c.time);
            // A time after the last sample is not found, although samples lie before it: 210 gives
            // index 12 and 211 gives none. A time before the first one, such as 40, falls on the
            // leading sample.
            EXPECT_EQ(cursor.seekTime(c.time), c.found);
            EXPECT_EQ(cursor.index(), c.index);
        }
    }

    // Inside the current block no lookup goes to the source.
    cursor.seekTime(140);
    // The seek to 140 lands on index 5. Time 155 belongs to the sample at 150, index 6, which a
    // block of four samples from there already holds.
    const int lookups = source_->indexLookups;
    EXPECT_TRUE(cursor.seekTime(155));
    EXPECT_EQ(cursor.index(), 6);
    EXPECT_EQ(source_->indexLookups, lookups);
}

// A seek by time far from both blocks reads only the few samples around
// the one it finds; a step on from there, and every walk from it forwards
// and back, reads whole blocks and finds every sample as before.
TEST_F(SampleCursorTest, AJumpByTimeReadsAFewSamplesAndWalksOnFromThere)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(5000));
    // The fixed seed gives the same targets on each run.
    std::mt19937 random(178);
    for (int jump = 0; jump < 40; ++jump) {
        // Targets lie from 600 to 4599, which leaves room for 300 steps in either direction within
        // the 5000 samples.
        const std::int64_t target = 600 + random() % 4000;
        SCOPED_TRACE(target);
        SampleCursor cursor(channel);
        cursor.seekIndex(0); // far from the target
        // The random part stays below the 10 ms between samples, so the time still belongs to the
        // target sample.
        const lumo::TimeValue time = target * 10'000'000 + random() % 10'000'000;
        ASSERT_TRUE(cursor.seekTime(time));
        ASSERT_EQ(cursor.index(), target);
        // A jump may lead nowhere near the next read, so it fetches only a short block.
        EXPECT_EQ(source_->lastReadCount, SampleCursor::kJumpBlockSize);
        // A step on past the few samples read reads a whole block.
        ASSERT_TRUE(cursor.seekTime(time + 200'000'000));
        // 200 ms are 20 samples further on. This has to lie outside the short block, or the seek
        // would read nothing and the count below would still be the old one.
        EXPECT_EQ(cursor.index(), target + 20);
        EXPECT_EQ(source_->lastReadCount, SampleCursor::kDefaultBlockSize);
        // Going back to the target starts the walk from a cursor whose blocks come from different
        // kinds of reads. Even jumps then walk forwards and odd ones backwards.
        ASSERT_TRUE(cursor.seekTime(time));
        const bool forwards = jump % 2 == 0;
        for (int step = 0; step < 300; ++step) {
            const std::int64_t at = forwards ? target + step : target - step;
            if (at < 0 || at >= 5000)
                break;
            cursor.seekIndex(at);
            ASSERT_TRUE(cursor.hasCurrent()) << at;
            ASSERT_EQ(cursor.currentTime(), at * 10'000'000) << at;
            ASSERT_EQ(cursor.currentValue(), at * 1.5) << at;
        }
    }
}

// Entries as stored (identity) or converted to doubles (any other scale or
// offset), whatever their type.
TEST_F(SampleCursorTest, EntriesKeepTheirTypeUntilAConversionIsSet)
{
    float f = -2.5f;
    std::uint32_t fbits = 0;
    // The bits of the float are copied unchanged, because an entry of type kFloat holds the bit
    // pattern and not a converted number.
    std::memcpy(&fbits, &f, 4);
    SampleList list;
    list.add(0, 8.25);
    list.add(1, korr::TypedNumber(fbits, korr::TypedNumber::kFloat));
    list.add(2, korr::TypedNumber::fromInt64(-7));
    list.add(3, korr::TypedNumber::fromUInt64(0xFFFFFFFFFFFFFFFFull));
    const LogChannelPtr channel = source_->addChannel("mixed", list);

    struct Case
    {
        korr::TypedNumber stored;
        double value;
    };
    // The largest unsigned 64-bit value has no exact double. It rounds to 2^64, and so does the
    // literal it is compared with.
    const Case cases[] = {
        {korr::TypedNumber::fromDouble(8.25), 8.25},
        {korr::TypedNumber(fbits, korr::TypedNumber::kFloat), -2.5},
        {korr::TypedNumber::fromInt64(-7), -7.0},
        {korr::TypedNumber::fromUInt64(0xFFFFFFFFFFFFFFFFull), 18446744073709551615.0}};
    SampleCursor cursor(channel);
    for (std::int64_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // The pass before left a conversion behind; the empty one is the identity, under which
        // entries keep their stored type.
        cursor.setConversion({});
        cursor.seekIndex(i);
        EXPECT_EQ(cursor.currentEntry(), c.stored);
        EXPECT_EQ(cursor.value(), c.stored);
        EXPECT_EQ(cursor.currentValue(), c.value);

        // No seek follows this call: a conversion applies to the sample the cursor already stands
        // on, since it is used when the value is handed out.
        cursor.setConversion({2.0, 1.0});
        const korr::TypedNumber converted = cursor.currentEntry();
        EXPECT_EQ(converted.type, korr::TypedNumber::kDouble);
        // The scale comes first and then the offset: 8.25 * 2 + 1 is 17.5.
        EXPECT_EQ(cursor.currentValue(), c.value * 2.0 + 1.0);
        // A scale of 1 with any offset, and an offset of 0 with any scale,
        // still convert.
        cursor.setConversion({1.0, 0.5});
        EXPECT_EQ(cursor.currentEntry().type, korr::TypedNumber::kDouble);
    }

    cursor.seekIndex(-1);
    const korr::TypedNumber none = cursor.currentEntry();
    // With no current sample the entry is a double holding a quiet NaN. The bits are compared
    // because a NaN equals nothing, not even itself.
    EXPECT_EQ(none.value, 0x7FF8000000000000ull);
    EXPECT_EQ(none.type, korr::TypedNumber::kDouble);
}

TEST_F(SampleCursorTest, IntegerRecordsAreDecodedByTheChannelsLayout)
{
    SampleList list;
    lumo::TimeValue time = 0;
    // The last value is above 2^31 - 1, so a record decoded as a signed 32-bit number would come
    // out negative.
    for (std::uint64_t v : {7u, 300u, 65535u, 4000000000u})
        list.add(time++, korr::TypedNumber::fromUInt64(v));
    const LogChannelPtr channel = source_->addChannel("counts", list, 4);
    // Four samples in blocks of three put the last one into a second block, so the decoding is
    // checked across a block change.
    SampleCursor cursor(channel, 3);
    cursor.seekIndex(0);
    for (double expected : {7.0, 300.0, 65535.0, 4000000000.0}) {
        ASSERT_TRUE(cursor.hasCurrent());
        EXPECT_EQ(cursor.currentValue(), expected);
        // Decoded integers stay integers in the entry; only currentValue turns them into doubles.
        EXPECT_FALSE(cursor.currentEntry().isFloating());
        cursor.advance();
    }
    EXPECT_FALSE(cursor.hasCurrent());
}

// Values a source stores as they are (doubles, no field layout to decode)
// pass through the description's sensor.
TEST_F(SampleCursorTest, StoredValuesPassThroughTheSensor)
{
    SampleList samples;
    samples.add(0, 1.5);
    samples.add(10, -2.0);
    LogChannelPtr channel = source_->addChannel("Stored", samples);
    korr::RCPtr<lumo::LogSensorInfo> sensor(new lumo::LogSensorInfo());
    // The coefficients give (2x + 1) / (0x + 1), so 1.5 becomes 4 and -2 becomes -3.
    sensor->setScaling(
        vellora::RationalFunction(vellora::Var::ofDouble(2.0), vellora::Var::ofDouble(1.0),
                                  vellora::Var::ofDouble(0.0), vellora::Var::ofDouble(1.0)));
    // The sensor goes into a copy of the description, which then replaces the old one as a whole.
    lumo::LogChannelInfoPtr d = channel->description()->cloneWithoutSensor();
    d->setSensor(sensor);
    channel->setDescription(d);
    SampleCursor cursor(channel);
    cursor.seekIndex(0);
    EXPECT_EQ(cursor.currentValue(), 4.0);
    cursor.advance();
    EXPECT_EQ(cursor.currentValue(), -3.0);
}

TEST_F(SampleCursorTest, ValueAtInterpolatesByTheChannelsKind)
{
    SampleList list;
    list.add(0, 0.0);
    list.add(100, 10.0);
    list.add(100, 20.0); // a second sample at the same time
    list.add(200, 40.0);
    const LogChannelPtr channel = source_->addChannel("steps", list);
    // With two samples per block, the two neighbours of a time can come from different blocks.
    SampleCursor cursor(channel, 2);

    struct Case
    {
        lumo::TimeValue time;
        double hold;
        double linear;
    };
    const Case cases[] = {
        // At a time that two samples share, the first of them; after it,
        // the second.
        {0, 0.0, 0.0},     {50, 0.0, 5.0},    {100, 10.0, 10.0},
        {150, 20.0, 30.0}, {200, 40.0, 40.0}, {-5, 0.0, 0.0},
    };
    for (lumo::LCInterpolation kind :
         {lumo::LCInterpolation::Hold, lumo::LCInterpolation::Linear}) {
        // The kind is changed while the cursor is attached, so it has to be looked up for each
        // value and not kept from the attaching.
        channel->description()->interpolation = kind;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.time);
            EXPECT_EQ(lumo::typedNumberToDouble(cursor.valueAt(c.time)),
                      kind == lumo::LCInterpolation::Hold ? c.hold : c.linear);
        }
        // The two ends differ: a time before the first sample has a value, one after the last has
        // none.
        EXPECT_FALSE(cursor.valueAt(500).isSet()) << "no sample at or before a later time";
    }

    // Without a channel, or on a channel without samples, the answer is an unset value and a
    // failed seek.
    SampleCursor unattached;
    EXPECT_FALSE(unattached.valueAt(0).isSet());
    const LogChannelPtr empty = source_->addChannel("empty", SampleList{});
    SampleCursor onEmpty(empty);
    EXPECT_FALSE(onEmpty.valueAt(0).isSet());
    EXPECT_FALSE(onEmpty.seekLast());
}

TEST_F(SampleCursorTest, ConvertsThroughTheUnitsAndAttachingResetsTheConversion)
{
    const LogChannelPtr km = source_->addChannel("km", ramp(5));
    // The unit is named together with its quantity, and convertTo needs both to find the way from
    // km to m.
    km->description()->setNativeUnit(korr::units::UnitRef("km", "distance"));
    const LogChannelPtr volts = source_->addChannel("volts", ramp(5));
    volts->description()->setNativeUnit(korr::units::UnitRef("V"));
    const korr::units::UnitsModel units = korr::units::predefinedUnits();

    SampleCursor cursor(km);
    ASSERT_TRUE(cursor.convertTo("distance", "m", units));
    EXPECT_DOUBLE_EQ(cursor.conversion().m, 1000.0);
    EXPECT_EQ(cursor.conversion().c, 0.0);
    // Sample 2 holds 3 km, which the factor 1000 turns into 3000 m.
    cursor.seekIndex(2);
    EXPECT_DOUBLE_EQ(cursor.currentValue(), 3000.0);

    // Attaching the same channel keeps block and conversion.
    cursor.setChannel(km);
    EXPECT_TRUE(cursor.hasCurrent());
    EXPECT_DOUBLE_EQ(cursor.conversion().m, 1000.0);

    // The factor for kilometres would be wrong for another channel's values, so a new channel
    // starts with the identity.
    cursor.attach(volts);
    EXPECT_FALSE(cursor.hasCurrent()) << "a new channel drops the block";
    EXPECT_TRUE(cursor.conversion().isIdentity());
    EXPECT_FALSE(cursor.convertTo("distance", "m", units)) << "volts are no distance";
    // A conversion that can't be made reports false and leaves the cursor unscaled.
    EXPECT_TRUE(cursor.conversion().isIdentity());

    SampleCursor none;
    EXPECT_FALSE(none.convertTo("distance", "m", units));
}

TEST_F(SampleCursorTest, AChannelThatLostItsSourceReadsNothing)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(5));
    SampleCursor cursor(channel);
    EXPECT_TRUE(cursor.isUsable());
    EXPECT_TRUE(cursor.hasData());
    // The channel object lives on without its source. The cursor was attached before, so it has to
    // ask again on each call and can't rely on what it found then.
    channel->markSourceGone();
    const int reads = source_->reads;
    EXPECT_FALSE(cursor.isUsable());
    EXPECT_FALSE(cursor.seekTime(0));
    cursor.seekIndex(0);
    EXPECT_FALSE(cursor.hasCurrent());
    EXPECT_FALSE(cursor.seekLast());
    // The failed seeks must not have touched the source at all.
    EXPECT_EQ(source_->reads, reads);

    SampleCursor unattached;
    EXPECT_FALSE(unattached.isUsable());
    EXPECT_FALSE(unattached.seekTime(0));
}

TEST_F(SampleCursorTest, CopiesAndSwapsMoveIndependently)
{
    const LogChannelPtr a = source_->addChannel("a", ramp(10));
    const LogChannelPtr b = source_->addChannel("b", ramp(3));
    SampleCursor first(a, 4);
    first.seekIndex(2);
    SampleCursor copy = first;
    // The copy moves from 2 to 5 while the first cursor stays put, so position and block state
    // aren't shared.
    copy.advance(3);
    EXPECT_EQ(first.index(), 2);
    EXPECT_EQ(copy.index(), 5);

    SampleCursor other(b, 2);
    other.seekIndex(1);
    other.setConversion({3.0, 0.0});
    // The swap covers the whole state: channel, position, block size and conversion.
    swap(first, other);
    EXPECT_EQ(first.channel(), b);
    EXPECT_EQ(first.index(), 1);
    // Sample 1 of b is 1.5, and the factor 3 that came along makes it 4.5.
    EXPECT_EQ(first.currentValue(), 4.5);
    EXPECT_EQ(first.blockSize(), 2u);
    EXPECT_EQ(other.channel(), a);
    EXPECT_EQ(other.index(), 2);
    EXPECT_TRUE(other.conversion().isIdentity());
}

using lumo::LCInterpolation;
using lumo::LogRate;
using lumo::TimeValue;

constexpr TimeValue kSecond = 1'000'000'000;

TEST_F(SampleCursorTest, AVariableChannelStartingLaterHasALeadingNaNSampleAtTimeZero)
{
    const LogRate variable(LogRate::Variable, {1, 1});
    SampleList list;
    // The samples lie at 2 to 6 seconds with the values 10 to 14.
    for (int i = 0; i < 5; ++i)
        list.add(2 * kSecond + i * kSecond, 10.0 + i);
    const LogChannelPtr channel = source_->addChannel("late", list, 72, &variable);
    SampleCursor cursor(channel, 2);
    EXPECT_TRUE(cursor.hasLeadingSample());
    // The count includes the leading sample, 5 + 1, while the start time stays that of the
    // channel's first real sample.
    EXPECT_EQ(cursor.sampleCount(), 6);
    EXPECT_EQ(cursor.startTime(), 2 * kSecond);

    EXPECT_TRUE(cursor.seekTime(kSecond));
    EXPECT_EQ(cursor.index(), 0);
    EXPECT_EQ(cursor.currentTime(), 0);
    EXPECT_TRUE(std::isnan(cursor.currentValue()));
    EXPECT_TRUE(cursor.advance());
    EXPECT_EQ(cursor.index(), 1);
    EXPECT_EQ(cursor.currentTime(), 2 * kSecond);
    EXPECT_EQ(cursor.currentValue(), 10.0);

    // One nanosecond past 4 seconds still belongs to the sample at 4 seconds. That is the
    // channel's own index 2, shifted to 3 by the leading sample.
    EXPECT_TRUE(cursor.seekTime(4 * kSecond + 1));
    EXPECT_EQ(cursor.index(), 3);
    EXPECT_EQ(cursor.indexAtTime(4 * kSecond), 3);
    EXPECT_EQ(cursor.indexAtTime(kSecond), 0);
    EXPECT_EQ(cursor.timeAtIndex(0), 0);
    EXPECT_EQ(cursor.timeAtIndex(5), 6 * kSecond);
    EXPECT_TRUE(cursor.seekLast());
    EXPECT_EQ(cursor.index(), 5);
    EXPECT_EQ(cursor.currentValue(), 14.0);
    // Between the leading sample and the first real one there is no value.
    EXPECT_TRUE(std::isnan(lumo::typedNumberToDouble(cursor.valueAt(kSecond))));

    // Told to read the channel's own samples only (and back): index 0 is
    // the channel's first sample, its last is index 4.
    for (SampleCursor* own : {&cursor, new SampleCursor(2)}) {
        SCOPED_TRACE(own == &cursor ? "switched off on the way" : "off before the channel");
        // The first pass switches a cursor that already holds blocks, whose indices all shift by
        // one; the second sets the choice before there is a channel. Both must end up with the
        // same numbering.
        own->setLeadingSampleAllowed(false);
        if (own != &cursor)
            own->setChannel(channel);
        EXPECT_FALSE(own->hasLeadingSample());
        EXPECT_EQ(own->sampleCount(), 5);
        own->seekIndex(0);
        EXPECT_EQ(own->currentTime(), 2 * kSecond);
        EXPECT_EQ(own->currentValue(), 10.0);
        EXPECT_EQ(own->timeAtIndex(4), 6 * kSecond);
        EXPECT_EQ(own->indexAtTime(4 * kSecond), 2);
        EXPECT_TRUE(own->seekLast());
        EXPECT_EQ(own->index(), 4);
        EXPECT_EQ(own->currentValue(), 14.0);
        // Index 5 was the last sample while the leading one counted; now it lies past the end.
        own->seekIndex(5);
        EXPECT_FALSE(own->hasCurrent());
        // The second cursor was made with new in the loop's list, so its pass has to delete it.
        // The first one lives on the stack.
        if (own != &cursor)
            delete own;
    }
    cursor.setLeadingSampleAllowed(true);
    EXPECT_TRUE(cursor.hasLeadingSample());
    EXPECT_EQ(cursor.sampleCount(), 6);
}

TEST_F(SampleCursorTest, AConstantChannelIsFoundAtTimeZeroButHasItsValueEverywhere)
{
    const LogRate constant(LogRate::Constant, {1, 1});
    SampleList list;
    list.add(0, 7.5);
    list.add(0, 9.0); // a constant channel reads only its sample 0
    const LogChannelPtr channel = source_->addChannel("constant", list, 72, &constant);
    SampleList single;
    single.add(0, 3.0);
    // No rate is given here: a single sample is enough for the channel to count as constant.
    const LogChannelPtr one = source_->addChannel("one sample", single);

    for (const LogChannelPtr& c : {channel, one}) {
        SampleCursor cursor(c);
        EXPECT_TRUE(cursor.isConstant());
        EXPECT_EQ(cursor.frequency(), 0.0);
        // Only time 0 leads to the sample by index or seek, although valueAt answers with its
        // value at each of the times tried below, even before 0.
        EXPECT_EQ(cursor.indexAtTime(5 * kSecond), -1);
        EXPECT_FALSE(cursor.seekTime(5 * kSecond));
        EXPECT_TRUE(cursor.seekTime(0));
        const double value = c == channel ? 7.5 : 3.0;
        for (TimeValue t : {TimeValue(0), TimeValue(-3), 100 * kSecond})
            EXPECT_EQ(lumo::typedNumberToDouble(cursor.valueAt(t)), value) << t;
        cursor.seekIndex(1);
        EXPECT_EQ(cursor.index(), 0) << "every index is the one sample";
    }
}

TEST_F(SampleCursorTest, FixedRatePositionsAreComputedFromThePeriod)
{
    const LogRate fixed = LogRate::fromMilliseconds(10);
    // The ramp's 10 ms spacing has to match the rate, because the cursor computes times from the
    // period and the stored times must agree with them.
    const LogChannelPtr channel = source_->addChannel("fixed", ramp(40), 72, &fixed);
    SampleCursor cursor(channel, 8);
    EXPECT_DOUBLE_EQ(cursor.frequency(), 100.0);
    EXPECT_EQ(cursor.period(), 10'000'000);

    // Times are rounded down to a sample: 75 ms gives 7 and 9,999,999 ns gives 0. At 400 ms the
    // result would be 40, the sample count, so nothing is found. The time -1 needs its own check,
    // since integer division would round it to index 0.
    const struct
    {
        TimeValue time;
        bool found;
        std::int64_t index;
    } cases[] = {
        {0, true, 0},
        {9'999'999, true, 0},
        {10'000'000, true, 1},
        {75'000'000, true, 7},
        {80'000'000, true, 8}, // just past the first block
        {395'000'000, true, 39},
        {400'000'000, false, -1},
        {-1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(cursor.seekTime(c.time), c.found);
        EXPECT_EQ(cursor.index(), c.index);
        if (c.found)
            EXPECT_EQ(cursor.currentTime(), c.index * 10'000'000);
    }
    // Inside the block nothing is asked of the source.
    cursor.seekTime(0);
    const int lookups = source_->indexLookups;
    const int reads = source_->reads;
    EXPECT_TRUE(cursor.seekTime(55'000'000));
    EXPECT_EQ(cursor.index(), 5);
    // Index 12 lies outside the block of 0 to 7, yet at a fixed rate 123 ms / 10 ms is plain
    // arithmetic and the source isn't asked.
    EXPECT_EQ(cursor.indexAtTime(123'000'000), 12);
    EXPECT_EQ(cursor.timeAtIndex(12), 120'000'000);
    EXPECT_EQ(source_->indexLookups, lookups);
    EXPECT_EQ(source_->reads, reads);
}

TEST_F(SampleCursorTest, AStepBackByLessThanABlockKeepsTheNewerBlockAsTheSpare)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(40));
    SampleCursor cursor(channel, 8);
    cursor.seekIndex(20);
    EXPECT_EQ(cursor.blockFirstIndex(), 20);
    cursor.seekIndex(15); // less than a block back: the block 12..19 is read
    // The block read ends right before the newer one, 20 - 8 = 12, so the two cover 12 to 27
    // without a gap.
    EXPECT_EQ(cursor.blockFirstIndex(), 12);
    EXPECT_EQ(cursor.spareFirstIndex(), 20);
    EXPECT_EQ(cursor.currentValue(), 15 * 1.5);
    const int reads = source_->reads;
    // The seeks alternate between the two blocks, which would cost a read at each change if only
    // one were kept.
    for (std::int64_t i : {22, 13, 27, 12, 19, 20})
        cursor.seekIndex(i);
    EXPECT_EQ(source_->reads, reads) << "both blocks served every seek";
    EXPECT_EQ(cursor.index(), 20);
    // Walking forward across a block end keeps the block before as the
    // spare too.
    cursor.seekIndex(27);
    // Index 28 lies past both blocks. The block of 28 to 35 is read, the one of 20 to 27 becomes
    // the spare and that of 12 to 19 is dropped.
    cursor.advance();
    EXPECT_EQ(cursor.blockFirstIndex(), 28);
    EXPECT_EQ(cursor.spareFirstIndex(), 20);
    cursor.seekIndex(26);
    // The one extra read is that of the new block; index 26 came from the spare.
    EXPECT_EQ(source_->reads, reads + 1);
    // Near the start the block begins at 0.
    cursor.seekIndex(3);
    cursor.seekIndex(1);
    EXPECT_EQ(cursor.index(), 1);
}

TEST_F(SampleCursorTest, AnotherDescriptionDropsBothBlocks)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(20));
    SampleCursor cursor(channel, 8);
    // A seek to 9 and then back to 2 fills both blocks, so that each of them can be checked for
    // stale values.
    cursor.seekIndex(9);
    cursor.seekIndex(2);
    ASSERT_NE(cursor.spareFirstIndex(), -1);
    // A recompiled channel: the same indices now hold other values.
    for (std::size_t i = 0; i < 20; ++i)
        source_->lists[0].values[i] = korr::TypedNumber::fromDouble(-double(i));
    // The samples were changed directly in the source, which the cursor can't see. The new
    // description is what tells it that its blocks no longer hold.
    channel->setDescription(channel->description()->cloneWithSensor());
    cursor.seekIndex(9);
    // Index 9 was held by one block and index 2 by the other; both would still give positive
    // values if their block had been kept.
    EXPECT_EQ(cursor.currentValue(), -9.0);
    cursor.seekIndex(2);
    EXPECT_EQ(cursor.currentValue(), -2.0);
}

// Samples 0, 10, 40, 90 at 0, 100, 200, 300 ns; the value at 150 ns between
// the second and the third by each kind.
TEST_F(SampleCursorTest, InterpolationKinds)
{
    SampleList list;
    const double ys[] = {0.0, 10.0, 40.0, 90.0};
    // The samples start at 0 and lie 100 ns apart, so the same list fits both the channel with
    // measured times and the one with a fixed rate.
    for (int i = 0; i < 4; ++i)
        list.add(i * 100, ys[i]);
    const LogChannelPtr channel = source_->addChannel("curve", list);
    const LogRate fixed(LogRate::Fixed, {1, 10'000'000}); // 100 ns
    const LogChannelPtr fixedChannel = source_->addChannel("fixed curve", list, 72, &fixed);

    // The Hermite cubic over times: m1 = (40 - 0) / 2, m2 = (90 - 10) / 2.
    const double m1 = 20.0, m2 = 40.0, f = 0.5;
    const double c2 = 3 * 30.0 - 2 * m1 - m2, c3 = m1 + m2 - 2 * 30.0;
    // With c2 = 10 and c3 = 0 this comes to 22.5.
    const double hermite = ((c3 * f + c2) * f + m1) * f + 10.0;
    // The cubic of a fixed rate.
    const double a0 = 90.0 - 40.0 - 0.0 + 10.0, a1 = 0.0 - 10.0 - a0, a2 = 40.0 - 0.0;
    // With a0 = 60, a1 = -70 and a2 = 40 this comes to 20. The two cubics differ on the same
    // samples, so a cursor that picked the wrong one for the channel's rate would fail.
    const double periodic = ((a0 * f + a1) * f + a2) * f + 10.0;
    const struct
    {
        LCInterpolation kind;
        double variable;
        double fixed;
    } cases[] = {
        {LCInterpolation::Hold, 10.0, 10.0},
        {LCInterpolation::Linear, 25.0, 25.0},
        {LCInterpolation::Cosine, 10.0 + 30.0 * (1 - std::cos(0.5 * std::numbers::pi)) * 0.5,
         10.0 + 30.0 * (1 - std::cos(0.5 * std::numbers::pi)) * 0.5},
        {LCInterpolation::Cubic, hermite, periodic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SampleCursor cursor(channel);
        // The kind is set on the cursor and not on the channel, so one channel serves all the
        // cases.
        cursor.setInterpolationOverride(static_cast<std::int32_t>(c.kind));
        EXPECT_DOUBLE_EQ(lumo::typedNumberToDouble(cursor.valueAt(150)), c.variable);
        SampleCursor periodicCursor(fixedChannel);
        periodicCursor.setInterpolationOverride(static_cast<std::int32_t>(c.kind));
        EXPECT_DOUBLE_EQ(lumo::typedNumberToDouble(periodicCursor.valueAt(150)), c.fixed);
        // At a sample's time the sample itself, whatever the kind.
        EXPECT_EQ(cursor.valueAt(200), korr::TypedNumber::fromDouble(40.0));
    }

    // The first interval uses the first sample as its own predecessor, the
    // last one the last sample as its own successor: values all the way.
    SampleCursor cubic(channel);
    cubic.setInterpolationOverride(static_cast<std::int32_t>(LCInterpolation::Cubic));
    {
        // m1 = (10 - 0) / 1, m2 = (40 - 0) / 2.
        const double fm1 = 10.0, fm2 = 20.0;
        const double fc2 = 3 * 10.0 - 2 * fm1 - fm2, fc3 = fm1 + fm2 - 2 * 10.0;
        // The slope at the first sample is one-sided, 10, because it has no predecessor. With fc2
        // = -10 and fc3 = 10 the value halfway is 3.75.
        EXPECT_DOUBLE_EQ(lumo::typedNumberToDouble(cubic.valueAt(50)),
                         ((fc3 * 0.5 + fc2) * 0.5 + fm1) * 0.5);
    }
    {
        // The slope at the last sample is one-sided as well, 90 - 40 = 50. With lc2 = 20 and lc3 =
        // -10 the value halfway is 63.75.
        const double lm1 = (90.0 - 10.0) / 2, lm2 = 50.0;
        const double lc2 = 3 * 50.0 - 2 * lm1 - lm2, lc3 = lm1 + lm2 - 2 * 50.0;
        EXPECT_DOUBLE_EQ(lumo::typedNumberToDouble(cubic.valueAt(250)),
                         ((lc3 * 0.5 + lc2) * 0.5 + lm1) * 0.5 + 40.0);
    }
    SampleCursor periodicCubic(fixedChannel);
    periodicCubic.setInterpolationOverride(static_cast<std::int32_t>(LCInterpolation::Cubic));
    {
        // y0 = y1 = 0 at the first sample.
        const double fa0 = 40.0 - 10.0 - 0.0 + 0.0, fa1 = 0.0 - 0.0 - fa0, fa2 = 10.0 - 0.0;
        // With 30, -30 and 10 as the coefficients, the value halfway is 1.25, against 3.75 for the
        // cubic over times.
        EXPECT_DOUBLE_EQ(lumo::typedNumberToDouble(periodicCubic.valueAt(50)),
                         ((fa0 * 0.5 + fa1) * 0.5 + fa2) * 0.5);
    }
}

TEST_F(SampleCursorTest, LinearInterpolationOfWideIntegersStaysExact)
{
    // Around 2^60 neighbouring doubles are 256 apart, so a sum made in doubles would lose the
    // small differences used here.
    const std::int64_t big = std::int64_t(1) << 60;
    SampleList list;
    list.add(0, korr::TypedNumber::fromInt64(big));
    list.add(4, korr::TypedNumber::fromInt64(big + 8));
    list.add(8, korr::TypedNumber::fromUInt64(5));
    const LogChannelPtr channel = source_->addChannel("counter", list);
    channel->description()->interpolation = LCInterpolation::Linear;
    SampleCursor cursor(channel);
    // Time 1 is a quarter of the way from 0 to 4, and a quarter of the difference 8 is 2. Both
    // neighbours are signed integers, and the result stays one.
    const korr::TypedNumber mid = cursor.valueAt(1);
    EXPECT_FALSE(mid.isFloating());
    EXPECT_EQ(static_cast<std::int64_t>(mid.value), big + 2) << "a double would round to 2^60";
}

// Cursors on one channel while another thread installs descriptions: every
// seek sees either description whole and never a block read under the
// other (run under ThreadSanitizer too).
TEST_F(SampleCursorTest, CursorsRaceDescriptionSetters)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(600));
    channel->description()->interpolation = LCInterpolation::Linear;
    // Atomic, because the writer sets it while the readers poll it.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            // The last pass, i = 299, is odd and leaves Hold behind, which the check at the end of
            // the test relies on.
            channel->setIntSetting(i % 2 ? LCInterpolation::Hold : LCInterpolation::Linear);
            channel->setListFlags(i % 3 == 0, i % 5 == 0);
            channel->requestStatistics();
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        // The reader's number is captured by value, since the loop goes on changing its variable
        // while the thread runs.
        readers.emplace_back([&, r] {
            // Each thread has its own cursor; only the channel is shared. The block sizes of 16 to
            // 18 keep the readers' block borders apart.
            SampleCursor cursor(channel, 16 + r);
            int rounds = 0;
            // Readers run at least 20 rounds, so they check something even when the writer
            // finishes first.
            while (!done || rounds < 20) {
                ++rounds;
                // The indices lie far apart, so the seeks keep needing other blocks while
                // descriptions change underneath.
                for (std::int64_t i : {0, 300, 17, 599, 250}) {
                    cursor.seekIndex(i);
                    // A failed ASSERT returns from this lambda only; the other threads go on and
                    // are still joined.
                    ASSERT_TRUE(cursor.hasCurrent());
                    ASSERT_EQ(cursor.currentValue(), double(i) * 1.5);
                }
                const double v = lumo::typedNumberToDouble(cursor.valueAt(55'000'000));
                ASSERT_TRUE(v == 5 * 1.5 || v == 5.5 * 1.5) << v;
            }
        });
    }
    writer.join();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(channel->description()->interpolation, LCInterpolation::Hold);
}

// The bulk read of doubles gives what the cursor hands out sample by
// sample, on every kind of channel: straight from a source of doubles
// (variable, starting later with the leading sample, fixed), and through
// the blocks for entries of other types, decoded records, a sensor, a
// constant channel and one that lost its source.
TEST_F(SampleCursorTest, BulkReadsOfDoublesEqualTheSamplesOneByOne)
{
    const LogRate variable(LogRate::Variable, {1, 1});
    const LogRate fixed = LogRate::fromMilliseconds(10);
    const LogRate constant(LogRate::Constant, {1, 1});
    // A fixed seed keeps the samples the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    SampleList doubles;
    SampleList late;
    SampleList mixed;
    SampleList counts;
    TimeValue time = 0;
    for (int i = 0; i < 5000; ++i) {
        // Repeated times now and then; NaN, infinity and both zeros among
        // the values.
        time += (i % 9 == 4) ? 0 : 1 + TimeValue(random() % 5'000'000);
        const double special[] = {std::nan(""), -0.0, 0.0, HUGE_VAL};
        const double v = i % 97 < 4 ? special[i % 97] : value(random);
        doubles.add(time, v);
        // The shift by 3 seconds makes this channel start late, which is what gives it a leading
        // sample.
        late.add(3 * kSecond + time, v);
        // Every third entry is an integer, negative for the first 2000 samples, so the list can't
        // be copied out as plain doubles.
        mixed.add(time, i % 3 == 0 ? korr::TypedNumber::fromInt64(i - 2000)
                                   : korr::TypedNumber::fromDouble(v));
        counts.add(time, korr::TypedNumber::fromUInt64(std::uint64_t(random())));
    }
    SampleList one;
    one.add(0, 2.5);
    // The ramp's spacing of 10 ms agrees with the fixed rate it is used with below.
    SampleList evenly = ramp(3000);

    struct Case
    {
        const char* name;
        LogChannelPtr channel;
        // Says whether a bulk read is expected to go straight to the source in one read, instead
        // of through the cursor's blocks.
        bool bulk;
    };
    LogChannelPtr sensed = source_->addChannel("sensed", doubles, 72, &variable);
    {
        korr::RCPtr<lumo::LogSensorInfo> sensor(new lumo::LogSensorInfo());
        sensor->setScaling(
            vellora::RationalFunction(vellora::Var::ofDouble(2.0), vellora::Var::ofDouble(1.0),
                                      vellora::Var::ofDouble(0.0), vellora::Var::ofDouble(1.0)));
        lumo::LogChannelInfoPtr d = sensed->description()->cloneWithoutSensor();
        d->setSensor(sensor);
        sensed->setDescription(d);
    }
    LogChannelPtr gone = source_->addChannel("gone", doubles, 72, &variable);
    // The source is lost before the first read, so no cursor on this channel ever has a block to
    // fall back on.
    gone->markSourceGone();
    const Case cases[] = {
        {"variable doubles", source_->addChannel("doubles", doubles, 72, &variable), true},
        {"leading sample", source_->addChannel("late", late, 72, &variable), true},
        {"fixed rate", source_->addChannel("fixed", evenly, 72, &fixed), true},
        {"mixed entry types", source_->addChannel("mixed", mixed, 72, &variable), false},
        {"decoded records", source_->addChannel("counts", counts, 4, &variable), false},
        {"sensor", sensed, false},
        {"constant", source_->addChannel("constant", evenly, 72, &constant), false},
        {"one sample", source_->addChannel("one", one), false},
        {"source gone", gone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(lumo::test::bulkReadsMatchCursor(c.channel, 11));
        // A bulk read of 2,000 samples is one read of the source; through
        // blocks of 256 it takes more.
        SampleCursor cursor(c.channel, 256);
        std::vector<double> values(2000);
        std::vector<TimeValue> times(2000);
        const int before = source_->reads;
        // Starting at 1 skips the leading sample where there is one, so that the whole range can
        // come from the source. Through blocks of 256, 2000 samples need at least 8 reads.
        cursor.readDoubles(1, 2000, values.data(), times.data());
        if (c.bulk)
            EXPECT_EQ(source_->reads - before, 1);
        else if (c.channel != gone && !cursor.isConstant())
            EXPECT_GT(source_->reads - before, 1);
    }
}

} // namespace samplecursortest
