/*
 * Queues byte ranges for writing, merges those that meet, hands them out as write commands and
 * tracks each until its result comes. add fills pending_, or the last generation once there is
 * one; nextWrite moves chunks from pending_ to inFlight_; completeWrite confirms them, marks them
 * for resending or drops them. A generation starts only when pending_ and inFlight_ are both
 * empty, which keeps the generations in order. The lists exchange nodes with pool_, and resends_
 * must equal the number of in-flight ranges marked resend.
 */
#include "ecu/commsapi/RangeWriteCache.h"

#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/Operation.h"

#include <algorithm>
#include <cstring>

namespace vellora::comms {

// By default the command keeps its size, so a chunk goes out in one write.
void WriteCacheStatus::clampWrite(CommsCommand&) {}

RangeWriteCache::RangeWriteCache() = default;
RangeWriteCache::~RangeWriteCache() = default;

// Splicing moves a node without copying, so other iterators stay valid and a reused vector keeps
// its capacity. The caller must pass a position that keeps the list sorted by key.
RangeWriteCache::RangeList::iterator
RangeWriteCache::takeNode(RangeList& into, RangeList::iterator before, std::uint64_t key)
{
    if (pool_.empty())
        pool_.emplace_back();
    into.splice(before, pool_, pool_.begin());
    auto node = std::prev(before);
    node->key = key;
    node->bytes.clear();
    node->retries = 0;
    node->resend = false;
    return node;
}

void RangeWriteCache::giveNode(RangeList& from, RangeList::iterator node)
{
    // The count must fall with the mark, or nextWrite would look for a resend that is gone.
    if (node->resend)
        --resends_;
    node->resend = false;
    node->bytes.clear();
    pool_.splice(pool_.end(), from, node);
}

void RangeWriteCache::add(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes)
{
    // The shorter length wins: a reference of 8 with 4 bytes queues 4, and an empty vector queues
    // nothing.
    add(EcuDataRef{ref.address, std::uint32_t(std::min<std::size_t>(ref.size, bytes.size())),
                   ref.page},
        bytes.data());
}

void RangeWriteCache::add(const EcuDataRef& ref, const std::uint8_t* bytes)
{
    if (ref.size == 0 || !bytes)
        return;
    // Once a generation exists, new bytes go to the last one, behind everything queued earlier.
    RangeList& target = generations_.empty() ? pending_ : generations_.back();
    const std::uint64_t key = keyOf(ref.address, ref.page);
    auto range = std::find_if(target.begin(), target.end(),
                              [key](const Range& r) { return r.key <= key && key < r.end(); });
    if (range == target.end()) {
        auto before = std::find_if(target.begin(), target.end(),
                                   [key](const Range& r) { return r.key > key; });
        range = takeNode(target, before, key);
    }
    if (range->bytes.empty()) {
        range->bytes.assign(bytes, bytes + ref.size);
    } else {
        // Newer bytes overwrite older ones: 4 bytes at 0x102 put into a 4-byte range at 0x100 give
        // offset 2 and a range of 6.
        const std::size_t offset = std::size_t(key - range->key);
        range->bytes.resize(std::max(range->bytes.size(), offset + ref.size));
        std::memcpy(range->bytes.data() + offset, bytes, ref.size);
    }
    join(target, range);
    recomputeTotal();
    // Progress restarts, since total_ now counts just the bytes still queued or in flight.
    done_ = 0;
    // Without a hold, each add closes its generation, so the next add cannot merge with it.
    if (!hold_)
        flush();
}

// Joins the range with the ranges after it that it reaches, then with the
// one before it when that reaches it.
void RangeWriteCache::join(RangeList& list, RangeList::iterator at)
{
    // Ranges that merely touch are joined too. On overlap the bytes of at win: with at 0x10 to
    // 0x14 and next 0x12 to 0x18 (ends exclusive), skip is 2 and the last 4 bytes are appended.
    for (auto next = std::next(at); next != list.end() && next->key <= at->end();
         next = std::next(at)) {
        if (next->end() > at->end()) {
            const std::size_t skip = std::size_t(at->end() - next->key);
            at->bytes.insert(at->bytes.end(), next->bytes.begin() + std::ptrdiff_t(skip),
                             next->bytes.end());
        }
        // The larger retry count survives, so merging grants no fresh attempts.
        at->retries = std::max(at->retries, next->retries);
        giveNode(list, next);
    }
    if (at == list.begin())
        return;
    auto before = std::prev(at);
    if (before->end() < at->key)
        return;
    const std::size_t offset = std::size_t(at->key - before->key);
    before->bytes.resize(std::max(before->bytes.size(), offset + at->bytes.size()));
    std::memcpy(before->bytes.data() + offset, at->bytes.data(), at->bytes.size());
    before->retries = std::max(before->retries, at->retries);
    giveNode(list, at);
}

void RangeWriteCache::recomputeTotal()
{
    std::uint64_t sum = 0;
    for (const Range& r : pending_)
        sum += r.bytes.size();
    for (const Range& r : inFlight_)
        sum += r.bytes.size();
    for (const RangeList& g : generations_)
        for (const Range& r : g)
            sum += r.bytes.size();
    total_ = std::uint32_t(sum);
}

void RangeWriteCache::flush()
{
    if (pending_.empty() && inFlight_.empty())
        return;
    // One empty generation at the end is enough; flushing again adds none.
    if (generations_.empty() || !generations_.back().empty())
        generations_.emplace_back();
}

void RangeWriteCache::promote()
{
    // The empty generation that flush leaves is removed here too; otherwise isIdle would stay
    // false after the last write.
    while (pending_.empty() && inFlight_.empty() && !generations_.empty()) {
        pending_.splice(pending_.end(), generations_.front());
        generations_.pop_front();
    }
}

bool RangeWriteCache::contains(const EcuDataRef& ref) const
{
    const std::uint64_t start = keyOf(ref.address, ref.page);
    const std::uint64_t end = start + ref.size;
    auto holds = [&](const RangeList& list) {
        // Touching counts as well: a range ending at 0x104 matches a reference that starts there.
        for (const Range& r : list)
            if (r.key <= end && start <= r.end())
                return true;
        return false;
    };
    if (holds(pending_) || holds(inFlight_))
        return true;
    for (const RangeList& g : generations_)
        if (holds(g))
            return true;
    return false;
}

bool RangeWriteCache::isIdle() const
{
    return pending_.empty() && inFlight_.empty() && generations_.empty();
}

RangeWriteCache::RangeList::iterator
RangeWriteCache::insertInFlight(std::uint64_t key, const std::uint8_t* bytes, std::size_t n)
{
    auto before = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [key](const Range& r) { return r.key > key; });
    auto node = takeNode(inFlight_, before, key);
    node->bytes.assign(bytes, bytes + n);
    return node;
}

