#include "ecu/xcp/XcpStatusMonitor.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"

namespace vellora {

XcpStatusMonitor::XcpStatusMonitor(XcpMasterCore& core) : XcpRequest(core, 0) {}

XcpStatusMonitor::~XcpStatusMonitor()
{
    holder_.release();
}

bool XcpStatusMonitor::issue()
{
    const std::uint32_t now = core().nowMs();
    const std::uint32_t period = fastPolling_ ? kFastPeriodMs : kSlowPeriodMs;
    if (now - lastPollMs_ < period)
        return false;
    if (holder_.request || !XcpLockMTA(holder_, *this))
        return false;
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot) {
        holder_.release();
        return false;
    }
    fastPolling_ = false;
    slot->packet = XcpPacket(xcp::kGetStatus);
    lastPollMs_ = now;
    return true;
}

void XcpStatusMonitor::onSlotDone(XcpCommandSlot& slot)
{
    if (slot.owner == this)
        holder_.release();
    if (slot.packet.empty() || slot.packet.cmd() != xcp::kGetStatus)
        return;
    if (slot.status != 0) {
        lastPollMs_ = 0;
        return;
    }
    lastPollMs_ = core().nowMs();
    Status status;
    if (slot.reply.size() > 5) {
        status.sessionStatus = slot.reply[1];
        status.resourceProtection = slot.reply[2];
        status.state = slot.reply[3];
        status.configurationId = core().ecuValue16(slot.reply.data() + 4);
    }
    ++replies_;
    if (reported_ && status == last_)
        return;
    last_ = status;
    reported_ = true;
    core().postEvent(xcpevent::SlaveStatus{status.sessionStatus, status.resourceProtection,
                                           status.state, status.configurationId});
}

} // namespace vellora
