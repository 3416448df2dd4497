#pragma once
// The XCP comms factories: what the port settings build for an XCP port.
// vellora::XcpCommsFactory makes the XCP engine (XcpComms) for an owning ECU
// and, when that engine connects, a new transport for the comms monitor.
// The CAN factories keep the XCP-on-CAN settings and differ only in the CAN
// device port they open on the settings' channel (PCAN, Kvaser, Pellmar,
// Vector, or CAN over UDP to a host and UDP ports of its own); the TCP and
// UDP factories keep the Ethernet address record.
//
// fromSettings builds the factory of the selected XCP port from the
// "port/xcp/" settings (and "port/zcanudp/" for CAN over UDP); the factory
// keeps the port word the engine hands the mediator with the identity.
//
// A factory is always held by a std::shared_ptr and outlives every engine
// built from it. createTransport may be called on any one thread at a time;
// the factories keep no mutable state after construction.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/PortKind.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportEthernet.h"

#include <cstdint>
#include <string>

namespace korr {
class CanPort;
class ISettings;
} // namespace korr

namespace vellora {

class XcpCommsFactory : public CommsFactory
{
public:
    // An XcpComms for the owner, sharing this factory. Call only on a factory
    // held by a std::shared_ptr.
    std::unique_ptr<Comms> createComms(const CommsOwner& owner) override;
    // A new, closed transport that reports to the monitor; null when the
    // device cannot be made.
    virtual std::unique_ptr<XcpTransport>
    createTransport(std::shared_ptr<korr::CaptureSink> monitor) = 0;

    // The setting that holds the channel of a CAN adapter kind (the kind
    // "port/xcp/can/type" holds: PCan, PellmarCan, KvaserCan, ZCanUdp or
    // VectorCan; "port/xcp/can/pcan_id", "pellmar_id", "kvaser_id",
    // "zcanudp_id", "vector_id"); empty for another kind. The XCP on CAN
    // port panel writes it.
    static korr::String canChannelKey(PortKind kind);

    // The factory of a selected port type (XcpCan, XcpTcp or XcpUdp) from
    // the settings, with that type as its port kind. Null for another type,
    // or a CAN adapter kind that is none of the five.
    //  CAN: "port/xcp/can/type" (the port-type name; absent or no name:
    //  no factory) and the kind's channel key (0),
    //  "port/xcp/can/bitrate" (500000), "port/xcp/can/host_id" (512, the
    //  command identifier), "port/xcp/can/client_id" (768, the response
    //  identifier), "port/xcp/can/broadcast_id" (256),
    //  "port/xcp/can/client_block_mode" (false),
    //  "port/xcp/can/block_mode_incremental_can_id" (false); CAN over UDP
    //  also "port/zcanudp/remote_host" ("localhost"),
    //  "port/zcanudp/remote_port" (26384), "port/zcanudp/local_port" (0).
    //  TCP and UDP: "port/xcp/tcp/host" (""), "port/xcp/tcp/port" (0),
    //  "port/xcp/tcp/client_block_mode" (false), or the same under
    //  "port/xcp/udp/".
    // Values out of their range keep the default.
    static std::shared_ptr<XcpCommsFactory> fromSettings(const korr::ISettings& settings,
                                                         PortKind selectedType);

    // What the engine hands the mediator with the identity as the port
    // kind: the selected port type; None when not set.
    PortKind portKind() const { return portKind_; }
    void setPortKind(PortKind kind) { portKind_ = kind; }

    // The selected port as every comms factory holds it, as the native
    // factories do: its name, its kind, the time-out multiplier (0: none),
    // the baud rate and the device serial number (both 0 for the XCP ports).
    // Not set: empty, None and 0. Set once, before the factory is shared.
    // The XCP engine keeps its own time-outs; it does not scale them.
    void setPortSetup(const korr::String& portName, PortKind kind, double timeoutMultiplier,
                      std::uint32_t baudRate = 0, std::uint32_t deviceSerialNumber = 0);
    const korr::String& portName() const { return portName_; }
    double timeoutMultiplier() const { return timeoutMultiplier_; }
    std::uint32_t baudRate() const { return baudRate_; }
    std::uint32_t deviceSerialNumber() const { return deviceSerialNumber_; }

private:
    korr::String portName_;
    PortKind portKind_ = PortKind::None;
    double timeoutMultiplier_ = 0.0;
    std::uint32_t baudRate_ = 0;
    std::uint32_t deviceSerialNumber_ = 0;
};

class XcpCanCommsFactory : public XcpCommsFactory
{
public:
    explicit XcpCanCommsFactory(const XcpCanSettings& settings) : settings_(settings) {}

    // The CAN device port, given the monitor and wrapped with a copy of the
    // settings.
    std::unique_ptr<XcpTransport>
    createTransport(std::shared_ptr<korr::CaptureSink> monitor) override;
    const XcpCanSettings& settings() const { return settings_; }

protected:
    // A new, closed CAN device port on the settings' channel.
    virtual korr::RefCountedGuardedPtr<korr::CanPort> createCanPort() = 0;

private:
    XcpCanSettings settings_;
};

class XcpPortPCanFactory : public XcpCanCommsFactory
{
public:
    using XcpCanCommsFactory::XcpCanCommsFactory;

protected:
    korr::RefCountedGuardedPtr<korr::CanPort> createCanPort() override;
};

class XcpPortKvaserCanFactory : public XcpCanCommsFactory
{
public:
    using XcpCanCommsFactory::XcpCanCommsFactory;

protected:
    korr::RefCountedGuardedPtr<korr::CanPort> createCanPort() override;
};

class XcpPortPellmarCanFactory : public XcpCanCommsFactory
{
public:
    using XcpCanCommsFactory::XcpCanCommsFactory;

protected:
    korr::RefCountedGuardedPtr<korr::CanPort> createCanPort() override;
};

class XcpPortVectorCanFactory : public XcpCanCommsFactory
{
public:
    using XcpCanCommsFactory::XcpCanCommsFactory;

protected:
    korr::RefCountedGuardedPtr<korr::CanPort> createCanPort() override;
};

// CAN over UDP: the frames travel as datagrams to a host and port; the
// settings' channel is not used.
class XcpPortZCanUdpFactory : public XcpCanCommsFactory
{
public:
    XcpPortZCanUdpFactory(const XcpCanSettings& settings, const std::string& host,
                          std::uint16_t remotePort, std::uint16_t localPort);

    const std::string& host() const { return host_; }
    std::uint16_t remotePort() const { return remotePort_; }
    std::uint16_t localPort() const { return localPort_; }

protected:
    korr::RefCountedGuardedPtr<korr::CanPort> createCanPort() override;

private:
    std::string host_;
    std::uint16_t remotePort_;
    std::uint16_t localPort_;
};

class XcpPortTcpFactory : public XcpCommsFactory
{
public:
    explicit XcpPortTcpFactory(const XcpEthernetSettings& settings) : settings_(settings) {}
    std::unique_ptr<XcpTransport>
    createTransport(std::shared_ptr<korr::CaptureSink> monitor) override;
    const XcpEthernetSettings& settings() const { return settings_; }

private:
    XcpEthernetSettings settings_;
};

class XcpPortUdpFactory : public XcpCommsFactory
{
public:
    explicit XcpPortUdpFactory(const XcpEthernetSettings& settings) : settings_(settings) {}
    std::unique_ptr<XcpTransport>
    createTransport(std::shared_ptr<korr::CaptureSink> monitor) override;
    const XcpEthernetSettings& settings() const { return settings_; }

private:
    XcpEthernetSettings settings_;
};

} // namespace vellora
