#include "ecu/comms/WriteCache.h"

#include "ecu/comms/IProtocol.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"

namespace vellora::comms {

WriteCache::WriteCache(KorrComms& engine) : KorrCommsRequest(engine) {}

void WriteCache::clampWrite(CommsCommand& command)
{
    const ProtocolSpec& protocol = engine().protocolSpec();
    protocolOf(protocol).clampSize(protocol, command);
}

void WriteCache::writeGivenUp(const Operation& record, const korr::String& text)
{
    message(text, CommsMsgError);
    operationFailed(record);
}

bool WriteCache::fillOp(Operation& op)
{
    if (!nextWrite(op, *this))
        return false;
    op.needsConfirmedLink = 1;
    return true;
}

void WriteCache::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (op.error != 0) {
        if (op.retryCount > kMaxRetries)
            dropWrite(op, *this);
        else
            again = true;
    } else {
        confirmWrite(op,
                     EcuDataRef{op.command.address, std::uint32_t(op.data.size()), op.command.page},
                     op.data.empty() ? nullptr : op.data.data());
    }
    engine().keepAliveRequest().markUnconfirmed();
}

} // namespace vellora::comms
