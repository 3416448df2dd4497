/*
 * Carries out one exchange from the head of a queue and settles its operations. send() picks the
 * queue, the batch or single path talks to the gateway, the owners judge the outcome, and settled
 * operations move to the done queue while retried ones keep their place. The send lock is held
 * throughout, which keeps the nodes valid while the queue lock is released for the exchange
 * itself. The queue lock is taken after the send lock, and callers must hold neither.
 */
#include "ecu/comms/KorrCommsSender.h"

#include "ecu/comms/ComokRequest.h"
#include "ecu/comms/Gateway.h"
#include "ecu/comms/KorrCommsQueues.h"

#include <array>

namespace vellora::comms {
namespace {

// Both limits apply to the sums over a whole batch, and a sum of exactly 64 still fits.
constexpr std::size_t kBatchRequestBytes = 64;
constexpr std::size_t kBatchReplyBytes = 64;
constexpr std::uint64_t kSlowSendMs = 800;

} // namespace

KorrCommsSender::KorrCommsSender(KorrCommsLocks& locks, Gateway& gateway, KorrCommsQueues& queues,
                                 ComokRequest& keepAlive)
    : locks_(locks), gateway_(gateway), queues_(queues), keepAlive_(keepAlive),
      start_(std::chrono::steady_clock::now())
{}

std::uint64_t KorrCommsSender::engineMs() const
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start_)
                             .count());
}

// A local command never reaches the port: its owner executes it, with the operation's time-out set
// on the gateway beforehand. If the owner is gone the operation ends with kNotSupported.
EcuError KorrCommsSender::singleTransaction(Operation& op)
{
    if (op.command.code == commscode::kLocal) {
        gateway_.setTimeout(op.timeout);
        Request* owner = op.owner.get();
        op.error = owner ? owner->executeLocal(op) : ecuerror::kNotSupported;
        return op.error;
    }
    return gateway_.transact(op, op.timeout);
}

EcuError KorrCommsSender::send(OperationQueue& q, CommsCommand* last, bool batching)
{
    std::lock_guard sendGuard(locks_.send);
    OperationQueue* target = &q;
    if (&q != &queues_.queue(CommsQueue::KeepAlive)) {
        std::lock_guard guard(locks_.queue);
        const Operation* head = q.front();
        // The operation stays at the head of its own queue; this call sends from the keep-alive
        // queue instead, and answers kNoCommandExecuted if that is empty.
        if (head && head->needsConfirmedLink && !keepAlive_.isConfirmed())
            target = &queues_.queue(CommsQueue::KeepAlive);
    }
    // With a limit of 1 the batch path still runs, but takes just the head.
    if (batching)
        return sendBatch(*target, last, gateway_.batching() ? Gateway::kMaxBatch : 1);
    return sendSingle(*target, last);
}

