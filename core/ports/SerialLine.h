#pragma once
// The serial setup record in the terms of the platform's serial device, and
// the status bits of a configuration.
#include "core/ports/SerialSettings.h"

namespace korr::platform::serial {
struct LineSettings;
class Device;
} // namespace korr::platform::serial

namespace korr::serialline {

// False for a parity code that names no parity.
bool toLineSettings(const SerialPortBase::Settings& s, platform::serial::LineSettings& line);

// 0, ErrorUnsupportedSettings or ErrorInvalidSettings.
unsigned configure(platform::serial::Device& device, const SerialPortBase::Settings& s);

} // namespace korr::serialline
