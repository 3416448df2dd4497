#pragma once
// Makes core code's busy-cursor scopes show the GUI library's busy cursor.
namespace korr::gui::wx {

// Installs wxBeginBusyCursor and wxEndBusyCursor behind korr::ui::BusyCursor.
// Called once at start-up, on the main thread.
void installWxBusyCursor();

} // namespace korr::gui::wx
