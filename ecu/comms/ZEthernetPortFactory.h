#pragma once
// vellora::ZEthernetPortFactory: the comms factory of Ethernet ECUs. Every
// open of the engine gets a new PortAdapterZEthernet over the factory's
// settings. Threading as KorrCommsFactory.
//
// vellora::ZEthernetBeaconHook: follows the beacons of the factory's ECU for
// one engine. A beacon whose serial number is the ECU's moves the engine to
// the beacon's sender address and port, but only when that sender is the
// address the beacon announces (a beacon sent on another machine's behalf
// is refused); each move is written to the comms monitor. Main thread.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/ethernet/ZEthernetSettings.h"

#include <functional>
#include <memory>

namespace korr::qcap {
class Sink;
}

namespace vellora {

class ZEthernetBroadcast;
class ZEthernetBroadcastListener;

class ZEthernetPortFactory : public KorrCommsFactory
{
public:
    explicit ZEthernetPortFactory(const ZEthernetSettings& settings,
                                  double timeoutMultiplier = 1.0);

    std::unique_ptr<comms::Port> createPort() override;
    // The engine, which follows the beacons of its ECU (a non-zero serial
    // number) to the address the ECU announces.
    std::unique_ptr<Comms> createComms(const CommsOwner& owner) override;
    const ZEthernetSettings& settings() const { return settings_; }

    // The beacon hook of an engine this factory created (null for another
    // engine); the caller keeps it no longer than the engine.
    std::unique_ptr<class ZEthernetBeaconHook>
    beaconHook(Comms& engine, std::shared_ptr<korr::qcap::Sink> monitor) const;

    // The comms monitor that the moves of later engines are written to.
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor);

private:
    ZEthernetSettings settings_;
    std::shared_ptr<korr::qcap::Sink> monitor_;
};

// The fields of a beacon that a move needs.
struct ZEthernetBeaconNote
{
    std::uint32_t serial = 0;
    // The address the beacon announces, most significant byte the first octet.
    std::uint32_t deviceAddress = 0;
    // The datagram's source.
    korr::String senderAddress;
    std::uint16_t senderPort = 0;
};

// "a.b.c.d" of an address whose most significant byte is the first octet.
korr::String dottedAddress(std::uint32_t address);

class ZEthernetBeaconHook : public korr::GuardedObject
{
public:
    // Called with the new address and port when the engine must move (the
    // engine's announcement entry).
    using MoveFunction = std::function<void(std::uint32_t serial, const korr::String& address,
                                            std::uint16_t port)>;

    ZEthernetBeaconHook(std::uint32_t serialNumber, MoveFunction move,
                        std::shared_ptr<korr::qcap::Sink> monitor);

    // True when the beacon moved the engine.
    bool onBeacon(const ZEthernetBeaconNote& beacon);
    void onBroadcast(const ZEthernetBroadcast& beacon);
    // Takes every beacon the listener hears while both live.
    void follow(ZEthernetBroadcastListener& listener);

private:
    std::uint32_t serial_;
    MoveFunction move_;
    std::shared_ptr<korr::qcap::Sink> monitor_;
    korr::String lastAddress_;
    std::uint16_t lastPort_ = 0;
};

} // namespace vellora
