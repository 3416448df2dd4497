#pragma once
// EcuMediator: the single object between the user interface and the
// connected ECU. The main frame makes one while it builds itself and
// destroys it when it closes. The mediator owns the vellora::Ecu, the running
// transactions with the progress dialogs that show them and the status
// messages; it takes the application's services as one record
// (AppServices), reaches the main frame through IMediatorFrameHost, follows
// the application's calibration-file policy (ICalibrationFilePolicy) and
// opens its windows through IMediatorDialogs.
//
// Its work is done by three parts it owns, each in its own class: the
// connection to the ECU (EcuConnection), the current calibration and its
// file (CalibrationFiles), and the transfers between the PC and the ECU with
// automatic storing and the value limits (CalibrationTransfers). The
// mediator forwards the operations of those names to them and follows the
// Ecu's resets for all three; callers see only the mediator. No part sees
// the mediator either: each is handed its Context, with the state the
// mediator shares with them (MediatorState) and a Host through which it asks
// the mediator and the other parts for what it needs.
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
#include "app/mediator/CalibrationFiles.h"
#include "app/mediator/CalibrationTransfers.h"
#include "app/mediator/EcuConnection.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorDialogs.h"
#include "app/mediator/IMediatorFrameHost.h"
#include "app/mediator/MediatorState.h"
#include "app/mediator/StatusMessageModel.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/IEcuMediator.h"

