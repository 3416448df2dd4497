#pragma once
// txcore::MediatorWindows: the ECU mediator's windows (IMediatorDialogs) on
// the toolkit: each run's EcuProgressDialog (destroyed when it closes), the
// safety warning before a connect, the error box, the non-modal task dialogs
// of ECU events ("ECU Went Offline", the EPK failure, "Turn on Auto Store?")
// and the notifications ("ECU Is Secured" and the mediator's others). The
// mediator's view of a non-modal task dialog dies as soon as the dialog
// ends, before its answer is handed on; that of a notification when the
// notification leaves the toolkit's list of open ones. Main thread only.
#include "app/mediator/IMediatorDialogs.h"

namespace korr {
class UserSettings;
}
namespace korr::gui::wx {
class TaskDialog;
}
class wxWindow;

namespace txcore {

class MediatorWindows : public IMediatorDialogs
{
public:
    // `settings` null: the application's user settings (the safety warning
    // keeps its box there).
    explicit MediatorWindows(korr::UserSettings* settings = nullptr) : settings_(settings) {}

    IEcuProgressView* createProgressDialog(const korr::String& message,
                                           vellora::EcuTransaction* transaction,
                                           const vellora::TransactionSignals& signals) override;
    void destroyProgressDialog(IEcuProgressView* dialog) override;
    bool confirmSafetyWarning() override;
    void showError(const korr::String& text) override;
    IMediatorWindow* showWentOffline(const korr::String& applicationName,
                                     std::function<void(int button, bool ticked)> closed) override;
    IMediatorWindow* showEpkFailure(std::function<void(int button)> closed) override;
    IMediatorWindow* postSecuredNotification(std::function<void()> reconnect) override;
    // Placed in the main frame's corner, without taking the focus.
    IMediatorWindow*
    showAutoStoreQuestion(const korr::String& applicationName,
                          std::function<void(int button, bool ticked)> closed) override;
    IMediatorWindow* postNotification(const korr::String& text,
                                      std::vector<NotificationAction> actions) override;

    // ---- Calibration files ----
    int showTaskDialog(const TaskPrompt& prompt) override;
    // The toolkit's file dialog stands in for the calibration browser.
    korr::String browseCalibration(int mode, const korr::String& title,
                                   const korr::String& proposal,
                                   korr::String* description) override;
    // The upload browser: the toolkit's file dialog opening an existing
    // file from the calibrations folder, the files named for `filter`'s ECU
    // listed first.
    korr::String browseCalibrationFor(int mode, const korr::String& title,
                                      vellora::ICalibration* filter) override;
    bool askYesNo(const korr::String& text) override;
    void showWarning(const korr::String& text) override;
    void showDetails(const korr::String& text, const korr::String& details) override;
    // The task dialog of the description, not yet shown.
    static korr::gui::wx::TaskDialog* createTaskDialog(wxWindow* parent, const TaskPrompt& prompt);

private:
    korr::UserSettings* settings_;
};

} // namespace txcore
