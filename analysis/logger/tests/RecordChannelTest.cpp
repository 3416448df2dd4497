// Record channels: completing samples from page bytes, the byte reversal of
// unmasked records, multiplexers and their sub-channels, rollback from
// memory and from the spill file.
#include "analysis/logger/RecordChannel.h"
#include "analysis/logger/DataReader.h"
#include "analysis/logger/RecordTypes.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace recordchanneltest {

using loggertest::failure;

using lumo::logger::DataReader;
using lumo::logger::RecordChannel;
using lumo::logger::RecordMultiplexer;
using Bytes = std::vector<std::uint8_t>;

// Copies the channel's current value, which is the last completed or repeated sample in its stored
// byte order. Bytes of a sample still being filled are not in it.
Bytes current(const RecordChannel& channel)
{
    return Bytes(channel.value(), channel.value() + channel.sampleLength());
}

// The last stored sample, read back from the channel's samples.
Bytes lastSample(RecordChannel& channel)
{
    Bytes last(channel.sampleLength());
    EXPECT_TRUE(channel.samples().readLast(last.data()));
    return last;
}

TEST(DataReader, RefusesToPassTheEndAndStaysPut)
{
    const std::uint8_t page[3] = {1, 2, 3};
    DataReader reader(page, sizeof page);
    std::uint8_t out[4] = {};
    // The size is checked before anything is copied or moved. After both refusals all 3 bytes
    // remain, so a caller that catches the error can go on from the same place.
    EXPECT_EQ(failure([&] { reader.readBytes(out, 4); }), "DataReader::readBytes invalid size");
    EXPECT_EQ(failure([&] { reader.skip(4); }), "DataReader::skip invalid size");
    EXPECT_EQ(reader.remaining(), 3u);
    // Together the skip of 1 and the read of 2 use up the page exactly, and out receives the
    // second and third byte.
    reader.skip(1);
    reader.readBytes(out, 2);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_TRUE(reader.atEnd());
}

// The high byte of an id is its record type, from which the constructor derives the length and
// whether it is a data record. Among the cases 0x10 to 0x3F are data records, while the types
// below and above them have two bytes.
TEST(RecordChannel, RecordTypesGiveLengthAndKind)
{
    const struct
    {
        std::uint16_t id;
        std::size_t length;
        bool data;
    } cases[] = {
        {0x0100, 2, false}, {0x0905, 2, false}, {0x1000, 1, true}, {0x1301, 4, true},
        {0x1700, 8, true},  {0x2F00, 8, true},  {0x3000, 1, true}, {0x3F00, 8, true},
        {0x4000, 2, false}, {0x0A00, 2, false},
    };
    for (const auto& c : cases) {
        const RecordChannel channel(c.id);
        EXPECT_EQ(channel.sampleLength(), c.length) << std::hex << c.id;
        EXPECT_EQ(channel.isDataRecord(), c.data) << std::hex << c.id;
        // The state of a channel with no setup applied: reversal on and no mask, so its samples
        // are stored with their bytes reversed.
        EXPECT_TRUE(channel.reverse());
        EXPECT_EQ(channel.byteMask(), 0u);
    }
    EXPECT_TRUE(lumo::logger::isKnownRecordType(9));
    // An unknown type still makes a usable channel of two bytes, as 0x0A00 and 0x4000 show above.
    // Being known is a separate question from having a length.
    EXPECT_FALSE(lumo::logger::isKnownRecordType(0x0A));
    EXPECT_FALSE(lumo::logger::isKnownRecordType(0x40));
}

