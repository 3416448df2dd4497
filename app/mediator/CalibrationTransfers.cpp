// The mediator's calibration transfers, the verification against the ECU,
// clearing and committing the ECU's calibration, the ECU's automatic storing
// of changes ("Auto Store"), the reaction to every change of the calibration
// and the value limits.
#include "app/mediator/EcuMediator.h"
#include "app/mediator/ValueLimits.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuStoreTransactions.h"

#include <algorithm>

using namespace vellora;

namespace {

constexpr EcuError kVerifyFailed = 19;
constexpr int kYes = 5103;
constexpr int kTurnOnAutoStore = 5100;
constexpr EcuError kClearResetCode = 9;

const korr::String kLimitsText(
    "<b>Limits Exceeded</b><br/>Value(s) could not be set because they exceeded allowed "
    "limits.<br/>Enabling extended limits will allow setting values out of range.");
const korr::String kNotOnlineText("<b>ECU Not Online</b><br/>Writes to the ECU can't be "
                                  "performed if the ECU is offline.");

// Whether the two images differ. Images the comparer cannot pair (no
// definition, or other definitions) count as different: a verification
// that compared nothing must not pass.
bool compareCalibrations(ICalibration& primary, ICalibration& reference)
{
    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    const bool compared = comparer.compare(primary, reference, result);
    return !compared || !result.empty();
}

bool overlaps(const EcuDataRef& range, const std::vector<ChangeDetail>& changes)
{
    if (!range.hasAddress())
        return false;
    const std::uint64_t start = range.address;
    const std::uint64_t end = range.end();
    return std::any_of(changes.begin(), changes.end(), [&](const ChangeDetail& change) {
        const std::uint64_t from = change.address;
        return from < end && start < from + change.size;
    });
}

} // namespace

EcuMediator::ProcessFlags& EcuMediator::processFlags()
{
    static ProcessFlags flags;
    return flags;
}

bool EcuMediator::messageBoxesSuppressed()
{
    return services_.messageBoxesSuppressed && services_.messageBoxesSuppressed();
}

void EcuMediator::installValueLimits()
{
    if (!ecuObject_)
        return;
    korr::GuardedPtr<EcuMediator> self(this);
    ecuObject_->setLimitsValidator([self](const Var& raw, ComType& object, const SiteIndex& sites) {
        if (!self) {
            LimitsValidatorResult result;
            result.value = raw;
            result.unchanged = true;
            return result;
        }
        return self->validateLimits(raw, object, sites);
    });
}

LimitsValidatorResult EcuMediator::validateLimits(const Var& raw, ComType& object,
                                                  const SiteIndex& sites)
{
    Ecu* target = ecu();
    LimitsValidatorResult result = applyValueLimits(raw, object, sites, extendedLimits_,
                                                    target ? target->calibration() : nullptr);
    if (result.limited)
        showLimitsViolationNotification();
    return result;
}

void EcuMediator::showLimitsViolationNotification()
{
    ProcessFlags& flags = processFlags();
    if (flags.limitsNotification || flags.limitsNotificationDismissed)
        return;
    korr::GuardedPtr<EcuMediator> self(this);
    std::vector<IMediatorDialogs::NotificationAction> actions;
    actions.emplace_back(korr::String("Enable Extended Limits"), [self] {
        if (self)
            self->setExtendedLimits(true);
    });
    actions.emplace_back(korr::String("Dismiss Until Restart"),
                         [] { processFlags().limitsNotificationDismissed = true; });
    flags.limitsNotification = dialogs_.postNotification(kLimitsText, std::move(actions));
}

// ---- Transfers ----

void EcuMediator::syncAfterTransfer()
{
    // Taking the transferred image in changes the calibration, which must
    // not count as an edit of the user's.
    const bool wasModified = modified_;
    watchCalibration();
    if (Ecu* target = ecu(); target && target->calibration())
        calDataHash_ = target->calibration()->getCalDataHash();
    setModified(wasModified);
    frame_.refreshCommands();
}

void EcuMediator::watchCalibration()
{
    // The Ecu relays the changes of whichever image it holds.
    ICalibration* calibration = ecu();
    if (calibration == watchedCalibration_ && calibrationWatch_.isConnected())
        return;
    calibrationWatch_.disconnect();
    watchedCalibration_ = calibration;
    if (calibration) {
        calibrationWatch_ =
            calibration->calChanged.connect(this, &EcuMediator::onCalibrationChanged);
        // Changes count from the data this calibration holds now: a digest
        // kept from the previous one could hide its first edit.
        calDataHash_ = calibration->getCalDataHash();
    }
}

