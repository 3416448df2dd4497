#include "ecu/comms/KorrCommsFactory.h"

#include "ecu/comms/KorrComms.h"

namespace vellora {

KorrCommsFactory::KorrCommsFactory(const korr::String& portName, PortKind portKind,
                                   std::uint32_t baudRate, double timeoutMultiplier,
                                   std::uint32_t deviceSerialNumber)
    : portName_(portName), portKind_(portKind), baudRate_(baudRate),
      timeoutMultiplier_(timeoutMultiplier), deviceSerialNumber_(deviceSerialNumber)
{}

std::unique_ptr<Comms> KorrCommsFactory::createComms(const CommsOwner& owner)
{
    auto self = std::static_pointer_cast<KorrCommsFactory>(shared_from_this());
    return std::make_unique<comms::KorrComms>(owner, std::move(self));
}

} // namespace vellora
