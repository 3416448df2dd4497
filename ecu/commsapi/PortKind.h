#pragma once
// vellora::PortKind: the entries of the port-type list, by the numbers under
// which the settings keep them (korr::PortType): the kind a comms factory is
// made for and the kind a port adapter reports. The adapters of the native
// engine report Com to PellmarCan; the CAN factories carry the CAN entry the
// user chose; the XCP factories their XCP entries. None: no port.
#include "core/ports/PortType.h"

namespace vellora {

enum class PortKind : int
{
    None = korr::PortNone,
    Com = korr::PortCOM,
    Zsb = korr::PortZSB,
    Usb = korr::PortUSB,
    Simulator = korr::PortSimulator,
    Ftdi = korr::PortFTDI,
    Hid = korr::PortHID,
    PCan = korr::PortPCAN,
    Ethernet = korr::PortEthernet,
    PellmarCan = korr::PortPellmarCAN,
    DebugCan = korr::PortDebugCAN,
    XcpCan = korr::PortXcpCAN,
    KvaserCan = korr::PortKvaserCAN,
    ZCanUdp = korr::PortZCanUdp,
    XcpTcp = korr::PortXcpTCP,
    XcpUdp = korr::PortXcpUDP,
    VectorCan = korr::PortVectorCAN,
};

} // namespace vellora
