#include "app/frame/FrameCalibrationBrowser.h"

#include "app/calibration_tools/CalBrowser.h"
#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/file_operations/CalScannerDialog.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/ModalLoop.h"

namespace txcore {

namespace {

// The identity of the unit's definition; empty without one.
vellora::EcuIdentity unitIdentity(vellora::Ecu* ecu)
{
    if (const vellora::Vdf* definition = ecu ? ecu->vdf() : nullptr)
        return definition->identity();
    return vellora::EcuIdentity();
}

} // namespace

FrameCalibrationBrowser::FrameCalibrationBrowser(Context context)
    : parent_(context.parent), settings_(context.settings), host_(context.host)
{
}

korr::String FrameCalibrationBrowser::calibrationFilePath(const korr::String& name,
                                                          const korr::String& folder) const
{
    return CalBrowser::calibrationFilePath(folder, name, unitIdentity(host_.ecu()), &settings_);
}

void FrameCalibrationBrowser::install(MediatorWindows& windows)
{
    windows.calibrationBrowser = [this](CalibrationBrowseMode mode, const korr::String& title,
                                        const korr::String& proposal, korr::String*) {
        vellora::Ecu* unit = host_.ecu();
        auto* calibration =
            unit ? dynamic_cast<vellora::Calibration*>(unit->calibration()) : nullptr;
        const bool saving = (int(mode) & 2) != 0;
        korr::String notes = calibration ? calibration->notes() : korr::String();
        const korr::String before = notes;
        const korr::String chosen =
            browseCalibrationFile(&parent_, title, unitIdentity(unit), int(mode), 0, proposal,
                                  saving ? &notes : nullptr, &settings_);
        // The notes the user left go into the file the mediator now saves.
        if (!chosen.empty() && saving && calibration && notes != before)
            calibration->setNotes(notes);
        return chosen;
    };
    windows.calibrationBrowserFor = [this](CalibrationBrowseMode mode, const korr::String& title,
                                           vellora::ICalibration* filter) {
        return browseCalibrationFileFor(&parent_, title, filter, int(mode), 0, korr::String(),
                                        nullptr, &settings_);
    };
    windows.calibrationScanner = [this](vellora::ICalibration& calibration, int mode) {
        const korr::String file = CalScannerSettings::filePath();
        if (!scannerSettings_)
            scannerSettings_ = CalScannerSettings::read(file);
        const CalScannerPlace place{&*scannerSettings_, file, &settings_};
        // The connect sequence's scan ends by itself, and without a folder
        // to scan it shows nothing at all.
        const bool automatic = mode != 0;
        if (automatic && !korr::directoryExists(place.scanFolder()))
            return korr::String();
        CalScannerDialog dialog(&parent_, &calibration, place);
        dialog.autoClose = automatic;
        const int answer =
            korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
        return answer == wxID_OK ? dialog.selectedFile() : korr::String();
    };
}

} // namespace txcore
