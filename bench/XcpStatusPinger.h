#pragma once
// GET_STATUS, one after the other, each queued when the one before it is
// answered (as the transfers queue their commands): the round trip the XCP
// benchmarks measure their bound with.
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequest.h"

class XcpStatusPinger : public vellora::XcpRequest
{
public:
    XcpStatusPinger(vellora::XcpMasterCore& core, int count) : XcpRequest(core, 1), left_(count) {}
    bool issue() override
    {
        if (out_)
            return false;
        vellora::XcpCommandSlot* slot = core().allocateSlot(this);
        if (!slot)
            return false;
        slot->packet = vellora::XcpPacket(vellora::xcp::kGetStatus);
        out_ = true;
        return true;
    }
    void onSlotDone(vellora::XcpCommandSlot& slot) override
    {
        out_ = false;
        if (slot.status != 0)
            setCompletion(slot.status);
        else if (--left_ == 0)
            setCompletion(0);
    }

private:
    int left_;
    bool out_ = false;
};
