#pragma once
// vellora::KorrCommsFactory: the comms factory of the native engine. It
// makes a KorrComms for the owner and, for it, a new unopened Port on every
// open. Created and asked on the main thread; createPort is also called on
// the engine's thread, so factories keep no mutable state.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/PortKind.h"

#include <cstdint>
#include <memory>

namespace vellora {

namespace comms {
class Port;
}

class KorrCommsFactory : public CommsFactory
{
public:
    // The selected port's settings: its name (reported as the port name), its
    // kind in the port-type list, its baud rate, the time-out multiplier and,
    // for Ethernet ECUs, the device's serial number.
    KorrCommsFactory(const korr::String& portName, PortKind portKind, std::uint32_t baudRate,
                     double timeoutMultiplier = 1.0, std::uint32_t deviceSerialNumber = 0);

    // A KorrComms for the owner, sharing this factory. Call only on a factory
    // held by a std::shared_ptr.
    std::unique_ptr<Comms> createComms(const CommsOwner& owner) override;
    // A new, unopened port that the caller owns; null when none can be made.
    virtual std::unique_ptr<comms::Port> createPort() = 0;

    const korr::String& portName() const { return portName_; }
    PortKind portKind() const { return portKind_; }
    std::uint32_t baudRate() const { return baudRate_; }
    double timeoutMultiplier() const { return timeoutMultiplier_; }
    std::uint32_t deviceSerialNumber() const { return deviceSerialNumber_; }

private:
    korr::String portName_;
    PortKind portKind_;
    std::uint32_t baudRate_;
    double timeoutMultiplier_;
    std::uint32_t deviceSerialNumber_;
};

} // namespace vellora
