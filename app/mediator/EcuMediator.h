#pragma once
// EcuMediator: the single object between the user interface and the
// connected ECU. The main frame makes one while it builds itself and
// destroys it when it closes. The mediator owns the vellora::Ecu, the name of
// the current calibration file, the running transactions with the progress
// dialogs that show them, the status messages, and the notifications and
// prompts that ECU events raise. It takes the application's services as one
// record (AppServices), reaches the main frame through IMediatorFrameHost,
// follows the application's calibration-file policy (ICalibrationFilePolicy)
// and opens its windows through IMediatorDialogs.
//
// The transactions and the comms engine see it as vellora::IEcuMediator,
// which is the engine's client (ICommsClient) and the transactions' host.
// How the mediator's operations sit on those two interfaces:
//
//   ecu                        IEcuMediator::ecu (null once the Ecu died)
//   commsFactory               IEcuMediator::commsFactory
//   commsCapture               ICommsClient::commsMonitor
//   setVdf                     IEcuMediator::setVdf
//   runImmediately             IEcuMediator::runImmediately
//   onTransactionEvent         IEcuMediator::transactionStarted (nothing)
//   transactionComplete        IEcuMediator::transactionComplete
//   removeTransaction          IEcuMediator::removeTransaction
//   prepareConnect             IEcuMediator::prepareForConnecting
//   closeConnection            IEcuMediator::closeConnection
//   defaultPassword            IEcuMediator::storedPassword
//   promptEcuPassword          IEcuMediator::promptPassword
//   closeCalibration           IEcuMediator::closeCalibration
//   onEcuIdentified            ICommsClient::onIdentified
//   requestEngineStop          IEcuMediator::requestEngineStop
//   promptResetEcu             IEcuMediator::promptResetEcu
//   onConnected                IEcuMediator::onConnected
//   showVerifyResult           IEcuMediator::showVerifyResult
//   showVerifyRangeResult      IEcuMediator::showVerifyRangeResult
//   validateLogList            IEcuMediator::validateLogList
//   changeBaudRate             IEcuMediator::changeBaudRate
//   commsState                 a member of its own (no interface asks)
//   convertCalibration         a member of its own (no interface asks)
//   onOperation                ICommsClient::requestData (nothing)
//   onProgress                 ICommsClient::requestProgress
//   onCommsEvent               ICommsClient::onCommsStatus (request ends,
//                              and 21 "Disconnected" with id 0)
//   onStatusMessage            ICommsClient::onStatusMessage
//   countCommsFailure          ICommsClient::countCommsFailure
//   onRequestFailed            ICommsClient::onCommsEvent (the failed
//                              operation: its range and its word)
//   onCommsStatus              ICommsClient::onCommsStatusFlags
//   nextTransactionId          ICommsClient::nextTransactionId
//   checkInstalledVdf          IEcuMediator::hasNewerDefinition
//   loadVdf                    IEcuMediator::findDefinition (not overridden)
//   requestIgnoreCorrupted...  ICommsClient::requestIgnoreCorruptedLogBlocks
//   errorText                  ICommsClient::errorText: vellora::ecuErrorText
//   (the engine's record)      ICommsClient::onMemoryResult (not overridden)
//   currentBaudRate            IEcuMediator::currentBaudRate
//
// Main thread only: transactions complete there and the comms engine
// delivers its reports there, so nothing is locked.
#include "app/mediator/AppServices.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorDialogs.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/ports/EcuObjectMonitor.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/IEcuMediator.h"

#include "ecu/memory/ChangeDetail.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellora {
class Calibration;
class InstalledEcu;
} // namespace vellora

class EcuMediator : public vellora::IEcuMediator, public korr::GuardedObject
{
public:
    // The clock of the comms failure limiter (milliseconds) and the pause
    // of abortActiveTransactions; tests give fakes.
    struct Clock
    {
        std::function<std::int64_t()> nowMs;
        std::function<void(int ms)> sleepMs;
    };
    // Reconnect button ids of the "ECU Went Offline" dialog and the EPK
    // failure dialog.
    static constexpr int kReconnect = 5103;
    static constexpr int kVerify = 5123;
    static constexpr int kDisconnect = 5001;
    static constexpr int kIgnore = 5101;
    static constexpr int kEpkDisconnect = 5101;
    static constexpr int kStayConnected = 5100;

    EcuMediator(AppServices services, IMediatorFrameHost& frame, ICalibrationFilePolicy& filePolicy,
                IMediatorDialogs& dialogs, Clock clock = {});
    ~EcuMediator() override;
    EcuMediator(const EcuMediator&) = delete;
    EcuMediator& operator=(const EcuMediator&) = delete;

