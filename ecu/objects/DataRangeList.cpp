#include "ecu/objects/DataRangeList.h"

#include "ecu/objects/MetaObject.h"

#include <algorithm>
#include <set>

namespace vellora {
namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t(1) << 32;

bool keyLess(const DataRange& a, std::uint64_t key)
{
    return a.key() < key;
}

void collectRanges(const MetaObject* object, DataRangeList& list, std::set<const MetaObject*>& seen)
{
    if (!object || !seen.insert(object).second)
        return;
    list.add(object->wholeDataRef());
    for (int i = 0; i < object->axisCount(); ++i)
        collectRanges(object->axisSource(i), list, seen);
    const int dependencies = object->dependencyCount();
    for (int i = 0; i < dependencies; ++i) {
        const MetaObject* dependency = nullptr;
        try {
            dependency = object->getDependency(i);
        } catch (const std::out_of_range&) {
            break;
        }
        collectRanges(dependency, list, seen);
    }
}

} // namespace

std::size_t DataRangeList::lowerBound(const DataRange& range) const
{
    return static_cast<std::size_t>(
        std::lower_bound(ranges_.begin(), ranges_.end(), range.key(), keyLess) - ranges_.begin());
}

void DataRangeList::add(const DataRange& input)
{
    if (input.length == 0)
        return;
    std::uint64_t start = input.start;
    std::uint64_t end = std::min(input.end(), kAddressSpace);
    const std::uint16_t ext = input.extension;
    auto it = ranges_.begin() + std::ptrdiff_t(lowerBound(input));
    if (it != ranges_.begin()) {
        auto prev = it - 1;
        if (prev->extension == ext && prev->end() >= start)
            it = prev;
    }
    while (it != ranges_.end() && it->extension == ext && it->start <= end) {
        start = std::min<std::uint64_t>(start, it->start);
        end = std::max(end, it->end());
        it = ranges_.erase(it);
    }
    const std::uint64_t length = std::min<std::uint64_t>(end - start, 0xFFFFFFFFu);
    ranges_.insert(
        it, DataRange{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length), ext});
}

void DataRangeList::addObject(const MetaObject& object)
{
    std::set<const MetaObject*> seen;
    collectRanges(&object, *this, seen);
}

void DataRangeList::removeRange(const DataRange& cut)
{
    if (cut.length == 0)
        return;
    const std::uint64_t cutStart = cut.start;
    const std::uint64_t cutEnd = cut.end();
    std::vector<DataRange> kept;
    kept.reserve(ranges_.size() + 1);
    for (const DataRange& r : ranges_) {
        if (r.extension != cut.extension || r.end() <= cutStart || r.start >= cutEnd) {
            kept.push_back(r);
            continue;
        }
        if (r.start < cutStart)
            kept.push_back(
                DataRange{r.start, static_cast<std::uint32_t>(cutStart - r.start), r.extension});
        if (r.end() > cutEnd)
            kept.push_back(DataRange{static_cast<std::uint32_t>(cutEnd),
                                     static_cast<std::uint32_t>(r.end() - cutEnd), r.extension});
    }
    ranges_.swap(kept);
}

bool DataRangeList::overlaps(const DataRange& range) const
{
    if (range.length == 0)
        return false;
    const std::size_t pos = lowerBound(range);
    if (pos < ranges_.size() && ranges_[pos].extension == range.extension &&
        ranges_[pos].start < range.end())
        return true;
    if (pos > 0 && ranges_[pos - 1].extension == range.extension &&
        ranges_[pos - 1].end() > range.start)
        return true;
    return false;
}

bool DataRangeList::containsWhole(const DataRange& range) const
{
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), range.key(),
                               [](std::uint64_t key, const DataRange& r) { return key < r.key(); });
    if (it == ranges_.begin())
        return false;
    const DataRange& r = *(it - 1);
    return r.extension == range.extension && r.start <= range.start && range.end() <= r.end() &&
           (range.length != 0 || range.start < r.end());
}

bool DataRangeList::touches(const std::vector<ChangeDetail>& changes) const
{
    for (const ChangeDetail& change : changes)
        if (overlaps(DataRange::of(change)))
            return true;
    return false;
}

DataRange DataRangeList::makeRange(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    return DataRange{static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi - lo),
                     static_cast<std::uint16_t>(lo >> 48)};
}

} // namespace vellora
