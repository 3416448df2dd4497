#pragma once
// vellora::XcpRequestRawPacket: sends one command packet that the caller
// built (the comms API's raw command) and completes with the status of its
// reply: 0 for RES, else the mapped error. An empty packet is never sent
// (the request then waits until cancelled). Worker thread only once posted.
#include "ecu/xcp/XcpPacket.h"
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>
#include <vector>

namespace vellora {

class XcpRequestRawPacket : public XcpRequest
{
public:
    XcpRequestRawPacket(XcpMasterCore& core, XcpTransactionId id,
                        const std::vector<std::uint8_t>& packet);

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

private:
    XcpPacket packet_;
};

} // namespace vellora
