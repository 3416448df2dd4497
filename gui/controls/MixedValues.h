#pragma once
// The mixed-values state of a text field: property editors show it when
// the selected objects hold different values. Main thread only.
class wxTextEntry;

namespace korr::gui::wx {

// Empties the field's value (no change event) and sets its hint to
// multipleValuesText().
void showMultipleHint(wxTextEntry& field);

} // namespace korr::gui::wx