#include "ecu/memory/ChangeDetail.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellora {
class Calibration;
class InstalledEcu;
struct GpsBeaconStartLine;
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
    EcuMediator(AppServices services, IMediatorFrameHost& frame, ICalibrationFilePolicy& filePolicy,
                IMediatorDialogs& dialogs, Clock clock = {});
    ~EcuMediator() override;
    EcuMediator(const EcuMediator&) = delete;
    EcuMediator& operator=(const EcuMediator&) = delete;

    // ---- The transactions' host ----
    vellora::Ecu* ecu() override;
    std::shared_ptr<vellora::CommsFactory> commsFactory() override
    {
        return connection_.commsFactory();
    }
    void setVdf(const std::shared_ptr<vellora::Vdf>& definition) override;
    // The definition the mediator gave its ECU (null: none).
    const std::shared_ptr<vellora::Vdf>& definition() const { return state_.definition; }
    bool runImmediately(vellora::EcuTransaction* transaction,
                        const vellora::TransactionSignals& signals) override;
    void transactionStarted(vellora::EcuTransaction*) override {}
    void transactionComplete(vellora::EcuTransaction* transaction,
                             vellora::EcuError error) override;
    void removeTransaction(vellora::EcuTransaction* transaction) override;
    void closeConnection() override { connection_.closeConnection(); }
    void onConnected(vellora::EcuError error) override { connection_.onConnected(error); }
    void changeBaudRate(std::uint32_t rate) override { connection_.changeBaudRate(rate); }
    std::uint32_t currentBaudRate() override { return connection_.currentBaudRate(); }

    // ---- The comms engine's client ----
    std::shared_ptr<korr::CaptureSink> commsMonitor() override;
    void requestData(vellora::RequestId, std::int64_t) override {}
    void requestProgress(vellora::RequestId id, double fraction) override;
    void onCommsStatus(vellora::RequestId, vellora::EcuError word) override
    {
        connection_.onCommsStatus(word);
    }
    void onStatusMessage(vellora::RequestId, const korr::String& text,
                         vellora::CommsMsgLevel level) override
    {
        connection_.onStatusMessage(text, level);
    }
    void countCommsFailure(vellora::RequestId, vellora::EcuError word) override
    {
        connection_.countCommsFailure(word);
    }
    void onCommsEvent(vellora::RequestId id, const vellora::Operation& request) override
    {
        connection_.onCommsEvent(id, request);
    }
    void onCommsStatusFlags(std::uint32_t status) override
    {
        connection_.onCommsStatusFlags(status);
    }
    vellora::RequestId nextTransactionId() override;
    void onIdentified(const vellora::EcuIdentity& identity, vellora::PortKind portKind,
                      std::uint32_t baudRate) override
    {
        connection_.onIdentified(identity, portKind, baudRate);
    }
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

    // ---- The connection (EcuConnection) ----
    // True when the connect was started (or is to start once a disconnect
    // has ended); false when the save check was cancelled or the connect
    // refused to start (no port, for one).
    bool doConnect() { return connection_.doConnect(); }
    void reconnect() { connection_.reconnect(); }
    void closeConnectionAndWait() { connection_.closeConnectionAndWait(); }
    void detectBaudRate() { connection_.detectBaudRate(); }
    void resetCommsThrottle() { connection_.resetCommsThrottle(); }
    int commsState() const { return connection_.commsState(); }
    bool hasChecksumError() const { return connection_.hasChecksumError(); }
    // The readings of the two ECU state watches: the object's value, or
    // none when the definition has no such object.
    void onSecurityStatus(const std::int64_t* value) { connection_.onSecurityStatus(value); }
    void onChecksumStatus(const std::int64_t* value) { connection_.onChecksumStatus(value); }
    void onReadSerialNumber() { connection_.onReadSerialNumber(); }

    // ---- The Ecu's resets (followed for every part) ----
    void onEcuVdfBeforeReset();
    void onEcuVdfReset();
    void onEcuCalReset();

    // ---- The current calibration and its file (CalibrationFiles) ----
    // The "Save Calibration?" prompt's buttons answer Yes "Save As...", Ok
    // "Save", Copy "Save New Version", No "Discard" and Cancel.
    bool checkAndPromptSave(SavePromptFlags how = {}) { return files_.checkAndPromptSave(how); }
    bool promptSave(SavePromptFlags flags = {}) { return files_.promptSave(flags); }
    bool saveCalibration(const korr::String& name) { return files_.saveCalibration(name); }
    bool saveNewVersion() { return files_.saveNewVersion(); }
    bool open(const korr::String& path, bool restoring) { return files_.open(path, restoring); }
    void openCalibration() { files_.openCalibration(); }
    bool openIntoCurrentCal(const korr::String& path) { return files_.openIntoCurrentCal(path); }
    bool setCal(const korr::String& name, std::shared_ptr<vellora::Calibration> calibration)
    {
        return files_.setCal(name, std::move(calibration));
    }
    bool restoreCal(const korr::String& path) { return files_.restoreCal(path); }
    void copyCalNameToFileName() { files_.copyCalNameToFileName(); }
    bool setCalName(const korr::String& name) { return files_.setCalName(name); }
    void resetFileName() { files_.resetFileName(); }
    std::string calibrationName() const { return files_.calibrationName(); }
    bool closeCalibration() override { return files_.closeCalibration(); }
    bool openMatchingCal(int mode) { return files_.openMatchingCal(mode); }
    void newCalibration() { files_.newCalibration(); }
    void onInstallationsChanged() { files_.onInstallationsChanged(); }
    bool checkInstalledVdf(const vellora::EcuIdentity& identity, vellora::InstalledEcu* record)
    {
        return files_.checkInstalledVdf(identity, record);
    }
    bool hasNewerDefinition(const vellora::EcuIdentity& identity) override
    {
        return checkInstalledVdf(identity, nullptr);
    }
    bool convertCalibration(int mode, vellora::Calibration* calibration)
    {
        return files_.convertCalibration(mode, calibration);
    }

    // ---- Transfers, automatic storing, value limits (CalibrationTransfers) ----
    // Flags kept for the life of the process (shared by every mediator).
    using ProcessFlags = CalibrationTransfers::ProcessFlags;
    static ProcessFlags& processFlags();

    vellora::EcuTransactionPtr readCalibration() { return transfers_.readCalibration(); }
    vellora::EcuTransactionPtr readCalibration(const korr::String& path)
    {
        return transfers_.readCalibration(path);
    }
    vellora::EcuTransactionPtr writeCalibration() { return transfers_.writeCalibration(); }
    vellora::EcuTransactionPtr uploadCalibrationFile(const korr::String& path)
    {
        return transfers_.uploadCalibrationFile(path);
    }
    vellora::EcuTransactionPtr uploadCurrentCalibration()
    {
        return transfers_.uploadCurrentCalibration();
    }
    vellora::EcuTransactionPtr verifyCalibration() { return transfers_.verifyCalibration(); }
    vellora::EcuTransactionPtr clearCalibration(ClearMode mode)
    {
        return transfers_.clearCalibration(mode);
    }
    vellora::EcuTransactionPtr commitCalibration() { return transfers_.commitCalibration(); }
    // The write stress test of `iterations` rounds under a progress
    // dialog ("Write Stress Test").
    vellora::EcuTransactionPtr writeStressTest(std::uint32_t iterations);
    vellora::EcuError showVerifyResult(vellora::ICalibration* readBack, bool silent) override
    {
        return transfers_.showVerifyResult(readBack, silent);
    }
    vellora::EcuError showVerifyRangeResult(vellora::ICalibration* written,
                                            vellora::ICalibration* readBack) override
    {
        return transfers_.showVerifyRangeResult(written, readBack);
    }
    bool setAutoStore(bool on) { return transfers_.setAutoStore(on); }
    void toggleAutoStore() { transfers_.toggleAutoStore(); }
    bool isAutoStoreOn() { return transfers_.isAutoStoreOn(); }
    bool hasAutoStoreObject() { return transfers_.hasAutoStoreObject(); }
    bool autoStoreState() const { return transfers_.autoStoreState(); }
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
    {
        transfers_.onCalibrationChanged(changes);
    }
    void askToTurnOnAutoEE() { transfers_.askToTurnOnAutoEE(); }
    vellora::LimitsValidatorResult validateLimits(const vellora::Var& raw, vellora::ComType& object,
                                                  const vellora::SiteIndex& sites)
    {
        return transfers_.validateLimits(raw, object, sites);
    }

    // ---- Firmware ----
    // A transaction ended with 24 ("ECU is ISP restricted").
    void autoFirmwareUpgrade();
    // Opens the firmware wizard, or brings the open one forward.
    void programFirmware();
    // Hands the file to the firmware wizard (made when none is open).
    void uploadFirmwareFile(const korr::String& path);
    // A new firmware wizard handed `source`, shown without waiting (package
    // installation and the main frame); it becomes the mediator's wizard
    // when none is open.
    void programFirmwareWith(const vellora::IspRequest& source);
    IFirmwareWindow* firmwareWizard() const { return ispWizard_.get(); }
    // The firmware window hands the programming transaction it runs; the
    // mediator watches it without keeping it alive.
    void firmwareProgrammingStarted(const vellora::EcuTransactionPtr& transaction);
    // True while no firmware programming transaction of the mediator is alive
    // (the frame's Program Firmware... is enabled exactly then).
    bool isFirmwareProgrammingIdle() const { return !firmwareTransaction_; }

    // ---- The ECU's internal log ----
    // Opens the log download dialog, or shows the open one.
    void readDataLog();
    vellora::EcuTransactionPtr eraseDataLog();
    vellora::EcuTransactionPtr programGpsBeaconStartLine(const vellora::GpsBeaconStartLine& line);

    // ---- Safety prompts (asked by the transactions) ----
    bool requestEngineStop() override;
    bool promptResetEcu(vellora::ResetPrompt kind) override;
    // Suppressing the reset prompt (an automation client's switch): the
    // prompt is not shown and the transaction goes on as if the user had
    // reset the unit.
    void setSuppressResetPrompt(bool on) { suppressResetPrompt_ = on; }
    bool suppressesResetPrompt() const { return suppressResetPrompt_; }
    bool validateLogList() override;
    vellora::IgnoreCorruptBlocks requestIgnoreCorruptedLogBlocks() override;

    // ---- The ECU password ----
    // The password prompt of a secured ECU: `connectReason` 1 and 4 go on
    // locked without asking; after the user chose to clear the calibration
    // every prompt until the next connect or reset only repeats the wait
    // warning and cancels.
    korr::String promptPassword(int connectReason, vellora::PasswordPromptAction& action) override;
    // The default password of the user settings (empty when none).
    korr::String storedPassword() override { return defaultPassword(); }
    korr::String defaultPassword() const;
    void clearDefaultPassword();
    // The commands: both need an ECU on line with a calibration.
    void setEcuPassword();
    void clearEcuPassword();
    bool clearIssued() const { return clearIssued_; }
    bool prepareForConnecting() override;

    // ---- Accessors ----
    const korr::String& fileName() const { return files_.fileName(); }
    bool isModified() const { return files_.isModified(); }
    void setModified(bool on) { files_.setModified(on); }
    const korr::String& serialNumber() const { return connection_.serialNumber(); }
    bool extendedLimits() const { return transfers_.extendedLimits(); }
    void setExtendedLimits(bool on) { transfers_.setExtendedLimits(on); }
    StatusMessageModel& statusMessages() { return *state_.statusMessages; }
    std::size_t activeTransactionCount() const { return activeTransactions_.size(); }
    std::size_t progressDialogCount() const { return state_.progressDialogs.size(); }
    bool isDisconnecting() const { return connection_.isDisconnecting(); }
    bool reconnectPending() const { return connection_.reconnectPending(); }
    double fastestMeasurementRate() const { return fastestMeasurementRate_; }
    int securedState() const { return connection_.securedState(); }
    // The "ECU Not Online" notification (posted with the value limits).
    void setNotOnlineNotification(IMediatorWindow* window)
    {
        transfers_.setNotOnlineNotification(window);
    }
    // Destroys the Ecu early (the main frame's teardown, and tests).
    void destroyEcu();

    korr::Signal<bool> securedChanged;
    korr::Signal<bool> checksumErrorChanged;
    korr::Signal<> connectionLost;
    korr::Signal<bool> extendedLimitsChanged;

