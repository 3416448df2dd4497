// Channel-sequence decoders: the compact schedule of rate codes and the
// schedule of a record table, decoding page bytes into the record channels
// (samples split across pages), the tick of a frame offset, abandoning a
// frame under way, and the schedules refused.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/DataReader.h"
#include "analysis/logger/Zr80RateCodes.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace channelsequencedecodertest {

using loggertest::failure;
using loggertest::samplesOf;

using lumo::logger::ChannelSequenceDecoder;
using lumo::logger::ChannelSequenceDecoderCompact;
using lumo::logger::ChannelSequenceDecoderTable;
using lumo::logger::DataReader;
using lumo::logger::RecordChannel;
using lumo::logger::RecordChannelMap;
using Bytes = std::vector<std::uint8_t>;
using Compact = ChannelSequenceDecoderCompact;

void feed(ChannelSequenceDecoder& decoder, const Bytes& page)
{
    DataReader reader(page.data(), page.size());
    decoder.decode(reader);
    EXPECT_TRUE(reader.atEnd());
}

TEST(RateCodes, SelectTheDivisorsOfTheCycle)
{
    const std::uint32_t divisors[] = {1,  2,  4,   5,   8,   10,  20,  25,
                                      40, 50, 100, 125, 200, 250, 500, 1000};
    for (std::uint32_t code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(lumo::logger::ticksPerSampleForRate(code), divisors[code]);
        // The decoder's divisor and the code's samples a second are one table.
        EXPECT_EQ(lumo::logger::zr80SampleRate(code), divisors[code]);
        EXPECT_TRUE(lumo::logger::rateCodeMatchesTick(code, 0));
        EXPECT_TRUE(lumo::logger::rateCodeMatchesTick(code, divisors[code] * 3 % 1000));
        if (divisors[code] > 1) {
            EXPECT_FALSE(lumo::logger::rateCodeMatchesTick(code, divisors[code] - 1));
        }
    }
    for (std::uint32_t code : {16u, 255u, 0xFFFFFFFFu}) {
        EXPECT_EQ(lumo::logger::ticksPerSampleForRate(code), 0u);
        EXPECT_EQ(lumo::logger::zr80SampleRate(code), 0u);
        EXPECT_FALSE(lumo::logger::rateCodeMatchesTick(code, 0));
    }
}

// Codes 0, 1 and 15 on records of 2, 1 and 4 bytes.
struct ThreeRates : ::testing::Test
{
    RecordChannelMap channels;
    Compact decoder{channels, {{0, 0x1100}, {1, 0x1000}, {15, 0x1300}}};
    RecordChannel& every() { return *channels.at(0x1100); }
    RecordChannel& half() { return *channels.at(0x1000); }
    RecordChannel& once() { return *channels.at(0x1300); }
};

TEST_F(ThreeRates, ScheduleEachTickInListOrder)
{
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(decoder.scheduleSize(), 1000u + 500u + 1u);
    EXPECT_EQ(decoder.frameSize(), 2000u + 500u + 4u);
    EXPECT_EQ(decoder.ticksPerCycle(), 1000u);
    std::vector<const RecordChannel*> channelsOfTicks;
    std::vector<std::uint32_t> ticks;
    for (const auto& entry : decoder.schedule()) {
        channelsOfTicks.push_back(entry.channel);
        ticks.push_back(entry.tick);
    }
    EXPECT_EQ(
        (std::vector<const RecordChannel*>(channelsOfTicks.begin(), channelsOfTicks.begin() + 6)),
        (std::vector<const RecordChannel*>{&every(), &half(), &once(), &every(), &every(),
                                           &half()}));
    EXPECT_EQ((std::vector<std::uint32_t>(ticks.begin(), ticks.begin() + 6)),
              (std::vector<std::uint32_t>{0, 0, 0, 1, 2, 2}));
    EXPECT_EQ(ticks.back(), 999u);
    EXPECT_EQ(decoder.schedule()[2].channel, &once());
}

TEST_F(ThreeRates, TickOfAFrameOffset)
{
    // Tick 0: 2 + 1 + 4 bytes, tick 1: 2, tick 2: 2 + 1.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 0},  {2, 0},  {3, 0},      {6, 0},       {7, 1},       {8, 1},
        {9, 2}, {11, 2}, {12, 3}, {2503, 999}, {2504, 1000}, {9999, 1000},
    };
    for (const auto& [offset, tick] : cases)
        EXPECT_EQ(decoder.tickAtOffset(offset), tick) << "offset " << offset;
}

