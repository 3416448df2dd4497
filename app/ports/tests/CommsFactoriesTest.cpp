/*
 * Checks how port settings turn into comms factories and what those factories carry. Each test
 * fills an in-memory store, selects a port type and asks one of the roads for a factory:
 * korrCommsFactory for native ports, xcpCommsFactory for XCP, or connectFactory, which a connect
 * uses. The tests then compare the factory's class and values with the stored keys or their
 * defaults. The last ones cover the maker of CAN devices and the port selection that may precede a
 * connect.
 */
#include "app/ports/CommsFactories.h"

#include "app/ports/PortSettings.h"
#include "app/simulator/EcuSimPortFactory.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/CanPort.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/comms/PortAdapterHID.h"
#include "ecu/comms/PortFactories.h"
#include "ecu/comms/ZEthernetPortFactory.h"
#include "ecu/xcp/XcpCommsFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using txcore::PortSettings;
using vellora::CommsFactory;
using vellora::KorrCommsFactory;
using namespace vellora::comms;

namespace {

// An in-memory settings store with the typed view on top. The values are declared first because
// the view is built on them, and members are constructed in declaration order.
struct Store
{
    korr::MemorySettings values;
    PortSettings settings{values};

    void select(int type) { settings.selectedType().setValue(type); }
};

template <class T>
bool is(const std::shared_ptr<CommsFactory>& f)
{
    // Compares the exact dynamic class, so a factory derived from the expected one fails, where a
    // dynamic cast would accept it. The null test comes first because typeid on a dereferenced
    // null pointer throws.
    return f && typeid(*f) == typeid(T);
}

using Check = std::function<bool(const std::shared_ptr<CommsFactory>&)>;

} // namespace

