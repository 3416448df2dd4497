#include "gui/graphics/AppGraphics.h"

#include "core/foundation/base/Exception.h"

namespace korr::gui::wx {
namespace {

AppGraphics* attached = nullptr;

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

bool isCustomTheme()
{
    return attached && attached->themeMode != 0;
}

const ResourceRegistry& imageCollection()
{
    if (!attached)
        throw InternalException(translate("App pointer invalid"));
    return attached->images;
}

ProgramGraphicsScope::ProgramGraphicsScope()
{
    graphics_.images.fill();
    previous_ = setAppGraphics(&graphics_);
}

ProgramGraphicsScope::~ProgramGraphicsScope()
{
    if (appGraphics() == &graphics_)
        setAppGraphics(previous_);
}

} // namespace korr::gui::wx
