/*
 * Polls memory ranges over XCP and brings the bytes to the registered listeners. issue looks for
 * the next range that is due and not excluded and starts its upload; onSlotDone feeds finished
 * slots to that transfer and, when it ends, posts the data or notes a refused range. Both work on
 * one transfer and on current_, so no new upload starts until the last one has been reset. The two
 * free functions at the end link this to the registry: one derives the range list from it, the
 * other dispatches results to it.
 */
#include "ecu/xcp/XcpDataListener.h"

#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpEvent.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vellora {
namespace {

// The statuses of the XCP errors that refuse a range for good:
// ERR_OUT_OF_RANGE, ERR_ACCESS_DENIED and ERR_PAGE_NOT_VALID.
bool refusesRange(EcuError status)
{
    return status == 36 || status == 38 || status == 39;
}

std::uint64_t rangeEnd(const XcpAddressRange& range)
{
    // Summed in 64 bits, so a range that reaches the top of the address space ends at 0x100000000
    // and does not wrap to 0.
    return std::uint64_t(range.address) + range.size;
}

bool rangesOverlap(const XcpAddressRange& a, const XcpAddressRange& b)
{
    // The end is exclusive: 4 bytes at 0x100 and 4 bytes at 0x104 do not overlap.
    return a.extension == b.extension && a.address < rangeEnd(b) && b.address < rangeEnd(a);
}

} // namespace

XcpDataListener::XcpDataListener(XcpMasterCore& core, XcpTransactionId transactionId)
    : XcpDataListenerBase(core, transactionId), basePeriod_(core.measurementRate())
{}

XcpDataListener::~XcpDataListener() = default;

void XcpDataListener::setRanges(std::vector<XcpPolledRange> ranges)
{
    // The cursor and a running upload are left alone: issue wraps a cursor that is past the end,
    // and current_ is a copy that does not depend on this list.
    ranges_ = std::move(ranges);
    std::unordered_set<std::uint64_t> keys;
    keys.reserve(ranges_.size());
    for (const XcpPolledRange& r : ranges_)
        keys.insert(keyOf(r.range));
    for (auto it = dueTimes_.begin(); it != dueTimes_.end();) {
        if (keys.count(it->first) == 0)
            it = dueTimes_.erase(it);
        else
            ++it;
    }
}

void XcpDataListener::setBasePeriod(double period)
{
    basePeriod_ = period;
    // Restarts the wait of each range from now, so even an overdue range waits one new period.
    const std::uint32_t now = core().nowMs();
    for (const XcpPolledRange& r : ranges_)
        schedule(r, now);
}

void XcpDataListener::schedule(const XcpPolledRange& range, std::uint32_t now)
{
    // Exponents beyond 31 are taken as 31: the period stays finite.
    const double period =
        std::ldexp(basePeriod_, int(std::min<std::uint32_t>(range.rateExponent, 31)));
    // A period that is zero, negative or not finite becomes 0, which makes the range due at once.
    double ms = std::isfinite(period) && period > 0.0 ? period : 0.0;
    // isDue compares by signed 32-bit difference, so a delay above 0x7FFFFFFF would look as if it
    // had already passed.
    ms = std::min(ms, double(0x7FFFFFFF));
    dueTimes_[keyOf(range.range)] = now + std::uint32_t(ms);
}

bool XcpDataListener::isDue(const XcpAddressRange& range, std::uint32_t now) const
{
    auto it = dueTimes_.find(keyOf(range));
    if (it == dueTimes_.end())
        return true;
    // With a due time of 5 and a clock of 0xFFFFFFFB, shortly before the wrap, the difference is
    // -10: not due yet.
    return std::int32_t(now - it->second) >= 0;
}

bool XcpDataListener::isExcluded(const XcpAddressRange& range) const
{
    for (const XcpAddressRange& e : excluded_)
        if (rangesOverlap(e, range))
            return true;
    return false;
}

