#include "core/runtime/settings/FontSettings.h"

#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"

#include <algorithm>

namespace korr {

const String& minFontSizeKey()
{
    static const String key("font/min_pt_size");
    return key;
}

std::optional<int> minFontPointSize(const ISettings& settings)
{
    const Variant value = settings.value(minFontSizeKey());
    switch (value.kind()) {
    case Variant::Kind::Int32:
    case Variant::Kind::UInt32:
    case Variant::Kind::Int64:
    case Variant::Kind::UInt64:
    case Variant::Kind::Double:
    case Variant::Kind::Float:
        return value.toInt();
    case Variant::Kind::String:
    case Variant::Kind::Utf8String: {
        // An empty text would read as 0: it holds no number all the same.
        if (value.toString().Trim().Trim(false).IsEmpty())
            return std::nullopt;
        bool ok = false;
        const int points = value.toInt(&ok);
        if (!ok)
            return std::nullopt;
        return points;
    }
    default:
        return std::nullopt;
    }
}

int applyMinFontSize(const ISettings& settings, int points)
{
    const std::optional<int> minimum = minFontPointSize(settings);
    return minimum ? std::max(points, *minimum) : points;
}

int applyMinFontSize(int points)
{
    ISettings* settings = installedUserSettings();
    return settings ? applyMinFontSize(*settings, points) : points;
}

} // namespace korr
