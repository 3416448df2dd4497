#include "app/telemetry_windows/TelemetryWindows.h"

#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/telemetry_windows/SdlmFrame.h"
#include "app/telemetry_windows/SerialTelemetrySetupDialog.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/Exception.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

namespace txcore {

namespace gw = korr::gui::wx;

void registerTelemetryWindows()
{
    AppMainFrame::registerWindow(cmd::serialTelemetrySetup, AppMainFrame::SecondCall::Recreate,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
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
    korr::registerSerialLoggerWindow();
}

} // namespace txcore