TEST(RecordChannel, CompletedSamplesAreReversedOnlyWithoutAMask)
{
    const struct
    {
        const char* what;
        std::uint16_t id;
        std::uint32_t mask;
        bool reverse;
        // Each inner vector is what one page contributes to the same sample. The empty one stands
        // for a page that ends before giving any byte.
        std::vector<Bytes> pages;
        Bytes stored;
    } cases[] = {
        {"status record, mask 0", 0x0100, 0, true, {{0x12, 0x34}}, {0x34, 0x12}},
        {"status record across two pages", 0x0100, 0, true, {{0x12}, {0x34}}, {0x34, 0x12}},
        {"data record with a mask", 0x1300, 0x0F, true, {{1, 2, 3, 4}}, {1, 2, 3, 4}},
        {"data record without a mask", 0x1300, 0, true, {{1, 2}, {}, {3, 4}}, {4, 3, 2, 1}},
        {"reverse flag cleared", 0x0100, 0, false, {{0x12, 0x34}}, {0x12, 0x34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordChannel channel(c.id);
        channel.setByteMask(c.mask);
        channel.setReverse(c.reverse);
        bool completed = false;
        for (const auto& page : c.pages) {
            DataReader reader(page.data(), page.size());
            // Overwritten for each page on purpose: the sample is complete only with the last one,
            // so only that answer is checked after the loop.
            completed = channel.offerBytes(reader);
            EXPECT_TRUE(reader.atEnd());
        }
        EXPECT_TRUE(completed);
        EXPECT_EQ(channel.sampleCount(), 1u);
        EXPECT_EQ(lastSample(channel), c.stored);
        EXPECT_EQ(current(channel), c.stored);
        // The fill count starts again at 0 once a sample is complete, ready for the next record.
        EXPECT_EQ(channel.fillCount(), 0u);

        // setSample completes a sample the same way.
        RecordChannel direct(c.id);
        direct.setByteMask(c.mask);
        direct.setReverse(c.reverse);
        // setSample takes a sample in one piece, so the pages are joined first. Both ways must
        // then store the same bytes.
        Bytes whole;
        for (const auto& page : c.pages)
            whole.insert(whole.end(), page.begin(), page.end());
        direct.setSample(whole.data(), whole.size());
        EXPECT_EQ(lastSample(direct), c.stored);
    }
}

TEST(RecordChannel, OfferTakesOnlyWhatTheSampleNeeds)
{
    RecordChannel channel(0x1100); // two bytes
    const std::uint8_t page[5] = {1, 2, 3, 4, 5};
    DataReader reader(page, sizeof page);
    // Takes 1 and 2 and leaves 3 of the 5 bytes. The second offer takes 3 and 4, stored as 4, 3
    // because the channel has no mask. The third finds only the 5, keeps it as pending and returns
    // false.
    EXPECT_TRUE(channel.offerBytes(reader));
    EXPECT_EQ(reader.remaining(), 3u);
    EXPECT_TRUE(channel.offerBytes(reader));
    EXPECT_FALSE(channel.offerBytes(reader));
    EXPECT_EQ(channel.fillCount(), 1u);
    EXPECT_EQ(channel.sampleCount(), 2u);
    // The pending byte is not the current value.
    EXPECT_EQ(current(channel), (Bytes{4, 3}));
}

// A four-byte record with mask 0x0F and one multiplexed value: start bit 0,
// width 4, low byte first, value 3, mask 0x0C.
class Multiplexed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the multiplexer is made, because the multiplexer and its sub-channels place
        // their bytes relative to the record's mask.
        record.setByteMask(0x0F);
        RecordMultiplexer& multiplexer = record.multiplexerFor(0, 4, true);
        // Mask 0x0C picks positions 2 and 3, so the sub-channel has two bytes: from 13 A1 B2 C3 it
        // takes B2 C3.
        sub = &multiplexer.subChannelOrAdd(3, 0x0C, record);
        sub->setName("Sub");
        other = &multiplexer.subChannelOrAdd(2, 0x0F, record);
    }
    // The sample must have all four bytes of the record, since the helper demands that a single
    // offer completes it.
    void offer(const Bytes& sample)
    {
        DataReader reader(sample.data(), sample.size());
        ASSERT_TRUE(record.offerBytes(reader));
    }

    RecordChannel record{0x1300};
    // Both pointers refer to channels kept by the record's multiplexer, so they may be used only
    // while the record exists.
    RecordChannel* sub = nullptr;
    RecordChannel* other = nullptr;
};

