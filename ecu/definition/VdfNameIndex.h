#pragma once
// vellora::VdfNameIndex: finds the items of one kind of a definition by
// name. Names are entered in two hash tables of 1024 buckets, one as
// written and one in lower case; old names likewise in two tables of their
// own. A bucket is the low 10 bits of the XXH32 hash (seed 0) of the name's
// bytes in the system's 8-bit code page, and holds a chain of entries, the
// newest first. Items with a dynamic name are also kept in insertion order,
// because their current display name can only be compared, not indexed.
//
// A name entered twice keeps the item entered last. Lookups:
// 1. with the definition's dynamic names on, the dynamic-name items in
//    order, comparing each one's current display name;
// 2. then the names as written (exact case) or the lower-case names with the
//    lower-cased name;
// 3. when nothing is found and old names are asked for, the old names alike.
// Main thread only, like the items.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

class Vdf;
class VdfItem;

class VdfNameIndex
{
public:
    static constexpr std::size_t kBucketCount = 1024;

    VdfNameIndex() = default;
    VdfNameIndex(const VdfNameIndex&) = delete;
    VdfNameIndex& operator=(const VdfNameIndex&) = delete;
    VdfNameIndex(VdfNameIndex&&) noexcept = default;
    VdfNameIndex& operator=(VdfNameIndex&&) noexcept = default;

    void clear();
    void add(VdfItem* item);
    // `exactDisplayName`: compare the display name exactly and skip old
    // names (the lookup flag 256).
    VdfItem* find(const korr::String& name, bool exactCase, bool withOldNames,
                  bool exactDisplayName = false) const;
    // Names entered (as written).
    std::size_t size() const { return names_.exact.count; }

    // The bucket of a name: the low 10 bits of XXH32 (seed 0) over its bytes
    // in the system's 8-bit code page.
    static std::size_t bucketOf(const korr::String& name);

private:
    struct Entry
    {
        korr::String name;
        VdfItem* item = nullptr;
        std::unique_ptr<Entry> next;
    };
    struct Table
    {
        std::unique_ptr<std::array<std::unique_ptr<Entry>, kBucketCount>> buckets;
        std::size_t count = 0;

        void clear();
        // Replaces the item of an entry of that name, else adds one in front.
        void put(const korr::String& name, VdfItem* item);
        VdfItem* get(const korr::String& name) const;
    };
    // A pair of tables: names as written and in lower case.
    struct Pair
    {
        Table exact;
        Table lower;
    };

    VdfItem* findDynamic(const korr::String& name, bool exactCase) const;
    static VdfItem* findIn(const Pair& pair, const korr::String& name, bool exactCase);

    Vdf* vdf_ = nullptr;
    Pair names_;
    Pair oldNames_;
    std::vector<VdfItem*> dynamic_;
};

} // namespace vellora
