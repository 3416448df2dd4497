#pragma once
// The main frame's calibration conversion: "actions/convertCalibration"
// runs the Convert wizard over the frame (the mediator's calibration, the
// installed definitions, the template folders, the calibration browser's
// file paths), and the mediator's automatic conversion runs the same wizard
// through its windows, from the calibration it holds into the new one.
// "actions/editConversionTemplate" opens a new template builder each time.
// A ".cvt" file dropped on the frame is installed into the user's
// "conversion templates" folder, the one packages install theirs into.
// Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

class wxWindow;

namespace txcore {

class AppMainFrame;
class ConvTemplateBuilderFrame;
class MediatorWindows;

// A new builder over the frame's installed definitions and settings, shown.
ConvTemplateBuilderFrame* openConversionTemplateBuilder(AppMainFrame& frame);

// Copies the template file into the user's "conversion templates" folder
// (made when missing). A file of that name there is asked about ("Copy and
// Replace", "Copy, but keep both files" under a new name; anything else
// copies nothing and says nothing). The copy goes through a flushed
// temporary file; "Installed conversion template" or "Failed to install
// conversion template" is shown over the frame. True once copied.
bool installConversionTemplate(AppMainFrame& frame, const korr::String& path);

// Enters the wizard's dialog for the command (before frames are made).
void registerConversionDialogs();
// The mediator windows' automatic conversion over the frame; the frame
// outlives the windows' use of it.
void installConvertWizard(AppMainFrame& frame, MediatorWindows& windows);
// The conversion wizard over the frame with the identities as its target,
// modal on `parent`: the converted file, empty unless it ended with OK.
korr::String runConvertWizardFor(AppMainFrame& frame, wxWindow* parent,
                                 const vellora::EcuIdentityList& targets);

} // namespace txcore
