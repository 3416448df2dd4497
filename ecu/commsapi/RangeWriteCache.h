#pragma once
// vellora::comms::RangeWriteCache: the range write cache of the comms layer,
// free of any engine. It keeps one byte image per address range, lets a
// newer write overwrite bytes of an older one not yet sent, joins ranges
// that touch, hands the pending bytes out as write records (cut to what the
// engine allows), never hands out bytes that overlap bytes still in flight,
// retries a failed write five times and reports the bytes the ECU
// confirmed.
//
// A range's key holds the page in bits 48-63 and the address in bits 0-31;
// ranges of every page keep their page through the pending list, the writes,
// the in-flight records and the reports.
//
// Batches: while the hold flag is clear every write closes its batch (a
// flush); writes after a flush wait in a generation of their own until
// everything before them has gone.
//
// Two engines use it: the serial comms engine through WriteCache (which
// resends a failed operation itself) and the XCP engine through
// nextWrite/completeWrite, where a failed write stays in flight, is marked
// for resending and is handed out again by the next nextWrite. A write given
// up after its sixth failure ends with kDroppedError (low byte 18, "Write
// failed") and the report "Write failed to address 0x%0, size %1", which
// goes to the engine through WriteCacheStatus.
//
// No lock: one thread (the main thread) at a time.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace vellora {
struct CommsCommand;
struct Operation;
} // namespace vellora

namespace vellora::comms {

// What the cache needs of the engine it serves (the engine's status block),
// given to each call that may need it.
class WriteCacheStatus
{
public:
    virtual ~WriteCacheStatus() = default;
    // Cuts a write to the largest the link allows; the cache keeps at least
    // one byte and never more than it asked for. Default: no limit.
    virtual void clampWrite(CommsCommand& command);
    // A write given up after its last retry: the record carries the dropped
    // error, `text` the report.
    virtual void writeGivenUp(const Operation& record, const korr::String& text) = 0;
};

class RangeWriteCache
{
public:
    static constexpr std::uint32_t kMaxRetries = 4; // the 6th failure drops the write
    static constexpr EcuError kDroppedError = ecuerror::kRx | ecuerror::kWriteFailed;

    RangeWriteCache();
    virtual ~RangeWriteCache();
    RangeWriteCache(const RangeWriteCache&) = delete;
    RangeWriteCache& operator=(const RangeWriteCache&) = delete;

    void add(const EcuDataRef& ref, const std::uint8_t* bytes);
    void add(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes);
    void flush();
    // Bytes held in or directly after the range.
    bool contains(const EcuDataRef& ref) const;
    bool isIdle() const;
    void setHold(bool hold) { hold_ = hold; }
    bool hold() const { return hold_; }
    // Something may be handed out (pending bytes or a write to resend).
    bool hasPending() const { return !pending_.empty() || resends_ != 0; }

    // The next write: a record of kind 3 (write) with its range and bytes,
    // and the retry count of those bytes. False when nothing can go now.
    bool nextWrite(Operation& record, WriteCacheStatus& status);
    // The result of a write handed out by nextWrite, found by its address
    // and page; record.error holds the status (0 success). A failure marks
    // the write for resending until its retries are used up; then the
    // record's error becomes kDroppedError and the write is given up.
    void completeWrite(Operation& record, WriteCacheStatus& status);

    std::uint32_t total() const { return total_; }
    std::uint32_t done() const { return done_; }
    double progressFraction() const { return progress_; }

    // The bytes the ECU confirmed: {address, count of bytes, page} and the
    // bytes (null without any).
    std::shared_ptr<korr::Signal<EcuDataRef, const std::uint8_t*>> written =
        std::make_shared<korr::Signal<EcuDataRef, const std::uint8_t*>>();
    // A write given up after its 6th failure: the local image holds bytes
    // that the ECU lacks. Once per dropped write, with its reference.
    korr::Signal<EcuDataRef> writeDropped;

    // Diagnostics (tests): the ranges of each list as references.
    std::vector<EcuDataRef> pendingRanges() const;
    std::vector<EcuDataRef> inFlightRanges() const;
    std::size_t generationCount() const { return generations_.size(); }
    std::vector<std::uint8_t> pendingBytes(std::size_t index) const;

protected:
    // Gives up the in-flight write of the record: reports it through
    // `status` and writeDropped.
    void dropWrite(Operation& record, WriteCacheStatus& status);
    // The in-flight write of the record succeeded; `ref` and `bytes` go to
    // the written signal.
    void confirmWrite(const Operation& record, const EcuDataRef& ref, const std::uint8_t* bytes);

private:
    struct Range
    {
        std::uint64_t key = 0;
        std::vector<std::uint8_t> bytes;
        // Failures of these bytes so far; in flight: waiting to be resent.
        std::uint32_t retries = 0;
        bool resend = false;
        std::uint64_t end() const { return key + bytes.size(); }
    };
    using RangeList = std::list<Range>;

    static std::uint64_t keyOf(std::uint32_t address, std::uint16_t page)
    {
        return (std::uint64_t(page) << 48) | address;
    }
    static EcuDataRef refOf(std::uint64_t key, std::size_t size)
    {
        return EcuDataRef{std::uint32_t(key), std::uint32_t(size), std::uint16_t(key >> 48)};
    }
    RangeList::iterator takeNode(RangeList& into, RangeList::iterator before, std::uint64_t key);
    void giveNode(RangeList& from, RangeList::iterator node);
    void join(RangeList& list, RangeList::iterator at);
    void promote();
    void recomputeTotal();
    RangeList::iterator insertInFlight(std::uint64_t key, const std::uint8_t* bytes, std::size_t n);
    void removeFromPending(RangeList::iterator range, std::uint64_t start, std::uint64_t end);
    RangeList::iterator findInFlight(const Operation& record);

    RangeList pending_;
    std::list<RangeList> generations_;
    RangeList inFlight_;
    RangeList pool_;
    std::uint32_t resends_ = 0;
    std::uint32_t total_ = 0;
    std::uint32_t done_ = 0;
    double progress_ = 0.0;
    bool hold_ = true;
};

} // namespace vellora::comms
