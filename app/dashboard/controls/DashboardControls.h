#pragma once
// The registration of the dashboard's controls with the view registry: the
// label ("LabelView"), the number edit ("NumberEditView"), the option
// editor ("OptionEditorView") and the combo box ("ComboBoxView").
// Registering twice registers once. Main thread only.

namespace txcore {

void registerDashboardControls();

} // namespace txcore
