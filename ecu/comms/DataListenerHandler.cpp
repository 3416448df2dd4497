#include "ecu/comms/DataListenerHandler.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <cmath>

namespace vellora::comms {
namespace {

constexpr std::uint32_t kFastSizeLimit = 2;
constexpr std::uint32_t kFastAddressLimit = 0x1FFF;
constexpr std::uint32_t kListReadTimeout = 1000;

bool sortKeyLess(const DataReadRequest& a, const DataReadRequest& b)
{
    if (a.requestClass != b.requestClass)
        return a.requestClass < b.requestClass;
    if (a.size != b.size)
        return a.size < b.size;
    return a.address < b.address;
}

} // namespace

DataListenerHandler::DataListenerHandler(KorrComms& engine, DataListenerRegistry& registry)
    : KorrCommsRequest(engine), registry_(registry)
{}

void DataListenerHandler::configure(const Vdf* definition)
{
    {
        std::lock_guard g(lock_);
        table_ = Table{};
        const EcuLogBuffer* buffer = definition ? definition->logBuffer() : nullptr;
        if (buffer && buffer->baseAddress() != EcuDataRef::kNoAddress &&
            definition->logBufferSize != 0) {
            table_.address = buffer->baseAddress();
            table_.width = std::max<std::uint32_t>(buffer->elementSize(), 2);
            table_.capacity = definition->logBufferSize;
            table_.bigEndian = buffer->endianMode() == EndianMode::BigEndian;
        }
        listFailures_ = 0;
        uploadFailures_ = 0;
    }
    reset();
}

void DataListenerHandler::resetLocked()
{
    state_.store(listFailures_ > kFailureLimit || uploadFailures_ > kFailureLimit ? Disabled
                                                                                  : NeedsSetup);
    schedule_.clear();
    scheduleBuilt_ = false;
    fast_.clear();
    single_.clear();
    current_.clear();
    runs_.clear();
    pieces_.clear();
    haveCurrent_ = false;
    uploader_.clear();
    lastServed_ = 0;
}

void DataListenerHandler::reset()
{
    std::lock_guard g(lock_);
    resetLocked();
}

void DataListenerHandler::setMergeSetting(int merge)
{
    {
        std::lock_guard g(lock_);
        merge_ = merge;
    }
    reset();
}

void DataListenerHandler::setBasePeriod(double ms)
{
    std::lock_guard g(lock_);
    // 0 is no limit: every value is due again as soon as it was read, and
    // the link's answers pace the reads. Negative or non-finite periods are
    // no setting at all.
    if (ms == basePeriod_ || !(ms >= 0) || !std::isfinite(ms))
        return;
    basePeriod_ = ms;
    const std::uint32_t now = korr::platform::timeGetTime();
    for (ScheduleEntry& e : schedule_)
        e.due = now + periodOf(e.ratePower);
}

std::uint32_t DataListenerHandler::periodOf(std::uint32_t ratePower) const
{
    return std::uint32_t(basePeriod_ *
                         std::ldexp(1.0, int(std::min<std::uint32_t>(ratePower, 24))));
}

bool DataListenerHandler::dataListPossibleLocked() const
{
    return state_.load() != Disabled && table_.capacity != 0 && table_.address >= 0;
}

bool DataListenerHandler::hasWork()
{
    return registry_.entryCount() > 0;
}

std::vector<std::uint8_t> DataListenerHandler::encodeEntriesLocked() const
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = fast_.size(); i-- > 0;) {
        const DataReadRequest& e = fast_[i];
        const std::uint32_t code = (e.size == 2 ? 0x2000u : 0u) | (e.address & 0x1FFF);
        for (std::uint32_t k = 0; k < table_.width; ++k) {
            const std::uint32_t shift = table_.bigEndian ? 8 * (table_.width - 1 - k) : 8 * k;
            out.push_back(shift < 32 ? std::uint8_t(code >> shift) : 0);
        }
    }
    return out;
}

