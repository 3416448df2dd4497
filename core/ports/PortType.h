#pragma once
// The kinds of port the user can select, with the names under which the
// settings store them.
#include "core/foundation/base/String.h"

namespace korr {

enum PortType : int
{
    PortNone = -1, // stored as the empty name
    PortCOM = 0,
    PortZSB = 1,
    PortUSB = 2,
    PortSimulator = 3,
    PortFTDI = 4,
    PortHID = 5,
    PortPCAN = 6,
    PortEthernet = 7,
    PortPellmarCAN = 8,
    PortDebugCAN = 9,
    PortXcpCAN = 10,
    PortKvaserCAN = 11,
    PortZCanUdp = 12,
    PortXcpTCP = 13,
    PortXcpUDP = 14,
    PortVectorCAN = 15,
};

// The stored name of a kind ("COM", ...); the empty text for -1 and for a
// number that is no kind.
String portTypeName(int type);
// The kind of a stored name (exact, case included): false for a text that
// is no name, leaving `type` as it was.
bool portTypeFromName(const String& name, int& type);

} // namespace korr
