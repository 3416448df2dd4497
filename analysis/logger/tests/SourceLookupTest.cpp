// The source lookup of record channels: the classification by record type,
// the search through the logger items of a setup store, what is read from
// the source item and its multiplex items, and the setup errors.
#include "analysis/logger/SourceLookup.h"
#include "analysis/logger/RecordChannel.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/base/Exception.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace sourcelookuptest {

using loggertest::failure;

using lumo::logger::RecordChannel;
using lumo::logger::SourceLookup;
namespace stf = lumo::stf;
using Bytes = std::vector<std::uint8_t>;

// Type id of the logger item that most of the lookups here treat as the processor's own.
constexpr std::uint16_t kOwnLogger = 10;

TEST(SourceLookup, ClassificationByRecordType)
{
    // What the display-logger classification gives for each type. Types 0x10 to 0x2F and 3 search
    // all loggers by 8-bit id, and type 5 searches all by the full id. A tid of 0 means that the
    // type has no source item.
    const struct
    {
        std::uint8_t type;
        std::uint16_t tid;
        bool searchAll, eightBit;
    } cases[] = {
        {0x10, 100, true, true},   {0x2F, 100, true, true}, {1, 161, false, false},
        {2, 205, false, false},    {3, 100, true, true},    {5, 100, true, false},
        {8, 235, false, false},    {9, 235, false, false},  {0x30, 239, false, false},
        {0x3F, 239, false, false}, {0, 0, false, false},    {4, 0, false, false},
        {6, 0, false, false},      {7, 0, false, false},    {0x40, 0, false, false},
    };
    Zephrin5::Session session;
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    const SourceLookup display(root, 23, {1, 1000}, SourceLookup::Classification::DisplayLogger);
    const SourceLookup standard(root, 23, {1, 1000});
    for (const auto& c : cases) {
        // The type goes into the high byte: 0x10 becomes 0x1005. The low byte is an arbitrary
        // record number without influence on the classification.
        RecordChannel channel(std::uint16_t(c.type << 8 | 0x05));
        display.classify(channel);
        EXPECT_EQ(channel.sourceTid(), c.tid) << std::hex << int(c.type);
        EXPECT_EQ(channel.searchAll(), c.searchAll) << std::hex << int(c.type);
        EXPECT_EQ(channel.eightBitId(), c.eightBit) << std::hex << int(c.type);
        // Applied to the channel that was just classified for a display logger, so all three
        // settings have to be overwritten. The standard form gives source type 100 and clears both
        // flags whatever the record type.
        standard.classify(channel);
        EXPECT_EQ(channel.sourceTid(), 100);
        EXPECT_FALSE(channel.searchAll());
        EXPECT_FALSE(channel.eightBitId());
    }
}

// A setup store: the processor's own logger item (type id 10) under the root.
class SetupStore : public ::testing::Test
{
protected:
    Zephrin5::Item root() const { return Zephrin5::Item(ZP5_getRoot(session.handle())); }
    // Finds the logger item or makes it on the first call, so sources added through repeated calls
    // end up under one and the same item.
    Zephrin5::Item own() const { return stf::childOrAppend(root(), kOwnLogger); }
    static Zephrin5::Item add(const Zephrin5::Item& parent, std::uint16_t tid)
    {
        return parent.appendChild(tid);
    }
    // Writes only the record id and the name. A source for a data record also needs a byte mask,
    // which the tests add themselves to be able to leave it out.
    static Zephrin5::Item source(const Zephrin5::Item& logger, std::uint16_t id, const char* name,
                                 std::uint16_t tid = stf::TID_SOURCE)
    {
        Zephrin5::Item item = add(logger, tid);
        stf::writeExact<std::uint16_t>(item, stf::VID_LOGGER_WORD, id);
        stf::writeUtf16(item, stf::VID_NAME, korr::String(name));
        return item;
    }
    static void feed(RecordChannel& channel, const Bytes& sample)
    {
        channel.setSample(sample.data(), sample.size());
    }

    // Uses the standard classification; tests of display loggers build their lookup themselves.
    SourceLookup lookup() const { return SourceLookup(root(), kOwnLogger, {1, 1000}); }

