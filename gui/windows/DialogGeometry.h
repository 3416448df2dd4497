#pragma once
// Keeps a top-level window's size and position in the user settings under a
// key, as the text "x,y,width,height". Restoring ignores a missing or
// malformed entry and one that would put the window off every display.
// Main thread only.
#include "core/runtime/settings/Settings.h"

#include <wx/toplevel.h>

namespace korr::gui::wx {

void restoreGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key);
void saveGeometry(const wxTopLevelWindow& window, ISettings& settings, const String& key);

} // namespace korr::gui::wx
