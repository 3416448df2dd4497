#include "ecu/calibration/DataMatcher.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/FormatMessage.h"
#include "core/foundation/base/NarrowCast.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"

#include <xxhash.h>

#include <algorithm>
#include <stdexcept>

namespace vellora {

namespace {

// A 64-bit number hashed as its 8 little-endian bytes.
std::uint32_t hash64(std::uint64_t value, std::uint32_t seed)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return XXH32(bytes, sizeof bytes, seed);
}

std::uint32_t intervalHash(const korr::ClosedInterval& interval)
{
    return hash64(interval.high, hash64(interval.low, 0));
}

std::uint32_t maskHashFrom(std::uint32_t intervalHashValue, const Bitmask& bitmask)
{
    if (bitmask.size == 0)
        return intervalHashValue;
    return hash64(bitmask.size, hash64(bitmask.value, intervalHashValue));
}

std::uint32_t maskHashOf(const korr::ClosedInterval& interval, const Bitmask& bitmask)
{
    return maskHashFrom(intervalHash(interval), bitmask);
}

constexpr std::size_t kInitialBuckets = 16;
constexpr std::size_t kFirstGrownBuckets = 65536;

} // namespace

korr::ClosedInterval intervalOf(const ChangeDetail& range)
{
    const std::uint64_t low = (std::uint64_t(range.addressExtension) << 48) + range.address;
    // A length of 0 gives an upper bound below the lower one, which the
    // interval refuses.
    if (range.size == 0)
        return korr::ClosedInterval(1, 0);
    return korr::ClosedInterval(low, low + range.size - 1);
}

void Bitmask::apply(const std::uint8_t* data, std::size_t length, std::uint8_t* out) const
{
    if (size > 8)
        throw std::domain_error("invalid bitmask size");
    if (size == 0) {
        std::copy(data, data + length, out);
        return;
    }
    for (std::size_t i = 0; i < length; ++i)
        out[i] = data[i] & static_cast<std::uint8_t>(value >> (8 * (i % size)));
}

Bitmask bitmaskOf(const MetaObject& object)
{
    const std::uint64_t mask = object.mask();
    if (mask == 0)
        return {};
    const EcuObject* ecuObject = object.asEcuObject();
    const std::uint32_t elementSize = ecuObject ? ecuObject->elementSize() : object.address().size;
    Bitmask result;
    result.size = korr::narrow_cast<unsigned char, unsigned int>(elementSize);
    result.value = mask;
    if (ecuObject && ecuObject->endianMode() == EndianMode::BigEndian && result.size > 1 &&
        result.size <= 8) {
        std::uint64_t swapped = 0;
        for (unsigned i = 0; i < result.size; ++i)
            swapped |= ((mask >> (8 * i)) & 0xFF) << (8 * (result.size - 1 - i));
        const std::uint64_t low =
            result.size == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * result.size)) - 1;
        result.value = (mask & ~low) | swapped;
    }
    return result;
}

// ---- Partial ----

Partial::Partial(const Pattern& owner, const ChangeDetail& range,
                 std::vector<std::uint8_t> expected, const Bitmask& bitmask)
    : owner_(&owner), interval_(intervalOf(range)), expected_(std::move(expected)),
      bitmask_(bitmask)
{
    maskHash_ = maskHashOf(interval_, bitmask_);
    if (expected_.empty()) {
        combinedHash_ = maskHash_;
        return;
    }
    bitmask_.apply(expected_.data(), expected_.size(), expected_.data());
    combinedHash_ = XXH32(expected_.data(), expected_.size(), 0) ^ maskHash_;
}

bool Partial::binaryMatch(const std::uint8_t* data, std::size_t length) const
{
    if (length != expected_.size())
        throw std::domain_error("Partial::binaryMatch: Invalid match length");
    return std::equal(expected_.begin(), expected_.end(), data);
}

bool Partial::operator==(const Partial& other) const
{
    return combinedHash_ == other.combinedHash_ && interval_ == other.interval_ &&
           bitmask_ == other.bitmask_ && expected_ == other.expected_;
}

// ---- Pattern ----

Pattern::Pattern(std::string name) : name_(std::make_shared<const std::string>(std::move(name))) {}

void Pattern::addPartial(const ChangeDetail& range, std::vector<std::uint8_t> expected,
                         const Bitmask& bitmask)
{
    partials_.push_back(std::make_unique<Partial>(*this, range, std::move(expected), bitmask));
}

