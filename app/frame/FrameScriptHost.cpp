/*
 * Carries out what scripts ask of the application, passing each request to the mediator, the
 * logging panels, the session or the wizard model. These are looked up at each call, so a script
 * follows a change of session or ECU. A missing target mostly makes a request do nothing or return
 * false, null or an empty value; starting PC logging asks the user instead. The playback requests
 * all go through showLogTransport(true), so each of them also brings the transport forward.
 */
#include "app/frame/FrameScriptHost.h"

#include "app/frame/AppActions.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/msgdlg.h>

#include <memory>

namespace txcore {

FrameScriptHost::FrameScriptHost(Context context) : parent_(context.parent), host_(context.host)
{
}

void FrameScriptHost::verifyCalibration()
{
    if (EcuMediator* mediator = host_.mediator())
        (void)mediator->verifyCalibration();
}

vellora::Ecu* FrameScriptHost::scriptEcu()
{
    EcuMediator* mediator = host_.mediator();
    return mediator ? mediator->ecu() : nullptr;
}

// Commits only for the ECU the mediator holds now, compared by address, so a script with an
// earlier Ecu gets false. True means that the request was passed on; the mediator's own result is
// dropped.
bool FrameScriptHost::commitCalibration(vellora::Ecu& ecu)
{
    EcuMediator* mediator = host_.mediator();
    if (!mediator || mediator->ecu() != &ecu)
        return false;
    (void)mediator->commitCalibration();
    return true;
}

void FrameScriptHost::markCalibrationModified()
{
    if (EcuMediator* mediator = host_.mediator())
        mediator->setModified(true);
}

// Starts logging only on a panel that already exists. Without one, a Yes opens the logging page
// for setting up and logging does not start by itself; the script has to ask again.
void FrameScriptHost::startPCLogging()
{
    if (PCLoggingPanel* panel = PCLoggingPanel::instance()) {
        panel->tryStart();
        return;
    }
    const korr::String question =
        korr::translate(korr::String("PC Logging has not been configured.")) + korr::String("\n") +
        korr::translate(korr::String("Set up logging now?"));
    if (korr::gui::wx::AppMessageBox(question, wxYES_NO | wxICON_QUESTION, &parent_) == wxID_YES)
        host_.showPcLogging(true);
}

void FrameScriptHost::stopPCLogging()
{
    // Uses the existing panel rather than showPcLogging, so that a stop never creates the page.
    if (PCLoggingPanel* panel = PCLoggingPanel::instance())
        panel->tryStop();
}

// Calls play only while nothing is playing, so a repeated start leaves a running playback alone.
void FrameScriptHost::startLogPlayback()
{
    if (LogTransportPanel* panel = host_.showLogTransport(true))
        if (!panel->isPlaying())
            panel->play();
}

void FrameScriptHost::stopLogPlayback()
{
    if (LogTransportPanel* panel = host_.showLogTransport(true))
        panel->stop();
}

void FrameScriptHost::seekLogPlayback(std::int64_t positionNs)
{
    // Nanoseconds become whole milliseconds, with the remainder cut off: 1,999,999 ns seeks to 1
    // ms. The int holds up to 2,147,483,647 ms, a little under 25 days.
    if (LogTransportPanel* panel = host_.showLogTransport(true))
        panel->seekMilliseconds(static_cast<int>(positionNs / 1000000));
}

const korr::units::UnitsModel* FrameScriptHost::unitsModel()
{
    Session* session = host_.session();
    // The pointer leads into the model reached through the session and is not the caller's to
    // delete.
    return session ? &session->unitsModel().quantities : nullptr;
}

// Empty both without unit preferences and for a scalar nobody has chosen a unit for, so a caller
// cannot tell the two apart.
std::optional<korr::String> FrameScriptHost::unitPreference(const korr::String& userScalar)
{
    Session* session = host_.session();
    korr::units::UnitPreferences* preferences = session ? session->unitPreferences() : nullptr;
    if (!preferences)
        return std::nullopt;
    const korr::units::UnitSelection* selection = preferences->findSelection(userScalar);
    if (!selection)
        return std::nullopt;
    return selection->unit.scriptId();
}

bool FrameScriptHost::setUnitPreference(const korr::String& userScalar,
                                        const korr::units::UnitRef& unit)
{
    Session* session = host_.session();
    korr::units::UnitPreferences* preferences = session ? session->unitPreferences() : nullptr;
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    // The scalar must exist in the session's definition, so that no preference is kept for a name
    // the definition does not know.
    if (!preferences || !vdf || !vdf->findUserScalar(userScalar, false))
        return false;
    preferences->setSelection(userScalar, unit);
    return true;
}

// ---- The script host of the contexts ----

void FrameScriptHost::trace(const korr::String& message, int level, bool showPanel)
{
    host_.addStatusMessage(message, level, showPanel);
}

korr::gui::wx::Action* FrameScriptHost::findAction(const korr::String& id)
{
    AppActions* actions = host_.actions();
    if (!actions)
        return nullptr;
    const std::string key = id.toStdString();
    return actions->find(key);
}

bool FrameScriptHost::runUserWizard(const korr::String& id)
{
    UserWizardModel* model = host_.wizardModel();
    // False covers both a missing model and a wizard the model did not run.
    return model && model->runWizard(id.toStdString());
}

korr::ISettings* FrameScriptHost::settings()
{
    return &host_.userSettings();
}

AsyncScriptSession FrameScriptHost::scriptSession()
{
    if (!host_.session())
        return {};
    vellora::Ecu* ecu = scriptEcu();
    // The first value is true for any session, even without an ECU; the ECU and the definition are
    // then null. The definition comes from the ECU and not from the session, so the two belong
    // together.
    return {true, ecu ? ecu->vdf() : nullptr, ecu, host_.appScript()};
}

bool FrameScriptHost::openScriptEditor(IScriptable* script)
{
    // A null script gives false before any editor is opened.
    return script && ScriptEditorFrame::open(script) != nullptr;
}

} // namespace txcore