// Which factory each selected type gets: on the native road, on the XCP road
// and on the connect road (with an XCP-on-CAN kind set).
TEST(CommsFactories, EachTypeGetsItsFactoryOnEachRoad)
{
    const Check none = [](const std::shared_ptr<CommsFactory>& f) { return f == nullptr; };
    const Check can = is<CanPortFactory>;
    // The Kvaser class is expected because the loop below stores that adapter kind for XCP on CAN.
    const Check xcpCan = is<vellora::XcpPortKvaserCanFactory>;
    struct Case
    {
        int type;
        Check native;
        Check connect;
    };
    // The two columns differ where one road does not serve a type: the simulator and the XCP types
    // have no native factory, while Kvaser and Vector have no connect factory. The last row is a
    // number with no factory on either road, which must give null.
    const Case cases[] = {
        {korr::PortNone, none, none},
        {korr::PortCOM, is<SerialPortFactory>, is<SerialPortFactory>},
        {korr::PortZSB, is<ZSBPortFactory>, is<ZSBPortFactory>},
        {korr::PortUSB, is<LibUsbPortFactory>, is<LibUsbPortFactory>},
        {korr::PortSimulator, none, is<EcuSimPortFactory>},
        {korr::PortFTDI, is<FtdiPortFactory>, is<FtdiPortFactory>},
        {korr::PortHID, is<HidPortFactory>, is<HidPortFactory>},
        {korr::PortPCAN, can, can},
        {korr::PortEthernet, is<vellora::ZEthernetPortFactory>, is<vellora::ZEthernetPortFactory>},
        {korr::PortPellmarCAN, can, can},
        {korr::PortDebugCAN, none, none},
        {korr::PortXcpCAN, none, xcpCan},
        // Served natively, yet not on the connect road.
        {korr::PortKvaserCAN, can, none},
        {korr::PortZCanUdp, can, can},
        {korr::PortXcpTCP, none, is<vellora::XcpPortTcpFactory>},
        {korr::PortXcpUDP, none, is<vellora::XcpPortUdpFactory>},
        {korr::PortVectorCAN, can, none},
        {16, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Store s;
        s.select(c.type);
        // Set for each row, not just for XCP on CAN, so the native rows also show that this key
        // does not influence them.
        s.settings.portType(L"port/xcp/can/type").setValue(korr::PortKvaserCAN);
        EXPECT_TRUE(c.native(txcore::korrCommsFactory(s.settings)));
        EXPECT_TRUE(c.connect(txcore::connectFactory(s.settings)));
    }
}

TEST(CommsFactories, XcpOnCanNeedsAnAdapterKind)
{
    struct Case
    {
        int kind;
        Check factory;
    };
    const Check none = [](const std::shared_ptr<CommsFactory>& f) { return f == nullptr; };
    // One factory class per adapter kind. The debug kind is a port type without an XCP factory,
    // and the last row stands for a store where no kind was ever set.
    const Case cases[] = {
        {korr::PortPCAN, is<vellora::XcpPortPCanFactory>},
        {korr::PortPellmarCAN, is<vellora::XcpPortPellmarCanFactory>},
        {korr::PortKvaserCAN, is<vellora::XcpPortKvaserCanFactory>},
        {korr::PortVectorCAN, is<vellora::XcpPortVectorCanFactory>},
        {korr::PortZCanUdp, is<vellora::XcpPortZCanUdpFactory>},
        {korr::PortDebugCAN, none},
        {korr::PortNone, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Store s;
        s.select(korr::PortXcpCAN);
        // The PortNone row leaves the key absent instead of storing a value, which tests the
        // default.
        if (c.kind != korr::PortNone)
            s.settings.portType(L"port/xcp/can/type").setValue(c.kind);
        EXPECT_TRUE(c.factory(txcore::connectFactory(s.settings)));
        // Asking the XCP road directly must give the same class as going through the connect road.
        EXPECT_TRUE(c.factory(txcore::xcpCommsFactory(s.settings)));
    }
}

TEST(CommsFactories, SerialLinesPerType)
{
    Store s;
    s.select(korr::PortCOM);
    // No keys: "COM1", baud 0, RTS pulsed, setup A.
    auto com = std::dynamic_pointer_cast<SerialPortFactory>(txcore::korrCommsFactory(s.settings));
    // An assertion rather than an expectation, because the following lines dereference the
    // pointer.
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->portName(), korr::String(L"COM1"));
    EXPECT_EQ(com->baudRate(), 0u);
    // The expected setup is the plain one for baud 0 plus the RTS pulse, which is on while its key
    // is absent. With the key set to false below, the plain setup must match unchanged.
    korr::SerialLineSettings a = serialPortSettings(0);
    a.pulseRts = 1;
    EXPECT_EQ(com->settings(), a);
    s.settings.boolean(L"port/pulse_rts").setValue(false);
    s.settings.integer(L"port/com/baud").setValue(57600);
    // Built again because a factory keeps the values it was made with.
    com = std::dynamic_pointer_cast<SerialPortFactory>(txcore::korrCommsFactory(s.settings));
    EXPECT_EQ(com->settings(), serialPortSettings(57600));

    // Only COM ports pulse RTS.
    s.select(korr::PortZSB);
    // Switched back on so that the comparison with the plain setup below would fail if this type
    // took the pulse over.
    s.settings.boolean(L"port/pulse_rts").setValue(true);
    s.settings.integer(L"port/zsb/baud").setValue(9600);
    const auto zsb =
        std::dynamic_pointer_cast<ZSBPortFactory>(txcore::korrCommsFactory(s.settings));
    ASSERT_NE(zsb, nullptr);
    EXPECT_EQ(zsb->portName(), korr::String(L"99999"));
    EXPECT_EQ(zsb->settings(), potBoxPortSettings(9600));
    // Pinned as a number as well, since the comparison above would follow any change made inside
    // potBoxPortSettings.
    EXPECT_EQ(zsb->settings().readTimeoutConstant, 40u);

    s.select(korr::PortFTDI);
    s.settings.text(L"port/ftdi/serial").setValue(L"FT12AB");
    s.settings.integer(L"port/ftdi/baud").setValue(115200);
    const auto ftdi =
        std::dynamic_pointer_cast<FtdiPortFactory>(txcore::korrCommsFactory(s.settings));
    ASSERT_NE(ftdi, nullptr);
    EXPECT_EQ(ftdi->portName(), korr::String(L"FT12AB"));
    EXPECT_EQ(ftdi->settings(), ftdiPortSettings(115200));
    EXPECT_EQ(ftdi->settings().writeTimeoutConstant, 2000u);
    // The pulse key is still true from the step before, so 0 shows that FTDI ports ignore it.
    EXPECT_EQ(ftdi->settings().pulseRts, 0u);

    // HID takes the FTDI baud rate.
    s.select(korr::PortHID);
    // No HID key is written: the 115200 expected here is the value stored under the FTDI key
    // above.
    const auto hid = txcore::korrCommsFactory(s.settings);
    EXPECT_EQ(std::static_pointer_cast<KorrCommsFactory>(hid)->baudRate(), 115200u);

    // A rate beyond 32 bits is no rate.
    s.select(korr::PortCOM);
    s.settings.integer(L"port/com/baud").setValue(0x100000000ll);
    EXPECT_EQ(std::static_pointer_cast<KorrCommsFactory>(txcore::korrCommsFactory(s.settings))
                  ->baudRate(),
              0u);
}

// The native factories, the simulator's and the XCP ones (on TCP, on UDP and
// on each CAN kind) all carry the multiplier while it is enabled, else 0.
TEST(CommsFactories, TheMultiplierReachesEveryFactory)
{
    struct Case
    {
        int type;
        int xcpCanKind;
    };
    // The second number matters for XCP on CAN alone, which therefore appears once per adapter
    // kind. PortNone in the other rows means that the kind's key is not written.
    const Case cases[] = {
        {korr::PortCOM, korr::PortNone},         {korr::PortZSB, korr::PortNone},
        {korr::PortUSB, korr::PortNone},         {korr::PortSimulator, korr::PortNone},
        {korr::PortFTDI, korr::PortNone},        {korr::PortHID, korr::PortNone},
        {korr::PortPCAN, korr::PortNone},        {korr::PortEthernet, korr::PortNone},
        {korr::PortPellmarCAN, korr::PortNone},  {korr::PortKvaserCAN, korr::PortNone},
        {korr::PortZCanUdp, korr::PortNone},     {korr::PortVectorCAN, korr::PortNone},
        {korr::PortXcpCAN, korr::PortPCAN},      {korr::PortXcpCAN, korr::PortPellmarCAN},
        {korr::PortXcpCAN, korr::PortKvaserCAN}, {korr::PortXcpCAN, korr::PortZCanUdp},
        {korr::PortXcpCAN, korr::PortVectorCAN}, {korr::PortXcpTCP, korr::PortNone},
        {korr::PortXcpUDP, korr::PortNone},
    };
    // The native types through the native road (KvaserCAN and VectorCAN are
    // not on the connect road), the others through the connect road.
    const auto build = [](const Store& s, int type) {
        // Native is decided by exclusion, so a row added for another type takes the native road
        // unless it is named here.
        const bool native = type != korr::PortSimulator && type != korr::PortXcpCAN &&
                            type != korr::PortXcpTCP && type != korr::PortXcpUDP;
        return native ? txcore::korrCommsFactory(s.settings) : txcore::connectFactory(s.settings);
    };
    const auto multiplierOf = [](const std::shared_ptr<CommsFactory>& f) {
        // The multiplier is reached through two different base classes, hence the two casts.
        if (const auto korr = std::dynamic_pointer_cast<KorrCommsFactory>(f))
            return korr->timeoutMultiplier();
        if (const auto xcp = std::dynamic_pointer_cast<vellora::XcpCommsFactory>(f))
            return xcp->timeoutMultiplier();
        // ADD_FAILURE records the failure and lets the lambda return a value, which the fatal
        // assertions do not allow here. The -1.0 matches neither 2.0 nor 0.0, so the caller's
        // comparison fails too.
        ADD_FAILURE() << "no factory";
        return -1.0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.xcpCanKind);
        Store s;
        s.select(c.type);
        if (c.xcpCanKind != korr::PortNone)
            s.settings.portType(L"port/xcp/can/type").setValue(c.xcpCanKind);
        s.settings.boolean(L"port/timeout_multiplier_enable").setValue(true);
        s.settings.real(L"port/timeout_multiplier").setValue(2.0);
        EXPECT_EQ(multiplierOf(build(s, c.type)), 2.0);
        // The stored multiplier stays 2.0, so the 0 expected next comes from the switch alone.
        s.settings.boolean(L"port/timeout_multiplier_enable").setValue(false);
        EXPECT_EQ(multiplierOf(build(s, c.type)), 0.0);
    }
}

