#pragma once
// EthernetEcuSimulator: the simulator's Ethernet instance on a UDP socket.
// It answers ECU-protocol requests carried in datagrams (EthernetSimProtocol),
// serves the simulator's files through the stream commands and announces
// itself with a discovery beacon every 2 s (or at its options' interval).
// Everything runs on the simulator thread, inside the engine's device reads;
// only `stopEventLoop` may be called from elsewhere.
//
// Network defaults: it binds 127.0.0.1 unless the user names an IPv4 address;
// beacons go to 127.0.0.1 with the loopback default and to the limited
// broadcast address (which stays on the named address's link) otherwise,
// port 37372 unless set. While a stream read or an upload is under way,
// datagrams of other peers are ignored (for at most kPeerLockMs of silence).
//
// A request split over several datagrams: the engine's read waits for the
// rest for as long as the simulator runs; the host's next request (a new
// sequence number) simply appends, so the engine's decoder resynchronises as
// it does on a serial line.
#include "app/simulator/SimInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>

class EthernetEcuSimulator : public ISimDeviceTransport
{
public:
    static constexpr unsigned kBeaconIntervalMs = 2000;
    static constexpr unsigned kPeerLockMs = 5000;

    struct Options
    {
        // Destination port of the beacons.
        std::uint16_t beaconPort = 37372;
        // Local port to bind (0: the system chooses).
        std::uint16_t localPort = 0;
        // Time between two beacons.
        unsigned beaconIntervalMs = kBeaconIntervalMs;
        // The file co-processor uploads go to; empty: "SimCoProISP.bin" in
        // the per-user application-data folder.
        korr::String coProImagePath;
    };

    EthernetEcuSimulator(EcuSimulation& owner, Options options);
    ~EthernetEcuSimulator() override;

    // The transport factory that makes the Ethernet instance (index 1) use
    // this transport, for a guard of simhooks::TransportFactoryHook.
    static simhooks::TransportFactory ethernetInstanceTransport(Options options);
    static simhooks::TransportFactory ethernetInstanceTransport()
    {
        return ethernetInstanceTransport(Options());
    }

    void start() override;
    void read(std::vector<std::uint8_t>& buffer, std::size_t count,
              const std::function<bool()>& keepRunning) override;
    void write(const std::vector<std::uint8_t>& bytes) override;
    void purge() override;
    void stopEventLoop() override;
    void clearStopped() override;
    void setListenAddress(const korr::String& address) override;
    void refreshBeacon(EcuSimulation& simulation) override;

    // Host order; 127.0.0.1 unless a dotted IPv4 address was named.
    std::uint32_t listenAddress() const { return listenAddress_; }
    // The bound local port (0 before start); readable from any thread.
    std::uint16_t localPort() const { return localPort_.load(); }
    const std::array<std::uint8_t, 30>& beacon() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint32_t listenAddress_ = 0x7F000001;
    std::atomic<std::uint16_t> localPort_{0};
};