TEST_F(Multiplexed, TheSelectedSubChannelTakesItsBytesTheOthersRepeat)
{
    EXPECT_EQ(sub->sampleLength(), 2u);
    EXPECT_EQ(sub->recordId(), 0x1300);
    offer({0x13, 0xA1, 0xB2, 0xC3}); // low nibble 3
    EXPECT_EQ(current(*sub), (Bytes{0xB2, 0xC3}));
    // Selected by value 2 and not yet met, this channel repeats its initial zeros. It still gains
    // a sample, which keeps the sub-channels at the same count as their record.
    EXPECT_EQ(current(*other), (Bytes{0, 0, 0, 0}));
    offer({0x22, 0x01, 0x02, 0x03}); // 2: the sub-channel repeats
    EXPECT_EQ(current(*sub), (Bytes{0xB2, 0xC3}));
    // The mask equal to the record's takes the raw sample.
    EXPECT_EQ(current(*other), (Bytes{0x22, 0x01, 0x02, 0x03}));
    offer({0x05, 0, 0, 0}); // 5 matches none: all repeat
    // One sample for each of the three offers, whether the sub-channel was selected or not.
    EXPECT_EQ(sub->sampleCount(), 3u);
    EXPECT_EQ(other->sampleCount(), 3u);
    EXPECT_EQ(lastSample(*sub), (Bytes{0xB2, 0xC3}));
    EXPECT_EQ(lastSample(*other), (Bytes{0x22, 0x01, 0x02, 0x03}));

    // A rollback of the record rolls its sub-channels back.
    record.rollback();
    // The second of two steps back, from three samples to one: record and sub-channels are again
    // as they were after the first offer.
    record.rollback();
    EXPECT_EQ(sub->sampleCount(), 1u);
    EXPECT_EQ(current(record), (Bytes{0x13, 0xA1, 0xB2, 0xC3}));
    // The sub-channel had taken the second sample. Its current value must go back to the zeros it
    // stored first and not keep the bytes of the dropped sample.
    EXPECT_EQ(current(*other), (Bytes{0, 0, 0, 0}));

    // Repeating the record repeats its sub-channels.
    record.repeatSample();
    EXPECT_EQ(record.sampleCount(), 2u);
    EXPECT_EQ(sub->sampleCount(), 2u);
    EXPECT_EQ(lastSample(record), (Bytes{0x13, 0xA1, 0xB2, 0xC3}));
}

TEST_F(Multiplexed, MultiplexersAreSharedBySetupFieldAndWidthZeroUsesValueZero)
{
    // The same start bit, width and byte order return the multiplexer made in SetUp instead of a
    // second one.
    EXPECT_EQ(&record.multiplexerFor(0, 4, true), record.multiplexers()[0].get());
    RecordMultiplexer& plain = record.multiplexerFor(0, 0, true);
    EXPECT_EQ(record.multiplexers().size(), 2u);
    // With a width of 0 there are no bits to compare, so the requested 7 is not used and the
    // sub-channel is filed under 0. It then takes its two bytes from the sample offered below.
    RecordChannel& all = plain.subChannelOrAdd(7, 0x03, record);
    ASSERT_EQ(plain.subChannel(0), &all);
    offer({0x09, 0x08, 0x07, 0x06});
    EXPECT_EQ(current(all), (Bytes{0x09, 0x08}));
}

