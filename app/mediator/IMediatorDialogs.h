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
#include "ecu/commsapi/TransactionSignals.h"

#include <functional>
#include <utility>
#include <vector>

namespace vellora {
class EcuTransaction;
class ICalibration;
struct Operation;
} // namespace vellora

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
    // Dialog results.
    static constexpr int kOk = 5100;
    static constexpr int kAborted = 5115;

    // The run the dialog shows is over.
    virtual bool isDone() const = 0;
    // Shows the dialog without waiting (it is destroyed when it closes).
    virtual void show() = 0;
    // Refreshes and paints at once.
    virtual void paintNow() {}
    // Shows it modally: the code it ended with.
    virtual int showModal() = 0;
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
    // The failed request to the list of comms failures.
    virtual void addCommsFailure(const vellora::Operation& request) {}

    // The "ECU Went Offline" task dialog (title, heading, text, the four
    // buttons and the check box "Don't ask again until restarting"
    // with the application's name); `closed` hears the button and the box.
    virtual IMediatorWindow* showWentOffline(const korr::String& applicationName,
                                             std::function<void(int button, bool ticked)> closed)
    {
        return nullptr;
    }
    // The EPK failure task dialog; `closed` hears the button.
    virtual IMediatorWindow* showEpkFailure(std::function<void(int button)> closed)
    {
        return nullptr;
    }
    // The "ECU Is Secured" notification with its "Reconnect" action.
    virtual IMediatorWindow* postSecuredNotification(std::function<void()> reconnect)
    {
        return nullptr;
    }

    // ---- Transfers, verification, automatic storing, value limits ----
    // An OK box with the information icon, and one with the warning icon.
    virtual void showInformation(const korr::String& text) {}
    virtual void showWarning(const korr::String& text) {}
    // The compare panel with the title for the two calibrations.
    virtual void showComparePanel(const korr::String& title, vellora::ICalibration* primary,
                                  vellora::ICalibration* reference)
    {}
    // The modal question before clearing the ECU's calibration (Yes 5103,
    // No 5104 the default) with the ticked box "Set values to defaults
    // where defined (recommended)."; `setDefaults` comes back with its
    // state. Answers the button.
    virtual int askClearCalibration(const korr::String& applicationName, const korr::String& text,
                                    bool& setDefaults)
    {
        return 5104;
    }
    // A notification with its text (simple markup) and actions.
    using NotificationAction = std::pair<korr::String, std::function<void()>>;
    virtual IMediatorWindow* postNotification(const korr::String& text,
                                              std::vector<NotificationAction> actions)
    {
        return nullptr;
    }
    // The non-modal "Turn on Auto Store?" task dialog (5100 "Turn on Auto
    // Store", 5101 "Leave Auto Store off", the box "Don't ask again until
    // <application> is restarted"); `closed` hears the button and the box.
    virtual IMediatorWindow*
    showAutoStoreQuestion(const korr::String& applicationName,
                          std::function<void(int button, bool ticked)> closed)
    {
        return nullptr;
    }
};
