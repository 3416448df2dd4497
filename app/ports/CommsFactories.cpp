/*
 * Turns the stored port settings into the factory that opens the connection. connectFactory picks
 * the branch by the selected port type: the simulator directly, the XCP types through
 * xcpCommsFactory, the listed others through korrCommsFactory. connectFactoryOrSelect wraps it and
 * may ask for a port once. Nothing is opened here, and a null result means that the settings lead
 * to no factory.
 */
#include "app/ports/CommsFactories.h"

#include "app/ports/PortSettings.h"
#include "app/simulator/EcuSimPortFactory.h"
#include "ecu/comms/PortAdapterHID.h"
#include "ecu/comms/PortFactories.h"
#include "ecu/comms/ZEthernetPortFactory.h"
#include "ecu/xcp/XcpCommsFactory.h"

#include <cstdint>
#include <limits>

namespace txcore {
namespace {

using vellora::PortKind;

// A stored number within the target's range, else the key's default.
template <class T>
T ranged(const IntSetting& key)
{
    // The test runs in 64 bits before narrowing. A stored 70000 read as a 16-bit number would
    // otherwise turn silently into 4464; here it gives the default.
    const std::int64_t v = key.value();
    static_assert(sizeof(T) < sizeof(std::int64_t), "the range is tested in 64 bits");
    if (v < std::int64_t(std::numeric_limits<T>::min()) ||
        v > std::int64_t(std::numeric_limits<T>::max()))
        return T(key.defaultValue());
    return T(v);
}

std::uint32_t word(const CanIdSetting& key)
{
    return key.value().value();
}

// A host text; an empty one names no host, so the key's default serves (as
// the Ethernet and XCP readers of the settings do).
korr::String hostOf(const TextSetting& key)
{
    korr::String host = key.value();
    return host.empty() ? key.defaultValue() : host;
}

vellora::ZEthernetSettings ethernetSettings(const PortSettings& s)
{
    vellora::ZEthernetSettings e;
    e.host = hostOf(s.zethernetHost());
    const IntSetting port = s.integer(portkey::ZethernetPort);
    // Zero and negative numbers go to the default here, because the range check alone would let 0
    // through as a valid 16-bit value. Numbers above 65535 reach the default inside ranged.
    e.port = port.value() > 0 ? ranged<std::uint16_t>(port) : std::uint16_t(port.defaultValue());
    e.timeoutAdjust = ranged<std::int32_t>(s.integer(portkey::ZethernetTimeoutAdjust));
    e.serialNumber = ranged<std::uint32_t>(s.integer(portkey::ZethernetSerial));
    return e;
}

} // namespace

// Builds the factory for the port types that do not use XCP; types without a case here give null.
// The setup is a local copy, so changing its baud rate does not touch the stored settings.
std::shared_ptr<vellora::CommsFactory> korrCommsFactory(const PortSettings& s)
{
    using namespace vellora::comms;
    PortSetup setup = s.portSetup();
    const double multiplier = setup.timeoutMultiplier;
    switch (setup.type) {
    case korr::PortCOM: {
        setup.baudRate = ranged<std::uint32_t>(s.integer(portkey::ComBaud));
        auto f =
            std::make_shared<SerialPortFactory>(s.comName().value(), setup.baudRate, multiplier);
        f->setPulseRts(s.boolean(portkey::PulseRts).value());
        return f;
    }
    case korr::PortZSB:
        setup.baudRate = ranged<std::uint32_t>(s.integer(portkey::ZsbBaud));
        return std::make_shared<ZSBPortFactory>(s.zsbSerial().value(), setup.baudRate, multiplier);
    case korr::PortUSB:
        return std::make_shared<LibUsbPortFactory>(s.text(portkey::LibusbName).value(), multiplier);
    case korr::PortFTDI:
        setup.baudRate = ranged<std::uint32_t>(s.integer(portkey::FtdiBaud));
        return std::make_shared<FtdiPortFactory>(s.text(portkey::FtdiSerial).value(),
                                                 setup.baudRate, multiplier);
    case korr::PortHID:
        setup.baudRate = ranged<std::uint32_t>(s.integer(portkey::FtdiBaud));
        return std::make_shared<HidPortFactory>(s.text(portkey::HidusbPath).value(), multiplier,
                                                setup.baudRate);
    // The CAN adapters share one factory class. The adapter kind travels as a number cast to
    // PortKind, so the values of the two enumerations must stay equal, and the link carries the
    // bit rate and both identifiers.
    case korr::PortPCAN:
    case korr::PortPellmarCAN:
    case korr::PortKvaserCAN:
    case korr::PortZCanUdp:
    case korr::PortVectorCAN: {
        const CanSetup can = s.canSetup();
        CanLinkSettings link;
        link.bitRate = can.bitRate;
        link.receiveId = can.receiveId.value();
        link.transmitId = can.transmitId.value();
        return std::make_shared<CanPortFactory>(setup.name, PortKind(setup.type),
                                                s.canPortFactory(), link, multiplier);
    }
    case korr::PortEthernet: {
        const vellora::ZEthernetSettings e = ethernetSettings(s);
        setup.ethernetSerial = e.serialNumber;
        return std::make_shared<vellora::ZEthernetPortFactory>(e, multiplier);
    }
    default:
        return nullptr;
    }
}

// Expects one of the three XCP types: whatever is neither TCP nor UDP is handled as XCP on CAN, so
// callers must filter the type first.
std::shared_ptr<vellora::CommsFactory> xcpCommsFactory(const PortSettings& s)
{
    const PortSetup setup = s.portSetup();
    std::shared_ptr<vellora::XcpCommsFactory> factory;
    if (setup.type == korr::PortXcpTCP || setup.type == korr::PortXcpUDP) {
        // TCP and UDP have separate keys for host, port and block mode, and this flag picks the
        // set as well as the factory class.
        const bool tcp = setup.type == korr::PortXcpTCP;
        vellora::XcpEthernetSettings address;
        address.host = (tcp ? s.xcpTcpHost() : s.xcpUdpHost()).value().toUtf8();
        address.remotePort =
            ranged<std::uint16_t>(s.integer(tcp ? portkey::XcpTcpPort : portkey::XcpUdpPort));
        address.blockMode =
            s.boolean(tcp ? portkey::XcpTcpClientBlockMode : portkey::XcpUdpClientBlockMode).value()
                ? 1
                : 0;
        if (tcp)
            factory = std::make_shared<vellora::XcpPortTcpFactory>(address);
        else
            factory = std::make_shared<vellora::XcpPortUdpFactory>(address);
    } else {
        // This is the adapter that carries XCP, a setting of its own; setup.type remains XCP on
        // CAN.
        const PortType kind = s.portType(portkey::XcpCanType).value();
        vellora::XcpCanSettings can;
        can.bitRate = ranged<std::uint32_t>(s.integer(portkey::XcpCanBitrate));
        // The data phase uses the same rate as the rest of the frame.
        can.dataBitRate = can.bitRate;
        can.padFrames = 1;
        can.commandId = word(s.canId(portkey::XcpCanHostId));
        can.responseId = word(s.canId(portkey::XcpCanClientId));
        can.broadcastId = word(s.canId(portkey::XcpCanBroadcastId));
        can.blockMode = s.boolean(portkey::XcpCanClientBlockMode).value() ? 1 : 0;
        can.incrementalIds = s.boolean(portkey::XcpCanIncrementalIds).value() ? 1 : 0;
        // The UDP adapter is reached by host and ports instead of a channel, so no channel key is
        // read for it.
        if (kind != korr::PortZCanUdp)
            can.channel = ranged<std::uint32_t>(s.xcpCanIdKeyOf(kind));
        switch (kind) {
        case korr::PortPCAN:
            factory = std::make_shared<vellora::XcpPortPCanFactory>(can);
            break;
        case korr::PortPellmarCAN:
            factory = std::make_shared<vellora::XcpPortPellmarCanFactory>(can);
            break;
        case korr::PortKvaserCAN:
            factory = std::make_shared<vellora::XcpPortKvaserCanFactory>(can);
            break;
        case korr::PortVectorCAN:
            factory = std::make_shared<vellora::XcpPortVectorCanFactory>(can);
            break;
        case korr::PortZCanUdp:
            factory = std::make_shared<vellora::XcpPortZCanUdpFactory>(
                can, hostOf(s.zcanudpRemoteHost()).toUtf8(),
                ranged<std::uint16_t>(s.integer(portkey::ZcanudpRemotePort)),
                ranged<std::uint16_t>(s.integer(portkey::ZcanudpLocalPort)));
            break;
        // Leaving here keeps the call below the switch from using an empty factory.
        default:
            return nullptr;
        }
    }
    // Common to all XCP factories; the kind passed on is the XCP type, not the CAN adapter under
    // it.
    factory->setPortSetup(setup.name, PortKind(setup.type), setup.timeoutMultiplier, setup.baudRate,
                          setup.ethernetSerial);
    return factory;
}

// Maps the selected port type to its factory; types not listed, such as PortNone, give null.
std::shared_ptr<vellora::CommsFactory> connectFactory(const PortSettings& s)
{
    const PortType type = s.selectedType().value();
    switch (type) {
    case korr::PortSimulator: {
        const PortSetup setup = s.portSetup();
        return std::make_shared<EcuSimPortFactory>(setup.name, setup.baudRate,
                                                   setup.timeoutMultiplier);
    }
    case korr::PortXcpCAN:
        // Without an adapter there is nothing to build, and returning now avoids asking for the
        // channel key of no adapter.
        if (s.portType(portkey::XcpCanType).value() == korr::PortNone)
            return nullptr;
        return xcpCommsFactory(s);
    case korr::PortXcpTCP:
    case korr::PortXcpUDP:
        return xcpCommsFactory(s);
    case korr::PortCOM:
    case korr::PortZSB:
    case korr::PortUSB:
    case korr::PortFTDI:
    case korr::PortHID:
    case korr::PortPCAN:
    case korr::PortEthernet:
    case korr::PortPellmarCAN:
    case korr::PortZCanUdp:
        return korrCommsFactory(s);
    default:
        return nullptr;
    }
}

// Tries the stored settings first and calls selectPort only if that fails and no port is set. For
// example, a first start with no port asks the user, while a later start with a chosen port does
// not.
std::shared_ptr<vellora::CommsFactory>
connectFactoryOrSelect(const PortSettings& settings, const std::function<bool()>& selectPort)
{
    if (auto factory = connectFactory(settings))
        return factory;
    // Only when no port is configured at all: a configured port that gives
    // no factory (an adapter kind this system cannot drive) fails the
    // connect with its own error instead of asking again at every connect.
    if (settings.selectedType().value() != korr::PortNone)
        return nullptr;
    // An empty function and an answer of false both end the attempt with null.
    if (!selectPort || !selectPort())
        return nullptr;
    // The choice must have been stored where this same settings object reads it. There is no
    // second question if it still gives no factory.
    return connectFactory(settings);
}

} // namespace txcore