EcuError KorrCommsSender::sendBatch(OperationQueue& q, CommsCommand* last, std::size_t limit)
{
    std::array<OperationNode*, Gateway::kMaxBatch> batch{};
    std::array<Operation*, Gateway::kMaxBatch> ops{};
    std::size_t count = 0;
    {
        // The lock covers the gathering only, so the main thread can go on adding operations
        // during the exchange.
        std::lock_guard guard(locks_.queue);
        const ProtocolSpec& protocolRecord = gateway_.protocolSpec();
        const IProtocol& protocol = gateway_.protocol();
        std::size_t requestBytes = 0, replyBytes = 0;
        for (OperationNode* node = q.head(); node && count < limit; node = node->next) {
            const Operation& op = *node->op;
            if (count > 0 && op.baudRate != batch[count - 1]->op->baudRate)
                break;
            const bool batchable =
                (op.command.code == commscode::kRead || op.command.code == commscode::kWrite) &&
                op.command.isBatchable();
            if (!batchable) {
                // A command that cannot be batched goes alone when it is the head; otherwise it
                // closes the batch and becomes the head for a later send.
                if (count == 0)
                    batch[count++] = node;
                break;
            }
            bool samePlace = false;
            for (std::size_t i = 0; i < count; ++i)
                samePlace = samePlace || batch[i]->op->command.samePlace(op.command);
            if (samePlace)
                break;
            const std::size_t request =
                protocol.requestLength(protocolRecord, op.command, op.command.data.size());
            const std::size_t reply = protocol.replyLength(protocolRecord, op.command);
            // With 50 request bytes gathered, a command of 20 would make 70 and is left for the
            // next exchange. A first command that is over the limit by itself is still sent,
            // alone, or it would block the queue.
            if (requestBytes + request > kBatchRequestBytes ||
                replyBytes + reply > kBatchReplyBytes) {
                if (count == 0)
                    batch[count++] = node;
                break;
            }
            requestBytes += request;
            replyBytes += reply;
            batch[count++] = node;
        }
    }
    if (count == 0)
        return ecuerror::kNoCommandExecuted;
    for (std::size_t i = 0; i < count; ++i)
        ops[i] = batch[i]->op;

    // One rate serves the whole batch, since gathering stops where the rate differs; 0 keeps the
    // current rate.
    if (ops[0]->baudRate != 0)
        gateway_.setBaudRate(ops[0]->baudRate);
    EcuError result = 0;
    // Local commands are handled only in singleTransaction(), and they get here alone because they
    // are not batchable. `last` is left untouched by a batch of two or more.
    if (count == 1) {
        if (last)
            *last = ops[0]->command;
        result = singleTransaction(*ops[0]);
    } else {
        result = gateway_.transactBatch(ops.data(), count);
    }

    std::array<bool, Gateway::kMaxBatch> retried{};
    // Taken after the exchange and shared by the batch; milliseconds times 1000.
    const std::uint64_t stamp = engineMs() * 1000;
    const std::uint32_t baud = gateway_.baudRate();
    for (std::size_t i = 0; i < count; ++i) {
        Operation& op = *ops[i];
        bool retry = false, dropRest = false;
        // The owners are asked without the queue lock. An operation whose owner is gone counts as
        // settled.
        if (Request* owner = op.owner.get())
            owner->threadNotify(op, retry, dropRest);
        retried[i] = retry;
        if (retry) {
            ++op.retryCount;
        } else {
            op.timestamp = stamp;
            op.baudRate = baud;
        }
    }
    std::lock_guard guard(locks_.queue);
    OperationQueue& done = queues_.queue(CommsQueue::Done);
    // If the second of three is to be retried, the first and third move in their order and the
    // second becomes the head.
    for (std::size_t i = 0; i < count; ++i)
        if (!retried[i])
            q.moveToBack(batch[i], done);
    return result;
}

EcuError KorrCommsSender::sendSingle(OperationQueue& q, CommsCommand* last)
{
    OperationNode* node = nullptr;
    {
        std::lock_guard guard(locks_.queue);
        node = q.head();
    }
    if (!node)
        return ecuerror::kNoCommandExecuted;
    Operation& op = *node->op;
    if (op.baudRate != 0)
        gateway_.setBaudRate(op.baudRate);
    if (last)
        *last = op.command;
    const std::uint64_t start = engineMs();
    const EcuError result = singleTransaction(op);
    const std::uint64_t end = engineMs();
    bool retry = false, dropRest = false;
    if (Request* owner = op.owner.get())
        owner->threadNotify(op, retry, dropRest);
    // The node was never unlinked, so it is still the head and the next send repeats it.
    if (retry)
        return result;
    // An exchange from 5000 to 5300 ms is stamped 5000000 with its start; one from 5000 to 5900 ms
    // took more than 800 ms and is stamped 5900000 with its end.
    op.timestamp = (end - start > kSlowSendMs ? end : start) * 1000;
    op.baudRate = gateway_.baudRate();
    std::lock_guard guard(locks_.queue);
    q.moveToBack(node, queues_.queue(CommsQueue::Done));
    // Discarding comes after the move, so the operation just sent is still delivered.
    if (dropRest)
        queues_.discardLocked(q);
    return result;
}

} // namespace vellora::comms