TEST_F(ThreeRates, SamplesCarryOverAPageEndAndFramesRepeat)
{
    Bytes frame(decoder.frameSize());
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::uint8_t(i);
    // The first page ends after two bytes of the 4-byte sample of tick 0.
    feed(decoder, Bytes(frame.begin(), frame.begin() + 5));
    EXPECT_EQ(decoder.position(), 2u);
    EXPECT_EQ(once().fillCount(), 2u);
    EXPECT_EQ(once().sampleCount(), 0u);
    feed(decoder, Bytes(frame.begin() + 5, frame.end()));
    EXPECT_EQ(decoder.completedCycles(), 1u);
    EXPECT_EQ(decoder.position(), 0u);
    // Unmasked records come in reversed.
    EXPECT_EQ(samplesOf(once()), (std::vector<Bytes>{{6, 5, 4, 3}}));
    EXPECT_EQ(every().sampleCount(), 1000u);
    EXPECT_EQ(half().sampleCount(), 500u);
    EXPECT_EQ(samplesOf(every())[1], (Bytes{8, 7}));
    EXPECT_EQ(decoder.currentTick(), 0u);

    feed(decoder, frame);
    feed(decoder, Bytes(frame.begin(), frame.begin() + 8));
    EXPECT_EQ(decoder.completedCycles(), 2u);
    EXPECT_EQ(decoder.currentTick(), 1u);
    EXPECT_EQ(every().sampleCount(), 2001u);
    decoder.reset();
    EXPECT_EQ(decoder.completedCycles(), 0u);
    EXPECT_EQ(decoder.position(), 0u);
}

TEST_F(ThreeRates, FlushAbandonsTheFrameUnderWay)
{
    Bytes frame(decoder.frameSize(), 0x11);
    feed(decoder, frame);
    // Into the next frame: tick 0 whole, tick 1 whole, one byte of tick 2's
    // first sample.
    feed(decoder, Bytes(7 + 2 + 1, 0x22));
    ASSERT_EQ(decoder.position(), 4u);
    decoder.flush();
    EXPECT_EQ(decoder.position(), 0u);
    EXPECT_EQ(decoder.completedCycles(), 1u);
    EXPECT_EQ(every().fillCount(), 0u);
    EXPECT_EQ(every().sampleCount(), 1000u);
    EXPECT_EQ(half().sampleCount(), 500u);
    EXPECT_EQ(once().sampleCount(), 1u);
    EXPECT_EQ(samplesOf(every()).back(), (Bytes{0x11, 0x11}));
    EXPECT_EQ(every().value()[0], 0x11);
    // The next frame decodes from its start.
    feed(decoder, frame);
    EXPECT_EQ(decoder.completedCycles(), 2u);
    EXPECT_EQ(once().sampleCount(), 2u);
}

TEST(CompactDecoder, FindsTheChannelsOfTheMapAndAddsTheMissing)
{
    RecordChannelMap channels;
    channels[0x1300] = std::make_unique<RecordChannel>(0x1300);
    RecordChannel* existing = channels[0x1300].get();
    Compact decoder(channels, {{15, 0x1300}, {14, 0x1300}, {15, 0x0201}});
    EXPECT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels.at(0x1300).get(), existing);
    // The second entry's sample at tick 0 follows the first's.
    EXPECT_EQ(decoder.schedule()[1].channel, existing);
    EXPECT_EQ(channels.at(0x0201)->sampleLength(), 2u);
    // Tick 0: all three; tick 500: the second.
    EXPECT_EQ(decoder.scheduleSize(), 4u);
    EXPECT_EQ(decoder.frameSize(), 4u + 4u + 2u + 4u);
}

// The schedule is every tick's entries in their order, as a walk testing each
// entry at each tick gives it, for random rate codes (16 and up sample
// nothing).
TEST(CompactDecoder, TheScheduleIsThatOfTestingEveryEntryAtEveryTick)
{
    std::mt19937 random(20261231);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        RecordChannelMap channels;
        std::vector<Compact::Entry> entries(1 + random() % 40);
        for (Compact::Entry& entry : entries)
            entry =
                Compact::Entry{std::uint8_t(random() % 18), std::uint16_t(0x1000 + random() % 8)};
        entries.push_back(Compact::Entry{0, 0x1000});
        const Compact decoder(channels, entries);
        std::vector<std::pair<std::uint32_t, std::uint16_t>> expected;
        for (std::uint32_t tick = 0; tick < 1000; ++tick)
            for (const Compact::Entry& entry : entries)
                if (lumo::logger::rateCodeMatchesTick(entry.rateCode, tick))
                    expected.emplace_back(tick, entry.recordId);
        std::vector<std::pair<std::uint32_t, std::uint16_t>> built;
        for (const auto& at : decoder.schedule())
            built.emplace_back(at.tick, at.channel->recordId());
        EXPECT_EQ(built, expected);
    }
}

