#pragma once
// The main frame's calibration conversion: "actions/convertCalibration"
// runs the Convert wizard over the frame (the mediator's calibration, the
// installed definitions, the template folders, the calibration browser's
// file paths), and the mediator's automatic conversion runs the same wizard
// through its windows, from the calibration it holds into the new one.
// "actions/editConversionTemplate" opens a new template builder each time.
// Main thread only.

namespace txcore {

class AppMainFrame;
class ConvTemplateBuilderFrame;
class MediatorWindows;

// A new builder over the frame's installed definitions and settings, shown.
ConvTemplateBuilderFrame* openConversionTemplateBuilder(AppMainFrame& frame);

// Enters the wizard's dialog for the command (before frames are made).
void registerConversionDialogs();
// The mediator windows' automatic conversion over the frame; the frame
// outlives the windows' use of it.
void installConvertWizard(AppMainFrame& frame, MediatorWindows& windows);

} // namespace txcore
