// The send step of the engine's thread: one exchange from the head of a
// queue, batched where the port allows, then the owners' judgement and the
// move to the done queue.
#include "ecu/comms/KorrComms.h"

namespace vellora::comms {
namespace {

constexpr std::size_t kBatchRequestBytes = 64;
constexpr std::size_t kBatchReplyBytes = 64;
constexpr std::uint64_t kSlowSendMs = 800;

} // namespace

EcuError KorrComms::singleTransaction(Operation& op)
{
    if (op.command.code == commscode::kLocal) {
        gateway_.setTimeout(op.timeout);
        Request* owner = op.owner.get();
        op.error = owner ? owner->executeLocal(op) : ecuerror::kNotSupported;
        return op.error;
    }
    return gateway_.transact(op, op.timeout);
}

EcuError KorrComms::send(OperationQueue& q, CommsCommand* last, bool batching)
{
    std::lock_guard sendGuard(sendLock_);
    OperationQueue* target = &q;
    if (&q != &queue(CommsQueue::KeepAlive)) {
        std::lock_guard guard(queueLock_);
        const Operation* head = q.front();
        if (head && head->needsConfirmedLink && !keepAlive_->isConfirmed())
            target = &queue(CommsQueue::KeepAlive);
    }
    if (batching)
        return sendBatch(*target, last, gateway_.batching() ? Gateway::kMaxBatch : 1);
    return sendSingle(*target, last);
}

EcuError KorrComms::sendBatch(OperationQueue& q, CommsCommand* last, std::size_t limit)
{
    std::array<OperationNode*, Gateway::kMaxBatch> batch{};
    std::array<Operation*, Gateway::kMaxBatch> ops{};
    std::size_t count = 0;
    {
        std::lock_guard guard(queueLock_);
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

    if (ops[0]->baudRate != 0)
        gateway_.setBaudRate(ops[0]->baudRate);
    EcuError result = 0;
    if (count == 1) {
        if (last)
            *last = ops[0]->command;
        result = singleTransaction(*ops[0]);
    } else {
        result = gateway_.transactBatch(ops.data(), count);
    }

    std::array<bool, Gateway::kMaxBatch> retried{};
    const std::uint64_t stamp = engineMs() * 1000;
    const std::uint32_t baud = gateway_.baudRate();
    for (std::size_t i = 0; i < count; ++i) {
        Operation& op = *ops[i];
        bool retry = false, dropRest = false;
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
    std::lock_guard guard(queueLock_);
    OperationQueue& done = queue(CommsQueue::Done);
    for (std::size_t i = 0; i < count; ++i)
        if (!retried[i])
            q.moveToBack(batch[i], done);
    return result;
}

EcuError KorrComms::sendSingle(OperationQueue& q, CommsCommand* last)
{
    OperationNode* node = nullptr;
    {
        std::lock_guard guard(queueLock_);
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
    if (retry)
        return result;
    op.timestamp = (end - start > kSlowSendMs ? end : start) * 1000;
    op.baudRate = gateway_.baudRate();
    std::lock_guard guard(queueLock_);
    q.moveToBack(node, queue(CommsQueue::Done));
    if (dropRest)
        discardQueueLocked(q);
    return result;
}

} // namespace vellora::comms
