#pragma once
// The errors of telemetry definitions: object names of an ECU definition that
// do not make a sound stream. `InvalidTelemetrySetup` is the common base;
// the serial channels raise `InvalidSerialTelemetrySetup`, the CAN
// identifier tables and CAN channels `InvalidCTeleSetup`. Each carries the
// text shown to the user.
#include "core/foundation/base/Exception.h"

namespace korr {

KORR_DECLARE_EXCEPTION(InvalidTelemetrySetup, Exception);
KORR_DECLARE_EXCEPTION(InvalidSerialTelemetrySetup, InvalidTelemetrySetup);
KORR_DECLARE_EXCEPTION(InvalidCTeleSetup, InvalidTelemetrySetup);

} // namespace korr
