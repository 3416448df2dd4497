#pragma once
// The receiving thread of Ethernet ECU discovery: one UDP socket bound to the
// beacon port (address reuse on) and a timer that polls the firewall status.
//
// The three signals belong to the main thread: the worker never emits them
// itself, it posts each beacon, each new firewall status and each error text
// to the main thread (korr::MessageDelegateServer), where the signal is
// emitted if it still exists. Connect to them and destroy the object on the
// main thread.
//
// Errors: a failed bind is kept and reported once when the thread starts
// ("Vellora ethernet listener bind error: " + reason); the thread then only
// polls the firewall. Receive errors other than cancellation are reported
// ("Vellora Broadcast RX Error: " + reason) and receiving goes on. A firewall
// query that throws is logged and reported as the status's error text; the
// next poll then comes after the error interval instead of the normal one.
//
// Datagrams are untrusted: only the first 256 bytes of each are read, and
// while more than kMaxPendingBeacons beacons wait for the main thread further
// ones are dropped (ECUs repeat their beacons).
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vellora {

class ZEthernetBroadcastListenerThread : public korr::Thread
{
public:
    static constexpr int kMaxPendingBeacons = 1024;

    // Asks the firewall about inbound UDP to `port` for this program and
    // fills the status; raises an exception on failure, leaving the flags as
    // far as it got.
    using FirewallQuery = std::function<void(std::uint16_t port, ZEthernetFirewallStatus& status)>;

    struct Options
    {
        std::string bindAddress = "0.0.0.0";
        std::uint16_t port = ZEthernetBroadcast::kDefaultPort; // 0: one the system picks
        std::uint32_t firewallPollMs = 10000;
        std::uint32_t firewallErrorPollMs = 30000;
        FirewallQuery firewallQuery; // empty: the system's firewall
    };

    ZEthernetBroadcastListenerThread();
    explicit ZEthernetBroadcastListenerThread(const Options& options);
    ~ZEthernetBroadcastListenerThread() override;

    // Cancels the firewall timer and ends the event loop.
    void requestStop() override;

    // The port the socket is bound to; 0 when binding failed.
    std::uint16_t localPort() const;
    // The bind error text, empty when the socket is bound.
    korr::String bindError() const;

    // The query of the system's firewall (korr::Firewall).
    static void queryFirewall(std::uint16_t port, ZEthernetFirewallStatus& status);

    // How long until the next firewall poll after a status.
    std::uint32_t pollIntervalAfter(const ZEthernetFirewallStatus& status) const;

    // Emitted on the main thread.
    korr::Signal<ZEthernetBroadcast> beacon;
    korr::Signal<ZEthernetFirewallStatus> firewallStatus;
    korr::Signal<korr::String> errorText;

protected:
    void run() override;

private:
    struct Io;

    void armReceive();
    void armFirewallTimer();
    void checkFirewall();
    void postBeacon(const ZEthernetBroadcast& received);
    void postFirewallStatus(const ZEthernetFirewallStatus& status);
    void postErrorText(const korr::String& text);

    Options options_;
    std::unique_ptr<Io> io_;
    korr::String bindError_;             // written before start, then only read
    ZEthernetFirewallStatus lastStatus_; // worker only while running
    // Beacons posted and not yet handled on the main thread; shared with the
    // posted delegates, which may outlive the thread object.
    std::shared_ptr<std::atomic<int>> pendingBeacons_;
};

} // namespace vellora
