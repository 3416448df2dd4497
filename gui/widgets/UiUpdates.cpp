/*
 * Sets the GUI library's process-wide update-UI mode and interval for a scope, and marks single
 * windows to receive those events. Overlapping scopes must end in reverse order of creation, since
 * each puts back the values it found.
 */
#include "gui/widgets/UiUpdates.h"

#include <wx/window.h>

namespace korr::gui::wx {

UiUpdateModeScope::UiUpdateModeScope(wxUpdateUIMode mode, long intervalMilliseconds)
    : previousMode_(wxUpdateUIEvent::GetMode()),
      previousInterval_(wxUpdateUIEvent::GetUpdateInterval())
{
    wxUpdateUIEvent::SetMode(mode);
    wxUpdateUIEvent::SetUpdateInterval(intervalMilliseconds);
}

UiUpdateModeScope::~UiUpdateModeScope()
{
    wxUpdateUIEvent::SetMode(previousMode_);
    wxUpdateUIEvent::SetUpdateInterval(previousInterval_);
}

void receiveUiUpdates(wxWindow& window)
{
    // Adds the flag to the extra style bits the window already has.
    window.SetExtraStyle(window.GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
}

void onUiUpdate(wxWindow& window, std::function<void(wxUpdateUIEvent&)> handler)
{
    receiveUiUpdates(window);
    window.Bind(
        wxEVT_UPDATE_UI, [handler = std::move(handler)](wxUpdateUIEvent& event) { handler(event); },
        window.GetId());
}

} // namespace korr::gui::wx