TEST(CompactDecoder, RefusesSchedulesThatSampleNothingOrTooMuch)
{
    RecordChannelMap channels;
    const std::string empty = "Channel schedule is empty: no channel is sampled in a frame.";
    EXPECT_EQ(failure([&] { Compact(channels, {}); }), empty);
    EXPECT_EQ(failure([&] { Compact(channels, {{16, 0x1000}, {200, 0x1001}}); }), empty);
    // 1049 channels at every tick: 1,049,000 samples a frame.
    std::vector<Compact::Entry> many(1049, Compact::Entry{0, 0x1000});
    EXPECT_EQ(failure([&] { Compact(channels, many); }),
              "Channel schedule too large: 1049000 samples in a frame (at most 1048576).");
    many.pop_back();
    EXPECT_EQ(Compact(channels, many).scheduleSize(), 1048000u);
    std::vector<Compact::Entry> tooMany(0x10000, Compact::Entry{15, 0x1000});
    EXPECT_THROW(Compact(channels, tooMany), korr::InternalException);
    tooMany.pop_back();
    EXPECT_EQ(Compact(channels, tooMany).scheduleSize(), 0xFFFFu);
}

TEST(TableDecoder, TicksOffsetsAndFrameSize)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint16_t> table;
        std::uint32_t ticks;
        std::vector<std::uint32_t> entryTicks;
        std::vector<std::uint32_t> offsets;
        std::uint32_t frameSize;
    };
    const Case cases[] = {
        // 0x1001 a byte, 0x2103 two (type 0x21).
        {"two ticks", {0x1001, 0x00FF, 0x2103, 0xFFFF}, 2, {0, 1}, {0, 1}, 3},
        {"a closing separator adds no tick",
         {0x1001, 0x00FF, 0x2103, 0x00FF, 0xFFFF},
         2,
         {0, 1},
         {0, 1},
         3},
        {"empty ticks count", {0x00FF, 0x00FF, 0x1301, 0xFFFF}, 3, {2}, {0}, 4},
        // Samples start where the one before ends, whatever their lengths.
        {"start offsets",
         {0x1301, 0x1001, 0x0105, 0x00FF, 0x1101, 0xFFFF},
         2,
         {0, 0, 0, 1},
         {0, 4, 5, 7},
         9},
        {"entries after the end are not read", {0x1001, 0xFFFF, 0x0A00, 0x1301}, 1, {0}, {0}, 1},
        {"no end entry", {0x1001, 0x00FF, 0x1001}, 2, {0, 1}, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordChannelMap channels;
        ChannelSequenceDecoderTable decoder(channels, c.table);
        EXPECT_EQ(decoder.ticksPerCycle(), c.ticks);
        EXPECT_EQ(decoder.frameSize(), c.frameSize);
        std::vector<std::uint32_t> ticks, offsets;
        for (const auto& entry : decoder.schedule()) {
            ticks.push_back(entry.tick);
            offsets.push_back(entry.offset);
        }
        EXPECT_EQ(ticks, c.entryTicks);
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST(TableDecoder, UsesTheLengthOfAChannelTheMapHolds)
{
    // A record the setup made 4 bytes long: 1 + 4 bytes a frame.
    RecordChannelMap channels;
    channels[0x2103] = std::make_unique<RecordChannel>(0x2103, 4);
    ChannelSequenceDecoderTable decoder(channels, {0x1001, 0x00FF, 0x2103, 0xFFFF});
    EXPECT_EQ(decoder.ticksPerCycle(), 2u);
    EXPECT_EQ(decoder.frameSize(), 5u);
    EXPECT_EQ(channels.size(), 2u);
}

// The source lookup may shorten a channel after the schedule was built: a run
// starts with the lengths as they are then.
TEST(Decoders, ARunFollowsSampleLengthsChangedAfterConstruction)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ChannelSequenceDecoder>(RecordChannelMap&)> make;
        std::uint32_t frameBefore;
        std::uint32_t frameAfter;
        // An offset that starts a later tick's sample only with the new length.
        std::uint32_t offset;
        std::uint32_t tickBefore;
        std::uint32_t tickAfter;
    };
    const Case cases[] = {
        // Tick 0: 0x0201 then 0x1300; tick 500: 0x1300.
        {"compact",
         [](RecordChannelMap& channels) {
             return std::make_unique<Compact>(
                 channels, std::vector<Compact::Entry>{{15, 0x0201}, {14, 0x1300}});
         },
         2 + 4 + 4, 1 + 4 + 4, 5, 0, 500},
        // Tick 0: 0x0201, tick 1: 0x1300.
        {"table",
         [](RecordChannelMap& channels) {
             return std::make_unique<ChannelSequenceDecoderTable>(
                 channels, std::vector<std::uint16_t>{0x0201, 0x00FF, 0x1300, 0xFFFF});
         },
         2 + 4, 1 + 4, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordChannelMap channels;
        const auto decoder = c.make(channels);
        EXPECT_EQ(decoder->frameSize(), c.frameBefore);
        EXPECT_EQ(decoder->tickAtOffset(c.offset), c.tickBefore);
        channels.at(0x0201)->setSampleLength(1);
        decoder->reset();
        EXPECT_EQ(decoder->frameSize(), c.frameAfter);
        EXPECT_EQ(decoder->tickAtOffset(c.offset), c.tickAfter);
        EXPECT_EQ(decoder->tickAtOffset(c.frameAfter), decoder->ticksPerCycle());
        feed(*decoder, Bytes(c.frameAfter, 0x5A));
        EXPECT_EQ(decoder->completedCycles(), 1u);
        EXPECT_EQ(decoder->position(), 0u);
    }
}

TEST(TableDecoder, TickOfAFrameOffset)
{
    RecordChannelMap channels;
    // Tick 0: 4 + 1 bytes, tick 1: nothing, tick 2: 2 bytes; three ticks.
    ChannelSequenceDecoderTable decoder(channels, {0x1301, 0x1001, 0x00FF, 0x00FF, 0x1101, 0xFFFF});
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {3, 0}, {4, 0}, {5, 2}, {6, 2}, {7, 3}, {100, 3},
    };
    for (const auto& [offset, tick] : cases)
        EXPECT_EQ(decoder.tickAtOffset(offset), tick) << "offset " << offset;
}