bool DataListenerHandler::fillOp(Operation& op)
{
    // A reset on the engine's thread (after a failure there) leaves the
    // upload of the old list in the queue: it is dropped before the list is
    // built again, so that it does not go out beside the new one.
    bool dropQueued = false;
    {
        std::lock_guard g(lock_);
        dropQueued = !haveCurrent_ && uploadQueued_;
    }
    if (dropQueued) {
        engine().removeOperationsOf(this);
        std::lock_guard g(lock_);
        uploadQueued_ = false;
    }
    std::lock_guard g(lock_);
    if (!haveCurrent_) {
        DataRequestListBuilder constraints;
        const std::uint32_t readLength = engine().protocolSpec().readLength;
        constraints.sizeLimit = std::uint16_t(std::min<std::uint32_t>(readLength, 0xFFFF));
        constraints.alignmentExponent = 0;
        constraints.sizeMode = DataRequestListBuilder::SizeMode::PowersOfTwo;
        constraints.merge = std::uint8_t(merge_);
        registry_.buildRequests(current_, constraints);
        buildRunsLocked();
        haveCurrent_ = true;
        ++generation_;
        table_.budget = readLength > 1 ? readLength - 1 : 0;
    }
    if (!dataListPossibleLocked() || state_.load() == Running)
        return false;
    if (state_.load() == NeedsSetup) {
        buildScheduleLocked(korr::platform::timeGetTime());
        if (fast_.empty()) {
            state_.store(Running);
            return false;
        }
        state_.store(Uploading);
        const std::uint32_t inUse = std::uint32_t(fast_.size());
        const std::uint64_t at =
            std::uint64_t(table_.address) + std::uint64_t(table_.capacity - inUse) * table_.width;
        uploader_.setup(std::uint32_t(at), encodeEntriesLocked(),
                        std::max<std::uint32_t>(engine().protocolSpec().writeLength, 1));
    }
    if (!uploader_.nextCommand(op.command))
        return false;
    op.needsConfirmedLink = 1;
    op.privateA = 0;
    op.privateB = std::int32_t(generation_);
    uploadQueued_ = true;
    return true;
}

namespace {

// A request's place among the runs: page, size and address.
std::uint64_t pieceKey(std::uint16_t page, std::uint32_t size, std::uint32_t address)
{
    return (std::uint64_t(page) << 48) | (std::uint64_t(size & 0xFFFF) << 32) | address;
}

} // namespace

