#pragma once
// Update-UI events under the program's mode.
//
// The program has the GUI library send update-UI events only to the windows
// that ask for them (the library's "process specified" mode), at most every
// 100 ms, from its idle processing. A window whose enabled or checked state
// follows a handler of that event must ask for the events itself, or the
// handler never runs: receiveUiUpdates asks, onUiUpdate asks and binds the
// handler to the window's own event (the event of a window carries its id
// and starts at the window itself).
//
// UiUpdateModeScope sets the process-wide mode and interval for its life and
// puts back the ones it found: the application holds one, and a test sets
// the application's mode through one. Main thread only.
#include <functional>
#include <wx/event.h>

class wxWindow;

namespace korr::gui::wx {

// The mode and interval of the program.
inline constexpr wxUpdateUIMode kProgramUiUpdateMode = wxUPDATE_UI_PROCESS_SPECIFIED;
inline constexpr long kProgramUiUpdateInterval = 100;

class UiUpdateModeScope
{
public:
    explicit UiUpdateModeScope(wxUpdateUIMode mode = kProgramUiUpdateMode,
                               long intervalMilliseconds = kProgramUiUpdateInterval);
    ~UiUpdateModeScope();
    UiUpdateModeScope(const UiUpdateModeScope&) = delete;
    UiUpdateModeScope& operator=(const UiUpdateModeScope&) = delete;

private:
    wxUpdateUIMode previousMode_;
    long previousInterval_;
};

// The window receives update-UI events whatever the mode.
void receiveUiUpdates(wxWindow& window);

// receiveUiUpdates, and `handler` runs on each update-UI event of the window
// itself (not on those its children pass up).
void onUiUpdate(wxWindow& window, std::function<void(wxUpdateUIEvent&)> handler);

} // namespace korr::gui::wx