TEST(TableDecoder, DecodesAcrossPagesAndFlushes)
{
    RecordChannelMap channels;
    ChannelSequenceDecoderTable decoder(channels, {0x1301, 0x00FF, 0x1001, 0xFFFF});
    RecordChannel& wide = *channels.at(0x1301);
    RecordChannel& narrow = *channels.at(0x1001);
    feed(decoder, {1, 2, 3});
    EXPECT_EQ(decoder.currentTick(), 0u);
    feed(decoder, {4, 5, 6, 7});
    EXPECT_EQ(decoder.completedCycles(), 1u);
    EXPECT_EQ(samplesOf(wide), (std::vector<Bytes>{{4, 3, 2, 1}}));
    EXPECT_EQ(samplesOf(narrow), (std::vector<Bytes>{{5}}));
    EXPECT_EQ(wide.fillCount(), 2u);
    EXPECT_EQ(decoder.currentTick(), 0u);
    decoder.flush();
    EXPECT_EQ(wide.fillCount(), 0u);
    EXPECT_EQ(wide.sampleCount(), 1u);
    feed(decoder, {8, 9, 10, 11, 12});
    EXPECT_EQ(decoder.completedCycles(), 2u);
    EXPECT_EQ(samplesOf(wide).back(), (Bytes{11, 10, 9, 8}));
    // A whole sample of the first tick, then the frame abandoned.
    feed(decoder, {1, 1, 1, 1});
    EXPECT_EQ(decoder.currentTick(), 1u);
    decoder.flush();
    EXPECT_EQ(samplesOf(wide).back(), (Bytes{11, 10, 9, 8}));
    EXPECT_EQ(narrow.sampleCount(), 2u);
}

TEST(TableDecoder, RefusesUnknownEntriesAndEmptyOrHugeSchedules)
{
    RecordChannelMap channels;
    using Table = std::vector<std::uint16_t>;
    const std::string empty = "Channel schedule is empty: no channel is sampled in a frame.";
    const std::pair<Table, std::string> cases[] = {
        {{0x1001, 0x0A00, 0xFFFF}, "Unknown record table entry: 0x0A00"},
        {{0x4001}, "Unknown record table entry: 0x4001"},
        {{0x00FF, 0x0F12}, "Unknown record table entry: 0x0F12"},
        {{}, empty},
        {{0xFFFF, 0x1001}, empty},
        {{0x00FF, 0x00FF, 0xFFFF}, empty},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { ChannelSequenceDecoderTable(channels, c.first); }), c.second);
    // Nothing added for a refused table.
    EXPECT_TRUE(channels.empty());

    Table huge(lumo::logger::kMaxSchedulePositions + 1, 0x1001);
    EXPECT_EQ(failure([&] { ChannelSequenceDecoderTable(channels, huge); }),
              "Channel schedule too large: 1048577 samples in a frame (at most 1048576).");
    huge.pop_back();
    EXPECT_EQ(ChannelSequenceDecoderTable(channels, huge).frameSize(), 1048576u);
}

