#pragma once
// The keys the colour and gradient pickers answer alike, once their own
// (Escape, the open completion list) have had their turn.
class wxKeyEvent;

namespace korr::gui::wx {

// F2 and F4 open the picker's dialog; Up and Down (also on the keypad) open
// it with Alt and do nothing without; Tab goes on to the parent's navigation
// when `tabNavigation` is on; every other key is skipped. Returns whether the
// dialog is to open.
bool pickerKeyOpensDialog(wxKeyEvent& event, bool tabNavigation);

} // namespace korr::gui::wx
