#pragma once
// An owned shell identifier list, or none: what the file browser keeps of an
// item it hands between views (a path's absolute identifier copied out of
// it). The holder owns its list alone; assigning copies the other holder's
// list and drops the one held before. Not thread-safe; a value like any other.
#include "core/runtime/shell/ShellIdList.h"

#include <optional>

namespace korr {

class ItemIdListHolder
{
public:
    // Holds nothing.
    ItemIdListHolder() = default;
    // Holds a copy of `list`.
    explicit ItemIdListHolder(const ShellIdList& list) : list_(list) {}
    ItemIdListHolder(const ItemIdListHolder& source) { assign(source); }
    ItemIdListHolder& operator=(const ItemIdListHolder& source)
    {
        assign(source);
        return *this;
    }
    ItemIdListHolder(ItemIdListHolder&&) noexcept = default;
    ItemIdListHolder& operator=(ItemIdListHolder&&) noexcept = default;

    // Makes this holder own a copy of the source's list; when the source
    // holds none, the held list is dropped and this one holds none either.
    void assign(const ItemIdListHolder& source);
    // Drops the held list.
    void reset() { list_.reset(); }

    bool holdsList() const { return list_.has_value(); }
    // The held list; null when there is none.
    const ShellIdList* get() const { return list_ ? &*list_ : nullptr; }

private:
    std::optional<ShellIdList> list_;
};

} // namespace korr
