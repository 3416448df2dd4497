#include "app/telemetry/model/CanRxChannel.h"

#include "app/telemetry/model/tests/TelemetryFixture.h"

#include <gtest/gtest.h>

using korr::CANRxChannelList;
using korr::test::TelemetryDefinition;

TEST(CANRxChannel, MessagesRunUpToTheHighestStandardIdentifier)
{
    TelemetryDefinition d;
    d.add("can1 rxid01", 0x2460);
    d.add("CAN1 RXID03", 0x0020);
    d.add("can1 rxid03x b28-0", 0x00ABCDEF, 4);
    vellora::Option* extended = d.add("CAN1 RXID Extended03", 0, 1);
    vellora::Option* maskExtended = d.add("can1 rxidm extended03", 0, 1);
    vellora::Parameter* w1 = d.parameter("CAN1 RX3 W1", 0x0200, 2);
    vellora::Parameter* w4 = d.parameter("can1 rx3 w4", 0x0206, 2);
    d.add("can2 rxid01");
    CANRxChannelList list;
    list.rebuild(&d.calibration);
    ASSERT_EQ(list.channelCount(), 2u);
    EXPECT_EQ(list.channelAt(2), nullptr);
    EXPECT_TRUE(korr::HasCanRX(&d.calibration));
    const korr::CANRxChannel* channel = list.channelAt(0);
    ASSERT_EQ(channel->messageCount(), 3u);
    EXPECT_EQ(channel->messageAt(3), nullptr);

    const korr::CANRxMessage* first = channel->messageAt(0);
    ASSERT_NE(first->idAccessor(), nullptr);
    EXPECT_EQ(first->idAccessor()->id(), 0x123u);
    EXPECT_EQ(first->extendedOption(), nullptr);
    EXPECT_FALSE(first->isExtended());

    const korr::CANRxMessage* gap = channel->messageAt(1);
    EXPECT_EQ(gap->messageIndex(), 1u);
    EXPECT_EQ(gap->idAccessor(), nullptr) << "message 2 has no identifier";

    korr::CANRxMessage* third = channel->messageAt(2);
    EXPECT_EQ(third->extendedOption(), extended);
    EXPECT_EQ(third->maskExtendedOption(), maskExtended);
    EXPECT_EQ(third->idAccessor()->id(), 0x001u);
    TelemetryDefinition::set(extended, 1);
    EXPECT_TRUE(third->isExtended());
    EXPECT_EQ(third->idAccessor()->id(), 0xABCDEFu);
    EXPECT_EQ(third->word(0), w1);
    EXPECT_EQ(third->word(1), nullptr);
    EXPECT_EQ(third->word(3), w4);
    EXPECT_EQ(third->word(4), nullptr);
}

TEST(CANRxChannel, WithoutStandardIdentifiersThereAreNoChannels)
{
    struct Case
    {
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {{"can1 rxid01x b28-0"}},
        // The name of an extended flag is no identifier part.
        {{"can1 rxid01 ext"}},
        {{"can2 rxid01"}},
        {{"can1 rxidm01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        TelemetryDefinition d;
        for (const char* name : c.names)
            d.add(name, 0, 4);
        CANRxChannelList list;
        list.rebuild(&d.calibration);
        EXPECT_EQ(list.channelCount(), 0u);
        EXPECT_FALSE(korr::HasCanRX(&d.calibration));
    }
    CANRxChannelList list;
    list.rebuild(nullptr);
    EXPECT_EQ(list.channelCount(), 0u);
    EXPECT_FALSE(korr::HasCanRX(nullptr));
}

TEST(CANRxChannel, TheExtendedFlagComesOnlyFromItsOption)
{
    TelemetryDefinition d;
    d.add("can1 rxid01");
    d.add("can1 rxid01 ext", 1, 1);
    d.add("can1 rxid01x b28-0", 0x100, 4);
    CANRxChannelList list;
    list.rebuild(&d.calibration);
    ASSERT_EQ(list.channelCount(), 1u);
    const korr::CANRxMessage* message = list.channelAt(0)->messageAt(0);
    EXPECT_FALSE(message->isExtended());
    EXPECT_EQ(message->idAccessor(), message->standardId());
}
