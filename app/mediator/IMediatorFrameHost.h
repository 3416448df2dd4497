#pragma once
// IMediatorHost: what the ECU mediator needs of the main frame and of the
// application around it. The main frame implements it; tests use a fake.
// Every operation has a plain default so that a host implements only what
// it offers. Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/ports/CaptureSink.h"
#include "ecu/services/EcuServices.h"

#include <functional>
#include <memory>

namespace korr {
class CommandHistory;
class ISettings;
} // namespace korr

namespace vellora {
class EcuInstallHandler;
}

class IMediatorHost
{
public:
    virtual ~IMediatorHost() = default;

    // ---- The application ----
    // The application settings and the user settings (they may be the same
    // store). The mediator reads "port/" keys from the first and stores the
    // baud rates of the port types in the second.
    virtual korr::ISettings& appSettings() = 0;
    virtual korr::ISettings& userSettings() = 0;
    virtual void saveUserSettings() {}
    // The application's name (shown in the "Don't ask again" box).
    virtual korr::String applicationName() { return korr::String("Workbench"); }
    // The ECU services the mediator's ECU is made with (null: the defaults).
    virtual vellora::EcuServicesPtr ecuServices() { return nullptr; }
    // The sink of the process-wide comms capture, and the clear of its file.
    virtual std::shared_ptr<korr::CaptureSink> commsCapture() { return nullptr; }
    virtual void clearCommsCapture() {}
    // The store of installed definitions whose log the status messages
    // show; none by default.
    virtual vellora::EcuInstallHandler* installHandler() { return nullptr; }
    // Clears the undo history of the application's command history.
    virtual void clearUndoHistory() {}

    // ---- The main frame ----
    virtual void refreshCommands() {}
    virtual void refreshTitle() {}
    // Redraws the whole frame (after a new definition).
    virtual void refreshFrame() {}
    // Locks and unlocks the top-level window's redraw.
    virtual void lockRedraw() {}
    virtual void unlockRedraw() {}
    // Closes the start page frame when it is open.
    virtual void closeStartPage() {}
    // The status bar's progress: a fraction, or -1.0 to hide it.
    virtual void setStatusProgress(double fraction) {}
    // A new connection: the connection views and the status bar start over.
    virtual void resetConnectionViews() {}
    virtual void resetStatusBar() {}
    // The explanation shown when an Ethernet ECU does not reply.
    virtual void showNoEthernetRepliesHint() {}
    // The ECU's definition is about to change; the definition and the
    // calibration changed; the calibration alone was reset.
    virtual void definitionAboutToReset() {}
    virtual void definitionAndCalibrationChanged() {}
    virtual void calibrationReset() {}

    // ---- Calibration files ----
    // The user's calibrations folder.
    virtual korr::String calibrationsFolder() { return {}; }
    // Adds the path to the main frame's recent files.
    virtual void addRecentFile(const korr::String& path) {}
    // Lets the main frame's calibration-name field commit a pending edit.
    virtual void commitCalibrationNameEdit() {}
    // Closes the calibration's views; `offerSave` asks about unsaved
    // changes first. False when the user cancelled.
    virtual bool closeCalibrationViews(bool offerSave) { return true; }
    // The user setting "Keep calibration name and file name the same".
    virtual bool keepCalNameAndFileNameSame() { return false; }
    // The default path of a calibration of that name in the folder (empty:
    // the calibrations folder; korr::Exception when there is none).
    virtual korr::String calibrationFilePath(const korr::String& name, const korr::String& folder)
    {
        const korr::String base = folder.empty() ? calibrationsFolder() : folder;
        if (base.empty())
            throw korr::Exception(
                korr::String("Base calibration folder not configured (see general preferences)."));
        return korr::String(base.toStdString() + "/" + name.toStdString() + ".cal");
    }
    // The unattended answer flags (with messageBoxesSuppressed): bit 1
    // Save, bit 2 Discard, bit 3 ask all the same.
    virtual unsigned unattendedAnswerFlags() { return 0; }
    // ---- Transfers and automatic storing ----
    // Message boxes are suppressed for the calling thread (unattended).
    virtual bool messageBoxesSuppressed() { return false; }
    // Runs `call` on the main thread after the current event.
    virtual void postToMainThread(std::function<void()> call) { call(); }
    // The main frame's Auto Store command shows the state.
    virtual void autoStoreStateChanged(bool on) {}
    // ---- Firmware ----
    // A transaction ended because the unit is restricted to in-system
    // programming (error 24): the firmware upgrade it needs. Nothing by
    // default.
    virtual void autoFirmwareUpgrade() {}
    // ---- The calibration holder ----
    // The application's command history, which records the element writes
    // through the mediator's Ecu for undo; none by default.
    virtual korr::CommandHistory* commandHistory() { return nullptr; }
};
