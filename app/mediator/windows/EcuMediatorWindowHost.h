#pragma once
// txcore::EcuMediatorWindowHost: the IEcuWindowHost of the running program,
// over the main frame's ECU mediator. "Verify ECU" verifies the calibration
// through the mediator; "Detect Rate" starts its baud-rate detection; "Set
// Rate..." opens EcuBaudRateDialog on the given window, set to the
// mediator's current rate, and on OK sets the rate of the dialog's field
// (a field without a rate, or 0, changes nothing); "Help" opens the help page
// on ECU connections. Without a mediator (the function answers null) every
// command does nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>

#include "app/mediator/windows/IEcuWindowHost.h"

class EcuMediator;

namespace txcore {

// Runs the baud-rate dialog modally, centred on `over` and set to
// `current`; the rate chosen with OK, nothing for Cancel or no rate. The
// dialog is a child of the window below `over`, so that `over` may go
// while the user chooses.
std::optional<std::uint32_t> chooseBaudRate(wxWindow* over, std::uint32_t current);

class EcuMediatorWindowHost : public IEcuWindowHost
{
public:
    // `mediator` is asked anew for each command (the frame makes its
    // mediator after its windows).
    explicit EcuMediatorWindowHost(std::function<EcuMediator*()> mediator);

    void verifyCalibration() override;
    void detectBaudRate() override;
    void setBaudRate(wxWindow* parent) override;
    void showBaudRateHelp() override;

private:
    std::function<EcuMediator*()> mediator_;
};

} // namespace txcore
