#include "ecu/comms/ByteStreamAdapter.h"

#include "core/ports/PortBase.h"
#include "ecu/comms/PortStatusMap.h"

#include <chrono>
#include <thread>

namespace vellora::comms {

EcuError ByteStreamAdapter::mapStatus(unsigned status, EcuError direction) const
{
    return mapSerialStatus(status, direction, isPotBox());
}

EcuError ByteStreamAdapter::read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                                 korr::PortCanRunChecker& checker)
{
    got = 0;
    korr::PortBase* port = device();
    if (!port)
        return mapStatus(korr::ErrorNotOpen, ecuerror::kRx);
    return mapStatus(port->readExact(buffer, count, got, checker), ecuerror::kRx);
}

EcuError ByteStreamAdapter::writeBlock(const std::uint8_t* data, std::size_t length,
                                       std::size_t& written)
{
    written = 0;
    korr::PortBase* port = device();
    if (!port)
        return mapStatus(korr::ErrorNotOpen, ecuerror::kTx);
    return mapStatus(port->write(data, length, written), ecuerror::kTx);
}

void ByteStreamAdapter::purge()
{
    if (korr::PortBase* port = device())
        port->purge();
}

void ByteStreamAdapter::wait(unsigned, bool onlyIfPending, korr::PortCanRunChecker& checker)
{
    korr::PortBase* port = device();
    if (!port)
        return;
    port->purge();
    if (onlyIfPending) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (checker.canRun() && port->bytesPending() > 0)
            port->purge();
    } else {
        port->purge();
    }
}

void ByteStreamAdapter::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    if (korr::PortBase* port = device())
        port->setMonitor(std::move(monitor));
}

void ByteStreamAdapter::setMonitorChannel(std::uint16_t channel)
{
    if (korr::PortBase* port = device())
        port->setMonitorChannel(channel);
}

} // namespace vellora::comms
