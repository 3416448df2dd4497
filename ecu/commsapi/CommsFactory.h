#pragma once
// The comms factory: what the port settings build to open a connection.
// vellora::CommsFactory makes the protocol engine for an owning ECU (each
// engine has its own: KorrCommsFactory for the native engine, the XCP
// factories for the XCP master). A factory is always held by a
// std::shared_ptr and outlives every engine built from it (the engine keeps
// a reference). Factories are created and asked on the main thread and keep
// no mutable state.
#include "ecu/services/EcuServices.h"

#include <memory>
#include <utility>

namespace vellora {

class Comms;
class ICommsClient;
class DataListenerRegistry;

// The owner record an engine is built for: its client (the ECU's mediator,
// which must outlive the engine), the ECU's data listener registry, or none,
// and the ECU's services (null: the defaults), which the engine keeps.
struct CommsOwner
{
    CommsOwner(ICommsClient* client = nullptr, DataListenerRegistry* registry = nullptr,
               EcuServicesPtr services = nullptr)
        : client(client), registry(registry), services(std::move(services))
    {}

    ICommsClient* client;
    DataListenerRegistry* registry;
    EcuServicesPtr services;
};

class CommsFactory : public std::enable_shared_from_this<CommsFactory>
{
public:
    virtual ~CommsFactory() = default;
    // The protocol engine for the owner.
    virtual std::unique_ptr<Comms> createComms(const CommsOwner& owner) = 0;
};

} // namespace vellora
