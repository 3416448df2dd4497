/*
 * Ties menu commands to functions that build the telemetry windows. Such a function makes the
 * window as a child of the main frame, loads the frame's session or ECU into it and only then
 * shows it. When loading throws a korr::Exception, the window is destroyed, the message is shown
 * and null is returned, so the frame gets a pointer only to a window that loaded.
 */
#include "app/telemetry_windows/TelemetryWindows.h"

#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/telemetry_windows/CanRxSetup.h"
#include "app/telemetry_windows/CanTelemetrySetup.h"
#include "app/telemetry_windows/SdlmFrame.h"
#include "app/telemetry_windows/SerialTelemetrySetupDialog.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/Exception.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// Shows the tool window over the frame's session and gives it the focus.
template <class Dialog>
wxTopLevelWindow* openOverSession(AppMainFrame& frame)
{
    // The frame is the wx parent, so the window is given up through Destroy and not by delete.
    auto* dialog = new Dialog(&frame);
    try {
        dialog->view()->setSession(frame.session());
    } catch (const korr::Exception& e) {
        // Destroyed first, because the message box runs its own event loop; the box belongs to the
        // frame, as the dialog is on its way out.
        dialog->Destroy();
        gw::AppMessageBox(e.message(), wxOK | wxICON_ERROR, &frame);
        return nullptr;
    }
    dialog->Show();
    dialog->Raise();
    dialog->view()->SetFocus();
    return dialog;
}

} // namespace

void registerTelemetryWindows()
{
    registerCanTelemetryViews();
    registerCanRxViews();
    AppMainFrame::registerWindow(cmd::serialTelemetrySetup, AppMainFrame::SecondCall::Recreate,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     // This window takes the ECU itself, not the session. A frame
                                     // without a mediator gives null, which is passed on as no
                                     // calibration.
                                     EcuMediator* mediator = frame.mediator();
                                     vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
                                     auto* dialog = new korr::SerialTelemetrySetupDialog(&frame);
                                     try {
                                         dialog->setCalibration(ecu);
                                     } catch (const korr::Exception& e) {
                                         dialog->Destroy();
                                         gw::AppMessageBox(e.message(), wxOK | wxICON_ERROR,
                                                           &frame);
                                         return nullptr;
                                     }
                                     dialog->Show();
                                     dialog->Raise();
                                     return dialog;
                                 });
    AppMainFrame::registerWindow(cmd::canTelemetrySetup, AppMainFrame::SecondCall::Recreate,
                                 &openOverSession<CanTelemetrySetupDialog>);
    AppMainFrame::registerWindow(cmd::canRxSetup, AppMainFrame::SecondCall::Recreate,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     // Widening needs the rows that the session brings, so it
                                     // follows the opening. After a failed opening the pointer is
                                     // null, the cast gives null too, and the widening is skipped.
                                     wxTopLevelWindow* shown =
                                         openOverSession<CANRxSetupDialog>(frame);
                                     if (auto* dialog = dynamic_cast<CANRxSetupDialog*>(shown))
                                         dialog->widenToRows();
                                     return shown;
                                 });
    korr::registerSerialLoggerWindow();
}

} // namespace txcore
