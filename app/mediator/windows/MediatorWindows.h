#pragma once
// txcore::MediatorWindows: the ECU mediator's windows (IMediatorDialogs) on
// the toolkit: each run's EcuProgressDialog (destroyed when it closes), the
// safety warning before a connect, the port selection (modal when a connect
// finds no port, non-modal from "Change Connection..."), the comms failure
// list, the error and information boxes, the question before clearing the
// ECU's calibration, the new calibration wizard, the definition installer's
// re-install offer, the non-modal task dialogs of ECU events ("ECU Went
// Offline", the EPK failure, "Turn on Auto Store?") and the notifications
// ("ECU Is Secured" and the mediator's others). The mediator's view of a
// non-modal window dies as soon as the window ends, before its answer is
// handed on; that of a notification when the notification leaves the
// toolkit's list of open ones. Modal windows run through the toolkit's modal
// loop (ModalLoop.h), which tests answer.
//
// The calibration scanner's window comes from above (calibrationScanner),
// and so does the conversion wizard (convertWizard). Main thread only.
#include "app/mediator/IMediatorDialogs.h"
#include "app/ports/windows/PortPanelHooks.h"

namespace korr {
class UserSettings;
}
namespace vellora {
class EcuInstallHandler;
}
namespace korr::gui::wx {
class TaskDialog;
}
class wxWindow;

namespace txcore {

class IEcuWindowHost;
class INewCalHost;

class MediatorWindows : public IMediatorDialogs
{
public:
    // `settings` null: the application's user settings (the safety warning
    // keeps its box there, the port selection writes the "port/" keys there
    // and the definition installer reads its switches there). `installs`
    // null: the process-wide store of installed definitions (the new
    // calibration wizard lists it, the installer re-installs into it).
    // `windowHost` (null: the windows' buttons that need it do nothing; it
    // outlives the windows) goes to the progress dialogs' baud-rate
    // controls and the comms failure window.
    explicit MediatorWindows(korr::UserSettings* settings = nullptr,
                             vellora::EcuInstallHandler* installs = nullptr,
                             IEcuWindowHost* windowHost = nullptr)
        : settings_(settings), installs_(installs), windowHost_(windowHost)
    {}

    // The device sources, search thread and Ethernet discovery of the port
    // selection (tests replace them).
    PortPanelOptions portPanelOptions;
    // The main frame's part of the new calibration wizard, kept while it is
    // set. Without one no calibration counts as held and the definitions
    // load from the store without prompts.
    void setNewCalHost(INewCalHost* host) { newCalHost_ = host; }
    // What makes and shows the ECU log download window (its library sits
    // above this one); without it the mediator has no such window.
    std::function<IMediatorWindow*()> logDownloadWindow;
    // What makes the firmware programming wizard for the mediator, not yet
    // shown (its library sits above this one), and whether the program's
    // other firmware window is open; without them the mediator has no
    // wizard.
    std::function<IFirmwareWindow*()> firmwareWizard;
    std::function<bool()> otherFirmwareWindow;
    IFirmwareWindow* createFirmwareWizard() override
    {
        return firmwareWizard ? firmwareWizard() : nullptr;
    }
    bool otherFirmwareWindowOpen() override { return otherFirmwareWindow && otherFirmwareWindow(); }
    // What runs the automatic conversion wizard into the calibration (its
    // library sits above this one); without it the conversion is cancelled.
    std::function<korr::DialogAnswer(int mode, vellora::Calibration* calibration)> convertWizard;
    korr::DialogAnswer runConvertWizard(int mode, vellora::Calibration* calibration) override
    {
        return convertWizard ? convertWizard(mode, calibration) : korr::DialogAnswer::Cancel;
    }
    // What opens a compare tab (its library sits above this one); without
    // it a comparison the mediator asks for opens nothing.
    std::function<void(const korr::String& title, vellora::ICalibration* source,
                       vellora::ICalibration* destination)>
        comparePanel;

    IEcuProgressView* createProgressDialog(const korr::String& message,
                                           vellora::EcuTransaction* transaction,
                                           const vellora::TransactionSignals& signals) override;
    void destroyProgressDialog(IEcuProgressView* dialog) override;
    bool confirmSafetyWarning() override;
    // The "Select Port" dialog on the main frame; true when OK stored the
    // choice.
    bool selectPortModal() override;
    // The "Select Port" dialog shown without waiting, destroyed when it
    // closes; `accepted` runs on its OK.
    IMediatorWindow* openPortSelection(std::function<void()> accepted) override;
    void showError(const korr::String& text) override;
    bool setClipboardText(const korr::String& text) override;
    // The request as a line of the process's "Comms Failures" window.
    void addCommsFailure(const vellora::Operation& request,
                         const vellora::Vdf* definition) override;
    IMediatorWindow*
    showWentOffline(const korr::String& applicationName,
                    std::function<void(korr::DialogAnswer button, bool ticked)> closed) override;
    IMediatorWindow* showEpkFailure(std::function<void(korr::DialogAnswer button)> closed) override;
    IMediatorWindow* postSecuredNotification(std::function<void()> reconnect) override;
    // Placed in the main frame's corner, without taking the focus.
    IMediatorWindow* showAutoStoreQuestion(
        const korr::String& applicationName,
        std::function<void(korr::DialogAnswer button, bool ticked)> closed) override;
    IMediatorWindow* postNotification(const korr::String& text,
                                      std::vector<NotificationAction> actions) override;