TEST(CommsFactories, EthernetTakesItsEndpoint)
{
    Store s;
    s.select(korr::PortEthernet);
    auto e = std::dynamic_pointer_cast<vellora::ZEthernetPortFactory>(
        txcore::korrCommsFactory(s.settings));
    ASSERT_NE(e, nullptr);
    // Nothing but the type is stored so far, so these are the defaults.
    EXPECT_EQ(e->settings().host, korr::String(L"127.0.0.1"));
    EXPECT_EQ(e->settings().port, 37373);
    EXPECT_EQ(e->deviceSerialNumber(), 0u);

    s.settings.text(L"port/zethernet/host").setValue(L"10.1.2.3");
    // The default port is expected back; cutting the number to 16 bits would give 4464 instead.
    s.settings.integer(L"port/zethernet/port").setValue(70000); // not 16 bits
    // The adjustment is signed, and a negative value must arrive unchanged.
    s.settings.integer(L"port/zethernet/timeout_adjust").setValue(-250);
    s.settings.integer(L"port/zethernet/serial").setValue(123456);
    e = std::dynamic_pointer_cast<vellora::ZEthernetPortFactory>(
        txcore::korrCommsFactory(s.settings));
    EXPECT_EQ(e->settings().host, korr::String(L"10.1.2.3"));
    EXPECT_EQ(e->settings().port, 37373);
    EXPECT_EQ(e->settings().timeoutAdjust, -250);
    EXPECT_EQ(e->settings().serialNumber, 123456u);
    // The serial number must be the same through the settings and through the factory's own
    // accessor.
    EXPECT_EQ(e->deviceSerialNumber(), 123456u);
    // An empty host names none: the default.
    s.settings.text(L"port/zethernet/host").setValue(L"");
    e = std::dynamic_pointer_cast<vellora::ZEthernetPortFactory>(
        txcore::korrCommsFactory(s.settings));
    EXPECT_EQ(e->settings().host, korr::String(L"127.0.0.1"));
}

