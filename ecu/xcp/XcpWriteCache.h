#pragma once
// vellora::XcpWriteCache: the GUI side of the XCP engine's calibration
// writes. Edits collect in the comms layer's range write cache (the store),
// which merges adjacent and overlapping writes; pull hands them out as
// XcpWrite items, at most three at a time, and the owner posts each to the
// worker as command 1. Each write's completion comes back on the GUI thread
// (event 3) and goes to complete: the store takes the result (and decides
// about a retry or the failure report), the place in flight is freed, a
// write the store gave up ("Write failed", status 18) is announced to the
// owner's mediator, and the owner pumps again so the freed place is used at
// once.
//
// Before connect (no worker) nothing is pulled: writes stay in the store and
// go out at the next add or completion after connect. A write dropped by
// the worker (a cleared queue) completes with 0x1000000, and so does every
// write handed out when the worker ends (workerEnded): its place is freed
// and the store decides about it. A completion whose serial is no longer in
// flight only pumps.
//
// Errors: a store entry of another kind than write raises
// korr::InternalException "write expected". GUI thread only; no lock.
#include "ecu/commsapi/RangeWriteCache.h"
#include "ecu/xcp/XcpSettings.h"
#include "ecu/xcp/XcpWrite.h"

#include <cstdint>
#include <list>

namespace vellora {

class XcpAsync;
struct Operation;

// What the write cache needs of its engine (XcpComms).
class XcpWriteCacheOwner : public comms::WriteCacheStatus
{
public:
    // Pulls and posts writes while a worker exists (XcpWriteCache::pumpTo).
    virtual void pumpWrites() = 0;
    // A write the store gave up: the record (kind 3, the write's range,
    // status 18) for the mediator's onCommsEvent.
    virtual void onWriteFailed(const Operation& record) = 0;
};

class XcpWriteCache
{
public:
    static constexpr std::size_t kMaxInFlight = 3;
    // The status after which the mediator hears of a write (low byte).
    static constexpr EcuError kWriteFailed = ecuerror::kWriteFailed;
    // The code of a write the worker dropped.
    static constexpr EcuError kDropped = 0x1000000;

    explicit XcpWriteCache(XcpWriteCacheOwner& owner);
    ~XcpWriteCache();
    XcpWriteCache(const XcpWriteCache&) = delete;
    XcpWriteCache& operator=(const XcpWriteCache&) = delete;

    // The range's page is the address extension.
    void store(const EcuDataRef& range, const std::vector<std::uint8_t>& data);
    void flush();
    // The store holds a write (pending or in flight) that overlaps the range.
    bool contains(const EcuDataRef& range) const;
    bool idle() const;

    // The next write to post; false when three are in flight or the store
    // has nothing to hand out.
    bool pull(XcpWrite& out);
    // The result of the write with this serial (0 success); then pumps.
    void complete(std::uint32_t serial, EcuError code);
    // Pulls every write it may and posts each to the worker as command 1.
    void pumpTo(XcpAsync& worker);
    // The worker has ended (or is being destroyed): every write handed out
    // completes with 0x1000000, without pumping (no worker to post to).
    void workerEnded();

    std::size_t inFlightCount() const { return inFlight_.size(); }
    std::uint32_t nextSerial() const { return serial_; }
    comms::RangeWriteCache& cache() { return store_; }

private:
    struct InFlight
    {
        XcpAddressRange range;
        std::uint32_t serial = 0;
    };

    // Gives the in-flight write its result; false when no write with this
    // serial is in flight.
    bool settle(std::uint32_t serial, EcuError code);

    XcpWriteCacheOwner& owner_;
    comms::RangeWriteCache store_;
    std::uint32_t serial_ = 0;
    std::list<InFlight> inFlight_;
    std::list<InFlight> freeNodes_;
};

} // namespace vellora
