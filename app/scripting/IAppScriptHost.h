#pragma once
// What the application's script objects ("app", "ecu") need of the main
// frame: the ECU mediator's connect, verify, close-connection, store and
// modified-mark operations, the application's command history, and the
// frame's full-screen mode, logging and log playback, channel freeze and
// minimum/maximum tracking and the session's units. The main frame
// implements it; tests use a fake. Members past the first four answer the
// neutral way by default (nothing done, false, none). Main thread only.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <optional>

namespace korr {
class UndoHandler;
}

namespace korr::units {
class UnitsModel;
struct UnitRef;
} // namespace korr::units

namespace vellora {
class Ecu;
}

namespace txcore {

class IAppScriptHost
{
public:
    virtual ~IAppScriptHost() = default;
    // The mediator's connect: offers to save an unsaved calibration, closes
    // an open connection and starts the connect transaction.
    virtual void connectEcu() = 0;
    // The mediator's verification of the calibration against the ECU.
    virtual void verifyCalibration() = 0;
    // Closes the ECU connection at once.
    virtual void closeConnection() = 0;
    // The history whose groups the undo scopes open and close.
    virtual korr::UndoHandler& commandHistory() = 0;

    // ---- The ECU and the mediator ----
    // The mediator's ECU object, or null.
    virtual vellora::Ecu* scriptEcu() { return nullptr; }
    // Stores the calibration in the unit through the mediator when `ecu`
    // is the mediator's ECU (started, not waited for); false otherwise.
    virtual bool commitCalibration(vellora::Ecu& ecu) { return false; }
    // Marks the mediator's calibration as modified (the title follows).
    virtual void markCalibrationModified() {}
    // Opens the download of the ECU's internal log.
    virtual void readDataLog() {}

    // ---- The frame ----
    virtual void setFullScreen(bool on) {}
    virtual bool isFullScreen() { return false; }
    virtual void startPCLogging() {}
    virtual void stopPCLogging() {}
    // The log transport window shown (made on first use), then its play,
    // pause or seek (nanoseconds).
    virtual void startLogPlayback() {}
    virtual void stopLogPlayback() {}
    virtual void seekLogPlayback(std::int64_t positionNs) {}
    // Without an ECU nothing; a change of the ECU's freeze flag emits the
    // frame's freeze-changed signal.
    virtual void setFreezeChannels(bool on) {}
    virtual bool isFreezeChannels() { return false; }
    virtual void resetChannelMinMax() {}

    // ---- The session's units ----
    // The session's unit model; null without a session.
    virtual const korr::units::UnitsModel* unitsModel() { return nullptr; }
    // The script id of the unit preferred for the user scalar; none without
    // a session or a preference.
    virtual std::optional<korr::String> unitPreference(const korr::String& userScalar)
    {
        return std::nullopt;
    }
    // Records the preference; false without a session, a live definition or
    // a user scalar of that name.
    virtual bool setUnitPreference(const korr::String& userScalar, const korr::units::UnitRef& unit)
    {
        return false;
    }
};

} // namespace txcore
