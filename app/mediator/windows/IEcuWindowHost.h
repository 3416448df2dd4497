#pragma once
// txcore::IEcuWindowHost: what the windows of ECU operations ask of the
// application beyond themselves: the main frame's verify-calibration command
// (the "Verify ECU" button of the comms failure window) and the baud-rate
// commands of the progress dialog's baud-rate controls, which work on the
// mediator's ECU. The mediator's windows (MediatorWindows) are made with the
// host and hand it to each window they make; the host outlives those
// windows. The program's host is EcuMediatorWindowHost; tests hand in a
// fake. Without a host the buttons do nothing. Main thread only.
class wxWindow;

namespace txcore {

class IEcuWindowHost
{
public:
    virtual ~IEcuWindowHost() = default;

    // Verifies the current calibration against the ECU.
    virtual void verifyCalibration() = 0;
    // Starts the ECU's baud-rate detection.
    virtual void detectBaudRate() = 0;
    // Lets the user choose the ECU's baud rate (a dialog over `parent`).
    virtual void setBaudRate(wxWindow* parent) = 0;
    // Shows the help on finding the ECU's baud rate.
    virtual void showBaudRateHelp() = 0;
};

} // namespace txcore
