#pragma once
// vellora::XcpRequestStoreCal: asks the slave to store its calibration in
// non-volatile memory (SET_REQUEST with STORE_CAL_REQ and the session
// configuration id the status monitor last saw), then waits, by the status
// monitor's GET_STATUS polls, until the slave clears STORE_CAL_REQ (bit 0
// of SESSION_STATUS).
//
// A refused SET_REQUEST is sent again, at most five times in all; the wait
// ends after 30 s without the bit clearing, with the time-out status
// 0x4002000 (a slave that never clears it would otherwise keep the request
// for ever). Without a status monitor in the core the wait can only end
// that way. Worker thread only once posted.
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>

namespace vellora {

class XcpStatusMonitor;

class XcpRequestStoreCal : public XcpRequest
{
public:
    static constexpr std::uint8_t kSetRequest = 0xF9;
    static constexpr std::uint8_t kStoreCalReq = 0x01;
    static constexpr std::uint32_t kMaxSends = 5;
    static constexpr std::uint32_t kWaitLimitMs = 30000;
    static constexpr EcuError kWaitTimedOut = 0x4002000;

    XcpRequestStoreCal(XcpMasterCore& core, XcpTransactionId id);

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

private:
    XcpStatusMonitor* monitor() const;

    bool sent_ = false;
    bool waiting_ = false;
    std::uint32_t sends_ = 0;
    std::uint32_t lastCheckMs_ = 0;
    std::uint32_t waitStartMs_ = 0;
    std::uint32_t repliesSeen_ = 0;
};

} // namespace vellora
