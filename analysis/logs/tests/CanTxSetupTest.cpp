#include "analysis/logs/CanTxSetup.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/models/model/ModelSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumo {
namespace {

using test::StfBuilder;

std::shared_ptr<CanTxMessage> message(std::uint32_t identifier)
{
    auto m = std::make_shared<CanTxMessage>();
    m->identifier = identifier;
    return m;
}

std::shared_ptr<CanTxSignal> signal(const char* name)
{
    auto s = std::make_shared<CanTxSignal>();
    s->name = name;
    return s;
}

std::shared_ptr<CanTxSubSignal> subSignal(const char* name, std::uint64_t mask)
{
    auto s = std::make_shared<CanTxSubSignal>();
    s->name = name;
    s->mask = mask;
    return s;
}

Zephrin5::Item transmitItem(const StfBuilder& builder)
{
    return builder.loggerRoot().item().firstChild(stf::TID_CAN_TX);
}

Zephrin5::Item channelItem(const StfBuilder& builder, std::uint32_t index = 0)
{
    return transmitItem(builder).childAt(stf::TID_CAN_TX_CHANNEL, index);
}

std::vector<std::string> childNames(const Zephrin5::Item& parent, std::uint16_t tid)
{
    std::vector<std::string> names;
    for (const Zephrin5::Item child : Zephrin5::ItemChildren(parent, tid))
        names.push_back(stf::utf16Or(child, stf::VID_NAME, korr::String()).utf8_string());
    return names;
}

TEST(CanTxSetup, IdentifiersAreStoredShiftedUnderTheirOwnValue)
{
    const struct
    {
        std::uint32_t identifier;
        std::uint16_t present;
        std::uint16_t absent;
        std::uint32_t stored; // of the width of `present`
        const char* name;
    } cases[] = {
        {0x123, stf::VID_CAN_TX_STANDARD_ID, stf::VID_CAN_TX_EXTENDED_ID, 0x2460, "Message: 0x123"},
        {0x7FF, stf::VID_CAN_TX_STANDARD_ID, stf::VID_CAN_TX_EXTENDED_ID, 0xFFE0, "Message: 0x7FF"},
        {0x20000100, stf::VID_CAN_TX_EXTENDED_ID, stf::VID_CAN_TX_STANDARD_ID, 0x800,
         "Message: 0x00000100"},
        {0x3FFFFFFF, stf::VID_CAN_TX_EXTENDED_ID, stf::VID_CAN_TX_STANDARD_ID, 0xFFFFFFF8,
         "Message: 0x1FFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StfBuilder builder(28);
        // The other form is stored first: a write replaces it.
        auto stale = builder.loggerRoot().child(stf::TID_CAN_TX).child(stf::TID_CAN_TX_CHANNEL);
        stale.set<std::uint16_t>(stf::VID_CAN_TX_NUMBER, 0);
        stale.child(stf::TID_CAN_TX_MESSAGE)
            .set<std::uint32_t>(stf::VID_CAN_TX_EXTENDED_ID, 0x1234)
            .set<std::uint16_t>(stf::VID_CAN_TX_STANDARD_ID, 0x20);
        CanTxSetup setup;
        setup.read(builder.loggerRoot().item());
        setup.channel(0)->messages.at(0)->identifier = c.identifier;
        ASSERT_TRUE(setup.write(builder.loggerRoot().item()));

        const Zephrin5::Item item = channelItem(builder).firstChild(stf::TID_CAN_TX_MESSAGE);
        EXPECT_EQ(ZP5_getValueSize(item.handle(), c.present),
                  c.present == stf::VID_CAN_TX_STANDARD_ID ? 2u : 4u);
        EXPECT_EQ(item.hasValue(c.absent), false);
        std::uint32_t stored = 0;
        ZP5_getValue(item.handle(), c.present, &stored, sizeof stored);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(stf::utf16Or(item, stf::VID_NAME, {}), c.name);

        CanTxSetup back;
        back.read(builder.loggerRoot().item());
        EXPECT_EQ(back.channel(0)->messages.at(0)->identifier, c.identifier);
    }
}

TEST(CanTxSetup, WritesAndReadsEveryLevel)
{
    StfBuilder builder(28);
    {
        CanTxSetup setup;
        setup.enabled = true;
        auto m = message(0x20000ABC);
        m->option = 7;
        m->period = 250;
        auto s = signal("rpm");
        s->number = 513;
        s->startBit = 12;
        s->bitCount = 16;
        s->valueType = 2;
        s->byteOrder = true;
        s->subSignals.append(subSignal("low", 0xFF00000000000001ull));
        m->signals.append(s);
        setup.channel(0)->messages.append(m);
        ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    }
    EXPECT_EQ(childNames(transmitItem(builder), stf::TID_CAN_TX_CHANNEL),
              std::vector<std::string>{"CAN TX 1"});

    CanTxSetup setup;
    setup.read(builder.loggerRoot().item());
    EXPECT_TRUE(setup.enabled);
    ASSERT_EQ(setup.channels().size(), 1u);
    const CanTxChannel& channel = *setup.channels().at(0);
    EXPECT_EQ(channel.number, 0);
    ASSERT_EQ(channel.messages.count(), 1);
    const CanTxMessage& m = *channel.messages.at(0);
    EXPECT_EQ(m.identifier, 0x20000ABCu);
    EXPECT_EQ(m.option, 7);
    EXPECT_EQ(m.period, 250);
    ASSERT_EQ(m.signals.count(), 1);
    const CanTxSignal& s = *m.signals.at(0);
    EXPECT_EQ(s.name, "rpm");
    EXPECT_EQ(s.number, 513);
    EXPECT_EQ(s.startBit, 12);
    EXPECT_EQ(s.bitCount, 16);
    EXPECT_EQ(s.valueType, 2);
    EXPECT_TRUE(s.byteOrder);
    ASSERT_EQ(s.subSignals.count(), 1);
    EXPECT_EQ(s.subSignals.at(0)->name, "low");
    EXPECT_EQ(s.subSignals.at(0)->mask, 0xFF00000000000001ull);
}

TEST(CanTxSetup, MissingValuesReadAsTheirDefaults)
{
    StfBuilder builder(28);
    auto channel = builder.loggerRoot().child(stf::TID_CAN_TX).child(stf::TID_CAN_TX_CHANNEL);
    auto m = channel.child(stf::TID_CAN_TX_MESSAGE);
    auto s = m.child(stf::TID_CAN_TX_SIGNAL);
    // A mask of another width than 8 bytes reads as 0.
    s.child(stf::TID_CAN_TX_SUB_SIGNAL).set<std::uint32_t>(stf::VID_CAN_TX_MASK, 0xFF);

    CanTxSetup setup;
    setup.enabled = true;
    setup.read(builder.loggerRoot().item());
    EXPECT_FALSE(setup.enabled);
    const CanTxMessage& message = *setup.channel(0)->messages.at(0);
    EXPECT_EQ(message.identifier, 0u);
    EXPECT_EQ(message.period, 0);
    const CanTxSignal& signal = *message.signals.at(0);
    EXPECT_EQ(signal.valueType, 0);
    EXPECT_FALSE(signal.byteOrder);
    EXPECT_EQ(signal.subSignals.at(0)->mask, 0u);

    // New objects hold their own defaults.
    EXPECT_EQ(CanTxMessage().period, 100);
    EXPECT_EQ(CanTxSignal().valueType, 1);
}

TEST(CanTxSetup, WithoutTransmitItemReadingDisablesAndWritingAppendsOne)
{
    StfBuilder builder(28);
    CanTxSetup setup;
    setup.enabled = true;
    setup.channel(3);
    setup.read(builder.loggerRoot().item());
    EXPECT_FALSE(setup.enabled);
    EXPECT_TRUE(setup.channels().empty());

    setup.channel(3);
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    EXPECT_EQ(builder.loggerRoot().item().childCount(stf::TID_CAN_TX), 1u);
    EXPECT_EQ(childNames(transmitItem(builder), stf::TID_CAN_TX_CHANNEL),
              std::vector<std::string>{"CAN TX 4"});
    EXPECT_FALSE(setup.write(Zephrin5::Item()));
}

TEST(CanTxSetup, WritingAgainUpdatesTheSameItems)
{
    StfBuilder builder(28);
    CanTxSetup setup;
    auto m = message(0x100);
    m->signals.append(signal("a"));
    setup.channel(1)->messages.append(m);
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    m->identifier = 0x200;
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));