    // Holds the store in which the items live, so it has to outlast the items and lookups made
    // from it.
    Zephrin5::Session session;
};

TEST_F(SetupStore, TheMultiplexerExampleThroughTheStore)
{
    Zephrin5::Item item = source(own(), 0x1300, "Record");
    stf::writeExact<std::uint32_t>(item, stf::VID_BYTE_MASK, 0x0F);
    // Microseconds: 10,000 become the 10 ms expected below.
    stf::writeExact<std::int32_t>(item, stf::VID_RATE_MICROSECONDS, 10'000);
    Zephrin5::Item multiplex = add(item, stf::TID_MULTIPLEX);
    stf::writeUtf16(multiplex, stf::VID_NAME, korr::String("Sub"));
    stf::writeExact<std::uint32_t>(multiplex, stf::VID_BYTE_MASK, 0x0C);
    stf::writeExact<std::uint8_t>(multiplex, lumo::logger::VID_MUX_WIDTH, 4);
    stf::writeExact<std::uint32_t>(multiplex, lumo::logger::VID_MUX_VALUE, 3);
    // 1 means low byte first, as the check on lowByteFirst() below confirms.
    stf::writeExact<std::uint8_t>(multiplex, stf::VID_BYTE_ORDER, 1);
    // Without a byte mask of its own: the parent's, written into the item.
    Zephrin5::Item whole = add(item, stf::TID_MULTIPLEX);
    stf::writeUtf16(whole, stf::VID_NAME, korr::String("Whole"));
    // No byte order is written for this item. It still lands in the multiplexer of the first one,
    // so a missing order counts the same as 1 here.
    stf::writeExact<std::uint8_t>(whole, lumo::logger::VID_MUX_WIDTH, 4);
    stf::writeExact<std::uint32_t>(whole, lumo::logger::VID_MUX_VALUE, 1);
    stf::writeExact<std::uint32_t>(whole, lumo::logger::VID_MUX_VALUE_2, 2); // preferred

    RecordChannel channel(0x1300);
    const SourceLookup setup = lookup();
    // Has to come before lookUp(), which searches by the source type and flags that are set here.
    setup.classify(channel);
    ASSERT_TRUE(setup.lookUp(channel));
    EXPECT_EQ(channel.name().toStdString(), "Record");
    EXPECT_EQ(channel.byteMask(), 0x0Fu);
    EXPECT_EQ(channel.rate(), lumo::LogRate::fromMilliseconds(10));
    // The lookup changes the store: the mask taken over from the parent is written into the
    // multiplex item, where later readers find it.
    EXPECT_EQ(stf::valueOr<std::uint32_t>(whole, stf::VID_BYTE_MASK, 0), 0x0Fu);
    // Both items describe the same field, start 0 and width 4, and so share one multiplexer with a
    // sub-channel for each value.
    ASSERT_EQ(channel.multiplexers().size(), 1u);
    const auto& multiplexer = *channel.multiplexers()[0];
    EXPECT_EQ(multiplexer.recordMask(), 0x0F);
    EXPECT_TRUE(multiplexer.lowByteFirst());
    RecordChannel* sub = multiplexer.subChannel(3);
    // Filed under 2, the second value, and not under the 1 that the item also carries.
    RecordChannel* wholeSub = multiplexer.subChannel(2);
    ASSERT_TRUE(sub && wholeSub);
    EXPECT_EQ(sub->name().toStdString(), "Sub");
    // The multiplex item has no rate of its own and takes that of the record.
    EXPECT_EQ(sub->rate(), channel.rate());
    EXPECT_EQ(wholeSub->sampleLength(), 4u);

    feed(channel, {0x13, 0xA1, 0xB2, 0xC3});
    // The low nibble is now 2, so the whole-record channel takes these bytes. The other repeats B2
    // C3 and also reaches two samples.
    feed(channel, {0x12, 0x01, 0x02, 0x03});
    EXPECT_EQ(sub->sampleCount(), 2u);
    EXPECT_EQ(Bytes(sub->value(), sub->value() + 2), (Bytes{0xB2, 0xC3}));
    EXPECT_EQ(Bytes(wholeSub->value(), wholeSub->value() + 4), (Bytes{0x12, 0x01, 0x02, 0x03}));

    // The path from the root: the logger item, then the source.
    const auto& path = channel.sourceItemPath();
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].tid, kOwnLogger);
    EXPECT_EQ(path[0].item.handle(), own().handle());
    EXPECT_EQ(path[1].tid, stf::TID_SOURCE);
    EXPECT_EQ(path[1].item.handle(), item.handle());
}

