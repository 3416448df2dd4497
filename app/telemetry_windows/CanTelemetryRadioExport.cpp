#include "app/telemetry_windows/CanTelemetrySetup.h"
#include "app/telemetry_windows/RadioTelExport.h"

namespace txcore {

// The radio telemetry export works on every channel of the shown
// calibration.
bool CanTelemetrySetupView::canExportRadioTelemetry() const
{
    return calibration_ != nullptr;
}

void CanTelemetrySetupView::exportRadioTelemetry()
{
    if (calibration_)
        (void)korr::exportRadioTelemetry(this, *calibration_);
}

} // namespace txcore