// The chunk must lie inside the range. The node may go back to the pool here, so the caller must
// not use the iterator afterwards.
void RangeWriteCache::removeFromPending(RangeList::iterator range, std::uint64_t start,
                                        std::uint64_t end)
{
    if (start == range->key && end == range->end()) {
        giveNode(pending_, range);
    } else if (start == range->key) {
        range->bytes.erase(range->bytes.begin(),
                           range->bytes.begin() + std::ptrdiff_t(end - start));
        range->key = end;
    } else if (end == range->end()) {
        range->bytes.resize(std::size_t(start - range->key));
    } else {
        // The chunk lies in the middle: the tail becomes a range of its own.
        auto tail = takeNode(pending_, std::next(range), end);
        // Cutting 0x104 to 0x108 out of 0x100 to 0x110 leaves 0x100 to 0x104 and a tail at 0x108.
        // The tail is copied before the resize cuts it off.
        tail->bytes.assign(range->bytes.begin() + std::ptrdiff_t(end - range->key),
                           range->bytes.end());
        tail->retries = range->retries;
        range->bytes.resize(std::size_t(start - range->key));
    }
}

bool RangeWriteCache::nextWrite(Operation& record, WriteCacheStatus& status)
{
    CommsCommand& c = record.command;
    // A failed write goes again before anything else, with the same bytes.
    if (resends_ != 0) {
        for (Range& f : inFlight_) {
            if (!f.resend)
                continue;
            // Only the mark is cleared; the range stays in flight so that its result finds it
            // again.
            f.resend = false;
            --resends_;
            c.set(refOf(f.key, f.bytes.size()), commscode::kWrite, 1, true);
            c.data.assign(f.bytes.data(), f.bytes.size());
            record.retryCount = f.retries;
            record.error = ecuerror::kNoCommandExecuted;
            return true;
        }
    }
    for (auto r = pending_.begin(); r != pending_.end(); ++r) {
        // Bytes that overlap a write in flight wait for its result. With 0x104 to 0x108 in flight,
        // an unclamped pending range 0x100 to 0x110 goes out as 0x100 to 0x104, then 0x108 to
        // 0x110; the middle waits.
        auto s = std::find_if(inFlight_.begin(), inFlight_.end(),
                              [&](const Range& f) { return f.end() > r->key; });
        std::uint64_t start = r->key, end = r->end();
        if (s == inFlight_.end() || r->end() <= s->key) {
            // all of it
        } else if (r->key < s->key) {
            end = s->key;
        } else if (r->end() > s->end()) {
            start = s->end();
            auto after = std::next(s);
            if (after != inFlight_.end())
                end = std::min(end, after->key);
            // The next in-flight range may begin right at start, leaving no gap to send.
            if (end <= start)
                continue;
        } else {
            continue; // wholly in flight: it waits
        }
        c.set(refOf(start, std::size_t(end - start)), commscode::kWrite, 1, true);
        status.clampWrite(c);
        // Whatever size clampWrite leaves, at least one byte is sent and none beyond the chunk.
        c.size =
            std::max<std::uint32_t>(1, std::min<std::uint32_t>(c.size, std::uint32_t(end - start)));
        const std::size_t n = c.size;
        const std::uint8_t* from = r->bytes.data() + (start - r->key);
        c.data.assign(from, n);
        const std::uint32_t retries = r->retries;
        // from points into the bytes of r, so both copies must be made before removeFromPending
        // changes or recycles r.
        insertInFlight(start, from, n)->retries = retries;
        record.retryCount = retries;
        record.error = ecuerror::kNoCommandExecuted;
        removeFromPending(r, start, start + n);
        return true;
    }
    return false;
}