private:
    // What the parts ask of the mediator and of each other: their Hosts,
    // answered by the mediator's own operations and by the other parts.
    class PartHost;

    double readMeasurementRate() const;
    // Runs a comms request under a progress dialog whose log starts with
    // `message`; nothing is shown for no request.
    void runRequestWithProgress(vellora::RequestId id, const korr::String& message);
    void pause(int ms) const;

    const AppServices services_;
    bool suppressResetPrompt_ = false;
    IMediatorFrameHost& frame_;
    IMediatorDialogs& dialogs_;
    Clock clock_;

    const std::unique_ptr<PartHost> partHost_;
    EcuConnection connection_;
    CalibrationFiles files_;
    CalibrationTransfers transfers_;

    std::uint64_t transactionCounter_ = 0;
    std::unique_ptr<vellora::Ecu> ecuObject_;
    korr::GuardedPtr<vellora::Ecu> ecu_;
    std::vector<vellora::EcuTransactionPtr> activeTransactions_;
    // The progress dialogs, the status messages and the definition the Ecu
    // holds, shared with the parts (which are handed it before it is made
    // and use it only once the mediator is built).
    MediatorState state_;
    double fastestMeasurementRate_ = 10.0;
    korr::GuardedPtr<IFirmwareWindow> ispWizard_;
    korr::GuardedPtr<vellora::EcuTransaction> firmwareTransaction_;
    korr::GuardedPtr<IMediatorWindow> logDownloadDialog_;
    // The user chose to clear the calibration of the secured ECU.
    bool clearIssued_ = false;
};