bool Pattern::sameDefinition(const Pattern& other) const
{
    if (partials_.size() != other.partials_.size())
        return false;
    for (std::size_t i = 0; i < partials_.size(); ++i)
        if (!(*partials_[i] == *other.partials_[i]))
            return false;
    return true;
}

// ---- DataMatcher ----

std::size_t DataMatcher::IntervalHash::operator()(const korr::ClosedInterval& interval) const
{
    return intervalHash(interval);
}

DataMatcher::DataMatcher() : buckets_(kInitialBuckets) {}

DataMatcher::~DataMatcher() = default;

void DataMatcher::setSource(ICalibration* source)
{
    if (source == source_)
        return;
    source_ = source;
    for (auto& [interval, entry] : ranges_)
        evaluateRange(interval, entry);
}

void DataMatcher::addPattern(std::unique_ptr<Pattern> pattern)
{
    const std::string& name = *pattern->name();
    if (auto found = patterns_.find(name); found != patterns_.end()) {
        if (!found->second.pattern)
            throw std::logic_error("Pattern expired");
        if (!found->second.pattern->sameDefinition(*pattern))
            throw korr::Exception(
                korr::formatMessage(korr::String(L"Pattern %0 already exists and has a different "
                                                 L"definition to the supplied one"),
                                    korr::String::fromUtf8(name)));
        return;
    }
    resetStateChanges();
    partialCount_ += pattern->partialCount();
    Pattern& owned = *pattern;
    patterns_.emplace(name, PatternState{std::move(pattern), false});
    for (const auto& partial : owned.partials()) {
        auto [at, created] = ranges_.try_emplace(partial->interval());
        RangeEntry& entry = at->second;
        if (entry.partials.empty())
            tree_.insert(partial->interval());
        entry.partials.insert(partial.get());
        if (std::find(entry.bitmasks.begin(), entry.bitmasks.end(), partial->bitmask()) ==
            entry.bitmasks.end())
            entry.bitmasks.push_back(partial->bitmask());
        chain(*partial);
        evaluateRange(at->first, entry);
    }
    if (partialCount_ > buckets_.size())
        rebuildIndex();
}

void DataMatcher::removePattern(const std::string& name)
{
    auto found = patterns_.find(name);
    if (found == patterns_.end())
        return;
    std::unique_ptr<Pattern> pattern = std::move(found->second.pattern);
    patterns_.erase(found);
    if (!pattern)
        return;
    if (pattern->partialCount() <= partialCount_)
        partialCount_ -= pattern->partialCount();
    for (const auto& partial : pattern->partials()) {
        if (auto at = ranges_.find(partial->interval()); at != ranges_.end()) {
            at->second.matched.erase(partial.get());
            at->second.partials.erase(partial.get());
            if (at->second.partials.empty()) {
                tree_.erase(at->first);
                ranges_.erase(at);
            }
        }
        auto& bucket = buckets_[partial->combinedHash() & (buckets_.size() - 1)];
        bucket.remove(partial.get());
    }
}

void DataMatcher::notifyChanged(const std::vector<ChangeDetail>& ranges)
{
    resetStateChanges();
    ++generation_;
    std::vector<korr::ClosedInterval> touched;
    for (const ChangeDetail& range : ranges) {
        if (range.size == 0)
            continue;
        touched.clear();
        tree_.forEachOverlap(intervalOf(range), [&](const korr::ClosedInterval& interval) {
            touched.push_back(interval);
            return true;
        });
        for (const korr::ClosedInterval& interval : touched) {
            auto at = ranges_.find(interval);
            if (at == ranges_.end() || at->second.generation == generation_)
                continue;
            at->second.generation = generation_;
            evaluateRange(at->first, at->second);
        }
    }
}

void DataMatcher::clear()
{
    patterns_.clear();
    ranges_.clear();
    tree_.clear();
    for (auto& bucket : buckets_)
        bucket.clear();
    previous_.clear();
    partialCount_ = 0;
}

const DataMatcher::PatternState* DataMatcher::findPattern(const std::string& name) const
{
    auto found = patterns_.find(name);
    return found == patterns_.end() ? nullptr : &found->second;
}

bool DataMatcher::isMatched(const std::string& name) const
{
    const PatternState* state = findPattern(name);
    return state && state->matched;
}