// Low byte first, the shift is the start bit itself. Otherwise it is 56 minus 8 for each whole
// byte of the start bit, plus the bit within the byte: 13 gives 56 - 8 + 5 = 53. Starts from 64 on
// give 64, which marks a field outside the 64-bit value.
TEST(RecordMultiplexer, ShiftsAndValuesAreDefinedForEveryField)
{
    const struct
    {
        std::uint8_t start;
        bool lowByteFirst;
        unsigned shift;
    } shifts[] = {
        {0, true, 0},   {13, true, 13},  {63, true, 63},   {0, false, 56},
        {7, false, 63}, {8, false, 48},  {13, false, 53},  {63, false, 7},
        {64, true, 64}, {64, false, 64}, {255, false, 64},
    };
    for (const auto& s : shifts)
        EXPECT_EQ(RecordMultiplexer::shiftFor(s.start, s.lowByteFirst), s.shift)
            << int(s.start) << " " << s.lowByteFirst;

    // Read with the low byte first this is 0x0FEDCBA987654321. Start 4 and width 8 then give bits
    // 4 to 11, which are 0x32.
    const std::uint8_t sample[8] = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F};
    // A width above 64 behaves like 64, and a field that starts beyond the value reads as 0. Setup
    // data with odd fields therefore gives a defined result.
    const struct
    {
        std::uint8_t mask, start, width;
        bool lowByteFirst;
        std::uint64_t value;
    } values[] = {
        {0xFF, 0, 4, true, 0x1},
        {0xFF, 4, 8, true, 0x32},
        {0xFF, 0, 64, true, 0x0FEDCBA987654321},
        {0xFF, 0, 200, true, 0x0FEDCBA987654321},
        {0xFF, 64, 8, true, 0},
        {0xFF, 200, 200, false, 0},
        // Big-endian: position 0 is the most significant byte, start bit 0
        // its lowest bit.
        {0xFF, 0, 8, false, 0x21},
        {0xFF, 8, 8, false, 0x43},
        // The mask spreads the sample: positions 1 and 3 take bytes 0 and 1.
        {0x0A, 8, 8, true, 0x21},
        {0x0A, 24, 8, true, 0x43},
        {0x0A, 0, 8, true, 0},
    };
    for (const auto& v : values) {
        const RecordMultiplexer multiplexer(v.mask, v.start, v.width, v.lowByteFirst);
        EXPECT_EQ(multiplexer.multiplexValue(sample, sizeof sample), v.value)
            << std::hex << int(v.mask) << " " << std::dec << int(v.start) << " " << int(v.width);
    }
    // A short sample fills the positions it can.
    const RecordMultiplexer multiplexer(0xFF, 0, 64, true);
    // Only positions 0 and 1 are filled, from 0x21 and 0x43; the other six count as 0.
    EXPECT_EQ(multiplexer.multiplexValue(sample, 2), 0x4321u);
}

TEST(RecordChannel, RollbackDropsAPendingPartSampleAlone)
{
    RecordChannel channel(0x1300);
    // Any mask other than 0 turns the reversal off, so the expected bytes below are in the order
    // given.
    channel.setByteMask(0x0F);
    const std::uint8_t first[4] = {1, 2, 3, 4};
    const std::uint8_t part[2] = {9, 9};
    channel.setSample(first, 4);
    DataReader reader(part, 2);
    EXPECT_FALSE(channel.offerBytes(reader));
    // Drops only the two pending bytes. The complete sample before them stays, both in the count
    // and as the current value.
    channel.rollback();
    EXPECT_EQ(channel.fillCount(), 0u);
    EXPECT_EQ(channel.sampleCount(), 1u);
    EXPECT_EQ(current(channel), (Bytes{1, 2, 3, 4}));
    // With nothing pending, the rollback now removes the stored sample. No earlier one is left, so
    // the current value becomes zeros.
    channel.rollback();
    EXPECT_EQ(channel.sampleCount(), 0u);
    EXPECT_EQ(current(channel), (Bytes{0, 0, 0, 0}));
    channel.rollback(); // nothing left
    EXPECT_EQ(channel.sampleCount(), 0u);
}

