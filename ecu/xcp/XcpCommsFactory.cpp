#include "ecu/xcp/XcpCommsFactory.h"

#include "core/ports/CanPortUDP.h"
#include "core/ports/CanPortVectorXL.h"
#include "core/ports/KvaserCanPort.h"
#include "core/ports/PCanPort.h"
#include "core/ports/PellmarCanPort.h"
#include "ecu/xcp/XcpComms.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"

namespace vellora {

std::unique_ptr<Comms> XcpCommsFactory::createComms(const CommsOwner& owner)
{
    auto self = std::static_pointer_cast<XcpCommsFactory>(shared_from_this());
    return std::make_unique<XcpComms>(owner, std::move(self));
}

std::unique_ptr<XcpTransport>
XcpCanCommsFactory::createTransport(std::shared_ptr<korr::CaptureSink> monitor)
{
    korr::RefCountedGuardedPtr<korr::CanPort> port = createCanPort();
    if (!port)
        return nullptr;
    port->setMonitor(std::move(monitor));
    return std::make_unique<XcpTransportCAN>(std::move(port), settings_);
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortPCanFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(
        new korr::PCanPort(static_cast<std::uint8_t>(settings().channel)));
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortKvaserCanFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(
        new korr::KvaserCanPort(static_cast<std::uint8_t>(settings().channel)));
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortPellmarCanFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(new korr::PellmarCanPort(settings().channel));
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortVectorCanFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(new korr::CanPortVectorXL(settings().channel));
}

XcpPortZCanUdpFactory::XcpPortZCanUdpFactory(const XcpCanSettings& settings,
                                             const std::string& host, std::uint16_t remotePort,
                                             std::uint16_t localPort)
    : XcpCanCommsFactory(settings), host_(host), remotePort_(remotePort), localPort_(localPort)
{}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortZCanUdpFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(
        new korr::CanPortUDP(host_, remotePort_, localPort_));
}

std::unique_ptr<XcpTransport>
XcpPortTcpFactory::createTransport(std::shared_ptr<korr::CaptureSink> monitor)
{
    auto transport = std::make_unique<XcpTransportTcp>(settings_);
    transport->setMonitor(std::move(monitor));
    return transport;
}

std::unique_ptr<XcpTransport>
XcpPortUdpFactory::createTransport(std::shared_ptr<korr::CaptureSink> monitor)
{
    auto transport = std::make_unique<XcpTransportUdp>(settings_);
    transport->setMonitor(std::move(monitor));
    return transport;
}

} // namespace vellora
