#include "ecu/xcp/XcpComms.h"

#include "core/foundation/base/Logger.h"
#include "ecu/comms/IEcuMediator.h"
#include "ecu/definition/Vdf.h"
#include "ecu/xcp/XcpCommsFactory.h"

namespace vellora {
namespace {
constexpr EcuError kXcpAlreadyInProgress = 10;
constexpr std::int32_t kXcpProtocolKind = 2;
} // namespace

XcpComms::XcpComms(const CommsOwner& owner, std::shared_ptr<XcpCommsFactory> factory)
    : owner_(owner), factory_(std::move(factory)),
      protocolRecord_(protocolSpecForKind(kXcpProtocolKind))
{
    if (owner_.client)
        monitor_ = owner_.client->commsMonitor();
}

XcpComms::~XcpComms()
{
    try {
        disconnect(1);
    } catch (...) {
        korr::logging::logError("XcpComms: exception during disconnect");
    }
}

EcuError XcpComms::connect()
{
    if (transport_)
        return kXcpAlreadyInProgress;
    transport_ = factory_->createTransport(monitor_);
    if (!transport_)
        return ecuerror::kInvalidPort;
    std::uint32_t state = state_ | kStateRunning;
    if (definition_)
        state |= kStateDefinition;
    applyState(state);
    return 0;
}

void XcpComms::disconnect(int how)
{
    if (!transport_ || how != 1)
        return;
    transport_->close();
    transport_.reset();
    applyState(0);
}

void XcpComms::onEcuDefinitionLoaded(Vdf* definition)
{
    definition_ = korr::GuardedPtr<Vdf>(definition);
    if (!transport_)
        return;
    applyState(definition ? (state_ | kStateDefinition) : (state_ & ~kStateDefinition));
}

void XcpComms::applyState(std::uint32_t state)
{
    if (state == state_)
        return;
    const bool wasRunning = (state_ & kStateRunning) != 0;
    state_ = state;
    publishedStatus_ = state;
    IEcuMediator* client = owner_.client;
    if (client)
        client->onCommsStatusFlags(state);
    if (wasRunning && !(state & kStateRunning)) {
        korr::logging::logInfo("XcpComms::onDisconnected");
        if (client) {
            client->onStatusMessage(0, korr::String(korr::translate("Disconnected")), CommsMsgInfo);
            client->onCommsStatus(0, ecuerror::kDisconnected);
        }
    }
}

} // namespace vellora
