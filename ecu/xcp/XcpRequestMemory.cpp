#include "ecu/xcp/XcpRequestMemory.h"

#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"

namespace vellora {

namespace request_memory_detail {
constexpr int kResultRead = 2;
constexpr int kResultWrite = 3;
} // namespace request_memory_detail

XcpRequestRead::XcpRequestRead(XcpMasterCore& core, XcpTransactionId id,
                               const XcpAddressRange& range, std::uint16_t retries)
    : XcpRequest(core, id), range_(range), retries_(retries)
{
    setNeedsConnection(true);
}

bool XcpRequestRead::issue()
{
    if (!transfer_.idle())
        return false;
    return transfer_.startUpload(range_, *this);
}

void XcpRequestRead::onSlotDone(XcpCommandSlot& slot)
{
    transfer_.onUploadSlot(slot, *this);
    if (transfer_.state() == XcpMemoryTransfer::kUploadCompleted) {
        core().postEvent(xcpevent::MemoryResult{transactionId(), request_memory_detail::kResultRead,
                                                range_, transfer_.takeBuffer()});
        transfer_.reset();
        setCompletion(0);
    } else if (transfer_.state() == XcpMemoryTransfer::kUploadFailed) {
        const EcuError status = transfer_.failure();
        transfer_.reset();
        if (retries_ > 0)
            --retries_;
        else
            setCompletion(status);
    }
}

XcpRequestWrite::XcpRequestWrite(XcpMasterCore& core, XcpTransactionId id,
                                 const XcpAddressRange& range, std::vector<std::uint8_t> data,
                                 std::uint16_t retries)
    : XcpRequest(core, id), range_(range), data_(std::move(data)), retries_(retries)
{
    if (data_.size() != range_.size)
        throw korr::InternalException("XcpDownload: ref size vis buffer size mismatch");
    setNeedsConnection(true);
}

bool XcpRequestWrite::issue()
{
    if (!transfer_.idle())
        return false;
    return transfer_.startDownload(range_, std::move(data_), *this);
}

void XcpRequestWrite::onSlotDone(XcpCommandSlot& slot)
{
    transfer_.onDownloadSlot(slot, *this);
    const std::uint32_t state = transfer_.state();
    if (state == XcpMemoryTransfer::kDownloadCompleted) {
        transfer_.reset();
        core().postEvent(xcpevent::MemoryResult{
            transactionId(), request_memory_detail::kResultWrite, range_, {}});
        setCompletion(0);
    } else if (state == XcpMemoryTransfer::kDownloadFailedSoft ||
               state == XcpMemoryTransfer::kDownloadFailedHard) {
        const EcuError status = transfer_.failure();
        data_ = transfer_.takeBuffer();
        transfer_.reset();
        if (state == XcpMemoryTransfer::kDownloadFailedSoft && retries_ > 0)
            --retries_;
        else
            setCompletion(status);
    }
}

} // namespace vellora
