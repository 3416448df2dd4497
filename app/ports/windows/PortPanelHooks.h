#pragma once
// What the port settings windows need of the program above them, as small
// interfaces the application hands in (tests hand in fakes):
// - IEcuConnectionState: whether the ECU the user works with is connected
//   now (the additional settings add the reconnect sentence then). The
//   windows hold it through a guarded pointer.
// - ICommsSwitches: the process-wide comms switches that the comms engine's
//   threads read ("port/hotplug", "port/high_baud", "port/high_baud_on_com",
//   "port/comms_throttling"), a PortOptionsSwitches over an ECU services
//   record's port options, handed in with the panel options; without one
//   the switches are only stored.
// - PortPanelOptions: the device sources, the thread the searches run on
//   and the Ethernet discovery's options, which tests replace, and what a
//   save of the simulator's settings has the program do.
// Main thread only.
#include "app/ports/PortEnumeration.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerThread.h"

#include <functional>
#include <memory>

namespace korr {
class ISettings;
class RunnableThread;
} // namespace korr

namespace vellora {
class EcuInstallHandler;
struct PortOptions;
} // namespace vellora

namespace txcore {

class IEcuConnectionState : public korr::GuardedObject
{
public:
    virtual bool isEcuConnected() const = 0;

protected:
    ~IEcuConnectionState() = default;
};

class ICommsSwitches
{
public:
    virtual ~ICommsSwitches() = default;
    // The hot-plug switch alone (the additional settings' OK).
    virtual void setHotplug(bool on) = 0;
    // All four switches from the settings, together.
    virtual void apply(const korr::ISettings& settings) = 0;
};

// The switches of a port options record (the ECU services' one, which the
// comms engine's threads read): applyCommsSwitches into a copy, then each
// switch stored with an atomic write.
class PortOptionsSwitches : public ICommsSwitches
{
public:
    explicit PortOptionsSwitches(vellora::PortOptions& options) : options_(options) {}
    void setHotplug(bool on) override;
    void apply(const korr::ISettings& settings) override;

private:
    vellora::PortOptions& options_;
};

struct PortPanelOptions
{
    // Null: the system's devices and libraries.
    std::shared_ptr<const PortEnumSources> sources;
    // Null: the process-wide runnable thread.
    korr::RunnableThread* thread = nullptr;
    // The Ethernet ECU discovery of the Basic page.
    vellora::ZEthernetBroadcastListenerThread::Options discovery;
    // The installed ECU definitions the simulator's picker offers; null: the
    // process-wide ones.
    vellora::EcuInstallHandler* ecuStore = nullptr;
    // The comms engine's switches that the settings' OK sets (not owned:
    // they outlive the panels); null: none.
    ICommsSwitches* switches = nullptr;
    // Called by a save of the simulator's settings after writing them (the
    // program has an open serial simulator window load the definition they
    // name); empty: nothing.
    std::function<void()> simulatorReload;

    // The sources, made from the system's when none were given.
    std::shared_ptr<const PortEnumSources> deviceSources() const;
};

} // namespace txcore
