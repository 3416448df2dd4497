#include "core/runtime/shell/ItemIdListHolder.h"

namespace korr {

void ItemIdListHolder::assign(const ItemIdListHolder& source)
{
    if (&source == this)
        return;
    // The copy is made before the held list goes, so a failed copy leaves
    // the holder as it was.
    std::optional<ShellIdList> copy = source.list_;
    list_ = std::move(copy);
}

} // namespace korr
