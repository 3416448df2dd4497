#pragma once
// The device kinds the program gives the controller manager: pot boxes,
// MIDI surfaces (over the MIDI system handed in) and the jog wheel, with
// their lists of attached devices. A MIDI library that does not start is
// reported through the manager and makes no device.
//
// ControllerDeviceWatch hands the system's device changes to the manager:
// USB arrivals and removals (the pot box and the jog wheel change the lists)
// and sound cards (the MIDI devices are opened again). It looks for changes
// twice a second. Main thread only.
#include "core/foundation/signals/Signal.h"

#include <wx/timer.h>

#include <memory>
#include <vector>

namespace korr {
class DeviceNotifier;
}

namespace txcore {

class ControllerManager;
class MidiSystem;

void installControllerDeviceKinds(ControllerManager& manager, std::shared_ptr<MidiSystem> midi);

class ControllerDeviceWatch
{
public:
    explicit ControllerDeviceWatch(ControllerManager& manager);
    ~ControllerDeviceWatch();
    ControllerDeviceWatch(const ControllerDeviceWatch&) = delete;
    ControllerDeviceWatch& operator=(const ControllerDeviceWatch&) = delete;

    korr::DeviceNotifier& notifier() { return *notifier_; }
    // Hands every waiting change on.
    void pump();

private:
    std::unique_ptr<korr::DeviceNotifier> notifier_;
    std::vector<korr::SignalConnectionTemporary> connections_;
    wxTimer timer_;
};

} // namespace txcore
