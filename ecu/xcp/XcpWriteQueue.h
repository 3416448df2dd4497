#pragma once
// vellora::XcpWriteQueue: the worker side of the XCP engine's calibration
// writes, a standing request of the master core (idle work: it runs only
// while connected and nobody else holds the link or the MTA). Command 1
// appends each XcpWrite to the pending list; issue downloads the first
// pending write with the memory transfer, one write at a time in arrival
// order; when the transfer ends, its result goes back to the GUI thread as
// event 3 (transaction id 0, the finished slot's status: 0 or its error,
// and the write's completion function).
//
// clear (PROGRAM_START) drops the pending and in-flight writes: each is
// completed with 0x1000000 so that the GUI's write cache frees its place and
// its store decides about the bytes. Writes still held when the worker ends
// go with it: the GUI's write cache completes them (XcpWriteCache::
// workerEnded). Never finishes. Worker thread only; no lock.
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "ecu/xcp/XcpWrite.h"

#include <list>

namespace vellora {

class XcpWriteQueue : public XcpWriteQueueBase
{
public:
    // The completion code of a write dropped without being carried out.
    static constexpr EcuError kDropped = XcpRequest::kCancelled;

    XcpWriteQueue(XcpMasterCore& core, XcpTransactionId transactionId);
    ~XcpWriteQueue() override;

    void add(XcpWrite write) override;
    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;
    // The standing queue ignores cancel.
    void cancel() override {}
    // Resets the transfer and drops every pending and in-flight write.
    void clear() override;

    std::size_t pendingCount() const { return pending_.size(); }
    std::size_t inFlightCount() const { return inFlight_.size(); }
    const XcpMemoryTransfer& transfer() const { return transfer_; }

private:
    void drop(XcpWrite& write);

    XcpMemoryTransfer transfer_;
    std::list<XcpWrite> pending_;
    std::list<XcpWrite> inFlight_;
    std::list<XcpWrite> freeNodes_;
};

} // namespace vellora
