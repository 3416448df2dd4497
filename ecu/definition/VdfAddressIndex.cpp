#include "ecu/definition/VdfAddressIndex.h"

#include "ecu/objects/EcuObject.h"

#include <algorithm>

namespace vellora {

void VdfAddressIndex::clear()
{
    entries_.clear();
    maxEnd_.clear();
    built_ = false;
    overlaps_ = false;
}

void VdfAddressIndex::build(std::vector<Entry> entries)
{
    entries_ = std::move(entries);
    auto before = [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    };
    // Definitions mostly list their objects by address already.
    if (!std::is_sorted(entries_.begin(), entries_.end(), before))
        std::sort(entries_.begin(), entries_.end(), before);
    maxEnd_.resize(entries_.size());
    std::uint64_t largest = 0;
    overlaps_ = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // An entry starting before an earlier one ends shares its bytes.
        if (i > 0 && entries_[i].key < largest)
            overlaps_ = true;
        largest = std::max(largest, entries_[i].end);
        maxEnd_[i] = largest;
    }
    built_ = true;
}

void VdfAddressIndex::overlapping(const EcuDataRef& ref, std::vector<EcuObject*>& out) const
{
    if (!ref.hasAddress() || ref.size == 0 || entries_.empty())
        return;
    const std::uint64_t start = keyOf(ref.page, ref.address);
    const std::uint64_t end = start + ref.size;
    // Entries starting before the end of the range are candidates; walking
    // back from the last of them stops where no earlier entry reaches the
    // start (the running largest end says so).
    auto last = std::lower_bound(entries_.begin(), entries_.end(), end,
                                 [](const Entry& e, std::uint64_t key) { return e.key < key; });
    // Reused from query to query: a walk asks once per object.
    thread_local std::vector<const Entry*> found;
    found.clear();
    for (std::size_t i = std::size_t(last - entries_.begin()); i-- > 0;) {
        if (maxEnd_[i] <= start)
            break;
        if (entries_[i].end > start)
            found.push_back(&entries_[i]);
    }
    if (found.size() > 1)
        std::sort(found.begin(), found.end(),
                  [](const Entry* a, const Entry* b) { return a->order < b->order; });
    for (const Entry* e : found)
        out.push_back(e->object);
}

void VdfAddressIndex::overlapping(const EcuObject& object, std::vector<EcuObject*>& out) const
{
    overlapping(object.wholeDataRef(), out);
}

} // namespace vellora
