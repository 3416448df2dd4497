#include "app/frame/FrameFind.h"

#include "app/calibration_tools/FindDialog.h"
#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/views/CommandIds.h"
#include "ecu/transactions/Ecu.h"

namespace txcore {

void registerFindWindow()
{
    AppMainFrame::registerWindow(
        cmd::find, AppMainFrame::SecondCall::Single, [](AppMainFrame& frame) -> wxTopLevelWindow* {
            auto* window = new FindDialog(&frame, &frame.userSettings(), &frame.script());
            EcuMediator* mediator = frame.mediator();
            window->setCalibration(mediator ? mediator->ecu() : nullptr);
            return window;
        });
}

} // namespace txcore
