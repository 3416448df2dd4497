#pragma once
// What the simulator reads of the "port/ecusim/" settings: the header fields
// of the serial simulator and the simulator port type's ECU. The windowless
// front and the simulator windows read them the same way.
#include "app/simulator/EcuSimHeader.h"
#include "app/simulator/EcuSimPanelState.h"

namespace txcore {

class PortSettings;

// "port/ecusim/name", "eeprom_size", "rom_checksum", "romsec",
// "blocksize_valid", "crc16" and "fast_cal", each with its default when
// absent or of another kind.
EcuSimHeaderSettings ecuSimHeaderSettings(const PortSettings& ports);

// "port/ecusim/ecu_name" and "port/ecusim/ecu_version" (empty by default).
EcuSimPortEcu ecuSimPortEcu(const PortSettings& ports);

} // namespace txcore
