#pragma once
// The comms factories of the selected port, built from the "port/" keys.
// Each factory is a snapshot: it copies every value it needs when it is
// built, so later changes of the keys reach only the next connect. Every
// factory carries the time-out multiplier of portSetup().
//
//   korrCommsFactory: the native protocol's factory of "port/selected_type"
//     (COM, ZSB, libusb, FTDI, HID, the CAN kinds, Ethernet); none for any
//     other type.
//   xcpCommsFactory: XCP on TCP (13), on UDP (14), else XCP on CAN by
//     "port/xcp/can/type"; none for a kind without a CAN device.
//   connectFactory: what a connect uses: the simulator (3), XCP on CAN (10,
//     only with "port/xcp/can/type" set), XCP on TCP or UDP (13, 14), the
//     native factory for 0, 1, 2, 4, 5, 6, 7, 8 and 12; none otherwise
//     (KvaserCAN and VectorCAN for the native protocol included).
//
// Building never opens a port and never throws; the CAN device maker of a
// CAN factory raises the narrowing error when a PCAN or Kvaser channel does
// not fit in 8 bits, when the factory's createPort calls it. Main thread.
#include <functional>
#include <memory>

namespace vellora {
class CommsFactory;
}

namespace txcore {

class PortSettings;

std::shared_ptr<vellora::CommsFactory> korrCommsFactory(const PortSettings& settings);
std::shared_ptr<vellora::CommsFactory> xcpCommsFactory(const PortSettings& settings);
std::shared_ptr<vellora::CommsFactory> connectFactory(const PortSettings& settings);

// The connect road of the ECU mediator: connectFactory; when it gives none
// and no port is configured at all ("port/selected_type" empty), `selectPort`
// runs (the port selection dialog, shown modally, true on OK) and after OK
// connectFactory is asked once more (its answer may still be none). A
// configured port without a factory gives none without asking.
std::shared_ptr<vellora::CommsFactory>
connectFactoryOrSelect(const PortSettings& settings, const std::function<bool()>& selectPort);

} // namespace txcore
