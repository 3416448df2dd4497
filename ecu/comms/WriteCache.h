#pragma once
// vellora::comms::WriteCache: collects the small writes of calibration
// editing between the ECU object model and the wire. It keeps one byte image
// per address range, lets a newer write overwrite bytes of an older one not
// yet sent, joins ranges that touch, cuts what is pending into writes as
// large as the protocol allows (powers of two), never sends bytes that
// overlap bytes still in flight, retries a failed write five times and
// reports the bytes the ECU confirmed.
//
// A range's key holds the page in bits 48-63 and the address in bits 0-31;
// ranges of every page keep their page through the pending list, the writes,
// the in-flight records and the reports.
//
// Batches: while the hold flag is clear every write closes its batch (a
// flush); writes after a flush wait in a generation of their own until
// everything before them has gone.
//
// A long-lived request of the engine, served through its general queue; it
// never finishes and ignores cancel. add, flush, contains, isIdle and the
// hold flag are called on the main thread; fillOp under the engine's
// refill and onOpDone from its notifier, also on the main thread.
#include "core/foundation/signals/Signal.h"
#include "ecu/comms/KorrCommsRequest.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace vellora::comms {

class WriteCache : public KorrCommsRequest
{
public:
    static constexpr std::uint32_t kMaxRetries = 4; // the 6th failure drops the write
    static constexpr EcuError kDroppedError = ecuerror::kRx | ecuerror::kWriteFailed;

    explicit WriteCache(KorrComms& engine);

    void add(const EcuDataRef& ref, const std::uint8_t* bytes);
    void add(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes);
    void flush();
    // Bytes held in or directly after the range.
    bool contains(const EcuDataRef& ref) const;
    bool isIdle() const;
    void setHold(bool hold) { hold_ = hold; }
    bool hold() const { return hold_; }

    bool hasWork() override { return !pending_.empty(); }
    bool fillOp(Operation& operation) override;
    void onOpDone(Operation& operation, bool& again) override;
    bool isFinished() override { return false; }
    void cancel() override {}
    int queueClass() override { return 0; }

    std::uint32_t total() const { return total_; }
    std::uint32_t done() const { return done_; }
    double progressFraction() const { return progress_; }

    // The bytes the ECU confirmed: {address, count of reply data bytes,
    // page} and the reply data (null without any).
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

private:
    struct Range
    {
        std::uint64_t key = 0;
        std::vector<std::uint8_t> bytes;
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
    void insertInFlight(std::uint64_t key, const std::uint8_t* bytes, std::size_t n);
    void removeFromPending(RangeList::iterator range, std::uint64_t start, std::uint64_t end);

    RangeList pending_;
    std::list<RangeList> generations_;
    RangeList inFlight_;
    RangeList pool_;
    std::uint32_t total_ = 0;
    std::uint32_t done_ = 0;
    double progress_ = 0.0;
    bool hold_ = true;
};

} // namespace vellora::comms
