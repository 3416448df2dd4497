/*
 * Turns the stored simulator keys into plain structs, one reader for the header fields and one for
 * the port's ECU, so that callers need no key names.
 */
#include "app/ports/EcuSimPortSettings.h"

#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"

namespace txcore {

EcuSimHeaderSettings ecuSimHeaderSettings(const PortSettings& ports)
{
    EcuSimHeaderSettings header;
    header.blockSizeChoice = ports.text(portkey::EcusimName).value();
    header.eepromSize = ports.integer(portkey::EcusimEepromSize).value();
    header.romChecksum = ports.integer(portkey::EcusimRomChecksum).value();
    header.romSecurity = ports.integer(portkey::EcusimRomsec).value();
    header.blockSizeValid = ports.boolean(portkey::EcusimBlocksizeValid).value();
    header.crc16 = ports.boolean(portkey::EcusimCrc16).value();
    header.fastCal = ports.boolean(portkey::EcusimFastCal).value();
    return header;
}

EcuSimPortEcu ecuSimPortEcu(const PortSettings& ports)
{
    // Filled by position: name first, then version. Both are text, so swapping them would still
    // compile.
    return {ports.text(portkey::EcusimEcuName).value(),
            ports.text(portkey::EcusimEcuVersion).value()};
}

} // namespace txcore
