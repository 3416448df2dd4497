#include "core/ports/CanIdPreference.h"

#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"

namespace korr {

namespace {

const String kHexIdsKey("Preferences/Can/HexIDs");
const String kHexIdsAlias("app/hex_can_ids");

bool present(const Variant& value)
{
    return !value.isEmpty() && !value.isNull();
}

} // namespace

bool holdsHexCanIdsPreference(const ISettings& settings)
{
    return present(settings.value(kHexIdsKey)) || present(settings.value(kHexIdsAlias));
}

bool hexCanIdsPreference(const ISettings& settings)
{
    Variant value = settings.value(kHexIdsKey);
    if (!present(value))
        value = settings.value(kHexIdsAlias);
    return !present(value) || value.toBool();
}

} // namespace korr