EcuTransactionPtr EcuMediator::readCalibration()
{
    EcuTransactionPtr transaction(new EcuDownloadCal());
    korr::logging::logInfo("EcuMediator::readCalibration");
    runWithProgress(transaction.get(), korr::String("Downloading calibration from ECU"),
                    [this](EcuError, EcuTransaction*) {
                        autoStoreOn_ = isAutoStoreOn();
                        syncAfterTransfer();
                    });
    return transaction;
}

EcuTransactionPtr EcuMediator::readCalibration(const korr::String& path)
{
    EcuTransactionPtr transaction(new EcuDownloadCal(path, 0));
    korr::logging::logInfo("EcuMediator::readCalibration");
    runWithProgress(transaction.get(),
                    korr::String("Downloading calibration from ECU and saving to file"),
                    [this](EcuError, EcuTransaction*) {
                        autoStoreOn_ = isAutoStoreOn();
                        syncAfterTransfer();
                    });
    return transaction;
}

EcuTransactionPtr EcuMediator::uploadCurrentCalibration()
{
    korr::logging::logInfo("EcuMediator::uploadCurrentCalibration");
    Ecu* target = ecu();
    Calibration* current =
        target && target->calibration() ? asCalibration(*target->calibration()) : nullptr;
    if (!current)
        return {};
    // The ECU stores its own checksums when it programs the image in: the
    // image sent carries the same, or a verification afterwards would find
    // every edited region's checksum field different. Checksums that are
    // right already are left alone.
    current->updateChecksums();
    // The upload keeps the image alive while it runs; the Ecu's own image
    // stays with its owner, so the upload works on a copy of it.
    EcuTransactionPtr transaction(new EcuUploadCal(std::make_shared<Calibration>(*current)));
    runWithProgress(transaction.get(), korr::String("Uploading current calibration to ECU"),
                    [this](EcuError, EcuTransaction*) { syncAfterTransfer(); });
    return transaction;
}

EcuTransactionPtr EcuMediator::verifyCalibration()
{
    EcuTransactionPtr transaction(new EcuVerifyCal());
    if (messageBoxesSuppressed())
        transaction->setNoPrompt(true);
    korr::logging::logInfo("EcuMediator::verifyCalibration");
    runWithProgress(transaction.get(), korr::String("Verifying calibration in ECU"));
    return transaction;
}

EcuError EcuMediator::showVerifyResult(ICalibration* readBack, bool silent)
{
    Ecu* target = ecu();
    if (!target)
        throw korr::Exception("Invalid source ECU");
    ICalibration* own = target->calibration();
    // Without both images there is nothing to compare: the verification
    // cannot pass.
    if (!own || !readBack)
        return kVerifyFailed;
    const bool differs = compareCalibrations(*own, *readBack);
    if (!silent && !messageBoxesSuppressed()) {
        if (!differs) {
            dialogs_.showInformation(korr::String("No Differences"));
        } else {
            dialogs_.showWarning(korr::String("Differences Detected!"));
            dialogs_.showComparePanel(korr::String("Verification"), readBack, own);
        }
    }
    return differs ? kVerifyFailed : 0;
}

EcuError EcuMediator::showVerifyRangeResult(ICalibration* written, ICalibration* readBack)
{
    if (!written || !readBack)
        return kVerifyFailed;
    const bool differs = compareCalibrations(*written, *readBack);
    if (differs) {
        dialogs_.showWarning(korr::String("Differences Detected!"));
        dialogs_.showComparePanel(korr::String("Verification"), readBack, written);
    }
    return differs ? kVerifyFailed : 0;
}

EcuTransactionPtr EcuMediator::clearCalibration(int mode)
{
    korr::logging::logInfo("EcuMediator::clearCalibration");
    bool setDefaults = mode == 2;
    if (!messageBoxesSuppressed()) {
        if (!checkAndPromptSave(0))
            return {};
        setDefaults = true;
        const int answer = dialogs_.askClearCalibration(
            services_.applicationName,
            korr::String("This will clear the data in the ECU.\n\nContinue?"), setDefaults);
        if (answer != kYes)
            return {};
    }
    EcuTransactionPtr transaction(new EcuClearCal(setDefaults, kClearResetCode));
    if (Ecu* target = ecu(); target && target->calibration())
        if (Calibration* image = asCalibration(*target->calibration()))
            image->setFilePath(korr::String());
    fileName_ = korr::String();
    frame_.refreshTitle();
    runWithProgress(transaction.get(), korr::String("Clearing calibration in ECU"));
    return transaction;
}

