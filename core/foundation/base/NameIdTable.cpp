#include "core/foundation/base/NameIdTable.h"

#include <xxhash.h>

namespace korr {

NameIdKey::NameIdKey(std::string_view n, std::int32_t i) : name(n), id(i), hash(hashOf(n)) {}

NameIdKey::NameIdKey(const NameIdEntry& entry)
    : NameIdKey(entry.name ? std::string_view(entry.name) : std::string_view(), entry.id)
{}

std::uint32_t NameIdKey::hashOf(std::string_view name)
{
    return XXH32(name.data(), name.size(), 0);
}

NameIdTable::NameIdTable(std::initializer_list<NameIdEntry> entries)
{
    assign(entries.begin(), entries.size());
}

void NameIdTable::assign(const NameIdEntry* entries, std::size_t count)
{
    keys_.clear();
    for (std::size_t i = 0; i < count; ++i)
        keys_.emplace(entries[i]);
}

void NameIdTable::assign(const std::vector<NameIdEntry>& entries)
{
    assign(entries.data(), entries.size());
}

std::optional<std::int32_t> NameIdTable::find(std::string_view name) const
{
    const auto it = keys_.find(NameIdKey(name, 0));
    if (it == keys_.end())
        return std::nullopt;
    return it->id;
}

} // namespace korr
