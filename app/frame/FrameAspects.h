#pragma once
// The main frame's calibration aspects and definition extension files: the
// aspect dialogs' host over the frame (its ECU mediator, the current tab's
// layout text, the tabs a layout text opens, the objects of the current work
// page), File > "Open Calibration Aspect..." and "Save Calibration
// Aspect...", ECU > "ECU Definition Extensions..." (one manager following
// the frame's session), and the opening of a dropped aspect or extension
// file. Main thread only.
#include "core/foundation/base/String.h"

#include <memory>

namespace txcore {

class AppMainFrame;
class ICalAspectHost;

std::unique_ptr<ICalAspectHost> makeFrameAspectHost(AppMainFrame& frame);

// Enters the frame's aspect and extension windows (the save-aspect dialog
// and the extension manager) for their commands.
void registerAspectWindows();

// "actions/openAspect".
void openCalibrationAspectCommand(AppMainFrame& frame);
// A dropped or opened aspect file: the item selection, then the apply.
void openAspectFile(AppMainFrame& frame, const korr::String& path);
// A dropped or opened extension file: asks "Import ECU Definition
// Extension" first, then imports it into the current calibration.
void offerDefinitionExtension(AppMainFrame& frame, const korr::String& path);
// Imports one extension file into the current calibration; false without
// one or when the import failed.
bool importDefinitionExtension(AppMainFrame& frame, const korr::String& path);

// The file kinds the frame opens here.
bool isAspectFile(const korr::String& path);
bool isDefinitionExtensionFile(const korr::String& path);

} // namespace txcore
