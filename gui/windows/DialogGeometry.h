#pragma once
// Keeps a top-level window's size and position in the user settings under a
// key, as the text "x,y,width,height". Restoring ignores a missing or
// malformed entry and one that would put the window off every display.
// Main thread only.
#include "core/runtime/settings/Settings.h"

#include <memory>
#include <wx/toplevel.h>

namespace korr {
class SettingsPropertyLambda;
}

namespace korr::gui::wx {

void restoreGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key);
void saveGeometry(const wxTopLevelWindow& window, ISettings& settings, const String& key);

// The window's geometry as stored, and its application: false (the window
// unchanged) for a malformed text or one off every display.
String geometryText(const wxTopLevelWindow& window);
bool applyGeometryText(wxTopLevelWindow& window, const String& text);

// The window's geometry as a settings property under `key`: it reads the
// geometry text and applies a stored one. It holds the window weakly: once
// the window is gone it reads Null and applies nothing.
std::shared_ptr<SettingsPropertyLambda> GeometrySetting(const String& key,
                                                        wxTopLevelWindow* window);
std::shared_ptr<SettingsPropertyLambda> GeometrySetting(wxTopLevelWindow* window,
                                                        const String& key);

} // namespace korr::gui::wx
