#pragma once
// The comms factory: what the port settings build to open a connection.
// vellora::CommsFactory makes the protocol engine for an owning ECU (each
// engine has its own: KorrCommsFactory for the native engine, the XCP
// factories for the XCP master). A factory is always held by a
// std::shared_ptr and outlives every engine built from it (the engine keeps
// a reference). Factories are created and asked on the main thread and keep
// no mutable state.
#include <memory>

namespace vellora {

class Comms;
class ICommsClient;
class DataListenerRegistry;

// The owner record an engine is built for: its client (the ECU's mediator,
// which must outlive the engine) and the ECU's data listener registry, or
// none.
struct CommsOwner
{
    ICommsClient* client = nullptr;
    DataListenerRegistry* registry = nullptr;
};

class CommsFactory : public std::enable_shared_from_this<CommsFactory>
{
public:
    virtual ~CommsFactory() = default;
    // The protocol engine for the owner.
    virtual std::unique_ptr<Comms> createComms(const CommsOwner& owner) = 0;
};

} // namespace vellora
