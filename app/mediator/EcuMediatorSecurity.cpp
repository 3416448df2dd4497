// The mediator's firmware and ECU log windows, the prompts the transactions
// ask for (stopping the engine, resetting the ECU, the logging list, corrupted
// log blocks, the ECU password) and the password commands. A password is
// never written to the log.
#include "app/mediator/EcuMediator.h"

#include "app/settings/UserSettings.h"
#include "core/foundation/base/Logger.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuFileTransactions.h"
#include "ecu/transactions/EcuStoreTransactions.h"

using namespace vellora;

namespace {

const char* const kEngineStopText =
    "The requested operation cannot be performed safely whilst the system that the ECU "
    "controls is active.  (e.g. the engine is running with an engine ECU).\n\nPlease put the "
    "system into a safe state and then press OK to continue.";
const char* const kLogListText =
    "The internal logging list does not appear to be valid.\nOnce you have downloaded the log, "
    "it may not be able to be processed.\nContinue anyway?";
const char* const kCorruptBlocksText =
    "Log Data Corruption\n\nThe log data transfer process is encountering unrecoverable "
    "corruption due to comms errors.\n\nWould you like to ignore these errors and continue "
    "anyway?";
const char* const kClearWaitText =
    "Clear of calibration data issued to ECU.\n\nWait a 15 seconds before switching off and on "
    "the\nECU so that the clear can take effect.";
const char* const kClearConfirmText =
    "This will clear the calibration data in the ECU (it will be wiped).\n\nAfter the clear "
    "operation, some ECUs may require switching off and\non again after waiting for a few "
    "seconds before the changes will\ntake effect.\n\nAre you sure you wish to continue?";
const char* const kSecuredClearText =
    "The ECU is secured; This will erase all calibration data in the ECU!\n\nContinue?";

} // namespace

bool EcuMediator::prepareForConnecting()
{
    clearIssued_ = false;
    return connection_.prepareForConnecting();
}

// ---- Firmware ----

void EcuMediator::programFirmware()
{
    korr::logging::logInfo("EcuMediator::programFirmware");
    for (const auto& dialog :
         std::vector<korr::GuardedPtr<IEcuProgressView>>(state_.progressDialogs))
        if (dialog && dialog->isDone())
            dialog->requestClose();
    std::erase_if(state_.progressDialogs, [](const auto& dialog) { return !dialog; });
    if (IFirmwareWindow* open = ispWizard_.get()) {
        open->show();
        open->raise();
        return;
    }
    ispWizard_ = dialogs_.createFirmwareWizard();
    if (IFirmwareWindow* made = ispWizard_.get())
        made->show();
}

void EcuMediator::uploadFirmwareFile(const korr::String& path)
{
    korr::logging::logInfo("EcuMediator::uploadFirmwareFile");
    if (IFirmwareWindow* open = ispWizard_.get()) {
        if (open->onFirstPage()) {
            open->setFirmwareFile(path);
            return;
        }
        open->show();
        open->raise();
        dialogs_.showWarning(korr::String("Program Firmware already in progress - close it or go "
                                          "back to select different firmware."));
        return;
    }
    // Decision: a second wizard beside the other firmware window is still
    // opened after the warning; the user closes the one not wanted.
    if (dialogs_.otherFirmwareWindowOpen())
        dialogs_.showWarning(korr::String("Firmware Programming already in progress."));
    ispWizard_ = dialogs_.createFirmwareWizard();
    if (IFirmwareWindow* made = ispWizard_.get()) {
        made->setFirmwareFile(path);
        made->show();
    }
}

void EcuMediator::programFirmwareWith(const vellora::IspRequest& source)
{
    korr::logging::logInfo("EcuMediator::programFirmwareWith");
    IFirmwareWindow* made = dialogs_.createFirmwareWizard();
    if (!made)
        return;
    if (!ispWizard_)
        ispWizard_ = made;
    made->setSource(source);
    made->show();
}

void EcuMediator::firmwareProgrammingStarted(const vellora::EcuTransactionPtr& transaction)
{
    firmwareTransaction_ = korr::GuardedPtr<vellora::EcuTransaction>(transaction.get());
}

