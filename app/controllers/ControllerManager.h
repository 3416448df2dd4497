#pragma once
// txcore::ControllerManager: the one owner of the external controller
// devices (MIDI surfaces, jog wheels, pot boxes) and of the links from their
// controls to calibration objects. It follows the session the main frame
// hands it, loads and saves the controllers' configuration for the session's
// ECU definition, keeps its part of the current-tab layout files (the
// element "controllers") and reports problems through the session's status
// messages. The main frame shuts it down when the program ends.
//
// In this form the manager holds no devices or links yet: the configuration
// operations have nothing to read or write, and the "controllers" element a
// layout brought is kept and written back unchanged.
//
// Errors: the archive's exceptions pass on. Main thread only.
#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

namespace korr {
class Archive;
}

namespace txcore {

class Session;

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
    bool hasNoLinks() const { return true; }
    std::size_t deviceCount() const { return 0; }

    // Shows a problem to the user: the session's status messages (nothing
    // without a session).
    void report(const korr::String& text);

    // The content of the element "controllers" the archive is in.
    void serialize(korr::Archive& archive);

    // After a configuration was read and when devices come or go.
    korr::Signal<> configurationChanged;

private:
    korr::GuardedPtr<Session> session_;
    korr::KeptElement kept_;
};

// The element "controllers" of a current-tab layout file: written always,
// read when present.
void serializeControllers(korr::Archive& archive, ControllerManager& manager);

} // namespace txcore
