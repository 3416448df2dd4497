#include "ecu/xcp/XcpRequestVerifyEPK.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpMasterCore.h"

#include <algorithm>

namespace vellora {
namespace {

// The text of EPK bytes for the log: the bytes as the system reads them.
korr::String epkText(const std::string& bytes)
{
    return korr::toWideString(bytes, 0);
}

} // namespace

XcpRequestVerifyEPK::XcpRequestVerifyEPK(XcpMasterCore& core, XcpTransactionId transactionId,
                                         std::uint32_t address, std::string expected)
    : XcpRequest(core, transactionId), address_(address), expected_(std::move(expected))
{
    setNeedsConnection(true);
}

bool XcpRequestVerifyEPK::issue()
{
    if (expected_.empty()) {
        // Nothing to read or compare.
        setCompletion(kSuccess);
        return false;
    }
    if (!transfer_.idle())
        return false;
    const XcpAddressRange range{address_, static_cast<std::uint32_t>(expected_.size()), 0};
    if (!transfer_.startUpload(range, *this))
        return false;
    log(CommsMsgInfo, korr::translate("Verifying EPK..."));
    return true;
}

void XcpRequestVerifyEPK::onSlotDone(XcpCommandSlot& slot)
{
    if (!transfer_.onUploadSlot(slot, *this) || !running())
        return;
    if (transfer_.state() == XcpMemoryTransfer::kUploadCompleted) {
        const std::vector<std::uint8_t>& read = transfer_.buffer();
        const std::string actual(read.begin(), read.end());
        if (actual == expected_) {
            log(CommsMsgInfo, korr::String(korr::translate("EPK verified \"%1\""))
                                  .arg(epkText(expected_))
                                  .arg(epkText(actual))
                                  .str());
            setCompletion(kSuccess);
        } else {
            log(CommsMsgError,
                korr::String(
                    korr::translate("EPK verification failed.  Expected \"%0\", got \"%1\""))
                    .arg(epkText(expected_))
                    .arg(epkText(actual))
                    .str());
            setCompletion(kMismatch);
            core().addEpk(epkText(actual).toUtf8());
        }
        transfer_.reset();
    } else if (transfer_.state() == XcpMemoryTransfer::kUploadFailed) {
        const EcuError status = transfer_.failure() ? transfer_.failure() : slot.status;
        transfer_.reset();
        if (retries_ > 0)
            --retries_;
        else
            setCompletion(status ? status : EcuError(17)); // "Operation failed"
    }
}

} // namespace vellora
