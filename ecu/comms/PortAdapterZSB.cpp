#include "ecu/comms/PortAdapterZSB.h"

#include "core/ports/ZSBDevice.h"
#include "core/ports/ZSBPortRegistry.h"

namespace vellora::comms {

PortAdapterZSB::PortAdapterZSB(const korr::String& name, const korr::SerialLineSettings& settings)
    : name_(name), settings_(settings)
{}

PortAdapterZSB::~PortAdapterZSB()
{
    close();
}

korr::PortBase* PortAdapterZSB::device()
{
    return port_.get();
}

EcuError PortAdapterZSB::open()
{
    close();
    int status = 0;
    port_ = korr::ZSBPortRegistry::acquirePort(name_, settings_, status);
    if (!port_.get()) {
        port_.reset();
        return mapStatus(status != 0 ? unsigned(status) : unsigned(korr::kZSBStatusNotOpen), 0);
    }
    port_->setMonitorChannel(10);
    if (monitor_)
        port_->setMonitor(monitor_);
    return mapStatus(unsigned(status), 0);
}

EcuError PortAdapterZSB::close()
{
    if (port_.get()) {
        port_.reset();
        korr::ZSBPortRegistry::pruneUnusedPorts();
    }
    return 0;
}

void PortAdapterZSB::wait(unsigned milliseconds, bool onlyIfPending,
                          korr::PortCanRunChecker& checker)
{
    korr::ZSBPort* port = port_.get();
    if (!port)
        return;
    if (onlyIfPending)
        port->waitIfPending(milliseconds, checker);
    else
        port->wait(port->monitorChannel(), milliseconds, checker);
}

void PortAdapterZSB::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    monitor_ = std::move(monitor);
    if (korr::ZSBPort* port = port_.get())
        port->setMonitor(monitor_);
}

bool PortAdapterZSB::isPresent()
{
    for (const korr::String& serial : korr::potBoxSerials())
        if (serial == name_)
            return true;
    return false;
}

void PortAdapterZSB::setTimeout(unsigned milliseconds)
{
    settings_.readTimeoutConstant = milliseconds;
    if (korr::ZSBPort* port = port_.get())
        port->setTimeout(milliseconds);
}

void PortAdapterZSB::setBaudRate(std::uint32_t bitsPerSecond)
{
    settings_.baudRate = bitsPerSecond;
    if (korr::ZSBPort* port = port_.get())
        port->setSettings(settings_);
}

} // namespace vellora::comms
