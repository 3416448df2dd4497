#include "app/startup/HelpGenSetting.h"

#include "core/foundation/base/StringToNumber.h"

namespace txcore {

HelpGenSetting readHelpGenSetting(const char* value, bool mutexHeld)
{
    HelpGenSetting setting;
    if (mutexHeld) {
        setting.on = true;
        return setting;
    }
    if (!value)
        return setting;
    bool ok = false;
    const bool on = korr::parseBool(korr::String(value), &ok);
    if (ok)
        setting.on = on;
    else
        setting.ignored = korr::String(value);
    return setting;
}

} // namespace txcore
