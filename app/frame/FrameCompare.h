#pragma once
// The main frame's calibration compares: File > "Com&pare Calibration..."
// (against a file the user picks in the calibration browser) and "...with
// Defaults..." (against a new calibration of the installed definition
// filled with its default values), and the compare tabs they, the ECU
// mediator's failed verifications and the user open: a "ComparePanel"
// page of the document panel with the current calibration as its
// destination. Opening one closes the older panels whose "Auto Close" is
// checked. Both commands do nothing without a current calibration. Main
// thread only.
#include "core/foundation/base/String.h"

#include <memory>

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class AppMainFrame;
class ComparePanel;

// A new compare tab with the title (null when the frame has no document
// panel). `ownedSource` and `sourceDefinition` (may be null) live as long
// as the panel compares that source.
ComparePanel* openCompareTab(AppMainFrame& frame, const korr::String& title,
                             vellora::ICalibration* destination, vellora::ICalibration* source,
                             std::shared_ptr<vellora::ICalibration> ownedSource = {},
                             std::shared_ptr<vellora::Vdf> sourceDefinition = {});
// A failed verification's tab: the read-back image ends with the
// verification that shows it, so the tab compares a copy of its own (on a
// copy of the definition).
ComparePanel* openVerificationTab(AppMainFrame& frame, const korr::String& title,
                                  vellora::ICalibration* destination,
                                  vellora::ICalibration* source);
void compareWithCalibrationFile(AppMainFrame& frame);
void compareWithDefaultCalibration(AppMainFrame& frame);

} // namespace txcore
