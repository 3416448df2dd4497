#pragma once
// CalibrationTransfers: the ECU mediator's moves of calibrations between the
// PC and the connected ECU. It reads the ECU's calibration (into the
// current one, or into a file as well), writes the current calibration or a
// calibration file to the ECU, verifies the ECU's calibration against the
// PC's, clears and commits the ECU's calibration, switches the ECU's
// automatic storing of changes ("Auto Store", asking once per connect when
// it is off), follows every change of the calibration (unsaved changes, the
// Auto Store state, the "ECU Not Online" notification) and enforces the
// value limits of calibration objects (with the extended-limits switch and
// its notification). Each ECU operation is one transaction run under a
// progress dialog; an operation answers the transaction it started (empty
// when none started).
//
// A part of EcuMediator: the mediator owns it and forwards the operations of
// these names to it. What the part works with comes in its Context: the
// application's services, the main frame, the file policy, the windows, the
// state the mediator shares with its parts (MediatorState: the definition it
// keeps), the signal it raises, the flags kept for the life of the process,
// and its Host, through which it asks for the mediator's Ecu, runs
// transactions, reaches the interface operation setVdf and the operations of
// the calibration files. A file written to the ECU joins the recent files of
// the application's ICalibrationFilePolicy. showVerifyResult raises
// korr::Exception without an Ecu; load failures are shown in message boxes.
// Main thread only.
#include "app/mediator/IMediatorDialogs.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"

#include <functional>
#include <memory>
#include <vector>

struct AppServices;
class ICalibrationFilePolicy;
class IMediatorFrameHost;
struct MediatorState;

namespace vellora {
class Calibration;
class Option;
} // namespace vellora

// How clearCalibration sets the values when nobody is asked (message boxes
// suppressed): to their defaults where defined, or to zero; asked, the
// question's check box decides. Automation passes the numbers of Zero and
// Defaults; Command is the menu command's.
enum class ClearMode : int
{
    Command = 0,
    Zero = 1,
    Defaults = 2,
};

class CalibrationTransfers : public korr::GuardedObject
{
public:
    // What the transfers ask of the mediator and of the calibration files.
    class Host
    {
    public:
        virtual ~Host() = default;

        // ---- The mediator ----
        // The mediator's Ecu, or null once it is gone.
        virtual vellora::Ecu* ecu() = 0;
        // Runs the transaction under a new progress dialog (with `onDone`
        // connected to its completion).
        virtual bool runWithProgress(vellora::EcuTransaction* transaction,
                                     const korr::String& message) = 0;
        virtual bool runWithProgress(
            vellora::EcuTransaction* transaction, const korr::String& message,
            std::function<void(vellora::EcuError, vellora::EcuTransaction*)> onDone) = 0;
        // The transactions' host operation, asked of the mediator as the
        // transactions ask it.
        virtual void setVdf(const std::shared_ptr<vellora::Vdf>& definition) = 0;

        // ---- The current calibration and its file ----
        virtual vellora::Calibration* currentCalibration() const = 0;
        virtual bool checkAndPromptSave() = 0;
        virtual bool isModified() const = 0;
        virtual void setModified(bool on) = 0;
        virtual void setFileName(const korr::String& path) = 0;
        virtual void showLoadProblems(const std::vector<korr::String>& problems) = 0;
    };

    // Flags kept for the life of the process (shared by every mediator).
    struct ProcessFlags
    {
        bool askAutoStoreSuppressed = false;
        bool limitsNotificationDismissed = false;
        korr::GuardedPtr<IMediatorWindow> limitsNotification;
    };

    // What the transfers work with; each referred object outlives them.
    struct Context
    {
        const AppServices& services;
        IMediatorFrameHost& frame;
        ICalibrationFilePolicy& policy;
        IMediatorDialogs& dialogs;
        MediatorState& state;
        Host& host;
        // The mediator's signal the transfers raise.
        korr::Signal<bool>& extendedLimitsChanged;
        // Live as long as the process: a window's answer may set them after
        // the transfers are gone.
        ProcessFlags& processFlags;
    };

    explicit CalibrationTransfers(Context context);
    ~CalibrationTransfers() override;
    CalibrationTransfers(const CalibrationTransfers&) = delete;
    CalibrationTransfers& operator=(const CalibrationTransfers&) = delete;