TEST(CommsFactories, XcpFactoriesCarryTheirKeys)
{
    Store s;
    s.select(korr::PortXcpCAN);
    s.settings.portType(L"port/xcp/can/type").setValue(korr::PortPCAN);
    s.settings.integer(L"port/xcp/can/pcan_id").setValue(0x52);
    s.settings.integer(L"port/xcp/can/bitrate").setValue(1000000);
    s.settings.canId(L"port/xcp/can/host_id").setValue(korr::CanId::make(0x7E0, false));
    // The second argument marks an extended identifier, which shows up below as an additional bit
    // in the response identifier.
    s.settings.canId(L"port/xcp/can/client_id").setValue(korr::CanId::make(0x18DA00F1, true));
    s.settings.canId(L"port/xcp/can/broadcast_id").setValue(korr::CanId::make(0x7DF, false));
    s.settings.boolean(L"port/xcp/can/client_block_mode").setValue(true);
    s.settings.boolean(L"port/xcp/can/block_mode_incremental_can_id").setValue(true);
    s.settings.selectedName().setValue(L"XCP Over CAN: PCAN-USB 1");
    // Cast to the base class shared by the CAN kinds, which is enough to compare the whole
    // settings block at once.
    const auto pcan =
        std::dynamic_pointer_cast<vellora::XcpCanCommsFactory>(txcore::connectFactory(s.settings));
    ASSERT_NE(pcan, nullptr);
    vellora::XcpCanSettings want;
    // A single bit rate key feeds both the nominal and the data rate.
    want.bitRate = want.dataBitRate = 1000000;
    want.commandId = 0x7E0;
    // 0x18DA00F1 plus 0x20000000, the bit that marks an extended identifier. The host identifier
    // becomes the command identifier and the client identifier the response identifier.
    want.responseId = 0x38DA00F1;
    want.broadcastId = 0x7DF;
    // No key written above concerns padding, yet it is expected to be on.
    want.padFrames = 1;
    want.blockMode = 1;
    want.incrementalIds = 1;
    want.channel = 0x52;
    EXPECT_EQ(pcan->settings(), want);
    EXPECT_EQ(pcan->portKind(), vellora::PortKind::XcpCan);
    EXPECT_EQ(pcan->portName(), korr::String(L"XCP Over CAN: PCAN-USB 1"));

    // CAN over UDP: its endpoint; the channel key is not read.
    s.settings.portType(L"port/xcp/can/type").setValue(korr::PortZCanUdp);
    s.settings.integer(L"port/xcp/can/zcanudp_id").setValue(3);
    s.settings.integer(L"port/zcanudp/remote_port").setValue(27000);
    s.settings.integer(L"port/zcanudp/local_port").setValue(27001);
    const auto udp = std::dynamic_pointer_cast<vellora::XcpPortZCanUdpFactory>(
        txcore::connectFactory(s.settings));
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(udp->settings().channel, 0u);
    // The remote host key is absent, so its default is expected, while both port numbers come from
    // the store.
    EXPECT_EQ(udp->host(), "localhost");
    EXPECT_EQ(udp->remotePort(), 27000);
    EXPECT_EQ(udp->localPort(), 27001);

    s.select(korr::PortXcpTCP);
    s.settings.text(L"port/xcp/tcp/host").setValue(L"ecu.example");
    s.settings.integer(L"port/xcp/tcp/port").setValue(5555);
    s.settings.boolean(L"port/xcp/tcp/client_block_mode").setValue(true);
    const auto tcp =
        std::dynamic_pointer_cast<vellora::XcpPortTcpFactory>(txcore::connectFactory(s.settings));
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->settings().host, "ecu.example");
    EXPECT_EQ(tcp->settings().remotePort, 5555);
    EXPECT_EQ(tcp->settings().blockMode, 1u);
    EXPECT_EQ(tcp->portKind(), vellora::PortKind::XcpTcp);

    s.select(korr::PortXcpUDP);
    // A negative port gives 0; wrapping to 16 bits would give 65535.
    s.settings.integer(L"port/xcp/udp/port").setValue(-1);
    const auto xudp =
        std::dynamic_pointer_cast<vellora::XcpPortUdpFactory>(txcore::connectFactory(s.settings));
    ASSERT_NE(xudp, nullptr);
    // The host stored for TCP above must not reach the UDP factory, whose own key is absent.
    EXPECT_EQ(xudp->settings().host, "");
    EXPECT_EQ(xudp->settings().remotePort, 0);
}

