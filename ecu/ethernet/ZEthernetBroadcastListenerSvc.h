#pragma once
// The one process-wide discovery service: owns the receiving thread while
// any ZEthernetBroadcastListener exists. The first listener creates it (and so
// starts the thread), the last one to go destroys it (stopping and joining
// the thread). The process keeps only a weak reference.
//
// A recursive process-wide lock guards that reference, every connection to
// and disconnection from the thread's signals, and the stored firewall status
// and error text. The beacon time and flag are atomic. The thread's signals
// reach the service on the main thread.
#include "core/foundation/base/String.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vellora {

class ZEthernetBroadcastListenerSvc
{
public:
    using Options = ZEthernetBroadcastListenerThread::Options;

    explicit ZEthernetBroadcastListenerSvc(const Options& options);
    ~ZEthernetBroadcastListenerSvc();
    ZEthernetBroadcastListenerSvc(const ZEthernetBroadcastListenerSvc&) = delete;
    ZEthernetBroadcastListenerSvc& operator=(const ZEthernetBroadcastListenerSvc&) = delete;

    // The running service, created with the options (the bind address, port
    // and firewall query; defaults: every local IPv4 address, port 37372,
    // the system firewall) when none exists. A running service keeps the
    // options it was created with.
    static std::shared_ptr<ZEthernetBroadcastListenerSvc> obtain(const Options& options = {});
    // The running service, or null.
    static std::shared_ptr<ZEthernetBroadcastListenerSvc> current();

    // The process-wide lock.
    static std::recursive_mutex& lock();

    ZEthernetBroadcastListenerThread& thread() { return thread_; }

    korr::String latestErrorText() const;
    ZEthernetFirewallStatus latestFirewallStatus() const;
    bool beaconSeen() const { return beaconSeen_.load(std::memory_order_acquire); }
    // System time of the last beacon, milliseconds since 1970.
    std::int64_t lastBeaconTime() const { return lastBeaconTime_.load(std::memory_order_acquire); }

private:
    ZEthernetBroadcastListenerThread thread_;
    korr::String latestErrorText_;
    ZEthernetFirewallStatus latestFirewallStatus_;
    std::atomic<std::int64_t> lastBeaconTime_{0};
    std::atomic<bool> beaconSeen_{false};
};

} // namespace vellora
