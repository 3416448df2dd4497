// The main frame's calibration files through the calibration browser.
#include "app/calibration_tools/CalBrowser.h"
#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"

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

korr::String AppMainFrame::calibrationFilePath(const korr::String& name, const korr::String& folder)
{
    return CalBrowser::calibrationFilePath(folder, name, unitIdentity(ecu()),
                                           &services_.userSettings);
}

void AppMainFrame::installCalibrationBrowser()
{
    mediatorWindows_->calibrationBrowser = [this](CalibrationBrowseMode mode,
                                                  const korr::String& title,
                                                  const korr::String& proposal, korr::String*) {
        vellora::Ecu* unit = ecu();
        auto* calibration =
            unit ? dynamic_cast<vellora::Calibration*>(unit->calibration()) : nullptr;
        const bool saving = (int(mode) & 2) != 0;
        korr::String notes = calibration ? calibration->notes() : korr::String();
        const korr::String before = notes;
        const korr::String chosen =
            browseCalibrationFile(this, title, unitIdentity(unit), int(mode), 0, proposal,
                                  saving ? &notes : nullptr, &services_.userSettings);
        // The notes the user left go into the file the mediator now saves.
        if (!chosen.empty() && saving && calibration && notes != before)
            calibration->setNotes(notes);
        return chosen;
    };
    mediatorWindows_->calibrationBrowserFor = [this](CalibrationBrowseMode mode,
                                                     const korr::String& title,
                                                     vellora::ICalibration* filter) {
        return browseCalibrationFileFor(this, title, filter, int(mode), 0, korr::String(), nullptr,
                                        &services_.userSettings);
    };
}

} // namespace txcore
