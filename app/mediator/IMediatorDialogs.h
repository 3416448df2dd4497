#pragma once
// IMediatorDialogs: the windows the ECU mediator opens (the progress dialog
// of a transaction, the safety warning, the port selection, the task
// dialogs and notifications of ECU events, message boxes). The windows
// library implements it; tests use a fake. The mediator keeps each
// non-modal window through a guarded pointer: the window dies when it
// closes. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/firmware/IspRequest.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellora {
class Ecu;
class EcuTransaction;
class Calibration;
class EcuIdentity;
class ICalibration;
class InstalledEcu;
struct Operation;
class Vdf;
} // namespace vellora

// What the calibration browser is shown for. The numbers are its mode flags
// (bit 1: the chosen file is written).
enum class CalibrationBrowseMode : int
{
    Open = 1,
    Save = 6,
    // A file to upload into the ECU.
    Upload = 17,
};

// A non-modal window of the mediator.
class IMediatorWindow : public korr::GuardedObject
{
public:
    // The window's ordinary close request (the window may refuse it).
    virtual void requestClose() = 0;
    // Raises the window and asks for the user's attention.
    virtual void raise() {}
};

// The progress dialog of one transaction run.
class IEcuProgressView : public IMediatorWindow
{
public:
    // The run the dialog shows is over.
    virtual bool isDone() const = 0;
    // Shows the dialog without waiting (it is destroyed when it closes).
    virtual void show() = 0;
    // Refreshes and paints at once.
    virtual void paintNow() {}
    // Shows it modally: what it ended with (Ok after a clean run, Abort
    // after an aborted one).
    virtual korr::DialogAnswer showModal() = 0;
    // What its Abort button does.
    virtual void abort() = 0;
    // The dialog stays open after its run until the user closes it.
    virtual bool stayOpen() const = 0;
    virtual void clearStayOpen() = 0;
    // The click of its "Change Connection..." button, or null when it has
    // none.
    virtual korr::Signal<>* changeConnectionClicked() { return nullptr; }
};

// The firmware programming window.
class IFirmwareWindow : public IMediatorWindow
{
public:
    // It stands on its programming page.
    virtual bool onProgrammingPage() const = 0;
    // It has no current page, or its current page has no next one.
    virtual bool onLastPage() const = 0;
    // It is shown and stands on its first page (where a file is chosen).
    virtual bool onFirstPage() const { return false; }
    // Shows it without waiting.
    virtual void show() {}
    // Takes the firmware file to program.
    virtual void setFirmwareFile(const korr::String& path) {}
    // Takes what a run started from elsewhere programs (a package upgrade).
    virtual void setSource(const vellora::IspRequest& source) {}
};

// What the user answered the ECU password dialog.
struct EcuPasswordAnswer
{
    // The dialog's modes: unlocking a secured ECU, setting a new password.
    enum Mode : int
    {
        Unlock = 0,
        SetPassword = 1,
    };
    // 0 a password was entered, 1 cancelled, 2 clear the calibration, 3
    // view the channels only.
    int choice = 1;
    korr::String password;
    bool setAsDefault = false;
};

class IMediatorDialogs
{
public:
    virtual ~IMediatorDialogs() = default;

    // The progress dialog of a run: `message` is its log's first line.
    virtual IEcuProgressView* createProgressDialog(const korr::String& message,
                                                   vellora::EcuTransaction* transaction,
                                                   const vellora::TransactionSignals& signals) = 0;
    // Destroys a dialog shown modally.
    virtual void destroyProgressDialog(IEcuProgressView* dialog) = 0;
    // The safety warning before a connect: false stops the connect.
    virtual bool confirmSafetyWarning() { return true; }
    // The port selection, modal: true on OK.
    virtual bool selectPortModal() { return false; }
    // The port selection, non-modal; `accepted` runs on its OK.
    virtual IMediatorWindow* openPortSelection(std::function<void()> accepted) { return nullptr; }
    // The firmware programming window when it is open.
    virtual IFirmwareWindow* firmwareWindow() { return nullptr; }
    // An error box with the text.
    virtual void showError(const korr::String& text) {}
    // Puts the text on the clipboard: false when it could not be opened.
    virtual bool setClipboardText(const korr::String& text) { return false; }
    // The failed request to the list of comms failures; `definition` (the
    // ECU's, may be null) names the objects the request touched.
    virtual void addCommsFailure(const vellora::Operation& request, const vellora::Vdf* definition)
    {}

