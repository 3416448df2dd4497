#pragma once
// vellora::comms::KorrCommsSender: the send step of the native engine's
// thread. One exchange from the head of a queue: reads and writes batched
// into one frame where the port allows (at most 64 request and 64 reply
// bytes, one baud rate, no two commands on the same place), anything else
// alone; then each owner's judgement (threadNotify: retry, or drop the rest
// of the queue), the time stamp and baud rate of the exchange, and the move
// to the done queue. An operation that needs a confirmed link goes after
// the keep-alive request's while the link is not confirmed. The sender owns
// the engine's clock of the time stamps (milliseconds since construction).
//
// The engine's thread only; it holds the send lock for the whole send and
// the queue lock only while it looks at or moves operations.
#include "ecu/comms/KorrCommsLocks.h"
#include "ecu/comms/OperationQueue.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/EcuError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vellora::comms {

class ComokRequest;
class Gateway;
class KorrCommsQueues;

class KorrCommsSender
{
public:
    KorrCommsSender(KorrCommsLocks& locks, Gateway& gateway, KorrCommsQueues& queues,
                    ComokRequest& keepAlive);
    KorrCommsSender(const KorrCommsSender&) = delete;
    KorrCommsSender& operator=(const KorrCommsSender&) = delete;

    // One exchange from the queue (batched when `batching` and the gateway
    // batches); `last`, when given, receives the command sent alone. Answers
    // kNoCommandExecuted when the queue is empty.
    EcuError send(OperationQueue& queue, CommsCommand* last, bool batching);

private:
    EcuError sendBatch(OperationQueue& queue, CommsCommand* last, std::size_t limit);
    EcuError sendSingle(OperationQueue& queue, CommsCommand* last);
    EcuError singleTransaction(Operation& op);
    std::uint64_t engineMs() const;

    KorrCommsLocks& locks_;
    Gateway& gateway_;
    KorrCommsQueues& queues_;
    ComokRequest& keepAlive_;
    const std::chrono::steady_clock::time_point start_;
};

} // namespace vellora::comms
