#pragma once
// The application's message box, and the silent scope of automated runs.
// While a SilentScope is alive on the calling thread no box is shown: the
// text becomes the last message and the answer is Cancel (5101, wxCANCEL).
// Boxes are shown on the main thread.
#include "core/foundation/base/String.h"

#include <wx/window.h>

namespace korr::gui::wx {

class SilentScope
{
public:
    SilentScope();
    ~SilentScope();
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;
    static bool active();
};

// Shows `text` with the buttons of `flags` (wxOK, ...) and the error icon;
// answers the button pressed (wxOK, wxCANCEL, ...).
int appMessageBox(const String& text, long flags, wxWindow* parent);

// The text of the last box not shown in a silent scope.
const String& lastMessage();
void clearLastMessage();

} // namespace korr::gui::wx
