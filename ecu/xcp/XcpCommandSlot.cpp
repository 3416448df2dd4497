#include "ecu/xcp/XcpCommandSlot.h"

namespace vellora {

void XcpCommandSlot::reset()
{
    resend = false;
    expectsNoReply = false;
    gap = 0;
    errorCode = kNoErrorCode;
    sendCount = 0;
    sendTimeMs = 0;
    replyTimeUs = 0;
    owner = nullptr;
    timeoutMs = kDefaultTimeoutMs;
    userWord = 0;
    status = kPending;
    packet.clear();
    reply.clear();
    repliesPerSend = 1;
    repliesRemaining = 1;
    blockIndex = 0;
    canId.reset();
}

} // namespace vellora
