#pragma once
// vellora::Operation: one command in flight, with its raw reply, decoded data
// and result. Operations are pooled by the engine and reused; "init" makes
// a pooled record fresh for a request. Owned by the engine; touched by the
// thread that holds it in the queue protocol (see KorrComms).
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/Request.h"

#include <cstdint>
#include <vector>

namespace vellora {

struct Operation;

namespace comms {
// Where an operation was filled into (one of the engine's queues): a
// resubmitted operation goes back to its end.
class OperationHome
{
public:
    virtual void pushBack(Operation* operation) = 0;

protected:
    ~OperationHome() = default;
};
} // namespace comms

struct Operation
{
    CommsCommand command;
    // The raw reply of the last send.
    std::vector<std::uint8_t> reply;
    // The decoded reply data.
    comms::SmallBuffer data;
    // 1 ("No command executed") until sent, 0 on success.
    EcuError error = ecuerror::kNoCommandExecuted;
    // When the reply was taken, in microseconds of the engine's clock.
    std::uint64_t timestamp = 0;
    // Read time-out in ms; 0 for the gateway's default.
    std::uint32_t timeout = 0;
    korr::GuardedPtr<Request> owner;
    // The queue it was filled into; a resubmission goes back there.
    comms::OperationHome* homeQueue = nullptr;
    std::int32_t privateA = -1;
    std::uint32_t retryCount = 0;
    std::int32_t privateB = -1;
    std::int32_t privateC = -1;
    // May only be sent while the keep-alive request has confirmed the link.
    std::uint8_t needsConfirmedLink = 1;
    // The port's baud rate when it was last sent (0: never). Before a send, a
    // non-zero rate that differs from the port's switches the port to it.
    std::uint32_t baudRate = 0;

    void init(Request* request, comms::OperationHome* home)
    {
        owner = request;
        homeQueue = home;
        privateA = privateB = privateC = -1;
        retryCount = 0;
        timeout = 0;
        needsConfirmedLink = 1;
        baudRate = 0;
        command.reset();
        reply.clear();
        data.clear();
        timestamp = 0;
        error = ecuerror::kNoCommandExecuted;
    }
};

} // namespace vellora
