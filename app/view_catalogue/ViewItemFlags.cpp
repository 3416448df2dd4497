/*
 * Converts flag sets to text and back through one shared table, so writing and reading agree on
 * names. A set bit without a row is dropped: 6 gives "CanDelete|CanRename", 16 gives an empty
 * text.
 */
#include "app/view_catalogue/ViewItemFlags.h"

#include <array>
#include <list>

namespace txcore {

namespace {

struct FlagName
{
    std::uint32_t bit;
    const char* name;
};

constexpr std::array<FlagName, 4> kNames{{
    {1, "NonUser"},
    {2, "CanDelete"},
    {4, "CanRename"},
    {8, "CanAddChildren"},
}};

} // namespace

korr::String viewItemFlagsText(std::uint32_t flags)
{
    korr::String text;
    for (const FlagName& flag : kNames) {
        if (!(flags & flag.bit))
            continue;
        if (!text.empty())
            text += "|";
        text += flag.name;
    }
    return text;
}

std::uint32_t parseViewItemFlags(const korr::String& text)
{
    std::list<korr::String> parts;
    korr::split(parts, text, L'|', false);
    std::uint32_t flags = 0;
    for (const korr::String& part : parts) {
        // Bits are ORed in, so order and repeats don't matter: "canrename | CanDelete" gives 4 | 2
        // = 6.
        const korr::String word = part.trimmed();
        for (const FlagName& flag : kNames) {
            if (word.CmpNoCase(flag.name) == 0)
                flags |= flag.bit;
        }
    }
    return flags;
}

} // namespace txcore