    // ---- The transactions' host ----
    vellora::Ecu* ecu() override;
    std::shared_ptr<vellora::CommsFactory> commsFactory() override;
    void setVdf(const std::shared_ptr<vellora::Vdf>& definition) override;
    bool runImmediately(vellora::EcuTransaction* transaction,
                        const vellora::TransactionSignals& signals) override;
    void transactionStarted(vellora::EcuTransaction*) override {}
    void transactionComplete(vellora::EcuTransaction* transaction,
                             vellora::EcuError error) override;
    void removeTransaction(vellora::EcuTransaction* transaction) override;
    bool prepareForConnecting() override;
    void closeConnection() override;
    void onConnected(vellora::EcuError error) override;
    void changeBaudRate(std::uint32_t rate) override;
    std::uint32_t currentBaudRate() override;

    // ---- The comms engine's client ----
    std::shared_ptr<korr::CaptureSink> commsMonitor() override;
    void requestData(vellora::RequestId, std::int64_t) override {}
    void requestProgress(vellora::RequestId id, double fraction) override;
    void onCommsStatus(vellora::RequestId id, vellora::EcuError word) override;
    void onStatusMessage(vellora::RequestId id, const korr::String& text,
                         vellora::CommsMsgLevel level) override;
    void countCommsFailure(vellora::RequestId id, vellora::EcuError word) override;
    void onCommsEvent(vellora::RequestId id, const vellora::Operation& request) override;
    void onCommsStatusFlags(std::uint32_t status) override;
    vellora::RequestId nextTransactionId() override;
    void onIdentified(const vellora::EcuIdentity& identity, vellora::PortKind portKind,
                      std::uint32_t baudRate) override;
    korr::String errorText(vellora::EcuError code) override;

    // ---- Running transactions ----
    // Runs the transaction under a new progress dialog whose log starts
    // with `message`; the dialog stays open after the call.
    bool runWithProgress(vellora::EcuTransaction* transaction, const korr::String& message);
    // The same with `onDone` connected to the transaction's completion.
    bool runWithProgress(vellora::EcuTransaction* transaction, const korr::String& message,
                         std::function<void(vellora::EcuError, vellora::EcuTransaction*)> onDone);
    // Under a modal progress dialog: true when the dialog ended with OK and
    // the start succeeded.
    bool runWithProgressModal(vellora::EcuTransaction* transaction, const korr::String& message);
    void abortActiveTransactions();
    // Called by the main frame after every settings change.
    void onSettingsChanged();

    // ---- The connection ----
    void doConnect();
    void reconnect();
    void closeConnectionAndWait();
    void detectBaudRate();
    void resetCommsThrottle();
    int commsState() const;
    bool hasChecksumError() const;

    // The readings of the two ECU state watches: the object's value, or
    // none when the definition has no such object.
    void onSecurityStatus(const std::int64_t* value);
    void onChecksumStatus(const std::int64_t* value);
    // The ECU's definition or calibration is reset.
    void onEcuVdfBeforeReset();
    void onEcuVdfReset();
    void onEcuCalReset();
    void onReadSerialNumber();

    // ---- The calibration file ----
    // Whether the calibration may be replaced: true without an Ecu, without
    // a calibration or without unsaved changes, else promptSave(how).
    bool checkAndPromptSave(int how);

