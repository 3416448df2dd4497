// The main frame as the host of the application's script objects: the
// mediator's store and modified mark, PC logging, log playback and the
// session's units.
#include "app/frame/AppMainFrame.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/msgdlg.h>

namespace txcore {

bool AppMainFrame::commitCalibration(vellora::Ecu& ecu)
{
    if (!mediator_ || mediatorEcu() != &ecu)
        return false;
    (void)mediator_->commitCalibration();
    return true;
}

void AppMainFrame::markCalibrationModified()
{
    if (mediator_)
        mediator_->setModified(true);
}

void AppMainFrame::startPCLogging()
{
    if (PCLoggingPanel* panel = PCLoggingPanel::instance()) {
        panel->tryStart();
        return;
    }
    const korr::String question =
        korr::translate(korr::String("PC Logging has not been configured.")) + korr::String("\n") +
        korr::translate(korr::String("Set up logging now?"));
    if (korr::gui::wx::AppMessageBox(question, wxYES_NO | wxICON_QUESTION, this) == wxID_YES)
        showPcLogging(true);
}

void AppMainFrame::stopPCLogging()
{
    if (PCLoggingPanel* panel = PCLoggingPanel::instance())
        panel->tryStop();
}

void AppMainFrame::startLogPlayback()
{
    if (LogTransportPanel* panel = showLogTransport(true))
        if (!panel->isPlaying())
            panel->play();
}

void AppMainFrame::stopLogPlayback()
{
    if (LogTransportPanel* panel = showLogTransport(true))
        panel->stop();
}

void AppMainFrame::seekLogPlayback(std::int64_t positionNs)
{
    if (LogTransportPanel* panel = showLogTransport(true))
        panel->seekMilliseconds(static_cast<int>(positionNs / 1000000));
}

const korr::units::UnitsModel* AppMainFrame::unitsModel()
{
    return session_ ? &session_->unitsModel().quantities : nullptr;
}

std::optional<korr::String> AppMainFrame::unitPreference(const korr::String& userScalar)
{
    korr::units::UnitPreferences* preferences = session_ ? session_->unitPreferences() : nullptr;
    if (!preferences)
        return std::nullopt;
    const korr::units::UnitSelection* selection = preferences->findSelection(userScalar);
    if (!selection)
        return std::nullopt;
    return selection->unit.scriptId();
}

bool AppMainFrame::setUnitPreference(const korr::String& userScalar,
                                     const korr::units::UnitRef& unit)
{
    korr::units::UnitPreferences* preferences = session_ ? session_->unitPreferences() : nullptr;
    vellora::Vdf* vdf = session_ ? session_->vdf() : nullptr;
    if (!preferences || !vdf || !vdf->findUserScalar(userScalar, false))
        return false;
    preferences->setSelection(userScalar, unit);
    return true;
}

} // namespace txcore