TEST(RecordChannel, RollbackAfterTheSpillStepsTheFileBack)
{
    RecordChannel channel(0x1300); // 4 bytes a sample
    channel.setByteMask(0x0F);
    // Rounded up to whole samples: 262144 samples are 1048576 bytes and reach the limit of
    // 1048575, while 262143 samples give 1048572 and do not.
    const std::uint32_t spilling = (0xFFFFF + 3) / 4; // the sample that reaches 0xFFFFF bytes
    for (std::uint32_t i = 0; i < spilling; ++i) {
        // The first three bytes carry the index, low byte first, so each sample is distinct and a
        // wrong position in the file shows in the comparison. The fixed 0xEE shows a shift within
        // a sample.
        const std::uint8_t sample[4] = {std::uint8_t(i), std::uint8_t(i >> 8),
                                        std::uint8_t(i >> 16), 0xEE};
        channel.setSample(sample, 4);
    }
    ASSERT_TRUE(channel.samples().hasFile());
    // The memory part is empty right after the spill, so the rollback below has no sample in
    // memory to remove and must work on the file.
    EXPECT_EQ(channel.samples().memoryBytes(), 0u);
    EXPECT_EQ(lumo::logger::RecordChannel::kSpillFilePrefix, std::string("Channel"));
    EXPECT_EQ(korr::fileName(channel.samples().fileName()).toStdString().substr(0, 3), "Cha");
    const std::uint64_t flushed = channel.samples().flushed();

    channel.rollback();
    // flushed() counts bytes, so one sample less is 4 less.
    EXPECT_EQ(channel.samples().flushed(), flushed - 4);
    EXPECT_EQ(channel.sampleCount(), spilling - 1);
    // Indices ran from 0 to spilling - 1. After one rollback the newest sample is the one before
    // the last, and its bytes have to come back from the file.
    const std::uint32_t last = spilling - 2;
    EXPECT_EQ(current(channel),
              (Bytes{std::uint8_t(last), std::uint8_t(last >> 8), std::uint8_t(last >> 16), 0xEE}));
    // Finishing the channel must leave the spill file in place, as the samples in it are still to
    // be read.
    channel.finish();
    EXPECT_TRUE(korr::pathExists(channel.samples().fileName()));
}

// The test helper reads a spilled channel back whole: the file keeps its
// first record when the last one is taken off.
TEST(RecordChannel, SamplesOfASpilledChannelComeBackWhole)
{
    RecordChannel channel(0x1300); // 4 bytes a sample
    channel.setByteMask(0x0F);
    // 262146 samples: the one that reaches the limit and two more, so that reading back must also
    // join what came after the spill to the part in the file.
    const std::uint32_t count = (0xFFFFF + 3) / 4 + 2; // two after the spill
    const auto sampleOf = [](std::uint32_t i) {
        return Bytes{std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i >> 16), 0xEE};
    };
    for (std::uint32_t i = 0; i < count; ++i)
        channel.setSample(sampleOf(i).data(), 4);
    ASSERT_TRUE(channel.samples().hasFile());
    // The second pass shows that reading the samples leaves the channel as it was: the same count
    // and the same contents can be read again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const std::vector<Bytes> samples = loggertest::samplesOf(channel);
        ASSERT_EQ(samples.size(), count);
        EXPECT_EQ(samples.front(), sampleOf(0));
        EXPECT_EQ(samples[count / 2], sampleOf(count / 2));
        EXPECT_EQ(samples.back(), sampleOf(count - 1));
        EXPECT_EQ(channel.sampleCount(), count);
    }
}

TEST(RecordChannel, SampleLengthsOutsideTheValueBufferAreRefused)
{
    EXPECT_THROW(RecordChannel(0x0100, 0), korr::InternalException);
    EXPECT_THROW(RecordChannel(0x0100, 33), korr::InternalException);
    RecordChannel channel(0x0100);
    // Allowed here because the channel has no samples yet.
    channel.setSampleLength(3);
    EXPECT_EQ(channel.sampleLength(), 3u);
    const std::uint8_t sample[2] = {1, 2};
    // The two bytes are filled up to 1, 2, 0 and then reversed, since there is no mask. The added
    // zero therefore ends up in front.
    channel.setSample(sample, 2); // filled up with 0
    EXPECT_EQ(lastSample(channel), (Bytes{0, 2, 1}));
    // A 3-byte sample is already stored, and readers size their buffers by the current length, so
    // a change to 2 would no longer fit it.
    EXPECT_THROW(channel.setSampleLength(2), korr::InternalException);
}

} // namespace recordchanneltest
