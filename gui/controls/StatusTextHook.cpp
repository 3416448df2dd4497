#include "gui/controls/StatusTextHook.h"

#include <utility>

namespace korr::gui::wx {

namespace {

StatusTextHook& installedHook()
{
    static StatusTextHook hook;
    return hook;
}

} // namespace

StatusTextHook setStatusTextHook(StatusTextHook hook)
{
    return std::exchange(installedHook(), std::move(hook));
}

void showStatusText(const String& text)
{
    if (const StatusTextHook& hook = installedHook())
        hook(text);
}

} // namespace korr::gui::wx
