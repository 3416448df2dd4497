#pragma once
// The comms factories of the ports this subsystem adapts: serial (COM),
// pot-box bus, FTDI, libusb and CAN. Each carries the record it hands its
// adapter; the serial-like records start from the line defaults below (8
// data bits, odd parity, one stop bit, no flow control) with the time-outs
// of each kind. Threading as KorrCommsFactory.
#include "core/foundation/base/GuardedObject.h"
#include "core/ports/SerialLineSettings.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/PortAdapterCan.h"

#include <functional>

namespace korr {
class CanPort;
}

namespace vellora::comms {

// The serial record of a COM port: read time-out 150 ms + 10 ms per byte,
// write time-out 40 ms + 3 ms per byte.
korr::SerialLineSettings serialPortSettings(std::uint32_t baudRate);
// As the COM port's, with a read time-out of 40 ms + 3 ms per byte.
korr::SerialLineSettings potBoxPortSettings(std::uint32_t baudRate);
// As the COM port's, with a read multiplier of 3 ms and a write constant of
// 2000 ms.
korr::SerialLineSettings ftdiPortSettings(std::uint32_t baudRate);

class SerialPortFactory : public KorrCommsFactory
{
public:
    SerialPortFactory(const korr::String& name, std::uint32_t baudRate,
                      double timeoutMultiplier = 1.0);
    std::unique_ptr<Port> createPort() override;
    const korr::SerialLineSettings& settings() const { return settings_; }
    // Raise and lower RTS after every write (off as made); COM ports only.
    void setPulseRts(bool on) { settings_.pulseRts = on ? 1 : 0; }

private:
    korr::SerialLineSettings settings_;
};

class ZSBPortFactory : public KorrCommsFactory
{
public:
    ZSBPortFactory(const korr::String& name, std::uint32_t baudRate,
                   double timeoutMultiplier = 1.0);
    std::unique_ptr<Port> createPort() override;
    const korr::SerialLineSettings& settings() const { return settings_; }

private:
    korr::SerialLineSettings settings_;
};

class FtdiPortFactory : public KorrCommsFactory
{
public:
    // `description`: the cable's description in the FTDI device list.
    FtdiPortFactory(const korr::String& description, std::uint32_t baudRate,
                    double timeoutMultiplier = 1.0);
    std::unique_ptr<Port> createPort() override;
    const korr::SerialLineSettings& settings() const { return settings_; }

private:
    korr::SerialLineSettings settings_;
};

class LibUsbPortFactory : public KorrCommsFactory
{
public:
    explicit LibUsbPortFactory(const korr::String& deviceName, double timeoutMultiplier = 1.0);
    std::unique_ptr<Port> createPort() override;
};

// Creates the CAN device port of the selected kind, or nothing for a kind it
// does not know.
using CanDeviceFunction = std::function<korr::RefCountedGuardedPtr<korr::CanPort>()>;

class CanPortFactory : public KorrCommsFactory
{
public:
    // `portKind`: the CAN entry of the port-type list (PCan, PellmarCan,
    // KvaserCan, ZCanUdp, VectorCan).
    CanPortFactory(const korr::String& name, PortKind portKind, CanDeviceFunction device,
                   const CanLinkSettings& settings, double timeoutMultiplier = 1.0);
    // Null when the device function yields nothing.
    std::unique_ptr<Port> createPort() override;
    const CanLinkSettings& settings() const { return settings_; }

private:
    CanDeviceFunction device_;
    CanLinkSettings settings_;
};

} // namespace vellora::comms