TEST_F(SetupStore, MatchingRules)
{
    // Status records: no mask, so only records that are no data records.
    Zephrin5::Item status = source(own(), 0x0102, "Status");
    Zephrin5::Item masked = source(own(), 0x0603, "Type six");
    // The mask decides what the source can match: with one, it serves data records and type 6, and
    // without one only records that are no data records.
    stf::writeExact<std::uint32_t>(masked, stf::VID_BYTE_MASK, 0x03);
    Zephrin5::Item unmaskedData = source(own(), 0x1104, "No mask");
    // The items matter only as contents of the store. The casts keep the compiler from reporting
    // the two variables as unused.
    static_cast<void>(status);
    static_cast<void>(unmaskedData);
    const SourceLookup setup = lookup();

    const struct
    {
        std::uint16_t id;
        bool found;
        const char* name;
    } cases[] = {
        {0x0102, true, "Status"},
        {0x0103, false, ""},
        {0x0603, true, "Type six"}, // with a mask: a data record or type 6
        {0x1104, false, ""},        // a data record needs a mask
    };
    for (const auto& c : cases) {
        RecordChannel channel(c.id);
        setup.classify(channel);
        EXPECT_EQ(setup.lookUp(channel), c.found) << std::hex << c.id;
        // A lookup without a match must leave the name empty and not keep that of a source it
        // looked at and rejected.
        EXPECT_EQ(channel.name().toStdString(), c.name) << std::hex << c.id;
    }
    // A status record with a mask takes the mask's bytes per sample.
    RecordChannel six(0x0603);
    setup.classify(six);
    ASSERT_TRUE(setup.lookUp(six));
    // Mask 0x03 has two bits, hence two bytes a sample.
    EXPECT_EQ(six.sampleLength(), 2u);
    EXPECT_EQ(six.byteMask(), 0x03u);
}

TEST_F(SetupStore, DisplayLoggersSearchTheLoggerItemsThatFitTheType)
{
    Zephrin5::Item plain = add(root(), stf::TID_INPUT_GROUP);
    Zephrin5::Item rated = add(root(), stf::TID_INPUT_GROUP);
    // This value is the only difference between the two groups, so it alone decides which of them
    // fits a record type.
    stf::writeExact<std::uint16_t>(rated, stf::VID_DISPLAY_RATE_CODE_SHORT, 32);
    for (Zephrin5::Item logger : {plain, rated}) {
        const char* name = logger.handle() == plain.handle() ? "plain" : "rated";
        Zephrin5::Item eight = add(logger, stf::TID_SOURCE);
        // An 8-bit source carries just the low byte of the record id, so it matches both 0x1007
        // and 0x2A07.
        stf::writeExact<std::uint8_t>(eight, lumo::logger::VID_SOURCE_ID_8, 0x07);
        stf::writeExact<std::uint32_t>(eight, stf::VID_BYTE_MASK, 0x01);
        stf::writeUtf16(eight, stf::VID_NAME, korr::String(std::string(name) + " 8-bit"));
        // Each group gets both kinds of source under the same ids. The text in the name then shows
        // which group the lookup chose.
        source(logger, 0x0507, (std::string(name) + " type 5").c_str());
    }
    // Types 8 and 9 tell their items apart by value 1125.
    Zephrin5::Item kindNine = source(own(), 0x0801, "Kind 9", stf::TID_DISPLAY_SOURCE_3);
    stf::writeExact<std::uint8_t>(kindNine, stf::VID_DISPLAY_KIND, 1);
    // The second near miss for 0x0801: one item is of kind 1 and this one has no kind, and neither
    // may be taken for a type 8 record.
    source(own(), 0x0801, "No kind", stf::TID_DISPLAY_SOURCE_3);
    Zephrin5::Item kindEight = source(own(), 0x0802, "Kind 8", stf::TID_DISPLAY_SOURCE_3);
    // Kind 0 belongs to type 8 and kind 1 to type 9, as 0x0802 and 0x0901 show.
    stf::writeExact<std::uint8_t>(kindEight, stf::VID_DISPLAY_KIND, 0);
    Zephrin5::Item typeNine = source(own(), 0x0901, "Type 9", stf::TID_DISPLAY_SOURCE_3);
    stf::writeExact<std::uint8_t>(typeNine, stf::VID_DISPLAY_KIND, 1);

    const SourceLookup setup(root(), kOwnLogger, {1, 1000},
                             SourceLookup::Classification::DisplayLogger);
    const struct
    {
        std::uint16_t id;
        const char* name;
    } cases[] = {
        {0x1007, "rated 8-bit"}, // data records only in rated logger items, by the low byte
        {0x2A07, "rated 8-bit"},
        {0x0507, "plain type 5"}, // type 5 only in logger items without rates
        {0x0801, ""},             // 1125 is 1 (type 9) or absent (255)
        {0x0802, "Kind 8"},
        {0x0901, "Type 9"},
        {0x0902, ""},
    };
    for (const auto& c : cases) {
        RecordChannel channel(c.id);
        setup.classify(channel);
        // The result is not needed, since the name tells the outcome: it stays empty when no item
        // fits.
        setup.lookUp(channel);
        EXPECT_EQ(channel.name().toStdString(), c.name) << std::hex << c.id;
    }
}

