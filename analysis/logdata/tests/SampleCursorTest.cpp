// The sample cursor: walking a channel block by block, seeking by index and
// time, the typed entries and their unit conversion, values between samples.
#include "analysis/logdata/SampleCursor.h"

#include "analysis/logdata/tests/SampleCursorTestSource.h"
#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace samplecursortest {

using lumo::LogChannelPtr;
using lumo::SampleCursor;
using lumo::test::SampleList;
using lumo::test::SampleSource;
using lumo::test::SampleSourcePtr;

// n samples at 10 ms; sample i has the value i * 1.5.
SampleList ramp(int n)
{
    SampleList list;
    for (int i = 0; i < n; ++i)
        list.add(i * 10'000'000, i * 1.5);
    return list;
}

class SampleCursorTest : public ::testing::Test
{
protected:
    SampleSourcePtr source_{new SampleSource};
};

TEST_F(SampleCursorTest, AdvanceWalksEverySampleAcrossBlocksAndEndsWithoutCurrent)
{
    const LogChannelPtr channel = source_->addChannel("ramp", ramp(10));
    for (std::uint32_t blockSize : {1u, 3u, 4u, 10u, 256u}) {
        SCOPED_TRACE(blockSize);
        source_->reads = 0;
        SampleCursor cursor(channel, blockSize);
        cursor.seekIndex(0);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(cursor.hasCurrent()) << i;
            EXPECT_EQ(cursor.index(), i);
            EXPECT_EQ(cursor.currentTime(), i * 10'000'000);
            EXPECT_EQ(cursor.currentValue(), i * 1.5);
            EXPECT_EQ(cursor.advance(), i < 9);
        }
        EXPECT_FALSE(cursor.hasCurrent());
        EXPECT_TRUE(cursor.isExhausted());
        EXPECT_EQ(cursor.index(), -1);
        EXPECT_EQ(cursor.blockFirstIndex(), -1);
        EXPECT_EQ(cursor.currentTime(), 0);
        EXPECT_TRUE(std::isnan(cursor.currentValue()));
        // One read per block, and the one past the end that finds nothing.
        EXPECT_EQ(source_->reads, static_cast<int>((10 + blockSize - 1) / blockSize) + 1);
        // Once exhausted, advancing reads nothing more.
        EXPECT_FALSE(cursor.advance());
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
    EXPECT_EQ(cursor.blockFirstIndex(), 5);
    const int reads = source_->reads;
    cursor.seekIndex(12);
    EXPECT_EQ(cursor.index(), 12);
    EXPECT_EQ(cursor.position(), 7u);
    EXPECT_EQ(source_->reads, reads) << "an index inside the block reads nothing";

    cursor.seekIndex(2);
    EXPECT_EQ(cursor.index(), 2);
    EXPECT_EQ(cursor.currentValue(), 3.0);

    cursor.advance(10); // past the block of 2..9
    EXPECT_EQ(cursor.index(), 12);
    cursor.advance(3);
    EXPECT_EQ(cursor.index(), 15);
    EXPECT_FALSE(cursor.advance(5)) << "index 20 lies beyond the last sample";

    cursor.seekIndex(19);
    EXPECT_TRUE(cursor.hasCurrent());
    cursor.seekIndex(20);
    EXPECT_FALSE(cursor.hasCurrent());
    cursor.seekIndex(3);
    cursor.seekIndex(-1);
    EXPECT_FALSE(cursor.hasCurrent());
    EXPECT_EQ(cursor.blockFirstIndex(), -1);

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
    // same answers in both orders.
    const Case cases[] = {{130, true, 3}, {135, true, 3},  {139, true, 3},   {100, true, 0},
                          {40, true, 0},  {210, true, 11}, {211, false, -1}, {125, true, 2},
                          {131, true, 3}, {170, true, 7}};
    for (bool reversed : {false, true}) {
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[reversed ? std::size(cases) - 1 - k : k];
            SCOPED_TRACE(c.time);
            EXPECT_EQ(cursor.seekTime(c.time), c.found);
            EXPECT_EQ(cursor.index(), c.index);
        }
    }

    // Inside the current block no lookup goes to the source.
    cursor.seekTime(140);
    const int lookups = source_->indexLookups;
    EXPECT_TRUE(cursor.seekTime(155));
    EXPECT_EQ(cursor.index(), 5);
    EXPECT_EQ(source_->indexLookups, lookups);
}

