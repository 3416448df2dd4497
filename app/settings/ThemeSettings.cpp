#include "app/settings/ThemeSettings.h"

#include "core/runtime/files/Files.h"

namespace korr {
namespace {

const wchar_t* const kDark = L"theme/dark";

} // namespace

String themeFilePath()
{
    return combinePath(specialFolderPath(1, true), String("theme.xml"));
}

ThemeSettings::ThemeSettings() : ThemeSettings(themeFilePath()) {}

ThemeSettings::ThemeSettings(const String& path) : Settings(path) {}

bool ThemeSettings::dark() const
{
    bool ok = false;
    const bool on = value(String(kDark), true).toBool(&ok);
    return ok ? on : true;
}

void ThemeSettings::setDark(bool dark)
{
    if (setValue(String(kDark), dark))
        save();
}

void writeThemeMode(bool dark)
{
    ThemeSettings().setDark(dark);
}

} // namespace korr
