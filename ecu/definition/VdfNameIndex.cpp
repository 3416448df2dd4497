#include "ecu/definition/VdfNameIndex.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

#include <xxhash.h>

namespace vellora {

std::size_t VdfNameIndex::bucketOf(const korr::String& name)
{
    // The system's 8-bit code page is the ANSI code page of the platform
    // layer (UTF-8 here), so ASCII names hash the same everywhere.
    const std::string bytes = name.toStdString();
    return std::size_t(XXH32(bytes.data(), bytes.size(), 0)) & (kBucketCount - 1);
}

void VdfNameIndex::Table::clear()
{
    if (buckets) {
        // Chains are unlinked one by one, so a long chain cannot overflow
        // the stack through nested destructors.
        for (auto& head : *buckets)
            while (head)
                head = std::move(head->next);
    }
    buckets.reset();
    count = 0;
}

void VdfNameIndex::Table::put(const korr::String& name, VdfItem* item)
{
    if (!buckets)
        buckets = std::make_unique<std::array<std::unique_ptr<Entry>, kBucketCount>>();
    std::unique_ptr<Entry>& head = (*buckets)[bucketOf(name)];
    for (Entry* e = head.get(); e; e = e->next.get()) {
        if (e->name == name) {
            e->item = item;
            return;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->item = item;
    entry->next = std::move(head);
    head = std::move(entry);
    ++count;
}

VdfItem* VdfNameIndex::Table::get(const korr::String& name) const
{
    if (!buckets)
        return nullptr;
    for (const Entry* e = (*buckets)[bucketOf(name)].get(); e; e = e->next.get())
        if (e->name == name)
            return e->item;
    return nullptr;
}

void VdfNameIndex::clear()
{
    names_.exact.clear();
    names_.lower.clear();
    oldNames_.exact.clear();
    oldNames_.lower.clear();
    dynamic_.clear();
}

void VdfNameIndex::add(VdfItem* item)
{
    if (!item)
        return;
    if (!vdf_)
        vdf_ = item->vdf();
    if (item->hasDynamicName())
        dynamic_.push_back(item);
    const korr::String name = item->name();
    names_.exact.put(name, item);
    names_.lower.put(name.lower(), item);
    for (const korr::String& old : item->oldNames()) {
        oldNames_.exact.put(old, item);
        oldNames_.lower.put(old.lower(), item);
    }
}

VdfItem* VdfNameIndex::findDynamic(const korr::String& name, bool exactCase) const
{
    if (dynamic_.empty() || !vdf_ || !vdf_->dynamicNamesEnabled())
        return nullptr;
    const korr::String lowered = exactCase ? korr::String() : name.lower();
    for (VdfItem* item : dynamic_) {
        const korr::String shown = item->displayName(nullptr);
        if (exactCase ? shown == name : shown.lower() == lowered)
            return item;
    }
    return nullptr;
}

VdfItem* VdfNameIndex::findIn(const Pair& pair, const korr::String& name, bool exactCase)
{
    return exactCase ? pair.exact.get(name) : pair.lower.get(name.lower());
}

VdfItem* VdfNameIndex::find(const korr::String& name, bool exactCase, bool withOldNames,
                            bool exactDisplayName) const
{
    if (exactDisplayName) {
        exactCase = true;
        withOldNames = false;
    }
    if (VdfItem* item = findDynamic(name, exactCase))
        return item;
    if (VdfItem* item = findIn(names_, name, exactCase))
        return item;
    return withOldNames ? findIn(oldNames_, name, exactCase) : nullptr;
}

} // namespace vellora