void DataListenerHandler::buildRunsLocked()
{
    runs_.clear();
    pieces_.clear();
    std::vector<DataReadRequest> byAddress = current_;
    std::sort(byAddress.begin(), byAddress.end(),
              [](const DataReadRequest& a, const DataReadRequest& b) {
                  if (a.page != b.page)
                      return a.page < b.page;
                  if (a.address != b.address)
                      return a.address < b.address;
                  return a.size > b.size;
              });
    // A run: requests of one page and class that touch or overlap.
    for (std::size_t i = 0; i < byAddress.size();) {
        std::uint64_t end = std::uint64_t(byAddress[i].address) + byAddress[i].size;
        std::size_t j = i + 1;
        while (j < byAddress.size() && byAddress[j].page == byAddress[i].page &&
               byAddress[j].requestClass == byAddress[i].requestClass &&
               byAddress[j].address <= end) {
            end = std::max(end, std::uint64_t(byAddress[j].address) + byAddress[j].size);
            ++j;
        }
        if (j - i > 1) {
            Run run;
            run.range = EcuDataRef{byAddress[i].address, std::uint32_t(end - byAddress[i].address),
                                   byAddress[i].page};
            run.bytes.assign(run.range.size, 0);
            run.received.assign(j - i, false);
            for (std::size_t k = i; k < j; ++k)
                pieces_.push_back(
                    {pieceKey(byAddress[k].page, byAddress[k].size, byAddress[k].address),
                     Piece{runs_.size(), k - i, byAddress[k].address - byAddress[i].address,
                           byAddress[k].size}});
            runs_.push_back(std::move(run));
        }
        i = j;
    }
    std::sort(pieces_.begin(), pieces_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

void DataListenerHandler::deliver(const EcuDataRef& range, const std::uint8_t* data,
                                  std::size_t length, std::uint32_t generation,
                                  std::uint32_t timeLow, std::uint32_t timeHigh)
{
    std::vector<std::uint8_t> whole;
    EcuDataRef wholeRange{};
    {
        std::lock_guard g(lock_);
        const std::uint64_t key = pieceKey(range.page, range.size, range.address);
        const auto at =
            std::lower_bound(pieces_.begin(), pieces_.end(), key,
                             [](const auto& p, std::uint64_t k) { return p.first < k; });
        if (at != pieces_.end() && at->first == key && generation == generation_) {
            const Piece& piece = at->second;
            Run& run = runs_[piece.run];
            const std::size_t n = std::min<std::size_t>(piece.size, length);
            std::copy(data, data + n, run.bytes.begin() + piece.offset);
            if (!run.received[piece.index]) {
                run.received[piece.index] = true;
                ++run.have;
            }
            if (run.have < run.received.size())
                return;
            whole = run.bytes;
            wholeRange = run.range;
            std::fill(run.received.begin(), run.received.end(), false);
            run.have = 0;
        }
    }
    if (!whole.empty())
        registry_.dispatch(wholeRange, whole.data(), timeLow, timeHigh);
    else
        registry_.dispatch(range, data, timeLow, timeHigh);
}

void DataListenerHandler::buildScheduleLocked(std::uint32_t now)
{
    if (scheduleBuilt_)
        return;
    scheduleBuilt_ = true;
    fast_.clear();
    single_.clear();
    schedule_.clear();
    const bool possible = dataListPossibleLocked();
    for (const DataReadRequest& e : current_) {
        if (possible && e.size <= kFastSizeLimit && e.address <= kFastAddressLimit)
            fast_.push_back(e);
        else
            single_.push_back(e);
    }
    std::stable_sort(fast_.begin(), fast_.end(), sortKeyLess);
    if (fast_.size() > table_.capacity) {
        single_.insert(single_.end(), fast_.begin() + std::ptrdiff_t(table_.capacity), fast_.end());
        fast_.resize(table_.capacity);
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < fast_.size(); ++i) {
        sum += fast_[i].size;
        if (sum > table_.budget) {
            single_.insert(single_.end(), fast_.begin() + std::ptrdiff_t(i), fast_.end());
            fast_.resize(i);
            break;
        }
    }
    std::stable_sort(single_.begin(), single_.end(), sortKeyLess);

    std::vector<ScheduleEntry> groups;
    for (std::size_t i = 0; i < fast_.size(); ++i)
        if (i > 0 && fast_[i].requestClass > fast_[i - 1].requestClass)
            groups.push_back({ReadKind::DataList, i, fast_[i - 1].requestClass, 0});
    if (!fast_.empty())
        groups.push_back({ReadKind::DataList, fast_.size(), fast_.back().requestClass, 0});
    schedule_.assign(groups.rbegin(), groups.rend());
    const std::uint32_t maxRead = engine().protocolSpec().readLength;
    for (std::size_t i = 0; i < single_.size(); ++i)
        if (single_[i].size <= maxRead)
            schedule_.push_back({ReadKind::Single, i, single_[i].requestClass, 0});
    for (ScheduleEntry& e : schedule_)
        e.due = now + periodOf(e.ratePower);
    lastServed_ = schedule_.size();
}

bool DataListenerHandler::hasThreadWork()
{
    const int state = state_.load();
    std::lock_guard g(lock_);
    return haveCurrent_ && (!dataListPossibleLocked() || state == Running);
}

bool DataListenerHandler::fillOpThread(Operation& op)
{
    std::lock_guard g(lock_);
    if (!haveCurrent_)
        return false;
    const std::uint32_t now = korr::platform::timeGetTime();
    buildScheduleLocked(now);
    const std::size_t count = schedule_.size();
    for (std::size_t k = 1; k <= count; ++k) {
        const std::size_t i = (lastServed_ + k) % count;
        ScheduleEntry& e = schedule_[i];
        if (std::int32_t(now - e.due) < 0)
            continue;
        lastServed_ = i;
        e.due = now + periodOf(e.ratePower);
        if (e.type == ReadKind::DataList) {
            for (std::size_t j = i + 1; j < count && schedule_[j].type == ReadKind::DataList; ++j)
                schedule_[j].due = now + periodOf(schedule_[j].ratePower);
            std::uint32_t size = 0;
            for (std::size_t j = 0; j < e.index && j < fast_.size(); ++j)
                size += fast_[j].size;
            op.command.set(EcuDataRef{table_.capacity - std::uint32_t(e.index), size, 0},
                           commscode::kShortCommand, 1, true);
            op.timeout = kListReadTimeout;
            op.needsConfirmedLink = 1;
            op.privateA = 2;
            op.privateB = std::int32_t(generation_);
            op.privateC = std::int32_t(e.index);
        } else {
            const DataReadRequest& s = single_[e.index];
            op.command.set(EcuDataRef{s.address, s.size, s.page}, commscode::kRead, 1, true);
            op.needsConfirmedLink = 0;
            op.privateA = 1;
            op.privateB = std::int32_t(generation_);
        }
        return true;
    }
    return false;
}

void DataListenerHandler::threadNotify(Operation& op, bool& retry, bool& dropRest)
{
    retry = false;
    dropRest = false;
    const bool upload = op.privateA == 0;
    if (!upload && op.error == 0)
        return;
    std::lock_guard g(lock_);
    if (upload)
        uploadQueued_ = false;
    if (op.error == 0)
        return;
    // A failed upload of the current list counts here, before the reset:
    // once reset, the main thread may set up the next upload (a new
    // generation) before this operation reaches onOpDone, which would then
    // take it for one of an older list and not count it.
    if (upload && std::uint32_t(op.privateB) == generation_)
        ++uploadFailures_;
    resetLocked();
}

void DataListenerHandler::onOpDone(Operation& op, bool& again)
{
    again = false;
    const std::uint32_t timeLow = std::uint32_t(op.timestamp);
    const std::uint32_t timeHigh = std::uint32_t(op.timestamp >> 32);
    if (op.privateA == 1 || op.privateA == 2) {
        if (op.error != 0) {
            bool disabled = false;
            {
                std::lock_guard g(lock_);
                if (op.privateA == 2)
                    ++listFailures_;
                disabled = state_.load() == Disabled;
            }
            if (!disabled) {
                engine().keepAliveRequest().markUnconfirmed();
                reset();
            }
            return;
        }
        if (op.privateA == 1) {
            deliver(op.command.dataRef(), op.data.data(), op.data.size(),
                    std::uint32_t(op.privateB), timeLow, timeHigh);
            return;
        }
        std::vector<DataReadRequest> entries;
        {
            std::lock_guard g(lock_);
            if (std::uint32_t(op.privateB) != generation_ || state_.load() != Running)
                return;
            listFailures_ = 0;
            const std::size_t n =
                std::min<std::size_t>(std::size_t(std::max(op.privateC, 0)), fast_.size());
            entries.assign(fast_.begin(), fast_.begin() + std::ptrdiff_t(n));
        }
        // The first entry's bytes end the reply; the reply's first byte is
        // the echo of the command.
        std::size_t end = op.data.size();
        for (const DataReadRequest& e : entries) {
            if (end < 1 + std::size_t(e.size))
                break;
            end -= e.size;
            deliver(EcuDataRef{e.address, e.size, e.page}, op.data.data() + end, e.size,
                    std::uint32_t(op.privateB), timeLow, timeHigh);
        }
        return;
    }
    if (op.privateA != 0)
        return;
    {
        std::lock_guard g(lock_);
        if (std::uint32_t(op.privateB) != generation_)
            return;
    }
    if (op.error != 0) {
        // Counted by threadNotify.
        engine().keepAliveRequest().markUnconfirmed();
        engine().removeOperationsOf(this);
        reset();
        return;
    }
    std::lock_guard g(lock_);
    uploadFailures_ = 0;
    uploader_.takeAnswer(true);
    if (uploader_.isComplete())
        state_.store(Running);
}

std::vector<DataListenerHandler::ScheduleEntry> DataListenerHandler::schedule() const
{
    std::lock_guard g(lock_);
    return schedule_;
}

std::vector<DataReadRequest> DataListenerHandler::dataListEntries() const
{
    std::lock_guard g(lock_);
    return fast_;
}

std::vector<DataReadRequest> DataListenerHandler::singleEntries() const
{
    std::lock_guard g(lock_);
    return single_;
}

} // namespace vellora::comms
