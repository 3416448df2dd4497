#pragma once
// The XCP comms factories: what the port settings build for an XCP port.
// vellora::XcpCommsFactory makes the XCP engine (XcpComms) for an owning ECU
// and, when that engine connects, a new transport for the comms monitor.
// The CAN factories keep the XCP-on-CAN settings and differ only in the CAN
// device port they open on the settings' channel (PCAN, Kvaser, Pellmar,
// Vector, or CAN over UDP to a host and UDP ports of its own); the TCP and
// UDP factories keep the Ethernet address record.
//
// A factory is always held by a std::shared_ptr and outlives every engine
// built from it. createTransport may be called on any one thread at a time;
// the factories keep no mutable state.
#include "ecu/comms/CommsFactory.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "ecu/xcp/XcpTransportEthernet.h"

#include <string>

namespace korr {
class CanPort;
}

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