    // ---- Calibration files (the current calibration) ----
    // Prompt flags: bit 0 offers no Discard.
    static constexpr int kNoDiscard = 1;
    // Buttons of the "Save Calibration?" prompt.
    static constexpr int kSaveAs = 5103;
    static constexpr int kSave = 5100;
    static constexpr int kSaveNewVersion = 5032;
    static constexpr int kDiscard = 5104;
    static constexpr int kCancel = 5101;
    // The prompt: false when the user cancelled (or an automatic save
    // failed).
    bool promptSave(int flags);
    // Saves to `name`, or through the calibration browser when `name` is
    // empty or its folder does not exist. False when cancelled or failed.
    bool saveCalibration(const korr::String& name);
    bool saveNewVersion();
    // Loads the file as a new calibration and makes it current (untitled
    // when `restoring`).
    bool open(const korr::String& path, bool restoring);
    void openCalibration();
    // Loads the file's values into a new calibration of the current
    // calibration's definition, which becomes current under `path`.
    bool openIntoCurrentCal(const korr::String& path);
    // Makes `calibration` (may be null) current under the file name.
    bool setCal(const korr::String& name, std::shared_ptr<vellora::Calibration> calibration);
    bool restoreCal(const korr::String& path);
    void copyCalNameToFileName();
    bool setCalName(const korr::String& name);
    void resetFileName();
    // The calibration's name (its definition's name area), or empty.
    std::string calibrationName() const;
    // Closes the calibration's views (offering to save) and detaches the
    // calibration and its definition; false when the user cancelled.
    bool closeCalibration() override;
    // True when the calibration's own source file exists; otherwise the
    // calibration scanner chooses a file to load into it.
    bool openMatchingCal(int mode);
    // Starts the new calibration wizard; its calibration becomes current,
    // untitled.
    void newCalibration();
    // The installed definitions changed: offers to reload the current
    // calibration's definition when its installed identity changed.
    void onInstallationsChanged();
    // With an installed definition for the identity: whether the user took
    // the offer to re-install it from its changed source file (the record
    // copied into `record` when given). False without one.
    bool checkInstalledVdf(const vellora::EcuIdentity& identity, vellora::InstalledEcu* record);
    bool hasNewerDefinition(const vellora::EcuIdentity& identity) override
    {
        return checkInstalledVdf(identity, nullptr);
    }
    // Runs the conversion wizard for the calibration; when it ends with OK
    // the calibration is saved in the calibrations folder's "backup" folder.
    bool convertCalibration(int mode, vellora::Calibration* calibration);

    // ---- Accessors ----
    const korr::String& fileName() const { return fileName_; }
    bool isModified() const { return modified_; }
    void setModified(bool on);
    const korr::String& serialNumber() const { return serialNumber_; }
    bool extendedLimits() const { return extendedLimits_; }
    void setExtendedLimits(bool on);
    StatusMessageModel& statusMessages() { return *statusMessages_; }
    std::size_t activeTransactionCount() const { return activeTransactions_.size(); }
    std::size_t progressDialogCount() const { return progressDialogs_.size(); }
    bool isDisconnecting() const { return disconnecting_; }
    bool reconnectPending() const { return reconnectPending_; }
    double fastestMeasurementRate() const { return fastestMeasurementRate_; }
    int securedState() const { return securedState_; }
    // The "ECU Not Online" notification (posted with the value limits).
    void setNotOnlineNotification(IMediatorWindow* window) { notOnlineNotification_ = window; }
    // Destroys the Ecu early (the main frame's teardown, and tests).
    void destroyEcu();

    korr::Signal<bool> securedChanged;
    korr::Signal<bool> checksumErrorChanged;
    korr::Signal<> connectionLost;
    korr::Signal<bool> extendedLimitsChanged;

private:
    void startConnect();
    void closeConnectionNow();
    void onChangeConnection();
    void showWentOffline();
    void showEpkFailure();
    void setSecured(bool secured);
    void storeBaudRate(vellora::PortKind kind, std::uint32_t rate);
    double readMeasurementRate() const;
    // The capability of the open engine, or null.
    template <class Capability>
    Capability* capability()
    {
        vellora::Ecu* target = ecu();
        vellora::Comms* protocol = target ? target->commsApi().protocol() : nullptr;
        return protocol ? protocol->capability<Capability>() : nullptr;
    }
    std::int64_t nowMs() const;
    void pause(int ms) const;

    const AppServices services_;
    IMediatorFrameHost& frame_;
    ICalibrationFilePolicy& filePolicy_;
    IMediatorDialogs& dialogs_;
    Clock clock_;

    std::uint64_t transactionCounter_ = 0;
    std::unique_ptr<vellora::Ecu> ecuObject_;
    korr::GuardedPtr<vellora::Ecu> ecu_;
    korr::String fileName_;
    bool reconnectPending_ = false;
    std::vector<vellora::EcuTransactionPtr> activeTransactions_;
    bool modified_ = false;
    bool disconnecting_ = false;
    std::vector<korr::GuardedPtr<IEcuProgressView>> progressDialogs_;
    korr::GuardedPtr<IMediatorWindow> notOnlineNotification_;
    txcore::EcuObjectMonitor securityWatch_;
    int securedState_ = -1;
    korr::GuardedPtr<IMediatorWindow> securedNotification_;
    txcore::EcuObjectMonitor checksumWatch_;
    int checksumErrorState_ = -1;
    std::uint32_t commsStatus_ = 0;
    bool offlinePromptSuppressed_ = false;
    bool serialNumberUnread_ = true;
    korr::String serialNumber_;
    bool clearIssued_ = false;
    bool autoStorePromptPosted_ = false;
    bool autoStoreLookedUp_ = false;
    bool noReplyHintShown_ = false;
    std::unique_ptr<StatusMessageModel> statusMessages_;
    int failureCount_ = 0;
    std::int64_t failureLast_ = 0;
    bool extendedLimits_ = false;
    bool epkStayConnected_ = false;
    bool epkFailureSeen_ = false;
    std::string vdfIdentityText_;
    korr::GuardedPtr<IMediatorWindow> wentOfflineDialog_;
    korr::GuardedPtr<IMediatorWindow> portSelectionDialog_;
    korr::GuardedPtr<IMediatorWindow> epkFailureDialog_;
    double fastestMeasurementRate_ = 10.0;
    std::shared_ptr<vellora::Vdf> definition_;

