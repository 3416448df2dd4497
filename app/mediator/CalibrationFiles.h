#pragma once
// CalibrationFiles: the ECU mediator's current calibration and its file.
// The current calibration is the one attached to the mediator's Ecu; this
// part keeps its file name (empty: untitled) and whether it has changes no
// file holds, opens calibration files into it (as a new calibration, or
// into the current one), makes a calibration current, saves it (through the
// calibration browser when the name has no existing folder), offers to save
// unsaved changes (answered from the unattended flags when message boxes
// are suppressed), derives names, and reacts when the installed definition
// of the current calibration changes. Where files go follows the
// application's ICalibrationFilePolicy.
//
// A part of EcuMediator: the mediator owns it and forwards the operations of
// these names to it. What the part works with comes in its Context: the
// application's services, the main frame, the file policy, the windows, the
// state the mediator shares with its parts (MediatorState: the definition it
// keeps, the status messages) and its Host, through which it asks for the
// mediator's Ecu, has every part follow a replaced definition, reaches the
// interface operations (closeConnection, closeCalibration) and the
// operations of the other two parts. Every file failure is shown in a
// message box and answered with false; copyCalNameToFileName passes on the
// korr::Exception of a default path that cannot be made. Main thread only.
#include "app/mediator/IMediatorDialogs.h"

#include "core/foundation/base/Flags.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

struct AppServices;
class ICalibrationFilePolicy;
class IMediatorFrameHost;
struct MediatorState;

namespace vellora {
class Calibration;
class Ecu;
class EcuIdentity;
class InstalledEcu;
} // namespace vellora

// What the "Save Calibration?" prompt leaves out.
enum class SavePromptFlag : unsigned
{
    // No Discard: the changes must be saved or the step cancelled.
    NoDiscard = 1,
};
using SavePromptFlags = korr::Flags<SavePromptFlag>;

class CalibrationFiles : public korr::GuardedObject
{
public:
    // What the calibration files ask of the mediator and of its other parts.
    class Host
    {
    public:
        virtual ~Host() = default;

        // ---- The mediator ----
        // The mediator's Ecu, or null once it is gone.
        virtual vellora::Ecu* ecu() = 0;
        // The Ecu's definition is about to be replaced, and was replaced:
        // the main frame and every part follow it.
        virtual void onEcuVdfBeforeReset() = 0;
        virtual void onEcuVdfReset() = 0;
        // The transactions' host operations, asked of the mediator as the
        // transactions ask them.
        virtual void closeConnection() = 0;
        virtual bool closeCalibration() = 0;

        // ---- The connection ----
        virtual void doConnect() = 0;

        // ---- The transfers ----
        virtual void watchCalibration() = 0;
        virtual void rememberCalibrationData() = 0;
    };

    // What the calibration files work with; each referred object outlives
    // them.
    struct Context
    {
        const AppServices& services;
        IMediatorFrameHost& frame;
        ICalibrationFilePolicy& policy;
        IMediatorDialogs& dialogs;
        MediatorState& state;
        Host& host;
    };

    explicit CalibrationFiles(Context context);
    ~CalibrationFiles() override;
    CalibrationFiles(const CalibrationFiles&) = delete;
    CalibrationFiles& operator=(const CalibrationFiles&) = delete;

    // ---- The current calibration ----
    // The Ecu's calibration, or null.
    vellora::Calibration* currentCalibration() const;
    const korr::String& fileName() const { return fileName_; }
    // Another part took a file in: the calibration now holds it (the title
    // is not refreshed).
    void setFileName(const korr::String& path) { fileName_ = path; }
    bool isModified() const { return modified_; }
    // A change refreshes the main frame's title.
    void setModified(bool on);
    // The calibration's name (its definition's name area), or empty.
    std::string calibrationName() const;
    // Sets the calibration's name; true when it changed.
    bool setCalName(const korr::String& name);
    void copyCalNameToFileName();
    void resetFileName();

    // ---- Saving ----
    // Whether the calibration may be replaced: true without an Ecu, without
    // a calibration or without unsaved changes, else promptSave(how).
    bool checkAndPromptSave(SavePromptFlags how = {});
    // The "Save Calibration?" prompt: false when the user cancelled (or an
    // automatic save failed).
    bool promptSave(SavePromptFlags flags = {});
    // Saves to `name`, or through the calibration browser when `name` is
    // empty or its folder does not exist. False when cancelled or failed.
    bool saveCalibration(const korr::String& name);
    bool saveNewVersion();

    // ---- Opening and replacing ----
    // Loads the file as a new calibration and makes it current (untitled
    // when `restoring`).
    bool open(const korr::String& path, bool restoring);
    // The calibration browser, then open with the file chosen; a cancelled
    // browser changes nothing (the connection stays).
    void openCalibration();
    // Loads the file's values into a new calibration of the current
    // calibration's definition, which becomes current under `path`.
    bool openIntoCurrentCal(const korr::String& path);
    // Makes `calibration` (may be null) current under the file name.
    bool setCal(const korr::String& name, std::shared_ptr<vellora::Calibration> calibration);
    bool restoreCal(const korr::String& path);
    // Closes the calibration's views (offering to save) and detaches the
    // calibration and its definition; false when the user cancelled.
    bool closeCalibration();
    // True when the calibration's own source file exists; otherwise the
    // calibration scanner chooses a file to load into it.
    bool openMatchingCal(int mode);
    // Starts the new calibration wizard; its calibration becomes current,
    // untitled.
    void newCalibration();
    // Load problems: those of log maps join the status messages, the others
    // are shown together in one box.
    void showLoadProblems(const std::vector<korr::String>& problems);

    // ---- Definitions ----
    // The installed definitions changed: offers to reload the current
    // calibration's definition when its installed identity changed.
    void onInstallationsChanged();
    // With an installed definition for the identity: whether the user took
    // the offer to re-install it from its changed source file (the record
    // copied into `record` when given). False without one.
    bool checkInstalledVdf(const vellora::EcuIdentity& identity, vellora::InstalledEcu* record);
    // Runs the conversion wizard for the calibration; when it ends with OK
    // the calibration is saved in the calibrations folder's "backup" folder.
    bool convertCalibration(int mode, vellora::Calibration* calibration);
    // The ECU's definition changed: its identity is kept to notice a
    // reinstalled one.
    void definitionReset();

private:
    korr::DialogAnswer askSave(const IMediatorDialogs::TaskPrompt& prompt, bool& automatic);
    void showLoadError(const korr::String& path, const std::exception& error);
    void startNewCalWizard(const vellora::EcuIdentity* identity);
    // Attaches the calibration (null: none) and its definition to the Ecu.
    void replaceCalibration(std::shared_ptr<vellora::Calibration> calibration);

    const AppServices& services_;
    IMediatorFrameHost& frame_;
    ICalibrationFilePolicy& policy_;
    IMediatorDialogs& dialogs_;
    MediatorState& state_;
    Host& host_;

    korr::String fileName_;
    bool modified_ = false;
    // The identity text of the ECU's definition.
    std::string vdfIdentityText_;
};
