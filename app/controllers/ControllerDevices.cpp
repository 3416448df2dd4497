/*
 * Gives the manager a create function and a list function for each device kind, and later passes
 * the system's device changes on to it. Installing opens no device: the manager keeps the
 * functions and calls them when it lists or opens controllers. The watch runs apart from this: its
 * timer pumps a notifier, whose signals call the manager.
 */
#include "app/controllers/ControllerDevices.h"

#include "app/controllers/ControllerManager.h"
#include "app/controllers/MidiController.h"
#include "app/controllers/UsbControllers.h"
#include "core/runtime/watch/DeviceNotifier.h"

namespace txcore {

void installControllerDeviceKinds(ControllerManager& manager, std::shared_ptr<MidiSystem> midi)
{
    manager.setDeviceKind(
        ControllerDeviceType::KorrPotBox,
        {[](const ControllerDeviceName& name) { return std::make_shared<PotBoxController>(name); },
         [] { return PotBoxController::devices(); }});
    manager.setDeviceKind(ControllerDeviceType::ShuttleXpress,
                          {[](const ControllerDeviceName& name) {
                               return std::make_shared<ShuttleXpressController>(name);
                           },
                           [] { return ShuttleXpressController::devices(); }});
    // Without a MIDI system the two USB kinds are already set and Midi stays unset, so the
    // manager's createDevice makes no MIDI device.
    if (!midi)
        return;
    // The manager stores these functions itself, so the plain pointer lives as long as they do.
    // The captured shared pointer keeps the MIDI system alive with them.
    ControllerManager* owner = &manager;
    manager.setDeviceKind(
        ControllerDeviceType::Midi,
        {[midi, owner](const ControllerDeviceName& name) -> std::shared_ptr<ControllerDevice> {
             try {
                 return std::make_shared<MidiController>(*midi, name);
             } catch (const PortMidiException& failure) {
                 // The failure becomes a message. createDevice returns on the null device before
                 // its own open failure notification.
                 owner->report(korr::String(failure.what()));
                 return nullptr;
             }
         },
         [midi, owner]() -> std::vector<ControllerDeviceName> {
             try {
                 return midi->devices();
             } catch (const PortMidiException& failure) {
                 owner->report(korr::String(failure.what()));
                 return {};
             }
         }});
    manager.setMidiRestarter([midi, owner] {
        try {
            midi->rescan();
        } catch (const PortMidiException& failure) {
            owner->report(korr::String(failure.what()));
        }
    });
}

} // namespace txcore

namespace txcore {

ControllerDeviceWatch::ControllerDeviceWatch(ControllerManager& manager)
    : notifier_(std::make_unique<korr::DeviceNotifier>())
{
    notifier_->create();
    notifier_->registerNotifyAllInterfaces();
    const auto usb = [&manager](const korr::UsbDeviceData& device) {
        manager.onUsbDeviceChange(device.vendorId, device.productId);
    };
    connections_.push_back(notifier_->usbArrived.connect(usb));
    connections_.push_back(notifier_->usbRemoved.connect(usb));
    connections_.push_back(
        notifier_->soundChanged.connect([&manager] { manager.onAudioDeviceChange(); }));
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { pump(); });
    timer_.Start(500);
}

ControllerDeviceWatch::~ControllerDeviceWatch()
{
    // No tick may pump while the handlers, which hold a reference to the manager, are being
    // disconnected.
    timer_.Stop();
    for (const auto& connection : connections_)
        connection.disconnect();
}

void ControllerDeviceWatch::pump()
{
    while (notifier_->pumpMessages()) {
    }
}

} // namespace txcore
