/*
 * Reads and writes the theme mode and images of whatever state AppGraphicsHook currently holds,
 * looked up anew on each call, so attaching another state takes effect at once.
 */
#include "gui/graphics/AppGraphics.h"

#include "core/foundation/base/Exception.h"

namespace korr::gui::wx {

AppGraphics* appGraphics()
{
    return AppGraphicsHook::get();
}

int themeMode()
{
    AppGraphics* attached = appGraphics();
    return attached ? attached->themeMode : 0;
}

void setThemeMode(int mode)
{
    AppGraphics* attached = appGraphics();
    if (attached)
        attached->themeMode = mode;
}

bool isDarkTheme()
{
    AppGraphics* attached = appGraphics();
    return attached && attached->themeMode == 1;
}

bool isCustomTheme()
{
    AppGraphics* attached = appGraphics();
    return attached && attached->themeMode != 0;
}

const ResourceRegistry& imageCollection()
{
    AppGraphics* attached = appGraphics();
    if (!attached)
        throw InternalException(translate("App pointer invalid"));
    return attached->images;
}

// `graphics_` is declared before `attached_`, so it exists before the hook points to it and is
// destroyed only after the guard is gone.
ProgramGraphicsScope::ProgramGraphicsScope() : attached_(&graphics_)
{
    graphics_.images.fill();
}

ProgramGraphicsScope::~ProgramGraphicsScope() = default;

} // namespace korr::gui::wx
