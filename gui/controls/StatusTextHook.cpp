/*
 * Hands the text to the installed hook, if any.
 */
#include "gui/controls/StatusTextHook.h"

namespace korr::gui::wx {

void showStatusText(const String& text)
{
    if (const auto& hook = StatusTextHook::get())
        hook(text);
}

} // namespace korr::gui::wx