    // A new channel keeps a bookmark on the item its first write made.
    EXPECT_EQ(transmitItem(builder).childCount(stf::TID_CAN_TX_CHANNEL), 1u);
    EXPECT_EQ(childNames(channelItem(builder), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x200"});
    EXPECT_EQ(
        channelItem(builder).firstChild(stf::TID_CAN_TX_MESSAGE).childCount(stf::TID_CAN_TX_SIGNAL),
        1u);
}

TEST(CanTxSetup, WritingIntoAnotherStoreWritesEverythingThere)
{
    StfBuilder first(28);
    StfBuilder second(28);
    CanTxSetup setup;
    auto m = message(0x100);
    m->signals.append(signal("a"));
    m->signals.at(0)->subSignals.append(subSignal("bit", 1));
    setup.channel(0)->messages.append(m);
    ASSERT_TRUE(setup.write(first.loggerRoot().item()));
    m->identifier = 0x101;
    ASSERT_TRUE(setup.write(second.loggerRoot().item()));

    EXPECT_EQ(childNames(channelItem(first), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x100"});
    EXPECT_EQ(childNames(channelItem(second), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x101"});
    EXPECT_EQ(childNames(channelItem(second)
                             .firstChild(stf::TID_CAN_TX_MESSAGE)
                             .firstChild(stf::TID_CAN_TX_SIGNAL),
                         stf::TID_CAN_TX_SUB_SIGNAL),
              std::vector<std::string>{"bit"});
}

TEST(CanTxSetup, StoredOrderFollowsTheList)
{
    StfBuilder builder(28);
    CanTxSetup setup;
    auto& messages = setup.channel(0)->messages;
    for (std::uint32_t id : {0x1u, 0x2u, 0x3u})
        messages.append(message(id));
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));

    // The last row moves to the top: the items follow without new ones.
    messages.moveRowsTo(korr::ModelSelection(korr::ModelIndex(2, 0)), 0);
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    EXPECT_EQ(childNames(channelItem(builder), stf::TID_CAN_TX_MESSAGE),
              (std::vector<std::string>{"Message: 0x003", "Message: 0x001", "Message: 0x002"}));

    // So does a row inserted between stored ones.
    messages.insertItem(1, message(0x4));
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    EXPECT_EQ(childNames(channelItem(builder), stf::TID_CAN_TX_MESSAGE),
              (std::vector<std::string>{"Message: 0x003", "Message: 0x004", "Message: 0x001",
                                        "Message: 0x002"}));
}

TEST(CanTxSetup, RemovingARowDeletesItsItemClearingDeletesNothing)
{
    StfBuilder builder(28);
    {
        CanTxSetup setup;
        auto m = message(0x10);
        m->signals.append(signal("x"));
        setup.channel(0)->messages.append(m);
        setup.channel(0)->messages.append(message(0x20));
        ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    }
    // Destroying the setup left the store as it was.
    ASSERT_EQ(channelItem(builder).childCount(stf::TID_CAN_TX_MESSAGE), 2u);

    CanTxSetup setup;
    setup.read(builder.loggerRoot().item());
    ASSERT_EQ(setup.channel(0)->messages.count(), 2);
    setup.channel(0)->messages.removeRow(0);
    EXPECT_EQ(childNames(channelItem(builder), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x020"});
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    EXPECT_EQ(childNames(channelItem(builder), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x020"});

    setup.clear();
    EXPECT_TRUE(setup.channels().empty());
    EXPECT_EQ(channelItem(builder).childCount(stf::TID_CAN_TX_MESSAGE), 1u);
}

// Channels are looked up by the low 8 bits of the stored number: items of
// 1, 257 and 1 read into one channel, number 1, and the last one wins;
// reading deletes nothing of the others, and the channel writes into the
// item it read.
TEST(CanTxSetup, ChannelsAreKeyedByTheLowByteOfTheStoredNumber)
{
    StfBuilder builder(28);
    auto transmit = builder.loggerRoot().child(stf::TID_CAN_TX);
    const std::uint16_t numbers[] = {1, 257, 1};
    std::uint32_t identifier = 0x10;
    for (std::uint16_t number : numbers) {
        auto channel = transmit.child(stf::TID_CAN_TX_CHANNEL);
        channel.set<std::uint16_t>(stf::VID_CAN_TX_NUMBER, number);
        channel.child(stf::TID_CAN_TX_MESSAGE)
            .set<std::uint16_t>(stf::VID_CAN_TX_STANDARD_ID,
                                static_cast<std::uint16_t>(identifier++ << 5));
    }
    CanTxSetup setup;
    setup.read(builder.loggerRoot().item());
    ASSERT_EQ(setup.channels().size(), 1u);
    const std::shared_ptr<CanTxChannel>& channel = setup.channels().at(1);
    EXPECT_EQ(channel->number, 1);
    ASSERT_EQ(channel->messages.count(), 1);
    EXPECT_EQ(channel->messages.at(0)->identifier, 0x12u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(channelItem(builder, i).childCount(stf::TID_CAN_TX_MESSAGE), 1u);

    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));
    EXPECT_EQ(childNames(transmit.item(), stf::TID_CAN_TX_CHANNEL),
              (std::vector<std::string>{"", "", "CAN TX 2"}));
    EXPECT_EQ(stf::valueOr<std::uint16_t>(channelItem(builder, 2), stf::VID_CAN_TX_NUMBER, 0), 1);
    EXPECT_EQ(stf::valueOr<std::uint16_t>(channelItem(builder, 1), stf::VID_CAN_TX_NUMBER, 0), 257);
}

// A message moved to another channel of the same store is stored once, under
// its new channel, with its signals; the old channel keeps the others.
TEST(CanTxSetup, AMessageMovedToAnotherChannelTakesItsItemAlong)
{
    StfBuilder builder(28);
    CanTxSetup setup;
    auto moved = message(0x100);
    moved->signals.append(signal("a"));
    moved->signals.at(0)->subSignals.append(subSignal("bit", 1));
    setup.channel(0)->messages.append(moved);
    setup.channel(0)->messages.append(message(0x200));
    setup.channel(1);
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));

    // The list takes the row out (its item would go with the last owner) and
    // the other channel's list takes it in.
    setup.channel(0)->messages.removeRow(0);
    setup.channel(1)->messages.append(moved);
    ASSERT_TRUE(setup.write(builder.loggerRoot().item()));

    EXPECT_EQ(childNames(channelItem(builder, 0), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x200"});
    EXPECT_EQ(childNames(channelItem(builder, 1), stf::TID_CAN_TX_MESSAGE),
              std::vector<std::string>{"Message: 0x100"});
    const Zephrin5::Item signalItem = channelItem(builder, 1)
                                          .firstChild(stf::TID_CAN_TX_MESSAGE)
                                          .firstChild(stf::TID_CAN_TX_SIGNAL);
    EXPECT_EQ(childNames(signalItem, stf::TID_CAN_TX_SUB_SIGNAL), std::vector<std::string>{"bit"});
    // Read back, the setup is what was written.
    CanTxSetup again;
    again.read(builder.loggerRoot().item());
    ASSERT_EQ(again.channels().size(), 2u);
    EXPECT_EQ(again.channels().at(0)->messages.count(), 1);
    ASSERT_EQ(again.channels().at(1)->messages.count(), 1);
    EXPECT_EQ(again.channels().at(1)->messages.at(0)->signals.count(), 1);
}

TEST(CanTxSetup, ListsShowIdentifiersNamesAndSubSignalLines)
{
    auto s = signal("gear");
    s->subSignals.append(subSignal("first", 0x1));
    s->subSignals.append(subSignal("second", 0xF0));
    s->subSignals.append(subSignal("top", 0xFFFFFFFFFFFFFFFFull));
    CanTxSignalList signals;
    signals.append(s);
    EXPECT_EQ(signals.text(korr::ModelIndex(0, 0), korr::DisplayRole), "gear");
    EXPECT_EQ(signals.text(korr::ModelIndex(0, 1), korr::DisplayRole),
              "0x1: first\r\n0xF0: second\r\n0xFFFFFFFFFFFFFFFF: top");
    EXPECT_EQ(s->subSignals.text(korr::ModelIndex(1, 0), korr::DisplayRole), "second");

    CanTxMessageList messages;
    for (std::uint32_t id : {0x123u, 0x20000100u, 0x14u})
        messages.append(message(id));
    EXPECT_EQ(messages.text(korr::ModelIndex(0, 0), korr::DisplayRole), "291");
    EXPECT_EQ(messages.text(korr::ModelIndex(1, 0), korr::DisplayRole), "256");
    // Sorting orders the rows by the shown text.
    std::vector<int> rows{0, 1, 2};
    messages.sort(nullptr, rows, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{2, 1, 0}));
}

} // namespace
} // namespace lumo
