#pragma once
// txcore::ControllerManager: the one owner of the external controller
// devices (MIDI surfaces, jog wheels, pot boxes) and of the links from their
// controls to calibration objects. It follows the session the main frame
// hands it, loads and saves the controllers' configuration for the session's
// ECU definition, keeps its part of the current-tab layout files (the
// element "controllers") and reports problems through the session's status
// messages. The main frame shuts it down when the program ends.
//
// In this form the manager knows devices by name and the targets linked to
// each; opening a device goes through the opener the program installs
// (none: every open fails). A device that does not open shows a warning
// notification with the buttons "Unlink" (the device's links removed, the
// configuration saved) and "Retry" (the open tried again; a new failure a
// new notification). The configuration file, when a path is set, is written
// and read through an XML archive whose messages go to the session's status
// messages (none without a mediator). The "controllers" element a layout
// brought is kept and written back unchanged.
//
// Errors: the archive's exceptions pass on. Main thread only.
#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

class Session;

// What a control of a device drives: an item of the ECU definition, by name
// and kind number (vellora::VdfObjectId).
struct ControllerTarget
{
    korr::String name;
    std::int32_t kind = 0;
};

// A device by its display name and the key the manager finds it by.
struct ControllerDeviceName
{
    struct Key
    {
        std::int32_t number = 0;
        korr::String text;
        bool operator==(const Key&) const = default;
        bool operator<(const Key& other) const
        {
            return number != other.number ? number < other.number : text < other.text;
        }
    };
    korr::String displayName;
    Key key;
};

// An opened controller device.
class ControllerDevice
{
public:
    virtual ~ControllerDevice() = default;
};

// The columns of the list of linked targets: "Name" and "Type".
struct LinkedControllersModelTraits
{
    using Getter = std::function<korr::String(const ControllerTarget&)>;
    struct Column
    {
        korr::String title;
        Getter text;
    };
    static const std::vector<Column>& columns();
};

class ControllerManager : public korr::GuardedObject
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

    // The configuration of the current definition's controllers.
    void loadConfiguration();
    void saveConfiguration();
    // Closes every device and empties the device table.
    void closeAllDevices();
    // Detaches, closes and destroys every controller; then the table is
    // empty. The application's exit routine calls it.
    void shutdown();
    bool hasNoLinks() const;
    std::size_t deviceCount() const;

    // ---- Devices and links ----
    using DeviceOpener =
        std::function<std::shared_ptr<ControllerDevice>(const ControllerDeviceName&)>;
    void setDeviceOpener(DeviceOpener opener) { opener_ = std::move(opener); }
    // Opens the device; on failure null, and the warning notification shows.
    std::shared_ptr<ControllerDevice> createDevice(const ControllerDeviceName& name);
    // Links a target to the device (an entry made when it has none).
    void addLink(const ControllerDeviceName& name, const ControllerTarget& target);
    const std::vector<ControllerTarget>& links(const ControllerDeviceName::Key& key) const;
    // Removes the device's links (each announced on `unlinked`), then saves
    // the configuration.
    void unlinkDevice(const ControllerDeviceName::Key& key);
    korr::Signal<const ControllerDeviceName::Key&, const ControllerTarget&> unlinked;

    // The configuration file (empty: none; load and save do nothing).
    void setConfigurationPath(const korr::String& path) { configurationPath_ = path; }
    const korr::String& configurationPath() const { return configurationPath_; }
    // Where the archives' messages go: the session's status messages.
    void reportArchiveMessage(const korr::String& text);

    // Shows a problem to the user: the session's status messages (nothing
    // without a session).
    void report(const korr::String& text);

    // The content of the element "controllers" the archive is in.
    void serialize(korr::Archive& archive);

    // After a configuration was read and when devices come or go.
    korr::Signal<> configurationChanged;

private:
    struct DeviceEntry
    {
        ControllerDeviceName name;
        std::shared_ptr<ControllerDevice> device;
        std::vector<ControllerTarget> links;
    };

    korr::GuardedPtr<Session> session_;
    korr::KeptElement kept_;
    DeviceOpener opener_;
    std::map<ControllerDeviceName::Key, DeviceEntry> devices_;
    korr::String configurationPath_;
};

// The element "controllers" of a current-tab layout file: written always,
// read when present.
void serializeControllers(korr::Archive& archive, ControllerManager& manager);

} // namespace txcore