std::shared_ptr<const DataMatcher::StateChanges> DataMatcher::stateChanges()
{
    if (!changes_)
        changes_ = std::make_shared<StateChanges>();
    return changes_;
}

void DataMatcher::resetStateChanges()
{
    if (changes_ && changes_.use_count() == 1)
        changes_->clear();
    else
        changes_ = std::make_shared<StateChanges>();
}

void DataMatcher::evaluateRange(const korr::ClosedInterval& interval, RangeEntry& entry)
{
    ++evaluations_;
    previous_.swap(entry.matched);
    if (!entry.matched.empty())
        entry.matched.clear();

    const auto width = std::uint32_t(interval.high - interval.low + 1);
    raw_.resize(width);
    EcuDataRef ref;
    ref.address = std::uint32_t(interval.low);
    ref.size = width;
    ref.page = std::uint16_t(interval.low >> 48);
    // A range the source does not hold reads as zeros.
    if (!source_ || !source_->readBytes(ref, raw_.data()))
        std::fill(raw_.begin(), raw_.end(), 0);
    const std::size_t mask = buckets_.size() - 1;
    const std::uint32_t baseHash = intervalHash(interval);
    for (const Bitmask& bitmask : entry.bitmasks) {
        const std::uint8_t* data = raw_.data();
        if (bitmask.size != 0) {
            masked_.resize(width);
            bitmask.apply(raw_.data(), width, masked_.data());
            data = masked_.data();
        }
        const std::uint32_t dataHash = XXH32(data, width, 0);
        const std::uint32_t maskHash = maskHashFrom(baseHash, bitmask);
        for (const Partial* partial : buckets_[(maskHash ^ dataHash) & mask]) {
            if (partial->bitmask() == bitmask && partial->interval() == interval &&
                (partial->maskHash() ^ dataHash) == partial->combinedHash() &&
                partial->binaryMatch(data, width))
                entry.matched.insert(partial);
        }
    }

    for (const Partial* partial : previous_) {
        if (entry.matched.count(partial))
            continue;
        auto found = patterns_.find(*partial->owner().name());
        if (found != patterns_.end() && found->second.matched) {
            found->second.matched = false;
            record(partial->owner().name(), false);
        }
    }
    for (const Partial* partial : entry.matched) {
        if (previous_.count(partial))
            continue;
        auto found = patterns_.find(*partial->owner().name());
        if (found != patterns_.end() && updatePatternState(found->second))
            record(partial->owner().name(), found->second.matched);
    }
    if (!previous_.empty())
        previous_.clear();
}

bool DataMatcher::updatePatternState(PatternState& state)
{
    if (!state.pattern)
        throw std::logic_error("Pattern expired");
    bool matched = true;
    for (const auto& partial : state.pattern->partials()) {
        auto at = ranges_.find(partial->interval());
        if (at != ranges_.end() && !at->second.matched.count(partial.get())) {
            matched = false;
            break;
        }
    }
    if (matched == state.matched)
        return false;
    state.matched = matched;
    return true;
}

void DataMatcher::chain(const Partial& partial)
{
    buckets_[partial.combinedHash() & (buckets_.size() - 1)].push_front(&partial);
}

void DataMatcher::rebuildIndex()
{
    std::size_t length = 1;
    while (length <= partialCount_)
        length <<= 1;
    length = std::max(length, kFirstGrownBuckets);
    if (length == buckets_.size())
        return;
    buckets_.clear();
    buckets_.resize(length);
    for (const auto& [name, state] : patterns_)
        if (state.pattern)
            for (const auto& partial : state.pattern->partials())
                chain(*partial);
}

void DataMatcher::record(const Pattern::Name& name, bool matched)
{
    if (!changes_)
        changes_ = std::make_shared<StateChanges>();
    const auto before = [](const StateChange& a, const std::string& name, bool matched) {
        const int order = a.name->compare(name);
        return order != 0 ? order < 0 : (!a.matched && matched);
    };
    auto at =
        std::lower_bound(changes_->begin(), changes_->end(), 0,
                         [&](const StateChange& a, int) { return before(a, *name, matched); });
    if (at != changes_->end() && *at->name == *name && at->matched == matched)
        return;
    changes_->insert(at, StateChange{name, matched});
}

} // namespace vellora
