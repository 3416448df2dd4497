#pragma once
// korr::gui::wx::DisplayProvider: where window geometry learns about the
// displays: how many there are, which one shows a window, each one's client
// (work) area, a window's DPI percentage, and a top-level window's normal
// (restored) rectangle while it is maximized or iconized. The GUI library
// answers unless another provider is installed (tests, and set-ups with
// several displays of different resolutions).
//
// GTK keeps no restored rectangle of a maximized window, so the library's
// provider remembers the last rectangle of each window it was asked to track
// (trackNormalRect) while that window was neither maximized nor iconized.
// Main thread only.
#include "platform/hooks/GlobalHook.h"

#include <optional>
#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace korr::gui::wx {

class DisplayProvider
{
public:
    virtual ~DisplayProvider() = default;
    virtual int count() = 0;
    // The display that shows the window, -1 when none does.
    virtual int displayOf(const wxWindow& window) = 0;
    virtual wxRect clientArea(int display) = 0;
    virtual int dpiPercent(const wxWindow& window) = 0;
    // None when the window's normal rectangle is unknown.
    virtual std::optional<wxRect> normalRect(const wxTopLevelWindow& window) = 0;
};

// The provider (not owned) while a guard of the hook holds one; null for the
// GUI library's.
struct DisplayProviderTag;
using DisplayProviderHook = korr::GlobalHook<DisplayProviderTag, DisplayProvider*>;
// The installed provider, else the GUI library's.
DisplayProvider& displayProvider();

// Makes the GUI library's provider remember the window's normal rectangle
// from now on; the record goes with the window.
void trackNormalRect(wxTopLevelWindow* window);

} // namespace korr::gui::wx
