#pragma once
// vellora::XcpDataListener: live data over XCP by polling. A standing
// request of the master core (idle work) that reads the polled ranges with
// SHORT_UPLOAD or SET_MTA + UPLOAD, each at its own period (base period x
// 2^n ms), visiting them in cyclic order with one upload at a time, and
// posts every result as event 10 (the listener's transaction id, the range,
// the bytes, the reply time).
//
// Due times live in a map keyed by address and extension, so a new range
// list keeps the schedule of the ranges that stay; the due test is a signed
// 32-bit difference and survives the wrap of the millisecond clock. A range
// the slave refuses with ERR_OUT_OF_RANGE, ERR_ACCESS_DENIED or
// ERR_PAGE_NOT_VALID, and every range overlapping it, is never polled again
// by this listener; other failures are read again when next due.
//
// vellora::xcpPolledRanges turns the data-listener registry's merged read
// requests into command 4's list (the request class is the rate exponent).
//
// Worker thread only (the registry helpers: GUI thread); no lock.
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpMemoryTransfer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vellora {

class DataListenerRegistry;

class XcpDataListener : public XcpDataListenerBase
{
public:
    XcpDataListener(XcpMasterCore& core, XcpTransactionId transactionId);
    ~XcpDataListener() override;

    void setRanges(std::vector<XcpPolledRange> ranges) override;
    void setBasePeriod(double period) override;
    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;
    void cancel() override {}

    // The due test at `now` (no due time: due).
    bool isDue(const XcpAddressRange& range, std::uint32_t now) const;
    // Whether the range overlaps a range the slave refused.
    bool isExcluded(const XcpAddressRange& range) const;

    const std::vector<XcpPolledRange>& ranges() const { return ranges_; }
    double basePeriod() const { return basePeriod_; }
    std::size_t dueTimeCount() const { return dueTimes_.size(); }
    std::size_t excludedCount() const { return excluded_.size(); }

private:
    static std::uint64_t keyOf(const XcpAddressRange& range)
    {
        return (std::uint64_t(range.extension) << 32) | range.address;
    }
    void schedule(const XcpPolledRange& range, std::uint32_t now);
    void exclude(const XcpAddressRange& range);

    XcpMemoryTransfer transfer_;
    std::vector<XcpPolledRange> ranges_;
    std::unordered_map<std::uint64_t, std::uint32_t> dueTimes_;
    std::size_t cursor_ = 0;
    XcpAddressRange current_{0xFFFFFFFFu, 1, 0};
    double basePeriod_ = 10.0;
    // Refused ranges, sorted by extension and address, overlapping ones
    // joined.
    std::vector<XcpAddressRange> excluded_;
};

// The registry's read requests merged for at most `maxSize` bytes each, as
// polled ranges: the page is the address extension, the request class the
// rate exponent.
std::vector<XcpPolledRange> xcpPolledRanges(const DataListenerRegistry& registry,
                                            std::uint16_t maxSize);

// Hands a live-data result (event 10) to the registry's listeners; the
// reply time in microseconds goes as its two 32-bit halves.
void xcpDeliverLiveData(DataListenerRegistry& registry, const XcpAddressRange& range,
                        const std::vector<std::uint8_t>& bytes, std::uint64_t replyTimeUs);

} // namespace vellora
