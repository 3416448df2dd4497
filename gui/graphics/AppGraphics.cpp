#include "gui/graphics/AppGraphics.h"

namespace korr::gui::wx {
namespace {

AppGraphics* attached = nullptr;

const ResourceRegistry& programImages()
{
    static const ResourceRegistry registry = [] {
        ResourceRegistry r;
        r.fill();
        return r;
    }();
    return registry;
}

} // namespace

AppGraphics* setAppGraphics(AppGraphics* state)
{
    AppGraphics* previous = attached;
    attached = state;
    return previous;
}

AppGraphics* appGraphics()
{
    return attached;
}

int themeMode()
{
    return attached ? attached->themeMode : 0;
}

void setThemeMode(int mode)
{
    if (attached)
        attached->themeMode = mode;
}

bool isDarkTheme()
{
    return attached && attached->themeMode == 1;
}

const ResourceRegistry& imageCollection()
{
    return attached ? attached->images : programImages();
}

} // namespace korr::gui::wx
