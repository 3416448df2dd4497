#pragma once
// korr::MemorySettings: keyed values held in memory, for the tests of
// everything that reads and writes settings (handed over as an ISettings,
// or installed as the user settings). It keeps the store's rules (setValue
// answers whether the store changed, a Null value removes the key) without a
// file, a save or the main thread's queue. The values are public for the
// test to look at.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"

#include <map>

namespace korr {

class MemorySettings final : public ISettings
{
public:
    bool setValue(const String& key, const Variant& value) override;
    Variant value(const String& key, const Variant& defaultValue = Variant()) const override;
    void remove(const String& key) override;

    std::map<String, Variant> values;
};

} // namespace korr
