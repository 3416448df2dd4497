// The units of a radio receiver's parameter: the transmitter writes the units
// it shows into "korr_units"; the receiver's parameter reads them as its unit
// and shows them again.
#include "app/telemetry/model/RadioTelemetry.h"

#include "app/telemetry/model/tests/TelemetryFixture.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

TEST(RadioUnits, TheUnitsShownAtTheTransmitterAreShownAtTheReceiver)
{
    korr::test::TelemetryDefinition receiver;
    receiver.parameter("candata1_m01w1", 0x200, 2);
    korr::CanDataChannelList buffers;
    buffers.build(receiver.vdf);
    korr::DbcDatabase database;
    korr::DbcMessage& message = database.addNetwork().addMessage();
    const korr::RadioWordMap map(message, *buffers.channelAt(0)->messageAt(0));
    for (const char* units : {"rpm", "°C", "km/h", "kPa"}) {
        SCOPED_TRACE(units);
        korr::DbcSignal& s = message.addSignal();
        s.name = "Value";
        s.startBit = 0;
        s.length = 16;
        s.setTextAttribute("korr_units", units);
        vellora::Parameter* p = korr::makeReceiverParameter(map, receiver.vdf, 1, s);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->unitRef().unit, korr::String::fromUtf8(units));
        EXPECT_EQ(p->units(nullptr), korr::String::fromUtf8(units));
    }
}
