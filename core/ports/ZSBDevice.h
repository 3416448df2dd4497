#pragma once
// The pot-box bus device behind a korr::ZSBPort. Ports reach it only through
// this interface, made by a process-wide factory; until a driver for the bus
// is installed the factory makes none and every open fails with
// kZSBStatusNotOpen.
#include "core/foundation/String.h"
#include "core/ports/SerialLineSettings.h"

#include <functional>
#include <memory>

namespace korr {

// Port status bit: the port is not open, or could not be opened.
inline constexpr int kZSBStatusNotOpen = 0x10000000;

class ZSBDevice
{
public:
    virtual ~ZSBDevice() = default;
    // Opens the named bus: 0, or a port status word.
    virtual int open(const String& name, const SerialLineSettings& settings) = 0;
    // Applies new line settings to the open bus.
    virtual void applySettings(const SerialLineSettings& settings) = 0;
    // Whether the bus is attached and reports itself connected.
    virtual bool isConnected() const = 0;
};

// Makes a device for each open; may give none.
using ZSBDeviceFactory = std::function<std::unique_ptr<ZSBDevice>()>;

// Installs the factory (a driver, or a fake in tests); an empty one removes it.
void setZSBDeviceFactory(ZSBDeviceFactory factory);
std::unique_ptr<ZSBDevice> makeZSBDevice();

} // namespace korr
