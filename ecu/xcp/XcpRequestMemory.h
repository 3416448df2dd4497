#pragma once
// vellora::XcpRequestRead and vellora::XcpRequestWrite: one read or write of
// an ECU memory range on the XCP worker, for the comms API's memory
// operations. Each posts event 4 (the memory result: kind 2 with the bytes
// read, or kind 3) and completes with 0, or completes with the status of
// the command that failed.
//
// A read retries any failure while its retry count lasts; a write retries
// soft failures (the slave was busy, out of sequence, or refused a locked
// resource the first time, after which an unlock is queued ahead of it)
// while its count lasts, and ends on a hard one. Worker thread only once
// posted.
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSettings.h"

#include <cstdint>
#include <vector>

namespace vellora {

class XcpRequestRead : public XcpRequest
{
public:
    XcpRequestRead(XcpMasterCore& core, XcpTransactionId id, const XcpAddressRange& range,
                   std::uint16_t retries);

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

private:
    XcpMemoryTransfer transfer_;
    XcpAddressRange range_;
    std::uint16_t retries_;
};

class XcpRequestWrite : public XcpRequest
{
public:
    // `data` holds range.size bytes.
    XcpRequestWrite(XcpMasterCore& core, XcpTransactionId id, const XcpAddressRange& range,
                    std::vector<std::uint8_t> data, std::uint16_t retries);

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;

private:
    XcpMemoryTransfer transfer_;
    XcpAddressRange range_;
    std::vector<std::uint8_t> data_;
    std::uint16_t retries_;
};

} // namespace vellora
