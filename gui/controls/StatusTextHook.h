#pragma once
// The main frame's status text (field 0 of its status bar) as the controls
// reach it: the application installs a hook that shows the text (a guard of
// StatusTextHook); without a hook the text goes nowhere. Tests install a
// fake. Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"

#include <functional>

namespace korr::gui::wx {

struct StatusTextTag;
using StatusTextHook = korr::GlobalHook<StatusTextTag, void(const String& text)>;

// Shows the text through the hook, when one is installed; an empty text
// clears the field.
void showStatusText(const String& text);

} // namespace korr::gui::wx
