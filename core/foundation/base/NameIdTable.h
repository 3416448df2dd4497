#pragma once
// korr::NameIdTable: the ids of names, as the toolkit looks up its named
// commands and windows. Each entry is kept under its name key: the name
// (narrow text, copied), the id and the 32-bit XXH32 hash (seed 0) of the
// name's bytes without a terminating zero, worked out once when the key is
// made. Names compare byte by byte; of two entries with one name the first
// counts.
//
// Not synchronised: build it before other threads read it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korr {

struct NameIdEntry
{
    std::int32_t id = 0;
    // Narrow text; null counts as the empty name.
    const char* name = nullptr;
};

struct NameIdKey
{
    NameIdKey(std::string_view name, std::int32_t id);
    explicit NameIdKey(const NameIdEntry& entry);

    // XXH32 with seed 0.
    static std::uint32_t hashOf(std::string_view name);

    std::string name;
    std::int32_t id = 0;
    std::uint32_t hash = 0;
};

class NameIdTable
{
public:
    NameIdTable() = default;
    NameIdTable(std::initializer_list<NameIdEntry> entries);

    // Clears the table, then inserts each entry under its name key.
    void assign(const NameIdEntry* entries, std::size_t count);
    void assign(const std::vector<NameIdEntry>& entries);
    void clear() { keys_.clear(); }

    // The id of a name; none for a name the table does not hold.
    std::optional<std::int32_t> find(std::string_view name) const;
    std::size_t size() const { return keys_.size(); }

private:
    struct KeyHash
    {
        std::size_t operator()(const NameIdKey& key) const { return key.hash; }
    };
    struct SameName
    {
        bool operator()(const NameIdKey& a, const NameIdKey& b) const { return a.name == b.name; }
    };

    std::unordered_set<NameIdKey, KeyHash, SameName> keys_;
};

} // namespace korr