// Whole frames go to the channels a sample column at a time; pages of any
// size give the samples, current values, partial samples and cycles that
// one byte at a time gives (never a whole frame), before and after the frame
// under way is abandoned. The schedules take the column path, or fall back
// to samples one by one when a channel has two places in the frame, a
// multiplexer or a byte mask.
TEST(Decoders, WholeFramesGiveWhatOneByteAtATimeGives)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint16_t> table; // empty: the compact schedule below
        std::function<void(RecordChannelMap&)> setUp;
    };
    const auto none = [](RecordChannelMap&) {};
    const Case cases[] = {
        // The display logger's four channels: 8, 4, 8 and 2 bytes.
        {"8 4 8 2", {0x1701, 0x1302, 0x00FF, 0x1703, 0x1104, 0xFFFF}, none},
        // Every length from 1 to 8, and a non-data record.
        {"1 to 8",
         {0x1001, 0x1101, 0x1201, 0x1301, 0x00FF, 0x1401, 0x1501, 0x1601, 0x1701, 0x0201, 0xFFFF},
         none},
        {"compact", {}, none},
        {"channel twice", {0x1301, 0x00FF, 0x1101, 0x1301, 0xFFFF}, none},
        {"byte mask",
         {0x1301, 0x1101, 0xFFFF},
         [](RecordChannelMap& channels) { channels.at(0x1301)->setByteMask(0x0F); }},
        {"multiplexer",
         {0x1301, 0x1101, 0xFFFF},
         [](RecordChannelMap& channels) {
             RecordChannel& parent = *channels.at(0x1301);
             parent.setByteMask(0x0F);
             auto& multiplexer = parent.multiplexerFor(0, 2, true);
             multiplexer.subChannelOrAdd(1, 0x0C, parent);
             multiplexer.subChannelOrAdd(2, 0x0E, parent);
         }},
    };
    const auto make = [](const Case& c, RecordChannelMap& channels) {
        std::unique_ptr<ChannelSequenceDecoder> decoder;
        if (c.table.empty())
            decoder = std::make_unique<Compact>(
                channels, std::vector<Compact::Entry>{{12, 0x1301}, {13, 0x1101}, {15, 0x1701}});
        else
            decoder = std::make_unique<ChannelSequenceDecoderTable>(channels, c.table);
        c.setUp(channels);
        decoder->reset();
        return decoder;
    };
    // Every channel's samples, current value and partial sample, with those
    // of its multiplexers' sub-channels.
    const auto stateOf = [](RecordChannelMap& channels) {
        std::vector<std::vector<Bytes>> state;
        const auto add = [&](RecordChannel& channel) {
            std::vector<Bytes> all = samplesOf(channel);
            all.emplace_back(channel.value(), channel.value() + channel.sampleLength());
            all.push_back({std::uint8_t(channel.fillCount())});
            state.push_back(std::move(all));
        };
        for (auto& [id, channel] : channels) {
            add(*channel);
            for (const auto& multiplexer : channel->multiplexers())
                for (const auto& [value, sub] : multiplexer->subChannels())
                    add(*sub);
        }
        return state;
    };

    std::mt19937 random(1302);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordChannelMap pagedChannels;
        RecordChannelMap byteChannels;
        const auto paged = make(c, pagedChannels);
        const auto bytewise = make(c, byteChannels);
        const std::size_t frame = paged->frameSize();
        Bytes data(frame * 7 + frame / 2);
        for (std::uint8_t& b : data)
            b = std::uint8_t(random());
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t n =
                std::min(data.size() - at, std::size_t(random() % (3 * frame)) + 1);
            feed(*paged,
                 Bytes(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n)));
            at += n;
        }
        for (const std::uint8_t b : data)
            feed(*bytewise, {b});
        EXPECT_EQ(paged->completedCycles(), 7u);
        EXPECT_EQ(paged->completedCycles(), bytewise->completedCycles());
        EXPECT_EQ(paged->position(), bytewise->position());
        EXPECT_EQ(stateOf(pagedChannels), stateOf(byteChannels));
        paged->flush();
        bytewise->flush();
        EXPECT_EQ(stateOf(pagedChannels), stateOf(byteChannels));
    }
}

} // namespace channelsequencedecodertest
