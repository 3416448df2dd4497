#include "ecu/comms/PortFactories.h"

#include "core/ports/CanPort.h"
#include "ecu/comms/PortAdapterFtdi.h"
#include "ecu/comms/PortAdapterLibUsb.h"
#include "ecu/comms/PortAdapterSerial.h"
#include "ecu/comms/PortAdapterZSB.h"

namespace vellora::comms {

korr::SerialLineSettings serialPortSettings(std::uint32_t baudRate)
{
    korr::SerialLineSettings s;
    s.baudRate = baudRate;
    s.dataBits = 3; // 8 bits
    s.parity = 1;   // odd
    s.stopBits = 0;
    s.flowControl = 0;
    s.readTimeoutConstant = 150;
    s.readTimeoutMultiplier = 10;
    s.writeTimeoutConstant = 40;
    s.writeTimeoutMultiplier = 3;
    s.pulseRts = 0;
    return s;
}

korr::SerialLineSettings potBoxPortSettings(std::uint32_t baudRate)
{
    korr::SerialLineSettings s = serialPortSettings(baudRate);
    s.readTimeoutConstant = 40;
    s.readTimeoutMultiplier = 3;
    return s;
}

korr::SerialLineSettings ftdiPortSettings(std::uint32_t baudRate)
{
    korr::SerialLineSettings s = serialPortSettings(baudRate);
    s.readTimeoutMultiplier = 3;
    s.writeTimeoutConstant = 2000;
    return s;
}

SerialPortFactory::SerialPortFactory(const korr::String& name, std::uint32_t baudRate,
                                     double timeoutMultiplier)
    : KorrCommsFactory(name, PortKind::Com, baudRate, timeoutMultiplier),
      settings_(serialPortSettings(baudRate))
{}

std::unique_ptr<Port> SerialPortFactory::createPort()
{
    return std::make_unique<PortAdapterSerial>(portName(), settings_);
}

ZSBPortFactory::ZSBPortFactory(const korr::String& name, std::uint32_t baudRate,
                               double timeoutMultiplier)
    : KorrCommsFactory(name, PortKind::Zsb, baudRate, timeoutMultiplier),
      settings_(potBoxPortSettings(baudRate))
{}

std::unique_ptr<Port> ZSBPortFactory::createPort()
{
    return std::make_unique<PortAdapterZSB>(portName(), settings_);
}

FtdiPortFactory::FtdiPortFactory(const korr::String& description, std::uint32_t baudRate,
                                 double timeoutMultiplier)
    : KorrCommsFactory(description, PortKind::Ftdi, baudRate, timeoutMultiplier),
      settings_(ftdiPortSettings(baudRate))
{}

std::unique_ptr<Port> FtdiPortFactory::createPort()
{
    return std::make_unique<PortAdapterFtdi>(portName(), settings_);
}

LibUsbPortFactory::LibUsbPortFactory(const korr::String& deviceName, double timeoutMultiplier)
    : KorrCommsFactory(deviceName, PortKind::Usb, 0, timeoutMultiplier)
{}

std::unique_ptr<Port> LibUsbPortFactory::createPort()
{
    return std::make_unique<PortAdapterLibUsb>(portName());
}

CanPortFactory::CanPortFactory(const korr::String& name, PortKind portKind,
                               CanDeviceFunction device, const CanLinkSettings& settings,
                               double timeoutMultiplier)
    : KorrCommsFactory(name, portKind, 0, timeoutMultiplier), device_(std::move(device)),
      settings_(settings)
{}

std::unique_ptr<Port> CanPortFactory::createPort()
{
    if (!device_)
        return nullptr;
    korr::RefCountedGuardedPtr<korr::CanPort> port = device_();
    if (!port)
        return nullptr;
    return std::make_unique<PortAdapterCan>(std::move(port), settings_);
}

} // namespace vellora::comms
