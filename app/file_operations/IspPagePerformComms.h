#pragma once
// txcore::IspPagePerformComms: the working page of the firmware update. On a
// forward entry it asks that the attached equipment is safe, builds the
// chain of ECU transactions from the choices (or the automatic request):
//   connect (reason 2) -> [check engine stopped] -> [read the calibration
//   to a file] -> [clear the calibration] -> [base firmware] -> firmware ->
//   connect (reason 0) -> write the file's calibration | write the
//   converted one | reset to defaults | read back,
// runs the first connection alone, checks the connected ECU against the
// image (the verification dialog, the co-processor version, the ECU type),
// then runs the rest of the chain and shows the result page. The mediator
// watches the running chain (firmwareProgrammingStarted).
//
// Refusals by the user end on the error page for "Aborted by user" (8) with
// "Firmware programming aborted" in the mediator's messages; a rest that
// cannot start ends on 17. After a failure in an automatic run the page
// offers to save backups of the calibrations it holds. Cancel asks first
// while a transaction is alive.
//
// IspPageSuccess and IspPageError: the result pages, each with the
// mediator's messages; the error page names the error. Main thread only.
#include "app/file_operations/IspWizard.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/transactions/EcuTransaction.h"

#include <memory>

namespace korr::gui::wx {
class Label;
class ModelGridAuto;
class ProgressBar;
} // namespace korr::gui::wx
namespace vellora {
class Calibration;
}
class wxTextCtrl;

namespace txcore {

class IspPagePerformComms : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspPagePerformComms(IspWizard* wizard);
    ~IspPagePerformComms() override;

    void onEnter() override;
    bool canCancel() override;
    bool isNextEnabled() override { return false; }
    bool isBackEnabled() override { return false; }

    void onConnected(vellora::EcuError code);
    void onClientComplete(vellora::EcuError code);
    void onStatusMessage(const korr::String& text, vellora::CommsMsgLevel level);
    void onProgress(double fraction);
    void offerBackups();

    // The state the sequence keeps.
    bool complete() const { return complete_; }
    bool ecuChanged() const { return ecuChanged_; }
    bool converted() const { return converted_; }
    bool programming() const { return programming_; }
    vellora::EcuError resultCode() const { return result_; }
    const korr::String& errorText() const { return errors_; }
    const korr::String& downloadedPath() const { return downloadedPath_; }
    vellora::EcuTransaction* activeTransaction() const { return active_.get(); }
    // The titles of the chain's steps in order, as last built (tests).
    const std::vector<korr::String>& chainTitles() const { return chainTitles_; }

    korr::gui::wx::Label* criticalLabel() const { return critical_; }
    korr::gui::wx::Label* statusLabel() const { return status_; }
    korr::gui::wx::Label* status2Label() const { return status2_; }
    korr::gui::wx::ProgressBar* progressBar() const { return progress_; }

    // Fired after a failed sequence, through the main thread's call queue.
    korr::Signal0 failed;

private:
    void start();
    void runChecks();
    bool coProcessorAllows(const korr::String& connectedName, bool& coProImage);
    void abortRun();
    void showResult(vellora::EcuError code);
    void onPreparationDone(vellora::EcuError code);
    void onReadyToProgram(vellora::EcuError code);
    void onFirmwareDone(vellora::EcuError code);
    void convertDownloadedCalibration(vellora::EcuError code);
    void secureAndDisconnect();
    void relayout();

    korr::gui::wx::Label* critical_ = nullptr;
    korr::gui::wx::Label* status_ = nullptr;
    korr::gui::wx::Label* status2_ = nullptr;
    korr::gui::wx::ProgressBar* progress_ = nullptr;

    vellora::TransactionSignals signals_;
    // The run in flight (watched, not held: the host holds it while it runs).
    korr::GuardedPtr<vellora::EcuTransaction> active_;
    vellora::EcuTransactionPtr first_;
    vellora::EcuTransactionPtr rest_;
    korr::GuardedPtr<vellora::EcuTransaction> download_;
    vellora::EcuTransactionPtr secure_;
    korr::String downloadedPath_;
    std::shared_ptr<vellora::Calibration> newCalibration_;
    std::shared_ptr<vellora::Calibration> uploadFile_;
    korr::String errors_;
    bool complete_ = false;
    bool ecuChanged_ = false;
    bool converted_ = false;
    bool programming_ = false;
    bool verify_ = false;
    vellora::EcuError result_ = 1;
    std::vector<korr::String> chainTitles_;
};

// A result page: its log shows the mediator's messages on entry.
class IspResultPage : public korr::gui::wx::TWizardPage<IspWizard>
{
public:
    explicit IspResultPage(IspWizard* wizard);
    void onEnter() override;
    wxTextCtrl* messageLog() const { return log_; }

protected:
    wxTextCtrl* log_ = nullptr;
};

class IspPageSuccess : public IspResultPage
{
public:
    explicit IspPageSuccess(IspWizard* wizard);
};

class IspPageError : public IspResultPage
{
public:
    explicit IspPageError(IspWizard* wizard);
    void showResult(const korr::String& text);
    korr::gui::wx::Label* errorLabel() const { return error_; }

private:
    korr::gui::wx::Label* error_ = nullptr;
};

} // namespace txcore
