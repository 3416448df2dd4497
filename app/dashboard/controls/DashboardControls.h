#pragma once
// The registration of the dashboard's controls with the view registry: the
// dial ("PotView"), the button ("ButtonView"), the label ("LabelView"), the number edit ("NumberEditView"), the option
// editor ("OptionEditorView"), the combo box ("ComboBoxView"), the check box,
// radio button and toggle button (CheckableViews.h), the media player
// (MediaView.h), the aspect selector ("AspectSelectorView"), the pinout
// view ("PinoutView") and the sensor calibration view
// ("SensorCalibrationView"). Registering
// twice registers once. Main thread only.

namespace txcore {

void registerDashboardControls();

} // namespace txcore
