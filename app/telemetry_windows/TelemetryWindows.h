#pragma once
// The Telemetry menu's windows entered into the main frame: "Serial
// Telemetry Setup..." opens the serial telemetry setup over the connected
// ECU (a second call replaces the open window). The frame enables the
// command only for a definition that declares serial telemetry. "Serial
// Telemetry Logging / Monitoring..." opens the serial data logger's window,
// one for the program (a second call shows it again).
namespace txcore {

void registerTelemetryWindows();

} // namespace txcore
