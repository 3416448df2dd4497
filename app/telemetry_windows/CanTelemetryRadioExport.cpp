#include "app/telemetry_windows/CanTelemetrySetup.h"

namespace txcore {

// The radio telemetry export of the view's channels is not there yet: the
// pages show its action disabled.
bool CanTelemetrySetupView::canExportRadioTelemetry() const
{
    return false;
}

void CanTelemetrySetupView::exportRadioTelemetry() {}

} // namespace txcore
