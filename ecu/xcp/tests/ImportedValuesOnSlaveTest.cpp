// Values of an imported description read from the test slave and written
// back: the XCP comms engine on loopback UDP reads the calibration, and the
// imported objects show what it read in their display formats, place the
// engine speed on a curve's fixed breakpoints and show an output pin by
// name; a pin name typed in reaches the slave as its number.
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/xcp/XcpComms.h"
#include "ecu/xcp/XcpCommsFactory.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace imported_values_on_slave_test {

using korr::testing::pumpUntil;
using vellora::EcuError;
using vellora::RequestId;
using Bytes = std::vector<std::uint8_t>;

// All objects lie in the 0x40-byte segment at 0x4000, and MSB_LAST puts the low byte first, which
// fixes the byte order of the slave memory below. FIX_AXIS_PAR_DIST 0 10 5 gives the breakpoints
// 0, 10, 20, 30 and 40. COEFFS_LINEAR 0.1 0 turns raw 1234 into 123.4. Fan.Pin is a signed byte,
// so it can hold negative numbers.
const char* const kDescription = R"(ASAP2_VERSION 1 71
/begin PROJECT Dash ""
  /begin MODULE Dash ""
    /begin MOD_COMMON "" BYTE_ORDER MSB_LAST /end MOD_COMMON
    /begin MOD_PAR ""
      /begin MEMORY_SEGMENT Cal "" DATA FLASH INTERN 0x4000 0x40 -1 -1 -1 -1 -1 /end MEMORY_SEGMENT
    /end MOD_PAR
    /begin RECORD_LAYOUT RL.UWORD FNC_VALUES 1 UWORD ROW_DIR DIRECT /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL.SBYTE FNC_VALUES 1 SBYTE ROW_DIR DIRECT /end RECORD_LAYOUT
    /begin RECORD_LAYOUT RL.FLOAT FNC_VALUES 1 FLOAT32_IEEE ROW_DIR DIRECT /end RECORD_LAYOUT
    /begin COMPU_METHOD CM.Identical "" IDENTICAL "%6.2" "" /end COMPU_METHOD
    /begin MEASUREMENT Rail.Pressure "" FLOAT32_IEEE NO_COMPU_METHOD 0 0 0 300
      ECU_ADDRESS 0x4000 FORMAT "%8.3" /end MEASUREMENT
    /begin MEASUREMENT Engine.Speed "" UWORD CM.Identical 0 0 0 8000
      ECU_ADDRESS 0x4004 FORMAT "%5.0" /end MEASUREMENT
    /begin CHARACTERISTIC Idle.Target "" VALUE 0x4010 RL.UWORD 0 CM.Identical 500 1500
      FORMAT "%6.1" /end CHARACTERISTIC
    /begin CHARACTERISTIC Fan.Flags "" VALUE 0x4018 RL.UWORD 0 NO_COMPU_METHOD 0 65535
      /begin IF_DATA KORR FORMAT "x" /end IF_DATA /end CHARACTERISTIC
    /begin CHARACTERISTIC Idle.Curve "" CURVE 0x4020 RL.UWORD 0 CM.Identical 0 100
      /begin AXIS_DESCR FIX_AXIS Engine.Speed NO_COMPU_METHOD 5 0 40
        FIX_AXIS_PAR_DIST 0 10 5 /end AXIS_DESCR
    /end CHARACTERISTIC
    /begin CHARACTERISTIC Fan.Pin "" VALUE 0x4030 RL.SBYTE 0 NO_COMPU_METHOD -127 127
    /end CHARACTERISTIC
    /begin COMPU_METHOD CM.Tenth "" LINEAR "%8.3" "" COEFFS_LINEAR 0.1 0 /end COMPU_METHOD
    /begin CHARACTERISTIC Lambda.Target "" VALUE 0x4034 RL.UWORD 0 CM.Tenth 0 6553.5
    /end CHARACTERISTIC
  /end MODULE
/end PROJECT
)";

// The request's code, or 1 when it did not complete in time.
EcuError waitFor(const vellora::test::NullCommsClient& client, RequestId id)
{
    // statusOf stays empty until the client has a result for this id, so the dereference below
    // relies on the wait having succeeded.
    if (!pumpUntil([&] { return client.statusOf(id).has_value(); }))
        return 1;
    return *client.statusOf(id);
}

// Copies the host's own byte order, which agrees with the description's MSB_LAST on a
// little-endian host.
Bytes bytesOf(const void* data, std::size_t size)
{
    Bytes bytes(size);
    std::memcpy(bytes.data(), data, size);
    return bytes;
}

