#include "gui/graphics/testsupport/DisplayScale.h"

#include "platform/dynlib/DynamicLibrary.h"

namespace korr::testing {

namespace {

using SettingsGetDefault = void* (*)();
using ObjectAccess = void (*)(void*, const char*, ...);

// GTK's settings object, reached through the symbols the GUI library loaded.
void* gtkSettings()
{
    auto* get =
        reinterpret_cast<SettingsGetDefault>(platform::processSymbol("gtk_settings_get_default"));
    return get ? get() : nullptr;
}

// GTK keeps the resolution in 1/1024 dots per inch; -1 is the screen's own.
int xftDpi()
{
    auto* get = reinterpret_cast<ObjectAccess>(platform::processSymbol("g_object_get"));
    int value = -1;
    if (void* settings = gtkSettings(); settings && get)
        get(settings, "gtk-xft-dpi", &value, static_cast<const char*>(nullptr));
    return value;
}

void setXftDpi(int value)
{
    auto* set = reinterpret_cast<ObjectAccess>(platform::processSymbol("g_object_set"));
    if (void* settings = gtkSettings(); settings && set)
        set(settings, "gtk-xft-dpi", value, static_cast<const char*>(nullptr));
}

} // namespace

DisplayScale::DisplayScale(int percent)
    : dpi_(96 * percent / 100), installed_(&dpi_), xftBefore_(xftDpi())
{
    setXftDpi(96 * 1024 * percent / 100);
}

DisplayScale::~DisplayScale()
{
    setXftDpi(xftBefore_);
}

} // namespace korr::testing
