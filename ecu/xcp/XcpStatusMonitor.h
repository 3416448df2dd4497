#pragma once
// vellora::XcpStatusMonitor: the master core's standing GET_STATUS poll. As
// idle work it sends GET_STATUS every 4 s (every 100 ms once after a
// requestPoll), holding the MTA while the command is out. The core shows it
// every finished slot first, so any GET_STATUS reply, whoever sent it,
// updates the last status; the first status and every change after it are
// posted as event 11. Transaction id 0; never finishes. Worker thread only.
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>

namespace vellora {

class XcpStatusMonitor : public XcpRequest
{
public:
    static constexpr std::uint32_t kSlowPeriodMs = 4000;
    static constexpr std::uint32_t kFastPeriodMs = 100;

    struct Status
    {
        std::uint8_t sessionStatus = 0;
        std::uint8_t resourceProtection = 0;
        std::uint8_t state = 0;
        std::uint16_t configurationId = 0;
        bool operator==(const Status&) const = default;
    };

    explicit XcpStatusMonitor(XcpMasterCore& core);
    ~XcpStatusMonitor() override;

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

    // The next poll waits only the fast period.
    void requestPoll() { fastPolling_ = true; }
    const Status& lastStatus() const { return last_; }
    // Counts the successful GET_STATUS replies seen.
    std::uint32_t replyCount() const { return replies_; }

private:
    std::uint32_t lastPollMs_ = 0;
    bool fastPolling_ = false;
    Status last_;
    bool reported_ = false;
    std::uint32_t replies_ = 0;
    XcpMtaHolder holder_;
};

} // namespace vellora
