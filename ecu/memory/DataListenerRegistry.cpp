#include "ecu/memory/DataListenerRegistry.h"

#include <algorithm>

namespace vellora {

struct DataListenerRegistry::Group
{
    std::vector<DataListener> listeners;
    std::uint32_t minClass = 0x7FFFFFFF;
    std::uint32_t maxClass = 0;
    std::uint32_t maxSize = 0;

    void recompute()
    {
        minClass = 0x7FFFFFFF;
        maxClass = 0;
        maxSize = 0;
        for (const DataListener& l : listeners) {
            minClass = std::min(minClass, l.requestClass);
            maxClass = std::max(maxClass, l.requestClass);
            maxSize = std::max(maxSize, l.size);
        }
    }
};

namespace {

constexpr const char* kBuilderError =
    "DataRequestListBuilder: Invalid size limit for given alignment constraint";

bool isPowerOfTwo(std::uint64_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

std::uint64_t roundUpToPowerOfTwo(std::uint64_t value)
{
    std::uint64_t p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

} // namespace

DataListenerRegistry::DataListenerRegistry() = default;
DataListenerRegistry::~DataListenerRegistry() = default;

std::uint64_t DataListenerRegistry::endOf(const Entry& entry) const
{
    return entry.key + entry.group->maxSize;
}

std::uint64_t DataListenerRegistry::inclusiveEndOf(std::size_t index) const
{
    const Entry& e = entries_[index];
    return std::max(e.prefixMax, endOf(e));
}

std::size_t DataListenerRegistry::lowerBound(std::uint64_t key) const
{
    return std::size_t(std::lower_bound(entries_.begin(), entries_.end(), key,
                                        [](const Entry& e, std::uint64_t k) { return e.key < k; }) -
                       entries_.begin());
}

// The entry's end may have grown: later prefix maxima below it rise to it.
void DataListenerRegistry::raiseFrom(std::size_t index)
{
    entries_[index].prefixMax = index == 0 ? 0 : inclusiveEndOf(index - 1);
    const std::uint64_t m = inclusiveEndOf(index);
    for (std::size_t j = index + 1; j < entries_.size() && entries_[j].prefixMax < m; ++j)
        entries_[j].prefixMax = m;
}

// An end of `oldEnd` may have gone: recompute the prefix maxima from the
// entry on, while they may have come from it.
void DataListenerRegistry::repairFrom(std::size_t index, std::uint64_t oldEnd)
{
    std::uint64_t u = index == 0 ? 0 : inclusiveEndOf(index - 1);
    for (std::size_t j = index; j < entries_.size(); ++j) {
        if (entries_[j].prefixMax > oldEnd)
            break;
        entries_[j].prefixMax = u;
        u = inclusiveEndOf(j);
    }
}

void DataListenerRegistry::add(const DataListener& listener)
{
    if (listener.address == EcuDataRef::kNoAddress)
        return;
    ++changes_;
    const std::uint64_t key = keyOf(listener.address, listener.page);
    const std::size_t at = lowerBound(key);
    if (at < entries_.size() && entries_[at].key == key) {
        Group& group = *entries_[at].group;
        if (std::find(group.listeners.begin(), group.listeners.end(), listener) !=
            group.listeners.end())
            throw DuplicateDataListenerException();
        group.listeners.push_back(listener);
        group.recompute();
        raiseFrom(at);
        return;
    }
    Entry entry;
    entry.key = key;
    entry.group = std::make_unique<Group>();
    entry.group->listeners.push_back(listener);
    entry.group->recompute();
    entries_.insert(entries_.begin() + std::ptrdiff_t(at), std::move(entry));
    raiseFrom(at);
}

void DataListenerRegistry::remove(const DataListener& listener)
{
    const std::uint64_t key = keyOf(listener.address, listener.page);
    const std::size_t at = lowerBound(key);
    if (at >= entries_.size() || entries_[at].key != key)
        return;
    ++changes_;
    const std::uint64_t oldEnd = inclusiveEndOf(at);
    Group& group = *entries_[at].group;
    const std::uint32_t oldSize = group.maxSize;
    group.listeners.erase(std::remove(group.listeners.begin(), group.listeners.end(), listener),
                          group.listeners.end());
    group.recompute();
    if (!group.listeners.empty()) {
        if (group.maxSize != oldSize)
            repairFrom(at, oldEnd);
        return;
    }
    entries_.erase(entries_.begin() + std::ptrdiff_t(at));
    if (entries_.empty())
        return;
    repairFrom(at == 0 ? 0 : at - 1, oldEnd);
}

void DataListenerRegistry::clear()
{
    ++changes_;
    entries_.clear();
}

void DataListenerRegistry::addGlobal(const DataListenerCallback& callback, std::uint8_t flag)
{
    ++changes_;
    for (const GlobalListener& g : globals_)
        if (g.callback == callback)
            return;
    globals_.push_back({callback, flag});
}

bool DataListenerRegistry::isCovered(std::uint32_t address, std::uint32_t size,
                                     std::uint16_t page) const
{
    if (entries_.empty())
        return false;
    const std::uint64_t key = keyOf(address, page);
    const std::size_t at = lowerBound(key);
    if (at < entries_.size() && entries_[at].key == key && entries_[at].group->maxSize >= size)
        return true;
    if (at == 0)
        return false;
    const std::uint64_t end = inclusiveEndOf(at - 1);
    return end > key && end - key >= size;
}

void DataListenerRegistry::buildRequests(std::vector<DataReadRequest>& out,
                                         const DataRequestListBuilder& constraints) const
{
    const std::uint64_t alignment = std::uint64_t(1)
                                    << std::min<unsigned>(constraints.alignmentExponent, 32);
    const std::uint64_t mask = ~(alignment - 1);
    std::uint64_t limit = constraints.sizeLimit;
    if (constraints.sizeMode == DataRequestListBuilder::SizeMode::PowersOfTwo && limit != 0) {
        std::uint64_t p = 1;
        while (p * 2 <= limit)
            p *= 2;
        limit = p;
    }
    // A limit of 0 would never make progress: refuse it like a limit the
    // alignment does not divide.
    if (limit == 0 || limit % alignment != 0)
        throw korr::InternalException(kBuilderError);

    out.clear();
    auto mergeable = [&](const DataReadRequest& a, const DataReadRequest& b) {
        const std::uint64_t joint = std::uint64_t(a.size) + b.size;
        return a.page == b.page && a.requestClass == b.requestClass &&
               std::uint64_t(a.address) + a.size == b.address && joint <= limit &&
               (constraints.sizeMode != DataRequestListBuilder::SizeMode::PowersOfTwo ||
                isPowerOfTwo(joint));
    };
    for (const Entry& e : entries_) {
        const std::uint32_t address = std::uint32_t(e.key);
        const std::uint16_t page = std::uint16_t(e.key >> 48);
        std::uint64_t start = address & mask;
        std::uint64_t n = std::uint64_t(e.group->maxSize) + (address - start);
        if (constraints.sizeMode == DataRequestListBuilder::SizeMode::PowersOfTwo)
            n = roundUpToPowerOfTwo(n);
        while (n > 0) {
            const std::uint64_t c = std::min(n, limit);
            out.push_back({std::uint32_t(start), std::uint32_t(c), page, e.group->minClass});
            if (constraints.merge) {
                while (out.size() >= 2 && mergeable(out[out.size() - 2], out.back())) {
                    out[out.size() - 2].size += out.back().size;
                    out.pop_back();
                }
            }
            n -= c;
            start += c;
        }
    }
    std::sort(out.begin(), out.end(), [](const DataReadRequest& a, const DataReadRequest& b) {
        if (a.requestClass != b.requestClass)
            return a.requestClass < b.requestClass;
        if (a.size != b.size)
            return a.size < b.size;
        return a.address < b.address;
    });
}

bool DataListenerRegistry::isRegistered(const DataListenerCallback& callback) const
{
    for (const GlobalListener& g : globals_)
        if (g.callback == callback)
            return true;
    for (const Entry& e : entries_)
        for (const DataListener& l : e.group->listeners)
            if (l.callback == callback)
                return true;
    return false;
}

void DataListenerRegistry::dispatch(const EcuDataRef& range, const std::uint8_t* data,
                                    std::uint32_t timeLow, std::uint32_t timeHigh)
{
    const std::uint64_t key = keyOf(range.address, range.page);
    const std::size_t first = lowerBound(key);
    if (first >= entries_.size() || entries_[first].key != key)
        return;

    // The item storage is reused; a dispatch from inside a callback gets a
    // storage of its own.
    std::vector<DispatchItem> items;
    items.swap(items_);
    items.clear();
    for (const GlobalListener& g : globals_) {
        if (!g.callback.isSet() || (suppress_ && g.flag))
            continue;
        items.push_back({g.callback, {0, range.address, range.size, range.page, data}});
    }

    // The window: the part of the block from the current entry on.
    const std::uint64_t windowEnd = std::uint64_t(range.address) + range.size;
    std::uint64_t windowStart = key;
    std::uint64_t windowSize = range.size;
    const std::uint8_t* pointer = data;
    for (std::size_t i = first; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (i != first) {
            if (endOf(e) > windowEnd)
                break;
            const std::uint64_t step = e.key - windowStart;
            windowStart = e.key;
            pointer += step;
            windowSize -= step;
        }
        for (const DataListener& l : e.group->listeners) {
            if (!l.callback.isSet() || l.size > windowSize || (suppress_ && l.flag))
                continue;
            std::uint64_t start = l.address;
            std::uint64_t size = l.size;
            const std::uint8_t* at = pointer;
            // Cut to the window.
            const std::uint64_t windowFirst = std::uint32_t(windowStart);
            if (start < windowFirst) {
                const std::uint64_t cut = windowFirst - start;
                size = size > cut ? size - cut : 0;
                start = windowFirst;
            }
            const std::uint64_t windowLast = windowFirst + windowSize;
            if (start + size > windowLast)
                size = windowLast > start ? windowLast - start : 0;
            at += start - windowFirst;
            if (size == 0 || l.address == EcuDataRef::kNoAddress)
                continue;
            items.push_back(
                {l.callback, {l.serial, std::uint32_t(start), std::uint32_t(size), l.page, at}});
        }
    }

    const std::uint32_t before = changes_;
    for (const DispatchItem& item : items) {
        if (changes_ != before) {
            if (suppress_)
                break;
            if (!isRegistered(item.callback))
                continue;
        }
        item.callback.function(item.callback.object, item.record, timeLow, timeHigh);
    }
    items.clear();
    if (items.capacity() > items_.capacity())
        items_.swap(items);
}

} // namespace vellora
