#pragma once
// The item lists of a loaded ECU definition as the script collections see
// them: eleven kinds (the log-map targets a list of their own, index i the
// target of log map i), each with a count, access by index, a search by name
// and the reverse lookup of an item. Also the site list a script passes as
// `axes`, from the first elements of its array. No script engine here.
//
// Main thread only, like the definition.
#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellora {
class Vdf;
}

namespace txcore {

enum class EcuItemKind : int
{
    Maps,
    Tables,
    Options,
    Parameters,
    ChannelTables,
    EcuStrings,
    LogMaps,
    LogMapTargets,
    Regions,
    Categories,
    UserScalars,
};
inline constexpr int kEcuItemKindCount = 11;

// The number of items of the kind.
std::uint32_t ecuItemCount(const vellora::Vdf& vdf, EcuItemKind kind);
// The item at an index of the kind's list; null outside 0 .. count - 1.
vellora::MetaObject* ecuItemAt(const vellora::Vdf& vdf, EcuItemKind kind, std::int64_t index);
// The index of the first item, in index order, whose current name or one
// of whose alternative names equals the text ignoring case; -1 when none.
std::int64_t findEcuItem(const vellora::Vdf& vdf, EcuItemKind kind, const korr::String& name);
// The definition index of an item as scripts see it (`vdfIndex`, the
// wrapper cache's keys): the model's index within its kind; a log-map
// target, which keeps no index of its own, takes its log map's.
std::int32_t scriptItemIndex(const vellora::MetaObject& item);
// The item's definition index i when the kind's item at i is that very
// item, else -1 (also for null, and for items of another kind or
// definition).
std::int32_t ecuItemIndexOf(const vellora::Vdf& vdf, EcuItemKind kind,
                            const vellora::MetaObject* item);

// The site list of the first elements of an `axes` array of `length`
// elements: at most three are read; an element that is null or undefined
// (no value here) and a negative one give index 0.
vellora::SiteIndex siteIndexFromList(std::uint32_t length,
                                     const std::vector<std::optional<std::int32_t>>& first);

} // namespace txcore