TEST(CommsFactories, AFactoryIsASnapshot)
{
    Store s;
    s.select(korr::PortCOM);
    s.settings.comName().setValue(L"/dev/ttyUSB0");
    const auto f = std::static_pointer_cast<KorrCommsFactory>(txcore::connectFactory(s.settings));
    // The store changes after the factory was built: another device, a baud rate and even another
    // selected type. The expectations below still describe the moment of building, with baud 0
    // because no rate was stored then.
    s.settings.comName().setValue(L"/dev/ttyUSB1");
    s.settings.integer(L"port/com/baud").setValue(19200);
    s.select(korr::PortZSB);
    EXPECT_EQ(f->portName(), korr::String(L"/dev/ttyUSB0"));
    EXPECT_EQ(f->baudRate(), 0u);
    EXPECT_EQ(f->portKind(), vellora::PortKind::Com);
}

TEST(CanPortMaker, MakesTheDeviceOfTheKindAndChecksNarrowChannels)
{
    using Maker = txcore::CanPortMaker;
    struct Case
    {
        int kind;
        std::int64_t id;
        bool makes;
        bool throws;
    };
    // Covers channels that fit, channels that must be refused and kinds without a device. 0x151
    // has the low byte 0x51, so a plain cast to a byte would quietly open the channel of the row
    // before it; the maker has to throw instead. The kinds without a device give an empty pointer
    // and no exception.
    const Case cases[] = {
        {korr::PortPCAN, 0x51, true, false},    {korr::PortPCAN, 0x151, false, true},
        {korr::PortKvaserCAN, 2, true, false},  {korr::PortKvaserCAN, -1, false, true},
        {korr::PortPellmarCAN, 7, true, false}, {korr::PortVectorCAN, 1, true, false},
        {korr::PortZCanUdp, 0, true, false},    {korr::PortDebugCAN, 0, false, false},
        {korr::PortNone, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Store s;
        s.select(c.kind);
        // Two keys take part: the selected type picks the factory, and this one picks the device
        // that the maker creates.
        s.settings.portType(L"port/can/type").setValue(c.kind);
        s.settings.canIdKey().setValue(c.id);
        // Obtaining the maker must succeed even for a bad channel, because the number is checked
        // when the maker is called.
        const Maker maker = s.settings.canPortFactory();
        // Building the native factory never calls the maker.
        const auto factory = txcore::korrCommsFactory(s.settings);
        if (c.throws) {
            EXPECT_THROW(maker(), korr::narrow_cast_error);
            // The same exception has to come through the factory's createPort and not turn into a
            // null port.
            EXPECT_THROW(std::static_pointer_cast<KorrCommsFactory>(factory)->createPort(),
                         korr::narrow_cast_error);
            continue;
        }
        const auto port = maker();
        EXPECT_EQ(bool(port), c.makes);
        // A new device at each call.
        if (c.makes) {
            // The first device is still held here, so the second cannot reuse its address and
            // differing pointers do prove two objects.
            EXPECT_NE(maker().get(), port.get());
        }
    }
}

TEST(CanPortFactory, TheLineSetupComesFromTheCanKeys)
{
    Store s;
    s.select(korr::PortPCAN);
    s.settings.selectedName().setValue(L"PCAN-USB 1");
    s.settings.integer(L"port/can/bitrate").setValue(250000);
    s.settings.canId(L"port/can/txid").setValue(korr::CanId::make(0x7E0, false));
    const auto f = std::dynamic_pointer_cast<CanPortFactory>(txcore::korrCommsFactory(s.settings));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->settings().bitRate, 250000u);
    // The receive key is absent, so this is the default: 0x1B58 with the extended-identifier bit
    // 0x20000000. The transmit identifier below is a standard one and has no such bit.
    EXPECT_EQ(f->settings().receiveId, 0x20001B58u);
    EXPECT_EQ(f->settings().transmitId, 0x7E0u);
    EXPECT_EQ(f->portName(), korr::String(L"PCAN-USB 1"));
    EXPECT_EQ(f->portKind(), vellora::PortKind::PCan);
    // "port/can/type" absent: the maker makes nothing, so no adapter.
    EXPECT_EQ(f->createPort(), nullptr);
}

