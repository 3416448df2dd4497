#pragma once
// The connect's beacon listener on Ethernet ECU discovery: while a connect to
// an Ethernet ECU lives, every beacon heard is passed on as its serial number
// and description, on the main thread. It shares the process-wide discovery
// service with every other discovery listener.
#include "ecu/ethernet/ZEthernetBroadcastListenerThread.h"
#include "ecu/transactions/EcuConnect.h"

#include <memory>

namespace vellora {

class ZEthernetBroadcastListener;

class ZEthernetConnectBeacons : public EcuBeaconListener
{
public:
    // `options`: those of the discovery service when none runs yet.
    explicit ZEthernetConnectBeacons(const ZEthernetBroadcastListenerThread::Options& options = {});
    ~ZEthernetConnectBeacons() override;

    ZEthernetBroadcastListener& listener() { return *listener_; }

private:
    std::unique_ptr<ZEthernetBroadcastListener> listener_;
};

// The connect's default beacon listener factory.
std::unique_ptr<EcuBeaconListener> makeZEthernetConnectBeacons();

} // namespace vellora
