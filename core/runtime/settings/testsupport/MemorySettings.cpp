#include "core/runtime/settings/testsupport/MemorySettings.h"

namespace korr {

bool MemorySettings::setValue(const String& key, const Variant& value)
{
    if (value.isNull())
        return values.erase(key) != 0;
    // As in the store: an absent key gets an Empty entry first.
    auto it = values.try_emplace(key).first;
    if (it->second == value)
        return false;
    it->second = value;
    return true;
}

Variant MemorySettings::value(const String& key, const Variant& defaultValue) const
{
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void MemorySettings::remove(const String& key)
{
    values.erase(key);
}

} // namespace korr
