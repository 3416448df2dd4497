#pragma once
// A list in the binary archive form as a uint32 count and its items.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"

#include <cstdint>
#include <vector>

namespace korr {

// Transfers the count, then each item through transferOne(archive, item).
// Loading replaces the list, and refuses a count that what is left to read
// cannot hold at bytesPerItem bytes each at least.
template <class T, class Transfer>
void transferCountedList(Archive& archive, std::vector<T>& items, std::uint64_t bytesPerItem,
                         Transfer transferOne)
{
    std::uint32_t count = static_cast<std::uint32_t>(items.size());
    transfer(archive, count);
    if (archive.loading()) {
        if (count > archive.itemLimit() / bytesPerItem)
            throw ArchiveReadFailException();
        items.assign(count, T());
    }
    for (T& item : items)
        transferOne(archive, item);
}

} // namespace korr
