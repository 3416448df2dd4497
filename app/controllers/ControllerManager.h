#pragma once
// txcore::ControllerManager: the one owner of the external controller
// devices (MIDI surfaces, jog wheels, pot boxes) and of the links from their
// controls to calibration objects. It opens devices on demand, applies every
// control change to the linked object's raw value, sends the current value
// back to devices that show it, follows the session's definition and
// calibration, and reports problems as "Controller Error" notifications (one
// at a time) or through the session's status messages.
//
// The links belong to an ECU definition and version: one link file per
// definition and version under the base folder ("controllers" in the user's
// application data), read by loadConfiguration and written by
// saveConfiguration (ControllerLinkFile.h gives the place, the format and the
// choice of another version's file). Every entry with links is written,
// whether its device is open or not, so that a save while a pot box is
// unplugged keeps its links.
//
// The device kinds are installed by the program (setDeviceKind); a kind
// without one makes no device. A device that does not open keeps its entry
// and links and shows the notification with "Unlink" and "Retry".
//
// Main thread only.
#include "app/controllers/ControllerModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class wxWindow;

namespace korr {
class Archive;
namespace gui::wx {
struct Notification;
}
} // namespace korr

namespace txcore {

class Session;

class ControllerManager : public korr::GuardedObject, public ControllerDeviceListener
{
public:
    // The process's manager, made on first use.
    static ControllerManager& instance();

    ControllerManager();
    ~ControllerManager() override;
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // The session whose definition and calibration the links follow (null
    // detaches every link); held by a guarded pointer.
    void setSession(Session* session);
    Session* session() const { return session_.get(); }
    // Resolves every link's target against the session's definition and
    // gathers the memory whose changes send feedback.
    void resolveTargets();

    // ---- Device kinds ----
    struct DeviceKind
    {
        std::function<std::shared_ptr<ControllerDevice>(const ControllerDeviceName&)> create;
        // The devices of the kind attached now.
        std::function<std::vector<ControllerDeviceName>()> attached;
    };
    void setDeviceKind(ControllerDeviceType type, DeviceKind kind);
    // Every attached device of the installed kinds.
    std::vector<ControllerDeviceName> attachedDevices() const;

    // ---- Devices ----
    // The entry's device, or its last one while it lives, else a new one.
    std::shared_ptr<ControllerDevice> openDevice(const ControllerDeviceName& name);
    // Makes and opens a device of the name's kind; null when none is made or
    // it does not open (then the notification shows, unless one does).
    std::shared_ptr<ControllerDevice> createDevice(const ControllerDeviceName& name);
    // Closes every device and empties the device table.
    void closeAllDevices();
    // closeAllDevices and every link gone; the application's exit calls it.
    void shutdown();
    // The names of the device table's entries, in order.
    std::vector<ControllerDeviceName> deviceNames() const;
    std::size_t deviceCount() const { return devices_.size(); }
    // The entry's open device, or null.
    std::shared_ptr<ControllerDevice> heldDevice(const ControllerDeviceName& name) const;

    // ---- Links ----
    // Links the value control and the button control of the device to the
    // target; the old links of both controls (and of the encoder's own push
    // button when the value control is an encoder that has one) go first.
    void link(const std::shared_ptr<ControllerDevice>& device, const ControllerSignalID& valueId,
              const ControllerSignalID& buttonId, const ControllerTarget& target,
              const ControllerScale& scale);
    std::shared_ptr<ControllerLink> createLink(const std::shared_ptr<ControllerDevice>& device,
                                               const ControllerSignalID& id,
                                               const ControllerTarget& target);
    void unlinkSignal(const std::shared_ptr<ControllerDevice>& device,
                      const ControllerSignalID& id);
    void removeLink(const ControllerDeviceName& device, const ControllerSignalID& id);
    void unlinkTarget(const ControllerTarget& target);
    // Removes the device's links (each announced on linkRemoved), drops its
    // device, then saves.
    void unlinkDevice(const ControllerDeviceName& name);
    void clearAllLinks();
    bool hasNoLinks() const;
    bool findLink(const ControllerDeviceName& device, const ControllerSignalID& id,
                  ControllerTarget* target = nullptr, ControllerScale* scale = nullptr) const;
    // The links of an entry, by control.
    std::vector<std::shared_ptr<ControllerLink>> links(const ControllerDeviceName& device) const;
    // The linked targets in order: the rows of the linked list.
    const std::vector<ControllerTarget>& linkedTargets() const { return linkedTargets_; }

