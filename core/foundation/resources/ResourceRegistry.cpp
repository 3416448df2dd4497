/*
 * Collects resource records in one process-wide table and builds registries from it that are
 * searched by kind, name and display scale. fill() takes a copy of the table, looks up the block
 * of each record and hands the found ones to add(), which keeps every list sorted by scale; the
 * scale lookup needs that order for its binary search. A mutex guards the table, but not the
 * registries.
 */
#include "core/foundation/resources/ResourceRegistry.h"

#include "platform/resources/EmbeddedData.h"

#include <algorithm>
#include <mutex>

namespace korr {
namespace {

struct RecordTable
{
    std::mutex lock;
    std::vector<ResourceRecord> records;
};

RecordTable& recordTable()
{
    // Built on first use, so registrations made before main find it ready whatever order the
    // sources are initialised in.
    static RecordTable table;
    return table;
}

} // namespace

bool registerResourceRecords(const ResourceRecord* records, std::size_t count)
{
    RecordTable& t = recordTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // The records are copied, but not the strings they point to, which must outlive the table.
    t.records.insert(t.records.end(), records, records + count);
    return true;
}

std::vector<ResourceRecord> resourceRecords()
{
    RecordTable& t = recordTable();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.records;
}

bool loadResource(const std::string& resourceName, const std::uint8_t*& data, std::uint32_t& size)
{
    const platform::EmbeddedData* block = platform::findEmbeddedData(resourceName);
    if (!block)
        return false;
    data = block->bytes;
    size = block->size;
    return true;
}

void ResourceRegistry::fill(std::span<const ResourceRecord> records)
{
    for (const ResourceRecord& r : records) {
        ResourceEntry entry{r.kind, r.name, r.scale, nullptr, 0};
        if (loadResource(r.resourceName, entry.data, entry.size))
            add(std::move(entry));
    }
}

void ResourceRegistry::fill()
{
    const std::vector<ResourceRecord> records = resourceRecords();
    fill(records);
}

void ResourceRegistry::add(ResourceEntry entry)
{
    Entries& entries = kinds_[entry.kind][entry.name];
    auto it = std::lower_bound(
        entries.begin(), entries.end(), entry.scale,
        [](const ResourceEntry& e, std::int32_t scale) { return e.scale < scale; });
    if (it != entries.end() && it->scale == entry.scale)
        *it = std::move(entry);
    else
        entries.insert(it, std::move(entry));
}

const ResourceRegistry::Entries* ResourceRegistry::find(const std::string& kind,
                                                        const std::string& name) const
{
    // Looks up with find because operator[] would insert an empty list for an unknown kind.
    auto k = kinds_.find(kind);
    if (k == kinds_.end())
        return nullptr;
    auto n = k->second.find(name);
    return n == k->second.end() ? nullptr : &n->second;
}

const ResourceEntry* ResourceRegistry::find(const std::string& kind, const std::string& name,
                                            std::int32_t scale) const
{
    const Entries* entries = find(kind, name);
    if (!entries || entries->empty())
        return nullptr;
    // With entries at 100 and 200, a request for 150 gives 200, and 250 runs past the end and
    // falls back to the last, also 200.
    auto it = std::lower_bound(entries->begin(), entries->end(), scale,
                               [](const ResourceEntry& e, std::int32_t s) { return e.scale < s; });
    return it != entries->end() ? &*it : &entries->back();
}

} // namespace korr