EcuTransactionPtr EcuMediator::commitCalibration()
{
    EcuTransactionPtr transaction(new EcuProgramChecksum());
    korr::logging::logInfo("EcuMediator::commitCalibration");
    if (Ecu* target = ecu(); target && target->calibration())
        runWithProgress(transaction.get(), korr::String("Programming Checksum"));
    return transaction;
}

// ---- Automatic storing ----

Option* EcuMediator::autoStoreObject()
{
    Ecu* target = ecu();
    if (!target || !target->calibration() || !target->vdf())
        return nullptr;
    if (!autoStoreLookedUp_) {
        autoStoreLookedUp_ = true;
        Vdf* vdf = target->vdf();
        autoStoreObject_ = vdf->findOption(korr::String("Auto EE"), false, true);
        if (!autoStoreObject_)
            autoStoreObject_ = vdf->findOption(korr::String("Auto EE wrt"), false, true);
    }
    return autoStoreObject_;
}

bool EcuMediator::isAutoStoreOn()
{
    Option* object = autoStoreObject();
    if (!object)
        return false;
    const Var value = object->readRaw(SiteIndex{}, ecu()->calibration());
    return !value.isUndefined() && value.toDouble() != 0.0;
}

void EcuMediator::toggleAutoStore()
{
    if (autoStoreObject())
        setAutoStore(!isAutoStoreOn());
}

bool EcuMediator::setAutoStore(bool on)
{
    korr::logging::logInfo("EcuMediator::setAutoStore");
    Ecu* target = ecu();
    const bool known = autoStoreLookedUp_ && autoStoreObject_;
    if (!known || (target && target->commsApi().isOpen())) {
        Option* object = autoStoreObject();
        if (!object)
            return false;
        EcuTransactionPtr transaction(new EcuWriteValues(object, {Var::ofDouble(on ? 1.0 : 0.0)}));
        return runWithProgress(transaction.get(), korr::String(on ? "Turning on Auto Store"
                                                                  : "Turning off Auto Store"));
    }
    // Off line the switch is a value of the calibration like any other.
    Option* object = autoStoreObject();
    if (!object)
        return false;
    object->writeScaled(Var::ofInt32(on ? 1 : 0), SiteIndex{}, 0, target->calibration());
    return true;
}

void EcuMediator::onCalibrationChanged(const std::vector<ChangeDetail>& changes)
{
    if (changes.empty())
        return;
    Ecu* target = ecu();
    ICalibration* calibration = target ? target->calibration() : nullptr;
    if (!calibration)
        return;
    const korr::String hash = calibration->getCalDataHash();
    if (hash != calDataHash_) {
        calDataHash_ = hash;
        setModified(true);
    }
    calChangedCheckAutoEE(changes);
    CommsApi& comms = target->commsApi();
    if (comms.isOpen() && comms.state() != CommsState::Identified && !notOnlineNotification_)
        notOnlineNotification_ = dialogs_.postNotification(kNotOnlineText, {});
}

void EcuMediator::calChangedCheckAutoEE(const std::vector<ChangeDetail>& changes)
{
    bool on = false;
    if (Option* object = autoStoreObject()) {
        Ecu* target = ecu();
        const Var value = object->readRaw(SiteIndex{}, target->calibration());
        on = !value.isUndefined() && value.toDouble() != 0.0;
        if (!on && target->commsApi().isOpen() && !autoStorePromptPosted_ &&
            !overlaps(object->wholeDataRef(target->calibration()), changes)) {
            korr::GuardedPtr<EcuMediator> self(this);
            frame_.postToMainThread([self] {
                if (self)
                    self->askToTurnOnAutoEE();
            });
        }
    }
    if (on != autoStoreOn_) {
        autoStoreOn_ = on;
        if (!on)
            autoStorePromptPosted_ = false;
    }
    frame_.autoStoreStateChanged(on);
}

void EcuMediator::askToTurnOnAutoEE()
{
    if (processFlags().askAutoStoreSuppressed || autoStoreQuestion_)
        return;
    korr::logging::logInfo("EcuMediator::askToTurnOnAutoEE");
    autoStorePromptPosted_ = true;
    korr::GuardedPtr<EcuMediator> self(this);
    autoStoreQuestion_ =
        dialogs_.showAutoStoreQuestion(services_.applicationName, [self](int button, bool ticked) {
            if (ticked)
                processFlags().askAutoStoreSuppressed = true;
            if (button == kTurnOnAutoStore && self) {
                self->autoStoreOn_ = true;
                self->setAutoStore(true);
            }
        });
}
