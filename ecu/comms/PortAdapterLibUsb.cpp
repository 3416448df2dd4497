#include "ecu/comms/PortAdapterLibUsb.h"

#include "core/ports/LibUsbPort.h"

#include <mutex>

namespace vellora::comms {

PortAdapterLibUsb::PortAdapterLibUsb(const korr::String& deviceName)
    : name_(deviceName), port_(std::make_unique<korr::LibUsbPort>())
{
    port_->setMonitorChannel(10);
}

PortAdapterLibUsb::~PortAdapterLibUsb() = default;

korr::PortBase* PortAdapterLibUsb::device()
{
    return port_.get();
}

EcuError PortAdapterLibUsb::open()
{
    // A bus rescan once per program run, before the first open.
    static std::once_flag rescanned;
    std::call_once(rescanned, [] { (void)korr::LibUsbPort::deviceList(); });
    for (const korr::LibUsbDeviceEntry& entry : korr::LibUsbPort::deviceList())
        if (entry.name == name_)
            return mapStatus(port_->open(name_), 0);
    return ecuerror::kInvalidPort;
}

EcuError PortAdapterLibUsb::close()
{
    port_->close();
    return 0;
}

bool PortAdapterLibUsb::isPresent()
{
    return port_->isPresent();
}

void PortAdapterLibUsb::setTimeout(unsigned milliseconds)
{
    port_->setTimeout(milliseconds);
}

unsigned PortAdapterLibUsb::timeout()
{
    return port_->timeout();
}

} // namespace vellora::comms
