#include "ecu/xcp/XcpWriteQueue.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpEvent.h"

namespace vellora {

XcpWriteQueue::XcpWriteQueue(XcpMasterCore& core, XcpTransactionId transactionId)
    : XcpWriteQueueBase(core, transactionId)
{}

// The writes still held die with the worker; the GUI's write cache
// completes them itself when it learns that the worker has ended.
XcpWriteQueue::~XcpWriteQueue() = default;

void XcpWriteQueue::drop(XcpWrite& write)
{
    if (write.completion)
        core().postEvent(xcpevent::Completion{0, kDropped, std::move(write.completion)});
    write = XcpWrite();
}

void XcpWriteQueue::add(XcpWrite write)
{
    if (freeNodes_.empty())
        freeNodes_.emplace_back();
    pending_.splice(pending_.end(), freeNodes_, freeNodes_.begin());
    pending_.back() = std::move(write);
}

bool XcpWriteQueue::issue()
{
    if (!inFlight_.empty() || pending_.empty())
        return false;
    XcpWrite& write = pending_.front();
    if (!transfer_.startDownload(write.range, std::move(write.data), *this))
        return false;
    inFlight_.splice(inFlight_.end(), pending_, pending_.begin());
    return true;
}

void XcpWriteQueue::onSlotDone(XcpCommandSlot& slot)
{
    transfer_.onDownloadSlot(slot, *this);
    const std::uint32_t state = transfer_.state();
    const bool ended = state == XcpMemoryTransfer::kDownloadCompleted ||
                       state == XcpMemoryTransfer::kDownloadFailedSoft ||
                       state == XcpMemoryTransfer::kDownloadFailedHard;
    if (!ended)
        return;
    if (!inFlight_.empty()) {
        EcuError code = 0;
        if (state != XcpMemoryTransfer::kDownloadCompleted)
            code = slot.status != 0 ? slot.status : transfer_.failure();
        XcpWrite& write = inFlight_.front();
        core().postEvent(xcpevent::Completion{0, code, std::move(write.completion)});
        write = XcpWrite();
        freeNodes_.splice(freeNodes_.end(), inFlight_, inFlight_.begin());
    }
    transfer_.reset();
}

void XcpWriteQueue::clear()
{
    // The slots still out belong to the programming that follows: detach
    // them so that the transfer can be reset.
    core().releaseSlotsOf(*this);
    transfer_.abandon();
    for (XcpWrite& write : inFlight_)
        drop(write);
    for (XcpWrite& write : pending_)
        drop(write);
    freeNodes_.splice(freeNodes_.end(), inFlight_);
    freeNodes_.splice(freeNodes_.end(), pending_);
}

} // namespace vellora