    // The "ECU Went Offline" task dialog (title, heading, text, the four
    // buttons Yes "Reconnect", Refresh "Verify", Close "Disconnect" and
    // Cancel "Ignore", and the check box "Don't ask again until restarting"
    // with the application's name); `closed` hears the button and the box.
    virtual IMediatorWindow*
    showWentOffline(const korr::String& applicationName,
                    std::function<void(korr::DialogAnswer button, bool ticked)> closed)
    {
        return nullptr;
    }
    // The EPK failure task dialog (Cancel "Disconnect", Ok "Stay
    // Connected"); `closed` hears the button.
    virtual IMediatorWindow* showEpkFailure(std::function<void(korr::DialogAnswer button)> closed)
    {
        return nullptr;
    }
    // The "ECU Is Secured" notification with its "Reconnect" action.
    virtual IMediatorWindow* postSecuredNotification(std::function<void()> reconnect)
    {
        return nullptr;
    }

    // ---- Calibration files ----
    // One button of a task dialog.
    struct TaskButton
    {
        korr::DialogAnswer id{};
        korr::String text;
        korr::String icon;
        korr::String note;
        bool isDefault = false;
        // The note is shortened with an ellipsis to the dialog's text width.
        bool shortenNote = false;
    };
    // A modal task dialog: command buttons in order, then the common ones.
    struct TaskPrompt
    {
        korr::String title;
        korr::String heading;
        korr::String text;
        korr::String icon;
        std::vector<TaskButton> commandButtons;
        std::vector<TaskButton> commonButtons;
    };
    // Shows it modally: the answer of the chosen button (Cancel when closed).
    virtual korr::DialogAnswer showTaskDialog(const TaskPrompt& prompt)
    {
        return korr::DialogAnswer::Cancel;
    }
    // The calibration browser, modal, to open or to save. `proposal` is the
    // path it starts from; `description` (saving) the calibration's editable
    // name, changed on OK. The chosen path, empty when cancelled.
    virtual korr::String browseCalibration(CalibrationBrowseMode mode, const korr::String& title,
                                           const korr::String& proposal, korr::String* description)
    {
        return {};
    }
    // A Yes/No question box with the question icon: true on Yes.
    virtual bool askYesNo(const korr::String& text) { return false; }
    // A message box with the OK button, the text and the details.
    virtual void showDetails(const korr::String& text, const korr::String& details) {}
    // The calibration scanner, modal, for the calibration and the mode:
    // the selected path on OK, empty otherwise.
    virtual korr::String scanForCalibration(vellora::ICalibration& calibration, int mode)
    {
        return {};
    }
    // The new calibration wizard, non-modal, for the identity (null: the
    // user chooses). On success `finished` gets the wizard's maker of the new
    // calibration, which may throw.
    virtual void openNewCalWizard(
        const vellora::EcuIdentity* identity,
        std::function<void(std::function<std::shared_ptr<vellora::Calibration>()> make)> finished)
    {}
    // The definition installer's offer ("Update Installed ECU Definition")
    // to re-install the definition when its source file changed since it
    // was installed: true when it was re-installed.
    virtual bool offerDefinitionUpdate(const vellora::InstalledEcu& installed) { return false; }
    // The calibration conversion wizard, modal: what it ended with (Ok when
    // the conversion was done).
    virtual korr::DialogAnswer runConvertWizard(int mode, vellora::Calibration* calibration)
    {
        return korr::DialogAnswer::Cancel;
    }
    // ---- Transfers, verification, automatic storing, value limits ----
    // An OK box with the information icon, and one with the warning icon.
    virtual void showInformation(const korr::String& text) {}
    virtual void showWarning(const korr::String& text) {}
    // The compare panel with the title for the two calibrations.
    virtual void showComparePanel(const korr::String& title, vellora::ICalibration* primary,
                                  vellora::ICalibration* reference)
    {}
    // The modal question before clearing the ECU's calibration (Yes, No
    // the default) with the ticked box "Set values to defaults where
    // defined (recommended)."; `setDefaults` comes back with its state.
    // Answers the button.
    virtual korr::DialogAnswer askClearCalibration(const korr::String& applicationName,
                                                   const korr::String& text, bool& setDefaults)
    {
        return korr::DialogAnswer::No;
    }
    // A notification with its text (simple markup) and actions.
    using NotificationAction = std::pair<korr::String, std::function<void()>>;
    virtual IMediatorWindow* postNotification(const korr::String& text,
                                              std::vector<NotificationAction> actions)
    {
        return nullptr;
    }
    // The non-modal "Turn on Auto Store?" task dialog (Ok "Turn on Auto
    // Store", Cancel "Leave Auto Store off", the box "Don't ask again until
    // <application> is restarted"); `closed` hears the button and the box.
    virtual IMediatorWindow*
    showAutoStoreQuestion(const korr::String& applicationName,
                          std::function<void(korr::DialogAnswer button, bool ticked)> closed)
    {
        return nullptr;
    }
    // ---- Writing a calibration file to the ECU ----
    // The calibration browser, modal, in `mode` (Upload: choose a file to
    // upload), listing the files that suit `filter` (null: every file). The
    // chosen path, empty when cancelled. By default the plain browser
    // opening an existing file.
    virtual korr::String browseCalibrationFor(CalibrationBrowseMode mode, const korr::String& title,
                                              vellora::ICalibration* filter)
    {
        return browseCalibration(CalibrationBrowseMode::Open, title, korr::String(), nullptr);
    }

