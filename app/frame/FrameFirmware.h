#pragma once
// The firmware update over the main frame: the mediator windows make the
// firmware wizard (IspWizard) over the frame's store of installed
// definitions, its user settings and its conversion wizard; a package's
// firmware starts an automatic run. Main thread.
namespace vellora {
struct IspRequest;
}

namespace txcore {

class AppMainFrame;
class MediatorWindows;
struct FirmwareUpdateRequest;

// The mediator windows' firmware wizard over the frame; the frame outlives
// the windows' use of it.
void installFirmwareWizard(AppMainFrame& frame, MediatorWindows& windows);

// What a package hands over, as the wizard's automatic request: with a
// co-processor image, that image is programmed and the main-processor image
// comes along.
vellora::IspRequest ispRequestOf(const FirmwareUpdateRequest& request);

} // namespace txcore
