#pragma once
// The serial ports present on the machine, each with the device path to open
// and a name to show.
#include "core/foundation/base/Exception.h"

#include <vector>

namespace korr {

KORR_DECLARE_EXCEPTION(SerialEnumException, Exception);

struct ComPortEntry
{
    String path; // "/dev/ttyUSB0"
    String name; // "ttyUSB0 (FT232 Serial (UART) IC)", or the bare port name
};

// Sorted by path (text order, case-sensitive), one entry per path (the last
// one reported). Throws SerialEnumException when the device list cannot be
// asked at all; a machine without serial ports gives an empty list.
std::vector<ComPortEntry> enumerateComPorts();

} // namespace korr