    // ---- Safety prompts, the ECU password, firmware and the ECU's log ----
    // A warning box (exclamation icon) with OK and Cancel: true on OK.
    virtual bool confirmOkCancel(const korr::String& text) { return false; }
    // A Yes/No question whose default is No: true on Yes.
    virtual bool askYesNoDefaultNo(const korr::String& text) { return false; }
    // A Yes/No/Cancel question without a parent: the button (Cancel when
    // closed).
    virtual korr::DialogAnswer askYesNoCancel(const korr::String& text)
    {
        return korr::DialogAnswer::Cancel;
    }
    // The ECU password dialog, modal, in `mode` (EcuPasswordAnswer::Mode),
    // with the title, for the ECU (its definition decides whether "View
    // Channels Only" is offered).
    virtual EcuPasswordAnswer askEcuPassword(int mode, const korr::String& title, vellora::Ecu* ecu)
    {
        return {};
    }
    // The progress dialog of a comms request (no transaction), shown
    // without waiting: `message` is its log's first line and its Abort runs
    // `abort`.
    virtual IEcuProgressView* showRequestProgress(const korr::String& message,
                                                  const vellora::TransactionSignals& signals,
                                                  std::function<void()> abort)
    {
        return nullptr;
    }
    // A new firmware programming wizard for the mediator, not shown yet;
    // null when the application has none.
    virtual IFirmwareWindow* createFirmwareWizard() { return nullptr; }
    // The application's other firmware programming window is open.
    virtual bool otherFirmwareWindowOpen() { return false; }
    // The ECU log download dialog for the mediator, shown without waiting;
    // null when the application has none.
    virtual IMediatorWindow* openLogDownloadDialog() { return nullptr; }
};
