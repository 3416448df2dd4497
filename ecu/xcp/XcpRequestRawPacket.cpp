#include "ecu/xcp/XcpRequestRawPacket.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpMasterCore.h"

namespace vellora {

XcpRequestRawPacket::XcpRequestRawPacket(XcpMasterCore& core, XcpTransactionId id,
                                         const std::vector<std::uint8_t>& packet)
    : XcpRequest(core, id), packet_(packet)
{}

bool XcpRequestRawPacket::issue()
{
    if (packet_.empty())
        return false;
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot)
        return false;
    slot->packet.swap(packet_);
    packet_.clear();
    return false;
}

void XcpRequestRawPacket::onSlotDone(XcpCommandSlot& slot)
{
    setCompletion(slot.status);
}

} // namespace vellora
