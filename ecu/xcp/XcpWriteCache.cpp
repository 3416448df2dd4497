/*
 * Tags each write taken from the store with a serial and uses it to match the completion to its
 * range. pull moves a list node from freeNodes_ to inFlight_ and settle moves it back, so no more
 * than three nodes are ever created.
 */
#include "ecu/xcp/XcpWriteCache.h"

#include "core/foundation/base/Exception.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/xcp/XcpAsync.h"

namespace vellora {
namespace {

// A raw-command record of the comms layer for a write of the range.
void fillWriteRecord(Operation& record, const XcpAddressRange& range, EcuError status)
{
    record.init(nullptr, nullptr);
    record.command.set(EcuDataRef{range.address, range.size, range.extension}, commscode::kWrite, 1,
                       true);
    record.error = status;
}

} // namespace

XcpWriteCache::XcpWriteCache(XcpWriteCacheOwner& owner) : owner_(owner) {}

XcpWriteCache::~XcpWriteCache() = default;

void XcpWriteCache::store(const EcuDataRef& range, const std::vector<std::uint8_t>& data)
{
    store_.add(range, data);
}

void XcpWriteCache::flush()
{
    store_.flush();
}

bool XcpWriteCache::contains(const EcuDataRef& range) const
{
    return store_.contains(range);
}

bool XcpWriteCache::idle() const
{
    return store_.isIdle();
}

bool XcpWriteCache::pull(XcpWrite& out)
{
    // The limit is tested before the store is asked, so a write that has no place stays pending
    // there.
    if (inFlight_.size() >= kMaxInFlight || !store_.hasPending())
        return false;
    Operation record;
    record.init(nullptr, nullptr);
    if (!store_.nextWrite(record, owner_))
        return false;
    if (record.command.code != commscode::kWrite)
        throw korr::InternalException(korr::String("write expected"));
    out.range = XcpAddressRange{record.command.address, record.command.size,
                                std::uint8_t(record.command.page)};
    out.data.assign(record.command.data.begin(), record.command.data.end());
    const std::uint32_t serial = serial_++;
    // The completion holds a serial, not a list position, so one that arrives after workerEnded
    // finds nothing to settle. It also holds this, so the cache must outlive it.
    out.completion = [this, serial](EcuError code) { complete(serial, code); };
    if (freeNodes_.empty())
        freeNodes_.emplace_back();
    inFlight_.splice(inFlight_.end(), freeNodes_, freeNodes_.begin());
    inFlight_.back() = InFlight{out.range, serial};
    return true;
}

void XcpWriteCache::complete(std::uint32_t serial, EcuError code)
{
    settle(serial, code);
    owner_.pumpWrites();
}

void XcpWriteCache::workerEnded()
{
    // settle unlinks the entry it is given, so the loop takes the front until none is left instead
    // of iterating.
    while (!inFlight_.empty())
        settle(inFlight_.front().serial, kDropped);
}

bool XcpWriteCache::settle(std::uint32_t serial, EcuError code)
{
    for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it) {
        if (it->serial != serial)
            continue;
        // Copied because the node is free for reuse before the failure event is filled.
        const XcpAddressRange range = it->range;
        Operation record;
        fillWriteRecord(record, range, code);
        store_.completeWrite(record, owner_);
        freeNodes_.splice(freeNodes_.end(), inFlight_, it);
        // Read after completeWrite, which may change the status. Only the low byte counts:
        // 0x1000012 gives 0x12 (18), while kDropped gives 0.
        if ((record.error & 0xFF) == kWriteFailed) {
            Operation event;
            fillWriteRecord(event, range, kWriteFailed);
            owner_.onWriteFailed(event);
        }
        return true;
    }
    return false;
}

void XcpWriteCache::pumpTo(XcpAsync& worker)
{
    XcpWrite write;
    while (pull(write)) {
        worker.postCommand(XcpCommand(std::move(write)));
        // A moved-from write has unspecified contents, so the next pull starts from a fresh one.
        write = XcpWrite();
    }
}

} // namespace vellora
