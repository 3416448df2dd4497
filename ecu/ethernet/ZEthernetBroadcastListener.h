#pragma once
// What users of Ethernet ECU discovery create: shares the process-wide
// service (and so its receiving thread) and keeps its own list of the ECUs
// heard recently, one entry per distinct beacon, plus the last beacon of each
// serial number.
//
// Main thread only: beacons, firewall statuses and error texts arrive as
// posted messages, so the list and every signal are touched on the main
// thread. An entry expires when no equal beacon came for more than 15000 ms of
// the tick count (wrap-safe: see isStale).
//
// The beacons are untrusted: at most kMaxEntries entries are listed and at
// most kMaxEntries serial numbers remembered. A distinct beacon beyond that is
// still announced through beaconReceived but not listed; serials whose ECUs
// have left the list are forgotten first.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerThread.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vellora {

class ZEthernetBroadcastListenerSvc;

class ZEthernetBroadcastListener : public korr::GuardedObject
{
public:
    static constexpr std::uint32_t kExpiryMs = 15000;
    static constexpr std::size_t kMaxEntries = 1024;

    // Obtains the service (starting the thread, with the options, when none
    // runs) and connects to the thread's signals.
    explicit ZEthernetBroadcastListener(
        const ZEthernetBroadcastListenerThread::Options& options = {});
    // Disconnects and releases the service; the last listener stops the thread.
    ~ZEthernetBroadcastListener() override;
    ZEthernetBroadcastListener(const ZEthernetBroadcastListener&) = delete;
    ZEthernetBroadcastListener& operator=(const ZEthernetBroadcastListener&) = delete;

    // Removes every entry older than kExpiryMs, emitting ecuLost for each;
    // true when anything was removed.
    bool expireStale();
    // Empties the list, emitting ecuLost for every entry.
    void clear();

    // The current entries, in order of first arrival.
    const std::vector<ZEthernetBroadcast>& beacons() const { return beacons_; }
    const std::shared_ptr<ZEthernetBroadcastListenerSvc>& service() const { return service_; }

    // Handles one beacon (the slot of the thread's beacon signal).
    void onBeacon(const ZEthernetBroadcast& beacon);

    // Whether an entry received at `receivedAt` is stale at tick `now`: more
    // than kExpiryMs ago; when the tick count wrapped since, only when the
    // difference lies between kExpiryMs and 0xFF000000.
    static bool isStale(std::uint32_t now, std::uint32_t receivedAt);

    korr::Signal<ZEthernetBroadcast> beaconReceived;
    korr::Signal<ZEthernetBroadcast> ecuFound;
    korr::Signal<ZEthernetBroadcast> ecuLost;
    korr::Signal<ZEthernetBroadcast> ecuChanged;
    korr::Signal<ZEthernetFirewallStatus> firewallStatusChanged;
    korr::Signal<korr::String> errorText;

private:
    void connectToThread();
    void disconnectFromThread();
    void rememberSerial(const ZEthernetBroadcast& beacon);

    std::shared_ptr<ZEthernetBroadcastListenerSvc> service_;
    std::vector<ZEthernetBroadcast> beacons_;
    std::map<std::uint32_t, ZEthernetBroadcast> bySerial_;
};

} // namespace vellora
