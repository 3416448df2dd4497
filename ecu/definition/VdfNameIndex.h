#pragma once
// vellora::VdfNameIndex: finds the items of one kind of a definition by
// name in constant time. Names are entered as written and without regard to
// letter case, old names likewise in tables of their own; items with a
// dynamic name are also kept in insertion order, because their current
// display name can only be compared, not indexed.
//
// A name entered twice keeps the item entered last. Lookups:
// 1. with the definition's dynamic names on, the dynamic-name items in
//    order, comparing each one's current display name;
// 2. then the names as written (exact case) or without regard to case;
// 3. when nothing is found and old names are asked for, the old names alike.
// Main thread only, like the items.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellora {

class Vdf;
class VdfItem;

class VdfNameIndex
{
public:
    void clear();
    void add(VdfItem* item);
    // `exactDisplayName`: compare the display name exactly and skip old
    // names (the lookup flag 256).
    VdfItem* find(const korr::String& name, bool exactCase, bool withOldNames,
                  bool exactDisplayName = false) const;
    std::size_t size() const { return exact_.size(); }

    // Hash and equality of texts without regard to the case of 'A'..'Z'.
    struct NoCaseHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view text) const noexcept;
    };
    struct NoCaseEqual
    {
        using is_transparent = void;
        bool operator()(std::wstring_view a, std::wstring_view b) const noexcept;
    };
    struct ExactHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view text) const noexcept
        {
            return std::hash<std::wstring_view>()(text);
        }
    };

private:
    // One entry per text: the item of that name and the item of that old
    // name, so that a lookup falling back to old names hashes once.
    struct Entry
    {
        VdfItem* item = nullptr;
        VdfItem* oldItem = nullptr;
    };
    using ExactTable = std::unordered_map<std::wstring, Entry, ExactHash, std::equal_to<>>;
    using NoCaseTable = std::unordered_map<std::wstring, Entry, NoCaseHash, NoCaseEqual>;

    VdfItem* findDynamic(const korr::String& name, bool exactCase) const;

    Vdf* vdf_ = nullptr;
    ExactTable exact_;
    NoCaseTable noCase_;
    std::vector<VdfItem*> dynamic_;
};

} // namespace vellora
