#pragma once
// vellora::XcpRequestVerifyEPK: reads the EPK from the slave's memory at the
// address the definition gives (as many bytes as the expected text holds,
// address extension 0, translated like any range) and compares the bytes
// as they are with the expected text: no trimming, NUL bytes included.
//
// Completion: 0 when they are equal; 51 when they differ, after logging
// both texts and publishing the slave's EPK as member "EPK" of the master
// core's identity (event 6); the status of the last failed read after 3
// retries (4 reads in all). An empty expected text completes with 0 at once
// without reading.
//
// Worker thread only.
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>
#include <string>

namespace vellora {

class XcpRequestVerifyEPK : public XcpRequest
{
public:
    static constexpr EcuError kMismatch = 51;
    static constexpr std::uint32_t kRetries = 3;

    XcpRequestVerifyEPK(XcpMasterCore& core, XcpTransactionId transactionId, std::uint32_t address,
                        std::string expected);

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

    std::uint32_t retriesLeft() const { return retries_; }

private:
    XcpMemoryTransfer transfer_;
    std::uint32_t address_;
    std::string expected_;
    std::uint32_t retries_ = kRetries;
};

} // namespace vellora
