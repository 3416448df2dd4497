#pragma once
// The flags of a view catalogue entry and their text form in archives: the
// names of the set bits from bit value 1 upwards, joined by "|" (bits
// without a name are left out). Reading splits at "|", trims each part,
// ignores case and unknown names.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace txcore {

enum class ViewItemFlag : std::uint32_t
{
    NonUser = 1,        // carried, copied and archived; tested by nothing
    CanDelete = 2,      // the user may delete the entry
    CanRename = 4,      // the user may rename it
    CanAddChildren = 8, // the user may add or drop entries into it
};

constexpr std::uint32_t viewItemFlagBits(ViewItemFlag flag)
{
    return static_cast<std::uint32_t>(flag);
}

// What entries the user makes in the catalogue get; folders also get
// CanAddChildren.
inline constexpr std::uint32_t kUserEntryFlags = 6;
inline constexpr std::uint32_t kUserFolderFlags = kUserEntryFlags | 8;

korr::String viewItemFlagsText(std::uint32_t flags);
std::uint32_t parseViewItemFlags(const korr::String& text);

} // namespace txcore