    // ---- Calibration files ----
    vellora::Calibration* currentCalibration() const;
    int askSave(const IMediatorDialogs::TaskPrompt& prompt, bool& automatic);
    void showLoadProblems(const std::vector<korr::String>& problems);
    void showLoadError(const korr::String& path, const std::exception& error);
    void startNewCalWizard(const vellora::EcuIdentity* identity);
    // Attaches the calibration (null: none) and its definition to the Ecu.
    void replaceCalibration(std::shared_ptr<vellora::Calibration> calibration);
    // ---- Transfers, verification, automatic storing, value limits ----
public:
    // Flags kept for the life of the process (shared by every mediator).
    struct ProcessFlags
    {
        bool askAutoStoreSuppressed = false;
        bool limitsNotificationDismissed = false;
        korr::GuardedPtr<IMediatorWindow> limitsNotification;
    };
    static ProcessFlags& processFlags();

    // Each answers the transaction it started (empty when none started).
    vellora::EcuTransactionPtr readCalibration();
    vellora::EcuTransactionPtr readCalibration(const korr::String& path);
    vellora::EcuTransactionPtr uploadCurrentCalibration();
    vellora::EcuTransactionPtr verifyCalibration();
    // mode 2: set the values that have defaults to them.
    vellora::EcuTransactionPtr clearCalibration(int mode);
    vellora::EcuTransactionPtr commitCalibration();
    vellora::EcuError showVerifyResult(vellora::ICalibration* readBack, bool silent) override;
    vellora::EcuError showVerifyRangeResult(vellora::ICalibration* written,
                                            vellora::ICalibration* readBack) override;

    bool setAutoStore(bool on);
    void toggleAutoStore();
    bool isAutoStoreOn();
    bool autoStoreState() const { return autoStoreOn_; }
    // The ECU's calibration changed (an empty list does nothing).
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    void askToTurnOnAutoEE();
    // The check of a raw value about to be written (installed on the Ecu).
    vellora::LimitsValidatorResult validateLimits(const vellora::Var& raw, vellora::ComType& object,
                                                  const vellora::SiteIndex& sites);

private:
    void installValueLimits();
    void watchCalibration();
    void syncAfterTransfer();
    vellora::Option* autoStoreObject();
    void calChangedCheckAutoEE(const std::vector<vellora::ChangeDetail>& changes);
    void showLimitsViolationNotification();
    bool messageBoxesSuppressed();

    vellora::Option* autoStoreObject_ = nullptr;
    bool autoStoreOn_ = false;
    korr::String calDataHash_;
    korr::GuardedPtr<IMediatorWindow> autoStoreQuestion_;
    korr::SignalConnectionTemporary calibrationWatch_;
    vellora::ICalibration* watchedCalibration_ = nullptr;

    // ---- Writing calibration files to the ECU; firmware ----
public:
    // Chooses a calibration file (the calibration browser, filtered by the
    // ECU's calibration when connected) and writes it to the ECU.
    vellora::EcuTransactionPtr writeCalibration();
    // Loads the file and writes it to the ECU; empty when nothing was
    // loaded (or the user kept unsaved changes of the image it replaces).
    vellora::EcuTransactionPtr uploadCalibrationFile(const korr::String& path);
    // A transaction ended with 24 ("ECU is ISP restricted").
    void autoFirmwareUpgrade();

private:
    // The ECU's calibration when its definition matches the file's
    // identity, else null.
    vellora::Calibration* calibrationMatching(const vellora::EcuIdentityList& identities) const;
    std::shared_ptr<vellora::Calibration> loadForUpload(const korr::String& path,
                                                        const vellora::EcuIdentityList& identities,
                                                        std::shared_ptr<vellora::Vdf>& definition);
    void onFileUploaded(vellora::EcuError code, const korr::String& path,
                        const vellora::EcuIdentityList& identities,
                        const std::shared_ptr<vellora::Calibration>& written);
};
