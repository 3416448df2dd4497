#pragma once
// How the port adapters turn a device port's status bits into an EcuError
// word: one table for the serial-like ports (serial, pot-box bus, FTDI,
// libusb) and one for the CAN ports. A zero status maps to 0. `direction` is
// ecuerror::kRx for reads, kTx for writes and 0 for opening. Pure functions.
#include "ecu/commsapi/EcuError.h"

namespace vellora::comms {

// `potBox` adds the pot-box bus's aborted bit (0x800000 -> Aborted).
EcuError mapSerialStatus(unsigned status, EcuError direction, bool potBox = false);
EcuError mapCanStatus(unsigned status, EcuError direction);

} // namespace vellora::comms
