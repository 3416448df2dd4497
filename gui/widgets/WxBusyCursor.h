#pragma once
// Makes core code's busy-cursor scopes show the GUI library's busy cursor.
#include "core/foundation/ui/BusyCursor.h"

namespace korr::gui::wx {

// wxBeginBusyCursor and wxEndBusyCursor, for a guard of
// korr::ui::BusyCursorHook held on the main thread.
ui::BusyCursor::Functions wxBusyCursorFunctions();

} // namespace korr::gui::wx