// Entries as stored (identity) or converted to doubles (any other scale or
// offset), whatever their type.
TEST_F(SampleCursorTest, EntriesKeepTheirTypeUntilAConversionIsSet)
{
    float f = -2.5f;
    std::uint32_t fbits = 0;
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
    const Case cases[] = {
        {korr::TypedNumber::fromDouble(8.25), 8.25},
        {korr::TypedNumber(fbits, korr::TypedNumber::kFloat), -2.5},
        {korr::TypedNumber::fromInt64(-7), -7.0},
        {korr::TypedNumber::fromUInt64(0xFFFFFFFFFFFFFFFFull), 18446744073709551615.0}};
    SampleCursor cursor(channel);
    for (std::int64_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        cursor.setConversion({});
        cursor.seekIndex(i);
        EXPECT_EQ(cursor.currentEntry(), c.stored);
        EXPECT_EQ(cursor.value(), c.stored);
        EXPECT_EQ(cursor.currentValue(), c.value);

        cursor.setConversion({2.0, 1.0});
        const korr::TypedNumber converted = cursor.currentEntry();
        EXPECT_EQ(converted.type, korr::TypedNumber::kDouble);
        EXPECT_EQ(cursor.currentValue(), c.value * 2.0 + 1.0);
        // A scale of 1 with any offset, and an offset of 0 with any scale,
        // still convert.
        cursor.setConversion({1.0, 0.5});
        EXPECT_EQ(cursor.currentEntry().type, korr::TypedNumber::kDouble);
    }

    cursor.seekIndex(-1);
    const korr::TypedNumber none = cursor.currentEntry();
    EXPECT_EQ(none.value, 0x7FF8000000000000ull);
    EXPECT_EQ(none.type, korr::TypedNumber::kDouble);
}

TEST_F(SampleCursorTest, IntegerRecordsAreDecodedByTheChannelsLayout)
{
    SampleList list;
    for (std::uint64_t v : {7u, 300u, 65535u, 4000000000u})
        list.add(static_cast<lumo::TimeValue>(v), korr::TypedNumber::fromUInt64(v));
    const LogChannelPtr channel = source_->addChannel("counts", list, 4);
    SampleCursor cursor(channel, 3);
    cursor.seekIndex(0);
    for (double expected : {7.0, 300.0, 65535.0, 4000000000.0}) {
        ASSERT_TRUE(cursor.hasCurrent());
        EXPECT_EQ(cursor.currentValue(), expected);
        EXPECT_FALSE(cursor.currentEntry().isFloating());
        cursor.advance();
    }
    EXPECT_FALSE(cursor.hasCurrent());
}

TEST_F(SampleCursorTest, ValueAtInterpolatesByTheChannelsKind)
{
    SampleList list;
    list.add(0, 0.0);
    list.add(100, 10.0);
    list.add(100, 20.0); // a second sample at the same time
    list.add(200, 40.0);
    const LogChannelPtr channel = source_->addChannel("steps", list);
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
        channel->description()->interpolation = kind;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.time);
            EXPECT_EQ(lumo::typedNumberToDouble(cursor.valueAt(c.time)),
                      kind == lumo::LCInterpolation::Hold ? c.hold : c.linear);
        }
        EXPECT_FALSE(cursor.valueAt(500).isSet()) << "no sample at or before a later time";
    }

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
    km->description()->setNativeUnit(korr::units::UnitRef("km", "distance"));
    const LogChannelPtr volts = source_->addChannel("volts", ramp(5));
    volts->description()->setNativeUnit(korr::units::UnitRef("V"));
    const korr::units::UnitsModel units = korr::units::predefinedUnits();

    SampleCursor cursor(km);
    ASSERT_TRUE(cursor.convertTo("distance", "m", units));
    EXPECT_DOUBLE_EQ(cursor.conversion().m, 1000.0);
    EXPECT_EQ(cursor.conversion().c, 0.0);
    cursor.seekIndex(2);
    EXPECT_DOUBLE_EQ(cursor.currentValue(), 3000.0);

    // Attaching the same channel keeps block and conversion.
    cursor.setChannel(km);
    EXPECT_TRUE(cursor.hasCurrent());
    EXPECT_DOUBLE_EQ(cursor.conversion().m, 1000.0);

    cursor.attach(volts);
    EXPECT_FALSE(cursor.hasCurrent()) << "a new channel drops the block";
    EXPECT_TRUE(cursor.conversion().isIdentity());
    EXPECT_FALSE(cursor.convertTo("distance", "m", units)) << "volts are no distance";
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
    channel->markSourceGone();
    const int reads = source_->reads;
    EXPECT_FALSE(cursor.isUsable());
    EXPECT_FALSE(cursor.seekTime(0));
    cursor.seekIndex(0);
    EXPECT_FALSE(cursor.hasCurrent());
    EXPECT_FALSE(cursor.seekLast());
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
    copy.advance(3);
    EXPECT_EQ(first.index(), 2);
    EXPECT_EQ(copy.index(), 5);

    SampleCursor other(b, 2);
    other.seekIndex(1);
    other.setConversion({3.0, 0.0});
    swap(first, other);
    EXPECT_EQ(first.channel(), b);
    EXPECT_EQ(first.index(), 1);
    EXPECT_EQ(first.currentValue(), 4.5);
    EXPECT_EQ(first.blockSize(), 2u);
    EXPECT_EQ(other.channel(), a);
    EXPECT_EQ(other.index(), 2);
    EXPECT_TRUE(other.conversion().isIdentity());
}

} // namespace samplecursortest
