/*
 * Maps each item kind to the matching count and accessor of a Vdf, so that callers can treat all
 * lists alike. ecuItemCount sets the bounds for ecuItemAt; the name search and the reverse lookup
 * are both built on ecuItemAt and so share its range check. Nothing is kept between calls, which
 * means an index is good only until the definition's lists change. A separate helper turns already
 * converted array elements into a SiteIndex.
 */
#include "app/scripting/EcuItemLists.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <algorithm>

namespace txcore {

std::uint32_t ecuItemCount(const vellora::Vdf& vdf, EcuItemKind kind)
{
    int count = 0;
    switch (kind) {
    case EcuItemKind::Maps:
        count = vdf.mapCount();
        break;
    case EcuItemKind::Tables:
        count = vdf.tableCount();
        break;
    case EcuItemKind::Options:
        count = vdf.optionCount();
        break;
    case EcuItemKind::Parameters:
        count = vdf.parameterCount();
        break;
    case EcuItemKind::ChannelTables:
        count = vdf.parameterTableCount();
        break;
    case EcuItemKind::EcuStrings:
        count = vdf.ecuStringCount();
        break;
    // Targets have no count of their own: target i belongs to log map i, so both lists are equally
    // long.
    case EcuItemKind::LogMaps:
    case EcuItemKind::LogMapTargets:
        count = vdf.logMapCount();
        break;
    case EcuItemKind::Regions:
        count = vdf.regionCount();
        break;
    case EcuItemKind::Categories:
        count = vdf.categoryCount();
        break;
    case EcuItemKind::UserScalars:
        count = vdf.userScalarCount();
        break;
    }
    // Without the clamp a count of -1 would turn into 4294967295 and let nearly every index
    // through.
    return std::uint32_t(std::max(count, 0));
}

vellora::MetaObject* ecuItemAt(const vellora::Vdf& vdf, EcuItemKind kind, std::int64_t index)
{
    // The comparison is done in 64 bits, so the -1 of a failed search is rejected and a large
    // unsigned count does not turn negative.
    if (index < 0 || index >= std::int64_t(ecuItemCount(vdf, kind)))
        return nullptr;
    switch (kind) {
    case EcuItemKind::Maps:
        return vdf.mapAt(index);
    case EcuItemKind::Tables:
        return vdf.tableAt(index);
    case EcuItemKind::Options:
        return vdf.optionAt(index);
    case EcuItemKind::Parameters:
        return vdf.parameterAt(index);
    case EcuItemKind::ChannelTables:
        return vdf.channelTableAt(index);
    case EcuItemKind::EcuStrings:
        return vdf.ecuStringAt(index);
    case EcuItemKind::LogMaps:
        return vdf.logMapAt(index);
    case EcuItemKind::LogMapTargets:
        return vdf.logMapTargetAt(index);
    case EcuItemKind::Regions:
        return vdf.regionAt(index);
    case EcuItemKind::Categories:
        return vdf.categoryAt(index);
    case EcuItemKind::UserScalars:
        return vdf.userScalarAt(index);
    }
    return nullptr;
}

std::int64_t findEcuItem(const vellora::Vdf& vdf, EcuItemKind kind, const korr::String& name)
{
    const std::uint32_t count = ecuItemCount(vdf, kind);
    for (std::uint32_t i = 0; i < count; ++i) {
        vellora::MetaObject* object = ecuItemAt(vdf, kind, i);
        // Empty places and objects that are no VdfItem are passed over, yet they still use up an
        // index.
        const vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
        if (item && item->matchesName(name))
            return i;
    }
    return -1;
}

std::int32_t scriptItemIndex(const vellora::MetaObject& item)
{
    vellora::MetaObject& object = const_cast<vellora::MetaObject&>(item);
    if (vellora::LogMapTarget* target = object.asLogMapTarget())
        if (const vellora::LogMap* logMap = target->logMapObject())
            return logMap->vdfIndex();
    // Also reached by a target that has no log map.
    return item.vdfIndex();
}

std::int32_t ecuItemIndexOf(const vellora::Vdf& vdf, EcuItemKind kind,
                            const vellora::MetaObject* item)
{
    if (!item)
        return -1;
    const std::int32_t index = std::max(scriptItemIndex(*item), -1);
    // The identity test is what rejects strangers: a log-map target with index 4 looked up among
    // LogMaps finds log map 4, a different object, and gives -1.
    return index >= 0 && ecuItemAt(vdf, kind, index) == item ? index : -1;
}

vellora::SiteIndex siteIndexFromList(std::uint32_t length,
                                     const std::vector<std::optional<std::int32_t>>& first)
{
    vellora::SiteIndex sites;
    sites.count = std::int32_t(std::min<std::uint32_t>(length, 3));
    for (std::int32_t i = 0; i < sites.count; ++i) {
        // The list may be shorter than the count. Length 5 with the values 4 and -2 gives count 3
        // and the indices 4, 0, 0.
        const std::optional<std::int32_t> value =
            std::size_t(i) < first.size() ? first[std::size_t(i)] : std::nullopt;
        sites.index[std::size_t(i)] = value && *value > 0 ? std::uint32_t(*value) : 0u;
    }
    return sites;
}

} // namespace txcore
