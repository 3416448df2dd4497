#pragma once
// The Telemetry menu's windows entered into the main frame: "Serial
// Telemetry Setup...", "CAN Telemetry Setup..." and "CAN Rx Setup..." open
// their setup windows over the connected ECU (a second call replaces the
// open window). The frame enables each command only for a definition that
// declares such channels. Also registers the CAN telemetry and CAN receive
// views with the view registry. "Serial Telemetry Logging / Monitoring..."
// opens the serial data logger's window, one for the program (a second call
// shows it again).
namespace txcore {

void registerTelemetryWindows();

} // namespace txcore