    // ---- Events ----
    void onDeviceOpened(ControllerDevice& device) override;
    void onControllerEvent(ControllerDevice& device, const ControllerEvent& event) override;
    // Changed calibration memory: the links over it send feedback.
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    // A USB device came or went.
    void onUsbDeviceChange(std::uint16_t vendorId, std::uint16_t productId);
    // An audio device (where MIDI ports appear) came or went.
    void onAudioDeviceChange();
    // Closes the MIDI devices, restarts the MIDI library through the
    // installed restarter and opens them again.
    void reopenMidiDevices();
    void setMidiRestarter(std::function<void()> restart) { midiRestarter_ = std::move(restart); }

    // ---- The link dialog ----
    using LinkDialogOpener =
        std::function<void(ControllerManager&, const ControllerTarget&, wxWindow* parent)>;
    void setLinkDialogOpener(LinkDialogOpener opener) { linkDialogOpener_ = std::move(opener); }
    void showLinkDialog(const ControllerTarget& target, wxWindow* parent);

    // ---- Link files ----
    // The folder of the link files (empty: the user's application data's
    // "controllers").
    void setBaseFolder(const korr::String& folder) { baseFolder_ = folder; }
    korr::String baseFolder() const;
    // The exact link file of the session's definition; empty without one.
    korr::String configurationPath() const;
    void loadConfiguration();
    void saveConfiguration();
    // The content of "cm", read or written.
    void serialize(korr::Archive& archive);

    // Where the archives' messages go: the session's status messages.
    void reportArchiveMessage(const korr::String& text);
    // Shows a problem to the user: the session's status messages (nothing
    // without a session).
    void report(const korr::String& text);
    // The "Controller Error" notification shown now, if any.
    std::shared_ptr<korr::gui::wx::Notification> errorNotification() const
    {
        return errorNotification_.lock();
    }

    // After a link file was read, after the MIDI devices were reopened and
    // when a pot box or jog wheel comes or goes.
    korr::Signal<> configurationChanged;
    korr::Signal<const std::shared_ptr<ControllerDevice>&, const ControllerSignalID&,
                 const ControllerTarget&, const ControllerScale&>
        linkAdded;
    korr::Signal<const std::shared_ptr<ControllerDevice>&, const ControllerSignalID&,
                 const ControllerTarget&>
        linkRemoved;

private:
    struct DeviceEntry
    {
        std::shared_ptr<ControllerDevice> device;
        std::weak_ptr<ControllerDevice> lastDevice;
        ControllerDeviceName name;
        std::unordered_map<ControllerSignalID, std::shared_ptr<ControllerLink>,
                           ControllerSignalIDHash>
            links;
    };
    struct TargetEntry
    {
        std::weak_ptr<ControllerLink> button;
        std::weak_ptr<ControllerLink> value;
    };

    void attachLinkToTarget(const ControllerTarget& target,
                            const std::shared_ptr<ControllerLink>& link);
    void refreshLinkedTargets();
    void sendFeedback(ControllerDevice& device, const ControllerLink& link);
    void postError(const korr::String& html, bool withButtons, const ControllerDeviceName& name);
    void showOpenFailure(const ControllerDeviceName& name);
    void readLinks(korr::Archive& archive);
    void writeLinks(korr::Archive& archive);
    void readFile(const korr::String& path);
    void detachCalibration();

    korr::GuardedPtr<Session> session_;
    std::vector<korr::SignalConnectionTemporary> sessionConnections_;
    std::map<ControllerDeviceType, DeviceKind> kinds_;
    std::map<ControllerDeviceName, DeviceEntry> devices_;
    std::map<ControllerTarget, TargetEntry> targets_;
    std::vector<vellora::ChangeDetail> feedbackRanges_;
    std::weak_ptr<korr::gui::wx::Notification> errorNotification_;
    std::vector<ControllerTarget> linkedTargets_;
    LinkDialogOpener linkDialogOpener_;
    std::function<void()> midiRestarter_;
    korr::String baseFolder_;
    bool reading_ = false;
};

// The element "controllers" of a current-tab layout file: a copy of the
// links, written; nothing reads it back.
void serializeControllers(korr::Archive& archive, ControllerManager& manager);

} // namespace txcore