void XcpDataListener::exclude(const XcpAddressRange& range)
{
    // Kept sorted by extension and address, overlapping and touching ranges
    // joined.
    std::uint64_t start = range.address;
    std::uint64_t end = rangeEnd(range);
    auto sameExtension = [&](const XcpAddressRange& e) { return e.extension == range.extension; };
    for (auto it = excluded_.begin(); it != excluded_.end();) {
        // Touching counts here, unlike in rangesOverlap: 0x100 and 0x104 with 4 bytes each become
        // 0x100 with 8. One pass is enough, since the stored ranges do not touch one another.
        if (sameExtension(*it) && it->address <= end && start <= rangeEnd(*it)) {
            start = std::min<std::uint64_t>(start, it->address);
            end = std::max(end, rangeEnd(*it));
            it = excluded_.erase(it);
        } else {
            ++it;
        }
    }
    // The size is capped because a span of 0x100000000 would wrap to 0 in 32 bits.
    const XcpAddressRange joined{std::uint32_t(start),
                                 std::uint32_t(std::min<std::uint64_t>(end - start, 0xFFFFFFFFu)),
                                 range.extension};
    auto at = std::lower_bound(excluded_.begin(), excluded_.end(), joined,
                               [](const XcpAddressRange& a, const XcpAddressRange& b) {
                                   return a.extension != b.extension ? a.extension < b.extension
                                                                     : a.address < b.address;
                               });
    excluded_.insert(at, joined);
}

bool XcpDataListener::issue()
{
    const std::uint32_t now = core().nowMs();
    if (!transfer_.idle())
        return false;
    // Looks at each range at most once per call, so the loop ends even when nothing is due.
    for (std::size_t n = ranges_.size(); n > 0; --n) {
        if (cursor_ >= ranges_.size())
            cursor_ = 0;
        const XcpPolledRange polled = ranges_[cursor_++];
        // Set before the upload starts, as onSlotDone takes from it the range to post or exclude.
        current_ = polled.range;
        if (!isDue(polled.range, now) || isExcluded(polled.range))
            continue;
        // The next due time counts from the attempt, not from the reply, so a range that fails or
        // cannot be started also waits a full period.
        schedule(polled, now);
        if (polled.range.size != 0 && transfer_.startUpload(polled.range, *this))
            return true;
    }
    return false;
}

void XcpDataListener::onSlotDone(XcpCommandSlot& slot)
{
    // An upload may need several slots; in the states not handled below it is still running and is
    // left as it is.
    transfer_.onUploadSlot(slot, *this);
    switch (transfer_.state()) {
    case XcpMemoryTransfer::kUploadCompleted:
        // The buffer, like the failure status below, must be taken before reset, which frees the
        // transfer for the next issue.
        core().postEvent(xcpevent::LiveData{transactionId(), current_, transfer_.takeBuffer(),
                                            slot.replyTimeUs});
        transfer_.reset();
        break;
    case XcpMemoryTransfer::kUploadFailed:
        if (refusesRange(transfer_.failure()))
            exclude(current_);
        transfer_.reset();
        break;
    default:
        break;
    }
}

std::vector<XcpPolledRange> xcpPolledRanges(const DataListenerRegistry& registry,
                                            std::uint16_t maxSize)
{
    std::vector<XcpPolledRange> out;
    // With no room for data, the list stays empty and nothing is polled.
    if (maxSize == 0)
        return out;
    DataRequestListBuilder constraints;
    constraints.sizeLimit = maxSize;
    constraints.merge = 1;
    std::vector<DataReadRequest> requests;
    registry.buildRequests(requests, constraints);
    out.reserve(requests.size());
    for (const DataReadRequest& r : requests)
        out.push_back(XcpPolledRange{{r.address, r.size, std::uint8_t(r.page)}, r.requestClass});
    return out;
}

void xcpDeliverLiveData(DataListenerRegistry& registry, const XcpAddressRange& range,
                        const std::vector<std::uint8_t>& bytes, std::uint64_t replyTimeUs)
{
    // The length is that of the bytes received, not the size in the range.
    const EcuDataRef ref{range.address, std::uint32_t(bytes.size()), range.extension};
    // The low half goes first: 0x100000002 is passed as 2 and 1.
    registry.dispatch(ref, bytes.data(), std::uint32_t(replyTimeUs),
                      std::uint32_t(replyTimeUs >> 32));
}

} // namespace vellora
