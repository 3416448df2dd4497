#include "ecu/xcp/XcpRequestStoreCal.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpPacketBuilder.h"
#include "ecu/xcp/XcpStatusMonitor.h"

namespace vellora {

XcpRequestStoreCal::XcpRequestStoreCal(XcpMasterCore& core, XcpTransactionId id)
    : XcpRequest(core, id)
{
    setNeedsConnection(true);
}

XcpStatusMonitor* XcpRequestStoreCal::monitor() const
{
    return dynamic_cast<XcpStatusMonitor*>(core().statusMonitor());
}

bool XcpRequestStoreCal::issue()
{
    const std::uint32_t now = core().nowMs();
    if (waiting_) {
        XcpStatusMonitor* status = monitor();
        if (status && status->replyCount() != repliesSeen_) {
            repliesSeen_ = status->replyCount();
            lastCheckMs_ = now;
            if ((status->lastStatus().sessionStatus & 0x01) == 0) {
                log(CommsMsgInfo, "STORE_CAL_REQ completed");
                setCompletion(0);
                return false;
            }
        }
        if (now - waitStartMs_ >= kWaitLimitMs) {
            log(CommsMsgError, "STORE_CAL_REQ not completed in time");
            setCompletion(kWaitTimedOut);
            return false;
        }
        if (status)
            status->requestPoll();
        return false;
    }
    if (sent_)
        return false;
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot)
        return false;
    const XcpStatusMonitor* status = monitor();
    slot->packet = XcpPacket(kSetRequest);
    slot->packet.resize(4);
    XcpPacketBuilder builder(slot->packet, core().connectionParameters().commModeBasic);
    builder.putByte(kStoreCalReq);
    builder.putWord(status ? status->lastStatus().configurationId : 0);
    sent_ = true;
    ++sends_;
    lastCheckMs_ = now;
    return true;
}

void XcpRequestStoreCal::onSlotDone(XcpCommandSlot& slot)
{
    if (slot.status != 0) {
        if (sends_ < kMaxSends)
            sent_ = false; // sent again at the next step
        else
            setCompletion(slot.status);
        return;
    }
    log(CommsMsgInfo, "Waiting for STORE_CAL_REQ...");
    waiting_ = true;
    lastCheckMs_ = waitStartMs_ = core().nowMs();
    if (XcpStatusMonitor* status = monitor()) {
        repliesSeen_ = status->replyCount();
        status->requestPoll();
    }
}

} // namespace vellora