    // ---- Calibration files ----
    korr::DialogAnswer showTaskDialog(const TaskPrompt& prompt) override;
    // What runs the calibration browser (its library sits above this one);
    // without it the toolkit's file dialog stands in for the browser.
    std::function<korr::String(CalibrationBrowseMode mode, const korr::String& title,
                               const korr::String& proposal, korr::String* description)>
        calibrationBrowser;
    // The same for a file to upload, set up for `filter`'s ECU (may be null);
    // without it the file dialog below stands in.
    std::function<korr::String(CalibrationBrowseMode mode, const korr::String& title,
                               vellora::ICalibration* filter)>
        calibrationBrowserFor;
    korr::String browseCalibration(CalibrationBrowseMode mode, const korr::String& title,
                                   const korr::String& proposal,
                                   korr::String* description) override;
    // What runs the calibration scanner modally (its library sits above this
    // one) for the calibration and the mode (1: the connect sequence's, which
    // ends by itself): the chosen path, empty when cancelled. Without it no
    // file is found.
    std::function<korr::String(vellora::ICalibration& calibration, int mode)> calibrationScanner;
    korr::String scanForCalibration(vellora::ICalibration& calibration, int mode) override
    {
        return calibrationScanner ? calibrationScanner(calibration, mode) : korr::String();
    }
    // The upload browser: the toolkit's file dialog opening an existing
    // file from the calibrations folder, the files named for `filter`'s ECU
    // listed first.
    korr::String browseCalibrationFor(CalibrationBrowseMode mode, const korr::String& title,
                                      vellora::ICalibration* filter) override;
    bool askYesNo(const korr::String& text) override;
    // The NewCalWizard on the main frame, shown without waiting and
    // destroyed when it ends; with an identity it starts on that
    // definition's options.
    void openNewCalWizard(
        const vellora::EcuIdentity* identity,
        std::function<void(std::function<std::shared_ptr<vellora::Calibration>()> make)> finished)
        override;
    // The installer's "Update Installed ECU Definition" prompt; asks only
    // when the original file is newer than the installed copy.
    bool offerDefinitionUpdate(const vellora::InstalledEcu& installed) override;
    void showInformation(const korr::String& text) override;
    void showWarning(const korr::String& text) override;
    void showDetails(const korr::String& text, const korr::String& details) override;
    // The question box with its check box; closed otherwise than by a
    // button, it answers Cancel.
    korr::DialogAnswer askClearCalibration(const korr::String& applicationName,
                                           const korr::String& text, bool& setDefaults) override;
    // ---- Safety prompts and the ECU password ----
    bool confirmOkCancel(const korr::String& text) override;
    bool askYesNoDefaultNo(const korr::String& text) override;
    korr::DialogAnswer askYesNoCancel(const korr::String& text) override;
    // The EcuPasswordDialog, modal on the main frame.
    EcuPasswordAnswer askEcuPassword(int mode, const korr::String& title,
                                     vellora::Ecu* ecu) override;
    // An EcuProgressDialog without a transaction, shown at once and
    // destroyed when it closes.
    IMediatorWindow* openLogDownloadDialog() override
    {
        return logDownloadWindow ? logDownloadWindow() : nullptr;
    }
    void showComparePanel(const korr::String& title, vellora::ICalibration* primary,
                          vellora::ICalibration* reference) override
    {
        if (comparePanel)
            comparePanel(title, primary, reference);
    }
    IEcuProgressView* showRequestProgress(const korr::String& message,
                                          const vellora::TransactionSignals& signals,
                                          std::function<void()> abort) override;

    // The task dialog of the description, not yet shown.
    static korr::gui::wx::TaskDialog* createTaskDialog(wxWindow* parent, const TaskPrompt& prompt);

private:
    korr::UserSettings* settings_;
    vellora::EcuInstallHandler* installs_;
    IEcuWindowHost* windowHost_;
    INewCalHost* newCalHost_ = nullptr;
};

} // namespace txcore