RangeWriteCache::RangeList::iterator RangeWriteCache::findInFlight(const Operation& record)
{
    // Matches by start address and page alone, so the record must still carry those that nextWrite
    // gave it.
    const std::uint64_t key = keyOf(record.command.address, record.command.page);
    return std::find_if(inFlight_.begin(), inFlight_.end(),
                        [key](const Range& r) { return r.key <= key && key < r.end(); });
}

void RangeWriteCache::completeWrite(Operation& record, WriteCacheStatus& status)
{
    auto flight = findInFlight(record);
    if (record.error == 0) {
        if (flight == inFlight_.end()) {
            // No range is listed for this success, so listeners get the command's own reference
            // and null bytes.
            confirmWrite(record, record.command.dataRef(), nullptr);
            return;
        }
        // The bytes are copied out: the node returns to the pool first.
        const std::vector<std::uint8_t> bytes = flight->bytes;
        confirmWrite(record, refOf(flight->key, bytes.size()), bytes.data());
        return;
    }
    if (flight == inFlight_.end())
        return; // not ours (or already given up): nothing to retry
    // The test comes before the increment: a range starting at 0 is resent kMaxRetries + 1 times,
    // and the failure after that drops it.
    if (flight->retries <= kMaxRetries) {
        ++flight->retries;
        // Counted once per range, even if another failure is reported before the resend.
        if (!flight->resend)
            ++resends_;
        flight->resend = true;
        return;
    }
    record.retryCount = flight->retries;
    dropWrite(record, status);
}

void RangeWriteCache::dropWrite(Operation& record, WriteCacheStatus& status)
{
    const EcuDataRef ref = record.command.dataRef();
    auto flight = findInFlight(record);
    if (flight != inFlight_.end())
        giveNode(inFlight_, flight);
    // The dropped range may be the last one the next generation was waiting for.
    promote();
    record.error = kDroppedError;
    status.writeGivenUp(record,
                        korr::String(korr::translate("Write failed to address 0x%0, size %1"))
                            .arg(unsigned(record.command.address), 8, 16, '0')
                            .arg(unsigned(record.command.size))
                            .str());
    writeDropped(ref);
}

void RangeWriteCache::confirmWrite(const Operation& record, const EcuDataRef& ref,
                                   const std::uint8_t* bytes)
{
    done_ += record.command.size;
    progress_ = total_ ? double(done_) / double(total_) : 1.0;
    // The local shared pointer keeps the signal alive through emit, even if a listener replaces
    // written.
    const std::shared_ptr<korr::Signal<EcuDataRef, const std::uint8_t*>> signal = written;
    auto flight = findInFlight(record);
    if (flight != inFlight_.end())
        giveNode(inFlight_, flight);
    promote();
    // Emitted last, so a listener that calls back finds the range gone and the next generation in
    // place.
    signal->emit(ref, bytes);
}

// Lists what nextWrite can still draw on; ranges in later generations are left out.
std::vector<EcuDataRef> RangeWriteCache::pendingRanges() const
{
    std::vector<EcuDataRef> out;
    for (const Range& r : pending_)
        out.push_back(refOf(r.key, r.bytes.size()));
    return out;
}

std::vector<EcuDataRef> RangeWriteCache::inFlightRanges() const
{
    std::vector<EcuDataRef> out;
    for (const Range& r : inFlight_)
        out.push_back(refOf(r.key, r.bytes.size()));
    return out;
}

std::vector<std::uint8_t> RangeWriteCache::pendingBytes(std::size_t index) const
{
    auto it = pending_.begin();
    // An index past the end is clamped to it and gives an empty vector.
    std::advance(it, std::min(index, pending_.size()));
    return it == pending_.end() ? std::vector<std::uint8_t>() : it->bytes;
}

} // namespace vellora::comms
