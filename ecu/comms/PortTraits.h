#pragma once
// vellora::comms::PortTraits: what a port is, as opposed to what it does:
// the facts that stay the same for the port's whole life. Each port adapter
// answers one value (Port::traits); the gateway and the engine read it after
// every open.
#include "ecu/commsapi/PortKind.h"

#include <cstdint>

namespace vellora::comms {

struct PortTraits
{
    // "COM", "FTDI", "LIBUSB", "PCAN", "HID", "Ethernet", ...
    const char* typeName = "";
    // The entry of the port-type list the port reports.
    PortKind kind = PortKind::Com;
    // True for the libusb and HID adapters.
    bool usbDevice = false;
    // Several requests may travel in one exchange.
    bool batching = false;
    // Block transfers run in their fast mode.
    bool fastBlockTransfer = false;
    // A device-specific number the engine keeps beside the flags (the
    // streaming window of block transfers); 0 for every adapter here.
    int deviceValue = 0;
    // The largest payload of one link frame; 0 for no limit.
    std::uint32_t maxFrameSize = 0;
};

} // namespace vellora::comms
