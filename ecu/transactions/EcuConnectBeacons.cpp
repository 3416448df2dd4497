#include "ecu/transactions/EcuConnectBeacons.h"

#include "ecu/ethernet/ZEthernetBroadcastListener.h"

namespace vellora {

ZEthernetConnectBeacons::ZEthernetConnectBeacons(
    const ZEthernetBroadcastListenerThread::Options& options)
    : listener_(std::make_unique<ZEthernetBroadcastListener>(options))
{
    // The listener is owned here: the connection ends with it.
    listener_->beaconReceived.connect([this](const ZEthernetBroadcast& beacon) {
        beaconHeard.emit(beacon.serial, beacon.description());
    });
}

ZEthernetConnectBeacons::~ZEthernetConnectBeacons() = default;

std::unique_ptr<EcuBeaconListener> makeZEthernetConnectBeacons()
{
    return std::make_unique<ZEthernetConnectBeacons>();
}

} // namespace vellora