TEST(ImportedValuesOnSlave, ReadShownInTheirFormatsAndPinNamesWrittenBack)
{
    std::shared_ptr<vellora::Vdf> definition = vellora::importA2lBuffer(
        korr::String("dash.a2l"), kDescription, std::strlen(kDescription), {});
    ASSERT_NE(definition, nullptr);
    // The extension is passed as text under a made-up path. It lists Fan.Pin as an output pin
    // option, which is why the object shows pin names instead of a plain number.
    definition->setExtensionSources({vellora::ExtensionFileSource::restore(
        vellora::ExtensionFileSource::idForPath("/dash.korredx"), "{out_pin_options: 'Fan.Pin'}",
        "/dash.korredx")});

    vellora::test::XcpTestSlaveOptions options;
    options.medium = vellora::test::XcpSlaveMedium::Udp;
    vellora::test::XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    const float rail = 12.3456f;
    slave.setMemory(0x4000, bytesOf(&rail, 4));
    slave.setMemory(0x4004, {12, 0});
    // Low byte first: 0x0352 is 850.
    slave.setMemory(0x4010, {0x52, 0x03});
    slave.setMemory(0x4018, {0xFF, 0x00});
    // 0xFB is -5 as a signed byte; the negative sign shows as the inverted form of pin 5.
    slave.setMemory(0x4030, {0xFB});
    // 0x04D2 is 1234, shown as 123.4 after the factor of 0.1.
    slave.setMemory(0x4034, {0xD2, 0x04});

    vellora::test::NullCommsClient mediator;
    vellora::DataListenerRegistry registry;
    vellora::XcpEthernetSettings address;
    address.host = "127.0.0.1";
    address.remotePort = slave.port();
    auto factory = std::make_shared<vellora::XcpPortUdpFactory>(address);
    std::unique_ptr<vellora::Comms> comms =
        factory->createComms(vellora::CommsOwner{&mediator, &registry});
    // The 0 returned here is not yet the outcome of connecting. That arrives as the result of a
    // request, whose id the mediator keeps in lastId.
    ASSERT_EQ(comms->connect(), 0u);
    ASSERT_EQ(waitFor(mediator, mediator.lastId), 0u);
    comms->onEcuDefinitionLoaded(definition.get());

    vellora::Calibration calibration(definition);
    definition->attachCalibration(&calibration);
    ASSERT_EQ(waitFor(mediator, comms->readCalibration(&calibration)), 0u);

    struct Case
    {
        const char* name;
        const char* text;
    };
    // An object's own FORMAT wins over its conversion's: Idle.Target shows one decimal by "%6.1",
    // not two by "%6.2". Lambda.Target has none and takes "%8.3" from CM.Tenth. The width adds no
    // padding, so 12.3456 gives "12.346" without leading blanks.
    for (const Case& c :
         {Case{"Rail.Pressure", "12.346"}, Case{"Engine.Speed", "12"}, Case{"Idle.Target", "850.0"},
          Case{"Fan.Flags", "0x00FF"}, Case{"Fan.Pin", "!O5 (Inverted)"},
          Case{"Lambda.Target", "123.400"}}) {
        vellora::VdfItem* item = definition->findItem(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->asComType()->getText(0, &calibration).toUtf8(), c.text) << c.name;
    }

    // The engine speed read, 12, lies a fifth of the way from 10 to 20.
    vellora::Axis& axis = definition->findTable("Idle.Curve")->xAxis();
    // The axis reads its input through the channel named in AXIS_DESCR, Engine.Speed, from the
    // calibration just read.
    const std::optional<vellora::Axis::Position> at =
        axis.positionOf(axis.channel(&calibration)->getReal(0, &calibration), &calibration);
    ASSERT_TRUE(at.has_value());
    // Index 1 is the breakpoint 10, counted from 0, and the fraction is (12 - 10) / (20 - 10).
    EXPECT_EQ(at->index, 1);
    EXPECT_NEAR(at->fraction, 0.2, 1e-9);

    // A pin name and a formatted value typed in reach the slave as numbers.
    vellora::Option* pin = definition->findOption("Fan.Pin");
    ASSERT_TRUE(pin->setText("!O12 (Inverted)", 0, &calibration));
    ASSERT_TRUE(definition->findOption("Idle.Target")->setText("900.0", 0, &calibration));
    // 123.46 at a factor of 0.1: the nearest raw value, 1235.
    ASSERT_TRUE(definition->findOption("Lambda.Target")->setText("123.46", 0, &calibration));
    // The slave's memory is compared only after this request has completed; the texts set above
    // changed the calibration first.
    ASSERT_EQ(waitFor(mediator, comms->writeCalibration(&calibration, false)), 0u);
    // -12 as a signed byte is 256 - 12 = 244, or 0xF4.
    EXPECT_EQ(slave.memory(0x4030, 1), Bytes{0xF4});
    // 900 is 0x0384, low byte first.
    EXPECT_EQ(slave.memory(0x4010, 2), (Bytes{0x84, 0x03}));
    // 123.46 / 0.1 is 1234.6. Cutting it off would give 1234 (0x04D2), the value the slave started
    // with, so 0x04D3 proves both the rounding and the write.
    EXPECT_EQ(slave.memory(0x4034, 2), (Bytes{0xD3, 0x04}));

    // Waits for the engine to stop while the calibration and the definition it was given still
    // exist.
    comms->disconnect(vellora::DisconnectMode::StopAndWait);
    // The calibration is declared after the definition and so is destroyed before this pointer to
    // it; detaching keeps the definition from holding a dangling one.
    definition->attachCalibration(nullptr);
}

} // namespace imported_values_on_slave_test