    // ---- Transfers ----
    vellora::EcuTransactionPtr readCalibration();
    vellora::EcuTransactionPtr readCalibration(const korr::String& path);
    vellora::EcuTransactionPtr uploadCurrentCalibration();
    // Chooses a calibration file (the calibration browser, filtered by the
    // ECU's calibration when connected) and writes it to the ECU.
    vellora::EcuTransactionPtr writeCalibration();
    // Loads the file and writes it to the ECU; empty when nothing was
    // loaded (or the user kept unsaved changes of the image it replaces).
    vellora::EcuTransactionPtr uploadCalibrationFile(const korr::String& path);

    // ---- Verifying, clearing, committing ----
    vellora::EcuTransactionPtr verifyCalibration();
    vellora::EcuError showVerifyResult(vellora::ICalibration* readBack, bool silent);
    vellora::EcuError showVerifyRangeResult(vellora::ICalibration* written,
                                            vellora::ICalibration* readBack);
    vellora::EcuTransactionPtr clearCalibration(ClearMode mode);
    vellora::EcuTransactionPtr commitCalibration();

    // ---- Automatic storing ----
    bool setAutoStore(bool on);
    void toggleAutoStore();
    bool isAutoStoreOn();
    // The definition has the switch ("Auto EE", else "Auto EE wrt") and the
    // Ecu holds a calibration.
    bool hasAutoStoreObject() { return autoStoreObject() != nullptr; }
    bool autoStoreState() const { return autoStoreOn_; }
    void askToTurnOnAutoEE();
    // A new connect: the Auto Store question closes and may be asked again.
    void closeAutoStoreQuestion();
    // The state follows the ECU's calibration as it is now.
    void noteAutoStoreState();

    // ---- Changes of the calibration ----
    // The ECU's calibration changed (an empty list does nothing).
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    // Follows the changes of whichever image the Ecu holds.
    void watchCalibration();
    // The current image's data is what later changes are measured from.
    void rememberCalibrationData();
    // The "ECU Not Online" notification (posted with the value limits).
    void setNotOnlineNotification(IMediatorWindow* window) { notOnlineNotification_ = window; }
    void closeNotOnlineNotification();

    // ---- Value limits ----
    bool extendedLimits() const { return extendedLimits_; }
    void setExtendedLimits(bool on);
    // The check of a raw value about to be written (installed on the Ecu).
    vellora::LimitsValidatorResult validateLimits(const vellora::Var& raw, vellora::ComType& object,
                                                  const vellora::SiteIndex& sites);
    void installValueLimits();

    // ---- The Ecu's resets ----
    // Its definition changes: the Auto Store switch is looked up again on
    // its next use.
    void lookUpAutoStoreAgain();
    // Its calibration was reset: the switch is forgotten and the watch
    // follows the calibration.
    void calibrationReset();
    // The Ecu goes: the watch lets go of it.
    void stopWatching();

private:
    void syncAfterTransfer();
    vellora::Option* autoStoreObject();
    void calChangedCheckAutoEE(const std::vector<vellora::ChangeDetail>& changes);
    void showLimitsViolationNotification();
    // The ECU's calibration when its definition matches the file's
    // identity, else null.
    vellora::Calibration* calibrationMatching(const vellora::EcuIdentityList& identities) const;
    std::shared_ptr<vellora::Calibration> loadForUpload(const korr::String& path,
                                                        const vellora::EcuIdentityList& identities,
                                                        std::shared_ptr<vellora::Vdf>& definition);
    void onFileUploaded(vellora::EcuError code, const korr::String& path,
                        const vellora::EcuIdentityList& identities,
                        const std::shared_ptr<vellora::Calibration>& written);
    vellora::Ecu* ecu() const;

    const AppServices& services_;
    IMediatorFrameHost& frame_;
    ICalibrationFilePolicy& policy_;
    IMediatorDialogs& dialogs_;
    MediatorState& state_;
    Host& host_;
    korr::Signal<bool>& extendedLimitsChanged_;
    ProcessFlags& processFlags_;

    vellora::Option* autoStoreObject_ = nullptr;
    bool autoStoreOn_ = false;
    bool autoStoreLookedUp_ = false;
    bool autoStorePromptPosted_ = false;
    korr::GuardedPtr<IMediatorWindow> autoStoreQuestion_;
    korr::GuardedPtr<IMediatorWindow> notOnlineNotification_;
    korr::String calDataHash_;
    korr::SignalConnectionTemporary calibrationWatch_;
    vellora::ICalibration* watchedCalibration_ = nullptr;
    bool extendedLimits_ = false;
};
