#include "ecu/comms/WriteCache.h"

#include "ecu/comms/IProtocol.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/Operation.h"

#include <algorithm>
#include <cstring>

namespace vellora::comms {

WriteCache::WriteCache(KorrComms& engine) : KorrCommsRequest(engine) {}

WriteCache::RangeList::iterator WriteCache::takeNode(RangeList& into, RangeList::iterator before,
                                                     std::uint64_t key)
{
    if (pool_.empty())
        pool_.emplace_back();
    into.splice(before, pool_, pool_.begin());
    auto node = std::prev(before);
    node->key = key;
    node->bytes.clear();
    return node;
}

void WriteCache::giveNode(RangeList& from, RangeList::iterator node)
{
    node->bytes.clear();
    pool_.splice(pool_.end(), from, node);
}

void WriteCache::add(const EcuDataRef& ref, const std::vector<std::uint8_t>& bytes)
{
    add(EcuDataRef{ref.address, std::uint32_t(std::min<std::size_t>(ref.size, bytes.size())),
                   ref.page},
        bytes.data());
}

void WriteCache::add(const EcuDataRef& ref, const std::uint8_t* bytes)
{
    if (ref.size == 0 || !bytes)
        return;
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
        const std::size_t offset = std::size_t(key - range->key);
        range->bytes.resize(std::max(range->bytes.size(), offset + ref.size));
        std::memcpy(range->bytes.data() + offset, bytes, ref.size);
    }
    join(target, range);
    recomputeTotal();
    done_ = 0;
    if (!hold_)
        flush();
}

// Joins the range with the ranges after it that it reaches, then with the
// one before it when that reaches it.
void WriteCache::join(RangeList& list, RangeList::iterator at)
{
    for (auto next = std::next(at); next != list.end() && next->key <= at->end();
         next = std::next(at)) {
        if (next->end() > at->end()) {
            const std::size_t skip = std::size_t(at->end() - next->key);
            at->bytes.insert(at->bytes.end(), next->bytes.begin() + std::ptrdiff_t(skip),
                             next->bytes.end());
        }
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
    giveNode(list, at);
}

void WriteCache::recomputeTotal()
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

void WriteCache::flush()
{
    if (pending_.empty() && inFlight_.empty())
        return;
    if (generations_.empty() || !generations_.back().empty())
        generations_.emplace_back();
}

void WriteCache::promote()
{
    while (pending_.empty() && inFlight_.empty() && !generations_.empty()) {
        pending_.splice(pending_.end(), generations_.front());
        generations_.pop_front();
    }
}

bool WriteCache::contains(const EcuDataRef& ref) const
{
    const std::uint64_t start = keyOf(ref.address, ref.page);
    const std::uint64_t end = start + ref.size;
    auto holds = [&](const RangeList& list) {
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

bool WriteCache::isIdle() const
{
    return pending_.empty() && inFlight_.empty() && generations_.empty();
}

void WriteCache::insertInFlight(std::uint64_t key, const std::uint8_t* bytes, std::size_t n)
{
    auto before = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [key](const Range& r) { return r.key > key; });
    auto node = takeNode(inFlight_, before, key);
    node->bytes.assign(bytes, bytes + n);
}

void WriteCache::removeFromPending(RangeList::iterator range, std::uint64_t start,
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
        tail->bytes.assign(range->bytes.begin() + std::ptrdiff_t(end - range->key),
                           range->bytes.end());
        range->bytes.resize(std::size_t(start - range->key));
    }
}

bool WriteCache::fillOp(Operation& op)
{
    for (auto r = pending_.begin(); r != pending_.end(); ++r) {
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
            if (end <= start)
                continue;
        } else {
            continue; // wholly in flight: it waits
        }
        CommsCommand& c = op.command;
        c.set(refOf(start, std::size_t(end - start)), commscode::kWrite, 1, true);
        const ProtocolSpec& protocol = engine().protocolSpec();
        protocolOf(protocol).clampSize(protocol, c);
        c.size = std::max<std::uint32_t>(1, std::min<std::uint32_t>(c.size, std::uint32_t(end - start)));
        const std::size_t n = c.size;
        const std::uint8_t* from = r->bytes.data() + (start - r->key);
        c.data.assign(from, n);
        op.needsConfirmedLink = 1;
        insertInFlight(start, from, n);
        removeFromPending(r, start, start + n);
        return true;
    }
    return false;
}

void WriteCache::onOpDone(Operation& op, bool& again)
{
    again = false;
    const std::uint64_t key = keyOf(op.command.address, op.command.page);
    auto flight = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [key](const Range& r) { return r.key <= key && key < r.end(); });
    if (op.error != 0) {
        if (op.retryCount > kMaxRetries) {
            const EcuDataRef ref = op.command.dataRef();
            if (flight != inFlight_.end())
                giveNode(inFlight_, flight);
            promote();
            op.error = kDroppedError;
            message(korr::String(korr::translate("Write failed to address 0x%0, size %1"))
                        .arg(unsigned(op.command.address), 8, 16, '0')
                        .arg(unsigned(op.command.size))
                        .str(),
                    CommsMsgError);
            operationFailed(op);
            writeDropped(ref);
        } else {
            again = true;
        }
    } else {
        done_ += op.command.size;
        progress_ = total_ ? double(done_) / double(total_) : 1.0;
        const EcuDataRef ref{op.command.address, std::uint32_t(op.data.size()), op.command.page};
        const std::shared_ptr<korr::Signal<EcuDataRef, const std::uint8_t*>> signal = written;
        if (flight != inFlight_.end())
            giveNode(inFlight_, flight);
        promote();
        signal->emit(ref, op.data.empty() ? nullptr : op.data.data());
    }
    engine().keepAliveRequest().markUnconfirmed();
}

std::vector<EcuDataRef> WriteCache::pendingRanges() const
{
    std::vector<EcuDataRef> out;
    for (const Range& r : pending_)
        out.push_back(refOf(r.key, r.bytes.size()));
    return out;
}

std::vector<EcuDataRef> WriteCache::inFlightRanges() const
{
    std::vector<EcuDataRef> out;
    for (const Range& r : inFlight_)
        out.push_back(refOf(r.key, r.bytes.size()));
    return out;
}

std::vector<std::uint8_t> WriteCache::pendingBytes(std::size_t index) const
{
    auto it = pending_.begin();
    std::advance(it, std::min(index, pending_.size()));
    return it == pending_.end() ? std::vector<std::uint8_t>() : it->bytes;
}

} // namespace vellora::comms