// ---- The ECU's internal log ----

void EcuMediator::readDataLog()
{
    korr::logging::logInfo("EcuMediator::readDataLog");
    if (IMediatorWindow* open = logDownloadDialog_.get()) {
        open->raise();
        return;
    }
    logDownloadDialog_ = dialogs_.openLogDownloadDialog();
    resetCommsThrottle();
}

EcuTransactionPtr EcuMediator::eraseDataLog()
{
    EcuTransactionPtr transaction(new EcuEraseLog());
    transaction->setNoPrompt(services_.suppressingMessageBoxes());
    korr::logging::logInfo("EcuMediator::eraseDataLog");
    runWithProgress(transaction.get(), korr::String("Erasing ECU Log"));
    return transaction;
}

EcuTransactionPtr EcuMediator::programGpsBeaconStartLine(const GpsBeaconStartLine& line)
{
    EcuTransactionPtr transaction(new EcuProgramGpsBeaconStartLine(line));
    transaction->setNoPrompt(services_.suppressingMessageBoxes());
    korr::logging::logInfo("EcuMediator::programGpsBeaconStartLine");
    runWithProgress(transaction.get(), korr::String("Programming GPS beacon start line"));
    return transaction;
}

// ---- Safety prompts ----

bool EcuMediator::requestEngineStop()
{
    korr::logging::logInfo("EcuMediator::requestEngineStop");
    const bool ok = dialogs_.confirmOkCancel(korr::String(kEngineStopText));
    korr::logging::logInfo("EcuMediator::requestEngineStop modal result: ", ok ? 5100 : 5101);
    return ok;
}

bool EcuMediator::promptResetEcu(ResetPrompt kind)
{
    if (kind != ResetPrompt::WhileWaiting && kind != ResetPrompt::AfterSecuredClear)
        return true;
    if (suppressResetPrompt_) {
        korr::logging::logInfo("EcuMediator::promptResetEcu suppressed");
        return true;
    }
    IMediatorDialogs::TaskPrompt prompt;
    prompt.title = korr::String("Reset ECU");
    prompt.heading = korr::String("Reset ECU");
    prompt.text = korr::String("It is recommended to power-down and power-up the ECU.");
    prompt.icon = korr::String("power.48x48.png");
    IMediatorDialogs::TaskButton reset;
    reset.id = korr::DialogAnswer::Ok;
    reset.text = korr::String("I have reset the ECU");
    reset.icon = korr::String("tick.png");
    reset.note = korr::String("Failure to reset the ECU can lead to unexpected behaviour.");
    prompt.commandButtons.push_back(reset);
    IMediatorDialogs::TaskButton cancel;
    cancel.id = korr::DialogAnswer::Cancel;
    prompt.commonButtons.push_back(cancel);
    return dialogs_.showTaskDialog(prompt) == korr::DialogAnswer::Ok;
}

bool EcuMediator::validateLogList()
{
    korr::logging::logInfo("EcuMediator::validateLogList");
    Ecu* target = ecu();
    Vdf* definition = target ? target->definition() : nullptr;
    if (!definition)
        return true;
    bool valid = true;
    try {
        // Log 0 through the current calibration, checked without fixing.
        const std::vector<InternalLoggingSetup> setups = internalLoggingSetups(*definition, target);
        valid = setups.empty() || setups.front().validate(false, target);
    } catch (const InvalidInternalLoggingSetup&) {
        valid = false;
    }
    if (valid)
        return true;
    return dialogs_.askYesNo(
        korr::translate("The internal logging list does not appear to be valid.\nOnce you "
                        "have downloaded the log, it may not be able to be processed.\nContinue "
                        "anyway?"));
}

IgnoreCorruptBlocks EcuMediator::requestIgnoreCorruptedLogBlocks()
{
    korr::logging::logInfo("EcuMediator::requestIgnoreCorruptedLogBlocks");
    switch (dialogs_.askYesNoCancel(korr::String(kCorruptBlocksText))) {
    case korr::DialogAnswer::Yes:
        return IgnoreCorruptBlocks::Yes;
    case korr::DialogAnswer::No:
        return IgnoreCorruptBlocks::No;
    default:
        return IgnoreCorruptBlocks::Cancel;
    }
}

