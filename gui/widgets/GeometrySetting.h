#pragma once
// Window geometry kept in the settings: korr::gui::wx::GeometrySetting turns
// a window into a settings property whose value is one line of text,
//
//   x,y,width,height,display,iconized,maximized,parentDisplay,dpiPercent
//
// (decimal; the rectangle is the window's normal one, so a maximized window
// records where it goes back to; parentDisplay is -1 without a parent; the
// DPI is a percentage of 96). Restoring puts the window back on the display
// it was on, or on its current one when that display is gone; a dialog kept
// on its parent's display follows the parent to another display, centred on
// it when it was centred; a size saved at another DPI is scaled; the window
// is kept inside the display's work area: a size larger than the area is
// cut to it and a rectangle partly outside moves to the area's corner.
//
// The text comes from the settings file: reading it never fails. Missing
// parts keep their defaults (x 0, y 0, width and height -1, display 0,
// parent display -1, DPI 0 = unknown), a part that is not a number reads as
// 0, and the older four-part text "x,y,width,height" reads as a window on
// the first display. A width or height below 0 leaves the window where it
// is. Displays and DPI come from the installed DisplayProvider. Main thread
// only.
#include "core/foundation/base/String.h"

#include <memory>
#include <optional>
#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace korr {
class Archive;
class ISettings;
class SettingsProperty;
class SettingsPropertyLambda;
} // namespace korr

namespace korr::gui::wx {

struct SavedGeometry
{
    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;
    int display = 0;
    int iconized = 0;
    int maximized = 0;
    int parentDisplay = -1;
    int dpiPercent = 0;
    bool operator==(const SavedGeometry&) const = default;
};

// None for an empty text; otherwise the parts that are present.
std::optional<SavedGeometry> parseGeometryText(const String& text);
String formatGeometryText(const SavedGeometry& geometry);

// What a window looks like now, for the text that records it.
struct WindowGeometryState
{
    wxRect rect;
    bool topLevel = true;
    bool iconized = false;
    bool maximized = false;
    // The normal rectangle of an iconized or maximized top-level window,
    // when known.
    std::optional<wxRect> normalRect;
    int display = 0;
    // -1 without a parent.
    int parentDisplay = -1;
    int dpiPercent = 100;
};
SavedGeometry recordGeometry(const WindowGeometryState& state);

struct TargetDisplay
{
    int display = 0;
    bool followsParent = false;
    bool operator==(const TargetDisplay&) const = default;
};
// `currentDisplay` shows the window now and `parentDisplay` its parent (-1
// without a parent or when no display shows it).
TargetDisplay targetDisplay(const SavedGeometry& saved, int displayCount, int currentDisplay,
                            int parentDisplay);

struct PlacementInput
{
    // The window's and its parent's screen rectangles before the restore.
    wxRect windowRect;
    wxRect parentRect;
    bool followsParent = false;
    // The target display's client area and the window's DPI percentage on it.
    wxRect clientArea;
    int dpiPercent = 100;
};
// The rectangle a restore gives a top-level window whose saved width and
// height are not negative.
wxRect placeGeometry(const SavedGeometry& saved, const PlacementInput& input);

String geometryText(wxWindow* window);
// False only for an empty text.
bool applyGeometry(wxWindow* window, const String& text);

// The window's geometry as a settings property under `key`. The property
// holds the window weakly: once the window is gone it reads Null and
// applies nothing.
std::shared_ptr<SettingsPropertyLambda> GeometrySetting(const String& key, wxWindow* window);
std::shared_ptr<SettingsPropertyLambda> GeometrySetting(wxWindow* window, const String& key);

// The archive form (its owner names the element around it): writing
// transfers the window's geometry text, reading transfers a text and
// applies it to the window.
void transferGeometry(Archive& archive, wxWindow* window);

// Restores and saves a dialog's geometry under `key` directly.
void restoreGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key);
void saveGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key);

} // namespace korr::gui::wx