TEST(ConnectFactory, OnlyWithoutAPortThePortSelectionIsAskedOnce)
{
    Store s;
    int asked = 0;
    const auto ask = [&](bool ok, korr::PortType chosen) {
        // Stands in for the port dialog: it counts the call, stores the chosen type on OK and
        // reports whether OK was pressed. The parameters are captured by value because they are
        // gone once the outer lambda returns, while the counter and the store live for the whole
        // test.
        return [&asked, &s, ok, chosen] {
            ++asked;
            if (ok)
                s.select(chosen);
            return ok;
        };
    };
    // No port configured: asked; Cancel gives none.
    s.select(korr::PortNone);
    EXPECT_EQ(txcore::connectFactoryOrSelect(s.settings, ask(false, korr::PortNone)), nullptr);
    EXPECT_EQ(asked, 1);
    // OK: the factory of the port chosen.
    EXPECT_TRUE(is<SerialPortFactory>(
        txcore::connectFactoryOrSelect(s.settings, ask(true, korr::PortCOM))));
    // The COM selection made by this callback stays in the store, which is what lets the next call
    // find a factory without asking.
    EXPECT_EQ(asked, 2);
    // A factory at once: no dialog.
    EXPECT_NE(txcore::connectFactoryOrSelect(s.settings, ask(true, korr::PortCOM)), nullptr);
    EXPECT_EQ(asked, 2);
    // A configured port without a factory (XCP on CAN without an adapter
    // kind): none, not asked.
    s.select(korr::PortXcpCAN);
    // The callback would select COM if it were called, so the null result and the unchanged count
    // together show that it was not.
    EXPECT_EQ(txcore::connectFactoryOrSelect(s.settings, ask(true, korr::PortCOM)), nullptr);
    EXPECT_EQ(asked, 2);
}