TEST_F(SetupStore, RatesOfSameNamedChannelItemsOverrideUnlessTheLoggerIs23)
{
    // Both loggers are in one store with sources of the same id and name. Each lookup must use
    // only the items below its own logger type.
    for (std::uint16_t loggerType : {kOwnLogger, std::uint16_t(23)}) {
        Zephrin5::Item logger = stf::childOrAppend(root(), loggerType);
        Zephrin5::Item item = source(logger, 0x0101, "Speed");
        stf::writeExact<std::int32_t>(item, stf::VID_RATE_MICROSECONDS, 1000);
        // A channel item with another name comes first, so an override that did not compare names
        // would give 5 ms.
        Zephrin5::Item other = add(logger, stf::TID_CHANNEL_PROPERTIES);
        stf::writeUtf16(other, stf::VID_NAME, korr::String("Other"));
        stf::writeExact<std::int32_t>(other, stf::VID_RATE_MICROSECONDS, 5000);
        Zephrin5::Item rate = add(logger, stf::TID_CHANNEL_PROPERTIES);
        stf::writeUtf16(rate, stf::VID_NAME, korr::String("Speed"));
        stf::writeExact<std::int32_t>(rate, stf::VID_RATE_MICROSECONDS, 20'000);

        const SourceLookup setup(root(), loggerType, {1, 1000});
        RecordChannel channel(0x0101);
        setup.classify(channel);
        ASSERT_TRUE(setup.lookUp(channel));
        // The channel item named "Speed" raises the source's 1000 microseconds to 20 ms for logger
        // 10, while logger 23 keeps the 1 ms of the source.
        EXPECT_EQ(channel.rate(), lumo::LogRate::fromMilliseconds(loggerType == 23 ? 1 : 20))
            << loggerType;
    }
}

TEST_F(SetupStore, SetupErrorsNameTheItem)
{
    const struct
    {
        const char* what;
        std::uint16_t id;
        std::uint16_t tid;
        std::uint32_t mask;          // 0xFFFFFFFF: none
        std::uint8_t byteLength;     // 0: none
        std::uint32_t multiplexMask; // 0xFFFFFFFF: no multiplex item
        const char* error;
    } cases[] = {
        {"data source with mask 0", 0x1201, stf::TID_SOURCE, 0, 0, 0xFFFFFFFF,
         "Invalid VID_BYTE_MASK (0) for TID_SOURCE \"Item\""},
        {"GPS source of the wrong length", 0x3301, lumo::logger::TID_UBLOX_GPS_SOURCE, 0xFFFFFFFF,
         2, 0xFFFFFFFF, "Invalid VID_BYTE_LENGTH for TID_UBLOX_GPS_SOURCE \"Item\""},
        {"mask beyond the eight positions", 0x1201, stf::TID_SOURCE, 0x100, 0, 0xFFFFFFFF,
         "Invalid VID_BYTE_MASK (0x100) for TID_SOURCE \"Item\": more than 8 byte positions"},
        {"multiplex item without bits", 0x0101, stf::TID_SOURCE, 0xFFFFFFFF, 0, 0,
         "Invalid VID_BYTE_MASK for TID_MULTIPLEX \"Mux\""},
        {"multiplex mask beyond the positions", 0x1201, stf::TID_SOURCE, 0x0F, 0, 0x1F0,
         "Invalid VID_BYTE_MASK (0x1F0) for TID_MULTIPLEX \"Mux\": more than 8 byte positions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A store of its own for each case, because 0x1201 is used three times and a source left
        // from an earlier case could be found first.
        Zephrin5::Session store;
        const Zephrin5::Item root(ZP5_getRoot(store.handle()));
        const Zephrin5::Item logger = stf::childOrAppend(root, kOwnLogger);
        Zephrin5::Item item = source(logger, c.id, "Item", c.tid);
        // The marker for "none" cannot be 0, since a mask of 0 that is really written is one of
        // the errors tested.
        if (c.mask != 0xFFFFFFFF)
            stf::writeExact<std::uint32_t>(item, stf::VID_BYTE_MASK, c.mask);
        if (c.byteLength != 0)
            stf::writeExact<std::uint8_t>(item, stf::VID_BYTE_LENGTH, c.byteLength);
        if (c.multiplexMask != 0xFFFFFFFF) {
            Zephrin5::Item multiplex = add(item, stf::TID_MULTIPLEX);
            stf::writeUtf16(multiplex, stf::VID_NAME, korr::String("Mux"));
            stf::writeExact<std::uint32_t>(multiplex, stf::VID_BYTE_MASK, c.multiplexMask);
        }
        const SourceLookup setup(root, kOwnLogger, {1, 1000});
        RecordChannel channel(c.id);
        // Set directly instead of through classify(), which would give source type 100 in each
        // case and never find the GPS item.
        channel.setLookup(c.tid, false, false);
        EXPECT_EQ(failure([&] { setup.lookUp(channel); }), c.error);
    }
}

TEST_F(SetupStore, CollectingPutsSubChannelsBeforeTheirRecord)
{
    Zephrin5::Item record = source(own(), 0x1300, "Record");
    stf::writeExact<std::uint32_t>(record, stf::VID_BYTE_MASK, 0x0F);
    // Added with the higher value first, so that the order of the result cannot simply be that of
    // the store.
    for (std::uint32_t value : {5u, 1u}) {
        Zephrin5::Item multiplex = add(record, stf::TID_MULTIPLEX);
        stf::writeExact<std::uint8_t>(multiplex, lumo::logger::VID_MUX_WIDTH, 4);
        stf::writeExact<std::uint32_t>(multiplex, lumo::logger::VID_MUX_VALUE, value);
        stf::writeUtf16(multiplex, stf::VID_NAME, korr::String("Value " + std::to_string(value)));
    }
    source(own(), 0x0101, "Status");

    lumo::logger::RecordChannelMap channels;
    for (std::uint16_t id : {0x1300, 0x0101, 0x0202})
        channels[id] = std::make_unique<RecordChannel>(id);
    // Marked as done beforehand, so the walk must pass over it; it also has no source in this
    // store.
    channels[0x0202]->setCollected(true);
    // The result holds plain pointers to channels that the map and their records keep, so it may
    // be used only as long as the map exists.
    const auto output = lookup().collectChannels(channels);
    std::vector<std::string> names;
    for (const RecordChannel* channel : output)
        names.push_back(channel->name().toStdString());
    // Records come in the order of their ids, 0x0101 before 0x1300. The sub-channels stand before
    // their record, sorted by multiplex value.
    EXPECT_EQ(names, (std::vector<std::string>{"Status", "Value 1", "Value 5", "Record"}));
    EXPECT_TRUE(channels[0x1300]->isCollected());
    // A second walk collects nothing again.
    EXPECT_TRUE(lookup().collectChannels(channels).empty());
}

} // namespace sourcelookuptest