// ---- The ECU password ----

korr::String EcuMediator::promptPassword(int connectReason, PasswordPromptAction& action)
{
    korr::logging::logInfo("EcuMediator::promptPassword");
    if (clearIssued_) {
        dialogs_.showWarning(korr::String(kClearWaitText));
        action = PasswordPromptAction::Cancel;
        return {};
    }
    if (connectReason == 1 || connectReason == 4) {
        action = PasswordPromptAction::ContinueLocked;
        return {};
    }
    const EcuPasswordAnswer answer = dialogs_.askEcuPassword(
        EcuPasswordAnswer::Unlock, korr::String("ECU Secured - %0").arg(services_.applicationName),
        ecu());
    korr::String password;
    if (answer.choice == 0) {
        password = answer.password;
        if (!password.empty() && answer.setAsDefault && services_.user) {
            services_.user->setDefaultPassword(password);
            if (services_.saveUserSettings)
                services_.saveUserSettings();
        }
    }
    switch (answer.choice) {
    case 0:
        action = PasswordPromptAction::Password;
        break;
    case 2:
        if (dialogs_.askYesNoDefaultNo(korr::String(kClearConfirmText))) {
            clearIssued_ = true;
            action = PasswordPromptAction::DestroySecureCalibration;
        } else {
            action = PasswordPromptAction::Cancel;
        }
        break;
    case 3:
        action = PasswordPromptAction::ContinueLocked;
        break;
    default:
        action = PasswordPromptAction::Cancel;
        break;
    }
    return password;
}

korr::String EcuMediator::defaultPassword() const
{
    return services_.user ? services_.user->defaultPassword() : korr::String();
}

void EcuMediator::clearDefaultPassword()
{
    korr::logging::logInfo("EcuMediator::clearDefaultPassword");
    if (!services_.user)
        return;
    services_.user->setDefaultPassword(korr::String());
    if (services_.saveUserSettings)
        services_.saveUserSettings();
}

void EcuMediator::setEcuPassword()
{
    korr::logging::logInfo("EcuMediator::setEcuPassword");
    Ecu* target = ecu();
    if (!target || !target->isOnline() || !target->calibration()) {
        dialogs_.showWarning(korr::String("ECU not connected."));
        return;
    }
    const EcuPasswordAnswer answer = dialogs_.askEcuPassword(
        EcuPasswordAnswer::SetPassword,
        korr::String("Set Password - %0").arg(services_.applicationName), target);
    if (answer.choice != 0 || answer.password.empty())
        return;
    runRequestWithProgress(target->commsApi().writePassword(answer.password),
                           korr::String("Setting Password"));
}

void EcuMediator::clearEcuPassword()
{
    korr::logging::logInfo("EcuMediator::clearEcuPassword");
    Ecu* target = ecu();
    if (!target || !target->isOnline() || !target->calibration()) {
        dialogs_.showWarning(korr::String("ECU not connected."));
        return;
    }
    if (target->commsApi().isSecured()) {
        if (!dialogs_.askYesNoDefaultNo(korr::String(kSecuredClearText)))
            return;
        runRequestWithProgress(target->commsApi().destroySecureCalibration(),
                               korr::String("Clearing Secure Calibration..."));
        return;
    }
    runRequestWithProgress(target->commsApi().clearPassword(),
                           korr::String("Clearing Password..."));
}

void EcuMediator::runRequestWithProgress(RequestId id, const korr::String& message)
{
    Ecu* target = ecu();
    if (id == 0 || !target)
        return;
    TransactionSignals signals;
    korr::GuardedPtr<Ecu> guard(target);
    IEcuProgressView* dialog = dialogs_.showRequestProgress(message, signals, [guard, id] {
        if (Ecu* alive = guard.get())
            alive->commsApi().cancelRequest(id);
    });
    target->commsApi().attachSignals(id, signals);
    if (dialog)
        state_.progressDialogs.push_back(korr::GuardedPtr<IEcuProgressView>(dialog));
}
