#pragma once
// The comms factories: what the port settings build to open a connection.
// vellora::CommsFactory makes the protocol engine for an owning ECU;
// vellora::KorrCommsFactory makes this subsystem's engine (KorrComms) and,
// for it, a new unopened Port on every open. A factory is always held by a
// std::shared_ptr and outlives every engine built from it (the engine keeps
// a reference). Factories are created and asked on the main thread; createPort
// is also called on the engine's thread, so factories keep no mutable state.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>

namespace vellora {

class Comms;
class IEcuMediator;
class DataListenerRegistry;

namespace comms {
class Port;
}

// The owner record an engine is built for: its client (the ECU's mediator,
// which must outlive the engine) and the ECU's data listener registry, or
// none.
struct CommsOwner
{
    IEcuMediator* client = nullptr;
    DataListenerRegistry* registry = nullptr;
};

class CommsFactory : public std::enable_shared_from_this<CommsFactory>
{
public:
    virtual ~CommsFactory() = default;
    // The protocol engine for the owner.
    virtual std::unique_ptr<Comms> createComms(const CommsOwner& owner) = 0;
};

class KorrCommsFactory : public CommsFactory
{
public:
    // The selected port's settings: its name (reported as the port name), its
    // kind in the port-type list, its baud rate, the time-out multiplier and,
    // for Ethernet ECUs, the device's serial number.
    KorrCommsFactory(const korr::String& portName, int portKind, std::uint32_t baudRate,
                     double timeoutMultiplier = 1.0, std::uint32_t deviceSerialNumber = 0);

    // A KorrComms for the owner, sharing this factory. Call only on a factory
    // held by a std::shared_ptr.
    std::unique_ptr<Comms> createComms(const CommsOwner& owner) override;
    // A new, unopened port that the caller owns; null when none can be made.
    virtual std::unique_ptr<comms::Port> createPort() = 0;

    const korr::String& portName() const { return portName_; }
    int portKind() const { return portKind_; }
    std::uint32_t baudRate() const { return baudRate_; }
    double timeoutMultiplier() const { return timeoutMultiplier_; }
    std::uint32_t deviceSerialNumber() const { return deviceSerialNumber_; }

private:
    korr::String portName_;
    int portKind_;
    std::uint32_t baudRate_;
    double timeoutMultiplier_;
    std::uint32_t deviceSerialNumber_;
};

} // namespace vellora
