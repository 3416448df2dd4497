#pragma once
// The small interfaces through which the simulator reaches what lies above
// it (the windows) or beside it (the network transport of the Ethernet
// instance). The simulator library never includes the GUI; the windows
// implement these, tests use fakes.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EcuSimulation;

// Shows a text to the user (the main frame's message area). Called on the
// main thread.
class ISimMessageSink
{
public:
    virtual ~ISimMessageSink() = default;
    virtual void showMessage(const korr::String& text) = 0;
};

// Shows the serial simulator window for an instance and runs the simulation
// when it is not running. Called on the main thread.
class ISimulatorFront
{
public:
    virtual ~ISimulatorFront() = default;
    virtual void showAndRun(EcuSimulation& simulation) = 0;
};

// The device side of the Ethernet instance: request bytes in, reply datagrams
// out. Its reads run its event loop inside the simulator thread.
class ISimDeviceTransport
{
public:
    virtual ~ISimDeviceTransport() = default;
    // Starts the transport (on the simulator thread, before the first read).
    virtual void start() = 0;
    // Appends what arrives, up to `count` bytes; returns when something
    // happened, the loop stopped or `keepRunning` turned false.
    virtual void read(std::vector<std::uint8_t>& buffer, std::size_t count,
                      const std::function<bool()>& keepRunning) = 0;
    // Queues the bytes as a reply datagram.
    virtual void write(const std::vector<std::uint8_t>& bytes) = 0;
    // Empties the input queue.
    virtual void purge() = 0;
    // Stops the event loop (any thread) / clears the stopped state.
    virtual void stopEventLoop() = 0;
    virtual void clearStopped() = 0;
    virtual void setListenAddress(const korr::String& address) = 0;
    // Refreshes the beacon from the simulator (serial number, identity).
    virtual void refreshBeacon(EcuSimulation& simulation) = 0;
};

// Process-wide hooks; empty until a guard of the windows (or a test) holds
// one. Each is read on the main thread (a copy of the value): a guard ends
// only where no simulator is being made or started on another thread.
namespace simhooks {
struct MessageSinkTag;
using MessageSinkHook = korr::GlobalHook<MessageSinkTag, std::shared_ptr<ISimMessageSink>>;
std::shared_ptr<ISimMessageSink> messageSink();
struct FrontTag;
using FrontHook = korr::GlobalHook<FrontTag, std::shared_ptr<ISimulatorFront>>;
std::shared_ptr<ISimulatorFront> front();
// Makes the Ethernet instance's transport; none installed: the process's
// Ethernet instance answers on UDP, other simulations run without one.
struct TransportFactoryTag;
using TransportFactoryHook =
    korr::GlobalHook<TransportFactoryTag, std::unique_ptr<ISimDeviceTransport>()>;
using TransportFactory = TransportFactoryHook::Value;
std::unique_ptr<ISimDeviceTransport> makeTransport();
} // namespace simhooks
