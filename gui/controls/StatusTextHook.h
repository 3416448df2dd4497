#pragma once
// The main frame's status text (field 0 of its status bar) as the controls
// reach it: the application installs a hook that shows the text; without a
// hook the text goes nowhere. Tests install a fake. Main thread only.
#include "core/foundation/base/String.h"

#include <functional>

namespace korr::gui::wx {

using StatusTextHook = std::function<void(const String& text)>;

// Installs the hook (an empty one removes it) and returns the one before.
StatusTextHook setStatusTextHook(StatusTextHook hook);
// Shows the text through the hook, when one is installed; an empty text
// clears the field.
void showStatusText(const String& text);

} // namespace korr::gui::wx
